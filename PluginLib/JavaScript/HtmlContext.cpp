/*
 * Finds which HTML constructs hold a caret, in two independent ways. One walks down a parsed
 * symbol tree and collects the nested records that hold the position; the other scans the raw text
 * of a start tag from its "<" and builds records of the same type for the attribute being typed.
 * The buffer form of the scan hands its text to the string form, which turns offsets back into
 * document positions. Separate helpers read an attribute's value out of tag text and normalize
 * names. No state is kept between calls.
 */
#include "PluginLib/JavaScript/HtmlContext.h"

#include "Interface/IDocBuffer.h"
#include "Interface/IParserComponent.h"
#include "PluginLib/JavaScript/JsContext.h"

#include <QString>

#include <algorithm>
#include <memory>

namespace TE {
namespace PluginLib {

using Base::CTextPoint;
using SyntaxParser::SHtmlSymbolRecord;

namespace {

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

// Characters of an attribute's name.
bool IsNameChar(wchar_t c)
{
    return IsJsWordChar(c) || c == L'-' || c == L':';
}

// Where an unquoted value ends: white space, ">" or "/>".
bool EndsUnquoted(const std::wstring &text, size_t at)
{
    const wchar_t c = text[at];
    return IsSpace(c) || c == L'>' || (c == L'/' && at + 1 < text.size() && text[at + 1] == L'>');
}

// Positions of offsets into a text that begins at origin, lines joined by "\n".
class COffsetPoints
{
public:
    COffsetPoints(const std::wstring &text, const CTextPoint &origin)
        : m_text(text)
        , m_origin(origin)
    {}
    CTextPoint At(int offset)
    {
        offset = std::clamp(offset, 0, int(m_text.size()));
        if (offset < m_nOffset) {
            m_nOffset = 0;
            m_point = m_origin;
        }
        for (; m_nOffset < offset; ++m_nOffset) {
            if (m_text[size_t(m_nOffset)] == L'\n') {
                m_point.y += 1;
                m_point.x = 0;
            } else {
                // Columns count UTF-16 units.
                m_point.x += m_text[size_t(m_nOffset)] > 0xFFFF ? 2 : 1;
            }
        }
        return m_point;
    }

private:
    const std::wstring &m_text;
    CTextPoint m_origin;
    int m_nOffset = 0;
    // Initialized from m_origin, which must stay declared above it.
    CTextPoint m_point = m_origin;
};

} // namespace

int HtmlKindOf(const SHtmlSymbolRecord &record)
{
    return record.GetKindNumber();
}

SHtmlSymbolRecord
MakeHtmlRecord(const std::wstring &name, const CTextPoint &start, const CTextPoint &end, int kind)
{
    SHtmlSymbolRecord record;
    record.m_sName = name;
    record.m_start = start;
    record.m_end = end;
    record.m_nRangeType = kind;
    record.m_nKindNumber = kind;
    return record;
}

bool HtmlSymbolHolds(const SHtmlSymbolRecord &record, const CTextPoint &pos)
{
    // The parser's rule for symbol ranges, by the record's kind number.
    return SyntaxParser::SymbolRangeHolds(record.m_start, record.m_end, HtmlKindOf(record), pos);
}

// Goes down a level on a hit and sideways on a miss, so the walk never backs up: if siblings
// overlap, the first one that holds the position decides the branch.
std::vector<SHtmlSymbolRecord> HtmlSymbolPath(const SyntaxParser::CSymbolRecordTree &tree,
                                              const CTextPoint &pos)
{
    std::vector<SHtmlSymbolRecord> path;
    const int top = tree.GetFirstChild(tree.Root());
    if (top == SyntaxParser::CSymbolRecordTree::npos)
        return path;
    int child = tree.GetFirstChild(top);
    while (child != SyntaxParser::CSymbolRecordTree::npos) {
        if (HtmlSymbolHolds(tree[child], pos)) {
            path.push_back(tree[child]);
            child = tree.GetFirstChild(child);
        } else {
            child = tree.GetNextSibling(child);
        }
    }
    return path;
}

std::vector<SHtmlSymbolRecord> HtmlSymbolPathAt(SyntaxParser::IGRDocument *document,
                                                const CTextPoint &pos)
{
    SyntaxParser::ILanguageRanges *ranges = document ? document->GetLanguageRanges() : nullptr;
    if (!ranges)
        return {};
    const std::shared_ptr<const SyntaxParser::CSymbolRecordTree> tree
        = ranges->GetSharedSymbolTree(ranges->GetLanguageAt(pos));
    return tree ? HtmlSymbolPath(*tree, pos) : std::vector<SHtmlSymbolRecord>();
}

// Here caret is an index into text, not a column, and text[0] is taken to be the "<" and stepped
// over unread. Example with <a href="x"> and caret 9: the name starts at 3, the value starts at 8
// and ends at 11, so the attribute record spans 3 to 11 and the value record 8 to 11.
std::vector<SHtmlSymbolRecord>
ScanTag(const std::wstring &text, int caret, const CTextPoint &tagStart)
{
    const int size = int(text.size());
    caret = std::clamp(caret, 0, size);
    COffsetPoints points(text, tagStart);
    int at = size > 0 ? 1 : 0;
    while (at < caret && IsSpace(text[size_t(at)]))
        ++at;
    if (at >= caret)
        return {};
    while (at < caret && IsNameChar(text[size_t(at)]))
        ++at;
    if (at >= caret)
        return {MakeHtmlRecord(std::wstring(), tagStart, points.At(caret), HtmlKindTagName)};

    for (;;) {
        while (at < caret && !IsJsWordChar(text[size_t(at)]))
            ++at;
        const int nameStart = at;
        // The name is read past the caret, so a caret inside it or right behind it leaves at >=
        // caret and gives no record.
        while (at < size && (IsJsWordChar(text[size_t(at)]) || text[size_t(at)] == L'-'))
            ++at;
        if (at >= caret)
            return {};
        const std::wstring name = text.substr(size_t(nameStart), size_t(at - nameStart));
        while (at < caret && IsSpace(text[size_t(at)]))
            ++at;
        if (at >= caret)
            return {};
        if (text[size_t(at)] != L'=')
            continue;
        ++at;
        // The value begins right after the "=", so blanks before the quote belong to the value
        // record.
        const int valueStart = at;
        while (at < size && IsSpace(text[size_t(at)]))
            ++at;
        if (at < size && (text[size_t(at)] == L'"' || text[size_t(at)] == L'\'')) {
            const wchar_t quote = text[size_t(at)];
            ++at;
            while (at < size && text[size_t(at)] != quote)
                at += text[size_t(at)] == L'\\' ? 2 : 1;
            // Steps over the closing quote. An unclosed value, or a backslash as the last
            // character, can carry the offset past the end, so it is capped.
            at = std::min(at + 1, size);
        } else {
            while (at < size && !EndsUnquoted(text, size_t(at)))
                ++at;
        }
        const int valueEnd = at;
        // The caret is past the "=" already, so one comparison with the end places it in this
        // value; otherwise the scan goes on with the next attribute.
        if (caret <= valueEnd) {
            const CTextPoint nameAt = points.At(nameStart);
            const CTextPoint valueAt = points.At(valueStart);
            const CTextPoint endAt = points.At(valueEnd);
            return {MakeHtmlRecord(name, nameAt, endAt, HtmlKindAttribute),
                    MakeHtmlRecord(std::wstring(), valueAt, endAt, HtmlKindAttributeValue)};
        }
    }
}

std::vector<SHtmlSymbolRecord>
ScanTag(Editor::IDocBuffer *buffer, const CTextPoint &tagStart, const CTextPoint &caret)
{
    if (!buffer)
        return {};
    const int lines = buffer->GetLinesCount();
    if (caret.y < 0 || caret.y >= lines || tagStart.y < 0 || tagStart.y >= lines
        || caret < tagStart)
        return {};
    const CTextPoint from = buffer->ClampPos(tagStart);
    const CTextPoint at(std::clamp(caret.x, 0, buffer->GetLineLength(caret.y)), caret.y);
    // The caret's offset is the length of the text before it. Columns count UTF-16 units, which
    // can differ from wchar_t units, so the column itself would not do as an index.
    const std::wstring before = buffer->GetRangeText(from, at, L"\n");
    const std::wstring after
        = buffer->GetRangeText(at, CTextPoint(buffer->GetLineLength(caret.y), caret.y), L"\n");
    return ScanTag(before + after, int(before.size()), from);
}

// Example: for "type" in <p data-type="a" type="b"> the hit at 8 follows a "-" and is passed over,
// the one at 17 stands alone, and the result is b. The comparison is case-sensitive.
std::wstring GetAttributeValue(const std::wstring &name, const std::wstring &tagText)
{
    if (name.empty())
        return std::wstring();
    // The first occurrence that is a whole name: "type" is not read inside "data-type".
    size_t found = tagText.find(name);
    while (found != std::wstring::npos) {
        const size_t after = found + name.size();
        const bool startsName = found == 0 || !IsNameChar(tagText[found - 1]);
        const bool endsName = after >= tagText.size() || !IsNameChar(tagText[after]);
        if (startsName && endsName)
            break;
        found = tagText.find(name, found + 1);
    }
    if (found == std::wstring::npos)
        return std::wstring();
    size_t at = found + name.size();
    while (at < tagText.size() && IsJsBlank(tagText[at]))
        ++at;
    if (at >= tagText.size() || tagText[at] != L'=')
        return std::wstring();
    ++at;
    while (at < tagText.size() && IsJsBlank(tagText[at]))
        ++at;
    const size_t start = at;
    while (at < tagText.size() && !EndsUnquoted(tagText, at))
        ++at;
    std::wstring value = tagText.substr(start, at - start);
    if (!value.empty() && (value.front() == L'"' || value.front() == L'\''))
        value.erase(0, 1);
    // Emptiness is checked again because a value that was a single quote character is empty after
    // the first removal.
    if (!value.empty() && (value.back() == L'"' || value.back() == L'\''))
        value.pop_back();
    return QString::fromStdWString(value).trimmed().toStdWString();
}

std::wstring LowerTrimmed(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().trimmed().toStdWString();
}

} // namespace PluginLib
} // namespace TE
