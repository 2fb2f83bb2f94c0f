/*
 * Works out what kind of HTML or style-sheet name is being written at the caret and turns the
 * matching catalogue into completion items. MarkupPlaceAt picks the text to read for the caret's
 * language and passes it to AnalyzeHtmlPlace or AnalyzeStylePlace, which look only at text ending
 * at the caret. The resulting SMarkupPlace then tells AppendMarkupItems which catalogue to read.
 * No state is kept between calls, and a place that fits no rule keeps kind None, which adds no
 * items.
 */
#include "Outside/Parser/MarkupCompletion.h"

#include "Interface/IParserServices.h"
#include "Outside/Parser/ACItems.h"
#include "Outside/Parser/ACLibraries.h"
#include "Outside/Parser/Scopes.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace SyntaxParser {

namespace {

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Tag and attribute names: letters, digits, "-", "_", ":" and ".".
bool IsMarkupNameChar(wchar_t c)
{
    // Everything above 0x7F counts as a name character, so a name with accented or other non-ASCII
    // letters is not cut short.
    return IsAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_' || c == L':' || c == L'.' || c > 0x7F;
}

// Property, class and state names: letters, digits, "-", "_".
bool IsStyleNameChar(wchar_t c)
{
    // Without ":" here, the word before the caret stops at the colon, which AnalyzeStylePlace
    // needs to see to recognise pseudo-states and sub-controls.
    return IsAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_' || c > 0x7F;
}

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

// The style text with comments and strings blanked, so brackets inside them count not.
std::wstring StyleCode(const std::wstring &text)
{
    // The result keeps the text's length; an empty result for non-empty text is the signal that
    // the caret is inside a string.
    std::wstring code = text;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == L'/' && i + 1 < code.size() && code[i + 1] == L'*') {
            const size_t end = code.find(L"*/", i + 2);
            const size_t stop = end == std::wstring::npos ? code.size() : end + 2;
            for (; i < stop; ++i)
                code[i] = code[i] == L'\n' ? L'\n' : L' ';
            // The inner loop stops just past the comment, and the outer ++i would otherwise skip
            // that character.
            --i;
        } else if (code[i] == L'"' || code[i] == L'\'') {
            const wchar_t quote = code[i];
            size_t j = i + 1;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string; a bare line feed does.
            while (j < code.size() && code[j] != quote && code[j] != L'\n')
                j += code[j] == L'\\' ? 2 : 1;
            // An unclosed string at the end: the caret is inside it.
            if (j >= code.size())
                return std::wstring();
            // Filled with a letter, not blanks, so a string still counts as written text when the
            // declaration is checked for a first word.
            for (size_t k = i + 1; k < j && k < code.size(); ++k)
                code[k] = L'x';
            // Continues after the closing quote, which would otherwise open a new string.
            i = j;
        }
    }
    return code;
}

} // namespace

bool IsMarkupLanguage(const std::wstring &language)
{
    return language == L"HTML" || language == L"CSS" || language == L"SCSS" || language == L"LESS" || language == L"QSS";
}

SMarkupPlace AnalyzeHtmlPlace(const std::wstring &text)
{
    SMarkupPlace place;
    const size_t open = text.rfind(L'<');
    if (open == std::wstring::npos)
        return place;
    const size_t close = text.rfind(L'>');
    // The last tag is already closed, so the caret is in the text between tags.
    if (close != std::wstring::npos && close > open)
        return place;
    size_t i = open + 1;
    if (i < text.size() && text[i] == L'/')
        ++i;
    const size_t nameStart = i;
    while (i < text.size() && IsMarkupNameChar(text[i]))
        ++i;
    if (i == text.size()) {
        // "<", "<ta", "</ta": a tag name; "<!" and "<?" are no tags.
        if (nameStart < text.size() && !IsAsciiLetter(text[nameStart]))
            return place;
        place.kind = SMarkupPlace::TagName;
        place.prefix = text.substr(nameStart);
        return place;
    }
    // Attributes need a tag name followed by a space, and closing tags have none.
    if (nameStart == i || text[open + 1] == L'/' || !IsSpace(text[i]))
        return place;
    place.tag = text.substr(nameStart, i - nameStart);
    // Inside the attributes: not in a quoted value, not in an unquoted one.
    wchar_t quote = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
        }
    }
    // An odd quote is still open: the caret is inside an attribute value.
    if (quote)
        return place;
    size_t start = text.size();
    while (start > 0 && IsMarkupNameChar(text[start - 1]))
        --start;
    // A space must come before the word: "<a hr" gives tag "a" and prefix "hr", while in "<a
    // href=x" the "=" before "x" marks an unquoted value.
    if (start == 0 || !IsSpace(text[start - 1]))
        return place;
    place.kind = SMarkupPlace::AttributeName;
    place.prefix = text.substr(start);
    return place;
}

size_t HtmlPlaceStart(const std::wstring &text)
{
    // Earlier text cannot matter: after a last ">" the caret is outside tags, and after a last "<"
    // only that tag counts.
    return text.find_last_of(L"<>");
}

