#pragma once
// Panora's completion data: the Vue class with its static and instance members, its
// objects ("config") and the component options from "vjsac.xml"; the directives,
// bindable attributes, component tags with their props and the DOM events from
// "vjsdirective.xml". Read once when the document manager starts, then only read.

#include "JavaScript/ClassData.h"

#include "Interface/IACManager.h"
#include "Lib/Exceptions.h"
#include "PluginLib/XmlSaxParser.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IPlugin;
} // namespace SDK

namespace Panora {

using SVJSMemberInfo = PluginLib::SJsMember;
using SVJSObjectInfo = PluginLib::SJsObject;
using SVJSClassInfo = PluginLib::SJsClass;

// A prop of a tag or an event of a directive.
struct SVJSHtmlChild
{
    std::wstring name;
    std::wstring value;
};

struct SVJSHtmlEntry
{
    enum Kind { Directive = 0, Attribute = 1, Tag = 2, Event = 3 };

    int kind = Directive;
    std::wstring name;
    std::wstring description;
    std::wstring usage;
    std::wstring type;
    std::wstring expects;
    std::vector<SVJSHtmlChild> children;
};

// The HTML part: entries in file order, and the names the HTML checker is to accept.
class CVJSMHtmlACItemsGetter : public XML::IXmlElementHandler, public Base::IBase
{
public:
    // Reads "vjsdirective.xml", then hands the custom tags and attributes to the
    // "ICAComponent"'s keeper (not after malformed XML). A missing "ICAComponent"
    // throws the application's CCriticalError.
    void Load(SDK::IApplication *app, SDK::IPlugin *component);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

    const std::vector<SVJSHtmlEntry> &Entries() const { return m_entries; }
    const std::vector<std::wstring> &CustomTags() const { return m_customTags; }
    const std::vector<std::wstring> &CustomAttributes() const { return m_customAttributes; }

private:
    SDK::IPlugin *m_pComponent = nullptr;
    SDK::IApplication *m_pApp = nullptr;
    std::vector<SVJSHtmlEntry> m_entries;
    // -1 before the first directive.
    int m_nDirective = -1;
    std::vector<std::wstring> m_customTags;
    std::vector<std::wstring> m_customAttributes;
};

class CVJSACItemsGetter : public XML::IXmlElementHandler, public Base::IBase
{
public:
    CVJSACItemsGetter();

    // Reads "vjsac.xml", keeps both pointers, then loads the HTML part.
    void Load(SDK::IApplication *app, SDK::IPlugin *component);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

    // Every option, then every class, each in name order.
    void GetTopLevelItems(SyntaxParser::ACItems &items) const;
    // One name: the first class's members of that static flag, then with the flag its
    // objects; two names with the flag: the members of the object the nearest names.
    void GetMemberItems(SyntaxParser::ACItems &items,
                        const std::vector<std::wstring> &chain,
                        bool isStatic) const;
    // mode "tag": the component tags; otherwise the props or events of the tag or
    // directive, then the bindable attributes ("attr"), events ("event") or directives.
    void GetHtmlItems(SyntaxParser::ACItems &items,
                      const std::wstring &tagName,
                      const std::wstring &mode,
                      const std::wstring &attributeName) const;

    // What the function tooltips show for a name of code (chain null: none given) and
    // for a name in HTML.
    std::vector<SVJSMemberInfo> FindDescriptions(const std::wstring &name,
                                                 const std::wstring &objectName,
                                                 const std::vector<std::wstring> *chain) const;
    std::vector<SVJSMemberInfo> FindHtmlDescriptions(const std::wstring &name) const;

    const PluginLib::CClassData &Data() const { return m_data; }
    const CVJSMHtmlACItemsGetter &Html() const { return m_html; }
    SDK::IApplication *GetApp() const { return m_pApp; }

private:
    QIcon Icon() const;
    void AppendMembers(SyntaxParser::ACItems &items,
                       const std::vector<SVJSMemberInfo> &members) const;

    SDK::IPlugin *m_pComponent = nullptr;
    SDK::IApplication *m_pApp = nullptr;
    PluginLib::CClassData m_data;
    CVJSMHtmlACItemsGetter m_html;
};

// The plug-in's one holder, shared by all documents.
CVJSACItemsGetter &PanoraItems();

} // namespace Panora
} // namespace TE
