/*
 * Fills the function tooltip for a theme() call in PHP code. Prepare drives it: FindThemeCall
 * stores the innermost call and its argument range, GetArgumentIndex tells which argument holds
 * the caret, and BuildText joins the signatures of the functions that implement the hook. The hook
 * name is read from the document's text, not from the stored call. GetStartPos and GetHotRange
 * work from the range left in m_hot, so they need a Prepare that returned true before them.
 */
#include "Plugins/Vantor/Components/VantorThemeToolTip.h"
#include "Plugins/Vantor/Components/ActiveDocument.h"

#include "Plugins/Vantor/Components/SiteThemes.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"
#include "Interface/SDKExceptions.h"
#include "Lib/Exceptions.h"
#include "PluginLib/ComponentQuery.h"

#include <algorithm>

namespace TE {
namespace Vantor {

using Base::CTextPoint;

// For "print theme('node', $n)" the result is "node". The quote search starts at the word itself,
// so quotes earlier in the text are not taken for the name's.
std::wstring ExtractThemeHookName(const std::wstring &text)
{
    const size_t theme = text.find(L"theme");
    if (theme == std::wstring::npos)
        return std::wstring();
    const size_t open = text.find_first_of(L"'\"", theme);
    if (open == std::wstring::npos)
        return std::wstring();
    const size_t close = text.find_first_of(L"'\"", open + 1);
    if (close == std::wstring::npos)
        return std::wstring();
    return text.substr(open + 1, close - open - 1);
}

CVantorThemeToolTip::CVantorThemeToolTip(SDK::IApplication *app)
    : m_pApp(app)
{}

CVantorThemeToolTip::~CVantorThemeToolTip()
{
    m_nValid = 100;
    m_nValid2 = 100;
}

// The call is looked up at the given position, but the bold parameter follows the caret's own
// position. When the result is false, m_sText keeps its earlier text.
bool CVantorThemeToolTip::Prepare(int column, int line, bool)
{
    try {
        if (!FindThemeCall(column, line))
            return false;
        Editor::IViewEdit *edit = RequireActiveEdit(m_pApp);
        const CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
        m_sText = BuildText(GetArgumentIndex(caret));
        return true;
    } catch (const SDK::CNoSuchActiveViewEditException &) {
        return false;
    }
}

bool CVantorThemeToolTip::FindThemeCall(int column, int line)
{
    try {
        const SyntaxParser::GRDocumentPtr document = ActiveParsedDocument(m_pApp);
        SyntaxParser::IGRPhpTrees *trees = SyntaxParser::GetPhpTrees(document.get());
        SyntaxParser::CCallRecordTree tree;
        if (trees)
            trees->GetCallRecords(L"PHP", tree);
        const CTextPoint pos(column, line);
        const int node
            = InnermostCallAt(tree, tree.Root(), pos, [](const SyntaxParser::SPhpCallRecord &call) {
                  return call.m_range;
              });
        // Both members are overwritten before the name is checked, so after a false result they
        // may describe some other call.
        m_call = tree[node];
        m_hot = m_call.m_args;
        return m_call.m_sName == L"theme";
    } catch (const SDK::CNoSuchActiveViewEditException &) {
        return false;
    } catch (const Base::CException &) {
        // A missing component or document: no call.
        return false;
    }
}

int CVantorThemeToolTip::GetArgumentIndex(const CTextPoint &pos) const
{
    // Tested first, so that the count returned at the end can only mean a position inside the
    // argument list that no argument covers.
    if (!RangeHolds(m_call.m_args, pos))
        return -1;
    for (size_t i = 0; i < m_call.m_aArguments.size(); ++i) {
        if (RangeHolds(m_call.m_aArguments[i], pos))
            return int(i);
    }
    return int(m_call.m_aArguments.size());
}

std::wstring CVantorThemeToolTip::GetHookName()
{
    try {
        Editor::IViewEdit *edit = RequireActiveEdit(m_pApp);
        Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
        // The text ends at the caret, so a name counts only once its closing quote lies before the
        // caret: after "theme('no" the result is empty.
        const CTextPoint from(0, caret->GetDocAnchor().y);
        const CTextPoint to = caret->GetDocCaret();
        if (to < from)
            return std::wstring();
        return ExtractThemeHookName(edit->GetDocBuffer()->GetRangeText(from, to, L"\n"));
    } catch (const SDK::CNoSuchActiveViewEditException &) {
        return std::wstring();
    } catch (const Base::CException &) {
        return std::wstring();
    }
}

std::wstring CVantorThemeToolTip::BuildText(int argumentIndex)
{
    // Argument 0 is the hook name, so argument 1 goes with the implementing function's first
    // parameter: 1 becomes 0 and 2 becomes 1, while 0 and -1 stay as they are.
    const int bold = argumentIndex > 0 ? argumentIndex - 1 : argumentIndex;
    const std::wstring hook = GetHookName();
    // Declared outside the try, so that signatures gathered before an exception are still
    // returned.
    std::wstring text;
    try {
        SyntaxParser::ISymbolTable *table = PhpSymbolTable(m_pApp);
        if (!table)
            return text;
        for (const std::wstring &prefix : GetThemePrefixes(m_pApp)) {
            const std::wstring function = prefix + hook;
            for (const SyntaxParser::SymbolEntryPtr &symbol : table->Find(function)) {
                if (symbol)
                    text += SignatureText(symbol->GetInfo(), function, bold);
            }
        }
    } catch (const Base::CException &) {
        // Without the parser there is nothing to show.
    }
    return text;
}

Editor::CViewIterator CVantorThemeToolTip::GetStartPos()
{
    Editor::IViewEdit *edit = RequireActiveEdit(m_pApp);
    Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    const int line = edit->GetPositioning()->GetCaret()->GetDocAnchor().y;
    const CTextPoint end(buffer->GetLineLength(line), line);
    const CTextPoint start = m_hot.start;
    // Arguments that begin beyond the end of the anchor's line are not searched for a comma; the
    // tooltip then starts where they do.
    if (!(end < start)) {
        const std::wstring text = buffer->GetRangeText(start, end, L"\n");
        const size_t comma = text.find(L',');
        if (comma != std::wstring::npos) {
            // The place just after the comma, on the comma's own line.
            const size_t lineStart = text.rfind(L'\n', comma);
            // With start.x 6 and no line break, a comma at offset 6 is at column 12, and the
            // result is column 13. With a break at offset 3, the same comma is at column 2 of the
            // next line, and the result is column 3.
            const int commaLine
                = start.y + int(std::count(text.begin(), text.begin() + long(comma), L'\n'));
            const int column = lineStart == std::wstring::npos ? start.x + int(comma)
                                                               : int(comma - lineStart - 1);
            return ViewIteratorAt(edit, CTextPoint(column + 1, commaLine));
        }
    }
    return ViewIteratorAt(edit, start);
}

Editor::CViewTextRange CVantorThemeToolTip::GetHotRange()
{
    // Nothing is caught here, so an exception from RequireActiveEdit reaches the caller.
    Editor::IViewEdit *edit = RequireActiveEdit(m_pApp);
    return Editor::CViewTextRange(ViewIteratorAt(edit, m_hot.start),
                                  ViewIteratorAt(edit, m_hot.end));
}

} // namespace Vantor
} // namespace TE
