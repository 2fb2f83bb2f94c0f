/*
 * Decides which Selecta completions fit the caret in JavaScript or TypeScript code and appends
 * them. FillItems has to run before GetItems: it takes a window of text at the caret, or at the
 * quote when the caret is in a string, and lets the detectors of CJQContextInfo record what they
 * find in m_context. GetItems then reads m_context and asks the two item holders. A true result
 * with kind None is valid too, since the object name alone can bring deferred items.
 */
#include "Components/JQACHandler.h"

#include "Components/JQACItemsGetter.h"
#include "Components/JQUIACItemsGetter.h"

#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRStructure.h"
#include "PluginLib/JavaScript/DocumentText.h"

#include <algorithm>

namespace TE {
namespace Selecta {

using Base::CTextPoint;
using PluginLib::IsJsBlank;
using PluginLib::IsJsWordChar;
using PluginLib::SkipBlanksLeft;
using PluginLib::SkipWordLeft;
using PluginLib::WordEndingAt;
using SyntaxParser::ACItems;

namespace {

// GetItems spells the name out again in its search for "Selecta.", so the two have to change
// together.
const wchar_t kFramework[] = L"Selecta";

// The chain runs from the nearest call outwards, so its last entry is where the expression starts.
// The empty check must come first, because back() on an empty vector is undefined.
bool IsFrameworkLink(const std::vector<std::wstring> &chain)
{
    return !chain.empty() && (chain.back() == L"$" || chain.back() == kFramework);
}

} // namespace

// ---- The context ----

void CJQContextInfo::CollectChain(const std::wstring &text, int position)
{
    chain = PluginLib::CollectCallChain(text, position);
}

bool CJQContextInfo::DetectFrameworkChain(const std::wstring &text, int position)
{
    return DetectFrameworkChainOf(text, position, kFramework, true);
}

bool CJQContextInfo::DetectObjectMembers(const std::wstring &text)
{
    kind = ContextKind::None;
    chain.clear();
    // Empty text starts the skip at -1, so the test for a negative result must stay ahead of the
    // indexing. In "x = Sel" the skip stops at the blank, which makes the word an Identifier.
    const int before = SkipWordLeft(text, int(text.size()) - 1);
    if (before < 0 || (text[size_t(before)] != L'(' && text[size_t(before)] != L'.')) {
        kind = ContextKind::Identifier;
        return true;
    }
    // After "(" the word is an argument, so the text is left to DetectCallArgument, which
    // FillItems tries next.
    if (text[size_t(before)] == L'(')
        return false;
    CollectChain(text, before);
    if (!IsFrameworkLink(chain))
        return false;
    kind = ContextKind::ObjectMembers;
    return true;
}

bool CJQContextInfo::DetectCallArgument(const std::wstring &text)
{
    kind = ContextKind::None;
    chain.clear();
    methodName.clear();
    argumentText.clear();
    const int paren = PluginLib::FindCallOpenParen(text);
    if (paren < 0)
        return false;
    // The text keeps its opening parenthesis: "$(x).hide(200, " gives "(200, ".
    // AddCallArgumentItems relies on this when it starts at index 1.
    argumentText = text.substr(size_t(paren));
    int begin = 0;
    const std::wstring word = WordEndingAt(text, paren - 1, &begin);
    if (word.empty())
        begin = paren;
    else
        methodName = word;
    const int dot = begin - 1;
    // A dot at index 0 has nothing in front of it to call on, so it fails like a missing one. In
    // "$(x).hide(" the parenthesis is at 9, the word begins at 5 and the dot is at 4.
    if (dot <= 0 || text[size_t(dot)] != L'.')
        return false;
    CollectChain(text, dot);
    if (!IsFrameworkLink(chain))
        return false;
    kind = ContextKind::CallArgument;
    return true;
}

bool CJQContextInfo::DetectSelectorString(const std::wstring &text)
{
    return DetectSelectorStringOf(text, kFramework);
}

bool CJQContextInfo::IsSelectorCall(const std::wstring &text, int paren)
{
    return IsSelectorCallOf(text, paren, kFramework);
}

// ---- The handler ----

CJQACHandler::CJQACHandler(CJQACItemsGetter *data,
                           CJQUIACItemsGetter *ui,
                           const SyntaxParser::GRDocumentPtr &document,
                           SDK::IApplication *app)
    : m_pDocument(document.get())
    , m_pData(data)
    , m_pUI(ui)
    , m_pApp(app)
{}

bool CJQACHandler::IsTriggerChar(const wchar_t *c)
{
    return c && (*c == L'#' || *c == L'.' || *c == L':');
}

bool CJQACHandler::FillItems(int column, int line)
{
    m_context.Reset();
    try {
        SyntaxParser::ILanguageRanges *ranges
            = m_pDocument ? m_pDocument->GetLanguageRanges() : nullptr;
        if (!ranges)
            return false;
        const CTextPoint caret(column, line);
        const std::wstring language = ranges->GetLanguageAt(caret);
        if (language != L"JS" && language != L"TS")
            return false;
        Editor::IDocBuffer *buffer = PluginLib::DocumentBuffer(m_pDocument);
        if (!buffer || line < 0 || line >= buffer->GetLinesCount() || column < 0)
            return false;

        CTextPoint quote;
        if (!PluginLib::FindStringAt(m_pDocument, buffer, language, caret, quote)) {
            const std::wstring text = PluginLib::JsTextWindow(buffer, caret);
            // The order counts: the first detector to accept ends the test and its kind stands.
            // Both later ones begin by clearing the kind and chain left by the one before.
            if (m_context.DetectFrameworkChain(text) || m_context.DetectObjectMembers(text)
                || m_context.DetectCallArgument(text))
                return true;
            // The failed DetectFrameworkChain still leaves the word before the last dot as the
            // object name, which may be a variable.
            const std::wstring name = m_context.GetObjectName();
            m_context.kind = ContextKind::None;
            if (name.empty())
                return false;
            SyntaxParser::SScopeSymbol variable;
            if (!PluginLib::FindDeclaredVariable(
                    m_pDocument, m_pApp, language, caret, name, variable))
                return false;
            // For a variable d declared with the value $.Deferred(), the value text replaces the
            // name "d". The kind stays None, and GetItems goes by the "$." at the start.
            m_context.objectName = variable.GetValueText();
            return true;
        }
        // The window is taken at the quote, so that the string's own content isn't read as code. A
        // string outside a selector call may still be an argument of a chained method.
        const std::wstring text = PluginLib::JsTextWindow(buffer, quote);
        return m_context.DetectSelectorString(text) || m_context.DetectCallArgument(text);
    } catch (const Base::CException &) {
        m_context.Reset();
        return false;
    }
}

void CJQACHandler::GetItems(ACItems &items, int column, int line)
{
    // The Add methods below use the holders without a test of their own, so this one must come
    // first.
    if (!m_pData || !m_pUI)
        return;
    try {
        if (m_context.kind == ContextKind::Identifier) {
            m_pData->AddFrameworkItem(items);
            return;
        }
        const std::wstring &object = m_context.objectName;
        const size_t framework = object.find(L"Selecta.");
        // An empty object name matches neither spelling, as compare at position 0 of an empty
        // string is allowed and reports a difference. This stands before the switch because kind
        // None adds nothing there.
        if (framework == 0
            || (framework == std::wstring::npos && object.compare(0, 2, L"$.") == 0)) {
            // "$.Deferred()" stands for the object "Deferred".
            std::wstring name = object.substr(object.find(L'.') + 1);
            name = name.substr(0, name.find(L'('));
            m_pData->AddDeferredItems(items, name);
        }
        switch (m_context.kind) {
        case ContextKind::SelectorString:
            AddSelectorContextItems(items, column, line);
            break;
        case ContextKind::ObjectMembers:
            m_pData->AddMethodItems(items);
            m_pData->AddMemberItems(items);
            m_pUI->AddUIFunctionItems(items);
            break;
        case ContextKind::FrameworkMembers:
            if (object == L"$" || object == kFramework) {
                m_pData->AddStaticFunctionItems(items);
                m_pData->AddStaticValueItems(items);
                // The mobile data is looked up by the full name even when "$" was typed, so both
                // spellings give the same items.
                m_pData->AddMobileItems(items, kFramework);
            } else {
                m_pData->AddMobileItems(items, object);
            }
            break;
        case ContextKind::CallArgument:
            AddCallArgumentItems(items);
            break;
        case ContextKind::None:
        case ContextKind::Identifier:
            break;
        }
    } catch (const Base::CException &) {
        // What was appended stays; the rest of the request goes on without us.
    }
}

void CJQACHandler::AddSelectorContextItems(ACItems &items, int column, int line)
{
    Editor::IDocBuffer *buffer = PluginLib::DocumentBuffer(m_pDocument);
    if (!buffer || line < 0 || line >= buffer->GetLinesCount())
        return;
    // The character before the word at the caret; a line's start reads as its end of
    // line, the text's start as none.
    wchar_t before = 0;
    const int y = line;
    const int end = std::clamp(column, 0, buffer->GetLineLength(y));
    const std::wstring text = buffer->GetRangeText(CTextPoint(0, y), CTextPoint(end, y), L"\n");
    int x = int(text.size());
    // Walks left over the word being typed: in "div.it" it passes "t" and "i" and stops at ".",
    // which selects the class items.
    for (;;) {
        if (x == 0) {
            if (y == 0)
                break;
            before = L'\n';
            break;
        }
        const wchar_t c = text[size_t(--x)];
        if (!IsJsWordChar(c)) {
            before = c;
            break;
        }
    }
    if (before == L'#') {
        m_pData->AddIdItems(items);
    } else if (before == L'.') {
        m_pData->AddClassItems(items);
    } else if (before == L':') {
        m_pData->AddColonItems(items);
        m_pData->AddFilterItems(items);
    } else {
        m_pData->AddSelectorItems(items);
    }
}

void CJQACHandler::AddCallArgumentItems(ACItems &items)
{
    const std::wstring &method = m_context.methodName;
    const std::wstring &arguments = m_context.argumentText;
    // Index 0 is the parenthesis. In "( {" the loop skips the blank at 1 and finds the brace at 2,
    // so the argument is an object literal.
    size_t first = 1;
    while (first < arguments.size() && IsJsBlank(arguments[first]))
        ++first;
    const bool objectLiteral = first < arguments.size() && arguments[first] == L'{';

    if (m_pUI->IsWidget(method)) {
        if (objectLiteral) {
            m_pUI->AddWidgetItems(items, method, false, true, true, true);
        } else {
            const bool option = arguments.find(L"\"option\"") != std::wstring::npos
                                || arguments.find(L"'option'") != std::wstring::npos;
            m_pUI->AddWidgetItems(items, method, true, true, !option, !option);
        }
    } else if (method == L"toggle" || method == L"effect" || method == L"show"
               || method == L"hide") {
        size_t at = 0;
        while (at < arguments.size() && (IsJsBlank(arguments[at]) || arguments[at] == L'('))
            ++at;
        std::wstring effect;
        if (at < arguments.size() && (arguments[at] == L'"' || arguments[at] == L'\'')) {
            // The name must be closed and at least two characters long. In "('fade'" the quotes
            // are at 1 and 6, which gives length 4; "('f'" gives 1 and counts as no effect.
            const size_t close = arguments.find(arguments[at], at + 1);
            if (close != std::wstring::npos && close - at - 1 >= 2)
                effect = arguments.substr(at + 1, close - at - 1);
        }
        if (!effect.empty()) {
            m_pUI->AddEffectParamItems(items, effect);
            m_pUI->AddEasingItems(items);
        } else {
            m_pUI->AddEasingItems(items);
            // A comma is taken to mean that the first argument is finished, so effect names are no
            // longer offered.
            if (arguments.find(L',') == std::wstring::npos)
                m_pUI->AddEffectItems(items);
        }
    } else if (method == L"animate") {
        m_pUI->AddColorAnimationItems(items);
    }
}

} // namespace Selecta
} // namespace TE
