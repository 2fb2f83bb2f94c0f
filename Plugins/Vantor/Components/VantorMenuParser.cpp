/*
 * Finds menu item arrays with a state machine that gets one syntax region per call of OnRegion.
 * State 0 waits for $items in a menu function, 1 for the array keyword and 2 for its bracket; 3
 * reads a key, 4 a value, 5 follows an array keyword within a value and 6 reads the nested array.
 * Parenthesis depth tells the closing bracket of the array from those of calls and nested arrays.
 * Positions are stored as the regions pass, and the last entry of the last array is the one being
 * filled.
 */
#include "Plugins/Vantor/Components/VantorMenuParser.h"

namespace TE {
namespace Vantor {

using Base::CTextPoint;
using Roles = SyntaxParser::IRegionKinds;

namespace {

// Whether the lower-cased text ends with its last "menu".
bool EndsInMenu(const std::wstring &lower)
{
    const std::size_t at = lower.rfind(L"menu");
    // "blog_menu" matches (5 + 4 = 9), "menu_alter" does not (0 + 4 against 10). Without the npos
    // test the sum would wrap to 3 and accept every three-letter name that lacks "menu".
    return at != std::wstring::npos && at + 4 == lower.size();
}

void SetEnd(STextRange &range, const CTextPoint &end)
{
    range.endColumn = end.x;
    range.endLine = end.y;
}

// The range's two positions, moved as points and put back.
void VisitRange(STextRange &range, const std::function<void(CTextPoint &)> &visit)
{
    CTextPoint start = range.Start();
    CTextPoint end = range.End();
    visit(start);
    visit(end);
    range = STextRange(start, end);
}

} // namespace

CVantorMenuParser::CVantorMenuParser(SDK::IApplication *app)
    : CVantorRegionParserBase(app, L"CVantorMenuParser", EReaderHold::Weak)
{}

void CVantorMenuParser::ResetState()
{
    // Arrays and state have to be reset together, because states 3 to 6 access the last array
    // without checking that there is one.
    m_arrays.clear();
    m_nState = 0;
    m_nDepth = 0;
    m_nSavedDepth = 0;
    m_bInMenuFunction = false;
}

void CVantorMenuParser::VisitPositions(std::size_t index,
                                       const std::function<void(CTextPoint &)> &visit)
{
    SMenuArray &array = m_arrays[index];
    visit(array.start);
    visit(array.end);
    for (SMenuEntry &entry : array.entries) {
        visit(entry.start);
        visit(entry.keyEnd);
        visit(entry.valueStart);
        visit(entry.end);
        for (STextRange &range : entry.subRanges)
            VisitRange(range, visit);
    }
}

// Changes the depth, so it may be called at most once per region. In a value t('x') at depth 1 the
// call's brackets go to 2 and back to 1, which is not level 0; the array's own ")" then reaches 0.
bool CVantorMenuParser::ClosesTo(const SyntaxParser::SRegion &region, int level)
{
    if (IsClose(region, L')')) {
        --m_nDepth;
        return m_nDepth == level;
    }
    if (IsOpen(region, L'('))
        ++m_nDepth;
    return false;
}

void CVantorMenuParser::AddEntry(const CTextPoint &at)
{
    SMenuEntry entry;
    entry.start = at;
    entry.keyEnd = at;
    m_arrays.back().entries.push_back(entry);
}

int CVantorMenuParser::OnRegion(const SyntaxParser::SRegion &region)
{
    const CTextPoint end = region.m_ptEnd;
    const CTextPoint before = Before(end);
    switch (m_nState) {
    case 0:
        // Decided anew at each function name and kept until the next one; the end of the function
        // body does not clear it.
        if (Is(region, Roles::PhpFunctionDeclarationName))
            m_bInMenuFunction = EndsInMenu(LowerTextOf(region));
        if (m_bInMenuFunction && Is(region, Roles::PhpVariableName)
            && LowerTextOf(region) == L"items")
            m_nState = 1;
        break;
    case 1:
        // For $items['node'] = array( the index and the assignment are passed over; a statement
        // that ends without an array keyword is dropped.
        if (Is(region, Roles::PhpStatementEnd))
            m_nState = 0;
        else if (Is(region, Roles::PhpKeyword)
                 && LowerTextOf(region).find(L"array") != std::wstring::npos)
            m_nState = 2;
        break;
    case 2:
        if (Is(region, Roles::PhpOpenBracket)) {
            m_nDepth = 1;
            SMenuArray array;
            array.start = end;
            array.end = end;
            m_arrays.push_back(array);
            // Entered at once, since state 3 takes the last entry without checking for an empty
            // list.
            AddEntry(end);
            m_nState = 3;
        } else {
            m_nState = 0;
        }
        break;
    case 3: {
        SMenuEntry &entry = m_arrays.back().entries.back();
        if (Is(region, Roles::PhpString)) {
            entry.key = TextOf(region);
        } else if (Is(region, Roles::PhpDoubleArrow)) {
            // The region ends after the two characters of the arrow, so an arrow ending at column
            // 20 puts the key's end at 18.
            entry.keyEnd = CTextPoint(std::max(end.x - 2, 0), end.y);
            entry.valueStart = end;
            entry.end = end;
            m_nState = 4;
        } else if (ClosesTo(region, 0)) {
            m_arrays.back().end = before;
            entry.keyEnd = before;
            m_nState = 0;
        } else {
            entry.keyEnd = end;
        }
        break;
    }
    case 4: {
        SMenuEntry &entry = m_arrays.back().entries.back();
        if (Is(region, Roles::PhpComma)) {
            // Has to be set before AddEntry: adding to the vector may move its elements and leave
            // the reference entry dangling.
            entry.end = before;
            AddEntry(end);
            m_nState = 3;
        } else if (ClosesTo(region, 0)) {
            m_arrays.back().end = before;
            entry.end = before;
            m_nState = 0;
        } else if (Is(region, Roles::PhpKeyword)) {
            entry.end = end;
            if (LowerTextOf(region).find(L"array") != std::wstring::npos)
                m_nState = 5;
        } else {
            if (Is(region, Roles::PhpString))
                entry.value = TextOf(region);
            entry.end = end;
        }
        break;
    }
    case 5: {
        SMenuEntry &entry = m_arrays.back().entries.back();
        if (Is(region, Roles::PhpComma)) {
            entry.end = before;
            AddEntry(end);
            m_nState = 3;
        } else if (Is(region, Roles::PhpOpenBracket)) {
            // Remembers the depth outside the nested array, for example 1. The bracket raises it
            // to 2, and state 6 ends when a ")" brings it back to 1.
            m_nSavedDepth = m_nDepth;
            ++m_nDepth;
            entry.end = end;
            entry.subRanges.push_back(STextRange(end, end));
            m_nState = 6;
        } else if (ClosesTo(region, 0)) {
            entry.end = before;
            m_nState = 0;
        } else {
            entry.end = end;
            m_nState = 4;
        }
        break;
    }
    case 6: {
        SMenuEntry &entry = m_arrays.back().entries.back();
        entry.end = end;
        // Asked first so that brackets inside the nested array are counted. For array('a', 'b')
        // starting at column 0, the element ranges are columns 6 to 9 and 10 to 14, without the
        // comma and the closing bracket.
        if (ClosesTo(region, m_nSavedDepth)) {
            SetEnd(entry.subRanges.back(), before);
            m_nState = 4;
        } else if (Is(region, Roles::PhpComma)) {
            SetEnd(entry.subRanges.back(), before);
            entry.subRanges.push_back(STextRange(end, end));
        } else {
            SetEnd(entry.subRanges.back(), end);
        }
        break;
    }
    default:
        m_nState = 0;
        break;
    }
    return 0;
}

} // namespace Vantor
} // namespace TE
