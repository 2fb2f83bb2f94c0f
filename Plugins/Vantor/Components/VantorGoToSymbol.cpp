/*
 * Extends the declaration search for names inside PHP strings with functions whose names start
 * with "theme_". Connect subscribes to the parser component's search signal, and each search then
 * runs OnFindDeclarations, which checks the active document and the caret before it asks the
 * symbol table. The results are appended to the list that the signal's slots share.
 */
#include "Plugins/Vantor/Components/VantorGoToSymbol.h"
#include "Plugins/Vantor/Components/ActiveDocument.h"

#include "Interface/IApplication.h"
#include "Interface/IEditor.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "Interface/SDKExceptions.h"
#include "Lib/Exceptions.h"
#include "PluginLib/ComponentQuery.h"

namespace TE {
namespace Vantor {

void CVantorGoToSymbol::Connect(SDK::IApplication *app)
{
    m_pApp = app;
    const sweak_ptr<SyntaxParser::IParserComponent> parser
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent");
    // The lambda keeps this, so the connection must not outlive the object. Being placed at the
    // back, the slot runs after those already connected, and its finds follow theirs.
    m_connection = parser.get()->sigDeclarationSearch.connect(
        [this](const std::wstring &name, std::vector<SyntaxParser::SSymbolData> &declarations) {
            OnFindDeclarations(name, declarations);
        },
        boost::signals2::at_back);
}

void CVantorGoToSymbol::OnFindDeclarations(const std::wstring &name,
                                           std::vector<SyntaxParser::SSymbolData> &declarations)
{
    if (!m_pApp)
        return;
    // An exception that left the slot would break off the signal for whoever raised it, so a
    // failed lookup just ends here.
    try {
        const sweak_ptr<SyntaxParser::IParserComponent> parser
            = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent");
        const SyntaxParser::GRDocumentPtr document = ActiveParsedDocument(m_pApp);
        if (!document)
            return;
        const sweak_ptr<Editor::IEditor> editor
            = SDK::QueryComponent<Editor::IEditor>(m_pApp, L"IEditor");
        Editor::IViewEdit *edit = editor.get()->GetActiveEdit();
        if (!edit)
            return;
        const Base::CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
        const sweak_ptr<SyntaxParser::IStringAreasKeeper> strings
            = SDK::QueryComponent<SyntaxParser::IStringAreasKeeper>(document.get(),
                                                                    L"CPhpStringAreasKeeper");
        if (!strings.get()->IsInStringArea(caret))
            return;
        SyntaxParser::ICodeStructure *structure = parser.get()->GetCodeStructure();
        SyntaxParser::ISymbolTable *table = structure ? structure->GetSymbolTable(0) : nullptr;
        if (!table)
            return;
        // For the name "item_list" the table is asked for "theme_item_list". The matches go to a
        // separate list first, so a search that throws leaves the declarations found by others as
        // they were.
        std::vector<SyntaxParser::SSymbolData> found;
        table->FindDeclarations(L"theme_" + name, found);
        declarations.insert(declarations.end(), found.begin(), found.end());
    } catch (const Base::CException &) {
        // Nothing is added.
    } catch (const SDK::CNoSuchActiveViewEditException &) {
    } catch (const std::exception &) {
    }
}

} // namespace Vantor
} // namespace TE
