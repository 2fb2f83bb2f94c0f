/*
 * Works out what can be completed at the caret in script and in markup, then asks the items getter
 * for matching items. This takes two steps that share state: FillItems reads the text around the
 * caret and records what it found, and GetItems turns that record into items, so GetItems belongs
 * after a FillItems that returned true. In script the record is m_context, set by the Detect
 * methods; in markup it is the tag, attribute and extra strings set by Fill. Helpers here throw
 * when the document lacks what they need, and both FillItems methods catch Base::CException and
 * return false.
 */
#include "Components/AJSACHandler.h"

#include "Components/AJSACItemsGetter.h"

#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "JavaScript/DocumentText.h"
#include "JavaScript/HtmlContext.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace Facetor {

using Base::CTextPoint;
using PluginLib::IsJsBlank;
using PluginLib::IsJsWordChar;
using PluginLib::SkipBlanksLeft;
using PluginLib::WordEndingAt;

namespace {

// Has to stay an array: CollectNameChain takes its length with sizeof, which on a pointer would
// measure the pointer.
const wchar_t kFramework[] = L"angular";

// Throws for a null document as well as for missing ranges; both callers run under a FillItems
// that catches Base::CException.
std::wstring LanguageAt(SyntaxParser::IGRDocument *document, const CTextPoint &caret)
{
    SyntaxParser::ILanguageRanges *ranges = document ? document->GetLanguageRanges() : nullptr;
    if (!ranges)
        throw Base::CCriticalError("language ranges", __LINE__, __FILE__);
    return ranges->GetLanguageAt(caret);
}

// Also lower-cases, because the items getter compares tag names exactly: " Input " becomes
// "input".
std::wstring Trimmed(const std::wstring &name)
{
    return QString::fromStdWString(name).trimmed().toLower().toStdWString();
}

} // namespace

// --- the context ---------------------------------------------------------------------

void CAJSContextInfo::CollectNameChain(const std::wstring &text, int pos)
{
    if (pos <= 0)
        return;
    // Starts left of pos, and the min keeps a pos beyond the end inside the text. For "$http.get."
    // with pos 9 the loop reads "get", steps over the dot at 5, reads "http" and meets "$" at 0,
    // so "http" is pushed.
    int at = std::min(pos, int(text.size())) - 1;
    for (;;) {
        at = SkipBlanksLeft(text, at);
        if (at < 0)
            return;
        const size_t length = sizeof(kFramework) / sizeof(wchar_t) - 1;
        // Tested before the word is read, so the framework name ends the walk even with more names
        // to its left, as in "a.b.angular.".
        if (at + 1 >= int(length)
            && text.compare(size_t(at + 1) - length, length, kFramework) == 0) {
            chain.push_back(kFramework);
            return;
        }
        int begin = 0;
        const std::wstring name = WordEndingAt(text, at, &begin);
        at = begin - 1;
        if (at < 0) {
            if (!name.empty())
                chain.push_back(name);
            return;
        }
        const wchar_t c = text[size_t(at)];
        if (c == L'$') {
            chain.push_back(name.empty() ? std::wstring(L"$") : name);
            return;
        }
        // A dot with a name on its right continues the walk, and that name is dropped, so one call
        // adds at most one entry. Anything else, such as the ")" in "f().", leaves the chain as it
        // was.
        if (c != L'.' || name.empty())
            return;
        --at;
    }
}

bool CAJSContextInfo::DetectFrameworkChain(const std::wstring &text)
{
    return DetectFrameworkChainOf(text, -1, kFramework, false);
}

bool CAJSContextInfo::DetectObjectMembers(const std::wstring &text)
{
    // FillItems runs the framework detector on the same context first, so its leftovers are
    // cleared here.
    kind = ContextKind::None;
    chain.clear();
    // Walks left over the word being typed and decides by the first character that is not part of
    // it. In "$http.ge" that is the dot at 5, and the chain gives "http".
    for (int at = int(text.size()) - 1; at >= 0; --at) {
        const wchar_t c = text[size_t(at)];
        if (IsJsWordChar(c))
            continue;
        if (c == L'$') {
            // An empty object name stands for the "$" itself and makes the getter list its
            // top-level names.
            objectName.clear();
            kind = ContextKind::ObjectMembers;
            return true;
        }
        if (c == L'.') {
            CollectNameChain(text, at);
            if (chain.empty())
                return false;
            objectName = chain.back();
            kind = ContextKind::ObjectMembers;
            return true;
        }
        break;
    }
    // Reached for empty text too, and when a character such as a blank or "(" stands before the
    // word.
    kind = ContextKind::Identifier;
    return true;
}

bool CAJSContextInfo::DetectSelectorString(const std::wstring &text)
{
    return DetectSelectorStringOf(text, kFramework);
}

bool CAJSContextInfo::IsSelectorCall(const std::wstring &text, int paren)
{
    return IsSelectorCallOf(text, paren, kFramework);
}

