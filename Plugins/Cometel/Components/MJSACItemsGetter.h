#pragma once
// Cometel's completion data, read once from Plugins/CometelData/mjsac.xml: the global
// functions and variables, and the classes (Meteor's namespaces and classes) with their
// members in file order. A member whose return text is set names a class of its own name
// ("Meteor.users." lists the members of class "users").

#include "Interface/IACManager.h"
#include "PluginLib/Utf16Order.h"
#include "PluginLib/XmlSaxParser.h"

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IPlugin;
} // namespace SDK

namespace Cometel {

struct SMJSParamInfo
{
    std::wstring name;
    std::wstring type;
    std::wstring description;
};

struct SMJSMemberInfo
{
    std::wstring name;
    std::wstring description;
    std::wstring returns;
    std::wstring type;
    std::wstring value;
    std::wstring usage;
    std::vector<SMJSParamInfo> params;
    bool function = false;
};

struct SMJSClassInfo
{
    std::wstring name;
    std::vector<SMJSMemberInfo> members;
};

class CMJSACItemsGetter : public XML::IXmlElementHandler
{
public:
    CMJSACItemsGetter();
    ~CMJSACItemsGetter() override;
    CMJSACItemsGetter(const CMJSACItemsGetter &) = delete;
    CMJSACItemsGetter &operator=(const CMJSACItemsGetter &) = delete;

    // Keeps both and reads the data file below the application folder. A missing file
    // leaves the data empty; malformed XML ends the reading with what was read.
    void Load(SDK::IApplication *app, SDK::IPlugin *component);
    // Reads a data file at a path (Load's reading); the tests' way to other files.
    void LoadFile(const std::wstring &path);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

    // The globals (functions as function items), then the class names, each in name
    // order.
    void GetTopLevelItems(SyntaxParser::ACItems &items) const;
    // Chain of one name: the members of the class named object. Chain of two (nearest
    // first): the member chain[0] of the class chain[1], when it has a return text, leads
    // to the class named like the member. Anything else: nothing.
    void GetMemberItems(SyntaxParser::ACItems &items,
                        const std::wstring &object,
                        const std::vector<std::wstring> &chain) const;
    // The member name of the class owner; with no owner the global of that name.
    std::vector<SMJSMemberInfo> FindDescriptions(const std::wstring &name,
                                                 const std::wstring &owner) const;

    const std::map<std::wstring, SMJSClassInfo, PluginLib::SUtf16Less> &GetClasses() const
    {
        return m_classes;
    }
    const std::map<std::wstring, SMJSMemberInfo, PluginLib::SUtf16Less> &GetGlobals() const
    {
        return m_globals;
    }
    SDK::IApplication *GetApp() const { return m_pApp; }

private:
    SyntaxParser::ACItemPtr MakeItem(const SMJSMemberInfo &member) const;
    SyntaxParser::ACItemPtr MakeItem(const std::wstring &name) const;
    SMJSMemberInfo *LastMember();

    int m_nAlive = 10;
    SDK::IApplication *m_pApp = nullptr;
    SDK::IPlugin *m_pComponent = nullptr;
    std::map<std::wstring, SMJSClassInfo, PluginLib::SUtf16Less> m_classes;
    std::map<std::wstring, SMJSMemberInfo, PluginLib::SUtf16Less> m_globals;
    // The reading cursors: the class members go to, the last global read.
    SMJSClassInfo *m_pCurrentClass = nullptr;
    SMJSMemberInfo *m_pCurrentGlobal = nullptr;
};

} // namespace Cometel
} // namespace TE
