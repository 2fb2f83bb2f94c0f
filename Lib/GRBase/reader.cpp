#include "Lib/GRBase/reader.h"

#include "Lib/Exceptions.h"

using TE::Base::CTextPoint;

namespace TE {
namespace SyntaxParser {

namespace {

const wchar_t kComponentName[] = L"IReader";
constexpr ushort kLineFeed = 10;
constexpr ushort kCarriageReturn = 13;

int Length(const QString &line)
{
    return line.size();
}

// Callers pass positions taken from the same reader; anything else is refused here
// rather than read out of bounds.
void CheckLine(const std::vector<QString> &lines, int y)
{
    if (y < 0 || y >= static_cast<int>(lines.size()))
        throw CCriticalError(L"Line " + std::to_wstring(y) + L" is outside the text");
}

void CheckColumn(const std::vector<QString> &lines, const CTextPoint &pos)
{
    CheckLine(lines, pos.y);
    if (pos.x < 0 || pos.x > Length(lines[pos.y]))
        throw CCriticalError(L"Column " + std::to_wstring(pos.x) + L" is outside line "
                             + std::to_wstring(pos.y));
}

void CheckOrder(const CTextPoint &start, const CTextPoint &end)
{
    if (end < start)
        throw CCriticalError();
}

// Both positions are checked by the caller.
std::wstring
Slice(const std::vector<QString> &lines, const CTextPoint &start, const CTextPoint &end)
{
    QString text;
    if (start.y == end.y) {
        text = lines[start.y].mid(start.x, end.x - start.x);
    } else {
        text = lines[start.y].mid(start.x);
        for (int y = start.y + 1; y < end.y; ++y)
            text += lines[y];
        text += lines[end.y].left(end.x);
    }
    return text.toStdWString();
}

wchar_t CharAt(const std::vector<QString> &lines, int x, int y)
{
    if (y < 0 || y >= static_cast<int>(lines.size()) || x < 0 || x >= Length(lines[y]))
        throw CCriticalError(L"The reader does not stand on a character");
    return static_cast<wchar_t>(lines[y].at(x).unicode());
}

int CheckedLineLength(const std::vector<QString> &lines, int line)
{
    CheckLine(lines, line);
    return Length(lines[line]);
}

} // namespace

std::wstring CCriticalError::GetText() const
{
    std::wstring text = m_sFormat;
    const auto at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, m_sMessage);
    return text;
}

// --- CSimpleReader -------------------------------------------------------------------

CSimpleReader::CSimpleReader()
    : m_string(1)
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
    m_x = -1;
    m_y = 0;
}

bool CSimpleReader::Next()
{
    return StepForward(m_x, m_y, static_cast<int>(m_string.size()), [this](int line) {
        return Length(m_string[line]);
    });
}

bool CSimpleReader::Prev()
{
    return StepBack(m_x, m_y, static_cast<int>(m_string.size()), [this](int line) {
        return Length(m_string[line]);
    });
}

wchar_t CSimpleReader::GetChar() const
{
    return CharAt(m_string, m_x, m_y);
}

CTextPoint CSimpleReader::GetPos() const
{
    return CTextPoint(m_x, m_y);
}

