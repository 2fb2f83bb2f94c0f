#pragma once
// The Raptel framework's side of the plug-in: "Go to Corresponding File" between
// controllers and views, the Volt documents' completion, the completion library
// "Raptel" (registered switched off) and the switch kept under "Plugins"/"Raptel" with
// its one Plugins Manager row. Switched on, the library is on, the help handler
// "CRaptelDynHelpHandler" (when there is one) active and the document manager enabled;
// a framework project opened switches it on, its closing off. The plug-in component
// owns one and hands it its steps.

#include "RaptelCorrespondingFileHandler.h"
#include "RaptelDocManager.h"

#include "Interface/IPlugin.h"
#include "PluginLib/Language/PluginSwitch.h"

#include <boost/signals2/connection.hpp>

namespace TE {
namespace Raptel {

class CRaptelSwitch;

// The Plugins Manager row: each Activate switches once, whatever it is asked.
class CRaptelActivateHandler final : public SDK::IPluginActivateHandler
{
public:
    explicit CRaptelActivateHandler(CRaptelSwitch *owner)
        : m_pOwner(owner)
    {}

    QIcon GetIcon() override;
    std::wstring GetName() override { return L"Raptel"; }
    std::wstring GetDescription() override { return L"Autocomplete for Raptel, code highlighting for Volt"; }
    bool IsActive() override;
    void Activate(bool) override;

private:
    CRaptelSwitch *m_pOwner;
};

class CRaptelSwitch
{
public:
    CRaptelSwitch();
    CRaptelSwitch(const CRaptelSwitch &) = delete;
    CRaptelSwitch &operator=(const CRaptelSwitch &) = delete;

    // At the component's InitComponent: the navigation handler, the document manager
    // and the library "Raptel" (off). The component gives the icon.
    void Init(SDK::IApplication *app, SDK::IPlugin *component);
    void LoadState();
    void SaveState() { m_switch.Save(m_pApp); }
    // The application is closing: no more notifications.
    void Disconnect();

    bool IsActive() const { return m_switch.IsOn(); }
    // Off when on, on when off; the flag changes only when the work succeeded.
    void SwitchActive();
    void OnFrameworkProjectOpened();
    void OnFrameworkProjectClosed();

    SDK::IPluginActivateHandler *GetActivateHandler() { return &m_row; }
    QIcon GetIcon() const;
    CRaptelDocManager &GetDocManager() { return m_docManager; }
    CRaptelCorrespondingFileHandler &GetNavigation() { return m_navigation; }

private:
    void Switch(bool on);

    SDK::IApplication *m_pApp = nullptr;
    SDK::IPlugin *m_pComponent = nullptr;
    PluginLib::CPluginSwitch m_switch;
    CRaptelCorrespondingFileHandler m_navigation;
    CRaptelDocManager m_docManager;
    CRaptelActivateHandler m_row;
    boost::signals2::scoped_connection m_projectOpened;
    boost::signals2::scoped_connection m_projectClosed;
};

} // namespace Raptel
} // namespace TE
