#pragma once
// The editing object of the active view of a parsed document's editor document, which
// the completion handlers read the text before the caret from.

namespace TE {
namespace Editor {
class IViewEdit;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace PluginLib {

// Null when the document has no editor document, no active view or the view has no
// editing object; the document's recoverable error for a missing view passes on.
Editor::IViewEdit *DocumentViewEdit(SyntaxParser::IGRDocument *document);

} // namespace PluginLib
} // namespace TE
