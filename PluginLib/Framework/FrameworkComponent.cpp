/*
 * Connects a framework plug-in to the application and keeps at most one of its editions switched
 * on. InitComponent registers the menu, help handlers, project type and libraries; after that
 * LoadState, the project signals and the Plugins Manager rows all lead to ActivateEdition or
 * DeactivateEdition, with m_sActiveEdition as the shared record. Under the Toggle policy the first
 * edition is simply on or off, otherwise a key picks one from the table. The virtual Make, Init,
 * Before and After methods do nothing here and are the places for a derived plug-in to add its own
 * parts. OnAppClosing cuts the connections and lets go of what is held.
 */
#include "PluginLib/Framework/FrameworkComponent.h"

#include "PluginLib/DBConnectionHandler.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkCommands.h"
#include "PluginLib/Framework/FrameworkProjectType.h"
#include "PluginLib/Language/PluginSwitch.h"

#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IGuidepost.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/IProjectDBConnection.h"
#include "Interface/IResourceManager.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/Trace.h"

#include <QFileInfo>

namespace TE {
namespace PluginLib {

namespace {

// SaveState writes and LoadState reads the edition key in this section, so both must use the same
// one. A toggle goes through CPluginSwitch instead.
const wchar_t kSettingsPath[] = L"Plugins";

// The exception for a missing component passes through to the caller, unlike in HelpManager. The
// result can still be null and is tested at each use.
SyntaxParser::IACLibraries *Libraries(SDK::IApplication *app)
{
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")->GetACLibraries();
}

// Null in a program without dynamic help (the region lister).
DynHelp::IGuidepostManager *HelpManager(SDK::IApplication *app)
{
    try {
        return SDK::QueryComponent<DynHelp::IGuidepostComponent>(app, L"IGuidepostComponent")->GetGuidepostManager();
    } catch (const Base::CException &) {
        return nullptr;
    }
}

} // namespace

CFrameworkComponent::CFrameworkComponent(SFrameworkTraits traits)
    : m_traits(std::move(traits))
{}

// A static object: by the time it goes, the application and everything the component
// pointed at are gone; OnAppClosing has let go of them.
CFrameworkComponent::~CFrameworkComponent() = default;

// A null handler is dropped, so GetActivateHandlers never gives out a null pointer.
void CFrameworkComponent::AddActivateHandler(std::unique_ptr<SDK::IPluginActivateHandler> handler)
{
    if (handler)
        m_activateHandlers.push_back(std::move(handler));
}

// Makes one row per edition in table order. The handlers point back to this component, which owns
// them and so outlives their use of it.
void CFrameworkComponent::AddDefaultActivateHandlers()
{
    for (const SEditionRow &row : m_traits.editions)
        AddActivateHandler(std::make_unique<CEditionActivateHandler>(this, row.key));
}

// Each switching step goes to the lifecycle log, so that its order can be checked.
static void TraceStep(const std::wstring &plugin, const std::wstring &step)
{
    TE::Base::Trace(QString::fromStdWString(plugin + L": " + step));
}

void CFrameworkComponent::AttachApplication(SDK::IApplication *app)
{
    m_pApp = app;
    if (!app)
        return;
    m_icon.Attach(app, m_traits.iconResource, m_traits.iconKey);
    // This connection is in the same list as the others, so OnAppClosing disconnects the very slot
    // it is running in, which signals2 permits.
    m_connections.push_back(app->sigAppClosing.connect([this] { OnAppClosing(); }));
}

void CFrameworkComponent::ReloadIcon()
{
    m_icon.Reload();
}

// The application must not be null here, unlike in AttachApplication.
void CFrameworkComponent::InitComponent(SDK::IApplication *app)
{
    m_pApp = app;
    // The menu is built only when the frame asks for it. BuildMenu reads m_pProjectType, which is
    // made further down, so a menu filled before that would offer no project type.
    if (SDK::IMainFrame *frame = app->GetMainFrame())
        m_connections.push_back(frame->sigFillMenu.connect([this](SDK::IMenu *menu) { BuildMenu(menu); }));

    // The help handlers start parked; the edition switch makes one active by its class.
    const std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> handlers = MakeHelpHandlers();
    if (!handlers.empty()) {
        if (DynHelp::IGuidepostManager *help = HelpManager(app)) {
            for (const auto &handler : handlers)
                help->AddHandler(handler, false);
        }
    }

    InitDocManager(app);

    Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")->GetPortfolio();
    m_pProjectType = MakeProjectType();
    if (m_pProjectType && projects)
        projects->AddProjectType(m_pProjectType);
    if (projects) {
        m_connections.push_back(projects->sigProjectOpened.connect(
            [this](Portfolio::IPortfolio *project) { OnProjectOpened(project); }));
        m_connections.push_back(projects->sigProjectClosed.connect(
            [this](Portfolio::IPortfolio *project) { OnProjectClosed(project); }));
    }

    InitExtras(app);

    // One library per edition, registered switched off.
    bool anyLibrary = false;
    // The parser component is asked for only when an edition names a library, so a plug-in without
    // libraries also works where that component is missing.
    for (const SEditionRow &row : m_traits.editions)
        anyLibrary = anyLibrary || !row.libraryName.empty();
    if (anyLibrary) {
        if (SyntaxParser::IACLibraries *libraries = Libraries(app)) {
            // The file name is appended to the application path with nothing between them, so one
            // of the two has to bring the separator.
            const std::wstring folder = app->GetAppPath();
            for (const SEditionRow &row : m_traits.editions) {
                if (!row.libraryName.empty())
                    libraries->AddLibrary(row.libraryName, folder + row.libraryFile);
            }
        }
    }
}

void CFrameworkComponent::PostInitComponent(SDK::IApplication *app)
{
    try {
        // What is handed over is a factory, not a handler. It calls the virtual
        // MakeDBConnectionHandler, so a derived class decides what it makes; the base gives null.
        RegisterDBConnectionHandler(app, [this] { return MakeDBConnectionHandler(); });
    } catch (...) {
        // The plug-in works on without a database handler.
    }
}

void CFrameworkComponent::SaveState()
{
    SDK::ITERegistryManager *settings = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!settings)
        return;
    // A toggle stores on or off, the other policy the key of the active edition, which is empty
    // when none is on. LoadState must make the same choice to read it back.
    if (m_traits.policy == EStatePolicy::Toggle)
        CPluginSwitch::WriteStored(m_pApp, m_traits.settingsKey, IsEditionActive());
    else
        settings->SetValue(kSettingsPath, m_traits.settingsKey, m_sActiveEdition);
}

void CFrameworkComponent::LoadState()
{
    if (m_traits.policy == EStatePolicy::Toggle) {
        // The test for editions guards the front() below. A switch stored as off passes an empty
        // key, which turns off whatever is active.
        const bool on = CPluginSwitch::ReadStored(m_pApp, m_traits.settingsKey) && !m_traits.editions.empty();
        ActivateEdition(on ? m_traits.editions.front().key : std::wstring());
        return;
    }
    SDK::ITERegistryManager *settings = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    ActivateEdition(settings ? settings->GetValue(kSettingsPath, m_traits.settingsKey) : std::wstring());
}

// The pointers stay owned by m_activateHandlers; the caller must not delete them.
std::vector<SDK::IPluginActivateHandler *> CFrameworkComponent::GetActivateHandlers()
{
    std::vector<SDK::IPluginActivateHandler *> handlers;
    for (const auto &handler : m_activateHandlers)
        handlers.push_back(handler.get());
    return handlers;
}

void CFrameworkComponent::ActivateEdition(const std::wstring &key)
{
    // The old edition goes off first, even when it is the one asked for, so activating it again
    // runs the whole sequence anew. An unknown or empty key therefore amounts to switching off.
    // Because the record is cleared before the lookup, key must not be a reference to
    // m_sActiveEdition itself.
    if (!m_sActiveEdition.empty())
        DeactivateEdition(m_sActiveEdition);
    m_sActiveEdition.clear();
    const SEditionRow *row = FindEdition(m_traits, key);
    if (!row || !m_pApp)
        return;
    BeforeLibraryOn(row->key);
    if (!row->libraryName.empty()) {
        if (SyntaxParser::IACLibraries *libraries = Libraries(m_pApp)) {
            libraries->ActivateLibrary(row->libraryName, m_icon.Get());
            TraceStep(m_traits.menuTitle, L"library " + row->libraryName + L" on");
        }
    }
    AfterLibraryOn(row->key);
    if (!row->helpClass.empty()) {
        if (DynHelp::IGuidepostManager *help = HelpManager(m_pApp)) {
            // Despite its name, this call makes the parked handler of that class active, as the
            // trace after it says; RemoveHandler2 is the way back.
            help->RemoveHandler(row->helpClass);
            TraceStep(m_traits.menuTitle, L"help " + row->helpClass + L" active");
        }
    }
    // Recorded only now, so BeforeLibraryOn and AfterLibraryOn still see no active edition, while
    // AfterEditionOn sees the new one.
    m_sActiveEdition = row->key;
    AfterEditionOn(row->key);
}

void CFrameworkComponent::DeactivateEdition(const std::wstring &key)
{
    // Only the active edition can go off: another key would leave the active edition's
    // library and help on with no edition recorded to switch them off again.
    if (key != m_sActiveEdition)
        return;
    const SEditionRow *row = FindEdition(m_traits, key);
    // When the row or the application is missing, there is nothing to switch and only the record
    // is cleared.
    if (row && m_pApp) {
        // The hook runs while the library and help are still on and m_sActiveEdition still names
        // the edition.
        BeforeEditionOff(row->key);
        if (!row->libraryName.empty()) {
            if (SyntaxParser::IACLibraries *libraries = Libraries(m_pApp)) {
                libraries->DeactivateLibrary(row->libraryName);
                TraceStep(m_traits.menuTitle, L"library " + row->libraryName + L" off");
            }
        }
        if (!row->helpClass.empty()) {
            if (DynHelp::IGuidepostManager *help = HelpManager(m_pApp)) {
                help->RemoveHandler2(row->helpClass);
                TraceStep(m_traits.menuTitle, L"help " + row->helpClass + L" parked");
            }
        }
    }
    // This has to stay last: callers pass m_sActiveEdition itself as key, and clearing it empties
    // their argument too.
    m_sActiveEdition.clear();
}

void CFrameworkComponent::ToggleActive()
{
    if (IsEditionActive())
        DeactivateEdition(m_sActiveEdition);
    else if (!m_traits.editions.empty())
        ActivateEdition(m_traits.editions.front().key);
}

void CFrameworkComponent::SetActive(bool on)
{
    // Acts only on a difference. Asked for on while already on, it leaves the library and help
    // alone instead of switching them off and on again.
    if (on != IsEditionActive())
        ToggleActive();
}

void CFrameworkComponent::BuildMenu(SDK::IMenu *menu)
{
    if (!menu)
        return;
    // The menu is found by its label, with the mnemonic mark in it. Where there is none, the
    // plug-in gets no sub-menu.
    SDK::MenuItemPtr plugins = menu->GetMenuItem({L"Plug&ins"});
    if (!plugins)
        return;
    SDK::MenuItemPtr submenu = plugins->InsertSubMenu(new SDK::CEmptyCmd(m_traits.menuTitle, m_traits.iconKey, 0), -1);
    if (!submenu)
        return;
    // A plug-in that creates no projects has no "Create Project".
    if (!m_traits.createCmdName.empty()) {
        std::vector<boost::shared_ptr<Portfolio::IProjectType>> types;
        // Without a project type the command is still inserted, with an empty list.
        if (m_pProjectType)
            types.push_back(m_pProjectType);
        SDK::ICommand *create = new CCreateProjectCmd(m_pApp, types, m_traits.createCmdName);
        submenu->InsertCommand(create, -1, 0);
    }
    for (SDK::ICommand *extra : MakeExtraCommands()) {
        if (extra)
            submenu->InsertCommand(extra, -1, 0);
    }
    // The address is read while the menu is being built, so a changed setting shows only when the
    // menu is filled again.
    SDK::ICommand *site = new CGoToSiteCmd(GetSiteAddress(), m_traits.goToCmdName);
    submenu->InsertCommand(site, -1, 0);
    if (m_traits.trailingSeparator)
        submenu->InsertSeparator(-1);
}

QUrl CFrameworkComponent::GetSiteAddress() const
{
    return CGoToSiteCmd::ReadAddress(m_pApp, m_traits.siteSettingSection, m_traits.siteSettingName,
                                     m_traits.defaultSite);
}

// Cuts the file name off at its last separator, of either kind: "C:/sites/shop/shop.prj" gives
// "C:/sites/shop", and the same path with backslashes gives "C:\sites\shop". The result has no
// separator at its end. A name without any comes back unchanged.
std::wstring CFrameworkComponent::SiteFolderOf(const std::wstring &projectFile)
{
    std::wstring folder = projectFile;
    const size_t slash = folder.rfind(L'/');
    if (slash != std::wstring::npos)
        folder.erase(slash);
    const size_t backslash = folder.rfind(L'\\');
    if (backslash != std::wstring::npos)
        folder.erase(backslash);
    return folder;
}

void CFrameworkComponent::OnProjectOpened(Portfolio::IPortfolio *project)
{
    if (!project)
        return;
    const std::wstring folder = SiteFolderOf(project->GetProjectFilePath());
    if (m_traits.policy == EStatePolicy::Toggle) {
        // Remembers whether this project switched the toggle on, or would have. A project that is
        // no site leaves the state as it is, both here and on closing, so a plug-in ticked by hand
        // stays on.
        m_bSiteOpen = IsSiteFolder(folder);
        if (m_bSiteOpen)
            SetActive(true);
        return;
    }
    // An empty key means the folder was not recognised, and the edition chosen before stays. The
    // base DetectEdition gives this for each folder.
    const std::wstring key = DetectEdition(folder);
    if (!key.empty())
        ActivateEdition(key);
}

void CFrameworkComponent::OnProjectClosed(Portfolio::IPortfolio *)
{
    if (m_traits.policy == EStatePolicy::Toggle) {
        const bool site = m_bSiteOpen;
        m_bSiteOpen = false;
        if (site)
            SetActive(false);
        return;
    }
    // Under this policy closing a project switches the edition off however it came on, by
    // detection or by hand.
    DeactivateEdition(m_sActiveEdition);
    m_sActiveEdition.clear();
}

void CFrameworkComponent::OnAppClosing()
{
    // Comes first, so that a derived class can still use the project type and the icon while it
    // lets go of its own things.
    ReleaseExtras();
    for (boost::signals2::connection &connection : m_connections)
        connection.disconnect();
    m_connections.clear();
    // The portfolio and the "Create Project" command were given this type too, so the reset below
    // need not destroy it; its resources are released explicitly beforehand. The cast gives null
    // for a type of another class or for none, and then there is nothing to release.
    if (auto *type = dynamic_cast<CFrameworkProjectType *>(m_pProjectType.get()))
        type->ReleaseResources();
    m_pProjectType.reset();
    m_icon.Release();
}

std::wstring CFrameworkComponent::DetectEdition(const std::wstring &)
{
    return std::wstring();
}

bool CFrameworkComponent::IsSiteFolder(const std::wstring &folder)
{
    // The entry is appended directly to a folder without a separator at its end, so it must begin
    // with one: "C:/sites/shop" and "/index.php" test "C:/sites/shop/index.php". An empty entry or
    // folder is no site.
    return !m_traits.siteEntry.empty() && !folder.empty()
        && QFileInfo::exists(QString::fromStdWString(folder + m_traits.siteEntry));
}

// These four receive the key of the edition being switched, in the order given by ActivateEdition
// and DeactivateEdition.
void CFrameworkComponent::BeforeLibraryOn(const std::wstring &) {}
void CFrameworkComponent::AfterLibraryOn(const std::wstring &) {}
void CFrameworkComponent::AfterEditionOn(const std::wstring &) {}
void CFrameworkComponent::BeforeEditionOff(const std::wstring &) {}

std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> CFrameworkComponent::MakeHelpHandlers()
{
    return {};
}

void CFrameworkComponent::InitDocManager(SDK::IApplication *) {}

boost::shared_ptr<Portfolio::IProjectType> CFrameworkComponent::MakeProjectType()
{
    return {};
}

// Runs after the project type and project signals are set up but before the libraries are
// registered, so an override cannot count on those libraries yet.
void CFrameworkComponent::InitExtras(SDK::IApplication *) {}

std::vector<SDK::ICommand *> CFrameworkComponent::MakeExtraCommands()
{
    return {};
}

std::unique_ptr<SQLClient::IProjectDBConnectionHandler> CFrameworkComponent::MakeDBConnectionHandler()
{
    return nullptr;
}

void CFrameworkComponent::ReleaseExtras() {}

} // namespace PluginLib
} // namespace TE
