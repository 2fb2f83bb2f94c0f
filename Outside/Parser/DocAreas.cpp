/*
 * Answers what stands at a text position of a parsed document: a comment, a string literal, a
 * style attribute, or the stack of states there. CTextLines converts between points and offsets,
 * and CRegionView joins it to the driver's regions, whose order by start the searches rely on. The
 * positional questions take the last region starting at or before the position and walk back from
 * it over a bounded number of regions. The components at the end offer these answers for a
 * document, fetching the driver and building a new view at each call, so nothing is kept between
 * questions.
 */
#include "Outside/Parser/DocAreas.h"

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/WebLanguages.h"

#include <QString>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cwchar>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

// Holds the whole text, so m_nFirstLine stays 0 and offsets count from the document's start.
CTextLines::CTextLines(const CParseDriver &driver)
    : m_sText(driver.GetUnits())
{
    m_aLineStarts.reserve(size_t(driver.GetLinesCount()));
    FindLineStarts();
}

// Both ends are clamped to the text. When last falls before first, or the driver has no lines, the
// text stays empty but still gets its one line start, so Offset and Point keep working.
CTextLines::CTextLines(const CParseDriver &driver, int first, int last)
    : m_nFirstLine(std::max(0, std::min(first, driver.GetLinesCount() - 1)))
{
    last = std::min(last, driver.GetLinesCount() - 1);
    if (last >= m_nFirstLine) {
        // To the end of the last line, its line feed included.
        const CTextPoint end = last + 1 < driver.GetLinesCount() ? CTextPoint(0, last + 1)
                                                                : CTextPoint(driver.GetLineLength(last), last);
        driver.AppendText(CTextPoint(0, m_nFirstLine), end, m_sText);
    }
    FindLineStarts();
}

void CTextLines::FindLineStarts()
{
    // This entry exists even for an empty text, so Point finds a line for any offset.
    m_aLineStarts.push_back(0);
    for (size_t i = 0; i < m_sText.size(); ++i) {
        if (m_sText[i] == L'\n')
            m_aLineStarts.push_back(i + 1);
    }
}

// A line before the held ones gives 0 and one after them gives the text's end. The column is cut
// only at the end of the text, not of its line, so a column past a line's end runs on into the
// next line.
size_t CTextLines::Offset(const CTextPoint &pos) const
{
    const int y = pos.y - m_nFirstLine;
    if (y < 0)
        return 0;
    if (size_t(y) >= m_aLineStarts.size())
        return m_sText.size();
    return std::min(m_sText.size(), m_aLineStarts[size_t(y)] + size_t(std::max(0, pos.x)));
}

CTextPoint CTextLines::Point(size_t offset) const
{
    offset = std::min(offset, m_sText.size());
    // The last line start that is not beyond the offset names the line. In "ab\ncd" the starts are
    // 0 and 3: offset 4 has both behind it, which gives index 1 and column 1.
    const auto line = std::upper_bound(m_aLineStarts.begin(), m_aLineStarts.end(), offset) - m_aLineStarts.begin() - 1;
    return CTextPoint(int(offset - m_aLineStarts[size_t(line)]), m_nFirstLine + int(line));
}

std::wstring CTextLines::Text(const CTextPoint &start, const CTextPoint &end) const
{
    const size_t from = Offset(start);
    const size_t to = Offset(end);
    return to > from ? m_sText.substr(from, to - from) : std::wstring();
}

CRegionView::CRegionView(const CParseDriver &driver)
    : m_pText(std::make_shared<CTextLines>(driver))
    , m_aRegions(driver.GetOrderedRegions([](const ISynRegion *kind) { return kind != nullptr; }, true))
{}

