#pragma once
// The open dialog's preview: the first lines of the selected file, decoded with the
// chosen encoding through the program's encodings helper.

#include <QPlainTextEdit>

namespace TE {
namespace SDK {
class IEncodingsHelper;
}

namespace NativeDlg {

class CPreview final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CPreview(TE::SDK::IEncodingsHelper *encodings, QWidget *parent = nullptr);

    // Shows the file's first lines in the named encoding; empty for a path that is not a
    // readable file.
    void Load(const QString &path, const QString &encodingName);
    // How many lines are shown at most: four times what fits, plus one.
    int LineBudget() const;
    const QString &GetEncodingName() const { return m_sEncoding; }

private:
    TE::SDK::IEncodingsHelper *m_pEncodings;
    QString m_sEncoding;
};

} // namespace NativeDlg
} // namespace TE
