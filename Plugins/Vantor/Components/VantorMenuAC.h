#pragma once
// Menu item completion inside the item arrays of a module's menu hook: the keys an item
// may hold, the item type constants in the value of "type", and the project's functions
// in the value of a callback key ("page callback" and the like).
//
// Keys and types come from "Plugins/VantorData/vantor_menu_ac.xml", one "topick" element
// per site version (attribute "version") holding "param" and "type" elements (attribute
// "name"). The topic of the detected site version is used, the last one when no topic
// names it. "param" and "type" elements before the first "topick" belong to no topic and
// are dropped; a file without any topic offers no keys and no types.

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

class CVantorMenuParser;
struct SMenuArray;

// The keys and types of one site version, in file order.
struct SMenuTopic
{
    std::vector<std::wstring> params;
    std::vector<std::wstring> types;
    int version = 0;
};

class CVantorMenuACItemsCreator : public XML::IXmlElementHandler, public Base::IBase
{
public:
    // Reads the data file of the application folder; the plug-in gives the items' icon.
    CVantorMenuACItemsCreator(SDK::IApplication *app, SDK::IPlugin *plugin);

    // Reads the file at the path (or below the application folder), after what was read
    // before. A file that cannot be opened adds nothing; a malformed one shows a warning
    // and keeps what came before the error.
    void LoadFile(const std::wstring &path);

    // The first topic of the detected site version, else the last one; -1 when there is
    // no topic.
    int FindTopic() const;
    void GetParamItems(SyntaxParser::ACItems &items) const;
    void GetTypeItems(SyntaxParser::ACItems &items) const;
    // One item per function of the project (methods are no callbacks).
    void GetCallbackItems(SyntaxParser::ACItems &items) const;

    const std::vector<SMenuTopic> &GetTopics() const { return m_topics; }

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

private:
    QIcon Icon() const;

    std::vector<SMenuTopic> m_topics;
    SDK::IPlugin *m_pPlugin;
    SDK::IApplication *m_pApp;
};

// The entry of a menu item array at a position: its key and the bounds of its key and of
// its value; all bounds (0, 0) when no entry holds the position.
struct SMenuEntryAt
{
    std::wstring key;
    Base::CTextPoint keyStart;
    Base::CTextPoint keyEnd;
    Base::CTextPoint valueStart;
    Base::CTextPoint valueEnd;
};

SMenuEntryAt MenuEntryAt(const SMenuArray &array, const Base::CTextPoint &pos);

class CVantorMenuAC : public CVantorACHandler
{
public:
    CVantorMenuAC(SDK::IApplication *app,
                  const boost::shared_ptr<CVantorMenuParser> &parser,
                  const CVantorMenuACItemsCreator *creator);

    bool IsTriggerChar(const wchar_t *c) override
    {
        return c && (*c == L'(' || *c == L',' || *c == L'>');
    }
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    // Nothing follows a chosen item.
    void GetItemsFor(SyntaxParser::ACItems &, int, int, const SyntaxParser::ACItemPtr &) override {}

    bool IsTypeValue() const { return m_bType; }
    bool IsCallbackValue() const { return m_bCallback; }

private:
    boost::shared_ptr<CVantorMenuParser> m_pParser;
    const CVantorMenuACItemsCreator *m_pCreator;
    bool m_bType = false;
    bool m_bCallback = false;
};

} // namespace Vantor
} // namespace TE
