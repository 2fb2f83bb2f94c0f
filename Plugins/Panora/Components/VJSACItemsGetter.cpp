/*
 * Loads the plug-in's two XML data files and answers lookups for completion and tooltips.
 * CVJSACItemsGetter::Load reads the script data and then lets the HTML part read its own file; in
 * both, StartElement receives the elements in document order, and that order decides what belongs
 * to what. After loading, the Get methods append to the caller's list and the Find methods return
 * copies. Script members are looked up in the first class of the data.
 */
#include "Components/VJSACItemsGetter.h"

#include "Components/VJSItems.h"

#include "ComponentQuery.h"
#include "Interface/IApplication.h"
#include "Interface/ICAComponent.h"
#include "Interface/IHtmlCustomItemsKeeper.h"
#include "Interface/IPlugin.h"
#include "JavaScript/ApiModel.h"
#include "JavaScript/JsDataFile.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Panora {

using PluginLib::SJsMember;
using PluginLib::SJsObject;
using SyntaxParser::ACItems;

// ---- The HTML part ----

void CVJSMHtmlACItemsGetter::Load(SDK::IApplication *app, SDK::IPlugin *component)
{
    m_pApp = app;
    // Passing this makes the read call StartElement below, so the entries and both custom lists
    // are filled by the time it returns.
    const PluginLib::EDataFileRead read
        = PluginLib::ReadJsDataFile(app, L"/Plugins/PanoraData/vjsdirective.xml", this);
    m_pComponent = component;
    // After malformed XML the lists are not handed over.
    if (read == PluginLib::EDataFileRead::Malformed)
        return;
    if (Linter::IHtmlCustomItemsKeeper *keeper
        = SDK::QueryComponent<Linter::ICAComponent>(app, L"ICAComponent")
              ->GetHtmlCustomItemsKeeper()) {
        keeper->AddCustomTags(m_customTags);
        keeper->AddCustomAttributes(m_customAttributes);
    }
}

// No nesting is tracked: prop, desc and usage go to the entry added last, and an event goes to the
// latest directive element. Moving elements in the data file therefore changes their owner.
void CVJSMHtmlACItemsGetter::StartElement(const XML::SXmlElement &element)
{
    const std::wstring &tag = element.name;
    if (tag == L"directive") {
        SVJSHtmlEntry entry;
        entry.name = element.GetAttr(L"name");
        entry.type = element.GetAttr(L"type");
        entry.expects = element.GetAttr(L"expects");
        // Just the exact type "attributes" gives the Attribute kind; any other type, an empty one
        // included, gives a Directive. Names of the Attribute kind are not added to the custom
        // attributes.
        entry.kind
            = entry.type == L"attributes" ? SVJSHtmlEntry::Attribute : SVJSHtmlEntry::Directive;
        if (entry.kind == SVJSHtmlEntry::Directive)
            m_customAttributes.push_back(entry.name);
        m_entries.push_back(std::move(entry));
        // An index is kept instead of a pointer, because m_entries grows with later elements and
        // may move its contents.
        m_nDirective = static_cast<int>(m_entries.size()) - 1;
    } else if (tag == L"event") {
        // An event belongs to a directive; one before any is skipped.
        if (m_nDirective < 0)
            return;
        SVJSHtmlEntry entry;
        entry.kind = SVJSHtmlEntry::Event;
        entry.name = element.GetAttr(L"name");
        entry.description = L"on" + entry.name + L" event";
        // For an event named "click" the directive gets a child "click" with the text "onclick
        // event", and the custom attributes get both "@click" and "click". The event also becomes
        // an entry of its own, so a desc that follows changes that entry and not the child copied
        // here.
        m_entries[static_cast<size_t>(m_nDirective)].children.push_back(
            {entry.name, entry.description});
        m_customAttributes.push_back(L"@" + entry.name);
        m_customAttributes.push_back(entry.name);
        m_entries.push_back(std::move(entry));
    } else if (tag == L"tag") {
        SVJSHtmlEntry entry;
        entry.kind = SVJSHtmlEntry::Tag;
        entry.name = element.GetAttr(L"name");
        m_customTags.push_back(entry.name);
        m_entries.push_back(std::move(entry));
    } else if (tag == L"prop") {
        if (m_entries.empty())
            return;
        SVJSHtmlChild child{element.GetAttr(L"name"), element.GetAttr(L"value")};
        // The name is copied before the child is moved into the entry; the other way round it
        // could already be empty.
        m_customAttributes.push_back(child.name);
        m_entries.back().children.push_back(std::move(child));
    } else if (tag == L"desc") {
        if (!m_entries.empty())
            m_entries.back().description = element.GetAttr(L"value");
    } else if (tag == L"usage") {
        if (!m_entries.empty())
            m_entries.back().usage = element.GetAttr(L"value");
    }
}

// ---- The code part ----

CVJSACItemsGetter::CVJSACItemsGetter()
    : m_data(PluginLib::ERepeatedName::KeepFirst)
{}

