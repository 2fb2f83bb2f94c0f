/*
 * Runs one plug-in from its row of traits: the constructor builds the parts, AttachApplication
 * supplies the application and the icons, and InitComponent starts the rest. The on/off state
 * lives in m_switch; the stored state, the user's row and the document manager's signals all lead
 * through it to Switch, which activates or parks the help handlers and attaches to or detaches
 * from the documents. m_bSwitching keeps signals raised during that step from starting another.
 * OnAppClosing releases what must not outlast the application.
 */
#include "JavaScript/JsComponent.h"

#include "ComponentQuery.h"
#include "Framework/FrameworkCommands.h"
#include "Interface/IApplication.h"
#include "Interface/IGuidepost.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IPortfolio.h"
#include "Interface/IResourceManager.h"
#include "Lib/Exceptions.h"

namespace TE {
namespace PluginLib {

namespace {
const wchar_t kSettingsSection[] = L"Plugins";
}

CJsActivateHandler::CJsActivateHandler(CJsComponent *owner)
    : m_pOwner(owner)
{}

QIcon CJsActivateHandler::GetIcon()
{
    return m_pOwner->GetIcon();
}

std::wstring CJsActivateHandler::GetName()
{
    return m_pOwner->GetTraits().settingsKey;
}

std::wstring CJsActivateHandler::GetDescription()
{
    return m_pOwner->GetTraits().description;
}

bool CJsActivateHandler::IsActive()
{
    return m_pOwner->IsOn();
}

void CJsActivateHandler::Activate(bool)
{
    m_pOwner->SwitchState();
}

std::wstring CJsActivateHandler::GetClassName() const
{
    return m_pOwner->GetTraits().activateClassName;
}

// Members are initialized in their order of declaration, m_traits first; the later ones must read
// m_traits, because the parameter has been moved from. A missing document manager factory gives
// the standard manager, a missing downloader factory leaves the pointer null.
CJsComponent::CJsComponent(SJsPluginTraits traits)
    : m_traits(std::move(traits))
    , m_switch(m_traits.settingsKey, m_traits.storedOn)
    , m_documents(m_traits.documentManager ? m_traits.documentManager(m_traits)
                                           : std::make_unique<CJsDocumentManager>(m_traits))
    , m_downloader(m_traits.downloader ? m_traits.downloader() : nullptr)
{
    // One holder for each icon row, in the same order: AttachApplication and GetIconOf use one
    // index for both lists.
    for (size_t i = 0; i < m_traits.icons.size(); ++i)
        m_icons.push_back(std::make_unique<CPluginIcon>());
    m_activateHandlers.push_back(m_traits.activateHandler
                                     ? m_traits.activateHandler(this)
                                     : std::make_unique<CJsActivateHandler>(this));
    if (m_traits.libraryRule != ELibraryRule::Never)
        m_libraryConnection = m_documents->sigLibraryFound.connect([this] { OnLibraryFound(); });
    if (!m_traits.frameworkFolder.empty()) {
        m_frameworkFoundConnection
            = m_documents->FrameworkFound.connect([this] { OnFrameworkFound(); });
        m_frameworkGoneConnection
            = m_documents->FrameworkGone.connect([this] { OnFrameworkGone(); });
    }
}

// Members go in reverse order of declaration, so the scoped connections are cut before the
// document manager whose signals they listen to.
CJsComponent::~CJsComponent() = default;

void CJsComponent::AttachApplication(SDK::IApplication *app)
{
    m_pApp = app;
    for (size_t i = 0; i < m_traits.icons.size(); ++i)
        m_icons[i]->Attach(app, m_traits.icons[i].resource, m_traits.icons[i].key);
    if (app)
        m_closingConnection = app->sigAppClosing.connect([this] { OnAppClosing(); });
}

void CJsComponent::OnAppClosing()
{
    // The component is static: its destructor runs after the application's parts are
    // gone, so it lets go of them now.
    m_menuConnection.disconnect();
    // This runs inside the slot the connection belongs to; Boost.Signals2 lets a slot disconnect
    // itself while it runs.
    m_closingConnection.disconnect();
    m_documents->Release();
    for (const auto &icon : m_icons)
        icon->Release();
    // The project model and the menu may hold the type longer: it lets go of its
    // picture and of the runner, which goes now.
    if (m_pProjectType) {
        m_pProjectType->DropRunner();
        m_pProjectType->ReleaseResources();
    }
    m_runner.reset();
}

// The order matters: m_pApp is set first because HelpManager reads it, and the runner is
// initialized before the project type that receives it.
void CJsComponent::InitComponent(SDK::IApplication *app)
{
    m_pApp = app;
    if (SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr)
        m_menuConnection = frame->sigFillMenu.connect([this](SDK::IMenu *menu) { FillMenu(menu); });
    if (!m_traits.help.empty()) {
        DynHelp::IGuidepostManager *help = HelpManager();
        for (const SJsHelpRow &row : m_traits.help) {
            if (!help || !row.make)
                continue;
            if (DynHelp::GuidepostHandlerPtr handler = row.make(app))
                help->AddHandler(handler, false);
        }
    }
    m_documents->Init(app);
    if (m_traits.projectType) {
        m_runner = std::make_unique<CTaskExecutor>();
        m_runner->Init(app, kToolTimeoutMsecs);
        m_pProjectType = m_traits.projectType();
        m_pProjectType->Init(app, m_runner.get());
        // Stays null when the query throws; the project type is then kept but not registered.
        Portfolio::IPortfolio *projects = nullptr;
        try {
            projects = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")
                           ->GetPortfolio();
        } catch (const Base::CException &) {
            // A host without the project model offers no new projects.
        }
        if (projects)
            projects->AddProjectType(m_pProjectType);
    }
    if (m_downloader)
        m_downloader->Init(app);
}

QIcon CJsComponent::GetIcon()
{
    return m_icons.empty() ? QIcon() : m_icons.front()->Get();
}

// Remembers the state before loading, so that the announcement is made on a change from off to on
// and not when the plug-in was on already.
void CJsComponent::LoadState()
{
    const bool was = IsOn();
    m_switch.Load(m_pApp, [this](bool on) { Switch(on); });
    if (IsOn() && !was)
        Announce();
}

// The pointers stay owned by the component; callers must not delete them.
std::vector<SDK::IPluginActivateHandler *> CJsComponent::GetActivateHandlers()
{
    std::vector<SDK::IPluginActivateHandler *> handlers;
    for (const auto &handler : m_activateHandlers)
        handlers.push_back(handler.get());
    return handlers;
}

// Announce comes after Toggle has returned, as the announcement can come back through
// OnLibraryFound, which must find the plug-in on and do nothing. Switching off announces nothing.
void CJsComponent::SwitchState()
{
    m_switch.Toggle([this](bool on) { Switch(on); });
    if (IsOn())
        Announce();
}

void CJsComponent::OnLibraryFound()
{
    // A library announced while the plug-in is switching (its own announcement, or one
    // a listener makes meanwhile) finds the switching under way.
    if (!IsOn() && !m_bSwitching)
        SwitchState();
}

void CJsComponent::OnFrameworkFound()
{
    if (!IsOn() && !m_bSwitching)
        SwitchState();
}

// A plug-in the user switched on by hand goes off here as well, since the state does not record
// what switched it on.
void CJsComponent::OnFrameworkGone()
{
    if (IsOn() && !m_bSwitching)
        SwitchState();
}

void CJsComponent::Announce()
{
    // Made once the plug-in is on, so that its own announcement finds it on.
    if (m_traits.announceOnSwitchOn.empty())
        return;
    if (Portfolio::IPortfolio *project
        = SDK::QueryComponent<Portfolio::IPMComponent>(m_pApp, L"IPMComponent")->GetPortfolio())
        project->SetCurrentLibrary(m_traits.announceOnSwitchOn);
}

DynHelp::IGuidepostManager *CJsComponent::HelpManager() const
{
    return SDK::QueryComponent<DynHelp::IGuidepostComponent>(m_pApp, L"IGuidepostComponent")
        ->GetGuidepostManager();
}

// Does the work of a change but leaves the state itself to m_switch, which gets this as a callback
// from LoadState and SwitchState.
void CJsComponent::Switch(bool on)
{
    m_bSwitching = true;
    // Clears the flag on every way out, exceptions included. Left set, it would make the library
    // and framework signals be ignored from then on.
    struct SDone
    {
        bool &flag;
        ~SDone() { flag = false; }
    } done{m_bSwitching};
    if (!m_traits.help.empty()) {
        if (DynHelp::IGuidepostManager *help = HelpManager()) {
            // The help manager's way to make a parked handler active, and to park it.
            for (const SJsHelpRow &row : m_traits.help) {
                if (on)
                    help->RemoveHandler(row.className);
                else
                    help->RemoveHandler2(row.className);
            }
        }
    }
    if (on)
        m_documents->AttachToAllDocuments();
    else
        m_documents->DetachFromAllDocuments();
}

// Builds the sub-menu anew on each signal from what exists at that moment: without a project type
// or a downloader its command is left out. Entries are appended, so the order of insertion here is
// the order shown.
void CJsComponent::FillMenu(SDK::IMenu *menu)
{
    if (!menu)
        return;
    SDK::MenuItemPtr plugins = menu->GetMenuItem({L"Plug&ins"});
    if (!plugins)
        return;
    const std::wstring iconKey
        = m_traits.icons.empty() ? std::wstring() : m_traits.icons.front().key;
    SDK::MenuItemPtr submenu
        = plugins->InsertSubMenu(new SDK::CEmptyCmd(m_traits.settingsKey, iconKey, 0), -1);
    if (!submenu)
        return;
    if (m_pProjectType) {
        SDK::ICommand *create
            = new CCreateProjectCmd(m_pApp, {m_pProjectType}, m_traits.createCommandName);
        submenu->InsertCommand(create, -1, 0);
    }
    if (m_downloader) {
        SDK::ICommand *download = m_downloader->MakeCommand();
        submenu->InsertCommand(download, -1, 0);
    }
    for (const SJsSiteRow &site : m_traits.sites) {
        SDK::ICommand *command = new CGoToSiteCmd(GetSiteAddress(site), site.commandName);
        submenu->InsertCommand(command, -1, 0);
    }
    if (m_traits.separatorAfterSites)
        submenu->InsertSeparator(-1);
}

void CJsComponent::OnIconsChanged()
{
    for (const auto &icon : m_icons)
        icon->Reload();
}

QIcon CJsComponent::GetIconOf(const std::wstring &key) const
{
    // The index found in the traits picks the holder with the same index; with a repeated key the
    // first row wins.
    for (size_t i = 0; i < m_traits.icons.size(); ++i) {
        if (m_traits.icons[i].key == key)
            return m_icons[i]->Get();
    }
    return QIcon();
}

QIcon CJsComponent::GetRegisteredIcon(const std::wstring &key) const
{
    SDK::IResourceManager *resources = m_pApp ? m_pApp->GetResourceManager() : nullptr;
    return resources ? resources->GetIcon(key) : QIcon();
}

bool CJsComponent::IsPluginActive(const std::wstring &displayName) const
{
    SDK::IPlugin *plugin = m_pApp ? m_pApp->GetPlugin(displayName) : nullptr;
    if (!plugin)
        return false;
    // One active row is enough: a plug-in with several rows counts as active while any of them is
    // on.
    for (SDK::IPluginActivateHandler *handler : plugin->GetActivateHandlers()) {
        if (handler && handler->IsActive())
            return true;
    }
    return false;
}

QUrl CJsComponent::GetSiteAddress(const SJsSiteRow &site) const
{
    return CGoToSiteCmd::ReadAddress(
        m_pApp, kSettingsSection, site.settingName, site.defaultAddress);
}

} // namespace PluginLib
} // namespace TE
