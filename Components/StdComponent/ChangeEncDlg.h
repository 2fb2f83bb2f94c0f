#pragma once
// The encoding dialog: a list of every encoding the program knows and a preview of the
// text decoded in the selected one. The change-encoding command shows it for the active
// document's file; loading a file shows it, with a notice and only an OK button, when the
// file's encoding cannot be told from its bytes.

#include "Interface/IEncoding.h"

#include <QDialog>
#include <QPlainTextEdit>

#include <memory>
#include <string>

class QComboBox;
class CTextFileRead;

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

// A read-only, unwrapped view of a text decoded in one encoding.
class CPreview : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CPreview(QWidget *parent = nullptr);
    ~CPreview() override;

    // Shows the file's first lines (at most kMaxLines) decoded with the encoding of that
    // number; a path that is not a readable file leaves the preview as it is. Returns
    // encoding.
    int LoadFile(const std::wstring &path, int encoding);
    // Shows all the bytes decoded with the text codec of that number.
    void ShowBytes(const TE::Encoding::IEnc::StringBuffer &bytes, int encoding);

    static const int kMaxLines = 101;

private:
    std::unique_ptr<CTextFileRead> m_pReader;
};

class CChangeEncDlg : public QDialog
{
    Q_OBJECT

public:
    // A path and no bytes: the command's form, previewing the file. An empty path and
    // bytes: the notice form, previewing the bytes. encoding is selected first.
    CChangeEncDlg(const std::wstring &path,
                  const TE::Encoding::IEnc::StringBuffer *bytes,
                  TE::Encoding::IEnc *encoding,
                  TE::SDK::IApplication *app);
    ~CChangeEncDlg() override;

    // The number of the encoding selected in the list.
    int GetSelectedEncoding() const { return m_nSelected; }

    // Remembers the chosen encoding as the last one, then closes as accepted.
    void accept() override;

public slots:
    void OnEncodingChange(int index);

private:
    void FillPreview();

    std::wstring m_sPath;
    const TE::Encoding::IEnc::StringBuffer *m_pBytes;
    TE::SDK::IApplication *m_pApp;
    int m_nSelected = 0;
    QComboBox *m_pEncodings = nullptr;
    CPreview *m_pPreview = nullptr;
};
