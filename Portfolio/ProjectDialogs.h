#pragma once
// The small dialogs of the project user interface: the open-project file dialog, which
// also accepts a folder, and the confirmation before items leave the project tree.

#include <QDialog>
#include <QFileDialog>

#include <string>

class QCheckBox;

namespace TE {
namespace Portfolio {

// The size stored for a dialog under "Dialogs/<key>"; one below 20 either way (or none)
// gives the default size times the application's scale.
void RestoreDialogSize(QDialog &dialog, const wchar_t *key, const QSize &defaultSize);
void StoreDialogSize(const QDialog &dialog, const wchar_t *key);

// The string value of a preference variable; empty when nobody declared it.
std::wstring PreferenceText(const wchar_t *name);

class CPMOpenProjectDlg : public QFileDialog
{
    Q_OBJECT
public:
    CPMOpenProjectDlg(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);

    // Open stays enabled with nothing chosen: the folder shown is the answer then.
    void EnableOpenButton();

public slots:
    void accept() override;
    void onDirectoryEntered(const QString &);
    void onCurrentChanged(const QString &);
};

class CRemoveFromPrjDlg : public QDialog
{
    Q_OBJECT
public:
    enum Result { Keep = 0, Hide = 1, Delete = 2 };

    explicit CRemoveFromPrjDlg(QWidget *parent);
    int GetResult() const { return m_result; }

public slots:
    void accept() override;
    void reject() override;

private:
    QCheckBox *m_pPhysically;
    int m_result = Keep;
};

} // namespace Portfolio
} // namespace TE
