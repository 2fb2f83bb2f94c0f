#pragma once
// Cometel's completion data, read once from Plugins/CometelData/mjsac.xml into the kit's
// class model: the global functions and variables, and the classes (Meteor's namespaces
// and classes) with their members in file order. A member with a return text names a
// class of its own name ("Meteor.users." lists the members of class "users").

#include "Interface/IACManager.h"
#include "JavaScript/ClassData.h"
#include "PluginLib/XmlSaxParser.h"

#include <QString>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IPlugin;
} // namespace SDK

namespace Cometel {

using SMJSParamInfo = PluginLib::SJsParam;
using SMJSMemberInfo = PluginLib::SJsMember;
using SMJSClassInfo = PluginLib::SJsClass;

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
    // Reads a data file at a path as Load does.
    void LoadFile(const QString &path);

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

    const PluginLib::CClassData &GetData() const { return m_data; }
    SDK::IApplication *GetApp() const { return m_pApp; }

private:
    SyntaxParser::ACItemPtr MakeItem(const std::wstring &name, bool function) const;

    int m_nAlive = 10;
    SDK::IApplication *m_pApp = nullptr;
    SDK::IPlugin *m_pComponent = nullptr;
    PluginLib::CClassData m_data;
};

} // namespace Cometel
} // namespace TE