void CVJSACItemsGetter::Load(SDK::IApplication *app, SDK::IPlugin *component)
{
    m_pApp = app;
    PluginLib::ReadJsDataFile(app, L"/Plugins/PanoraData/vjsac.xml", this);
    m_pComponent = component;
    m_html.Load(app, component);
}

// As in the HTML part, desc and usage belong to the member added last, while details belongs to
// the current option. Where there is no such member or option, the pointer is null and the element
// is skipped.
void CVJSACItemsGetter::StartElement(const XML::SXmlElement &element)
{
    const std::wstring &tag = element.name;
    if (tag == L"class") {
        m_data.AddClass(element.GetAttr(L"name"));
    } else if (tag == L"object") {
        m_data.AddObject(PluginLib::ReadApiObject(element));
    } else if (tag == L"function" || tag == L"member") {
        SJsMember member;
        member.name = element.GetAttr(L"name");
        member.value = element.GetAttr(L"value");
        member.isStatic = element.GetAttr(L"static") == L"1";
        member.isFunction = tag == L"function";
        if (member.isFunction) {
            member.returnType = element.GetAttr(L"return");
            member.usage = element.GetAttr(L"usage");
        } else {
            member.type = element.GetAttr(L"type");
        }
        m_data.AddMember(std::move(member));
    } else if (tag == L"desc") {
        if (SJsMember *member = m_data.LastMember())
            member->description = element.GetAttr(L"value");
    } else if (tag == L"usage") {
        // A usage element replaces the text that a function may already have from its usage
        // attribute.
        if (SJsMember *member = m_data.LastMember())
            member->usage = element.GetAttr(L"value");
    } else if (tag == L"option") {
        SJsMember option;
        option.name = element.GetAttr(L"name");
        option.type = element.GetAttr(L"type");
        m_data.AddOption(std::move(option));
    } else if (tag == L"details") {
        if (SJsMember *option = m_data.CurrentOption())
            option->description = element.GetAttr(L"value");
    }
}

QIcon CVJSACItemsGetter::Icon() const
{
    // Before Load has stored the component there is no icon to ask for, so items get an empty one.
    return m_pComponent ? m_pComponent->GetIcon() : QIcon();
}

// Takes all members, static or not; it serves nested objects, where that distinction is not made.
void CVJSACItemsGetter::AppendMembers(ACItems &items,
                                      const std::vector<SVJSMemberInfo> &members) const
{
    for (const SJsMember &member : members) {
        if (member.isFunction)
            items.push_back(boost::make_shared<CVJSFunctionItem>(member.name, Icon(), m_pApp));
        else
            items.push_back(boost::make_shared<CVJSACItemBase>(member.name, Icon(), m_pApp));
    }
}

void CVJSACItemsGetter::GetTopLevelItems(ACItems &items) const
{
    for (const auto &option : m_data.Options())
        items.push_back(boost::make_shared<CVJSACItemBase>(option.first, Icon(), m_pApp));
    for (const auto &entry : m_data.Classes())
        items.push_back(boost::make_shared<CVJSACItemBase>(entry.first, Icon(), m_pApp));
}

// A chain of one name lists the members of the class itself, a chain of two the members of one of
// its objects, as after "Vue.config.". Longer chains, and two names on an instance, add nothing.
void CVJSACItemsGetter::GetMemberItems(ACItems &items,
                                       const std::vector<std::wstring> &chain,
                                       bool isStatic) const
{
    const SVJSClassInfo *vue = m_data.Classes().First();
    if (!vue)
        return;
    if (chain.size() == 1) {
        for (const SJsMember &member : vue->members) {
            if (member.isStatic != isStatic)
                continue;
            if (member.isFunction)
                items.push_back(boost::make_shared<CVJSFunctionItem>(member.name, Icon(), m_pApp));
            else
                items.push_back(boost::make_shared<CVJSACItemBase>(member.name, Icon(), m_pApp));
        }
        // Objects such as config hang on the class, so they are left out for a variable made with
        // new Vue.
        if (isStatic) {
            for (const SJsObject &object : vue->objects)
                items.push_back(boost::make_shared<CVJSACItemBase>(object.name, Icon(), m_pApp));
        }
    } else if (chain.size() == 2 && isStatic) {
        if (const SJsObject *object
            = PluginLib::CClassData::FindObject(vue->objects, chain.front()))
            AppendMembers(items, object->members);
    }
}

