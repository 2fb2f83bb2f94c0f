#pragma once
// The open and save dialogs: Qt's own file dialog (not the desktop's) with an encoding
// list, a preview (open) and a line-end choice (save).

#include <QFileDialog>

#include <map>
#include <string>
#include <vector>

class QComboBox;
class QRadioButton;

namespace TE {
namespace SDK {
class IEncodingsHelper;
}

namespace NativeDlg {

class CPreview;

// Name filters for QFileDialog from a filter text of pairs "description|patterns|".
QStringList FilterToNameFilters(const std::wstring &filter);

class COpenFileDlg final : public QFileDialog
{
    Q_OBJECT

public:
    COpenFileDlg(const std::map<std::wstring, int> &rememberedEncodings,
                 const std::wstring &filter,
                 TE::SDK::IEncodingsHelper *encodings,
                 const std::wstring &encoding,
                 QWidget *parent = nullptr);

    // Runs the dialog modally. On OK: encoding is the chosen one and every chosen file is
    // appended to files; returns 1. On Cancel: returns 0 and changes nothing.
    int Run(std::wstring &encoding, std::vector<std::wstring> &files);

    QComboBox *GetEncodingCombo() const { return m_pCombo; }
    CPreview *GetPreview() const { return m_pPreview; }
    // The file the encoding and the preview are shown for: the first one selected.
    QString GetCurrentPath() const { return m_sCurrentPath; }

    // Shows the encoding (remembered or detected) and the preview of the file.
    void OnFileNameChange(const QString &path);

    // OK: keeps the chosen encoding, then Qt's own handling.
    void accept() override;

private:
    void OnEncodingChange();
    int FindRemembered(const QString &path, bool &found) const;

    QComboBox *m_pCombo = nullptr;
    CPreview *m_pPreview = nullptr;
    std::map<std::wstring, int> m_remembered;
    TE::SDK::IEncodingsHelper *m_pEncodings;
    QString m_sEncoding;
    QString m_sCurrentPath;
    bool m_bSelecting = false;
};

class CSaveFileDlg final : public QFileDialog
{
    Q_OBJECT

public:
    CSaveFileDlg(TE::SDK::IEncodingsHelper *encodings,
                 const std::wstring &defaultExtension,
                 const std::wstring &fileName,
                 const std::wstring &filter,
                 const std::wstring &encoding,
                 const std::wstring &lineEnd,
                 QWidget *parent = nullptr);

    // Runs the dialog modally. On OK: encoding and lineEnd ("\r\n" or "\n") are the chosen
    // ones and the chosen path is appended to paths; returns 1. On Cancel: returns 0 and
    // changes nothing.
    int Run(std::wstring &encoding, std::wstring &lineEnd, std::vector<std::wstring> &paths);

    QComboBox *GetEncodingCombo() const { return m_pCombo; }
    QRadioButton *GetWinRadio() const { return m_pWin; }
    QRadioButton *GetUnixRadio() const { return m_pUnix; }

    // OK: asks before replacing an existing file, through the program's message
    // service, keeps the choices, then Qt's own handling.
    void accept() override;

private:
    QComboBox *m_pCombo = nullptr;
    QRadioButton *m_pWin = nullptr;
    QRadioButton *m_pUnix = nullptr;
    TE::SDK::IEncodingsHelper *m_pEncodings;
    QString m_sEncoding;
    std::wstring m_sLineEnd;
};

} // namespace NativeDlg
} // namespace TE
