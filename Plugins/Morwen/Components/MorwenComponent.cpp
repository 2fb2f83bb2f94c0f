/*
 * Assembles the plug-in from its traits, a single edition row, and connects its parts around one
 * facade store and one keyword list. Signals from the document manager about opened and closed
 * projects switch the edition, and the edition hooks pass the switch back to the manager as
 * Activate and Deactivate. The Blade factory and colours are registered in InitExtras, apart from
 * that switch. ReleaseExtras takes the parts down in a fixed order, signal connections first.
 */
#include "MorwenComponent.h"

#include "BladeGRDocFactory.h"
#include "BladeKeywords.h"
#include "MorwenDynHelpHandler.h"
#include "MorwenProjectType.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/TaskExecutor.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Morwen {

namespace {

// The settings, the edition row and the activate handler are all tied together by this key, so
// they must go on using the same one.
const wchar_t kKey[] = L"Morwen";

} // namespace

PluginLib::SFrameworkTraits CMorwenComponent::Traits()
{
    PluginLib::SFrameworkTraits traits;
    traits.pluginName = L"Morwen";
    traits.className = L"CMorwenComponent";
    traits.settingsKey = kKey;
    traits.iconResource = L":/res/morwen.ico";
    traits.iconKey = L"morwen";
    traits.menuTitle = L"Morwen";
    traits.goToCmdName = L"CGoToMorwenSiteCmd";
    traits.siteSettingSection = L"Morwen";
    traits.siteSettingName = L"SiteAddress";
    traits.defaultSite = L"https://www.morwen-php.org/";
    traits.trailingSeparator = true;
    traits.createCmdName = L"CCreateMorwenProjectCmd";
    traits.policy = PluginLib::EStatePolicy::Toggle;
    // The values are positional: their order has to follow the fields of the edition struct.
    traits.editions = {
        {kKey,
         L"CMorwenActivateHandler",
         L"Morwen",
         L"Autocomplete for Morwen Framework. Code highlighting for Blade",
         L"Morwen",
         L"Plugins/MorwenData/morwen_ac.xml",
         L"CMorwenDynHelpHandler"},
    };
    return traits;
}

CMorwenComponent::CMorwenComponent()
    : CFrameworkComponent(Traits())
{
    AddActivateHandler(std::make_unique<CMorwenActivateHandler>(this));
}

CMorwenComponent::~CMorwenComponent() = default;

void CMorwenComponent::OnFrameworkProjectOpened()
{
    if (!IsEditionActive())
        SetActive(true);
}

void CMorwenComponent::OnFrameworkProjectClosed()
{
    if (IsEditionActive())
        SetActive(false);
}

void CMorwenComponent::LoadKeywords(SDK::IApplication *app)
{
    ReadBladeKeywords(PluginLib::AppFilePath(app, L"Plugins/MorwenData/blade.xml"), m_aKeywords);
}

void CMorwenComponent::InitDocManager(SDK::IApplication *app)
{
    m_facades.ConnectResolver(app);
    // The manager keeps plain pointers to the store and the keyword list. Both are members
    // declared before it, so they are destroyed after it, and keywords loaded later are seen
    // without handing the list over again.
    m_pDocManager = std::make_unique<CMorwenDocManager>(app, &m_facades, &m_aKeywords, this);
    // A project that is no Morwen project, opened while the plug-in is off, is left alone.
    m_loader.Init(&m_facades, app, [this] {
        // Evaluated when the loader asks, not here. The null test matters in ReleaseExtras, where
        // the manager is gone before the loader is released.
        return m_pDocManager && (m_pDocManager->IsProject() || m_pDocManager->IsEnabled());
    });
    // The connections are scoped, so clearing the vector is enough to cut these lambdas, which
    // capture this.
    m_projectEvents.emplace_back(
        m_pDocManager->sigMorwenProjectOpened.connect([this] { OnFrameworkProjectOpened(); }));
    m_projectEvents.emplace_back(
        m_pDocManager->sigMorwenProjectClosed.connect([this] { OnFrameworkProjectClosed(); }));
}

void CMorwenComponent::BeforeEditionOff(const std::wstring &)
{
    if (m_pDocManager)
        m_pDocManager->Deactivate();
}

// The list can still be filled here although the method is const: the deferred load set in
// InitExtras runs through the manager and writes to m_aKeywords before the reference is returned.
const std::vector<std::wstring> &CMorwenComponent::GetKeywords() const
{
    if (m_pDocManager)
        m_pDocManager->EnsureKeywords();
    return m_aKeywords;
}

void CMorwenComponent::InitExtras(SDK::IApplication *app)
{
    // Deferring needs the manager, so InitDocManager has to run before this method; with no
    // manager the file is read at once.
    if (m_pDocManager)
        m_pDocManager->DeferKeywords([this, app] { LoadKeywords(app); });
    else
        LoadKeywords(app);
    SyntaxParser::IParserMaker *maker
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
              ->GetParserMaker();
    SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
        ->GetDocManager()
        ->AddFactory(boost::make_shared<CBladeGRDocFactory>(app, m_regions, maker));
    m_colors.Register(app,
                      m_regions,
                      L"Blade",
                      PluginLib::AppFilePath(app, L"Plugins/MorwenData/cp_blade.xml"),
                      true,
                      GetPluginName());
}

void CMorwenComponent::AfterEditionOn(const std::wstring &)
{
    // Without a portfolio the current library is left alone, but the documents are still equipped
    // below.
    if (Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(GetApp(), L"IPMComponent")->GetPortfolio())
        projects->SetCurrentLibrary(L"bootstrap.css");
    if (m_pDocManager)
        m_pDocManager->Activate();
}

boost::shared_ptr<Portfolio::IProjectType> CMorwenComponent::MakeProjectType()
{
    // The project type receives only a raw pointer, so the component owns the executor and must
    // keep it as long as the type may run commands.
    m_pExecutor = std::make_unique<PluginLib::CTaskExecutor>();
    m_pExecutor->Init(GetApp(), CMorwenProjectCreator::RunTimeoutMsecs);
    auto type = boost::make_shared<CMorwenProjectType>();
    type->Init(GetApp(), m_pExecutor.get());
    return type;
}

std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> CMorwenComponent::MakeHelpHandlers()
{
    return {boost::make_shared<CMorwenDynHelpHandler>(GetApp())};
}

void CMorwenComponent::ReleaseExtras()
{
    // With the connections cut first, no project signal reaches the component during the teardown.
    // The manager goes next, which makes the loader's condition false before the loader itself is
    // released.
    m_projectEvents.clear();
    m_pDocManager.reset();
    m_loader.Release();
    m_colors.Release();
    m_pExecutor.reset();
}

CMorwenActivateHandler::CMorwenActivateHandler(CMorwenComponent *owner)
    : CEditionActivateHandler(owner, kKey)
{}

} // namespace Morwen
} // namespace TE

namespace {
// Constructed with the module, when no application is at hand; that is why the constructor only
// sets the traits and the activate handler and the rest waits for the Init methods.
TE::Morwen::CMorwenComponent g_component;
}

TESSEL_PLUGIN_ENTRY(&g_component)
