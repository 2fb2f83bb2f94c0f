/*
 * Finds the description of the word at the caret and formats it as the tooltip's text.
 * FindFunction chooses a path by the language at the caret: script text goes to ParseScriptName,
 * and a member of something other than Vue goes on to ResolveByVariable, while markup goes to
 * ParseAttributeName once the symbol path shows a start tag. A successful path leaves its entries
 * in m_found, which GetText reads later, so FindFunction has to run before GetText. GetOwnerNames
 * stands apart from this and keeps its own chain in m_chain.
 */
#include "Components/VJSFunctionTTHandler.h"

#include "Components/VJSACHandler.h"

#include "PluginLib/JavaScript/DeclaredType.h"
#include "PluginLib/JavaScript/HtmlContext.h"

namespace TE {
namespace Panora {

using Base::CTextPoint;

namespace {

const wchar_t kVue[] = L"Vue";

bool IsAttributeRecord(int kind)
{
    return kind == SyntaxParser::STN_TAG_ATTR || kind == SyntaxParser::STN_TAG_ATTR_NAME
           || kind == SyntaxParser::STN_TAG_ATTR_VALUE;
}

} // namespace

// The items are held as a plain pointer that may be null; the lookups test it and then behave as
// if nothing had been found.
CVJSFunctionTTHandler::CVJSFunctionTTHandler(const CVJSACItemsGetter *items,
                                             const SyntaxParser::GRDocumentPtr &document)
    : CJsFunctionTip(nullptr, document)
    , m_pItems(items)
{}

CVJSFunctionTTHandler::~CVJSFunctionTTHandler() = default;

std::wstring CVJSFunctionTTHandler::FindFunction(int column, int line)
{
    // ParseScriptName sets the owner only on some branches, so an owner left from an earlier call
    // would otherwise go into the lookup of a bare name.
    m_sOwnerName.clear();
    const std::wstring language = LanguageAt(column, line);
    if (language == L"JS" || language == L"TS") {
        const std::wstring name = NameAtCaret(column, line, language);
        // A name called on a variable: its declared type decides.
        if (name.empty() && !m_sFunctionName.empty())
            return ResolveByVariable(column, line);
        return name;
    }
    if (language == L"HTML")
        return NameAtCaret(column, line, language);
    return std::wstring();
}

std::wstring CVJSFunctionTTHandler::NameAtCaret(int column, int line, const std::wstring &language)
{
    const bool markup = language == L"HTML";
    // The text reaches to the end of the word under the caret, so the parsers can take the name as
    // the run that ends it. In markup a hyphen belongs to the word, which keeps "v-show" whole.
    const std::wstring text = TextWindow(WordEnd(column, line, markup ? L"-" : L""));
    if (text.empty())
        return std::wstring();
    if (language == L"JS" || language == L"TS")
        return ParseScriptName(text);

    const CTextPoint pos(column, line);
    std::vector<SyntaxParser::SHtmlSymbolRecord> path
        = PluginLib::HtmlSymbolPathAt(Document().get(), pos);
    // The parser keeps a start tag's attributes, their names and values as its children:
    // the tag holding the caret is the innermost symbol above them.
    while (!path.empty() && IsAttributeRecord(PluginLib::HtmlKindOf(path.back())))
        path.pop_back();
    // Once the attribute symbols are taken off, anything but a start tag, such as plain content,
    // gets no tip.
    if (path.empty() || !PluginLib::IsHtmlStartTagKind(PluginLib::HtmlKindOf(path.back())))
        return std::wstring();
    // Among the tag's attribute names the scanner sees neither the tag's name nor a value.
    if (!PluginLib::ScanTag(Buffer(), path.back().GetStart(), pos).empty())
        return std::wstring();
    return ParseAttributeName(text);
}

std::wstring CVJSFunctionTTHandler::ParseScriptName(const std::wstring &text)
{
    int begin = 0;
    // For "Vue.set" the run is "set" and begin is 4, so text[3] is the dot that shows an owner.
    // The extra "$" keeps a name like "$watch" in one piece.
    const std::wstring run = PluginLib::RunEndingText(text, &begin, L"$");
    if (begin > 0 && text[size_t(begin - 1)] == L'.') {
        const PluginLib::NameChain chain = CVJSContextInfo::CollectNameChain(text, begin - 1);
        if (chain.empty())
            return std::wstring();
        // The chain has the nearest name first, so back() is the name the expression starts with:
        // "Vue.config.silent" gives "config", then "Vue".
        if (chain.back() != kVue) {
            // Left for the variable's declared type.
            m_sOwnerName = chain.back();
            // An empty result together with a kept function name is what tells FindFunction to try
            // ResolveByVariable.
            m_sFunctionName = run;
            return std::wstring();
        }
        // With a longer chain the owner stays empty and the chain alone tells the lookup which
        // object is meant.
        if (chain.size() == 1)
            m_sOwnerName = kVue;
        m_found = m_pItems ? m_pItems->FindDescriptions(run, m_sOwnerName, &chain)
                           : std::vector<SVJSMemberInfo>();
    } else {
        m_found = m_pItems ? m_pItems->FindDescriptions(run, m_sOwnerName, nullptr)
                           : std::vector<SVJSMemberInfo>();
    }
    // The name is returned only when the data describes it, so an unknown word shows no tip.
    return m_found.empty() ? std::wstring() : run;
}

std::wstring CVJSFunctionTTHandler::ResolveByVariable(int column, int line)
{
    const PluginLib::SDeclaredType declared
        = PluginLib::FindDeclaredType(*Document(), App(), CTextPoint(column, line), m_sOwnerName);
    if (!declared.found)
        return std::wstring();
    // The variable's name gives way to its type's name: for "vm.$watch" with vm made by new Vue,
    // "vm" becomes "Vue". A variable of another type ends the search here.
    m_sOwnerName = declared.typeName;
    if (m_sOwnerName != kVue)
        return std::wstring();
    // A chain of one name makes the lookup treat the variable like a typed "Vue.".
    const std::vector<std::wstring> chain{kVue};
    m_found = m_pItems ? m_pItems->FindDescriptions(m_sFunctionName, kVue, &chain)
                       : std::vector<SVJSMemberInfo>();
    return m_found.empty() ? std::wstring() : m_sFunctionName;
}

std::wstring CVJSFunctionTTHandler::ParseAttributeName(const std::wstring &text)
{
    const std::wstring run = PluginLib::RunEndingText(text, nullptr, L"-");
    if (run.empty())
        return std::wstring();
    // HTML names ignore case, so "V-Show" is looked up, and returned, as "v-show".
    const std::wstring name = PluginLib::LowerTipText(run);
    m_found = m_pItems ? m_pItems->FindHtmlDescriptions(name) : std::vector<SVJSMemberInfo>();
    return m_found.empty() ? std::wstring() : name;
}

std::wstring CVJSFunctionTTHandler::GetText()
{
    const SVJSMemberInfo *member = PluginLib::FirstNamedEntry(m_found);
    if (!member)
        return std::wstring();
    std::wstring text = L"<b>" + member->name;
    // A function is marked by "()" after its name and shows no type in the title; another member
    // shows its type after a dash when it has one.
    if (member->isFunction) {
        text += L"()</b>";
    } else {
        text += L"</b>";
        if (!member->type.empty())
            text += L" - " + member->type;
    }
    text += L"<br><br>" + member->description + L"<br>";
    if (!member->usage.empty())
        text += L"<br><b>Usage</b><br>    " + member->usage + L"<br>";
    if (!member->returnType.empty())
        text += L"<br><b>Returns</b><br>    " + member->returnType;
    return text;
}

std::vector<std::wstring> CVJSFunctionTTHandler::GetOwnerNames(const CTextPoint &pos)
{
    try {
        // The whole chain is kept for NameChain(), even when it does not lead to Vue. If reading
        // throws, the caller just gets no owner names.
        m_chain = m_ownerChain.Read(*Buffer(), pos);
        if (m_chain.size() == 1 && m_chain.front() == kVue)
            return {kVue};
    } catch (...) {
    }
    return {};
}

} // namespace Panora
} // namespace TE
