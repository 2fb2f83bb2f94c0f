#pragma once
// The text of a parsed document's editor document, which the completion handlers read
// the text around the caret from: the buffer its views show, so that a document reads
// the same whichever of its views is active, and also while it has none.

namespace TE {
namespace Editor {
class IDocBuffer;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace PluginLib {

// Null when the document has no editor document behind it.
Editor::IDocBuffer *DocumentBuffer(SyntaxParser::IGRDocument *document);
// The same; throws CCriticalError (with what) when there is none.
Editor::IDocBuffer *RequireDocumentBuffer(SyntaxParser::IGRDocument *document, const char *what);

} // namespace PluginLib
} // namespace TE
