#pragma once
// The style-sheet languages: CSS (a host of its own or in an HTML page's style
// elements), Qt style sheets ("QSS"), SCSS and LESS. One lexer serves them; the dialect
// decides the comment forms, variables and interpolations. Selectors give tag names (Qt class names, case kept), pseudo-states
// (":hover") and sub-controls ("::drop-down"); declarations give property names.

namespace TE {
namespace SyntaxParser {

class CParseDriver;
class CLangSystem;

// A CSS states system: the host of a style sheet, or embedded in HTML's style elements.
CLangSystem *NewCssSystem();

// Installs QSS ("QSS") as the host.
void InstallQssLanguage(CParseDriver &driver);
// Installs SCSS ("SCSS") as the host.
void InstallScssLanguage(CParseDriver &driver);
// Installs LESS ("LESS") as the host.
void InstallLessLanguage(CParseDriver &driver);

} // namespace SyntaxParser
} // namespace TE
