/*
 * Turns the word at the caret, or an owner and name given directly, into the HTML of a tooltip.
 * Prepare checks the language and clears the stored owner before the base class takes over.
 * FindFunction leads to ParseScriptName, which returns the name and sets m_sOwnerName as a side
 * effect. GetText then looks the entry up again from the stored function name and owner, so both
 * must still belong to the same word.
 */
#include "Components/MJSFunctionTTHandler.h"

#include "Components/MJSACHandler.h"

namespace TE {
namespace Cometel {

using Base::CTextPoint;

CMJSFunctionTTHandler::CMJSFunctionTTHandler(const CMJSACItemsGetter *items,
                                             const SyntaxParser::GRDocumentPtr &document)
    : CJsFunctionTip(nullptr, document)
    , m_pItems(items)
{}

CMJSFunctionTTHandler::~CMJSFunctionTTHandler() = default;

bool CMJSFunctionTTHandler::PrepareByName(const std::wstring &owner, const std::wstring &name)
{
    m_sOwnerName = owner;
    m_sFunctionName = name;
    // Descriptions without a name write nothing: no empty tooltip.
    return !GetText().empty();
}

bool CMJSFunctionTTHandler::Prepare(int column, int line, bool onlyArguments)
{
    const std::wstring language = LanguageAt(column, line);
    if (language != L"JS" && language != L"TS")
        return false;
    // ParseScriptName sets the owner when a dot precedes the word and otherwise leaves it alone,
    // so an owner from the last call would turn a global into a member lookup.
    m_sOwnerName.clear();
    return CJsFunctionTip::Prepare(column, line, onlyArguments);
}

std::wstring CMJSFunctionTTHandler::FindFunction(int column, int line)
{
    return NameAtCaret(column, line);
}

std::wstring CMJSFunctionTTHandler::NameAtCaret(int column, int line)
{
    const std::wstring text = TextWindow(WordEnd(column, line, std::wstring()));
    return text.empty() ? std::wstring() : ParseScriptName(text);
}

std::wstring CMJSFunctionTTHandler::ParseScriptName(const std::wstring &text)
{
    int begin = 0;
    const std::wstring run = PluginLib::RunEndingText(text, &begin);
    // For "Meteor.call" begin is 7 and text[6] is the dot. The test for begin > 0 keeps the index
    // in range when the word starts the text.
    if (begin > 0 && text[size_t(begin - 1)] == L'.') {
        const PluginLib::NameChain chain = CMJSContextInfo::CollectNameChain(text, begin - 1);
        if (!chain.empty()) {
            // The chain runs from the nearest name outwards, so back() is the leftmost:
            // "Meteor.users.findOne" gets the owner Meteor.
            m_sOwnerName = chain.back();
            if (!m_sOwnerName.empty() && m_sOwnerName.back() == L'.')
                m_sOwnerName.pop_back();
        }
    }
    if (!m_pItems || m_pItems->FindDescriptions(run, m_sOwnerName).empty())
        return std::wstring();
    return run;
}

std::vector<SMJSMemberInfo> CMJSFunctionTTHandler::Lookup() const
{
    if (!m_pItems)
        return {};
    return m_pItems->FindDescriptions(m_sFunctionName, m_sOwnerName);
}

std::wstring CMJSFunctionTTHandler::GetText()
{
    const std::vector<SMJSMemberInfo> found = Lookup();
    // member points into found, which has to live until the text is built.
    const SMJSMemberInfo *member = PluginLib::FirstNamedEntry(found);
    if (!member)
        return std::wstring();
    std::wstring text = L"<b>" + member->name;
    if (member->isFunction) {
        text += L"(</b>";
        for (size_t i = 0; i < member->params.size(); ++i)
            text += (i ? L",  " : L"") + member->params[i].name;
        text += L"<b>)</b>";
    } else {
        text += L"</b>";
        if (!member->type.empty())
            text += L" - " + member->type;
    }
    text += L"<br>";
    if (!member->description.empty())
        text += L"<br><b>Decription</b><br>    " + member->description + L"<br>";
    if (!member->usage.empty())
        text += L"<br><b>Usage</b><br>    " + member->usage + L"<br>";
    if (!member->params.empty())
        text += L"<br><b>Arguments</b>";
    for (const SMJSParamInfo &param : member->params)
        text
            += L"<br>    <b>" + param.name + L"</b>    " + param.type + L"    " + param.description;
    if (!member->returnType.empty())
        text += L"<br><b>Returns</b><br>    " + member->returnType;
    return text;
}

std::vector<std::wstring> CMJSFunctionTTHandler::GetOwnerNames(const CTextPoint &pos)
{
    try {
        const PluginLib::NameChain chain = m_ownerChain.Read(*Buffer(), pos);
        // An empty chain stops the condition before Prepare, so the last preparation then stays as
        // it was.
        if (!chain.empty() && Prepare(pos.x, pos.y, false))
            return {chain.front()};
    } catch (...) {
    }
    return {};
}

} // namespace Cometel
} // namespace TE
