#pragma once
// The kinds of file the parser knows, as the document manager sees them: "HTML", "PHP",
// "XML", "XSL", "Markdown", "CSS" and "JavaScript", each claiming its extensions.

namespace TE {
namespace SDK {
class IDocManager;
}

namespace SyntaxParser {

// Registers each kind no registered file type already has the name of.
void RegisterParserFileTypes(SDK::IDocManager *documents);

} // namespace SyntaxParser
} // namespace TE
