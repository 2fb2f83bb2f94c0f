/*
 * Fills the class model from the elements of the data file and answers lookups from it. The reader
 * calls StartElement for each element, and the order of the elements decides which entry a detail
 * belongs to. After loading, the const methods turn globals, classes and members into completion
 * items or return copies of their descriptions.
 */
#include "Components/MJSACItemsGetter.h"

#include "Components/MJSItems.h"

#include "Interface/IPlugin.h"
#include "JavaScript/ApiModel.h"
#include "JavaScript/JsDataFile.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Cometel {

CMJSACItemsGetter::CMJSACItemsGetter() = default;

CMJSACItemsGetter::~CMJSACItemsGetter()
{
    m_nAlive = 100;
}

// Both pointers are stored before reading, and MakeItem uses them later for each item. With a null
// app nothing is read and the data stays as it was.
void CMJSACItemsGetter::Load(SDK::IApplication *app, SDK::IPlugin *component)
{
    m_pApp = app;
    m_pComponent = component;
    if (app)
        PluginLib::ReadJsDataFile(app, L"/Plugins/CometelData/mjsac.xml", this);
}

// Leaves the application and component pointers alone, so items made without an earlier Load get
// an empty icon and a null application.
void CMJSACItemsGetter::LoadFile(const QString &path)
{
    PluginLib::ReadDataFileAt(path, this);
}

// Nesting is not tracked, as EndElement does nothing: a desc, param or usage goes to whatever
// LastMember gives at that moment and is dropped if that is null. All values come from attributes,
// none from element text.
void CMJSACItemsGetter::StartElement(const XML::SXmlElement &element)
{
    const std::wstring &tag = element.name;
    if (tag == L"class") {
        m_data.AddClass(element.GetAttr(L"name"));
    } else if (tag == L"globalf" || tag == L"globalv") {
        m_data.AddGlobal(PluginLib::ReadApiGlobal(element));
    } else if (tag == L"method" || tag == L"member") {
        // Without a class the member has nowhere to go and is skipped.
        m_data.AddMember(PluginLib::ReadApiMember(element, tag == L"method"));
    } else if (SMJSMemberInfo *last = m_data.LastMember()) {
        // A second desc replaces the description and the return text of the first, while each
        // param is appended, which keeps the parameters in file order.
        if (tag == L"desc") {
            last->description = element.GetAttr(L"value");
            last->returnType = element.GetAttr(L"return");
        } else if (tag == L"param") {
            last->params.push_back(
                {element.GetAttr(L"name"), element.GetAttr(L"type"), element.GetAttr(L"desc")});
        } else if (tag == L"usage") {
            last->usage = element.GetAttr(L"value");
        }
    }
}

SyntaxParser::ACItemPtr CMJSACItemsGetter::MakeItem(const std::wstring &name, bool function) const
{
    const QIcon icon = m_pComponent ? m_pComponent->GetIcon() : QIcon();
    if (function)
        return boost::make_shared<CMJSFunctionItem>(name, icon, m_pApp);
    return boost::make_shared<CMJSACItemBase>(name, icon, m_pApp);
}

void CMJSACItemsGetter::GetTopLevelItems(SyntaxParser::ACItems &items) const
{
    for (const auto &global : m_data.Globals())
        items.push_back(MakeItem(global.second.name, global.second.isFunction));
    for (const auto &entry : m_data.Classes())
        items.push_back(MakeItem(entry.first, false));
}

// For "Meteor.users." the chain is {users, Meteor}: class Meteor is found, then its member users,
// and if that has a return text the call repeats with object "users" and a chain of one name. With
// two names the object argument is not read.
void CMJSACItemsGetter::GetMemberItems(SyntaxParser::ACItems &items,
                                       const std::wstring &object,
                                       const std::vector<std::wstring> &chain) const
{
    // Only the chain's length counts here, so a caller may pass a variable's declared type as
    // object while the chain still holds the variable's name.
    if (chain.size() == 1) {
        if (const SMJSClassInfo *found = m_data.Classes().Find(object)) {
            for (const SMJSMemberInfo &member : found->members)
                items.push_back(MakeItem(member.name, member.isFunction));
        }
    } else if (chain.size() == 2) {
        const SMJSClassInfo *owner = m_data.Classes().Find(chain[1]);
        const SMJSMemberInfo *member
            = owner ? PluginLib::CClassData::FindMember(owner->members, chain[0]) : nullptr;
        // The class followed is the one named like the member, not its return text.
        if (member && !member->returnType.empty())
            GetMemberItems(items, chain[0], {member->returnType});
    }
}

// Gives at most one entry, as a copy; an unknown owner or name gives an empty vector.
std::vector<SMJSMemberInfo> CMJSACItemsGetter::FindDescriptions(const std::wstring &name,
                                                                const std::wstring &owner) const
{
    if (owner.empty()) {
        const SMJSMemberInfo *global = m_data.Globals().Find(name);
        return global ? std::vector<SMJSMemberInfo>{*global} : std::vector<SMJSMemberInfo>();
    }
    const SMJSClassInfo *found = m_data.Classes().Find(owner);
    const SMJSMemberInfo *member
        = found ? PluginLib::CClassData::FindMember(found->members, name) : nullptr;
    return member ? std::vector<SMJSMemberInfo>{*member} : std::vector<SMJSMemberInfo>();
}

} // namespace Cometel
} // namespace TE
