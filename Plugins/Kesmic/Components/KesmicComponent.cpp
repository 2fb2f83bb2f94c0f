/*
 * Plugs the Kesmic parts into the shared framework component. The constructor hands the base one
 * traits record and then registers an activate handler per edition; the rest are overrides that
 * create project type, help handlers, document manager, commands and connection handler on
 * request. The managers are members of the component, so what is created here may point back into
 * it.
 */
#include "KesmicComponent.h"

#include "KesmicDBConnectionHandler.h"
#include "KesmicDocManager.h"
#include "KesmicDynHelpHandler.h"
#include "KesmicProjectType.h"
#include "KesmicRelease.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Kesmic {

PluginLib::SFrameworkTraits CKesmicComponent::Traits()
{
    PluginLib::SFrameworkTraits traits;
    traits.pluginName = L"Kesmic Plugin";
    traits.className = L"CKesmicComponent";
    traits.settingsKey = L"Kesmic";
    traits.iconResource = L":/res/kesmic.ico";
    traits.iconKey = L"kesmic";
    traits.menuTitle = L"Kesmic";
    traits.createCmdName = L"CCreateKesmicProjectCmd";
    traits.goToCmdName = L"CGoToKesmicSiteCmd";
    traits.siteSettingSection = L"Kesmic";
    traits.siteSettingName = L"SiteAddress";
    traits.defaultSite = L"https://www.kesmic.org/";
    traits.policy = PluginLib::EStatePolicy::Editions;
    // The first name of each row is also the one its activate handler passes to its base class, so
    // the two must be changed together.
    traits.editions = {
        {L"Kesmic3", L"CKesmic3ActivateHandler", L"Kesmic 3",
         L"Wizard for installing; Autocomplete for Kesmic 3 Framework API, Context and Dynamic Help", L"Kesmic 3",
         L"Plugins/KesmicData/kesmic3_ac.xml", L"CKesmicDynHelpHandler3"},
        {L"Kesmic4", L"CKesmic4ActivateHandler", L"Kesmic 4",
         L"Wizard for installing; Autocomplete for Kesmic 4 Framework API, Context and Dynamic Help", L"Kesmic 4",
         L"Plugins/KesmicData/kesmic4_ac.xml", L"CKesmicDynHelpHandler4"},
    };
    return traits;
}

CKesmicComponent::CKesmicComponent()
    : CFrameworkComponent(Traits())
{
    AddActivateHandler(std::make_unique<CKesmic3ActivateHandler>(this));
    AddActivateHandler(std::make_unique<CKesmic4ActivateHandler>(this));
}

// Defined here because the header only forward-declares CKesmicDocManager, and destroying the
// unique_ptr needs the complete type.
CKesmicComponent::~CKesmicComponent() = default;

std::wstring CKesmicComponent::DetectEdition(const std::wstring &folder)
{
    // Called for its effect alone; the empty result names no edition.
    DetectKesmicRelease(folder);
    return std::wstring();
}

boost::shared_ptr<Portfolio::IProjectType> CKesmicComponent::MakeProjectType()
{
    auto type = boost::make_shared<CKesmicProjectType>();
    type->Init(GetApp());
    return type;
}

std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> CKesmicComponent::MakeHelpHandlers()
{
    return {boost::make_shared<CKesmicDynHelpHandler3>(GetApp()), boost::make_shared<CKesmicDynHelpHandler4>(GetApp())};
}

void CKesmicComponent::InitDocManager(SDK::IApplication *app)
{
    m_pDocManager = std::make_unique<CKesmicDocManager>(app, this);
}

void CKesmicComponent::InitExtras(SDK::IApplication *app)
{
    m_csManager.Init(app);
    m_moduleCreator.Init(app);
    m_componentWizard.Init(app);
}

std::vector<SDK::ICommand *> CKesmicComponent::MakeExtraCommands()
{
    // The commands keep pointers to members of this component, so they must not be used after it
    // is gone.
    return {new CKesmicModeuleCreatorCmd(&m_moduleCreator), new CKesmicComponentCreatorCmd(&m_componentWizard)};
}

std::unique_ptr<SQLClient::IProjectDBConnectionHandler> CKesmicComponent::MakeDBConnectionHandler()
{
    return std::make_unique<CKesmicDBConnectionHandler>(GetApp());
}

void CKesmicComponent::ReleaseExtras()
{
    m_csManager.Release();
    // Dropped here and not left to the destructor, which for the global object below runs only
    // when the module is unloaded.
    m_pDocManager.reset();
}

} // namespace Kesmic
} // namespace TE

namespace {
TE::Kesmic::CKesmicComponent g_component;
}

TESSEL_PLUGIN_ENTRY(&g_component)
