#pragma once
// Facetor's completion data: the names offered in code (ajsac.xml), the directive
// attributes, element directives and filters offered in markup (ajsdirective.xml, whose
// custom tags and attributes the HTML checker is told), and the API descriptions the
// function tooltips read (ajsapidescr.xml). Read once when the plug-in starts, then only
// read.

#include "JavaScript/JsItems.h"
#include "JavaScript/ListData.h"

#include "Lib/Exceptions.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IPlugin;
} // namespace SDK

namespace Facetor {

// The items, group "AJS": a plain name, a function ("()" added), a selector filter value
// keyed by its path.
class CAJSACItemBase : public PluginLib::CJsItemBase
{
public:
    CAJSACItemBase(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsItemBase(name, icon, app, L"AJS")
    {}
};

class CAJSFunctionItem : public PluginLib::CJsFunctionItem
{
public:
    CAJSFunctionItem(const std::wstring &name, const QIcon &icon, SDK::IApplication *app)
        : CJsFunctionItem(name, icon, app, L"AJS")
    {}
};

class CAJSPathItem : public PluginLib::CJsPathItem
{
public:
    CAJSPathItem(const std::wstring &name,
                 const std::wstring &path,
                 const QIcon &icon,
                 SDK::IApplication *app)
        : CJsPathItem(name, path, icon, app, L"AJS")
    {}
};

using CAJSElementEntry = PluginLib::SJsElementEntry;

// ajsdirective.xml: element entries, attribute value lists, and the custom tags (the
// "attr" names of the entry named "tag") and attributes (every other "attr", once).
class CAJSMHtmlACItemsGetter : public XML::IXmlElementHandler,
                               public PluginLib::CJsElementTable,
                               public Base::IBase
{
public:
    // Reads the file, tells the code analyzer ("ICAComponent") the custom tags and
    // attributes (not when the file is malformed), keeps the component. A missing
    // "ICAComponent" throws the storage's error.
    void Load(SDK::IApplication *app, SDK::IPlugin *component);

    void StartElement(const XML::SXmlElement &element) override { Take(element); }
    void EndElement(const XML::SXmlElement &) override {}

    const std::vector<std::wstring> &GetCustomTags() const { return m_customTags; }
    const std::vector<std::wstring> &GetCustomAttributes() const { return m_customAttributes; }

protected:
    void OnAttribute(const std::wstring &name, bool hasEntry) override;

private:
    friend class CAJSACItemsGetter;
    SDK::IPlugin *m_pComponent = nullptr;
    SDK::IApplication *m_pApp = nullptr;
    std::vector<std::wstring> m_customTags;
    std::vector<std::wstring> m_customAttributes;
};

// ajsac.xml, and the queries of both files.
class CAJSACItemsGetter : public XML::IXmlElementHandler, public Base::IBase
{
public:
    CAJSACItemsGetter();

    // Reads ajsac.xml, keeps the component, then loads the markup data.
    void Load(SDK::IApplication *app, SDK::IPlugin *component);

    void StartElement(const XML::SXmlElement &element) override { m_lists.Take(element); }
    void EndElement(const XML::SXmlElement &) override {}

    // Each appends new items in list order.
    void AddFilterItems(SyntaxParser::ACItems &items) const;
    // The method (member) texts of the object: with an empty name the plain ones (not
    // those with "Provider." after their first character), else those beginning
    // "name." with that prefix removed.
    void AddMethodItems(SyntaxParser::ACItems &items, const std::wstring &object) const;
    void AddMemberItems(SyntaxParser::ACItems &items, const std::wstring &object) const;
    void AddStaticFunctionItems(SyntaxParser::ACItems &items) const;
    void AddStaticValueItems(SyntaxParser::ACItems &items) const;
    void AddFrameworkItem(SyntaxParser::ACItems &items) const;
    void AddAttributeValueItems(SyntaxParser::ACItems &items, const std::wstring &attribute) const;
    // The attributes of every entry for the tag, and of the "any" entries; with extra
    // "filter", of the "filter" entries only.
    void AddElementItems(SyntaxParser::ACItems &items,
                         const std::wstring &tag,
                         const std::wstring &role,
                         const std::wstring &rel,
                         const std::wstring &extra) const;

    const std::vector<std::wstring> &List(int list) const { return m_lists.List(list); }
    CAJSMHtmlACItemsGetter &Html() { return m_html; }
    const CAJSMHtmlACItemsGetter &Html() const { return m_html; }

    enum EList { Methods, Members, StaticFunctions, StaticValues, FilterValues, FilterFunctions };

private:
    QIcon Icon() const;
    // The texts of a list offered for the object, as the selection rule says.
    std::vector<std::wstring> Select(int list, const std::wstring &object) const;

    SDK::IPlugin *m_pComponent = nullptr;
    SDK::IApplication *m_pApp = nullptr;
    PluginLib::CJsNameLists m_lists;
    CAJSMHtmlACItemsGetter m_html;
};

using CAJSApiEntry = PluginLib::SJsApiEntry;
using CAJSApiVersion = PluginLib::SJsApiSignature;
using CAJSApiParam = PluginLib::SJsApiParam;

// ajsapidescr.xml: "function" and "variable" entries with their description, usage and
// parameters ("&lt;", "&gt;" decoded) and return text (as written).
class CAJSApiDescriptionKeeper : public XML::IXmlElementHandler,
                                 public PluginLib::CJsApiDescriptionKeeper,
                                 public Base::IBase
{
public:
    void Load(SDK::IApplication *app);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}
};

} // namespace Facetor
} // namespace TE
