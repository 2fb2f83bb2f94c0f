/*
 * Answers questions about the active editor and the PHP symbols by asking the application afresh
 * on each call; nothing is cached here. Document and symbol lookups go through the parser
 * component, fetched by name, and mostly report absence as an empty or null result. The edit
 * helpers work on the active view, and the signature helper only builds text from a symbol's
 * stored parts.
 */
#include "Plugins/Vantor/Components/ActiveDocument.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/IViewEdit.h"
#include "Interface/SDKExceptions.h"
#include "Lib/Exceptions.h"
#include "PluginLib/ComponentQuery.h"

namespace TE {
namespace Vantor {

SyntaxParser::GRDocumentPtr ActiveParsedDocument(SDK::IApplication *app)
{
    if (!app)
        return {};
    // The active view's document: the one the caret and the selection belong to.
    Editor::IViewEdit *edit = app->FindActiveViewEdit();
    SDK::IStandartDocument *document = edit ? edit->GetDocument() : nullptr;
    if (!document) {
        // Then the document manager's active document; it throws when there is none.
        try {
            SDK::IDocManager *documents = app->GetDocManager();
            document = documents ? documents->GetActiveStandartDocument() : nullptr;
        } catch (const Base::CException &) {
            return {};
        }
    }
    if (!document)
        return {};
    // Outside the try block, so an exception from the component lookup reaches the caller instead
    // of turning into an empty result.
    const sweak_ptr<SyntaxParser::IParserComponent> parser
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent");
    return parser.get()->GetDocManager()->FindDocument(document);
}

SyntaxParser::ISymbolTable *PhpSymbolTable(SDK::IApplication *app)
{
    const sweak_ptr<SyntaxParser::IParserComponent> parser
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent");
    SyntaxParser::ICodeStructure *structure = parser.get()->GetCodeStructure();
    return structure ? structure->GetSymbolTable(0) : nullptr;
}

std::vector<SyntaxParser::SymbolEntryPtr> PhpFunctionSymbols(SDK::IApplication *app)
{
    SyntaxParser::ISymbolTable *table = PhpSymbolTable(app);
    const sweak_ptr<SyntaxParser::IParserComponent> parser
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent");
    SyntaxParser::IRegionKinds *kinds = parser.get()->GetRegionKinds();
    // Without a table or the kinds there is nothing to search, so the list is empty.
    if (!table || !kinds)
        return {};
    return table->GetSymbolsOfKind(kinds->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolFunction));
}

std::wstring SignatureText(const SyntaxParser::ISymbolInfo &info, const std::wstring &name, int bold)
{
    std::wstring text = info.GetS3() + L" " + name + L" (";
    const std::vector<std::wstring> &parameters = info.GetL2();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // The index is compared as int, so a negative one such as -1 puts no parameter in bold.
        if (int(i) == bold)
            text += L"<b>" + parameters[i] + L"</b>";
        else
            text += parameters[i];
        text += L", ";
    }
    // The loop adds ", " after each parameter, the last included. For "int", "add", {"a", "b"} and
    // bold 1 the text is "int add (a, <b>b</b>, " and loses its last two characters. Without
    // parameters it ends in "(", so nothing is cut.
    if (text.back() == L' ')
        text.erase(text.size() - 2);
    return text + L")<br>" + info.GetS5();
}

Editor::IViewEdit *RequireActiveEdit(SDK::IApplication *app)
{
    // A null application is treated like a missing view and ends in the same exception.
    Editor::IViewEdit *edit = app ? app->GetActiveViewEdit() : nullptr;
    if (!edit)
        throw SDK::CNoSuchActiveViewEditException();
    return edit;
}

Editor::CViewIterator ViewIteratorAt(Editor::IViewEdit *edit, const Base::CTextPoint &pos)
{
    // The view iterator is placed through a document iterator, so the position is given in
    // document coordinates. The edit must not be null; RequireActiveEdit returns one that is not.
    Editor::CViewIterator it = edit->GetViewBuffer()->CreateIterator();
    it.SetDocIterator(edit->GetEditorBuffer()->CreateIterator(pos));
    return it;
}

} // namespace Vantor
} // namespace TE
