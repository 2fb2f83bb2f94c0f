/*
 * Offers theme hook names inside theme() calls and writes the chosen one. IsThemeCall decides from
 * the parsed document whether the position belongs to such a call. GetItems has RebuildItems turn
 * the project's PHP functions into items, and an item's Complete widens the selection back to the
 * opening parenthesis before it writes the quoted name.
 */
#include "Plugins/Vantor/Components/VantorThemesAC.h"
#include "Plugins/Vantor/Components/ActiveDocument.h"

#include "Plugins/Vantor/Components/SiteThemes.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IGRPhpTrees.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPlugin.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"
#include "Interface/SDKExceptions.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Vantor {

using Base::CTextPoint;

namespace {

// Just after the nearest "(" at or before the position; the position itself when there
// is none, so that nothing before the selection is taken.
CTextPoint AfterParen(Editor::IDocBuffer &buffer, CTextPoint at)
{
    for (int line = at.y; line >= 0; --line) {
        const int length = buffer.GetLineLength(line);
        const std::wstring text
            = buffer.GetRangeText(CTextPoint(0, line), CTextPoint(length, line), L"\n");
        // Only the position's own line is cut at the position; the lines above are read from their
        // end. The column may equal the length, where there is no character, hence the test before
        // the text is indexed.
        int column = line == at.y ? std::min(at.x, length) : length;
        for (; column >= 0; --column) {
            if (column < length && text[size_t(column)] == L'(')
                return column + 1 <= length ? CTextPoint(column + 1, line)
                                            : CTextPoint(0, line + 1);
        }
    }
    return at;
}

} // namespace

void CVantorThemesACItem::Complete()
{
    Editor::IViewEdit *edit = ActiveEdit();
    if (!edit)
        return;
    try {
        Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
        CTextPoint start = caret->GetDocAnchor();
        CTextPoint end = caret->GetDocCaret();
        // A selection made backwards has its caret before its anchor, and the search for the
        // parenthesis must begin at the earlier end.
        if (end < start)
            std::swap(start, end);
        // With the caret at the end of "theme('no", start moves to column 6, so the typed quote is
        // replaced along with the name. The selection must be set before WriteItem, which is told
        // to write over it.
        start = AfterParen(*edit->GetDocBuffer(), start);
        caret->SetDocSelection(start, end);
        WriteItem(edit, SACWrite{EACRange::Selection, L"'" + m_sText + L"', ", 0, false});
    } catch (const Base::CException &) {
    } catch (const SDK::CNoSuchActiveViewEditException &) {
    }
}

// The component may be null: it only supplies the icon, and RebuildItems then uses an empty one.
CVantorThemesACHandler::CVantorThemesACHandler(SDK::IApplication *app, SDK::IPlugin *component)
    : CVantorACHandler(app, L"CVantorThemesACHandler")
    , m_pComponent(component)
{}

bool CVantorThemesACHandler::IsThemeCall(int column, int line)
{
    try {
        const SyntaxParser::GRDocumentPtr document = ActiveParsedDocument(m_pApp);
        if (!document)
            return false;
        const CTextPoint pos(column, line);
        SyntaxParser::IGRLanguagePart *part = document->GetLanguageAt(pos);
        if (!part || part->GetName() != L"PHP")
            return false;
        SyntaxParser::IGRPhpTrees *trees = SyntaxParser::GetPhpTrees(document.get());
        SyntaxParser::CCallsTree tree;
        if (!trees || !trees->GetCallsTree(L"PHP", tree))
            return false;
        // A root without children means there is no call; npos must not be used to index the tree.
        int node = tree.GetFirstChild(tree.Root());
        if (node == SyntaxParser::CCallsTree::npos)
            return false;
        // The position is matched against the argument range here, while the tooltip's
        // FindThemeCall matches the call's m_range.
        node = InnermostCallAt(
            tree, node, pos, [](const SyntaxParser::SPhpCallNode &call) { return call.m_args; });
        return tree[node].m_sName == L"theme";
    } catch (const Base::CException &) {
        // A missing component or document: no call.
        return false;
    }
}

void CVantorThemesACHandler::RebuildItems()
{
    // Cleared before the prefixes are read, so that finding none leaves no items from an earlier
    // run.
    m_items.clear();
    const std::vector<std::wstring> prefixes = GetThemePrefixes(m_pApp);
    if (prefixes.empty())
        return;
    const QIcon icon = m_pComponent ? m_pComponent->GetIcon() : QIcon();
    for (const SyntaxParser::SymbolEntryPtr &symbol : PhpFunctionSymbols(m_pApp)) {
        if (!symbol)
            continue;
        const std::wstring name = symbol->GetName();
        // The loop goes on after a match: with the prefixes "my_" and "my_sub_", the function
        // "my_sub_node" gives both "sub_node" and "node".
        for (const std::wstring &prefix : prefixes) {
            if (name.compare(0, prefix.size(), prefix) == 0)
                m_items.push_back(boost::make_shared<CVantorThemesACItem>(
                    m_pApp, name.substr(prefix.size()), icon));
        }
    }
}

void CVantorThemesACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    RebuildItems();
    // Appended, so items already in the caller's list stay. The position is ignored and nothing is
    // filtered by what has been typed.
    items.insert(items.end(), m_items.begin(), m_items.end());
}

} // namespace Vantor
} // namespace TE
