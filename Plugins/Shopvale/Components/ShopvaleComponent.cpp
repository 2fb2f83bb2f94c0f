/*
 * Defines the plug-in's single global component and hands it to the host through the entry macro.
 * Traits() supplies the names, the menu texts and the one edition, and the overrides add what is
 * particular to a store. The component owns the document manager and the task executor; the
 * manager follows the edition being switched on and off, and the executor serves the project type.
 */
#include "ShopvaleComponent.h"

#include "ShopvaleDocManager.h"
#include "ShopvaleDynHelpHandler.h"
#include "ShopvaleProjectType.h"

#include "PluginLib/TaskExecutor.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Shopvale {

PluginLib::SFrameworkTraits CShopvaleComponent::Traits()
{
    PluginLib::SFrameworkTraits traits;
    traits.pluginName = L"Shopvale Plugin";
    // The blank is part of the name the host knows the component by.
    traits.className = L" CShopvaleComponent";
    traits.settingsKey = L"Shopvale";
    traits.iconResource = L":/res/shopvale.ico";
    traits.iconKey = L"shopvale";
    traits.menuTitle = L"Shopvale";
    traits.createCmdName = L"CCreateShopvaleProjectCmd";
    traits.goToCmdName = L"CGoToShopvaleSiteCmd";
    traits.siteSettingSection = L"Shopvale";
    traits.siteSettingName = L"SiteAddress";
    traits.defaultSite = L"https://www.shopvale.com/";
    traits.trailingSeparator = true;
    traits.policy = PluginLib::EStatePolicy::Toggle;
    // The name "Shopvale" is also what CShopvaleActivateHandler passes to its base, and the last
    // entry equals the class name in the help handler's options, so change them together.
    traits.editions = {
        {L"Shopvale", L"CShopvaleActivateHandler", L"Shopvale", L"Autocomplete for Shopvale, Context and Dynamic Help",
         L"Shopvale", L"Plugins/ShopvaleData/shopvale_ac.xml", L"CShopvaleDynHelpHandler"},
    };
    return traits;
}

CShopvaleComponent::CShopvaleComponent()
    : CFrameworkComponent(Traits())
{
    AddActivateHandler(std::make_unique<CShopvaleActivateHandler>(this));
}

CShopvaleComponent::~CShopvaleComponent() = default;

bool CShopvaleComponent::IsSiteFolder(const std::wstring &folder)
{
    return CShopvaleDocManager::IsShopvaleStore(folder);
}

void CShopvaleComponent::AfterEditionOn(const std::wstring &)
{
    // The manager is null before InitDocManager and after ReleaseExtras; a switch at such a time
    // does nothing here.
    if (m_pDocManager)
        m_pDocManager->Enable();
}

void CShopvaleComponent::BeforeEditionOff(const std::wstring &)
{
    if (m_pDocManager)
        m_pDocManager->Disable();
}

std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> CShopvaleComponent::MakeHelpHandlers()
{
    return {boost::make_shared<CShopvaleDynHelpHandler>(GetApp())};
}

void CShopvaleComponent::InitDocManager(SDK::IApplication *app)
{
    m_pDocManager = std::make_unique<CShopvaleDocManager>(app, GetIcon());
}

boost::shared_ptr<Portfolio::IProjectType> CShopvaleComponent::MakeProjectType()
{
    m_pExecutor = std::make_unique<PluginLib::CTaskExecutor>();
    m_pExecutor->Init(GetApp(), InstallerTimeoutMsecs);
    auto type = boost::make_shared<CShopvaleProjectType>();
    // The type gets a plain pointer: the executor stays owned here and is gone after
    // ReleaseExtras.
    type->Init(GetApp(), m_pExecutor.get());
    return type;
}

void CShopvaleComponent::ReleaseExtras()
{
    // Destroying the manager emits sigGoing, which tells the handlers still held by documents to
    // forget it.
    m_pDocManager.reset();
    m_pExecutor.reset();
}

} // namespace Shopvale
} // namespace TE

namespace {
TE::Shopvale::CShopvaleComponent g_component;
}

TESSEL_PLUGIN_ENTRY(&g_component)
