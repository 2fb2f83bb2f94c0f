#pragma once
// What the Flintor code intelligence knows of controller properties, shared by every
// document of the plug-in: the properties each variable carries (with the class of each),
// the members that load_class assignments give a class, the project class a property's
// class name stands for, and the plug-in's completion items.

#include "Interface/IACManager.h"
#include "PluginLib/Framework/LockedStore.h"
#include "PluginLib/Framework/WordReplaceACItem.h"

#include <map>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
class IPlugin;
} // namespace SDK
namespace SyntaxParser {
class IGRSymbolStore;
class IRegionKinds;
} // namespace SyntaxParser

namespace Flintor {

// Member name -> class name; inserting a present member keeps its class.
using MemberTable = std::map<std::wstring, std::wstring>;
// Variable name (without "$") -> its members.
using VariableTable = std::map<std::wstring, MemberTable>;

// Inserts every entry of from that to lacks.
void MergeMembers(MemberTable &to, const MemberTable &from);

class CCIMemberTables
{
public:
    CCIMemberTables();

    // The controller's built-in properties.
    static const MemberTable &BuiltInThis();

    // "this" back to the built-in properties alone; document tables stay.
    void ResetThisTable();
    // Names already present keep their class.
    void MergeIntoThis(const MemberTable &members);
    // Replaces what the document at path recorded.
    void SetDocumentTable(const std::wstring &path, const VariableTable &table);
    // The document's table with the members of "this" merged in (the document's own
    // entries win).
    VariableTable GetTablesFor(const std::wstring &path) const;

private:
    struct SData
    {
        std::map<std::wstring, VariableTable> documents;
        VariableTable self;
    };
    PluginLib::CLockedStore<SData> m_data;
};

class CCIClassMembers
{
public:
    CCIClassMembers();

    // Only the built-in "Controller" members.
    void ResetDefaults();
    // A present member keeps its class.
    void AddMember(const std::wstring &className, const std::wstring &member, const std::wstring &memberClass);
    // A copy of the class's members; empty for a class without any.
    MemberTable GetMembers(const std::wstring &className) const;

private:
    PluginLib::CLockedStore<std::map<std::wstring, MemberTable>> m_classes;
};

class CCIClassResolver
{
public:
    // Takes the parser component's PHP symbol store and region kinds (a missing parser
    // component throws the storage's error).
    void Init(SDK::IApplication *app);
    // The project class the name stands for: the first class of the store whose name,
    // lower-cased, is the name's or "ci_" + the name's. Empty when none is.
    std::wstring Resolve(const std::wstring &name) const;

private:
    SyntaxParser::IGRSymbolStore *m_pStore = nullptr;
    SyntaxParser::IRegionKinds *m_pKinds = nullptr;
};

// An item that replaces the word at the caret of the active view.
class CCIACItemBase : public PluginLib::CActiveViewACItem
{
public:
    CCIACItemBase(const std::wstring &text, const QIcon &icon, SDK::IApplication *app)
        : CActiveViewACItem(text, icon, L"CI", L"Base", app)
    {}
};

class CCIACItemFactory : public PluginLib::CPluginItemFactory
{
public:
    CCIACItemFactory()
        : CPluginItemFactory(L"CI", L"Base")
    {}
    SyntaxParser::ACItemPtr CreateItem(const std::wstring &text) const override;
};

} // namespace Flintor
} // namespace TE
