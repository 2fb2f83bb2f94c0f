#pragma once
// The Vantor plug-in: one version of the content-management system (6 to 9) active at a
// time, chosen in the Plugins Manager, restored at start-up ("Plugins"/"Vantor") and
// switched when a project opens whose site declares another version. The active version
// decides which completion library of the parser is on and which help handler is active.

#include "Interface/IPlugin.h"
#include "Plugins/Vantor/Components/SiteThemes.h"
#include "Plugins/Vantor/Components/VantorCSLoader.h"
#include "Plugins/Vantor/Components/VantorMenuDataKeeper.h"
#include "Plugins/Vantor/Components/VantorGoToSymbol.h"
#include "Interface/SDKImpl.h"

#include <QIcon>
#include <QUrl>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IMenu;
}
namespace Portfolio {
class IPortfolio;
class IProjectType;
}

namespace Vantor {

class CVantorComponent;
class CVantorDocComponentsManager;
class CVantorEmptySiteProjectType;
class CVantorNewSiteProjectType;
class CVantorMenuPathManager;

// What each version switches: its library (named as the version), its help handler and
// its library file below the application folder.
struct SVantorVersion
{
    int number;
    std::wstring name;
    std::wstring helpHandler;
    std::wstring libraryFile;
};

// The version of that name ("Vantor6" ... "Vantor9", compared exactly), or null.
const SVantorVersion *FindVersion(const std::wstring &name);
// The version of that number, or null.
const SVantorVersion *VersionOf(int number);

// One version's row in the Plugins Manager.
class CVantorActivateHandler : public SDK::IPluginActivateHandler
{
public:
    CVantorActivateHandler(CVantorComponent *owner, int version);

    QIcon GetIcon() override;
    std::wstring GetName() override;
    std::wstring GetDescription() override;
    bool IsActive() override;
    void Activate(bool on) override;

private:
    CVantorComponent *m_pOwner;
    const SVantorVersion &m_version;
};

class CVantor6ActivateHandler : public CVantorActivateHandler
{
public:
    explicit CVantor6ActivateHandler(CVantorComponent *owner)
        : CVantorActivateHandler(owner, 6)
    {}
};

class CVantor7ActivateHandler : public CVantorActivateHandler
{
public:
    explicit CVantor7ActivateHandler(CVantorComponent *owner)
        : CVantorActivateHandler(owner, 7)
    {}
};

class CVantor8ActivateHandler : public CVantorActivateHandler
{
public:
    explicit CVantor8ActivateHandler(CVantorComponent *owner)
        : CVantorActivateHandler(owner, 8)
    {}
};

class CVantor9ActivateHandler : public CVantorActivateHandler
{
public:
    explicit CVantor9ActivateHandler(CVantorComponent *owner)
        : CVantorActivateHandler(owner, 9)
    {}
};

class CVantorComponent : public SDK::CStorageImpl<SDK::IPlugin>
{
public:
    CVantorComponent();
    ~CVantorComponent() override;

    std::wstring GetPluginName() override { return L"Vantor Plugin"; }
    std::wstring GetClassName() override { return L"CVantorComponent"; }
    void AttachApplication(SDK::IApplication *app) override;
    void InitComponent(SDK::IApplication *app) override;
    QIcon GetIcon() override { return m_icon; }
    void PostInitComponent(SDK::IApplication *app) override;
    void SaveState() override;
    void LoadState() override;
    std::vector<SDK::IPluginActivateHandler *> GetActivateHandlers() override;

    virtual void BuildMenu(SDK::IMenu *menu);

    // Switches the active version off, then the named one on; a name that is none of
    // the four leaves no version active.
    void ActivateVersion(const std::wstring &name);
    // Switches the named version off; no version is active afterwards.
    void DeactivateVersion(const std::wstring &name);
    std::wstring GetActiveVersion() const { return m_sActiveVersion; }

    void OnProjectOpened(Portfolio::IPortfolio *project);
    void OnProjectClosed(Portfolio::IPortfolio *project);
    void OnIconsChanged();

    // The themes of a site, for the project wizards.
    CSiteThemesList *GetSiteThemes() const { return m_pSiteThemes.get(); }
    // Null before InitComponent.
    CVantorDocComponentsManager *GetDocComponentsManager() const { return m_pDocComponents.get(); }
    // The two kinds of new project; null before InitComponent.
    CVantorEmptySiteProjectType *GetEmptySiteType() const;
    CVantorNewSiteProjectType *GetNewSiteType() const;
    // The site's menu paths.
    CVantorMenuDataKeeper *GetMenuDataKeeper() { return &m_menuKeeper; }

private:
    std::unique_ptr<CSiteThemesList> m_pSiteThemes;
    CVantorGoToSymbol m_goToSymbol;
    // Before everything that reads or fills it.
    CVantorMenuDataKeeper m_menuKeeper;
    CVantorCSLoaderManager m_csLoaders;
    std::wstring m_sActiveVersion;
    QIcon m_icon;
    SDK::IApplication *m_pApp = nullptr;
    std::vector<std::unique_ptr<SDK::IPluginActivateHandler>> m_activateHandlers;
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::unique_ptr<CVantorDocComponentsManager> m_pDocComponents;
    boost::shared_ptr<Portfolio::IProjectType> m_pEmptySiteType;
    boost::shared_ptr<Portfolio::IProjectType> m_pNewSiteType;
    std::unique_ptr<CVantorMenuPathManager> m_pMenuPaths;
};

// "Go to <host>": opens the content-management system's web site, the setting
// "Vantor"/"SiteAddress" when it holds an http or https address, else its home page.
class CGoToVantorSiteCmd : public SDK::CEmptyCmd
{
public:
    explicit CGoToVantorSiteCmd(SDK::IApplication *app);
    void Execute(int) override;
    std::wstring GetName() override { return L"CGoToVantorSiteCmd"; }

    static QUrl GetAddress(SDK::IApplication *app);

private:
    SDK::IApplication *m_pApp;
};

} // namespace Vantor
} // namespace TE