SMarkupPlace MarkupPlaceAt(IGRDocument &document, const std::wstring &language, const Base::CTextPoint &caret)
{
    if (!IsMarkupLanguage(language))
        return SMarkupPlace();
    if (language != L"HTML") {
        // Comments, strings and blocks count from the style sheet's start.
        const std::wstring text = LanguageText(document, language);
        return AnalyzeStylePlace(text.substr(0, TextOffset(text, caret)), language == L"QSS");
    }
    // The lines before the caret's, twice as many each time, until a "<" or ">" is among
    // them or the text's start is.
    for (int lines = 8;; lines *= 2) {
        const int first = std::max(0, caret.y - lines);
        const std::wstring head = LanguageText(document, language, first, caret);
        const size_t start = HtmlPlaceStart(head);
        if (start != std::wstring::npos)
            return AnalyzeHtmlPlace(head.substr(start));
        if (first == 0)
            return AnalyzeHtmlPlace(head);
    }
}

SMarkupPlace AnalyzeStylePlace(const std::wstring &text, bool qss)
{
    SMarkupPlace place;
    place.qss = qss;
    const std::wstring code = StyleCode(text);
    // Only an unclosed string changes the length; nothing is completed there.
    if (code.size() != text.size())
        return place;
    size_t start = code.size();
    while (start > 0 && IsStyleNameChar(code[start - 1]))
        --start;
    place.prefix = code.substr(start);
    // The innermost open block and the statement being written in it.
    std::vector<size_t> opens;
    size_t statement = 0;
    for (size_t i = 0; i < start; ++i) {
        const wchar_t c = code[i];
        if (c == L'{') {
            opens.push_back(i);
            statement = i + 1;
        } else if (c == L'}') {
            // A stray "}" with no open block is ignored.
            if (!opens.empty())
                opens.pop_back();
            statement = i + 1;
        } else if (c == L';') {
            statement = i + 1;
        }
    }
    bool declarations = !opens.empty();
    if (declarations) {
        // The blocks of "@media", "@supports"... hold rules, not declarations.
        size_t header = opens.back();
        // Walks back to the end of the preceding statement or block, so that code[header] becomes
        // the first character of this block's own header.
        while (header > 0 && code[header - 1] != L'{' && code[header - 1] != L'}' && code[header - 1] != L';')
            --header;
        while (header < opens.back() && IsSpace(code[header]))
            ++header;
        if (code[header] == L'@')
            declarations = false;
    }
    const std::wstring written = code.substr(statement, start - statement);
    if (declarations) {
        // Only the first word of a declaration is a property name.
        for (wchar_t c : written) {
            // In "color: re" the text before "re" is "color:", so a value is being written and the
            // kind stays None.
            if (!IsSpace(c))
                return place;
        }
        place.kind = SMarkupPlace::Property;
        return place;
    }
    if (!qss)
        return place;
    // "::" is tested first because its second colon would also match the pseudo-state test:
    // "QPushButton::in" is a sub-control, "QPushButton:ho" a pseudo-state.
    if (start >= 2 && code[start - 1] == L':' && code[start - 2] == L':')
        place.kind = SMarkupPlace::SubControl;
    else if (start >= 1 && code[start - 1] == L':')
        place.kind = SMarkupPlace::PseudoState;
    else if (start == 0 || IsSpace(code[start - 1]) || code[start - 1] == L',' || code[start - 1] == L'>'
             || code[start - 1] == L'}' || code[start - 1] == L';')
        place.kind = SMarkupPlace::QssClass;
    return place;
}

// Appends the whole catalogue after the items already there; the prefix is not used to filter it.
void AppendMarkupItems(IGRServices &services, const SMarkupPlace &place, ACItems &items)
{
    const GRNamedItems *names = nullptr;
    const wchar_t *kind = L"property";
    switch (place.kind) {
    case SMarkupPlace::None:
        return;
    case SMarkupPlace::TagName:
        names = &services.GetHtmlTags();
        kind = L"class";
        break;
    case SMarkupPlace::AttributeName:
        // Without an attribute catalogue names stays null, and the check after the switch returns
        // with items unchanged.
        if (IGRAttributeCatalogue *attributes = services.GetAttributeCatalogue())
            names = &attributes->GetAttributes(place.tag);
        break;
    case SMarkupPlace::Property:
        names = place.qss ? &services.GetQssProperties() : &services.GetCssProperties();
        break;
    case SMarkupPlace::QssClass:
        names = &services.GetQssClasses();
        kind = L"class";
        break;
    case SMarkupPlace::PseudoState:
        names = &services.GetQssPseudoStates();
        kind = L"constant";
        break;
    case SMarkupPlace::SubControl:
        names = &services.GetQssSubControls();
        kind = L"constant";
        break;
    }
    if (!names)
        return;
    const QIcon icon = EntryIcon(kind);
    items.reserve(items.size() + names->size());
    for (const IGRNamedItem *name : *names) {
        if (!name)
            continue;
        auto item = boost::make_shared<CACTextItem>(name->GetName(), icon);
        item->SetHyphenWord(true);
        items.push_back(item);
    }
}

} // namespace SyntaxParser
} // namespace TE
