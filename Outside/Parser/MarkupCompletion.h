#pragma once
// The parser's own completions of HTML and style sheets: tag and attribute names in
// HTML tags, property names in CSS and QSS declarations, and QSS class, pseudo-state
// and sub-control names in QSS selectors, from the parser's catalogues of web-language
// names. Their names hold "-", so the word being completed does too.

#include "Interface/IACManager.h"

#include <string>

namespace TE {
namespace SyntaxParser {

class IGRServices;

struct SMarkupPlace
{
    enum EKind { None, TagName, AttributeName, Property, QssClass, PseudoState, SubControl };
    EKind kind = None;
    // The tag being written (attribute names).
    std::wstring tag;
    // The word being typed, "-" included.
    std::wstring prefix;
    // A QSS style sheet (its own property names).
    bool qss = false;
};

// Where the end of HTML text (the text before the caret) is.
SMarkupPlace AnalyzeHtmlPlace(const std::wstring &text);
// Where that needs the text from: its last "<" or ">" (npos when it has neither). From
// there on the text gives the same place as the whole text.
size_t HtmlPlaceStart(const std::wstring &text);
// Where the end of style-sheet text is; selectors are completed in QSS only.
SMarkupPlace AnalyzeStylePlace(const std::wstring &text, bool qss);

// Whether a language at the caret is completed by these rules.
bool IsMarkupLanguage(const std::wstring &language);

// The place at the caret in a document, in the language written there (None for other
// than markup languages). HTML is read back from the caret only as far as its place
// needs; a style sheet from its start.
SMarkupPlace MarkupPlaceAt(IGRDocument &document, const std::wstring &language, const Base::CTextPoint &caret);

// The catalogue names for the place, as items that replace a word with "-" in it.
void AppendMarkupItems(IGRServices &services, const SMarkupPlace &place, ACItems &items);

} // namespace SyntaxParser
} // namespace TE
