/*
 * Answers position questions from Scintilla's byte positions and its UTF-16 line index, decoding a
 * line's bytes only when the two lengths differ. Where they agree a column is simply a byte
 * offset; elsewhere a table of byte offsets, one entry per UTF-16 unit, does the mapping. The text
 * of one line and the table of one line are kept between calls, so a modification must be followed
 * by Invalidate, or made with caching off. ToOffset, ToBytes and GetText validate their points and
 * throw before converting. The engine is fetched anew for each message because the document may
 * switch engines between two.
 */
#include "Outside/Editor/SciText.h"

#include "Lib/Exceptions.h"
#include "Outside/Editor/SciCall.h"
#include "Outside/Editor/SciDocument.h"

#include <QTextCodec>

namespace TE {
namespace Editor {

namespace {

constexpr int kUtf16 = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16;

// Length of the UTF-8 sequence starting at s[i] and its code point; an invalid byte is a
// sequence of its own (as Scintilla counts it: one UTF-16 unit).
int DecodeUtf8(const unsigned char *s, int i, int end, char32_t &cp)
{
    const unsigned char lead = s[i];
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    // Checks the bounds before the byte, so a sequence cut off by the end of the range fails here
    // and its lead counts as one invalid byte.
    auto cont = [&](int k, unsigned char low, unsigned char high) {
        return i + k < end && s[i + k] >= low && s[i + k] <= high;
    };
    // Leads C0 and C1 could only start overlong forms, so they fall through as invalid.
    if (lead >= 0xC2 && lead <= 0xDF && cont(1, 0x80, 0xBF)) {
        cp = char32_t(((lead & 0x1F) << 6) | (s[i + 1] & 0x3F));
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After E0 a second byte below A0 would be overlong, and after ED one above 9F would
        // encode a surrogate. Example: E2 82 AC passes and gives 0x2000 | 0x80 | 0x2C = U+20AC.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        if (cont(1, low, high) && cont(2, 0x80, 0xBF)) {
            cp = char32_t(((lead & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            return 3;
        }
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // The same for four bytes: F0 needs 90 or more to avoid an overlong form, F4 at most 8F to
        // stay within U+10FFFF.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        if (cont(1, low, high) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF)) {
            cp = char32_t(((lead & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12)
                          | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F));
            return 4;
        }
    }
    // The replacement lies below 0x10000 and so counts one unit; the length of 1 keeps the
    // callers' loops moving.
    cp = 0xFFFD;
    return 1;
}

// The document's UTF-8 as text; unlike QString::fromUtf8, a leading U+FEFF stays.
QString FromDocumentBytes(const char *bytes, long length)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForMib(106)->toUnicode(bytes, int(length), &state);
}

} // namespace

CSciText::CSciText(const CSciDocument &doc)
    : m_doc(doc)
{}

QsciScintillaBase *CSciText::Engine() const
{
    return m_doc.Engine();
}

void CSciText::Invalidate()
{
    // No line has the number -1, so the next read of either kind refills its cache.
    m_nCachedLine = -1;
    m_nBytesLine = -1;
}

void CSciText::SetCaching(bool caching)
{
    // Dropping the caches on both switches matters: reads go on filling them while caching is off,
    // and those entries must not be served once it is on again.
    m_bCaching = caching;
    Invalidate();
}

// Example: "a", CR, LF and U+1F600 are 7 bytes, which give 1 + 1 + 1 + 2 = 5 units and one line
// break.
int CSciText::Utf16Length(const char *bytes, long length, int *lineBreaks)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    int units = 0;
    int breaks = 0;
    for (long i = 0; i < length;) {
        char32_t cp = 0;
        const int n = DecodeUtf8(s, int(i), int(length), cp);
        units += cp >= 0x10000 ? 2 : 1;
        // A CR directly before an LF is left to the LF, so the pair counts once; a CR that ends
        // the range counts by itself.
        if (cp == '\n' || (cp == '\r' && (i + 1 >= length || s[i + 1] != '\n')))
            ++breaks;
        i += n;
    }
    if (lineBreaks)
        *lineBreaks = breaks;
    return units;
}

int CSciText::GetLinesCount() const
{
    return int(Sci(Engine(), QsciScintillaBase::SCI_GETLINECOUNT));
}

long CSciText::LineStart(int line) const
{
    return Sci(Engine(), QsciScintillaBase::SCI_POSITIONFROMLINE, line);
}

long CSciText::LineEnd(int line) const
{
    return Sci(Engine(), QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
}

bool CSciText::IsAsciiLine(int line) const
{
    // Equal byte and unit counts mean one byte per unit, which is what lets callers use the column
    // as a byte offset.
    return LineEnd(line) - LineStart(line) == GetLineLength(line);
}

int CSciText::GetLength() const
{
    // The index position of the line after the last one is the end of the text.
    return int(
        Sci(Engine(), QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, GetLinesCount(), kUtf16));
}

int CSciText::GetLineLength(int line) const
{
    const long start = Sci(Engine(), QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, kUtf16);
    const long next = Sci(Engine(), QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line + 1, kUtf16);
    // Line ends are ASCII: as many units as bytes.
    const long eol = LineStart(line + 1) - LineEnd(line);
    return int(next - start - (line + 1 < GetLinesCount() ? eol : 0));
}

QString CSciText::GetLineText(int line) const
{
    if (line == m_nCachedLine && m_bCaching)
        return m_cachedText;
    const long start = LineStart(line);
    const long length = LineEnd(line) - start;
    const char *bytes = reinterpret_cast<const char *>(Sci(Engine(),
                                                           QsciScintillaBase::SCI_GETRANGEPOINTER,
                                                           static_cast<unsigned long>(start),
                                                           length));
    // One byte per unit: widening each byte to a QChar keeps the columns and spares the decoding.
    if (length == GetLineLength(line)) {
        m_cachedText = QString::fromLatin1(bytes, int(length));
    } else {
        // Decoded the way positions count, so that columns match.
        QString text;
        const auto *s = reinterpret_cast<const unsigned char *>(bytes);
        for (int i = 0; i < length;) {
            char32_t cp = 0;
            i += DecodeUtf8(s, i, int(length), cp);
            if (cp >= 0x10000) {
                text += QChar(QChar::highSurrogate(cp));
                text += QChar(QChar::lowSurrogate(cp));
            } else {
                text += QChar(char16_t(cp));
            }
        }
        m_cachedText = text;
    }
    m_nCachedLine = line;
    return m_cachedText;
}

// Example: "a", U+1F600, "b" gives 0, 1, -1, 5 and the end entry 6. The reference is to the one
// shared table, so a call for another line overwrites what it shows.
const std::vector<int> &CSciText::UnitBytes(int line) const
{
    if (line == m_nBytesLine && m_bCaching)
        return m_unitBytes;
    const long start = LineStart(line);
    const long length = LineEnd(line) - start;
    // The room a long line took is given back once a much shorter one is read.
    if (m_unitBytes.capacity() > 4096 && size_t(length) * 4 < m_unitBytes.capacity())
        std::vector<int>().swap(m_unitBytes);
    m_unitBytes.clear();
    // A unit per byte at most, and the end: grown by doubling, a long line would leave
    // up to twice that room in every document.
    m_unitBytes.reserve(size_t(length) + 1);
    const auto *s
        = reinterpret_cast<const unsigned char *>(Sci(Engine(),
                                                      QsciScintillaBase::SCI_GETRANGEPOINTER,
                                                      static_cast<unsigned long>(start),
                                                      length));
    for (int i = 0; i < length;) {
        char32_t cp = 0;
        const int n = DecodeUtf8(s, i, int(length), cp);
        m_unitBytes.push_back(i);
        if (cp >= 0x10000)
            m_unitBytes.push_back(-1);
        i += n;
    }
    m_unitBytes.push_back(int(length));
    m_nBytesLine = line;
    return m_unitBytes;
}

int CSciText::ToOffset(const CTextPoint &pt) const
{
    Validate(pt);
    return int(Sci(Engine(), QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, pt.y, kUtf16)) + pt.x;
}

CTextPoint CSciText::FromOffset(int offset) const
{
    TE_ASSERT(0 <= offset && offset <= GetLength());
    const int line
        = int(Sci(Engine(), QsciScintillaBase::SCI_LINEFROMINDEXPOSITION, offset, kUtf16));
    const int start
        = int(Sci(Engine(), QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, kUtf16));
    return CTextPoint(offset - start, line);
}

bool CSciText::IsValid(const CTextPoint &pt) const
{
    // The line is checked before its length is asked for. A column equal to the length is valid:
    // it is the line's end.
    if (pt.y < 0 || pt.y >= GetLinesCount() || pt.x < 0 || pt.x > GetLineLength(pt.y))
        return false;
    if (IsAsciiLine(pt.y))
        return true;
    // The end entry of the table makes the column at the line's end a legal index.
    return UnitBytes(pt.y)[size_t(pt.x)] >= 0;
}

void CSciText::Validate(const CTextPoint &pt) const
{
    // The line's bounds come first because the later conditions query that line; the last one adds
    // the surrogate pair check.
    TE_ASSERT(pt.y < GetLinesCount());
    TE_ASSERT(0 <= pt.y);
    TE_ASSERT(0 <= pt.x && pt.x <= GetLineLength(pt.y));
    TE_ASSERT(IsValid(pt));
}

long CSciText::ToBytes(const CTextPoint &pt) const
{
    Validate(pt);
    if (IsAsciiLine(pt.y))
        return LineStart(pt.y) + pt.x;
    // Validation has ruled out the -1 entries, so this adds a real byte offset.
    return LineStart(pt.y) + UnitBytes(pt.y)[size_t(pt.x)];
}

CTextPoint CSciText::FromBytes(long pos) const
{
    const int line = int(
        Sci(Engine(), QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
    const long start = LineStart(line);
    if (IsAsciiLine(line))
        return CTextPoint(int(std::min(pos, LineEnd(line)) - start), line);
    const std::vector<int> &bytes = UnitBytes(line);
    const long within = pos - start;
    int column = 0;
    // Stops at the first unit starting at or after the position, so a position inside a character
    // moves on to the next one. With offsets 0, 1, -1, 5, 6, byte 3 gives column 3. The end entry
    // bounds the result.
    while (column + 1 < int(bytes.size())
           && (bytes[size_t(column)] < 0 || bytes[size_t(column)] < within))
        ++column;
    return CTextPoint(column, line);
}

// Gives 0 at the line's end and on the second half of a pair. The point is not validated here, so
// the line must exist and the column must not be negative.
int CSciText::CharBytes(const CTextPoint &pt) const
{
    if (pt.x >= GetLineLength(pt.y))
        return 0;
    if (IsAsciiLine(pt.y))
        return 1;
    const std::vector<int> &bytes = UnitBytes(pt.y);
    const int first = bytes[size_t(pt.x)];
    if (first < 0)
        return 0;
    size_t next = size_t(pt.x) + 1;
    // Skips the second half of a pair and stops at the end entry at the latest. With offsets 0, 1,
    // -1, 5, 6, column 1 gives 5 - 1 = 4.
    while (bytes[next] < 0)
        ++next;
    return bytes[next] - first;
}

QString CSciText::GetText(const CTextPoint &from, const CTextPoint &to) const
{
    const long a = ToBytes(from);
    const long b = ToBytes(to);
    const long start = std::min(a, b);
    const long length = std::max(a, b) - start;
    // The pointer leads into Scintilla's own buffer, so the bytes are turned into a QString before
    // the document can change.
    const char *bytes = reinterpret_cast<const char *>(Sci(Engine(),
                                                           QsciScintillaBase::SCI_GETRANGEPOINTER,
                                                           static_cast<unsigned long>(start),
                                                           length));
    return FromDocumentBytes(bytes, length);
}

QString CSciText::GetWholeText() const
{
    // The length is passed on explicitly, so a zero byte in the text does not end it.
    const long length = Sci(Engine(), QsciScintillaBase::SCI_GETLENGTH);
    const char *bytes
        = reinterpret_cast<const char *>(Sci(Engine(), QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return FromDocumentBytes(bytes, length);
}

QString CSciText::Normalize(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString result = text;
    // Pairs go first; replacing single CRs first would turn each CR LF into two line breaks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

} // namespace Editor
} // namespace TE
