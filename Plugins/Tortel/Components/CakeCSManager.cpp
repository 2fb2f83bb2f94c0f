/*
 * Saves the shared behaviour and helper lists as XML text and restores them from it. Writing
 * copies both lists and formats the copies. Reading goes from BeginRead through the element
 * callbacks, which fill this object's own maps, to EndRead, which hands the finished maps to the
 * shared lists.
 */
#include "CakeCSManager.h"

namespace TE {
namespace Tortel {

CCakeCSManager::CCakeCSManager()
    : CProjectDataStore(L"cakedata")
{}

void CCakeCSManager::Init(SDK::IApplication *app,
                          CCakeClassLists *behaviors,
                          CCakeHelperLists *helpers,
                          std::function<bool()> serves)
{
    m_pBehaviors = behaviors;
    m_pHelpers = helpers;
    m_serves = std::move(serves);
    // The base is initialised last so that Serves and the list pointers are already in place if it
    // uses them.
    CProjectDataStore::Init(app);
}

std::wstring CCakeCSManager::Format(const CakeClassMap &behaviors, const CakeClassMap &helpers)
{
    std::wstring text = L"<cakedata>\n";
    const auto group = [&text](const CakeClassMap &map, const wchar_t *groupName, const wchar_t *itemName) {
        for (const auto &entry : map) {
            if (entry.second.empty())
                continue;
            text += std::wstring(L"<") + groupName + L" name=\"" + Escape(entry.first) + L"\">\n";
            for (const std::wstring &name : entry.second)
                text += std::wstring(L"<") + itemName + L" name=\"" + Escape(name) + L"\"/>\n";
            text += std::wstring(L"</") + groupName + L">\n";
        }
    };
    group(behaviors, L"behaviors", L"behavior");
    group(helpers, L"helpers", L"helper");
    text += L"</cakedata>\n";
    return text;
}

std::wstring CCakeCSManager::Format()
{
    m_behaviors = m_pBehaviors ? m_pBehaviors->Copy() : CakeClassMap();
    m_helpers = m_pHelpers ? m_pHelpers->Copy() : CakeClassMap();
    return Format(m_behaviors, m_helpers);
}

void CCakeCSManager::Clear()
{
    m_behaviors.clear();
    m_helpers.clear();
    m_collected.clear();
}

void CCakeCSManager::BeginRead()
{
    // Names and classes left from an earlier read would otherwise mix with the new ones.
    Clear();
    m_sBehaviorClass.clear();
    m_sHelperClass.clear();
}

void CCakeCSManager::EndRead()
{
    // Assign replaces the whole shared list, so classes merged into it before this point are lost
    // unless the text held them too.
    if (m_pBehaviors)
        m_pBehaviors->Assign(m_behaviors);
    if (m_pHelpers)
        m_pHelpers->Assign(m_helpers);
}

void CCakeCSManager::ReadFailed()
{
    // A failed read also empties the shared lists, so neither a half-read map nor earlier contents
    // remain in use.
    Clear();
    if (m_pBehaviors)
        m_pBehaviors->Clear();
    if (m_pHelpers)
        m_pHelpers->Clear();
}

void CCakeCSManager::StartElement(const XML::SXmlElement &element)
{
    if (element.name == L"behaviors") {
        m_sBehaviorClass = element.GetAttr(L"name");
        m_collected.clear();
    } else if (element.name == L"helpers") {
        m_sHelperClass = element.GetAttr(L"name");
        m_collected.clear();
    } else if (element.name == L"behavior" || element.name == L"helper") {
        // Both kinds of name go into one buffer, which works because groups are not nested; the
        // closing group tag decides which map receives them.
        m_collected.push_back(element.GetAttr(L"name"));
    }
}

void CCakeCSManager::EndElement(const XML::SXmlElement &element)
{
    CakeClassMap *map = nullptr;
    const std::wstring *className = nullptr;
    if (element.name == L"behaviors") {
        map = &m_behaviors;
        className = &m_sBehaviorClass;
    } else if (element.name == L"helpers") {
        map = &m_helpers;
        className = &m_sHelperClass;
    } else {
        return;
    }
    // emplace leaves an existing key alone: after "Post" with Containable, a second "Post" group
    // with Tree is dropped.
    if (!m_collected.empty())
        map->emplace(*className, m_collected);
    m_collected.clear();
}

} // namespace Tortel
} // namespace TE
