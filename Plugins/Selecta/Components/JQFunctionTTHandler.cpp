/*
 * Finds the library name a tooltip is wanted for and renders its descriptions as HTML.
 * FindFunction tries the call around the caret first and the word at the caret second; both hand
 * the text before a position to ParseName, which turns its last name into a lookup key. The
 * context text is shared state: it is set between the two attempts and changes how ParseName reads
 * the second, so their order matters. GetText then looks up the prepared name in the description
 * keeper.
 */
#include "Components/JQFunctionTTHandler.h"

#include "Components/JQACHandler.h"
#include "Components/JQApiDescriptionKeeper.h"

#include "Interface/IDocBuffer.h"

namespace TE {
namespace Selecta {

using Base::CTextPoint;

namespace {

const wchar_t kFramework[] = L"Selecta";

} // namespace

CJQFunctionTTHandler::CJQFunctionTTHandler(SDK::IApplication *app,
                                           CJQApiDescriptionKeeper *keeper,
                                           const SyntaxParser::GRDocumentPtr &document)
    : CJsFunctionTip(app, document)
    , m_pKeeper(keeper)
{}

bool CJQFunctionTTHandler::Prepare(int column, int line, bool onlyArguments)
{
    // ParseName reads the context even for the call search, so one left from an earlier request
    // would make it accept hyphens and colons there.
    m_sContext.clear();
    return CJsFunctionTip::Prepare(column, line, onlyArguments);
}

std::wstring CJQFunctionTTHandler::FindFunction(int column, int line)
{
    const std::wstring language = LanguageAt(column, line);
    if (language != L"JS" && language != L"TS")
        return std::wstring();
    std::wstring name = NameBeforeCall(column, line);
    if (name == kFramework) {
        // Inside the arguments of "$(" or "Selecta(": a selector string, most likely.
        m_sContext = kFramework;
        // Emptying the name sends the search on to the word at the caret, which is now read as
        // part of a selector.
        name.clear();
    }
    if (name.empty())
        name = NameAtCaret(column, line);
    return name;
}

std::wstring CJQFunctionTTHandler::NameBeforeCall(int column, int line)
{
    Editor::CTextIterator it = Buffer()->CreateIterator(column, line);
    // Counts closed brackets met on the way back. In "css(a(1), " the ")" raises it to 1 and the
    // "(" after "a" lowers it to 0, so the "(" after "css" is the one that encloses the caret.
    int depth = 0;
    bool found = false;
    while (it.GetY() > 0 || it.GetX() > 0) {
        --it;
        const wchar_t c = wchar_t(it.GetChar().m_ch);
        if (c == L'(') {
            if (depth < 1) {
                found = true;
                break;
            }
            --depth;
        }
        if (it.GetY() < line - 3)
            return std::wstring();
        if (c == L')')
            ++depth;
    }
    if (!found)
        return std::wstring();
    return ParseName(TextWindow(it.GetPos()));
}

std::wstring CJQFunctionTTHandler::NameAtCaret(int column, int line)
{
    const bool inString = InString(column, line, LanguageAt(column, line));
    // Inside a string a hyphen counts as part of the word, so a hyphenated selector name is not
    // cut at its first part.
    const CTextPoint end = WordEnd(column, line, inString ? L"-" : L"");
    return ParseName(TextWindow(end));
}

std::wstring CJQFunctionTTHandler::ParseName(const std::wstring &text) const
{
    const bool selectorContext = m_sContext == kFramework;
    int begin = 0;
    std::wstring run = PluginLib::RunEndingText(text, &begin, selectorContext ? L"-" : L"");
    // The colon belongs to the key of a selector: for ":checked" the run is "checked" with begin
    // 1, which becomes ":checked" with begin 0.
    if (selectorContext && begin > 0 && text[size_t(begin - 1)] == L':') {
        --begin;
        run.insert(run.begin(), L':');
    }
    // A "$" ending the text leaves no run, yet it stands for the library object and gives the same
    // name as "Selecta".
    if (run.empty())
        return !text.empty() && text.back() == L'$' ? kFramework : std::wstring();
    if (selectorContext && run.front() == L':')
        return run;
    if (run == kFramework)
        return run;
    // A bare word such as "foo" has no owner to check, so it gives no key; only names after a dot
    // go on.
    if (begin == 0 || text[size_t(begin - 1)] != L'.')
        return std::wstring();
    const int dot = begin - 1;
    CJQContextInfo context;
    context.CollectChain(text, dot);
    // A chain that ends in the library object gives the method name alone, such as "css". Only
    // when this test fails is the name looked for as a function of the object itself, with the key
    // "selecta.each". Both are lower-cased to match the keeper's keys.
    if (!context.chain.empty()
        && (context.chain.back() == L"$" || context.chain.back() == kFramework))
        return PluginLib::LowerTipText(run);
    if (context.DetectFrameworkChain(text, dot))
        return PluginLib::LowerTipText(std::wstring(kFramework) + L"." + run);
    return std::wstring();
}

std::wstring CJQFunctionTTHandler::GetText()
{
    if (!m_pKeeper || m_sFunctionName.empty())
        return std::wstring();
    return PluginLib::JoinNamedEntries(
        m_pKeeper->FindByName(m_sFunctionName), [](const CJQApiEntry &entry) {
            std::wstring text;
            // Tested before isFunction because an entry can be both: a selector that takes
            // arguments shows "()" but is still labelled a selector.
            if (entry.isSelector) {
                text += L"<b>" + entry.name;
                if (entry.isFunction)
                    text += L"()";
                text += L"</b> - selector";
            } else if (entry.isFunction) {
                if (!entry.returns.empty())
                    text += L"  " + entry.returns + L" ";
                text += L"<b>" + entry.name + L"()</b> - function";
            } else {
                text += L"<b>" + entry.name + L"</b> - property";
            }
            text += L"<br>";
            if (!entry.description.empty())
                text += L"<br><b>Decription</b><br>    " + entry.description + L"<br>";
            if (!entry.deprecated.empty())
                text += L"<b>" + entry.deprecated + L"</b><br>";
            for (const CJQApiSignature &signature : entry.signatures) {
                text += L"<br><b>" + signature.text + L"</b>";
                if (!signature.version.empty())
                    text += L"    version added: " + signature.version;
                text += L"<br>";
                if (!signature.params.empty())
                    text += L"<br><b>Parameters</b><br>";
                for (const CJQApiParam &param : signature.params)
                    text += L"    <b>" + param.name + L"</b>    " + param.type + L"    "
                            + param.description + L"<br>";
            }
            return text;
        });
}

} // namespace Selecta
} // namespace TE
