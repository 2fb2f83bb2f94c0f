#pragma once
// What the JavaScript library plug-ins' completion handlers read at the caret: the text
// window before it, whether the caret is in a string and where that string's quote is,
// the value of a variable declared in the caret's scope, and the left-scanning steps
// their context recognisers are made of. A plug-in's context record derives from
// CJsContextInfo and keeps only its own recognisers.

#include "Interface/IScopes.h"
#include "Lib/buffer/TextPoint.h"

#include <string>
#include <vector>

namespace TE {
namespace Editor {
class IDocBuffer;
class IViewEdit;
} // namespace Editor
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace PluginLib {

// The kind of a completion context; each plug-in sets only some of them.
enum class ContextKind {
    SelectorString = 0,
    ObjectMembers = 1,
    FrameworkMembers = 2,
    CallArgument = 3,
    None = 4,
    Identifier = 5
};

// Carets past this column are never inside a string found by FindOpenQuote.
constexpr int kMaxQuoteColumn = 1000;
// Lines above the caret line the text window holds.
constexpr int kWindowLinesAbove = 10;

// ---- Characters and left scans over a text window (indexes into the text) ----

// A letter or digit (Qt's classification) or "_".
bool IsJsWordChar(wchar_t c);
// A space or a tab.
inline bool IsJsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}
// The index of the first character at or left of pos that is not a blank; -1 when there
// is none. pos may be -1 or past the text's end (then the last character counts).
int SkipBlanksLeft(const std::wstring &text, int pos);
// The index of the first character at or left of pos that is not a word character (nor
// one of extra); -1 when the word begins the text.
int SkipWordLeft(const std::wstring &text, int pos, const std::wstring &extra = std::wstring());
// The word (word characters and extra) that ends at pos, inclusive; empty when the
// character there is none. begin, when given, gets the index of its first character.
std::wstring WordEndingAt(const std::wstring &text,
                          int pos,
                          int *begin = nullptr,
                          const std::wstring &extra = std::wstring());
// The index of the "(" matching the ")" at closePos, counting nested pairs leftwards;
// -1 when there is none.
int MatchingOpenParen(const std::wstring &text, int closePos);
// The "(" of the call whose argument list the text ends in: scanning left from the end,
// a ")" or ";" ends the search; -1 when there is none.
int FindCallOpenParen(const std::wstring &text);
// The chain of calls joined by dots that ends right before pos (usually a "."), nearest
// first: every link is a name followed by its argument list; a link preceded by "$" with
// no name gives "$". "$(a).find(b)" before its last "." gives find, $; "x.y" nothing.
std::vector<std::wstring> CollectCallChain(const std::wstring &text, int pos);

// ---- The text at the caret ----

// The caret line and the ten above it, up to end (exclusive; a column past its line's
// end counts as the end), lines joined by "\n". Empty for a line outside the text.
std::wstring JsTextWindow(Editor::IDocBuffer *buffer, const Base::CTextPoint &end);
std::wstring JsTextWindow(Editor::IViewEdit *edit, const Base::CTextPoint &end);

// The column of the quote that opens the string the caret is in, from the line's text
// before the caret: scanning left to right, a double or single quote opens a string that
// only the same quote closes, and a backslash in a string makes the next character
// plain. -1 when no string is open at the caret, or the caret's column is above 1000.
// With DoubleOnly single quotes are plain characters.
enum class EJsQuotes { Both, DoubleOnly };
int FindOpenQuote(const std::wstring &lineBeforeCaret,
                  int column,
                  EJsQuotes quotes = EJsQuotes::Both);
int FindOpenQuote(Editor::IDocBuffer *buffer,
                  const Base::CTextPoint &caret,
                  EJsQuotes quotes = EJsQuotes::Both);

// Whether the caret is inside a string of the language ("JS" or "TS"): the document's
// string-area keeper ("CJSStringAreasKeeper", "CTSStringAreasKeeper") first, then
// FindOpenQuote. quote gets the opening quote's position. Throws CCriticalError when the
// document has no keeper for the language.
bool FindStringAt(SyntaxParser::IGRDocument *document,
                  Editor::IDocBuffer *buffer,
                  const std::wstring &language,
                  const Base::CTextPoint &caret,
                  Base::CTextPoint &quote,
                  EJsQuotes quotes = EJsQuotes::Both);

// The variable declared in the caret's scope under that name: the symbols around the
// caret in the language, the symbol store's table 1, its scope for them, the first of its
// symbols of the declared-variable kind with the name. False when none is; throws
// CCriticalError when the application has no parser component.
bool FindDeclaredVariable(SyntaxParser::IGRDocument *document,
                          SDK::IApplication *app,
                          const std::wstring &language,
                          const Base::CTextPoint &caret,
                          const std::wstring &name,
                          SyntaxParser::SScopeSymbol &symbol);

// ---- The context record ----

class CJsContextInfo
{
public:
    virtual ~CJsContextInfo() = default;

    // Empty chain and texts, kind None.
    void Reset();
    std::wstring GetObjectName() const { return objectName; }

    // After a dotted name chain that reaches "$" or the framework's name: kind
    // FrameworkMembers, the object name the word before the last dot. pos is where the
    // scan starts (-1: the last character). dollarLinks: a "$" further left also ends
    // the chain successfully.
    bool DetectFrameworkChainOf(const std::wstring &text,
                                int pos,
                                const std::wstring &framework,
                                bool dollarLinks);
    // Inside a string argument of a "$" or framework call (earlier arguments of words
    // and "," allowed): kind SelectorString. Without dollarCalls only the framework's
    // own calls count.
    bool DetectSelectorStringOf(const std::wstring &text,
                                const std::wstring &framework,
                                bool dollarCalls = true);
    // The "(" at paren is a call of "$" (with dollarCalls) or of the framework's name.
    static bool IsSelectorCallOf(const std::wstring &text,
                                 int paren,
                                 const std::wstring &framework,
                                 bool dollarCalls = true);

    std::vector<std::wstring> chain;
    ContextKind kind = ContextKind::None;
    std::wstring methodName;
    std::wstring objectName;
    std::wstring argumentText;
};

} // namespace PluginLib
} // namespace TE
