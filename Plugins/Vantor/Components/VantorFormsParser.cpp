/*
 * Collects the arrays assigned to the form variable with a state machine that OnRegion advances by
 * one syntax region per call. The first three states find the variable, the keyword and the
 * opening bracket; the other three move between key, value and "#type" value until ArrayClosed
 * reports the end. The element being read lives in m_element and m_range and is copied to
 * m_elements only when it closes, so lookups see finished elements alone.
 */
#include "Plugins/Vantor/Components/VantorFormsParser.h"

#include <algorithm>

namespace TE {
namespace Vantor {

using Base::CTextPoint;
using Role = SyntaxParser::IRegionKinds;

namespace {

// What each state waits for.
enum EFormState {
    // A variable named form.
    AfterNothing = 0,
    // The keyword "array".
    AfterForm = 1,
    // Its opening bracket.
    AfterArray = 2,
    // The rest of an entry after its arrow.
    InValue = 3,
    // The value of "#type".
    InType = 4,
    // The key of an entry.
    InKey = 5
};

const wchar_t kTypeKey[] = L"#type";

} // namespace

CVantorFormsParser::CVantorFormsParser(SDK::IApplication *app)
    : CVantorRegionParserBase(app, L"CVantorFormsParser")
{}

CVantorFormsParser::~CVantorFormsParser() = default;

void CVantorFormsParser::ResetState()
{
    m_elements.clear();
    m_element = SFormElement();
    m_range = STextRange();
    m_nState = AfterNothing;
    m_nDepth = 0;
}

// While an array is being read the form variable is not looked for, so one pass stores no element
// nested in another, and the first match is enough.
SFormElement CVantorFormsParser::FindFormAt(const CTextPoint &p) const
{
    for (const SFormElement &element : m_elements) {
        if (Within(p, element.start, element.end))
            return element;
    }
    return SFormElement();
}

void CVantorFormsParser::VisitPositions(std::size_t index,
                                        const std::function<void(CTextPoint &)> &visit)
{
    SFormElement &element = m_elements[index];
    visit(element.typeArrowEnd);
    visit(element.typeEnd);
    visit(element.start);
    visit(element.end);
    for (STextRange &key : element.keys) {
        // The visitor may change the points it gets, so the range is rebuilt from the visited
        // copies; otherwise a change to them would be lost.
        CTextPoint start = key.Start();
        CTextPoint end = key.End();
        visit(start);
        visit(end);
        key = STextRange(start, end);
    }
}

// Also counts the brackets and moves the element's end, so it may be called only once for a
// region.
bool CVantorFormsParser::ArrayClosed(const SyntaxParser::SRegion &region)
{
    const CTextPoint &e = region.m_ptEnd;
    if (Is(region, Role::PhpStatementEnd)) {
        m_element.end = Before(e);
        return true;
    }
    if (Is(region, Role::PhpCloseBracket)) {
        // The depth is tested before it is lowered. In array('#options' => f(1)) the bracket of f
        // raises it from 1 to 2, the first closing bracket finds 2 and goes on, and the second
        // finds 1 and closes the element.
        if (m_nDepth-- == 1) {
            m_element.end = Before(e);
            return true;
        }
    } else if (Is(region, Role::PhpOpenBracket)) {
        ++m_nDepth;
    }
    m_element.end = e;
    return false;
}

int CVantorFormsParser::OnRegion(const SyntaxParser::SRegion &region)
{
    const CTextPoint &e = region.m_ptEnd;
    switch (m_nState) {
    case AfterNothing:
        if (Is(region, Role::PhpVariableName) && IsTextNoCase(region, L"form"))
            m_nState = AfterForm;
        break;
    // Regions other than keywords and statement ends are passed over, which lets ['name'] and the
    // equals sign stand between the variable and "array". Any other keyword gives the search up.
    case AfterForm:
        // Keyword regions hold no blanks, so the text is compared as it is.
        if (Is(region, Role::PhpKeyword))
            m_nState = TextOf(region) == L"array" ? AfterArray : AfterNothing;
        else if (Is(region, Role::PhpStatementEnd))
            m_nState = AfterNothing;
        break;
    case AfterArray:
        if (!Is(region, Role::PhpOpenBracket)) {
            m_nState = AfterNothing;
            break;
        }
        m_nDepth = 1;
        m_element = SFormElement();
        m_element.start = e;
        m_element.end = e;
        m_range = STextRange(e, e);
        m_nState = InKey;
        break;
    case InKey:
        if (Is(region, Role::PhpDoubleArrow)) {
            // The arrow is two characters wide, so one that ends at column 12 ends the key range
            // at column 10.
            SetRangeEnd(CTextPoint(std::max(e.x - 2, 0), e.y));
            m_element.keys.push_back(m_range);
            m_nState = InValue;
        } else if (Is(region, Role::PhpString)) {
            if (TextOf(region) == kTypeKey)
                m_nState = InType;
            else
                SetRangeEnd(e);
        } else if (ArrayClosed(region)) {
            // A key without an arrow is kept as well, so the completion also works in an empty
            // array or after a trailing comma.
            SetRangeEnd(Before(e));
            m_element.keys.push_back(m_range);
            Store();
            m_nState = AfterNothing;
        } else {
            SetRangeEnd(e);
        }
        break;
    case InValue:
        if (Is(region, Role::PhpString)) {
            if (TextOf(region) == kTypeKey)
                m_nState = InType;
        } else if (Is(region, Role::PhpComma)) {
            // Depth plays no part here: a comma inside a nested array or call starts a key range
            // too.
            m_range = STextRange(e, e);
            m_nState = InKey;
        } else if (ArrayClosed(region)) {
            Store();
            m_nState = AfterNothing;
        }
        break;
    case InType:
        if (Is(region, Role::PhpString)) {
            m_element.type = TextOf(region);
            m_element.typeEnd = e;
        } else if (Is(region, Role::PhpDoubleArrow)) {
            // Only the first arrow counts. In '#type' => 'textfield', it sets both positions to
            // its own end, the string then moves typeEnd on, and the comma finally sets it to just
            // before itself, so blanks after the string still belong to the value.
            if (m_element.typeArrowEnd == CTextPoint(0, 0)) {
                m_element.typeArrowEnd = e;
                m_element.typeEnd = e;
            }
        } else if (Is(region, Role::PhpComma)) {
            m_range = STextRange(e, e);
            m_element.typeEnd = Before(e);
            m_nState = InKey;
        } else if (ArrayClosed(region)) {
            m_element.typeEnd = Before(e);
            Store();
            m_nState = AfterNothing;
        } else {
            m_element.typeEnd = e;
        }
        break;
    default:
        m_nState = AfterNothing;
        break;
    }
    return 0;
}

} // namespace Vantor
} // namespace TE
