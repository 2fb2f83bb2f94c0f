#pragma once
// Once per start, asks the version address for the latest release and offers the
// download page when it is newer than this program.

#include <QDialog>
#include <QString>

#include <memory>

class CHttpHelper;

namespace TE {
namespace SDK {
class IApplication;
class IPreferenceVariable;
}
} // namespace TE

// "Major.minor.patch" as three numbers; a missing or non-numeric part counts as 0.
struct SVersion
{
    int nMajor = 0;
    int nMinor = 0;
    int nPatch = 0;

    static SVersion Parse(const QString &text);
    bool IsNewerThan(const SVersion &other) const;
};

class CCheckForUpdates
{
public:
    explicit CCheckForUpdates(TE::SDK::IApplication *app);
    ~CCheckForUpdates();

    // Declares the preference and, when it is on and a version address is set, starts
    // the request.
    void Start();
    void OnFinished();

    // True while a request runs.
    bool IsRequestRunning() const { return m_pRequest != nullptr; }

    int m_nValid = 10;

private:
    TE::SDK::IApplication *m_pApp = nullptr;
    std::unique_ptr<CHttpHelper> m_pRequest;
    TE::SDK::IPreferenceVariable *m_pCheckVariable = nullptr;
};

class CNewVersionDlg : public QDialog
{
    Q_OBJECT

public:
    CNewVersionDlg(QWidget *parent, const QString &downloadPage);

public slots:
    void OnLinkActivated(const QString &link);
};
