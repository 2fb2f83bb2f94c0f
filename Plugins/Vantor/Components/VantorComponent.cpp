/*
 * Keeps one of four version profiles active and wires the plug-in into the application.
 * InitComponent subscribes to menu and project events and registers the help handlers and
 * libraries switched off. Start-up, the activation rows and project opening then all go through
 * ActivateVersion, which switches the old version off before the new one on. m_sActiveVersion is
 * the shared state: the rows compare against it, and SaveState and LoadState carry it from one
 * session to the next.
 */
#include "Plugins/Vantor/Components/VantorComponent.h"

#include "Plugins/Vantor/Components/SiteVersion.h"
#include "Plugins/Vantor/Components/VantorDBConnector.h"
#include "Plugins/Vantor/Components/VantorDocComponentsManager.h"
#include "Plugins/Vantor/Components/VantorDynHelpHandler.h"
#include "Plugins/Vantor/Components/VantorFileType.h"
#include "Plugins/Vantor/Components/VantorModuleCreator.h"
#include "Plugins/Vantor/Components/VantorProjectTypes.h"
#include "Plugins/Vantor/Components/VantorMenuPathManager.h"

#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IGuidepost.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/IResourceManager.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/Trace.h"
#include "PluginLib/ComponentQuery.h"

#include <QDesktopServices>

#include <boost/make_shared.hpp>

