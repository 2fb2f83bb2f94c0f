#pragma once
// The root of a JavaScript library plug-in, made from its row: registers its icons,
// parks its help handlers, starts its document manager, adds its sub-menu below
// "Plug&ins", keeps its state under "Plugins"/<key> and switches its parts on and off
// from its one Plugins Manager row, from the stored state and when the project
// announces one of its libraries.

#include "JavaScript/JsDocumentManager.h"
#include "JavaScript/JsPluginTraits.h"
#include "JavaScript/JsProjectWizard.h"
#include "JavaScript/LibraryDownloader.h"
#include "Language/PluginSwitch.h"
#include "PluginIcon.h"
#include "TaskExecutor.h"

#include "Interface/IPlugin.h"
#include "Interface/SDKImpl.h"

#include <QIcon>
#include <QUrl>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class ICommand;
class IMenu;
} // namespace SDK

namespace PluginLib {

class CJsComponent;

// The plug-in's row: ticked while on; each Activate switches once, whatever it is asked
// (the Plugins Manager calls it only when the state is to change).
class CJsActivateHandler : public SDK::IPluginActivateHandler
{
public:
    explicit CJsActivateHandler(CJsComponent *owner);

    QIcon GetIcon() override;
    std::wstring GetName() override;
    std::wstring GetDescription() override;
    bool IsActive() override;
    void Activate(bool on) override;

    std::wstring GetClassName() const;

private:
    CJsComponent *m_pOwner;
};

class CJsComponent : public SDK::CStorageImpl<SDK::IPlugin>
{
public:
    explicit CJsComponent(SJsPluginTraits traits);
    ~CJsComponent() override;
    CJsComponent(const CJsComponent &) = delete;
    CJsComponent &operator=(const CJsComponent &) = delete;

    std::wstring GetPluginName() override { return m_traits.pluginName; }
    std::wstring GetClassName() override { return m_traits.className; }
    // Keeps the application and registers the row's icons under their keys.
    void AttachApplication(SDK::IApplication *app) override;
    // Menu on sigFillMenu, help handlers parked, the document manager started, the
    // runner and the project type made (the type registered with the project model).
    void InitComponent(SDK::IApplication *app) override;
    QIcon GetIcon() override;
    void PostInitComponent(SDK::IApplication *) override {}
    void SaveState() override { m_switch.Save(m_pApp); }
    void LoadState() override;
    std::vector<SDK::IPluginActivateHandler *> GetActivateHandlers() override;

    bool IsOn() const { return m_switch.IsOn(); }
    // Off when on, on when off; the state changes only when the switching succeeded.
    void SwitchState();
    // A matching library was announced: on when off, nothing when on.
    void OnLibraryFound();
    // The project opened holds the row's framework folder: on when off, nothing when on.
    void OnFrameworkFound();
    // That project was closed: off when on, nothing when off.
    void OnFrameworkGone();
    // sigFillMenu: the sub-menu at the end of "Plug&ins" with "Create Project", the
    // download command and the row's site commands.
    void FillMenu(SDK::IMenu *menu);
    // sigIconsChanged: each icon becomes the resource manager's of its key.
    void OnIconsChanged();
    // The application's closing event: connections and icons let go.
    void OnAppClosing();

    // The icon registered under that key of the row (empty for another key).
    QIcon GetIconOf(const std::wstring &key) const;
    // The resource manager's icon of any key (empty when none is registered).
    QIcon GetRegisteredIcon(const std::wstring &key) const;
    // Whether the loaded plug-in of that display name has a row that is on; asked anew
    // on every call, false when there is none.
    bool IsPluginActive(const std::wstring &displayName) const;
    // The address a site row's command opens.
    QUrl GetSiteAddress(const SJsSiteRow &site) const;

    const SJsPluginTraits &GetTraits() const { return m_traits; }
    SDK::IApplication *GetApp() const { return m_pApp; }
    CJsDocumentManager &GetDocumentManager() { return *m_documents; }
    // The row's downloader; null when the row has none.
    CJsLibraryDownloader *GetDownloader() const { return m_downloader.get(); }
    // The row's project type and the runner of its tools; null when the row has none.
    CJsProjectType *GetProjectType() const { return m_pProjectType.get(); }
    CTaskExecutor *GetRunner() const { return m_runner.get(); }

    // How long a framework tool may run.
    static constexpr int kToolTimeoutMsecs = 3600000;

private:
    void Switch(bool on);
    // The row's library announced to the project (Selecta's "selectaactive").
    void Announce();
    DynHelp::IGuidepostManager *HelpManager() const;

    SJsPluginTraits m_traits;
    CPluginSwitch m_switch;
    std::unique_ptr<CJsDocumentManager> m_documents;
    std::unique_ptr<CJsLibraryDownloader> m_downloader;
    std::unique_ptr<CTaskExecutor> m_runner;
    boost::shared_ptr<CJsProjectType> m_pProjectType;
    SDK::IApplication *m_pApp = nullptr;
    bool m_bSwitching = false;
    std::vector<std::unique_ptr<CPluginIcon>> m_icons;
    std::vector<std::unique_ptr<CJsActivateHandler>> m_activateHandlers;
    boost::signals2::scoped_connection m_menuConnection;
    boost::signals2::scoped_connection m_libraryConnection;
    boost::signals2::scoped_connection m_frameworkFoundConnection;
    boost::signals2::scoped_connection m_frameworkGoneConnection;
    boost::signals2::scoped_connection m_closingConnection;
};

// The row's Plugins Manager row and document manager made as the plug-in's own classes
// over the kit's (each with the kit's constructor).
template<class TActivateHandler, class TDocumentManager> void UseRowClasses(SJsPluginTraits &traits)
{
    traits.activateHandler = [](CJsComponent *owner) -> std::unique_ptr<CJsActivateHandler> {
        return std::make_unique<TActivateHandler>(owner);
    };
    traits.documentManager = [](const SJsPluginTraits &row) -> std::unique_ptr<CJsDocumentManager> {
        return std::make_unique<TDocumentManager>(row);
    };
}

} // namespace PluginLib
} // namespace TE
