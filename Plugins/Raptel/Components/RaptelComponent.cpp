/*
 * Sets up the Raptel plug-in on top of the shared framework component: a table of names and paths
 * goes to the base class, and the overridden hooks add Volt, navigation, help and completion.
 * InitDocManager and InitExtras tie the members to the application, and ReleaseExtras undoes that.
 * Switching the edition reaches the document manager through AfterEditionOn and BeforeEditionOff,
 * while the manager's project signals travel the other way and switch the plug-in itself.
 */
#include "RaptelComponent.h"

#include "RaptelDynHelpHandler.h"
#include "VoltFileType.h"
#include "VoltGRDocFactory.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Raptel {

// Static, since the constructor hands the result to the base class before the members of this
// class exist.
PluginLib::SFrameworkTraits CRaptelComponent::Traits()
{
    PluginLib::SFrameworkTraits traits;
    traits.pluginName = L"Raptel";
    traits.className = L"CRaptelComponent";
    traits.settingsKey = L"Raptel";
    traits.iconResource = L":/res/raptel.ico";
    traits.iconKey = L"raptel";
    traits.menuTitle = L"Raptel";
    // Raptel creates no projects: the sub-menu holds the site command alone.
    traits.createCmdName = std::wstring();
    traits.goToCmdName = L"CGoToRaptelSiteCmd";
    traits.siteSettingSection = L"Raptel";
    traits.siteSettingName = L"SiteAddress";
    traits.defaultSite = L"https://www.raptel.io/";
    traits.trailingSeparator = true;
    traits.policy = PluginLib::EStatePolicy::Toggle;
    traits.editions = {
        {L"Raptel",
         L"CRaptelActivateHandler",
         L"Raptel",
         L"Autocomplete for Raptel, code highlighting for Volt",
         L"Raptel",
         L"Plugins/RaptelData/raptel_ac.xml",
         L"CRaptelDynHelpHandler"},
    };
    return traits;
}

CRaptelComponent::CRaptelComponent()
    : CFrameworkComponent(Traits())
{
    AddActivateHandler(std::make_unique<CRaptelActivateHandler>(this));
    // Both connections are scoped members declared after the document manager, so they are dropped
    // before the signals they listen to are destroyed.
    m_frameworkOpened
        = m_docManager.sigFrameworkProjectOpened.connect([this]() { OnFrameworkProjectOpened(); });
    m_frameworkClosed
        = m_docManager.sigFrameworkProjectClosed.connect([this]() { OnFrameworkProjectClosed(); });
}

std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> CRaptelComponent::MakeHelpHandlers()
{
    return {boost::make_shared<CRaptelDynHelpHandler>(GetApp())};
}

void CRaptelComponent::InitDocManager(SDK::IApplication *app)
{
    m_navigation.Init(app);
    m_docManager.Init(app);
}

void CRaptelComponent::AfterEditionOn(const std::wstring &)
{
    // The key is ignored because the traits list a single edition.
    m_docManager.Enable();
}

void CRaptelComponent::BeforeEditionOff(const std::wstring &)
{
    m_docManager.Disable();
}

CRaptelComponent::~CRaptelComponent() = default;

void CRaptelComponent::InitExtras(SDK::IApplication *app)
{
    SyntaxParser::IParserMaker *maker
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
              ->GetParserMaker();
    // The same m_regions goes to the document factory here and to the colour registration below,
    // so both must be given this one member.
    PluginLib::RegisterLanguage(app,
                                boost::make_shared<CVoltGRDocFactory>(app, m_regions, maker),
                                new CVoltFileType(L"raptel"),
                                L"Volt",
                                L"volt",
                                L"raptel");
    m_colors.Register(app,
                      m_regions,
                      L"Volt",
                      PluginLib::AppFilePath(app, L"Plugins/RaptelData/cp_volt.xml"),
                      true,
                      GetTraits().pluginName);
}

void CRaptelComponent::ReleaseExtras()
{
    m_navigation.Disconnect();
    m_docManager.Disconnect();
    m_colors.Release();
}

} // namespace Raptel
} // namespace TE

namespace {
// Constructed as the library loads, before an application is known; work that needs one belongs in
// the Init hooks, not in the constructor.
TE::Raptel::CRaptelComponent g_component;
}

TESSEL_PLUGIN_ENTRY(&g_component)
