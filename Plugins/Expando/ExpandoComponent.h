#pragma once
// The Expando plug-in: the abbreviation engine and its "Plug&ins" > "Expando" submenu
// with "Expand abbreviation" (Ctrl+E) and the page on the abbreviation syntax.

#include "Interface/IPlugin.h"
#include "Interface/SDKImpl.h"
#include "Plugins/Expando/ZCEngine.h"

#include <QIcon>
#include <QUrl>

namespace TE {
namespace SDK {
class IMenu;
}

namespace Expando {

class CExpandoComponent : public SDK::CStorageImpl<SDK::IPlugin>
{
public:
    std::wstring GetPluginName() override { return L"Expando Plugin"; }
    void Reserved(int) override {}
    std::wstring GetClassName() override { return L"CExpandoComponent"; }
    void AttachApplication(SDK::IApplication *app) override;
    void InitComponent(SDK::IApplication *app) override;
    QIcon GetIcon() override { return m_icon; }
    void PostInitComponent(SDK::IApplication *) override {}
    // Always on: nothing to save or restore.
    void SaveState() override {}
    void LoadState() override {}
    std::vector<SDK::IPluginActivateHandler *> GetActivateHandlers() override { return {}; }

    void FillMenu(SDK::IMenu *menu);
    CZCEngine &GetEngine() { return m_engine; }

private:
    SDK::IApplication *m_pApp = nullptr;
    CZCEngine m_engine;
    QIcon m_icon;
};

class CZCExpandCmd : public SDK::CEmptyCmd
{
public:
    CZCExpandCmd(SDK::IApplication *app, CZCEngine *engine);
    SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;
    std::wstring GetName() override { return L"CZCExpandCmd"; }
    std::wstring GetCategory() override { return L"Expando"; }

private:
    SDK::IApplication *m_pApp;
    CZCEngine *m_pEngine;
};

// Opens the page on the abbreviation syntax: the setting "Expando"/"SiteAddress" when it
// holds an http or https address, else the page shipped in "Plugins/ExpandoData/".
class CGoToZCSiteCmd : public SDK::CEmptyCmd
{
public:
    explicit CGoToZCSiteCmd(SDK::IApplication *app);
    void Execute(int) override;
    std::wstring GetName() override { return L"CGoToZCSiteCmd"; }
    QUrl GetAddress() const;

private:
    SDK::IApplication *m_pApp;
};

} // namespace Expando
} // namespace TE
