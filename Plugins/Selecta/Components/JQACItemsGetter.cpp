/*
 * Reads the Selecta completion data from XML files and appends it to a request's items, together
 * with selectors taken from the parser's symbol store. Load has to run before the Add methods,
 * since it fills the lists and sets the application and component they use. ReadJsDataFile is
 * handed the holder itself, and StartElement sorts the elements into m_lists or the two mobile
 * maps. Attribute data is kept apart in m_html, and the Bootstrap classes are read late, when
 * class items are first requested with that plugin active.
 */
#include "Components/JQACItemsGetter.h"

#include "Components/JQItems.h"
#include "Components/SelectaComponent.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolInfo.h"
#include "Interface/ISymbolStore.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/JavaScript/JsContext.h"
#include "PluginLib/JavaScript/JsDataFile.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Selecta {

using PluginLib::EDataFileRead;
using PluginLib::ReadJsDataFile;
using SyntaxParser::ACItems;

namespace {

const wchar_t kDataFolder[] = L"Plugins/SelectaData/";

std::wstring DataFile(const wchar_t *name)
{
    return std::wstring(kDataFolder) + name;
}

} // namespace

// Drops leading characters that aren't word characters: ".btn" gives "btn" and "::before" gives
// "before". Later punctuation stays, and a name with no word character gives an empty string.
std::wstring StripSelector(const std::wstring &name)
{
    size_t start = 0;
    while (start < name.size() && !PluginLib::IsJsWordChar(name[start]))
        ++start;
    return name.substr(start);
}

// ---- The HTML part ----

void CJQMHtmlACItemsGetter::Load(SDK::IApplication *app, CJQComponent *component)
{
    m_pApp = app;
    m_pComponent = component;
    ReadJsDataFile(app, DataFile(L"jqmattrs.xml"), this);
}

// ---- The main holder ----

void CJQACItemsGetter::Load(SDK::IApplication *app, CJQComponent *component)
{
    m_pApp = app;
    m_pComponent = component;
    // A malformed file ends the sequence: if jqac.xml is malformed, neither html.xml nor jqmac.xml
    // is read. m_html is loaded in either case.
    if (ReadJsDataFile(app, DataFile(L"jqac.xml"), this) != EDataFileRead::Malformed
        && ReadJsDataFile(app, L"Data/html.xml", this) != EDataFileRead::Malformed)
        ReadJsDataFile(app, DataFile(L"jqmac.xml"), this);
    m_html.Load(app, component);
}

// Returns the number of classes held before the call, so 0 means that a read was attempted. The
// empty-list test keeps repeated requests from adding the classes twice; a file that yields none
// is read again next time.
size_t CJQACItemsGetter::LoadBootstrapClasses()
{
    const size_t before = m_lists.List(Classes).size();
    if (before == 0)
        ReadJsDataFile(m_pApp, DataFile(L"bootstrapac.xml"), this);
    return before;
}

// The names and EList must change together, or a call such as List(Methods) would return the
// entries of another element.
CJQACItemsGetter::CJQACItemsGetter()
{
    // One list per EList, in its order; "callbacksf" feeds the deferred functions too.
    for (const wchar_t *element : {L"method",
                                   L"class",
                                   L"member",
                                   L"staticf",
                                   L"deferredf",
                                   L"staticv",
                                   L"tag",
                                   L"filterv",
                                   L"filterf"})
        m_lists.Route(element);
    m_lists.Route(L"callbacksf", DeferredFunctions);
}

void CJQACItemsGetter::StartElement(const XML::SXmlElement &element)
{
    // The routed lists get the first look, and what they don't take is checked for the mobile
    // names. Those are stored by parent, the key that AddMobileItems searches with.
    if (m_lists.Take(element))
        return;
    if (element.name == L"mobmet")
        m_mobileMethods.emplace(element.GetAttr(L"parent"), element.GetAttr(L"name"));
    else if (element.name == L"mobprop")
        m_mobileProperties.emplace(element.GetAttr(L"parent"), element.GetAttr(L"name"));
}

QIcon CJQACItemsGetter::LibraryIcon() const
{
    return m_pComponent ? m_pComponent->GetIcon() : QIcon();
}

void CJQACItemsGetter::AddFrameworkItem(ACItems &items)
{
    items.push_back(boost::make_shared<CJQACItemBase>(L"Selecta", LibraryIcon(), m_pApp));
}

void CJQACItemsGetter::AddMethodItems(ACItems &items)
{
    PluginLib::AppendJsItems<CJQFunctionItem>(items, m_lists.List(Methods), LibraryIcon(), m_pApp);
}

void CJQACItemsGetter::AddMemberItems(ACItems &items)
{
    PluginLib::AppendJsItems<CJQACItemBase>(items, m_lists.List(Members), LibraryIcon(), m_pApp);
}

void CJQACItemsGetter::AddStaticFunctionItems(ACItems &items)
{
    PluginLib::AppendJsItems<CJQFunctionItem>(
        items, m_lists.List(StaticFunctions), LibraryIcon(), m_pApp);
}

void CJQACItemsGetter::AddStaticValueItems(ACItems &items)
{
    PluginLib::AppendJsItems<CJQACItemBase>(
        items, m_lists.List(StaticValues), LibraryIcon(), m_pApp);
}

// An unknown parent gives two empty ranges, so nothing is added. Methods come before properties
// and become function items.
void CJQACItemsGetter::AddMobileItems(ACItems &items, const std::wstring &parent)
{
    const QIcon icon = LibraryIcon();
    const auto methods = m_mobileMethods.equal_range(parent);
    for (auto it = methods.first; it != methods.second; ++it)
        items.push_back(boost::make_shared<CJQFunctionItem>(it->second, icon, m_pApp));
    const auto properties = m_mobileProperties.equal_range(parent);
    for (auto it = properties.first; it != properties.second; ++it)
        items.push_back(boost::make_shared<CJQACItemBase>(it->second, icon, m_pApp));
}

