#include "Plugins/Vantor/Components/ActiveDocument.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IEditorBuffer.h"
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
    const sweak_ptr<SyntaxParser::IParserComponent> parser
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent");
    return parser.get()->GetDocManager()->FindDocument(document);
}

Editor::IViewEdit *RequireActiveEdit(SDK::IApplication *app)
{
    Editor::IViewEdit *edit = app ? app->GetActiveViewEdit() : nullptr;
    if (!edit)
        throw SDK::CNoSuchActiveViewEditException();
    return edit;
}

Editor::CViewIterator ViewIteratorAt(Editor::IViewEdit *edit, const Base::CTextPoint &pos)
{
    Editor::CViewIterator it = edit->GetViewBuffer()->CreateIterator();
    it.SetDocIterator(edit->GetEditorBuffer()->CreateIterator(pos));
    return it;
}

} // namespace Vantor
} // namespace TE