CRegionView::CRegionView(const CParseDriver &driver, const CTextPoint &pos)
{
    // Null kinds are left out here, which lets the walks below use m_pKind without testing it.
    const auto take = [](const ISynRegion *kind) { return kind != nullptr; };
    const size_t lines = size_t(std::max(0, driver.GetLinesCount()));
    // May be one past the last line; the end line is cut back to an existing one below.
    const size_t at = std::min(size_t(std::max(0, pos.y)), lines);
    // Lines before and after the position's, doubled until the stretch holds enough
    // regions on each side.
    size_t before = 64;
    size_t after = 64;
    for (;;) {
        const size_t first = at > before ? at - before : 0;
        const size_t last = std::min(lines, at + 1 + after);
        m_aRegions = driver.GetOrderedRegions(take, true, first, last);
        const size_t ahead = size_t(m_aRegions.end()
                                    - std::upper_bound(m_aRegions.begin(), m_aRegions.end(), pos,
                                                       [](const CTextPoint &p, const SRegion &r) {
                                                           return p < r.m_ptStart;
                                                       }));
        // Regions starting exactly at the position count as behind it, just as LastStartingAt
        // counts them.
        const size_t behind = m_aRegions.size() - ahead;
        // kNearRegions must stay above the longest walk back, the 4096 regions of PhpStringAt;
        // otherwise a walk could run out of regions here that the full view still has.
        const bool enoughBefore = first == 0 || behind >= kNearRegions;
        const bool enoughAfter = last == lines || ahead >= kNearRegions;
        if (enoughBefore && enoughAfter) {
            // The text from the first line to where the last of them ends.
            int end = int(std::min(at, lines ? lines - 1 : 0));
            // A region may end below the lines asked for, and its end needs an offset in the text
            // for Text to return it whole.
            for (const SRegion &region : m_aRegions)
                end = std::max(end, region.m_ptEnd.y);
            m_pText = std::make_shared<CTextLines>(driver, int(first), end);
            return;
        }
        if (!enoughBefore)
            before *= 2;
        if (!enoughAfter)
            after *= 2;
    }
}

// The regions must come sorted by start: nothing sorts them here, and LastStartingAt does a binary
// search.
CRegionView::CRegionView(std::shared_ptr<const CTextLines> text, std::vector<SRegion> regions)
    : m_pText(std::move(text))
    , m_aRegions(std::move(regions))
{}

int CRegionView::LastStartingAt(const CTextPoint &pos) const
{
    // With regions starting at columns 0, 4, 4 and 9 of a line, column 4 gives index 2: of several
    // that share a start the last is taken, and a walk back meets the others next.
    const auto after = std::upper_bound(m_aRegions.begin(), m_aRegions.end(), pos,
                                        [](const CTextPoint &p, const SRegion &r) { return p < r.m_ptStart; });
    return int(after - m_aRegions.begin()) - 1;
}