namespace TE {
namespace Vantor {

namespace {

const wchar_t kSettingsPath[] = L"Plugins";
const wchar_t kSettingsName[] = L"Vantor";
const char kDefaultSite[] = "https://www.vantor.org/";

// One row per version, and the only place that ties number, library name, help handler and file
// together. The activation rows keep references into this table and the lookups return pointers
// into it, so it has to stay constant.
const SVantorVersion kVersions[] = {
    {6, L"Vantor6", L"CVantor6DynHelpHandler", L"Plugins/VantorData/vantor6_ac.xml"},
    {7, L"Vantor7", L"CVantor7DynHelpHandler", L"Plugins/VantorData/vantor7_ac.xml"},
    {8, L"Vantor8", L"CVantor8DynHelpHandler", L"Plugins/VantorData/vantor8_ac.xml"},
    {9, L"Vantor9", L"CVantor9DynHelpHandler", L"Plugins/VantorData/vantor9_ac.xml"},
};

// Each switching step goes to the lifecycle log, so that its order can be checked.
void TraceStep(const QString &step)
{
    TE::Base::Trace(QStringLiteral("Vantor: ") + step);
}

// Needs the parser component to be present; the callers test only the library manager it returns
// for null.
SyntaxParser::IACLibraries *Libraries(SDK::IApplication *app)
{
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
        ->GetACLibraries();
}

DynHelp::IGuidepostManager *HelpManager(SDK::IApplication *app)
{
    return SDK::QueryComponent<DynHelp::IGuidepostComponent>(app, L"IGuidepostComponent")
        ->GetGuidepostManager();
}

} // namespace

// The result points into the static table, so callers do not free it. An empty name matches no
// row, which is how a stored empty setting ends up as no active version.
const SVantorVersion *FindVersion(const std::wstring &name)
{
    for (const SVantorVersion &version : kVersions) {
        if (version.name == name)
            return &version;
    }
    return nullptr;
}

// The activation rows and the library loop dereference the result unchecked, which holds for 6 to
// 9 only; OnProjectOpened passes a detected number and tests for null.
const SVantorVersion *VersionOf(int number)
{
    for (const SVantorVersion &version : kVersions) {
        if (version.number == number)
            return &version;
    }
    return nullptr;
}

// --- the Plugins Manager's rows --------------------------------------------------------

CVantorActivateHandler::CVantorActivateHandler(CVantorComponent *owner, int version)
    : m_pOwner(owner)
    , m_version(*VersionOf(version))
{}

QIcon CVantorActivateHandler::GetIcon()
{
    return m_pOwner->GetIcon();
}

std::wstring CVantorActivateHandler::GetName()
{
    // The caption has a blank, as in "Vantor 7"; the name used for switching is "Vantor7", so the
    // two cannot be interchanged.
    return L"Vantor " + std::to_wstring(m_version.number);
}

std::wstring CVantorActivateHandler::GetDescription()
{
    const std::wstring &name = m_version.name;
    return L"Autocomplete and tooltips for " + name + L" module's hooks, forms and function theme; "
           + name
           + L" search for menu path and menu function; help on  API and hooks; powerfull wizard;";
}

bool CVantorActivateHandler::IsActive()
{
    // Asked of the owner on each call instead of being stored here, so switching one version on
    // makes the other rows inactive without notifying them.
    return m_pOwner->GetActiveVersion() == m_version.name;
}

void CVantorActivateHandler::Activate(bool on)
{
    if (on)
        m_pOwner->ActivateVersion(m_version.name);
    else
        m_pOwner->DeactivateVersion(m_version.name);
}

// --- the component ---------------------------------------------------------------------

CVantorComponent::CVantorComponent()
{
    // Created in the constructor, so GetActivateHandlers has its rows before an application is
    // attached.
    m_activateHandlers.push_back(std::make_unique<CVantor6ActivateHandler>(this));
    m_activateHandlers.push_back(std::make_unique<CVantor7ActivateHandler>(this));
    m_activateHandlers.push_back(std::make_unique<CVantor8ActivateHandler>(this));
    m_activateHandlers.push_back(std::make_unique<CVantor9ActivateHandler>(this));
}

// Defined here, where the classes that the header only declares ahead are complete; the unique_ptr
// members need that to delete their objects.
CVantorComponent::~CVantorComponent() = default;

void CVantorComponent::AttachApplication(SDK::IApplication *app)
{
    m_pApp = app;
    m_icon = QIcon(QStringLiteral(":/res/vantor.ico"));
    if (SDK::IResourceManager *resources = app->GetResourceManager()) {
        // Registered under the name that OnIconsChanged asks for and that the sub-menu's command
        // passes as well; change them together.
        resources->AddIcon(L"vantor", m_icon);
        // The connection is a scoped one: it ends when m_connections is destroyed, and the
        // lambda's use of this depends on that.
        m_connections.emplace_back(
            resources->sigIconsChanged.connect([this] { OnIconsChanged(); }));
    }
    // Module files are PHP; nothing else claims them.
    if (SDK::IDocManager *documents = app->GetDocManager())
        documents->RegisterFileType(new CVantorFileType);
}

void CVantorComponent::OnIconsChanged()
{
    if (m_pApp && m_pApp->GetResourceManager())
        m_icon = m_pApp->GetResourceManager()->GetIcon(L"vantor");
}

void CVantorComponent::InitComponent(SDK::IApplication *app)
{
    m_pApp = app;
    // Created before the project types below, which are given its raw pointer.
    m_pSiteThemes = std::make_unique<CSiteThemesList>();
    m_goToSymbol.Connect(app);
    if (SDK::IMainFrame *frame = app->GetMainFrame())
        m_connections.emplace_back(
            frame->sigFillMenu.connect([this](SDK::IMenu *menu) { BuildMenu(menu); }));
    // Its commands go into the sub-menu BuildMenu has just made.
    m_pMenuPaths = std::make_unique<CVantorMenuPathManager>(app, &m_menuKeeper);
    m_csLoaders.Init(app);
    // The loader works on the keeper through a raw pointer, the same keeper the menu path manager
    // got above, so loaded paths and the menu commands share one table.
    m_csLoaders.AddLoader(boost::make_shared<CVantorMenuPathCSLoader>(&m_menuKeeper));

    Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")->GetPortfolio();
    // Without a project manager the plug-in still works, but the version no longer follows the
    // opened project and the empty site type is not offered.
    if (projects) {
        m_connections.emplace_back(projects->sigProjectOpened.connect(
            [this](Portfolio::IPortfolio *project) { OnProjectOpened(project); }));
        m_connections.emplace_back(projects->sigProjectClosed.connect(
            [this](Portfolio::IPortfolio *project) { OnProjectClosed(project); }));
    }
    // After the subscriptions above: on a project event the version switches first.
    m_pDocComponents = std::make_unique<CVantorDocComponentsManager>(app, this);

    // The new-project kinds; the general new-project dialog offers the empty site only.
    auto emptySite = boost::make_shared<CVantorEmptySiteProjectType>();
    emptySite->Init(app, m_pSiteThemes.get());
    m_pEmptySiteType = emptySite;
    auto newSite = boost::make_shared<CVantorNewSiteProjectType>();
    newSite->Init(app, m_pSiteThemes.get());
    m_pNewSiteType = newSite;
    if (projects)
        projects->AddProjectType(m_pEmptySiteType);

    // The help handlers, parked until their version is switched on.
    if (DynHelp::IGuidepostManager *help = HelpManager(app)) {
        // Activation and parking later address these handlers by the helpHandler names in
        // kVersions, so a handler added here needs its row there.
        help->AddHandler(boost::make_shared<CVantor9DynHelpHandler>(app), false);
        help->AddHandler(boost::make_shared<CVantor8DynHelpHandler>(app), false);
        help->AddHandler(boost::make_shared<CVantor7DynHelpHandler>(app), false);
        help->AddHandler(boost::make_shared<CVantor6DynHelpHandler>(app), false);
    }

    // The libraries, registered switched off.
    if (SyntaxParser::IACLibraries *libraries = Libraries(app)) {
        // Folder and file are joined as they are, so the application path has to end with a
        // separator: the folder plus "Plugins/VantorData/vantor9_ac.xml" for version 9.
        const std::wstring folder = app->GetAppPath();
        for (int number = 9; number >= 6; --number) {
            const SVantorVersion &version = *VersionOf(number);
            // The library is registered under the version's name, the key that ActivateLibrary and
            // DeactivateLibrary use later.
            libraries->AddLibrary(version.name, folder + version.libraryFile);
        }
    }
}

void CVantorComponent::PostInitComponent(SDK::IApplication *app)
{
    PluginLib::RegisterDBConnectionHandler<CVantorDBConnector>(app);
}

void CVantorComponent::SaveState()
{
    // Stores the name, not the number; with no active version an empty string is written.
    if (m_pApp && m_pApp->GetRegistryManager())
        m_pApp->GetRegistryManager()->SetValue(kSettingsPath, kSettingsName, m_sActiveVersion);
}

void CVantorComponent::LoadState()
{
    std::wstring stored;
    if (m_pApp && m_pApp->GetRegistryManager())
        stored = m_pApp->GetRegistryManager()->GetValue(kSettingsPath, kSettingsName);
    // With no registry manager, or a stored name that is not in the table, this leaves no version
    // active.
    ActivateVersion(stored);
}

// The pointers stay owned by the component and are valid only as long as it lives.
std::vector<SDK::IPluginActivateHandler *> CVantorComponent::GetActivateHandlers()
{
    std::vector<SDK::IPluginActivateHandler *> handlers;
    for (const auto &handler : m_activateHandlers)
        handlers.push_back(handler.get());
    return handlers;
}

void CVantorComponent::BuildMenu(SDK::IMenu *menu)
{
    SDK::MenuItemPtr plugins = menu->GetMenuItem({L"Plug&ins"});
    // Without the Plugins menu nothing is added; the sub-menu is not placed elsewhere.
    if (!plugins)
        return;
    SDK::MenuItemPtr submenu
        = plugins->InsertSubMenu(new SDK::CEmptyCmd(L"Vantor", L"vantor", 0), -1);
    if (!submenu)
        return;
    // The two project types are read when the menu is filled, not when the signal is connected.
    // The fill has to come after InitComponent has created them, or the command receives null
    // pointers.
    SDK::ICommand *create = new CCreateVantorProjectCmd(m_pApp, {m_pEmptySiteType, m_pNewSiteType});
    submenu->InsertCommand(create, -1, 0);
    SDK::ICommand *module = new CCreateModuleCmd(m_pApp);
    submenu->InsertCommand(module, -1, 0);
    SDK::ICommand *site = new CGoToVantorSiteCmd(m_pApp);
    submenu->InsertCommand(site, -1, 0);
    submenu->InsertSeparator(-1);
}

CVantorEmptySiteProjectType *CVantorComponent::GetEmptySiteType() const
{
    // The downcast holds because InitComponent stores only this type in the member; a null pointer
    // stays null.
    return static_cast<CVantorEmptySiteProjectType *>(m_pEmptySiteType.get());
}

CVantorNewSiteProjectType *CVantorComponent::GetNewSiteType() const
{
    return static_cast<CVantorNewSiteProjectType *>(m_pNewSiteType.get());
}

void CVantorComponent::ActivateVersion(const std::wstring &name)
{
    // Also runs when the named version is already active, so activating it again is a full off and
    // on. The caller must not pass m_sActiveVersion itself, because it is cleared here before name
    // is looked up.
    if (!m_sActiveVersion.empty())
        DeactivateVersion(m_sActiveVersion);
    m_sActiveVersion.clear();
    const SVantorVersion *version = FindVersion(name);
    // The old version is already off at this point, so an unknown name ends with none active.
    if (!version || !m_pApp)
        return;
    if (SyntaxParser::IACLibraries *libraries = Libraries(m_pApp)) {
        libraries->ActivateLibrary(version->name, m_icon);
        TraceStep(QStringLiteral("library %1 on").arg(QString::fromStdWString(version->name)));
    }
    // Null until InitComponent has got as far as creating it; an earlier activation switches only
    // the library and the help handler.
    if (m_pDocComponents)
        m_pDocComponents->RegisterAll();
    if (DynHelp::IGuidepostManager *help = HelpManager(m_pApp)) {
        // RemoveHandler is the call used on the way on and RemoveHandler2 the one used on the way
        // off, as the trace texts tell; swapping them would reverse the help switching.
        help->RemoveHandler(version->helpHandler);
        TraceStep(
            QStringLiteral("help %1 active").arg(QString::fromStdWString(version->helpHandler)));
    }
    // Recorded last: while the steps above run, GetActiveVersion still answers an empty name, and
    // if one of them throws no version counts as active.
    m_sActiveVersion = version->name;
}

void CVantorComponent::DeactivateVersion(const std::wstring &name)
{
    // Runs before the name is looked up, so the document components are unregistered even for an
    // unknown name.
    if (m_pDocComponents)
        m_pDocComponents->UnregisterAll();
    const SVantorVersion *version = FindVersion(name);
    if (version && m_pApp) {
        if (SyntaxParser::IACLibraries *libraries = Libraries(m_pApp)) {
            libraries->DeactivateLibrary(version->name);
            TraceStep(QStringLiteral("library %1 off").arg(QString::fromStdWString(version->name)));
        }
        if (DynHelp::IGuidepostManager *help = HelpManager(m_pApp)) {
            help->RemoveHandler2(version->helpHandler);
            TraceStep(QStringLiteral("help %1 parked")
                          .arg(QString::fromStdWString(version->helpHandler)));
        }
    }
    // Has to stay last, because ActivateVersion and OnProjectClosed pass m_sActiveVersion by
    // reference as name; clearing it earlier would empty the name before the lookup.
    m_sActiveVersion.clear();
}

void CVantorComponent::OnProjectOpened(Portfolio::IPortfolio *project)
{
    const std::wstring folder = project ? project->GetProjectFolder() : std::wstring();
    // A project without a folder cannot be examined, so the current version stays as it is.
    if (folder.empty())
        return;
    // A detected 7 finds the row "Vantor7" and switches to it; a number outside the table leaves
    // the active version unchanged.
    const SVantorVersion *version = VersionOf(DetectSiteVersion(folder));
    if (version)
        ActivateVersion(version->name);
}

void CVantorComponent::OnProjectClosed(Portfolio::IPortfolio *)
{
    // No version stays active after a project closes, whether the project or the user had switched
    // it on.
    DeactivateVersion(m_sActiveVersion);
    m_sActiveVersion.clear();
}

// --- commands ----------------------------------------------------------------------------

CGoToVantorSiteCmd::CGoToVantorSiteCmd(SDK::IApplication *app)
    : CEmptyCmd(L"Go to " + GetAddress(app).host().toStdWString())
    , m_pApp(app)
{}

// Called once for the caption when the command is built and again on execution, so the address
// opened follows the setting as it is at that moment.
QUrl CGoToVantorSiteCmd::GetAddress(SDK::IApplication *app)
{
    try {
        SDK::ITERegistryManager *settings = app ? app->GetRegistryManager() : nullptr;
        if (settings) {
            const QUrl address(
                QString::fromStdWString(settings->GetValue(L"Vantor", L"SiteAddress")).trimmed());
            // The host must not be empty because the caption is made from it. A bare host name
            // without a scheme fails the test, as does an ftp address, and the default is used.
            if (address.isValid()
                && (address.scheme() == QLatin1String("http")
                    || address.scheme() == QLatin1String("https"))
                && !address.host().isEmpty())
                return address;
        }
    } catch (...) {
    }
    // Reached for a missing application, missing settings, a rejected address or an exception. The
    // constructor relies on this when BuildMenu creates the command, as a throw there would cut
    // the menu short.
    return QUrl(QLatin1String(kDefaultSite));
}

void CGoToVantorSiteCmd::Execute(int)
{
    QDesktopServices::openUrl(GetAddress(m_pApp));
}

} // namespace Vantor
} // namespace TE

namespace {
// Must stay in this file, below kVersions: objects of one file are initialized in order of
// definition, and the component's constructor already looks up the table's rows.
TE::Vantor::CVantorComponent g_component;
}

TESSEL_PLUGIN_ENTRY(&g_component)
