/*
 * Builds the tooltip that shows the signature of the PHP function behind a template tag, with the
 * parameter at the caret in bold. Prepare finds the tag's scope, works out which argument holds
 * the caret, and has BuildText compose the text from the project's symbol table. It also keeps the
 * anchor that GetStartPos later turns into a view position, so Prepare has to succeed first for
 * the tooltip to stand at its tag. GetHotRange works from the current caret alone.
 */
#include "SavvoFunctionTTHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"
#include "Interface/ViewRange.h"
#include "PluginLib/ComponentQuery.h"

namespace TE {
namespace Savvo {

using Base::CTextPoint;

namespace {

// Both ends belong to the range, so a caret right after the last character still counts as inside.
bool Within(const CTextPoint &pos, const CTextPoint &start, const CTextPoint &end)
{
    return !(pos < start) && !(end < pos);
}

// The deepest scope whose range (as the getter gives it) holds the position; the root
// when none does.
template<typename Range>
int FindScope(const CSavvoScopeTree &tree, const CTextPoint &pos, Range range)
{
    // Goes down one level per round: the first child that holds the position becomes the current
    // scope, and the search ends when no child does. Where two siblings touch, the earlier one
    // wins, since both include the shared point.
    int current = tree.Root();
    for (;;) {
        int found = CSavvoScopeTree::npos;
        for (int child = tree.GetFirstChild(current); child != CSavvoScopeTree::npos;
             child = tree.GetNextSibling(child)) {
            CTextPoint start;
            CTextPoint end;
            range(tree[child], start, end);
            if (Within(pos, start, end)) {
                found = child;
                break;
            }
        }
        if (found == CSavvoScopeTree::npos)
            return current;
        current = found;
    }
}

// Throws instead of returning null, so callers can use the result unchecked but must expect
// CWorkError when no view is active.
Editor::IViewEdit *ActiveEdit(SDK::IApplication *app)
{
    Editor::IViewEdit *edit = app ? app->GetActiveViewEdit() : nullptr;
    if (!edit)
        throw Base::CWorkError("No active view", __LINE__, __FILE__);
    return edit;
}

} // namespace

CSavvoFunctionTTHandler::CSavvoFunctionTTHandler(SDK::IApplication *app,
                                                 const boost::shared_ptr<CSavvoSemanticParser> &semantic)
    : m_pApp(app)
    , m_pSemantic(semantic)
{}

CSavvoFunctionTTHandler::~CSavvoFunctionTTHandler()
{
    m_nAlive = m_nAlive2 = 100;
}

bool CSavvoFunctionTTHandler::Prepare(int column, int line, bool onlyArguments)
{
    // Reset first, so that a failed call leaves neither the text nor the anchor of an earlier
    // tooltip.
    m_sText.clear();
    m_bAnchored = false;
    if (!m_pSemantic || !m_pApp)
        return false;
    const CSavvoScopeTree &tree = m_pSemantic->GetScopeTree();
    const CTextPoint pos(column, line);
    // Argument ranges are tried first. The name ranges are searched only when this gives a scope
    // without a name and the caller accepts more than arguments; the tooltip is then anchored at
    // the name instead of the arguments.
    int scope = FindScope(tree, pos, [](const SSavvoScope &s, CTextPoint &a, CTextPoint &b) {
        a = s.argStart;
        b = s.argEnd;
    });
    m_scope = tree[scope];
    CTextPoint anchor = m_scope.argStart;
    if (m_scope.name.empty()) {
        if (onlyArguments)
            return false;
        scope = FindScope(tree, pos, [](const SSavvoScope &s, CTextPoint &a, CTextPoint &b) {
            a = s.nameStart;
            b = s.nameEnd;
        });
        m_scope = tree[scope];
        if (m_scope.name.empty())
            return false;
        anchor = m_scope.nameStart;
    }

    // -1 matches no parameter, so nothing is bold while the caret is on the tag's name.
    int parameter = -1;
    if (Within(pos, m_scope.argStart, m_scope.argEnd)) {
        // Inside the arguments but in none of the known ones, the index is their count: after two
        // arguments it is 2, which makes the third parameter bold.
        parameter = int(m_scope.argRanges.size());
        for (size_t i = 0; i < m_scope.argRanges.size(); ++i) {
            if (Within(pos, m_scope.argRanges[i].start, m_scope.argRanges[i].end)) {
                parameter = int(i);
                break;
            }
        }
    }
    // A tag named mailto is looked up as savvo_function_mailto.
    m_sText = BuildText(L"savvo_function_" + m_scope.name, parameter);
    // A function the project does not implement has nothing to show.
    if (m_sText.empty())
        return false;
    m_anchor = anchor;
    m_bAnchored = true;
    return true;
}

// Returns an empty text when the symbol table or the PHP kinds are unavailable or the function is
// not found, which Prepare takes as no tooltip. A parameter index outside the list only means that
// nothing is bold.
std::wstring CSavvoFunctionTTHandler::BuildText(const std::wstring &function, int parameter) const
{
    auto parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent");
    SyntaxParser::ICodeStructure *cache = parser->GetProjectCache();
    SyntaxParser::ISymbolTable *table = cache ? cache->GetSymbolTable(0) : nullptr;
    SyntaxParser::IRegionKinds *kinds = parser->GetPhpDescription();
    if (!table || !kinds)
        return std::wstring();
    std::wstring text;
    for (const SyntaxParser::SymbolEntryPtr &symbol :
         table->FindSymbols(function, kinds->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolFunction))) {
        const SyntaxParser::ISymbolInfo &info = symbol->GetInfo();
        // Assigned, not appended: when several symbols have this name, the last one found supplies
        // the text.
        text = info.GetLeadingText() + L" " + function + L" (";
        const std::vector<std::wstring> &params = info.GetParameters();
        for (size_t i = 0; i < params.size(); ++i) {
            if (int(i) == parameter)
                text += L"<b>" + params[i] + L"</b>";
            else
                text += params[i];
            text += L", ";
        }
        // Cuts the ", " left after the last parameter. Without parameters the text ends in "(" and
        // stays as it is.
        if (!text.empty() && text.back() == L' ')
            text.resize(text.size() - 2);
        text += L")<br>" + info.GetDescription();
    }
    return text;
}

Editor::CViewIterator CSavvoFunctionTTHandler::GetStartPos()
{
    // Without a successful Prepare the position falls back to the start of the document.
    return Editor::ViewIteratorOf(ActiveEdit(m_pApp), m_bAnchored ? m_anchor : CTextPoint(0, 0));
}

Editor::CViewTextRange CSavvoFunctionTTHandler::GetHotRange()
{
    Editor::IViewEdit *edit = ActiveEdit(m_pApp);
    const CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
    // Start and end are both the caret, so the range is empty and lies where the caret is at the
    // time of the call.
    return Editor::ViewRangeOf(edit, caret, caret);
}

} // namespace Savvo
} // namespace TE
