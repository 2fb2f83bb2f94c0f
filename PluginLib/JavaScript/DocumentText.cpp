/*
 * Reaches the text buffer through the editor document, in one form that answers null when a step
 * is missing and one that throws.
 */
#include "JavaScript/DocumentText.h"

#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"
#include "Lib/Exceptions.h"

namespace TE {
namespace PluginLib {

Editor::IDocBuffer *DocumentBuffer(SyntaxParser::IGRDocument *document)
{
    SDK::IStandartDocument *editorDocument = document ? document->GetDocument() : nullptr;
    Editor::IEditorBuffer *buffer = editorDocument ? editorDocument->GetBuffer() : nullptr;
    return buffer ? buffer->GetDocBuffer() : nullptr;
}

Editor::IDocBuffer *RequireDocumentBuffer(SyntaxParser::IGRDocument *document, const char *what)
{
    Editor::IDocBuffer *buffer = DocumentBuffer(document);
    // The line and file recorded are those of this helper, so the caller's text in what is the
    // part that tells one failing caller from another.
    if (!buffer)
        throw Base::CCriticalError(what, __LINE__, __FILE__);
    return buffer;
}

} // namespace PluginLib
} // namespace TE
