/*
 * Finds the API name that ends at the caret and builds the tooltip HTML for it. FindFunction
 * checks the language at the caret, and NameAtCaret takes the text up to the end of the word there
 * and gives it to one of two static parsers, which work on that text alone. A parser answers a
 * lookup key, or an empty string when there is nothing to describe. GetText then looks the
 * prepared name up in the shared description data, which the handler points to but does not own.
 */
#include "Components/AJSFunctionTTHandler.h"

#include "Components/AJSACHandler.h"
#include "Components/AJSACItemsGetter.h"

namespace TE {
namespace Facetor {

using Base::CTextPoint;

namespace {

const wchar_t kFramework[] = L"angular";

bool StartsWith(const std::wstring &text, const std::wstring &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// What the parsers answer for an empty run: the library's name after a lone "$".
std::wstring EmptyRun(const std::wstring &text)
{
    return !text.empty() && text.back() == L'$' ? kFramework : std::wstring();
}

} // namespace

CAJSFunctionTTHandler::CAJSFunctionTTHandler(CAJSApiDescriptionKeeper *keeper,
                                             const SyntaxParser::GRDocumentPtr &document)
    : CJsFunctionTip(nullptr, document)
    , m_pKeeper(keeper)
{}

std::wstring CAJSFunctionTTHandler::FindFunction(int column, int line)
{
    const std::wstring language = LanguageAt(column, line);
    if (language != L"JS" && language != L"TS" && language != L"HTML")
        return std::wstring();
    return NameAtCaret(column, line, language);
}

std::wstring CAJSFunctionTTHandler::NameAtCaret(int column, int line, const std::wstring &language)
{
    const bool markup = language == L"HTML";
    // Markup passes "-" as an extra word character, because directive names such as "ng-click"
    // contain it.
    const std::wstring text = TextWindow(WordEnd(column, line, markup ? L"-" : L""));
    return markup ? ParseMarkupName(text) : ParseScriptName(text);
}

std::wstring CAJSFunctionTTHandler::ParseScriptName(const std::wstring &text)
{
    int begin = 0;
    const std::wstring run = PluginLib::RunEndingText(text, &begin);
    if (run.empty())
        return EmptyRun(text);
    // Tested before the character in front is looked at, so the bare library name needs no "$" or
    // "." before it.
    if (run == kFramework)
        return run;
    const wchar_t before = begin > 0 ? text[size_t(begin - 1)] : L'\0';
    if (before == L'.') {
        // For "angular.mod" the run is "mod" with begin 8, and text[7] is the dot the chain is
        // collected from. The chain's back must be "$" or "angular".
        CAJSContextInfo context;
        context.CollectNameChain(text, begin - 1);
        if (!context.chain.empty()
            && (context.chain.back() == L"$" || context.chain.back() == kFramework))
            return PluginLib::LowerTipText(run);
        return std::wstring();
    }
    if (before == L'$') {
        // A service: "$compile" is compile; a member "obj.$watch" is none of ours.
        if (begin > 1 && text[size_t(begin - 2)] == L'.')
            return std::wstring();
        return PluginLib::LowerTipText(run);
    }
    return std::wstring();
}

std::wstring CAJSFunctionTTHandler::ParseMarkupName(const std::wstring &text)
{
    int begin = 0;
    const std::wstring run = PluginLib::RunEndingText(text, &begin, L"-");
    if (run.empty())
        return EmptyRun(text);
    if (run == kFramework)
        return run;
    // The length test turns away a bare "ng-", which has no directive name after it.
    if (run.size() > 3 && StartsWith(run, L"ng-"))
        return PluginLib::LowerTipText(run);
    // For "{{ price | cur" the run begins at 11, blanks are skipped back to the bar at 9, and the
    // walk then passes "price" and stops at the "{{" in 0 and 1.
    int at = begin - 1;
    while (at >= 0 && PluginLib::IsJsBlank(text[size_t(at)]))
        --at;
    if (at < 0 || text[size_t(at)] != L'|')
        return std::wstring();
    // A filter: only an expression stands between the bar and "{{".
    for (--at; at >= 0; --at) {
        const wchar_t c = text[size_t(at)];
        if (c == L'{' && at > 0 && text[size_t(at - 1)] == L'{')
            return PluginLib::LowerTipText(run);
        // A lone "{" lets the walk go on. A quote or a round bracket ends it with no name.
        if (!PluginLib::IsJsWordChar(c) && !PluginLib::IsJsBlank(c) && c != L'.' && c != L'{')
            return std::wstring();
    }
    return std::wstring();
}

std::wstring CAJSFunctionTTHandler::GetText()
{
    if (!m_pKeeper || m_sFunctionName.empty())
        return std::wstring();
    return PluginLib::JoinNamedEntries(
        m_pKeeper->FindByName(m_sFunctionName), [](const CAJSApiEntry &entry) {
            std::wstring text;
            if (!entry.isFunction)
                text += L"variable <b>" + entry.value + L"</b> - " + entry.type;
            else if (StartsWith(entry.type, L"function") || StartsWith(entry.type, L"service"))
                text += L"<b>" + entry.value + L"()</b> - " + entry.type;
            else
                text += L"<b>" + entry.value + L"</b> - " + entry.type;
            text += L"<br><br>" + entry.description + L"<br>";
            if (!entry.usage.empty())
                text += L"<br><b>Usage</b><br>    " + entry.usage + L"<br>";
            // Each signature gets its own "Arguments" block, and one without parameters is skipped
            // so that no empty heading appears.
            for (const CAJSApiVersion &version : entry.signatures) {
                if (version.params.empty())
                    continue;
                text += L"<br><b>Arguments</b><br>";
                for (const CAJSApiParam &param : version.params)
                    text += L"    " + param.name + L"<br>";
            }
            if (!entry.returns.empty())
                text += L"<br><b>Returns</b><br>    " + entry.returns;
            return text;
        });
}

} // namespace Facetor
} // namespace TE
