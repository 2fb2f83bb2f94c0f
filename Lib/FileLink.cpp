/*
 * Turns a reference written in a document into a path or web address. The constructor decodes the
 * escapes and then picks the rule by kind; a document link goes through Resolve, which splits off
 * the anchor, recognises web addresses and leaves the remaining paths to ResolveRelative. That
 * step looks at the disk, so its result depends on which files exist and, with an empty base, on
 * the active document.
 */
#include "Lib/FileLink.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Lib/Exceptions.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QTextCodec>
#include <cwchar>

namespace {

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Bytes of one run of escapes: UTF-8 when they form it, else the local 8-bit encoding.
QString DecodeBytes(const QByteArray &bytes)
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    // The state makes the codec count what it could not convert. remainingChars is needed beside
    // invalidChars because a sequence cut off at the end, such as a lone byte 0xC3, is reported
    // there.
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    return QString::fromLocal8Bit(bytes);
}

bool StartsWith(const std::wstring &text, const wchar_t *prefix)
{
    // compare shortens the range to the text's length, so a text shorter than the prefix is simply
    // unequal.
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

} // namespace

std::wstring CFileLink::DecodeEscapes(const std::wstring &text)
{
    QString result;
    // Escaped bytes gather here until a plain character or the end, since one character may take
    // several: "%C3%A9" is a single letter in UTF-8, and its bytes decoded singly would not form
    // it.
    QByteArray run;
    const size_t size = text.size();
    size_t i = 0;
    for (; i < size; ++i) {
        const wchar_t c = text[i];
        if (c != L'%') {
            if (!run.isEmpty()) {
                result += DecodeBytes(run);
                run.clear();
            }
            result += QString::fromWCharArray(&c, 1);
            continue;
        }
        if (i + 2 >= size)
            break;   // a "%" among the last two characters ends the decoding
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            throw TE::Base::CWorkError(L"Malformed escape in the link \"" + text + L"\"", __LINE__,
                             "Lib/FileLink");
        // "%41" gives 4 * 16 + 1 = 65, the letter A; the two digits are skipped here and the "%"
        // by the loop.
        run.append(char(high * 16 + low));
        i += 2;
    }
    if (!run.isEmpty())
        result += DecodeBytes(run);
    std::wstring decoded = result.toStdWString();
    // After the break, i still stands on the "%", so the tail is added undecoded: "50%" stays
    // "50%".
    if (i < size)
        decoded += text.substr(i);
    return decoded;
}

CFileLink::CFileLink(const std::wstring &text, int kind, const std::wstring &base)
    : m_sPath(text)
{
    // Decoding also runs for Url, where the result is replaced by the text as written, so a
    // malformed escape throws there too. A kind outside the enum keeps the decoded text.
    if (kind != AsWritten)
        m_sPath = DecodeEscapes(text);
    switch (kind) {
    case AsWritten:
        m_sPath = text;
        break;
    case Relative:
        ResolveRelative(std::wstring(m_sPath), base);
        break;
    case Url:
        m_sPath = text;
        m_nIsURL = 1;
        break;
    case DocLink:
        Resolve(std::wstring(m_sPath), base);
        break;
    default:
        break;
    }
    m_nLine = -1;
    m_nColumn = -1;
}

void CFileLink::Resolve(const std::wstring &text, const std::wstring &base)
{
    QString path = QString::fromStdWString(text).trimmed();
    if (path.startsWith(QLatin1String("./")) || path.startsWith(QLatin1String(".\\")))
        path.remove(0, 2);
    m_sPath = path.toStdWString();
    if (path.size() < 2)
        return;
    const int hash = path.indexOf(QLatin1Char('#'));
    // "a.html#top" becomes path "a.html" and anchor "top". The cut comes before the scheme test,
    // so a web address is stored without its anchor as well.
    if (hash >= 0) {
        m_sAnchor = path.mid(hash + 1).toStdWString();
        path.truncate(hash);
        m_sPath = path.toStdWString();
    }
    for (const wchar_t *scheme : {L"http://", L"https://", L"mailto:", L"callto:", L"skype:"}) {
        if (StartsWith(m_sPath, scheme)) {
            m_nIsURL = 1;
            return;
        }
    }
    // The length test has to come first, as it guards path[1]: a bare "#top" arrives here with an
    // empty path.
    if (path.size() < 3 || path[1] == QLatin1Char('\\') || path[1] == QLatin1Char('/'))
        return;
    ResolveRelative(m_sPath, base);
}

void CFileLink::ResolveRelative(const std::wstring &relative, const std::wstring &base)
{
    std::wstring from = base;
    if (from.empty()) {
        TE::SDK::IApplication *app = TE::SDK::GetApplication();
        TE::SDK::IDocManager *docs = app ? app->GetDocManager() : nullptr;
        TE::SDK::IDocument *doc = docs ? docs->GetActiveDocument() : nullptr;
        if (!doc) {
            m_sPath = relative;
            return;
        }
        from = doc->GetTitle();
    }
    // Copied before m_sPath is written, because relative may refer to m_sPath itself, as in the
    // call from Resolve.
    const QString rel = QString::fromStdWString(relative);
    // absolutePath drops the file name: base "/doc/a.html" with "img/b.png" gives
    // "/doc/img/b.png".
    const QFileInfo candidate(QFileInfo(QString::fromStdWString(from)).absolutePath()
                              + QLatin1Char('/') + rel);
    if (candidate.exists()) {
        m_sPath = candidate.canonicalFilePath().toStdWString();
        return;
    }
    // An absolute path, which the step above appended to the folder, is found here; a relative one
    // is tried against the process's current directory.
    const QFileInfo direct(rel);
    if (!rel.isEmpty() && direct.exists())
        m_sPath = direct.canonicalFilePath().toStdWString();
    else
        m_sPath.clear();
}

std::wstring CFileLink::GetExtension() const
{
    const size_t dot = m_sPath.rfind(L'.');
    if (dot == std::wstring::npos)
        return {};
    size_t slash = m_sPath.rfind(L'\\');
    if (slash == std::wstring::npos)
        slash = m_sPath.rfind(L'/');
    // A dot before the last separator belongs to a folder: "/doc.d/readme" has no extension, while
    // "/doc/a.html" gives "html". A path without a separator gives an empty result too.
    if (slash == std::wstring::npos || slash > dot)
        return {};
    return m_sPath.substr(dot + 1);
}

std::wstring ResolveFilePath(const std::wstring &text, int mode, const std::wstring &base)
{
    try {
        // Empty stands both for a file not found and for a malformed escape, so callers cannot
        // tell them apart; exceptions other than CWorkError pass through.
        return CFileLink(text, mode, base).m_sPath;
    } catch (const TE::Base::CWorkError &) {
        return std::wstring();
    }
}
