/*
 * Works out from the source text around a caret what is being typed there. Small index helpers
 * skip blanks and words to the left, and the detectors for call chains, framework members and
 * selector strings are built on them; JsTextWindow supplies a bounded piece of text ending at a
 * given position. Strings and declared variables are looked up in the parser's data instead, for
 * strings with a scan of the caret's line as the fallback. CJsContextInfo keeps the result of a
 * detection, but the detectors clear just its kind and chain, so the other fields can hold older
 * values until Reset.
 */
#include "PluginLib/JavaScript/JsContext.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"
#include "PluginLib/ComponentQuery.h"

#include <QChar>
#include <QString>

#include <algorithm>

namespace TE {
namespace PluginLib {

using Base::CTextPoint;

// "$" is not a word character here, so the functions below test for it separately. A caller of the
// word helpers that wants it inside names can pass it in the extra set.
bool IsJsWordChar(wchar_t c)
{
    return c == L'_' || QChar::isLetterOrNumber(char32_t(c));
}

namespace {

bool IsWordOrExtra(wchar_t c, const std::wstring &extra)
{
    return IsJsWordChar(c) || (!extra.empty() && extra.find(c) != std::wstring::npos);
}

// An empty text gives -1 and a negative pos stays negative, so the leftward loops below end at
// once.
int ClampIndex(const std::wstring &text, int pos)
{
    return std::min(pos, int(text.size()) - 1);
}

} // namespace

int SkipBlanksLeft(const std::wstring &text, int pos)
{
    int at = ClampIndex(text, pos);
    while (at >= 0 && IsJsBlank(text[size_t(at)]))
        --at;
    return at;
}

int SkipWordLeft(const std::wstring &text, int pos, const std::wstring &extra)
{
    int at = ClampIndex(text, pos);
    while (at >= 0 && IsWordOrExtra(text[size_t(at)], extra))
        --at;
    return at;
}

// Example: in "x.foo" with pos 4 the skip stops at 1, so begin becomes 2 and the word is "foo".
// With no word at pos the result is empty and begin is one past the clamped pos.
std::wstring WordEndingAt(const std::wstring &text, int pos, int *begin, const std::wstring &extra)
{
    const int end = ClampIndex(text, pos);
    const int before = SkipWordLeft(text, end, extra);
    if (begin)
        *begin = before + 1;
    if (end < 0 || before >= end)
        return std::wstring();
    return text.substr(size_t(before + 1), size_t(end - before));
}

// closePos must be on the ")", which brings the depth to 1. In "f(a(b))" from 6 the depth goes 1,
// 2, 1, 0 and the result is 1. An unmatched parenthesis gives -1.
int MatchingOpenParen(const std::wstring &text, int closePos)
{
    int depth = 0;
    for (int at = ClampIndex(text, closePos); at >= 0; --at) {
        const wchar_t c = text[size_t(at)];
        if (c == L')') {
            ++depth;
        } else if (c == L'(') {
            if (--depth == 0)
                return at;
        }
    }
    return -1;
}

// Finds the call still open at the end of the text: "foo(a, " gives 3. A ")" or ";" met first ends
// the search, so "foo(bar(), " gives -1.
int FindCallOpenParen(const std::wstring &text)
{
    for (int at = int(text.size()) - 1; at >= 0; --at) {
        const wchar_t c = text[size_t(at)];
        if (c == L')' || c == L';')
            return -1;
        if (c == L'(')
            return at;
    }
    return -1;
}

// pos is exclusive, and the names come out right to left: $("a").eq(0).css(1) read from its end
// gives css, eq, $. A link that is not a call ends the chain, as does a blank between the dot and
// the name after it.
std::vector<std::wstring> CollectCallChain(const std::wstring &text, int pos)
{
    std::vector<std::wstring> chain;
    int at = std::min(pos, int(text.size())) - 1;
    for (;;) {
        at = SkipBlanksLeft(text, at);
        if (at < 0 || text[size_t(at)] != L')')
            break;
        const int open = MatchingOpenParen(text, at);
        if (open < 0)
            break;
        at = SkipBlanksLeft(text, open - 1);
        if (at < 0)
            break;
        int begin = 0;
        const std::wstring word = WordEndingAt(text, at, &begin);
        if (word.empty()) {
            if (text[size_t(at)] == L'$')
                chain.push_back(L"$");
            break;
        }
        chain.push_back(word);
        if (begin == 0 || text[size_t(begin - 1)] != L'.')
            break;
        // Steps over the dot. A dot at index 0 gives -1, which ends the loop at the next check.
        at = begin - 2;
    }
    return chain;
}

std::wstring JsTextWindow(Editor::IDocBuffer *buffer, const CTextPoint &end)
{
    if (!buffer || end.y < 0 || end.y >= buffer->GetLinesCount())
        return std::wstring();
    const CTextPoint to(std::clamp(end.x, 0, buffer->GetLineLength(end.y)), end.y);
    // The window starts at the first column of a line at most kWindowLinesAbove higher, so the
    // cost does not grow with the number of lines in the document.
    const CTextPoint from(0, std::max(0, end.y - kWindowLinesAbove));
    return buffer->GetRangeText(from, to, L"\n");
}

std::wstring JsTextWindow(Editor::IViewEdit *edit, const CTextPoint &end)
{
    return edit ? JsTextWindow(edit->GetDocBuffer(), end) : std::wstring();
}

namespace {

// The quote scan over any text of characters, indexes in its own units.
template<typename Text, typename Char>
int ScanOpenQuote(const Text &line, int end, Char doubleQuote, Char singleQuote, Char backslash)
{
    // A null character in open means outside a string. A backslash escapes inside a string alone,
    // and the other kind of quote is plain there. Example: a("b", 'c with end 9 opens at 2, closes
    // at 4, opens again at 7 and returns 7.
    Char open = Char();
    int quote = -1;
    for (int at = 0; at < end; ++at) {
        const Char c = line[at];
        if (open == Char()) {
            if (c == doubleQuote || c == singleQuote) {
                open = c;
                quote = at;
            }
        } else if (c == backslash) {
            ++at;
        } else if (c == open) {
            open = Char();
        }
    }
    return open != Char() ? quote : -1;
}

} // namespace

int FindOpenQuote(const std::wstring &lineBeforeCaret, int column, EJsQuotes quotes)
{
    if (column > kMaxQuoteColumn || column < 0)
        return -1;
    // Double quotes only: the single quote's place is taken by the double quote again.
    return ScanOpenQuote(lineBeforeCaret,
                         std::min(column, int(lineBeforeCaret.size())),
                         L'"',
                         quotes == EJsQuotes::Both ? L'\'' : L'"',
                         L'\\');
}

int FindOpenQuote(Editor::IDocBuffer *buffer, const CTextPoint &caret, EJsQuotes quotes)
{
    if (!buffer || caret.y < 0 || caret.y >= buffer->GetLinesCount() || caret.x < 0
        || caret.x > kMaxQuoteColumn)
        return -1;
    const int column = std::min(caret.x, buffer->GetLineLength(caret.y));
    // Columns count UTF-16 units: the line is scanned in them.
    const QString line = QString::fromStdWString(
        buffer->GetRangeText(CTextPoint(0, caret.y), CTextPoint(column, caret.y), L"\n"));
    return ScanOpenQuote(line,
                         std::min(column, int(line.size())),
                         QChar(QLatin1Char('"')),
                         QChar(QLatin1Char(quotes == EJsQuotes::Both ? '\'' : '"')),
                         QChar(QLatin1Char('\\')));
}

// Asks the parser's string areas first and takes the quote's line from them; the fallback scan
// sees the caret's line alone, and the quotes argument affects that scan alone. On false, quote is
// left unchanged.
bool FindStringAt(SyntaxParser::IGRDocument *document,
                  Editor::IDocBuffer *buffer,
                  const std::wstring &language,
                  const CTextPoint &caret,
                  CTextPoint &quote,
                  EJsQuotes quotes)
{
    const std::wstring keeperName
        = language == L"TS" ? L"CTSStringAreasKeeper" : L"CJSStringAreasKeeper";
    sweak_ptr<SyntaxParser::IStringAreasKeeper> keeper
        = SDK::QueryComponent<SyntaxParser::IStringAreasKeeper>(document, keeperName);
    const SyntaxParser::SStringArea area = keeper.get()->GetAreaAt(caret);
    if (!area.IsEmpty()) {
        // An area is taken to begin right behind its opening quote, so the quote is one column to
        // the left.
        quote = CTextPoint(std::max(area.start.x - 1, 0), area.start.y);
        return true;
    }
    const int column = FindOpenQuote(buffer, caret, quotes);
    if (column < 0)
        return false;
    quote = CTextPoint(column, caret.y);
    return true;
}

// Looks the name up in the scope found for the symbols that enclose the caret. The first symbol
// with the right kind and name is copied out; on false, symbol is left unchanged.
bool FindDeclaredVariable(SyntaxParser::IGRDocument *document,
                          SDK::IApplication *app,
                          const std::wstring &language,
                          const CTextPoint &caret,
                          const std::wstring &name,
                          SyntaxParser::SScopeSymbol &symbol)
{
    if (!document || !app || name.empty())
        return false;
    SyntaxParser::ILanguageRanges *ranges = document->GetLanguageRanges();
    if (!ranges)
        return false;
    std::vector<SyntaxParser::SEnclosingSymbol> enclosing;
    ranges->GetSymbolsAt(enclosing, language, caret);

    sweak_ptr<SyntaxParser::IParserComponent> parser
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent");
    SyntaxParser::ISymbolStore *store = parser.get()->GetSymbolStore();
    SyntaxParser::ILanguageInfo *info = parser.get()->GetLanguageInfo();
    // A table of another type gives null here and ends the search just like a missing store.
    auto *table = store ? dynamic_cast<SyntaxParser::IScopeTable *>(store->GetTable(1)) : nullptr;
    if (!table || !info)
        return false;
    const int variableKind = info->GetDeclaredVariableKind();
    const SyntaxParser::ScopePtr scope = table->GetScope(*document, enclosing);
    if (!scope)
        return false;
    for (const SyntaxParser::SScopeSymbol &candidate : table->GetScopeSymbols(scope)) {
        if (int(candidate.kind) == variableKind && candidate.name == name) {
            symbol = candidate;
            return true;
        }
    }
    return false;
}

void CJsContextInfo::Reset()
{
    chain.clear();
    kind = ContextKind::None;
    methodName.clear();
    objectName.clear();
    argumentText.clear();
}

// A negative pos means the end of the text. Example: in "Fw.a.b" with framework "Fw" the
// unfinished "b" is skipped, objectName becomes "a", and the next link to the left is "Fw", so the
// result is true. A call between the links, as in "Fw.a().b", gives false.
bool CJsContextInfo::DetectFrameworkChainOf(const std::wstring &text,
                                            int pos,
                                            const std::wstring &framework,
                                            bool dollarLinks)
{
    kind = ContextKind::None;
    chain.clear();
    int at = SkipBlanksLeft(text, pos < 0 ? int(text.size()) - 1 : pos);
    if (at < 0)
        return false;
    if (IsJsWordChar(text[size_t(at)]))
        at = SkipBlanksLeft(text, SkipWordLeft(text, at));
    if (at < 0 || text[size_t(at)] != L'.')
        return false;
    at = SkipBlanksLeft(text, at - 1);
    if (at < 0)
        return false;
    // Directly before the last dot "$" counts whatever dollarLinks says; further left it counts
    // just when dollarLinks is set.
    if (text[size_t(at)] == L'$') {
        objectName = L"$";
        kind = ContextKind::FrameworkMembers;
        return true;
    }
    int begin = 0;
    const std::wstring word = WordEndingAt(text, at, &begin);
    if (word.empty())
        return false;
    // Set before the outcome is known, so it can hold a word even when the result is false.
    objectName = word;
    if (word == framework) {
        kind = ContextKind::FrameworkMembers;
        return true;
    }
    at = begin - 1;
    for (;;) {
        at = SkipBlanksLeft(text, at);
        if (at < 0 || text[size_t(at)] != L'.')
            return false;
        at = SkipBlanksLeft(text, at - 1);
        if (at < 0)
            return false;
        if (dollarLinks && text[size_t(at)] == L'$') {
            kind = ContextKind::FrameworkMembers;
            return true;
        }
        const std::wstring link = WordEndingAt(text, at, &begin);
        if (link.empty())
            return false;
        if (link == framework) {
            kind = ContextKind::FrameworkMembers;
            return true;
        }
        at = begin - 1;
    }
}

bool CJsContextInfo::IsSelectorCallOf(const std::wstring &text,
                                      int paren,
                                      const std::wstring &framework,
                                      bool dollarCalls)
{
    const int at = SkipBlanksLeft(text, paren - 1);
    if (at < 0)
        return false;
    if (dollarCalls && text[size_t(at)] == L'$')
        return true;
    return WordEndingAt(text, at) == framework;
}

// Expects text that ends before the string's opening quote, since a quote stops the scan. Words,
// blanks and commas are passed over, and so is the "(" of another call: "Fw(foo(a" with framework
// "Fw" finds no match at 6 and succeeds at 2.
bool CJsContextInfo::DetectSelectorStringOf(const std::wstring &text,
                                            const std::wstring &framework,
                                            bool dollarCalls)
{
    kind = ContextKind::None;
    chain.clear();
    for (int at = int(text.size()) - 1; at >= 0; --at) {
        const wchar_t c = text[size_t(at)];
        if (c == L'(') {
            if (IsSelectorCallOf(text, at, framework, dollarCalls)) {
                kind = ContextKind::SelectorString;
                return true;
            }
        } else if (!IsJsWordChar(c) && !IsJsBlank(c) && c != L',') {
            return false;
        }
    }
    return false;
}

} // namespace PluginLib
} // namespace TE
