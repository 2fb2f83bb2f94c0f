#include "nativedlg/Preview.h"

#include "nativedlg/IEncodingsHelper.h"
#include "nativedlg/TextFile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace TE {
namespace NativeDlg {

namespace {

// Enough for the lines a preview shows; a file without line ends is not read whole.
const int kMaxPreviewBytes = 64 * 1024;

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return 0;
    return int((qint64(number) * numerator + denominator / 2) / denominator);
}

} // namespace

CPreview::CPreview(TE::SDK::IEncodingsHelper *encodings, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_pEncodings(encodings)
{
    setObjectName(QStringLiteral("preview"));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setMinimumWidth(247);
}

int CPreview::LineBudget() const
{
    // Text height turned into points, as the dialog always measured it.
    const int height = MulDiv(fontMetrics().height(), 72, logicalDpiY());
    const int fitting = height > 0 ? viewport()->height() / height : 0;
    return fitting * 4 + 1;
}

void CPreview::Load(const QString &path, const QString &encodingName)
{
    m_sEncoding = encodingName;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        clear();
        return;
    }
    int encoding = CTextFileBase::SystemCodePage;
    CTextFileRead file(path, encoding);
    if (!file.IsOpen()) {
        clear();
        return;
    }
    // The bytes go to the encoding as they are, byte-order mark included, so that every
    // encoding (UTF-16 too) decodes its own line ends.
    file.ResetFilePointer();
    const int budget = LineBudget();
    std::string bytes;
    int lineEnds = 0;
    unsigned char byte = 0;
    while (int(bytes.size()) < kMaxPreviewBytes && lineEnds <= budget && file.ReadByte(byte)) {
        bytes.push_back(char(byte));
        if (byte == '\n')
            ++lineEnds;
    }
    file.Close();

    std::wstring decoded;
    if (m_pEncodings && !encodingName.isEmpty())
        m_pEncodings->DecodeBytes(decoded, bytes, encodingName.toStdWString());
    QStringList lines
        = QString::fromStdWString(decoded).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.size() > budget)
        lines = lines.mid(0, budget);
    setUpdatesEnabled(false);
    setPlainText(lines.join(QLatin1Char('\n')));
    setUpdatesEnabled(true);
}

} // namespace NativeDlg
} // namespace TE
