/*
 * Holds the completion data read from XML files and answers the completion handlers' queries from
 * it. Each Load passes its own object to ReadJsDataFile, which fills that object's lists or
 * entries, so loading comes before querying. The Add methods pick names by list, object or element
 * and append them as items with the component's icon. Markup data sits in a separate getter,
 * reached through m_html, which also passes custom tags and attributes to the linter's keeper. The
 * API descriptions are gathered independently, element by element.
 */
#include "Components/AJSACItemsGetter.h"

#include "JavaScript/JsDataFile.h"

#include "Interface/IApplication.h"
#include "Interface/ICAComponent.h"
#include "Interface/IHtmlCustomItemsKeeper.h"
#include "Interface/IPlugin.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace TE {
namespace Facetor {

using PluginLib::EDataFileRead;

namespace {

const wchar_t kCompletionFile[] = L"/Plugins/FacetorData/ajsac.xml";
const wchar_t kDirectiveFile[] = L"/Plugins/FacetorData/ajsdirective.xml";
const wchar_t kDescriptionFile[] = L"/Plugins/FacetorData/ajsapidescr.xml";

// A service's provider member ("httpProvider.defaults") is reached through its provider.
bool HiddenAtTop(const std::wstring &text)
{
    // In "httpProvider.defaults" the match is at 4, so the entry is hidden. A match at 0 has no
    // service name before it and stays visible, as does "httpProvider" without a dot.
    const size_t provider = text.find(L"Provider.");
    return provider != std::wstring::npos && provider > 0;
}

template<typename Item>
void Append(SyntaxParser::ACItems &items,
            const std::vector<std::wstring> &names,
            const QIcon &icon,
            SDK::IApplication *app)
{
    PluginLib::AppendJsItems<Item>(items, names, icon, app);
}

} // namespace

// --- the markup data -----------------------------------------------------------------

void CAJSMHtmlACItemsGetter::Load(SDK::IApplication *app, SDK::IPlugin *component)
{
    m_pApp = app;
    const EDataFileRead read = PluginLib::ReadJsDataFile(app, kDirectiveFile, this);
    // Comes after the read because OnAttribute collects both lists. A malformed file registers
    // nothing, so the linter does not get a partial set.
    if (read != EDataFileRead::Malformed) {
        Linter::IHtmlCustomItemsKeeper *keeper
            = SDK::QueryComponent<Linter::ICAComponent>(app, L"ICAComponent")
                  ->GetHtmlCustomItemsKeeper();
        if (keeper) {
            keeper->AddCustomTags(m_customTags);
            keeper->AddCustomAttributes(m_customAttributes);
        }
    }
    m_pComponent = component;
}

void CAJSMHtmlACItemsGetter::OnAttribute(const std::wstring &name, bool hasEntry)
{
    // The hasEntry test has to come first: back() on an empty vector is undefined. Names under a
    // "tag" entry are custom tags and go no further.
    if (hasEntry && m_entries.back().name == L"tag") {
        m_customTags.push_back(name);
        return;
    }
    // An attribute can belong to several elements, so a name already collected is not added again;
    // tags above get no such check.
    if (std::find(m_customAttributes.begin(), m_customAttributes.end(), name)
        == m_customAttributes.end())
        m_customAttributes.push_back(name);
}

// --- the code data and the queries ---------------------------------------------------

CAJSACItemsGetter::CAJSACItemsGetter()
{
    // In the order of EList.
    for (const wchar_t *element :
         {L"method", L"member", L"staticf", L"staticv", L"filterv", L"filterf"})
        m_lists.Route(element);
}

void CAJSACItemsGetter::Load(SDK::IApplication *app, SDK::IPlugin *component)
{
    m_pApp = app;
    // The result is not examined, so whatever lists the read filled are used and the markup data
    // is loaded either way.
    PluginLib::ReadJsDataFile(app, kCompletionFile, this);
    m_pComponent = component;
    m_html.Load(app, component);
}

QIcon CAJSACItemsGetter::Icon() const
{
    // Without a component the items get an empty icon instead of a null dereference.
    return m_pComponent ? m_pComponent->GetIcon() : QIcon();
}

std::vector<std::wstring> CAJSACItemsGetter::Select(int list, const std::wstring &object) const
{
    std::vector<std::wstring> names;
    // The dot belongs to the prefix so that one service does not match another with a longer name:
    // for "http", "http.get" gives "get" while "httpBackend.flush" is skipped.
    const std::wstring prefix = object + L".";
    for (const std::wstring &text : m_lists.List(list)) {
        // An empty object comes from a bare "$": entries are returned whole, apart from the
        // provider members.
        if (object.empty()) {
            if (!HiddenAtTop(text))
                names.push_back(text);
        } else if (text.compare(0, prefix.size(), prefix) == 0) {
            // Just the object's own prefix is cut, so "http.defaults.headers" becomes
            // "defaults.headers".
            names.push_back(text.substr(prefix.size()));
        }
    }
    return names;
}

void CAJSACItemsGetter::AddFilterItems(SyntaxParser::ACItems &items) const
{
    const QIcon icon = Icon();
    // CAJSPathItem takes the value twice, so these items are built here and not through Append;
    // the filter functions follow them.
    for (const std::wstring &value : m_lists.List(FilterValues))
        items.push_back(boost::make_shared<CAJSPathItem>(value, value, icon, m_pApp));
    Append<CAJSFunctionItem>(items, m_lists.List(FilterFunctions), icon, m_pApp);
}

void CAJSACItemsGetter::AddMethodItems(SyntaxParser::ACItems &items,
                                       const std::wstring &object) const
{
    // Serves both "$" and "$name.", as Select treats an empty object as the top level.
    Append<CAJSFunctionItem>(items, Select(Methods, object), Icon(), m_pApp);
}

void CAJSACItemsGetter::AddMemberItems(SyntaxParser::ACItems &items,
                                       const std::wstring &object) const
{
    Append<CAJSACItemBase>(items, Select(Members, object), Icon(), m_pApp);
}

void CAJSACItemsGetter::AddStaticFunctionItems(SyntaxParser::ACItems &items) const
{
    Append<CAJSFunctionItem>(items, m_lists.List(StaticFunctions), Icon(), m_pApp);
}

void CAJSACItemsGetter::AddStaticValueItems(SyntaxParser::ACItems &items) const
{
    Append<CAJSACItemBase>(items, m_lists.List(StaticValues), Icon(), m_pApp);
}

void CAJSACItemsGetter::AddFrameworkItem(SyntaxParser::ACItems &items) const
{
    // This literal is separate from the handler's kFramework, so a change to one needs the same
    // change in the other.
    Append<CAJSACItemBase>(items, {L"angular"}, Icon(), m_pApp);
}

void CAJSACItemsGetter::AddAttributeValueItems(SyntaxParser::ACItems &items,
                                               const std::wstring &attribute) const
{
    // Fill passes the attribute name trimmed and in lower case.
    Append<CAJSACItemBase>(items, m_html.Values(attribute), Icon(), m_pApp);
}

void CAJSACItemsGetter::AddElementItems(SyntaxParser::ACItems &items,
                                        const std::wstring &tag,
                                        const std::wstring &role,
                                        const std::wstring &rel,
                                        const std::wstring &extra) const
{
    const QIcon icon = Icon();
    for (const CAJSElementEntry &entry : m_html.Entries()) {
        bool matches = false;
        // Filter mode is exclusive: even the "any" entries, which otherwise match every element,
        // are left out.
        if (extra == L"filter") {
            matches = entry.tag == L"filter";
        } else {
            // One matching condition is enough, and each matching entry adds its attributes. For
            // the tag "input" both the "any" and the "input" entries contribute. The emptiness
            // tests matter because an empty role or rel would equal that of every entry without
            // one.
            matches
                = entry.tag == L"any" || entry.tag == tag || (!role.empty() && role == entry.role)
                  || (!rel.empty() && rel == entry.rel)
                  || (!extra.empty()
                      && std::find(entry.tagAttributes.begin(), entry.tagAttributes.end(), extra)
                             != entry.tagAttributes.end());
        }
        if (matches)
            Append<CAJSACItemBase>(items, entry.attributes, icon, m_pApp);
    }
}

// --- the API descriptions ------------------------------------------------------------

void CAJSApiDescriptionKeeper::Load(SDK::IApplication *app)
{
    PluginLib::ReadJsDataFile(app, kDescriptionFile, this);
}

// Builds entries from a flat run of elements: a "function" or "variable" opens an entry, and the
// elements after it fill in the current one. A "function" named "bind" followed by a "param" of
// "self" gives one function entry whose signature takes that parameter.
void CAJSApiDescriptionKeeper::StartElement(const XML::SXmlElement &element)
{
    const std::wstring &name = element.name;
    if (name == L"function" || name == L"variable") {
        CAJSApiEntry entry;
        entry.name = element.GetAttr(L"name");
        entry.value = element.GetAttr(L"value");
        entry.type = element.GetAttr(L"type");
        entry.isFunction = name == L"function" ? 1 : 0;
        // One version, "last stable", that the parameters go to.
        entry.signatures.push_back({L"last stable", L"last stable", {}});
        // The signature is in place before the entry is added; later changes go through Current()
        // and AddParam, not this local.
        Add(entry);
        return;
    }
    CAJSApiEntry *current = Current();
    // A detail element that comes before the first entry has nothing to belong to and is dropped.
    if (!current)
        return;
    const std::wstring value = element.GetAttr(L"value");
    // Description, parameter and usage texts go through DecodeAngles, while the return value is
    // stored as read. Other element names are ignored.
    if (name == L"desc")
        current->description = PluginLib::DecodeAngles(value);
    else if (name == L"param")
        AddParam({PluginLib::DecodeAngles(value), {}, {}});
    else if (name == L"usage")
        current->usage = PluginLib::DecodeAngles(value);
    else if (name == L"return")
        current->returns = value;
}

} // namespace Facetor
} // namespace TE
