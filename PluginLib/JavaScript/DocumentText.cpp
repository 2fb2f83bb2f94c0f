#include "JavaScript/DocumentText.h"

#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"

namespace TE {
namespace PluginLib {

Editor::IDocBuffer *DocumentBuffer(SyntaxParser::IGRDocument *document)
{
    SDK::IStandartDocument *editorDocument = document ? document->GetDocument() : nullptr;
    Editor::IEditorBuffer *buffer = editorDocument ? editorDocument->GetBuffer() : nullptr;
    return buffer ? buffer->GetDocBuffer() : nullptr;
}

} // namespace PluginLib
} // namespace TE