void CSimpleReader::SetPos(const CTextPoint &pos)
{
    CheckColumn(m_string, pos);
    if (pos.x > 0) {
        m_x = pos.x - 1;
        m_y = pos.y;
    } else if (pos.y > 0) {
        // An empty previous line leaves x at -1, from where Next still finds (0, y).
        m_x = Length(m_string[pos.y - 1]) - 1;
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
    CheckOrder(nStart, nEnd);
    TE_ASSERT(nEnd.y < (int)m_string.size());
    CheckColumn(m_string, nStart);
    CheckColumn(m_string, nEnd);
    return Slice(m_string, nStart, nEnd);
}

int CSimpleReader::GetLinesCount() const
{
    return static_cast<int>(m_string.size());
}

int CSimpleReader::GetLineLength(int line) const
{
    return CheckedLineLength(m_string, line);
}

void CSimpleReader::SetText(const std::wstring &text)
{
    Reset();
    const QString source = QString::fromStdWString(text);
    std::vector<QString> lines;
    QString line;
    for (int i = 0; i < source.size(); ++i) {
        const ushort unit = source.at(i).unicode();
        if (unit == kCarriageReturn) {
            // Dropped; a lone one ends the line without leaving a break character.
            if (i + 1 < source.size() && source.at(i + 1).unicode() == kLineFeed)
                continue;
            lines.push_back(line);
            line.clear();
        } else if (unit == kLineFeed) {
            line += source.at(i);
            lines.push_back(line);
            line.clear();
        } else {
            line += source.at(i);
        }
    }
    lines.push_back(line);
    m_string.swap(lines);
}

std::wstring CSimpleReader::GetFirstTextLine() const
{
    if (m_string.empty())
        return std::wstring();
    for (const QString &line : m_string) {
        for (const QChar c : line) {
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
                return line.toStdWString();
        }
    }
    return m_string.back().toStdWString();
}

void CSimpleReader::Release()
{
    delete this;
}

CTextPoint CSimpleReader::GetEndPos() const
{
    if (m_string.empty())
        return CTextPoint(0, 0);
    return CTextPoint(Length(m_string.back()), static_cast<int>(m_string.size()) - 1);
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
    if (m_string.empty()) {
        m_x = 0;
        m_y = 0;
        return;
    }
    m_y = static_cast<int>(m_string.size()) - 1;
    m_x = Length(m_string[m_y]);
}

bool CBackSimpleReader::Next()
{
    if (m_x > 0) {
        --m_x;
        return true;
    }
    if (m_y <= 0)
        return false;
    // Every line but the last ends with its line feed, so the previous one is not empty.
    --m_y;
    m_x = Length(m_string[m_y]) - 1;
    return true;
}

bool CBackSimpleReader::Prev()
{
    const int count = static_cast<int>(m_string.size());
    if (m_y < 0 || m_y >= count)
        return false;
    if (m_x + 1 < Length(m_string[m_y])) {
        ++m_x;
        return true;
    }
    // The last line may be empty (text ending in a line feed): there is nothing on it
    // to stand on.
    if (m_y + 1 >= count || m_string[m_y + 1].isEmpty())
        return false;
    m_x = 0;
    ++m_y;
    return true;
}

wchar_t CBackSimpleReader::GetChar() const
{
    return CharAt(m_string, m_x, m_y);
}

CTextPoint CBackSimpleReader::GetPos() const
{
    return CTextPoint(m_x, m_y);
}

void CBackSimpleReader::SetPos(const CTextPoint &) {}

std::wstring CBackSimpleReader::GetWholeText() const
{
    QString text;
    for (const QString &line : m_string)
        text += line;
    return text.toStdWString();
}

std::wstring CBackSimpleReader::GetText(const CTextPoint &nStart, const CTextPoint &nEnd) const
{
    CheckOrder(nStart, nEnd);
    CheckColumn(m_string, nStart);
    CheckColumn(m_string, nEnd);
    return Slice(m_string, nStart, nEnd);
}

int CBackSimpleReader::GetLinesCount() const
{
    return static_cast<int>(m_string.size());
}

int CBackSimpleReader::GetLineLength(int line) const
{
    return CheckedLineLength(m_string, line);
}

void CBackSimpleReader::SetText(const std::wstring &text)
{
    const QString source = QString::fromStdWString(text);
    std::vector<QString> lines;
    QString line;
    for (const QChar c : source) {
        if (c.unicode() == kCarriageReturn)
            continue;
        line += c;
        if (c.unicode() == kLineFeed) {
            lines.push_back(line);
            line.clear();
        }
    }
    lines.push_back(line);
    m_string.swap(lines);
    Reset();
}

std::wstring CBackSimpleReader::GetFirstTextLine() const
{
    return m_string.empty() ? std::wstring() : m_string.front().toStdWString();
}

void CBackSimpleReader::Release()
{
    delete this;
}

CTextPoint CBackSimpleReader::GetEndPos() const
{
    return CTextPoint(0, 0);
}

} // namespace SyntaxParser
} // namespace TE
