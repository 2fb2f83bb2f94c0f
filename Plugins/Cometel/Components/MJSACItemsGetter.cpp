#include "Components/MJSACItemsGetter.h"

#include "Components/MJSItems.h"

#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"
#include "Lib/XML/XMLParser.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Cometel {

namespace {
const wchar_t kDataFile[] = L"/Plugins/CometelData/mjsac.xml";
}

CMJSACItemsGetter::CMJSACItemsGetter() = default;

CMJSACItemsGetter::~CMJSACItemsGetter()
{
    m_nAlive = 100;
}

void CMJSACItemsGetter::Load(SDK::IApplication *app, SDK::IPlugin *component)
{
    m_pApp = app;
    m_pComponent = component;
    if (app)
        LoadFile(app->GetAppPath() + kDataFile);
}

void CMJSACItemsGetter::LoadFile(const std::wstring &path)
{
    XML::CXmlSaxParser reader;
    try {
        reader.ParseFile(this, path);
    } catch (const XML::CXmlError &) {
        // What was read before the fault stays.
    }
    m_pCurrentClass = nullptr;
    m_pCurrentGlobal = nullptr;
}

SMJSMemberInfo *CMJSACItemsGetter::LastMember()
{
    if (!m_pCurrentClass || m_pCurrentClass->members.empty())
        return nullptr;
    return &m_pCurrentClass->members.back();
}

void CMJSACItemsGetter::StartElement(const XML::SXmlElement &element)
{
    const std::wstring &tag = element.name;
    if (tag == L"class") {
        const std::wstring name = element.GetAttr(L"name");
        auto it = m_classes.emplace(name, SMJSClassInfo{name, {}}).first;
        m_pCurrentClass = &it->second;
    } else if (tag == L"globalf" || tag == L"globalv") {
        SMJSMemberInfo global;
        global.name = element.GetAttr(L"name");
        global.description = element.GetAttr(L"descr");
        global.usage = element.GetAttr(L"def");
        global.function = tag == L"globalf";
        auto it = m_globals.emplace(global.name, global).first;
        m_pCurrentGlobal = &it->second;
    } else if (tag == L"method" || tag == L"member") {
        // A member before any class has no class to go to: skipped.
        if (!m_pCurrentClass)
            return;
        SMJSMemberInfo member;
        member.name = element.GetAttr(L"name");
        member.value = element.GetAttr(L"value");
        member.type = element.GetAttr(L"type");
        member.function = tag == L"method";
        m_pCurrentClass->members.push_back(member);
    } else if (tag == L"desc") {
        if (SMJSMemberInfo *member = LastMember()) {
            member->description = element.GetAttr(L"value");
            member->returns = element.GetAttr(L"return");
        }
    } else if (tag == L"param") {
        if (SMJSMemberInfo *member = LastMember())
            member->params.push_back(
                {element.GetAttr(L"name"), element.GetAttr(L"type"), element.GetAttr(L"desc")});
    } else if (tag == L"usage") {
        if (SMJSMemberInfo *member = LastMember())
            member->usage = element.GetAttr(L"value");
    }
}

SyntaxParser::ACItemPtr CMJSACItemsGetter::MakeItem(const SMJSMemberInfo &member) const
{
    const QIcon icon = m_pComponent ? m_pComponent->GetIcon() : QIcon();
    if (member.function)
        return boost::make_shared<CMJSFunctionItem>(member.name, icon, m_pApp);
    return boost::make_shared<CMJSACItemBase>(member.name, icon, m_pApp);
}

SyntaxParser::ACItemPtr CMJSACItemsGetter::MakeItem(const std::wstring &name) const
{
    const QIcon icon = m_pComponent ? m_pComponent->GetIcon() : QIcon();
    return boost::make_shared<CMJSACItemBase>(name, icon, m_pApp);
}

void CMJSACItemsGetter::GetTopLevelItems(SyntaxParser::ACItems &items) const
{
    for (const auto &global : m_globals)
        items.push_back(MakeItem(global.second));
    for (const auto &entry : m_classes)
        items.push_back(MakeItem(entry.first));
}

void CMJSACItemsGetter::GetMemberItems(SyntaxParser::ACItems &items,
                                       const std::wstring &object,
                                       const std::vector<std::wstring> &chain) const
{
    if (chain.size() == 1) {
        const auto it = m_classes.find(object);
        if (it == m_classes.end())
            return;
        for (const SMJSMemberInfo &member : it->second.members)
            items.push_back(MakeItem(member));
    } else if (chain.size() == 2) {
        const auto it = m_classes.find(chain[1]);
        if (it == m_classes.end())
            return;
        for (const SMJSMemberInfo &member : it->second.members) {
            if (member.name != chain[0])
                continue;
            // The class followed is the one named like the member, not its return text.
            if (!member.returns.empty())
                GetMemberItems(items, chain[0], {member.returns});
            return;
        }
    }
}

std::vector<SMJSMemberInfo> CMJSACItemsGetter::FindDescriptions(const std::wstring &name,
                                                                const std::wstring &owner) const
{
    if (!owner.empty()) {
        const auto it = m_classes.find(owner);
        if (it == m_classes.end())
            return {};
        for (const SMJSMemberInfo &member : it->second.members) {
            if (member.name == name)
                return {member};
        }
        return {};
    }
    const auto it = m_globals.find(name);
    if (it == m_globals.end())
        return {};
    return {it->second};
}

} // namespace Cometel
} // namespace TE