namespace DocAreas {

namespace {

bool EndsWith(const std::wstring &text, const wchar_t *tail)
{
    const size_t n = std::wcslen(tail);
    // The size is tested first because the subtraction would wrap around for a tail longer than
    // the text. An empty tail matches any text.
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

bool Named(const ISynRegion *kind, const wchar_t *group, const wchar_t *name)
{
    return kind && kind->GetGroup() == group && kind->GetName() == name;
}

// A PHP string literal: from its opening quote region to its closing one.
SStringArea PhpStringAt(const CRegionView &view, const CTextPoint &pos)
{
    CStatesRegistry &registry = CStatesRegistry::Get();
    ISynRegion *start = registry.GetPhpKind(IStatesRegistry::StringStart);
    ISynRegion *end = registry.GetPhpKind(IStatesRegistry::StringEnd);
    ISynRegion *heredoc = registry.GetPhpKind(IStatesRegistry::Heredoc);
    const std::vector<SRegion> &regions = view.Regions();
    const int at = view.LastStartingAt(pos);
    // Looks for the heredoc or opening quote that governs the position. The limit bounds the time
    // spent in long files: a string opened 4096 or more regions back is not found.
    for (int i = at; i >= 0 && i > at - 4096; --i) {
        const SRegion &region = regions[size_t(i)];
        // A closing quote that ends at or before the position belongs to an earlier string, so
        // nothing further back can hold the position. The first region looked at is let through;
        // its string is then judged by the end test below.
        if (region.m_pKind == end && !(pos < region.m_ptEnd) && i != at)
            break;
        if (region.m_pKind == heredoc && !(region.m_ptEnd < pos)) {
            // The body starts on the line after "<<<LABEL"; the closing label ends it.
            const std::wstring text = view.Text(region.m_ptStart, region.m_ptEnd);
            const size_t feed = text.find(L'\n');
            if (feed == std::wstring::npos)
                return {};
            std::wstring label = text.substr(0, feed);
            // Quotes and blanks go, so a first line of "EOT" in quotes is compared as plain EOT.
            label.erase(std::remove_if(label.begin(), label.end(),
                                       [](wchar_t c) { return c == L'\'' || c == L'"' || c == L' ' || c == L'\t' || c == L'\r'; }),
                        label.end());
            SStringArea area;
            area.start = view.Point(view.Offset(region.m_ptStart) + feed + 1);
            const size_t closeAt = view.Offset(region.m_ptEnd);
            // The size test keeps the label from being matched on the first line itself. For
            // "EOT\nabc\nEOT" the feed is at 3 and the size is 11, so the area covers offsets 4 to
            // 8 of the region. Without a closing label it runs to the region's end.
            area.end = EndsWith(text, label.c_str()) && text.size() > feed + label.size()
                           ? view.Point(closeAt - label.size())
                           : region.m_ptEnd;
            if (!(pos < area.start) && !(area.end < pos))
                return area;
            return {};
        }
        if (region.m_pKind == start) {
            // Before or inside the opening quote is not yet in the string.
            if (pos < region.m_ptEnd)
                return {};
            SStringArea area;
            area.start = region.m_ptEnd;
            area.end = region.m_ptEnd;
            // Extends the area over the text regions that follow. The closing quote sets the final
            // end; a region of any other kind stops the area at the last text seen, as does the
            // end of the regions.
            for (size_t k = size_t(i) + 1; k < regions.size(); ++k) {
                if (regions[k].m_pKind == end) {
                    area.end = regions[k].m_ptStart;
                    break;
                }
                if (regions[k].m_pKind->GetGroup() != L"PHP"
                    || regions[k].m_pKind != registry.GetPhpKind(IStatesRegistry::StringText))
                    break;
                area.end = regions[k].m_ptEnd;
            }
            // The end is inclusive: a caret right before the closing quote is still in the string.
            if (!(area.end < pos))
                return area;
            return {};
        }
    }
    return {};
}

// A string kind of a language other than PHP: "String", "Template string" and the like.
bool IsStringKind(const ISynRegion *kind)
{
    const std::wstring name = Lower(kind->GetName());
    return name.find(L"string") != std::wstring::npos || name.find(L"template") != std::wstring::npos;
}

// A string of a language whose string regions hold their quotes.
SStringArea QuotedStringAt(const CRegionView &view, const CTextPoint &pos, const std::wstring &language)
{
    const int at = view.LastStartingAt(pos);
    if (at < 0)
        return {};
    const std::vector<SRegion> &regions = view.Regions();
    // Regions of other kinds are stepped over, but the first one that ends before the position
    // stops the walk, as does the limit of 64.
    for (int i = at; i >= 0 && i > at - 64; --i) {
        const SRegion &region = regions[size_t(i)];
        if (region.m_ptEnd < pos)
            break;
        const std::wstring group = region.m_pKind->GetGroup();
        // PHP is refused even when any language will do, because its quotes are separate regions
        // that PhpStringAt handles.
        if ((!language.empty() && group != language) || group == L"PHP" || !IsStringKind(region.m_pKind))
            continue;
        const std::wstring text = view.Text(region.m_ptStart, region.m_ptEnd);
        if (text.empty() || (text[0] != L'"' && text[0] != L'\'' && text[0] != L'`'))
            continue;
        SStringArea area;
        area.start = view.Point(view.Offset(region.m_ptStart) + 1);
        // A lone quote is both first and last character, so the size test keeps it from counting
        // as closed. A region "ab" with its quotes at columns 4 to 8 gives the area 5 to 7;
        // without the closing quote, at 4 to 7, the area also ends at 7.
        const bool closed = text.size() > 1 && text.back() == text[0];
        area.end = closed ? view.Point(view.Offset(region.m_ptEnd) - 1) : region.m_ptEnd;
        if (!(pos < area.start) && !(area.end < pos))
            return area;
        return {};
    }
    return {};
}

} // namespace

bool IsComment(const ISynRegion *kind)
{
    if (!kind)
        return false;
    const std::wstring name = Lower(kind->GetName());
    // Kinds are recognised by the end of their name, in any case; the HTML comment is also
    // recognised by its role, whatever its name.
    return EndsWith(name, L"comment") || CStatesRegistry::Get().IsRole(kind, IRegionKinds::HtmlComment);
}

bool IsInComment(const CRegionView &view, const CTextPoint &pos)
{
    const int at = view.LastStartingAt(pos);
    for (int i = at; i >= 0 && i > at - 64; --i) {
        const SRegion &region = view.Regions()[size_t(i)];
        if (!IsComment(region.m_pKind))
            continue;
        // A caret right before the comment's first character is outside it.
        if (!(region.m_ptStart < pos))
            continue;
        if (pos < region.m_ptEnd)
            return true;
        // At the end of a comment that runs to its line's end the caret is still in it.
        if (pos == region.m_ptEnd) {
            const std::wstring text = view.Text(region.m_ptStart, region.m_ptEnd);
            return !EndsWith(text, L"*/") && !EndsWith(text, L"-->");
        }
    }
    return false;
}

SStringArea StringAreaAt(const CRegionView &view, const CTextPoint &pos, const std::wstring &language)
{
    if (language.empty() || language == L"PHP") {
        SStringArea area = PhpStringAt(view, pos);
        // An answer for PHP is final even when empty. With no language given, an empty one falls
        // through to the quoted strings of the others.
        if (!area.IsEmpty() || language == L"PHP")
            return area;
    }
    return QuotedStringAt(view, pos, language);
}

bool InStyleAttribute(const CRegionView &view, const CTextPoint &pos)
{
    const int at = view.LastStartingAt(pos);
    if (at < 0)
        return false;
    const std::vector<SRegion> &regions = view.Regions();
    ISynRegion *open = CHtmlStatesSystem::SharedKindOf(CHtmlStatesSystem::KindValueOpenQuote);
    ISynRegion *value = CHtmlStatesSystem::SharedKindOf(CHtmlStatesSystem::KindAttributeValue);
    ISynRegion *close = CHtmlStatesSystem::SharedKindOf(CHtmlStatesSystem::KindValueCloseQuote);
    // A quoted value is its opening quote, its text and its closing quote: the caret is in
    // it after the opening quote up to the closing one; an unquoted one up to its end.
    const SRegion &here = regions[size_t(at)];
    int first = at;
    // At the start of the closing quote the caret is still inside the value; any further and it is
    // out.
    if (here.m_pKind == close) {
        if (here.m_ptStart < pos)
            return false;
        first = at - 1;
    } else if (here.m_pKind == open) {
        if (pos < here.m_ptEnd)
            return false;
    } else if (here.m_pKind != value || here.m_ptEnd < pos) {
        return false;
    }
    // Moves to the first region of the value. A quoted one steps back from its text to the opening
    // quote; an unquoted one finds no quote there and steps forward again to its text. An empty
    // quoted value is already at its opening quote.
    if (first >= 0 && regions[size_t(first)].m_pKind == value)
        --first;
    if (first < 0)
        return false;
    if (regions[size_t(first)].m_pKind != open)
        ++first;
    // The nearest attribute name among the three regions before the value decides. It is compared
    // in lower case, so STYLE counts too.
    for (int i = first - 1; i >= 0 && i >= first - 3; --i) {
        const SRegion &name = regions[size_t(i)];
        if (Named(name.m_pKind, L"HTML", L"Attribute name"))
            return Lower(view.Text(name.m_ptStart, name.m_ptEnd)) == L"style";
    }
    return false;
}

namespace {

void StylePropertyStates(const CRegionView &view, const CTextPoint &pos, std::vector<SLexerState> &stack)
{
    CStatesRegistry &registry = CStatesRegistry::Get();
    ISynRegion *property = registry.GetCssKind(IStatesRegistry::PropertyName);
    const std::vector<SRegion> &regions = view.Regions();
    const int at = view.LastStartingAt(pos);
    // Walks back to the property name of the declaration the position is in. Meeting a ";" or a
    // brace first means that no declaration has begun, and nothing is added to the stack.
    for (int i = at; i >= 0 && i > at - 256; --i) {
        const SRegion &region = regions[size_t(i)];
        const std::wstring text = view.Text(region.m_ptStart, region.m_ptEnd);
        if (region.m_pKind == property) {
            SLexerState name{text, L"Param Name", region.m_ptStart, region.m_ptEnd};
            // The value runs from after the ":" to the ";" or "}" that ends it.
            const size_t from = view.Offset(region.m_ptEnd);
            const std::wstring &all = view.Text();
            const size_t colon = all.find(L':', from);
            const size_t caret = view.Offset(pos);
            // Up to and including the place just before the colon the caret is in the name, so
            // only the name is pushed. The same holds while no colon has been typed.
            if (caret <= from || colon == std::wstring::npos || caret <= colon) {
                stack.push_back(name);
                return;
            }
            size_t valueStart = colon + 1;
            while (valueStart < all.size() && (all[valueStart] == L' ' || all[valueStart] == L'\t'))
                ++valueStart;
            size_t valueEnd = all.find_first_of(L";}", valueStart);
            if (valueEnd == std::wstring::npos)
                valueEnd = all.size();
            // Tested before the trailing blanks are trimmed, so a caret among them still belongs
            // to the value.
            if (caret > valueEnd)
                return;
            while (valueEnd > valueStart && (all[valueEnd - 1] == L' ' || all[valueEnd - 1] == L'\t'
                                             || all[valueEnd - 1] == L'\n' || all[valueEnd - 1] == L'\r'))
                --valueEnd;
            stack.push_back(name);
            // For "color: red;" with the caret at offset 8 the colon is at 5, the value starts at
            // 7 after the blank and ends at 10, so "red" is pushed above "color".
            stack.push_back({all.substr(valueStart, valueEnd - valueStart), L"Param Value", view.Point(valueStart),
                             view.Point(valueEnd)});
            return;
        }
        if (text == L";" || text == L"{" || text == L"}")
            return;
    }
}

void HtmlTagStates(const CRegionView &view, const CTextPoint &pos, std::vector<SLexerState> &stack)
{
    const std::vector<SRegion> &regions = view.Regions();
    const int at = view.LastStartingAt(pos);
    // The nearest bracket before the position tells whether it is inside a tag: after a closing
    // bracket it stands between tags and no state is added.
    for (int i = at; i >= 0 && i > at - 512; --i) {
        const SRegion &region = regions[size_t(i)];
        if (!CHtmlStatesSystem::IsBracket(region.m_pKind))
            continue;
        if (!CHtmlStatesSystem::IsOpener(region.m_pKind))
            return;
        // The tag this bracket opens, up to its closing bracket.
        CTextPoint tagEnd(2147483647, 2147483647);
        const SRegion *name = nullptr;
        // Takes the first tag name after the bracket and the next bracket as the tag's end. If
        // none follows, the end stays at the largest point, so a tag still being typed holds the
        // position.
        for (size_t k = size_t(i) + 1; k < regions.size(); ++k) {
            const SRegion &next = regions[k];
            if (Named(next.m_pKind, L"HTML", L"Tag name") && !name) {
                name = &next;
                continue;
            }
            if (CHtmlStatesSystem::IsBracket(next.m_pKind)) {
                tagEnd = next.m_ptEnd;
                break;
            }
        }
        if (tagEnd < pos || !name)
            return;
        // "</table>": the name with its "/".
        const std::wstring text = view.Text(view.Point(view.Offset(region.m_ptStart) + 1), name->m_ptEnd);
        // The state spans from the bracket to the end of the name, even when the position is
        // further on among the attributes.
        stack.push_back({text, L"Tag Name", region.m_ptStart, name->m_ptEnd});
        return;
    }
}

} // namespace

// Builds the stack from the outermost state inwards: the language itself, then a tag or a property
// with its value, then a comment or a string. Callers can read the innermost state from the back,
// and the stack has at least the language entry.
std::vector<SLexerState> StateStack(const CRegionView &view, const std::wstring &language, const CTextPoint &pos)
{
    std::vector<SLexerState> stack;
    stack.push_back({std::wstring(), language, CTextPoint(0, 0), CTextPoint(0, 0)});
    // The style attribute is looked for only when the language is neither HTML nor one of the
    // stylesheet languages.
    if (language == L"HTML")
        HtmlTagStates(view, pos, stack);
    else if (language == L"CSS" || language == L"QSS" || language == L"SCSS" || language == L"LESS")
        StylePropertyStates(view, pos, stack);
    else if (InStyleAttribute(view, pos))
        StylePropertyStates(view, pos, stack);
    // A comment excludes a string, so quotes within comments add no state. Its entry carries no
    // text and an empty span at the position.
    if (IsInComment(view, pos)) {
        stack.push_back({std::wstring(), L"Comment", pos, pos});
    } else {
        const SStringArea area = StringAreaAt(view, pos, std::wstring());
        if (!area.IsEmpty())
            stack.push_back({view.Text(area.start, area.end), L"String", area.start, area.end});
    }
    return stack;
}

std::wstring WordChars(const std::wstring &language)
{
    if (language == L"PHP" || language == L"JS" || language == L"TS")
        return L"$_";
    if (language == L"HTML" || language == L"XML")
        return L"-_:";
    if (language == L"CSS" || language == L"QSS" || language == L"SCSS" || language == L"LESS")
        return L"-_";
    // Languages without a branch above, such as Python, SQL and JSON, get the underscore alone.
    return L"_";
}

} // namespace DocAreas

namespace {

// The base of the components: reads the document's driver at every question.
template<typename Interface>
class CAreaComponent : public Interface
{
public:
    explicit CAreaComponent(const wchar_t *name)
        : m_sName(name)
    {}
    void InitComponent(IGRDocument *document) override { m_pDocument = document; }
    std::wstring GetComponentName() override { return m_sName; }

protected:
    // Gives null without a living document or when its parser is not a CParseDriver; callers must
    // then answer false or an empty area. The pointer keeps nothing alive, so use it within one
    // call and do not store it.
    const CParseDriver *Driver() const
    {
        if (!m_pDocument || m_pDocument->m_nValid != Base::IBase::Alive)
            return nullptr;
        return dynamic_cast<const CParseDriver *>(m_pDocument->GetParser().get());
    }

