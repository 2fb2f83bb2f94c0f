#include "MorwenComponent.h"

#include "BladeGRDocFactory.h"
#include "BladeKeywords.h"
#include "MorwenDynHelpHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Morwen {

namespace {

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
    // No "Create Project" until the plug-in creates projects.
    traits.policy = PluginLib::EStatePolicy::Toggle;
    traits.editions = {
        {kKey, L"CMorwenActivateHandler", L"Morwen",
         L"Autocomplete for Morwen Framework. Code highlighting for Blade", L"Morwen",
         L"Plugins/MorwenData/morwen_ac.xml", L"CMorwenDynHelpHandler"},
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

void CMorwenComponent::InitExtras(SDK::IApplication *app)
{
    LoadKeywords(app);
    SyntaxParser::IParserMaker *maker
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")->GetParserMaker();
    SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
        ->GetDocManager()
        ->AddFactory(boost::make_shared<CBladeGRDocFactory>(app, m_regions, maker));
    m_colors.Register(app, m_regions, L"Blade", PluginLib::AppFilePath(app, L"Plugins/MorwenData/cp_blade.xml"), true,
                      GetPluginName());
}

void CMorwenComponent::AfterEditionOn(const std::wstring &)
{
    if (Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(GetApp(), L"IPMComponent")->GetPortfolio())
        projects->SetCurrentLibrary(L"bootstrap.css");
}

std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> CMorwenComponent::MakeHelpHandlers()
{
    return {boost::make_shared<CMorwenDynHelpHandler>(GetApp())};
}

void CMorwenComponent::ReleaseExtras()
{
    m_colors.Release();
}

CMorwenActivateHandler::CMorwenActivateHandler(CMorwenComponent *owner)
    : CEditionActivateHandler(owner, kKey)
{}

} // namespace Morwen
} // namespace TE

namespace {
TE::Morwen::CMorwenComponent g_component;
}

TESSEL_PLUGIN_ENTRY(&g_component)