// Mode "tag" lists the known tags and needs no tag name; the other modes add nothing without one.
// They first add the children that fit the tag or attribute, then all entries of the kind that
// belongs to the mode.
void CVJSACItemsGetter::GetHtmlItems(ACItems &items,
                                     const std::wstring &tagName,
                                     const std::wstring &mode,
                                     const std::wstring &attributeName) const
{
    const std::vector<SVJSHtmlEntry> &entries = m_html.Entries();
    const auto add = [&](const std::wstring &name) {
        items.push_back(boost::make_shared<CVJSACItemBase>(name, Icon(), m_pApp));
    };
    const auto addChildren = [&](const SVJSHtmlEntry &entry) {
        for (const SVJSHtmlChild &child : entry.children)
            add(child.name);
    };
    if (mode == L"tag") {
        for (const SVJSHtmlEntry &entry : entries) {
            if (entry.kind == SVJSHtmlEntry::Tag)
                add(entry.name);
        }
        return;
    }
    if (tagName.empty())
        return;
    const bool attr = mode == L"attr";
    // Outside "attr" mode, the children of the matching tag count as well as those of the matching
    // directive. In "attr" mode the tag's children are left out, and the directive's come in once
    // an attribute name is given.
    if (!attr) {
        for (const SVJSHtmlEntry &entry : entries) {
            if ((entry.kind == SVJSHtmlEntry::Tag && entry.name == tagName)
                || (entry.kind == SVJSHtmlEntry::Directive && entry.name == attributeName))
                addChildren(entry);
        }
    } else if (!attributeName.empty()) {
        for (const SVJSHtmlEntry &entry : entries) {
            if (entry.kind == SVJSHtmlEntry::Directive && entry.name == attributeName)
                addChildren(entry);
        }
    }
    // A mode other than "attr" and "event" falls through to the directives, so an unknown mode
    // still gives a list.
    const int wanted = attr ? SVJSHtmlEntry::Attribute
                            : (mode == L"event" ? SVJSHtmlEntry::Event : SVJSHtmlEntry::Directive);
    for (const SVJSHtmlEntry &entry : entries) {
        if (entry.kind == wanted)
            add(entry.name);
    }
}

// The arguments select one of three searches. A non-empty objectName comes first and the chain is
// then ignored; next comes the chain, if the pointer is not null; with neither, the options alone
// are searched. An empty result means that nothing fits.
std::vector<SVJSMemberInfo>
CVJSACItemsGetter::FindDescriptions(const std::wstring &name,
                                    const std::wstring &objectName,
                                    const std::vector<std::wstring> *chain) const
{
    std::vector<SVJSMemberInfo> found;
    const SVJSClassInfo *vue = m_data.Classes().First();
    if (!vue)
        return found;
    const auto addOption = [&] {
        if (const SJsMember *option = m_data.Options().Find(name))
            found.push_back(*option);
    };
    if (!objectName.empty()) {
        // The first hit wins: a member hides an object of the same name, and both hide an option.
        if (const SJsMember *member = PluginLib::CClassData::FindMember(vue->members, name)) {
            found.push_back(*member);
        } else if (const SJsObject *object
                   = PluginLib::CClassData::FindObject(vue->objects, name)) {
            // Callers get members back, so an object is dressed as one, with its name, description
            // and value; the other fields keep their defaults.
            SJsMember described;
            described.name = name;
            described.description = object->description;
            described.value = object->value;
            found.push_back(std::move(described));
        } else {
            addOption();
        }
        return found;
    }
    if (chain) {
        if (chain->size() < 2)
            return found;
        // The last name in the chain is the one being described, and the one before it is its
        // owner. With three names the owner is at index 3 - 2 = 1. Shorter chains have no owner
        // and returned above, without trying the options.
        const std::wstring &owner = (*chain)[chain->size() - 2];
        for (const SJsObject &object : vue->objects) {
            if (object.name != owner)
                continue;
            if (const SJsMember *member = PluginLib::CClassData::FindMember(object.members, name))
                found.push_back(*member);
        }
        if (found.empty())
            addOption();
        return found;
    }
    addOption();
    return found;
}

// An entry with the name ends the search, but props found in earlier tags stay in front of it in
// the result. Children of other kinds of entry are not searched.
std::vector<SVJSMemberInfo> CVJSACItemsGetter::FindHtmlDescriptions(const std::wstring &name) const
{
    std::vector<SVJSMemberInfo> found;
    for (const SVJSHtmlEntry &entry : m_html.Entries()) {
        if (entry.name == name) {
            SJsMember described;
            described.name = name;
            described.description = entry.description;
            if (!entry.expects.empty())
                described.description += L"Expects: " + entry.expects;
            described.usage = entry.usage;
            described.type = entry.type;
            found.push_back(std::move(described));
            break;
        }
        if (entry.kind != SVJSHtmlEntry::Tag)
            continue;
        for (const SVJSHtmlChild &child : entry.children) {
            if (child.name == name) {
                SJsMember described;
                described.name = name;
                described.description = child.value;
                found.push_back(std::move(described));
                // Leaves just this tag's children, so a prop that several tags share yields one
                // description from each of them.
                break;
            }
        }
    }
    return found;
}

// The store is built on the first call and lives until the program ends, so the references that
// handlers keep to it stay valid. It is created empty; Load has to be called once to fill it, as a
// second call would add the HTML entries again.
CVJSACItemsGetter &PanoraItems()
{
    static CVJSACItemsGetter items;
    return items;
}

} // namespace Panora
} // namespace TE
