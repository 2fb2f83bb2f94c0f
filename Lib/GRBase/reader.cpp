/*
 * Steps through a text one UTF-16 unit at a time, forwards in CSimpleReader and backwards in
 * CBackSimpleReader. SetText turns the text into CReaderLines, one string plus the offsets of its
 * line starts, and each reader keeps a column and line into it. After SetText or Reset the
 * position is on no character, so Next has to succeed before GetChar may be called. CReaderLines
 * does not check line numbers itself; the Check helpers throw before a bad position reaches it.
 */
#include "Lib/GRBase/reader.h"

#include "Lib/Exceptions.h"

#include <algorithm>

using TE::Base::CTextPoint;

namespace TE {
namespace SyntaxParser {

namespace {

const wchar_t kComponentName[] = L"IReader";
constexpr ushort kLineFeed = 10;
constexpr ushort kCarriageReturn = 13;

// Callers pass positions taken from the same reader; anything else is refused here
// rather than read out of bounds.
void CheckLine(const CReaderLines &lines, int y)
{
    if (y < 0 || y >= lines.Count())
        throw CCriticalError(L"Line " + std::to_wstring(y) + L" is outside the text");
}

void CheckColumn(const CReaderLines &lines, const CTextPoint &pos)
{
    CheckLine(lines, pos.y);
    // A column equal to the line's length passes, because the end of a range is exclusive.
    if (pos.x < 0 || pos.x > lines.Length(pos.y))
        throw CCriticalError(L"Column " + std::to_wstring(pos.x) + L" is outside line "
                             + std::to_wstring(pos.y));
}

void CheckOrder(const CTextPoint &start, const CTextPoint &end)
{
    // Equal positions pass and give an empty text.
    if (end < start)
        throw CCriticalError();
}

// Both positions are checked by the caller.
std::wstring Slice(const CReaderLines &lines, const CTextPoint &start, const CTextPoint &end)
{
    return lines.Slice(start.x, start.y, end.x, end.y).toStdWString();
}

wchar_t CharAt(const CReaderLines &lines, int x, int y)
{
    // Stricter than CheckColumn: column -1 (a reset forward reader) and the column after the last
    // unit (a reset backward reader) both throw.
    if (y < 0 || y >= lines.Count() || x < 0 || x >= lines.Length(y))
        throw CCriticalError(L"The reader does not stand on a character");
    return static_cast<wchar_t>(lines.At(x, y).unicode());
}

int CheckedLineLength(const CReaderLines &lines, int line)
{
    CheckLine(lines, line);
    return lines.Length(line);
}

} // namespace

std::wstring CCriticalError::GetText() const
{
    std::wstring text = m_sFormat;
    // Replaces the first placeholder and does not scan the inserted message, so a "%s" inside the
    // message stays as written.
    const auto at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, m_sMessage);
    return text;
}

// --- CReaderLines --------------------------------------------------------------------

CReaderLines::CReaderLines()
    : m_starts(1, 0)
{}

// Counts the breaks first, to reserve the offsets once, then records them. With loneCrBreaks,
// "a\r\nb\rc" becomes the units "a\nbc" with line starts 0, 2 and 3; without it the starts are 0
// and 2.
CReaderLines CReaderLines::FromText(const std::wstring &text, bool loneCrBreaks)
{
    CReaderLines lines;
    QString units = QString::fromStdWString(text);
    const int size = units.size();
    const QChar *source = units.constData();
    int breaks = 0;
    bool anyCr = false;
    for (int i = 0; i < size; ++i) {
        const ushort unit = source[i].unicode();
        if (unit == kCarriageReturn) {
            anyCr = true;
            const bool pair = i + 1 < size && source[i + 1].unicode() == kLineFeed;
            // The carriage return of a CR LF pair is not counted, as its line feed is counted on
            // the next turn.
            breaks += loneCrBreaks && !pair ? 1 : 0;
        } else if (unit == kLineFeed) {
            ++breaks;
        }
    }
    lines.m_starts.reserve(size_t(breaks) + 1);
    if (!anyCr) {
        for (int i = 0; i < size; ++i) {
            // A final line feed opens one more, empty line: "a\n" has the starts 0 and 2 and so
            // two lines.
            if (source[i].unicode() == kLineFeed)
                lines.m_starts.push_back(i + 1);
        }
        // The conversion leaves room for a surrogate pair per character.
        units.squeeze();
        lines.m_units = std::move(units);
        return lines;
    }
    // Without the carriage returns, in a string of its own size.
    QString kept(size, Qt::Uninitialized);
    QChar *out = kept.data();
    int length = 0;
    for (int i = 0; i < size; ++i) {
        const ushort unit = source[i].unicode();
        if (unit == kCarriageReturn) {
            const bool pair = i + 1 < size && source[i + 1].unicode() == kLineFeed;
            // Offsets refer to the kept units, hence length and not i. A line ended this way
            // stores no terminator, so it can have length 0 in the middle of a text.
            if (loneCrBreaks && !pair)
                lines.m_starts.push_back(length);
            continue;
        }
        out[length++] = source[i];
        if (unit == kLineFeed)
            lines.m_starts.push_back(length);
    }
    kept.truncate(length);
    kept.squeeze();
    lines.m_units = std::move(kept);
    return lines;
}

QString CReaderLines::Mid(int line, int x, int count) const
{
    const int length = Length(line);
    x = std::max(0, std::min(x, length));
    const int available = length - x;
    // On a line of 5 units, x = 3 and count = 9 give the 2 units left; a negative count also gives
    // the rest.
    const int n = count < 0 || count > available ? available : count;
    return m_units.mid(m_starts[size_t(line)] + x, n);
}

QString CReaderLines::Slice(int startX, int startY, int endX, int endY) const
{
    // Lines lie back to back in one string, so a range over several lines is a single cut that
    // includes their line feeds.
    const int from = m_starts[size_t(startY)] + startX;
    const int to = m_starts[size_t(endY)] + endX;
    return m_units.mid(from, std::max(0, to - from));
}

// --- CSimpleReader -------------------------------------------------------------------

CSimpleReader::CSimpleReader()
{
    Reset();
}

CSimpleReader::CSimpleReader(const std::wstring &text)
{
    SetText(text);
}

void CSimpleReader::InitComponent(IGRDocument *) {}

std::wstring CSimpleReader::GetComponentName()
{
    return kComponentName;
}

void CSimpleReader::Reset()
{
    // Column -1 lets the first Next step onto column 0.
    m_x = -1;
    m_y = 0;
}

bool CSimpleReader::Next()
{
    return StepForward(
        m_x, m_y, m_lines.Count(), [this](int line) { return m_lines.Length(line); });
}

bool CSimpleReader::Prev()
{
    return StepBack(m_x, m_y, m_lines.Count(), [this](int line) { return m_lines.Length(line); });
}

wchar_t CSimpleReader::GetChar() const
{
    return CharAt(m_lines, m_x, m_y);
}

CTextPoint CSimpleReader::GetPos() const
{
    return CTextPoint(m_x, m_y);
}

void CSimpleReader::SetPos(const CTextPoint &pos)
{
    CheckColumn(m_lines, pos);
    if (pos.x > 0) {
        m_x = pos.x - 1;
        m_y = pos.y;
    } else if (pos.y > 0) {
        // An empty previous line leaves x at -1, from where Next still finds (0, y).
        m_x = m_lines.Length(pos.y - 1) - 1;
        m_y = pos.y - 1;
    } else {
        Reset();
    }
}

std::wstring CSimpleReader::GetWholeText() const
{
    return GetText(CTextPoint(0, 0), GetEndPos());
}

std::wstring CSimpleReader::GetText(const CTextPoint &nStart, const CTextPoint &nEnd) const
{
    // Two error types can leave this method: a reversed range or a bad column throws the readers'
    // own CCriticalError, an end line past the text throws Base::CCriticalError.
    CheckOrder(nStart, nEnd);
    // The message reads as the check has always been worded.
    if (nEnd.y >= m_lines.Count())
        throw Base::CCriticalError(
            std::string("nEnd.y < (int)m_string.size()"), __LINE__, __FILE__);
    CheckColumn(m_lines, nStart);
    CheckColumn(m_lines, nEnd);
    return Slice(m_lines, nStart, nEnd);
}

int CSimpleReader::GetLinesCount() const
{
    return m_lines.Count();
}

int CSimpleReader::GetLineLength(int line) const
{
    return CheckedLineLength(m_lines, line);
}

void CSimpleReader::SetText(const std::wstring &text)
{
    // The forward start does not depend on the text, so resetting before the lines are replaced is
    // fine.
    Reset();
    m_lines = CReaderLines::FromText(text, true);
}

std::wstring CSimpleReader::GetFirstTextLine() const
{
    for (int y = 0; y < m_lines.Count(); ++y) {
        for (int x = 0; x < m_lines.Length(y); ++x) {
            const QChar c = m_lines.At(x, y);
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
                return m_lines.Mid(y, 0).toStdWString();
        }
    }
    // Reached when the text is blank throughout; for "  \n" the result is the empty line after the
    // line feed.
    return m_lines.Mid(m_lines.Count() - 1, 0).toStdWString();
}

void CSimpleReader::Release()
{
    // The reader must have been created with new, and no pointer to it may be used afterwards.
    delete this;
}

CTextPoint CSimpleReader::GetEndPos() const
{
    const int last = m_lines.Count() - 1;
    // One past the last unit, which suits the exclusive end that GetText takes.
    return CTextPoint(m_lines.Length(last), last);
}

// --- CBackSimpleReader ---------------------------------------------------------------

CBackSimpleReader::CBackSimpleReader(const std::wstring &text)
{
    SetText(text);
}

void CBackSimpleReader::InitComponent(IGRDocument *) {}

std::wstring CBackSimpleReader::GetComponentName()
{
    return kComponentName;
}

void CBackSimpleReader::Reset()
{
    m_y = m_lines.Count() - 1;
    // One past the last character, so the first Next lands on it. If the last line is empty, Next
    // moves to the line feed of the line before.
    m_x = m_lines.Length(m_y);
}

bool CBackSimpleReader::Next()
{
    if (m_x > 0) {
        --m_x;
        return true;
    }
    // At (0, 0) there is nothing further to read, and the position stays.
    if (m_y <= 0)
        return false;
    // Every line but the last ends with its line feed, so the previous one is not empty.
    --m_y;
    m_x = m_lines.Length(m_y) - 1;
    return true;
}

bool CBackSimpleReader::Prev()
{
    const int count = m_lines.Count();
    if (m_y < 0 || m_y >= count)
        return false;
    // Prev moves towards the end of the text here. Right after Reset it returns false, since the
    // column already equals the last line's length.
    if (m_x + 1 < m_lines.Length(m_y)) {
        ++m_x;
        return true;
    }
    // The last line may be empty (text ending in a line feed): there is nothing on it
    // to stand on.
    if (m_y + 1 >= count || m_lines.Length(m_y + 1) == 0)
        return false;
    m_x = 0;
    ++m_y;
    return true;
}

wchar_t CBackSimpleReader::GetChar() const
{
    return CharAt(m_lines, m_x, m_y);
}

CTextPoint CBackSimpleReader::GetPos() const
{
    return CTextPoint(m_x, m_y);
}

void CBackSimpleReader::SetPos(const CTextPoint &) {}

std::wstring CBackSimpleReader::GetWholeText() const
{
    // GetEndPos is the start of the text in this reader, so the end is computed from the last
    // line.
    const int last = m_lines.Count() - 1;
    return m_lines.Slice(0, 0, m_lines.Length(last), last).toStdWString();
}

std::wstring CBackSimpleReader::GetText(const CTextPoint &nStart, const CTextPoint &nEnd) const
{
    // Positions are in text order although reading runs backwards: nStart is the one nearer the
    // start of the text.
    CheckOrder(nStart, nEnd);
    CheckColumn(m_lines, nStart);
    CheckColumn(m_lines, nEnd);
    return Slice(m_lines, nStart, nEnd);
}

int CBackSimpleReader::GetLinesCount() const
{
    return m_lines.Count();
}

int CBackSimpleReader::GetLineLength(int line) const
{
    return CheckedLineLength(m_lines, line);
}

void CBackSimpleReader::SetText(const std::wstring &text)
{
    // Lone carriage returns do not break lines here: "a\rb" is the single line "ab", while
    // CSimpleReader makes two lines of it. Positions from one reader may therefore not fit the
    // other.
    m_lines = CReaderLines::FromText(text, false);
    // Has to follow the assignment, because the backward start is taken from the new last line.
    Reset();
}

std::wstring CBackSimpleReader::GetFirstTextLine() const
{
    return m_lines.Mid(0, 0).toStdWString();
}

void CBackSimpleReader::Release()
{
    delete this;
}

CTextPoint CBackSimpleReader::GetEndPos() const
{
    // Reading ends where the text begins.
    return CTextPoint(0, 0);
}

} // namespace SyntaxParser
} // namespace TE