bool CAJSContextInfo::DetectCallArgument(const std::wstring &text)
{
    // Cleared up front because the returns below can leave argumentText and methodName set while
    // kind is None; kind tells whether they count.
    kind = ContextKind::None;
    chain.clear();
    argumentText.clear();
    methodName.clear();
    const int paren = PluginLib::FindCallOpenParen(text);
    if (paren < 0)
        return false;
    // The kept text starts with the parenthesis itself.
    argumentText = text.substr(size_t(paren));
    int begin = paren;
    const std::wstring name = paren > 0 ? WordEndingAt(text, paren - 1, &begin) : std::wstring();
    // For "angular.module(" the parenthesis is at 14, the name begins at 8 and the dot is at 7. A
    // dot at 0 is refused, since nothing could stand before it.
    const int dot = begin - 1;
    if (dot <= 0 || text[size_t(dot)] != L'.')
        return false;
    if (!name.empty())
        methodName = name;
    CollectNameChain(text, dot);
    // The chain has to start from the bare "$" or the framework name: "$http.get(" yields "http"
    // and is refused.
    if (chain.empty() || (chain.back() != L"$" && chain.back() != kFramework))
        return false;
    kind = ContextKind::CallArgument;
    return true;
}

// --- the code handler ----------------------------------------------------------------

bool CAJSACHandler::IsTriggerChar(const wchar_t *c)
{
    return c && (*c == L'.' || *c == L':');
}

bool CAJSACHandler::FillItems(int column, int line)
{
    // Reset before anything can fail, so a false return at the language check does not leave the
    // previous caret's context behind.
    m_context.Reset();
    try {
        const CTextPoint caret(column, line);
        const std::wstring language = LanguageAt(m_pDocument, caret);
        if (language != L"JS" && language != L"TS")
            return false;
        Editor::IDocBuffer *buffer = PluginLib::RequireDocumentBuffer(m_pDocument, "GetBuffer()");
        CTextPoint quote;
        const bool inString = PluginLib::FindStringAt(m_pDocument, buffer, language, caret, quote);
        // Inside a string the window is taken at its quote, so the detectors look at the call
        // around the string and not at its contents.
        const std::wstring text = PluginLib::JsTextWindow(buffer, inString ? quote : caret);
        // The order matters: DetectObjectMembers would accept "angular." as well and report
        // ObjectMembers, hiding the static functions and values.
        if (!inString)
            return m_context.DetectFrameworkChain(text) || m_context.DetectObjectMembers(text);
        return m_context.DetectSelectorString(text) || m_context.DetectCallArgument(text);
    } catch (const Base::CException &) {
        return false;
    }
}

void CAJSACHandler::GetItems(SyntaxParser::ACItems &items, int column, int line)
{
    if (!m_pHolder)
        return;
    switch (m_context.kind) {
    case ContextKind::SelectorString:
        AddSelectorItems(items, column, line);
        break;
    case ContextKind::ObjectMembers:
        m_pHolder->AddMethodItems(items, m_context.objectName);
        m_pHolder->AddMemberItems(items, m_context.objectName);
        break;
    case ContextKind::FrameworkMembers:
        // FrameworkMembers can carry another object name, and then nothing is added.
        if (m_context.objectName == kFramework) {
            m_pHolder->AddStaticFunctionItems(items);
            m_pHolder->AddStaticValueItems(items);
        }
        break;
    case ContextKind::Identifier:
        m_pHolder->AddFrameworkItem(items);
        break;
    // A call argument makes FillItems return true but adds no items here; the context can still be
    // read through GetContext.
    case ContextKind::CallArgument:
    case ContextKind::None:
        break;
    }
}

void CAJSACHandler::AddSelectorItems(SyntaxParser::ACItems &items, int column, int line)
{
    try {
        // The word at the caret, then the character before it.
        const std::wstring text = PluginLib::JsTextWindow(
            PluginLib::RequireDocumentBuffer(m_pDocument, "GetBuffer()"), CTextPoint(column, line));
        // Reads up to the caret this time, not the quote. With "$('input:ch" the skip goes from 10
        // to the ":" at 8, so the filters are added; empty text starts at -1 and fails the test.
        const int at = PluginLib::SkipWordLeft(text, int(text.size()) - 1);
        if (at >= 0 && text[size_t(at)] == L':')
            m_pHolder->AddFilterItems(items);
    } catch (const Base::CException &) {
        // No view: no filters.
    }
}

// --- the markup handler --------------------------------------------------------------

bool CAJSMHtmlACHandler::IsTriggerChar(const wchar_t *c)
{
    return c && (*c == L' ' || *c == L'<');
}

bool CAJSMHtmlACHandler::FillItems(int column, int line)
{
    try {
        return Fill(CTextPoint(column, line));
    } catch (const Base::CException &) {
        return false;
    }
}

