#pragma once
// Hook completion in module files: at the outer level of the PHP code the list offers
// "define", "function" and the hooks of the site's version; a hook is written as a
// commented stub of its implementation, named after the module.
//
// The hooks come from "Plugins/VantorData/vantorhooks_ac.xml": "vantor5" ... "vantor8"
// elements switch the version the "hook" elements after them (name, description,
// signature) belong to; hooks before any version element are version 8's.

#include "Plugins/Vantor/Components/VantorACHandlerFrame.h"
#include "Plugins/Vantor/Components/VantorACItems.h"

#include "PluginLib/XmlSaxParser.h"

#include <string>
#include <vector>

namespace TE {
namespace Vantor {

// One hook: its name without "hook_", its description and its parameter list with the
// parentheses.
struct SHookInfo
{
    std::wstring name;
    std::wstring description;
    std::wstring signature;
};

class CVantorACDataLoader : public XML::IXmlElementHandler, public Base::IBase
{
public:
    // Reads the data file of the application folder. A file that cannot be opened
    // leaves no hooks; a malformed one shows a warning and keeps the hooks before the
    // error.
    void Load(SDK::IApplication *app);
    // Reads the file at the path.
    void LoadFile(SDK::IApplication *app, const std::wstring &path);
    // The hooks of versions 5, 6 and 7; version 8's for any other number.
    const std::vector<SHookInfo> &GetHooks(int version) const;

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

private:
    std::vector<SHookInfo> m_hooks5;
    std::vector<SHookInfo> m_hooks6;
    std::vector<SHookInfo> m_hooks7;
    std::vector<SHookInfo> m_hooks8;
    std::vector<SHookInfo> *m_pCurrent = &m_hooks8;
};

// The stub of a hook's implementation in the module.
std::wstring HookStub(const std::wstring &moduleName, const SHookInfo &hook);

class CVantorHookACItem : public CSimpleACItem
{
public:
    CVantorHookACItem(SDK::IApplication *app, const std::wstring &moduleName, const QIcon &icon, const SHookInfo &hook);

    void Complete() override;
    // The hook name and signature, a line break, the description.
    std::wstring GetToolTip() override;

private:
    std::wstring m_sModuleName;
    std::wstring m_sHookName;
    std::wstring m_sDescription;
    std::wstring m_sSignature;
};

class CVantorHooksACHandler : public CVantorACHandler
{
public:
    // The items of the site version known now; they stay as they are.
    CVantorHooksACHandler(CVantorACDataLoader *loader, SDK::IApplication *app, const std::wstring &moduleName);

    // At the outer level of PHP code only: not inside a class, function or other block.
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;

    const std::wstring &GetModuleName() const { return m_sModuleName; }

private:
    SyntaxParser::ACItems m_items;
    std::wstring m_sModuleName;
    CVantorACDataLoader *m_pLoader;
};

} // namespace Vantor
} // namespace TE