    // Not owned. Null until InitComponent is called, and until then the components answer that
    // nothing is there.
    IGRDocument *m_pDocument = nullptr;
    std::wstring m_sName;
};

class CCommentManager final : public CAreaComponent<ICommentManager>
{
public:
    CCommentManager()
        : CAreaComponent(L"ICommentManager")
    {}
    bool IsInComment(const CTextPoint &pos) override
    {
        const CParseDriver *driver = Driver();
        return driver && DocAreas::IsInComment(CRegionView(*driver, pos), pos);
    }
};

// Asks without a language, so a PHP string is tried first and then the quoted strings of the
// others.
class CStringAreas final : public CAreaComponent<IStringAreas>
{
public:
    CStringAreas()
        : CAreaComponent(L"IStringAreas")
    {}
    bool IsInString(const CTextPoint &pos) override { return !GetAreaAt(pos).IsEmpty(); }
    SStringArea GetAreaAt(const CTextPoint &pos) override
    {
        const CParseDriver *driver = Driver();
        return driver ? DocAreas::StringAreaAt(CRegionView(*driver, pos), pos, std::wstring()) : SStringArea();
    }
};

// The same search tied to one language, which is compared with the group of the regions; the name
// only identifies the component.
class CStringAreasKeeper final : public CAreaComponent<IStringAreasKeeper>
{
public:
    CStringAreasKeeper(const wchar_t *name, const wchar_t *language)
        : CAreaComponent(name)
        , m_sLanguage(language)
    {}
    SStringArea GetAreaAt(const CTextPoint &pos) override
    {
        const CParseDriver *driver = Driver();
        return driver ? DocAreas::StringAreaAt(CRegionView(*driver, pos), pos, m_sLanguage) : SStringArea();
    }
    bool IsInStringArea(const CTextPoint &pos) override { return !GetAreaAt(pos).IsEmpty(); }

private:
    std::wstring m_sLanguage;
};

class CCssInlineSemanticParser final : public CAreaComponent<ISpecialSemanticParser>
{
public:
    CCssInlineSemanticParser()
        : CAreaComponent(L"CCSSInlineSemanticParser")
    {}
    // True for a caret within the value of a style attribute, not for one on the attribute's name.
    bool Contains(const CTextPoint &pos) override
    {
        const CParseDriver *driver = Driver();
        return driver && DocAreas::InStyleAttribute(CRegionView(*driver, pos), pos);
    }
};

} // namespace

void AddAreaComponents(IGRDocument &document)
{
    document.AddComponent(boost::make_shared<CCommentManager>());
    document.AddComponent(boost::make_shared<CStringAreas>());
    document.AddComponent(boost::make_shared<CStringAreasKeeper>(L"CPhpStringAreasKeeper", L"PHP"));
    document.AddComponent(boost::make_shared<CStringAreasKeeper>(L"CJSStringAreasKeeper", L"JS"));
    // TypeScript strings follow JavaScript's rules.
    document.AddComponent(boost::make_shared<CStringAreasKeeper>(L"CTSStringAreasKeeper", L"TS"));
    document.AddComponent(boost::make_shared<CCssInlineSemanticParser>());
}

} // namespace SyntaxParser
} // namespace TE
