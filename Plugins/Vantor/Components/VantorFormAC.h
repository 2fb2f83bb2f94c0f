#pragma once
// Form element completion: inside the array of a form element the list offers the
// attributes of the element's type, written as "'#" + name + "' => ", and where the
// type's value is written, the types.
//
// The types and their attributes come from "Plugins/VantorData/vantor_form_ac.xml":
// "vantor5", "vantor6" and "vantor7" elements switch the section the "form" elements
// after them go to (each with its "prop" children, in file order); forms before any
// version element go to section 7, the one every version but 5 and 6 uses. The first
// definition of a type in a section wins.

#include "Plugins/Vantor/Components/VantorACHandlerFrame.h"
#include "Plugins/Vantor/Components/VantorACItems.h"

#include "PluginLib/XmlSaxParser.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IPlugin;
}

namespace Vantor {

class CVantorFormsParser;

// Type names in the order of their 16-bit character codes.
struct SUtf16Less
{
    bool operator()(const std::wstring &a, const std::wstring &b) const;
};

using FormTypes = std::map<std::wstring, std::vector<std::wstring>, SUtf16Less>;

class CVantorFormACItemsCreator : public XML::IXmlElementHandler, public Base::IBase
{
public:
    // Reads the data file of the application folder.
    CVantorFormACItemsCreator(SDK::IApplication *app, SDK::IPlugin *plugin);
    // Reads the file at the path (full, or relative to the application folder).
    CVantorFormACItemsCreator(SDK::IApplication *app,
                              SDK::IPlugin *plugin,
                              const std::wstring &path);
    ~CVantorFormACItemsCreator() override;

    // The types for an empty type text, else the type's attributes.
    void GetItems(SyntaxParser::ACItems &items, const std::wstring &type);
    // The attributes of the type in the site version's section, in file order; none for
    // a type the section does not hold.
    void GetAttributeItems(SyntaxParser::ACItems &items, const std::wstring &type);
    // Every type of the site version's section, in map order.
    void GetTypeItems(SyntaxParser::ACItems &items);
    // The attribute "type".
    void GetTypeAttributeItem(SyntaxParser::ACItems &items);

    // The section of versions 5, 6 and 7; 7's for any other number.
    const FormTypes &GetSection(int version) const;

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &element) override;

    int m_nValid = 10;

private:
    void LoadFile(const std::wstring &path);
    QIcon Icon() const;
    // The section of the site version known now.
    const FormTypes &SiteSection() const;

    int m_nSection = 7;
    std::wstring m_sForm;
    std::vector<std::wstring> m_props;
    FormTypes m_sections[3];
    SDK::IPlugin *m_pPlugin;
    SDK::IApplication *m_pApp;
};

class CVantorFormAC : public CVantorACHandler
{
public:
    CVantorFormAC(SDK::IApplication *app,
                  const boost::shared_ptr<CVantorFormsParser> &parser,
                  CVantorFormACItemsCreator *creator);
    ~CVantorFormAC() override;

    // "(" or a blank.
    bool IsTriggerChar(const wchar_t *character) override;
    bool IsMyItem(const SyntaxParser::ACItemPtr &item) override { return IsVantorItem(item); }
    // On a key of a form element, or in its type's value.
    bool FillItems(int column, int line) override;
    // In the type's value the types; elsewhere in the element the type's attributes, or
    // "type" alone while the element has no type.
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    // After "type" was chosen the types follow at once.
    void GetItemsFor(SyntaxParser::ACItems &items,
                     int column,
                     int line,
                     const SyntaxParser::ACItemPtr &chosen) override;

    int m_nValid = 10;

private:
    boost::shared_ptr<CVantorFormsParser> m_pParser;
    CVantorFormACItemsCreator *m_pCreator;
};

} // namespace Vantor
} // namespace TE
