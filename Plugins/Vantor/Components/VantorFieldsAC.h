#pragma once
// Field completion: inside the arrays of a field or field instance definition the list
// offers the keys such an array may hold. Which keys follows from where the caret stands
// in the definitions the document's fields parser found: the keys of a field definition,
// of an instance definition (both where the parser cannot tell), of the "storage" and
// "widget" sub-arrays, or of a display mode under "display".
//
// The key names come from "Plugins/VantorData/vantor_field_ac.xml": each "field",
// "storage", "instance", "widget" or "default" element adds its "name" to that list.

#include "Plugins/Vantor/Components/VantorACHandlerFrame.h"
#include "Plugins/Vantor/Components/VantorACItems.h"

#include "PluginLib/XmlSaxParser.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IPlugin;
}

namespace Vantor {

class CVantorFieldsParser;

class CVantorFieldItemsLoader : public XML::IXmlElementHandler, public Base::IBase
{
public:
    // The plug-in gives the items their icon; it may be null (no icon).
    explicit CVantorFieldItemsLoader(SDK::IPlugin *plugin = nullptr);

    // Reads the data file of the application folder. A file that cannot be opened leaves
    // the lists empty; a malformed one shows a warning and keeps the names before the
    // fault.
    void Load(SDK::IApplication *app);
    // Reads the file at the path.
    void LoadFile(SDK::IApplication *app, const std::wstring &path);

    // One new item per name of the list, in file order.
    void AddFieldItems(SyntaxParser::ACItems &items) const;
    void AddStorageItems(SyntaxParser::ACItems &items) const;
    void AddInstanceItems(SyntaxParser::ACItems &items) const;
    void AddWidgetItems(SyntaxParser::ACItems &items) const;
    void AddDefaultItems(SyntaxParser::ACItems &items) const;

    std::vector<std::wstring> GetFieldNames() const { return m_fields; }
    std::vector<std::wstring> GetInstanceNames() const { return m_instances; }

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

private:
    void AddItems(SyntaxParser::ACItems &items, const std::vector<std::wstring> &names) const;

    SDK::IPlugin *m_pPlugin;
    SDK::IApplication *m_pApp = nullptr;
    std::vector<std::wstring> m_fields;
    std::vector<std::wstring> m_storage;
    std::vector<std::wstring> m_instances;
    std::vector<std::wstring> m_widgets;
    std::vector<std::wstring> m_defaults;
};

class CVantorFieldsACHandler : public CVantorACHandler
{
public:
    // Where the caret is, as FillItems found it.
    enum EContext {
        FieldEntry = 0,
        InstanceEntry = 1,
        EitherEntry = 2,
        StorageEntry = 3,
        WidgetEntry = 4,
        DisplayModeEntry = 5
    };

    CVantorFieldsACHandler(SDK::IApplication *app,
                           const boost::shared_ptr<CVantorFieldsParser> &parser,
                           const CVantorFieldItemsLoader *loader);

    // "(" or a blank.
    bool IsTriggerChar(const wchar_t *c) override;
    // Every Vantor item.
    bool IsMyItem(const SyntaxParser::ACItemPtr &item) override { return IsVantorItem(item); }
    // In a key of a definition array, its "storage" or "widget" array, or a display
    // mode's array under "display"; not in a value.
    bool FillItems(int column, int line) override;
    // The lists of the context FillItems found.
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;

    int GetContext() const { return m_nContext; }

private:
    int m_nContext = EitherEntry;
    boost::shared_ptr<CVantorFieldsParser> m_pParser;
    const CVantorFieldItemsLoader *m_pLoader;
};

} // namespace Vantor
} // namespace TE