namespace {

// The caret line up to and including the character at the caret ("\n" at the line's
// end), so that index caret.x is the character at the caret.
std::wstring LineAt(Editor::IDocBuffer *buffer, const CTextPoint &caret)
{
    // A caret line outside the buffer throws, which ends in a false from FillItems.
    if (caret.y < 0 || caret.y >= buffer->GetLinesCount())
        throw Base::CCriticalError("pt.y < GetLinesCount()", __LINE__, __FILE__);
    const int length = buffer->GetLineLength(caret.y);
    std::wstring text
        = buffer->GetRangeText(CTextPoint(0, caret.y), CTextPoint(length, caret.y), L"\n");
    // Keeps the text non-empty, so the clamp in Fill has a valid upper bound. In a line of 3
    // characters a caret at 3 lands on this "\n".
    text.push_back(L'\n');
    return text;
}

// From the "|" at index bar of the caret line: whether it follows "{{" and an expression
// of names, blanks and dots. The line's start is the document's start or a line break,
// and either ends the scan.
bool FollowsDoubleBrace(const std::wstring &text, int bar)
{
    int at = bar;
    // For "{{ a |" with bar 5 the scan passes the blank, "a" and the blank, meets "{" at 1 and
    // finds its partner at 0.
    for (;;) {
        if (at <= 0)
            return false;
        --at;
        const wchar_t c = text[size_t(at)];
        if (c == L'{') {
            // The character left of a single "{" is passed over untested.
            if (at == 0)
                return false;
            --at;
            if (text[size_t(at)] == L'{')
                return true;
            continue;
        }
        if (!IsJsWordChar(c) && !IsJsBlank(c) && c != L'.')
            return false;
    }
}

} // namespace

bool CAJSMHtmlACHandler::Fill(const CTextPoint &caret)
{
    if (LanguageAt(m_pDocument, caret) != L"HTML")
        return false;
    // GetItems chooses its query by whether m_sAttribute is empty, so values from an earlier caret
    // must not survive.
    m_sTag.clear();
    m_sAttribute.clear();
    m_sRole.clear();
    m_sRel.clear();
    m_sExtra.clear();
    const std::vector<SyntaxParser::SHtmlSymbolRecord> path
        = PluginLib::HtmlSymbolPathAt(m_pDocument, caret);
    Editor::IDocBuffer *buffer = PluginLib::RequireDocumentBuffer(m_pDocument, "GetBuffer()");
    const std::wstring text = LineAt(buffer, caret);
    const int x = std::clamp(caret.x, 0, int(text.size()) - 1);
    const auto filter = [&](int bar) {
        if (!FollowsDoubleBrace(text, bar))
            return false;
        m_sExtra = L"filter";
        return true;
    };
    // An empty path gets 0, which matches none of the kinds tested next.
    const int innermost = path.empty() ? 0 : PluginLib::HtmlKindOf(path.back());
    if (!path.empty() && (innermost == 1 || innermost == 3 || innermost == 8)) {
        m_sTag = Trimmed(path.back().GetName());
        int at = x;
        // Looks left from the caret over blanks and colons. A "<" accepts the place, a "|" leaves
        // the decision to the filter test, and any other character refuses it.
        for (;;) {
            if (at <= 0)
                return false;
            at = SkipBlanksLeft(text, at - 1);
            if (at < 0)
                return false;
            const wchar_t c = text[size_t(at)];
            if (c == L'<')
                return true;
            if (c == L'|')
                return filter(at);
            if (c != L':')
                return false;
        }
    }
    if (path.empty())
        return false;
    // In an attribute's value (or on the attribute): its values.
    size_t last = path.size() - 1;
    // The value's record is last in the path and its attribute is the one before it, so a value
    // without a predecessor has no name to offer.
    const bool inValue = PluginLib::HtmlKindOf(path[last]) == 11;
    if (inValue) {
        if (last == 0)
            return false;
        --last;
    }
    const int kind = PluginLib::HtmlKindOf(path[last]);
    if (kind == 9) {
        m_sAttribute = Trimmed(path[last].GetName());
        return true;
    }
    if (inValue)
        return false;
    // In a start tag: the element's attributes, unless a "<" follows.
    if (kind == 5 || kind == 6) {
        m_sTag = Trimmed(path[last].GetName());
        if (text[size_t(x)] == L'<')
            return false;
        const int at = x > 0 ? SkipBlanksLeft(text, x - 1) : -1;
        // The filter result is ignored on purpose of the return below: success sets m_sExtra and
        // narrows the items to filters, failure leaves the element's attributes on offer.
        if (at >= 0 && text[size_t(at)] == L'|')
            filter(at);
        return true;
    }
    return false;
}

void CAJSMHtmlACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    if (!m_pHolder)
        return;
    // The position is not needed, as Fill has stored everything; a recorded attribute takes
    // precedence over the element.
    if (!m_sAttribute.empty())
        m_pHolder->AddAttributeValueItems(items, m_sAttribute);
    else
        m_pHolder->AddElementItems(items, m_sTag, m_sRole, m_sRel, m_sExtra);
}

} // namespace Facetor
} // namespace TE
