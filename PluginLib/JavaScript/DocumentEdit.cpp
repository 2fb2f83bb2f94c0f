#include "JavaScript/DocumentEdit.h"

#include "Interface/IDocument.h"
#include "Interface/IParserComponent.h"

namespace TE {
namespace PluginLib {

// Walks from the parsed document to its editor document, the active view and that view's editing
// object, stopping with null at the first missing step; a view that is not an IStandartView also
// ends as null.
Editor::IViewEdit *DocumentViewEdit(SyntaxParser::IGRDocument *document)
{
    SDK::IStandartDocument *editorDocument = document ? document->GetDocument() : nullptr;
    if (!editorDocument)
        return nullptr;
    auto *view = dynamic_cast<SDK::IStandartView *>(editorDocument->GetActiveView());
    return view ? view->GetViewEdit() : nullptr;
}

} // namespace PluginLib
} // namespace TE