void CJQACItemsGetter::AddDeferredItems(ACItems &items, const std::wstring &object)
{
    const QIcon icon = LibraryIcon();
    // The dot is part of the prefix so that "Deferred" doesn't match an entry such as
    // "DeferredList.add". An entry "Deferred.done" would pass and be offered as "done".
    const std::wstring prefix = object + L'.';
    for (const std::wstring &entry : m_lists.List(DeferredFunctions)) {
        if (entry.compare(0, prefix.size(), prefix) == 0)
            items.push_back(boost::make_shared<CJQFunctionItem>(
                entry.substr(entry.find(L'.') + 1), icon, m_pApp));
    }
}

void CJQACItemsGetter::AddPaths(ACItems &items,
                                const std::vector<std::wstring> &names,
                                const QIcon &icon)
{
    items.reserve(items.size() + names.size());
    // Both texts of the item are the same here. AddSelectorItems needs them to differ, so it
    // builds its selector items itself.
    for (const std::wstring &name : names)
        items.push_back(boost::make_shared<CJQPathItem>(name, name, icon, m_pApp));
}

void CJQACItemsGetter::AddFilterItems(ACItems &items)
{
    AddPaths(items, m_lists.List(FilterValues), LibraryIcon());
    PluginLib::AppendJsItems<CJQFunctionItem>(
        items, m_lists.List(FilterFunctions), LibraryIcon(), m_pApp);
}

// Reads the table on each call, so the names follow the store's present state. Without language
// information, a store or a table the result is empty. Names aren't compared with each other, so
// equal ones are kept.
std::vector<std::wstring> CJQACItemsGetter::Selectors(ESelectors which) const
{
    std::vector<std::wstring> names;
    auto parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent");
    SyntaxParser::ILanguageInfo *kinds = parser->GetLanguageInfo();
    SyntaxParser::ISymbolStore *store = parser->GetSymbolStore();
    SyntaxParser::ISymbolTable *table = store ? store->GetTable(5) : nullptr;
    if (!kinds || !table)
        return names;
    const int id = kinds->GetIdSelectorKind();
    const int cls = kinds->GetClassSelectorKind();
    const int colon = kinds->GetColonSelectorKind();
    for (const SyntaxParser::SymbolEntryPtr &entry : table->GetSymbolsOfKind(nullptr)) {
        if (!entry)
            continue;
        const int kind = entry->GetInfo().GetN1();
        // Colon is the last branch and has no test of its own, so a value added to ESelectors
        // would be treated as Colon.
        const bool wanted = which == ESelectors::All  ? (kind == id || kind == cls || kind == colon)
                            : which == ESelectors::Id ? kind == id
                            : which == ESelectors::Class ? kind == cls
                                                         : kind == colon;
        if (wanted)
            names.push_back(entry->GetName());
    }
    return names;
}

void CJQACItemsGetter::AddClassItems(ACItems &items)
{
    // The component may be null, so it is tested first. Bootstrap's classes go ahead of the
    // store's and carry their own icon.
    if (m_pComponent && m_pComponent->IsBootstrapPluginActive()) {
        LoadBootstrapClasses();
        AddPaths(items, m_lists.List(Classes), m_pComponent->GetBootstrapIcon());
    }
    std::vector<std::wstring> stripped;
    for (const std::wstring &name : Selectors(ESelectors::Class))
        stripped.push_back(StripSelector(name));
    AddPaths(items, stripped, LibraryIcon());
}

// The handler asks for ids once "#" stands before the word, so "#main" is offered as just "main".
void CJQACItemsGetter::AddIdItems(ACItems &items)
{
    std::vector<std::wstring> stripped;
    for (const std::wstring &name : Selectors(ESelectors::Id))
        stripped.push_back(StripSelector(name));
    AddPaths(items, stripped, LibraryIcon());
}

void CJQACItemsGetter::AddColonItems(ACItems &items)
{
    std::vector<std::wstring> stripped;
    for (const std::wstring &name : Selectors(ESelectors::Colon))
        stripped.push_back(StripSelector(name));
    AddPaths(items, stripped, LibraryIcon());
}

void CJQACItemsGetter::AddSelectorItems(ACItems &items)
{
    const QIcon icon = LibraryIcon();
    // Here no selector sign precedes the word, so the item keeps the full name, such as ".btn",
    // with "btn" as its second text. Asking for the three kinds at once walks the table a single
    // time.
    for (const std::wstring &name : Selectors(ESelectors::All))
        items.push_back(boost::make_shared<CJQPathItem>(name, StripSelector(name), icon, m_pApp));
    AddPaths(items, m_lists.List(Tags), icon);
}

void CJQACItemsGetter::AddAttributeValueItems(ACItems &items, const std::wstring &attribute)
{
    // The values come from m_html, so they depend on jqmattrs.xml and not on the routed lists.
    PluginLib::AppendJsItems<CJQACItemBase>(items, m_html.Values(attribute), LibraryIcon(), m_pApp);
}

void CJQACItemsGetter::AddElementItems(ACItems &items,
                                       const std::wstring &tag,
                                       const std::wstring &dataRole,
                                       const std::wstring &dataRel,
                                       const std::wstring &type)
{
    PluginLib::AppendJsItems<CJQACItemBase>(
        items, m_html.MatchAttributes(tag, dataRole, dataRel, type), LibraryIcon(), m_pApp);
}

} // namespace Selecta
} // namespace TE
