#pragma once
// Selecta's completion data, read once when the document manager starts: the library's
// lists (jqac.xml), the application's HTML tags (Data/html.xml), the Mobile add-on's
// members of named objects (jqmac.xml), its HTML attributes (jqmattrs.xml) and, on first
// use, the Bootstrap class names (bootstrapac.xml). The builders append one item per
// entry in file order and leave filtering by the typed word to the editor's list.

#include "Interface/IACManager.h"
#include "Lib/Exceptions.h"
#include "PluginLib/JavaScript/ListData.h"
#include "PluginLib/XmlSaxParser.h"

#include <QIcon>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Selecta {

class CJQComponent;

// An element of the Mobile add-on's HTML data: which tag, data-role or data-rel value or
// type (one of tagAttributes) it suits, and the attributes it offers then.
using CJQElementEntry = PluginLib::SJsElementEntry;

// The Mobile add-on's element entries and attribute table (the kit's element table).
class CJQMHtmlACItemsGetter : public PluginLib::CJsElementTable,
                              public XML::IXmlElementHandler,
                              public Base::IBase
{
public:
    // Reads "Plugins/SelectaData/jqmattrs.xml"; a missing file is skipped, a malformed
    // one keeps what was read before the fault.
    void Load(SDK::IApplication *app, CJQComponent *component);

    void StartElement(const XML::SXmlElement &element) override { Take(element); }
    void EndElement(const XML::SXmlElement &) override {}

private:
    SDK::IApplication *m_pApp = nullptr;
    CJQComponent *m_pComponent = nullptr;
};

class CJQACItemsGetter : public XML::IXmlElementHandler, public Base::IBase
{
public:
    // Reads jqac.xml, Data/html.xml and jqmac.xml, then the HTML part. A malformed
    // jqac.xml ends the first three (what it gave stays); the HTML part is read anyway.
    void Load(SDK::IApplication *app, CJQComponent *component);
    // Reads the Bootstrap classes while none are held; the number held before the call.
    // A missing file is tried again on the next call; a malformed one keeps the classes
    // read before the fault.
    size_t LoadBootstrapClasses();

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

    void AddFrameworkItem(SyntaxParser::ACItems &items);
    void AddMethodItems(SyntaxParser::ACItems &items);
    void AddMemberItems(SyntaxParser::ACItems &items);
    void AddStaticFunctionItems(SyntaxParser::ACItems &items);
    void AddStaticValueItems(SyntaxParser::ACItems &items);
    // The Mobile methods of the parent, then its properties.
    void AddMobileItems(SyntaxParser::ACItems &items, const std::wstring &parent);
    // The deferred and callbacks functions of the object ("Deferred" gives "done" of
    // "Deferred.done").
    void AddDeferredItems(SyntaxParser::ACItems &items, const std::wstring &object);
    // The colon filters: values, then functions.
    void AddFilterItems(SyntaxParser::ACItems &items);
    // Bootstrap's classes (while "Bootstrap Plugin" is on), then the project's class
    // selectors.
    void AddClassItems(SyntaxParser::ACItems &items);
    void AddIdItems(SyntaxParser::ACItems &items);
    void AddColonItems(SyntaxParser::ACItems &items);
    // Every selector of the project shown in full and keyed without its "#", "." or ":",
    // then the HTML tags.
    void AddSelectorItems(SyntaxParser::ACItems &items);
    void AddAttributeValueItems(SyntaxParser::ACItems &items, const std::wstring &attribute);
    // The attributes of the element entries matching by tag, or by a non-empty data-role,
    // data-rel or type value.
    void AddElementItems(SyntaxParser::ACItems &items,
                         const std::wstring &tag,
                         const std::wstring &dataRole,
                         const std::wstring &dataRel,
                         const std::wstring &type);

    enum EList {
        Methods,
        Classes,
        Members,
        StaticFunctions,
        DeferredFunctions,
        StaticValues,
        Tags,
        FilterValues,
        FilterFunctions
    };
    CJQACItemsGetter();
    const std::vector<std::wstring> &GetList(EList list) const { return m_lists.List(list); }
    CJQMHtmlACItemsGetter &GetHtmlPart() { return m_html; }
    SDK::IApplication *GetApp() const { return m_pApp; }
    CJQComponent *GetComponent() const { return m_pComponent; }

private:
    enum class ESelectors { Id, Class, Colon, All };
    // The project's selectors of that kind (the parser's table 5), in its order.
    std::vector<std::wstring> Selectors(ESelectors which) const;
    QIcon LibraryIcon() const;
    void AddPaths(SyntaxParser::ACItems &items,
                  const std::vector<std::wstring> &names,
                  const QIcon &icon);

    SDK::IApplication *m_pApp = nullptr;
    // Methods, classes, members, static functions, deferred functions ("Deferred.done"),
    // static values, tags, filter values and functions, numbered as EList.
    PluginLib::CJsNameLists m_lists;
    std::multimap<std::wstring, std::wstring> m_mobileMethods;
    std::multimap<std::wstring, std::wstring> m_mobileProperties;
    CJQMHtmlACItemsGetter m_html;
    CJQComponent *m_pComponent = nullptr;
};

// The selector's name without its leading characters that are not letters, digits or
// "_" (".nav-bar" gives "nav-bar", "#main" "main").
std::wstring StripSelector(const std::wstring &name);

} // namespace Selecta
} // namespace TE
