/*
 * Describes the plug-in to its framework base class as a table of names and files, then fills in
 * the base's hooks with the parts only this plug-in has: help handlers, project type, database
 * connection and document manager. The constructor only passes the traits and adds the two edition
 * rows; whatever needs the application is made later in a hook. Switching an edition reaches the
 * document manager through AfterLibraryOn and BeforeEditionOff.
 */
#include "CIComponent.h"

#include "CIDBConnectionHandler.h"
#include "CIDocManager.h"
#include "CIDynHelpHandler.h"
#include "CIProjectType.h"
#include "CIVersion.h"

#include "Interface/IGuidepost.h"
#include "Interface/IPortfolio.h"
#include "Interface/IProjectDBConnection.h"
#include "Lib/Trace.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Flintor {

// Static because the constructor calls it for the base's argument, before this object's own
// members exist. The edition keys "Flintor3" and "Flintor4" are repeated in DetectEdition and in
// the two activate handlers, so a changed key has to change in all three places.
PluginLib::SFrameworkTraits CCIComponent::Traits()
{
    PluginLib::SFrameworkTraits traits;
    traits.pluginName = L"Flintor Plugin";
    traits.className = L"CCIComponent";
    traits.settingsKey = L"Flintor";
    traits.iconResource = L":/res/flintor.ico";
    traits.iconKey = L"flintor";
    traits.menuTitle = L"Flintor";
    traits.createCmdName = L"CCreateCIProjectCmd";
    traits.goToCmdName = L"CGoToCISiteCmd";
    traits.siteSettingSection = L"Flintor";
    traits.siteSettingName = L"SiteAddress";
    traits.defaultSite = L"https://www.flintor.org/";
    traits.trailingSeparator = true;
    traits.policy = PluginLib::EStatePolicy::Editions;
    traits.editions = {
        {L"Flintor3", L"CCI3ActivateHandler", L"Flintor 3",
         L"Wizard for installing; Autocomplete for Flintor 3 framework, Context and Dynamic Help", L"Flintor3",
         L"Plugins/FlintorData/flintor_ac.xml", L"CCI3DynHelpHandler"},
        {L"Flintor4", L"CCI4ActivateHandler", L"Flintor 4",
         L"Wizard for installing; Autocomplete for Flintor 4 framework, Context and Dynamic Help", L"Flintor4",
         L"Plugins/FlintorData/flintor4_ac.xml", L"CCI4DynHelpHandler"},
    };
    return traits;
}

CCIComponent::CCIComponent()
    : CFrameworkComponent(Traits())
{
    AddActivateHandler(std::make_unique<CCI3ActivateHandler>(this));
    AddActivateHandler(std::make_unique<CCI4ActivateHandler>(this));
}

// Defined here, where CCIDocManager is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
CCIComponent::~CCIComponent() = default;

std::wstring CCIComponent::DetectEdition(const std::wstring &folder)
{
    switch (DetectFlintorVersion(folder)) {
    case 3:
        return L"Flintor3";
    case 4:
        return L"Flintor4";
    default:
        return std::wstring();
    }
}

// The document manager's switches go to the lifecycle log beside the edition's steps.
void CCIComponent::AfterLibraryOn(const std::wstring &)
{
    // There is no manager until InitDocManager has run, nor after ReleaseExtras, and a switch at
    // such a time passes it by.
    if (!m_pDocManager)
        return;
    m_pDocManager->Enable();
    TE::Base::Trace(QStringLiteral("Flintor: documents on"));
}

void CCIComponent::BeforeEditionOff(const std::wstring &)
{
    if (!m_pDocManager)
        return;
    m_pDocManager->Disable();
    TE::Base::Trace(QStringLiteral("Flintor: documents off"));
}

std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> CCIComponent::MakeHelpHandlers()
{
    return {boost::make_shared<CCI3DynHelpHandler>(GetApp()), boost::make_shared<CCI4DynHelpHandler>(GetApp())};
}

void CCIComponent::InitDocManager(SDK::IApplication *app)
{
    m_pDocManager = std::make_unique<CCIDocManager>(app, this);
}

boost::shared_ptr<Portfolio::IProjectType> CCIComponent::MakeProjectType()
{
    auto type = boost::make_shared<CCIProjectType>();
    type->Init(GetApp());
    return type;
}

std::unique_ptr<SQLClient::IProjectDBConnectionHandler> CCIComponent::MakeDBConnectionHandler()
{
    return std::make_unique<CCIDBConnectionHandler>(GetApp());
}

void CCIComponent::ReleaseExtras()
{
    m_pDocManager.reset();
}

} // namespace Flintor
} // namespace TE

namespace {
// Built during static initialisation, when the plug-in is loaded, so the constructor must not
// count on an application being there.
TE::Flintor::CCIComponent g_component;
}

TESSEL_PLUGIN_ENTRY(&g_component)
