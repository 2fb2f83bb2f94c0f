#pragma once
// The root of a framework plug-in: the plug-in's IPlugin over its traits. It registers
// the icon, the sub-menu, the help handlers (parked), the project type, one completion
// library per edition (off) and the database handler; keeps which edition is active
// ("Plugins"/key), switches editions on the Plugins Manager's rows, on project closing
// and on stored state; a plug-in adds its own parts through the hooks. On the
// application's closing event it lets go of connections, icon and project type, so that
// its static destructor touches nothing that is already gone.

#include "Interface/IPlugin.h"
#include "Interface/SDKImpl.h"
#include "PluginLib/Framework/FrameworkTraits.h"
#include "PluginLib/PluginIcon.h"

#include <QIcon>
#include <QUrl>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class ICommand;
class IMenu;
}
namespace Portfolio {
class IPortfolio;
class IProjectType;
}
namespace DynHelp {
class IGuidepostHandler;
}
namespace SQLClient {
class IProjectDBConnectionHandler;
}

namespace PluginLib {

class CFrameworkComponent : public SDK::CStorageImpl<SDK::IPlugin>
{
public:
    explicit CFrameworkComponent(SFrameworkTraits traits);
    ~CFrameworkComponent() override;

    std::wstring GetPluginName() override { return m_traits.pluginName; }
    std::wstring GetClassName() override { return m_traits.className; }
    // Keeps the application, registers the icon under its key, follows sigIconsChanged
    // and the closing event.
    void AttachApplication(SDK::IApplication *app) override;
    // Menu on sigFillMenu, help handlers parked, document manager, project type,
    // project events, the plug-in's extras, one library per edition (off).
    void InitComponent(SDK::IApplication *app) override;
    QIcon GetIcon() override { return m_icon.Get(); }
    // The database handler to "MySQL Plugin", when both exist; failures are swallowed.
    void PostInitComponent(SDK::IApplication *app) override;
    // "Plugins"/key: the active key ("" for none), or "active"/"none" for a toggle.
    void SaveState() override;
    void LoadState() override;
    std::vector<SDK::IPluginActivateHandler *> GetActivateHandlers() override;

    // The active edition off, the key emptied; for a row's key its library on (with the
    // icon), its help handler active and the key stored. Another key leaves none.
    void ActivateEdition(const std::wstring &key);
    // The active edition's key: its library off, its help handler parked, the key
    // emptied. Any other key changes nothing.
    void DeactivateEdition(const std::wstring &key);
    std::wstring GetActiveEdition() const { return m_sActiveEdition; }
    bool IsEditionActive() const { return !m_sActiveEdition.empty(); }
    // Toggle policy: the one row on when off, off when on.
    void ToggleActive();
    // Toggle policy: the one row on or off as asked; nothing when it already is.
    void SetActive(bool on);

    // sigFillMenu: the sub-menu at the end of "Plug&ins": "Create Project" (unless the
    // traits name no such command), the
    // plug-in's extra commands, "Go to <host>" (and a separator when the traits ask).
    virtual void BuildMenu(SDK::IMenu *menu);
    // sigIconsChanged: the icon becomes the resource manager's of the key.
    void ReloadIcon();
    // The site folder of the project file goes to DetectEdition; a key it gives is
    // switched on, an empty one leaves the edition as it is. Toggle policy: a project
    // that is one of the plug-in's sites (IsSiteFolder) is marked and switches the
    // plug-in on when it is off; any other project changes nothing.
    void OnProjectOpened(Portfolio::IPortfolio *project);
    // The active edition off. Toggle policy: off only when the closed project was
    // marked, whoever switched the plug-in on; an unmarked project changes nothing.
    // Neither writes the stored state.
    void OnProjectClosed(Portfolio::IPortfolio *project);
    // Toggle policy: whether the open project was marked as one of the plug-in's sites.
    bool IsSiteOpen() const { return m_bSiteOpen; }
    // The application's closing event: connections, project type and icon let go.
    void OnAppClosing();

    const SFrameworkTraits &GetTraits() const { return m_traits; }
    SDK::IApplication *GetApp() const { return m_pApp; }
    const boost::shared_ptr<Portfolio::IProjectType> &GetProjectType() const { return m_pProjectType; }
    // The traits' site setting when it holds an http(s) address, else the default.
    QUrl GetSiteAddress() const;

    // The project file's path cut at its last "/", then at its last "\".
    static std::wstring SiteFolderOf(const std::wstring &projectFile);

protected:
    // Derived constructors add their rows, in the Plugins Manager's order.
    void AddActivateHandler(std::unique_ptr<SDK::IPluginActivateHandler> handler);
    // One CEditionActivateHandler per row of the traits.
    void AddDefaultActivateHandlers();

    // Hooks, empty by default.
    // On project opening: an edition key to switch on, or empty to leave the edition.
    virtual std::wstring DetectEdition(const std::wstring &folder);
    // Toggle policy, on project opening: whether the folder is one of the plug-in's
    // sites; by default whether the traits' site entry exists below it.
    virtual bool IsSiteFolder(const std::wstring &folder);
    virtual void BeforeLibraryOn(const std::wstring &key);
    virtual void AfterLibraryOn(const std::wstring &key);
    virtual void AfterEditionOn(const std::wstring &key);
    virtual void BeforeEditionOff(const std::wstring &key);
    // The help handlers added parked at initialisation; the help manager keeps them.
    virtual std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> MakeHelpHandlers();
    // The document manager, made after the help handlers and before the project type.
    virtual void InitDocManager(SDK::IApplication *app);
    // The project type registered with the project manager; empty: none.
    virtual boost::shared_ptr<Portfolio::IProjectType> MakeProjectType();
    // After the project events are connected: the plug-in's further parts.
    virtual void InitExtras(SDK::IApplication *app);
    // Commands after "Create Project", handed to the menu (which releases them).
    virtual std::vector<SDK::ICommand *> MakeExtraCommands();
    // The database handler for "MySQL Plugin"; null: none.
    virtual std::unique_ptr<SQLClient::IProjectDBConnectionHandler> MakeDBConnectionHandler();
    // On the closing event, before the component lets go of its own parts.
    virtual void ReleaseExtras();

private:
    SFrameworkTraits m_traits;
    std::wstring m_sActiveEdition;
    bool m_bSiteOpen = false;
    CPluginIcon m_icon;
    SDK::IApplication *m_pApp = nullptr;
    boost::shared_ptr<Portfolio::IProjectType> m_pProjectType;
    std::vector<std::unique_ptr<SDK::IPluginActivateHandler>> m_activateHandlers;
    std::vector<boost::signals2::connection> m_connections;
};

} // namespace PluginLib
} // namespace TE
