/*
 * Describes the whole plug-in in one traits row and builds the kit's component from it. The row
 * carries the texts, the help, completion and tooltip handlers, the project type and the folder
 * that marks an Angular project. The completion data lives in the document manager; the
 * component's getter reaches it there, and the loader in the row goes through that getter. One
 * static component is handed to the plug-in entry.
 */
#include "Components/FacetryComponent.h"
#include "Components/Project/ATSProjectType.h"

#include <boost/make_shared.hpp>

#include "Components/ATSDynHelpHandler.h"
#include "JavaScript/JsHelpHandlers.h"
#include "Components/ATSACHandler.h"
#include "Components/ATSFunctionTTHandler.h"

namespace TE {
namespace Facetry {

using PluginLib::EJsHandlerKind;

// Angular in JavaScript; switched on while a project holding "node_modules/@angular" is open.
PluginLib::SJsPluginTraits FacetryTraits(CATSComponent *component)
{
    PluginLib::SJsPluginTraits traits;
    traits.pluginName = L"Facetry Plugin";
    traits.className = L"CATSComponent";
    traits.activateClassName = L"CATSActivateHandler";
    traits.documentManagerClassName = L"CATSDocumentManager";
    traits.settingsKey = L"Facetry";
    traits.description = L"Autocomplete for Facetry, Context and Dynamic Help";
    traits.icons.push_back({L":/Facetry/res/facetor.ico", L"facetor"});
    traits.frameworkFolder = L"/node_modules/@angular";
    traits.sites.push_back({L"CGoToATSSiteCmd", L"FacetrySiteAddress", L"https://facetry.dev/"});
    traits.help.push_back(JavaScript::HelpRow<CATSDynHelpHandler>());
    traits.documents.push_back(
        PluginLib::FrameworkCompletionRow<CATSACHandler>(L"CATSACHandler", component));
    traits.documents.push_back(PluginLib::FrameworkToolTipRow<CATSFunctionTTHandler>(L"CATSFunctionTTHandler", component));
    traits.htmlLinterFlag = true;
    traits.projectType = [] {
        return boost::shared_ptr<PluginLib::CJsProjectType>(boost::make_shared<CATSProjectType>());
    };
    traits.createCommandName = L"CCreateATSProjectCmd";
    // GetItemsGetter casts the document manager to CATSDocumentManager without a check, so the
    // class named here has to stay that one or derive from it.
    PluginLib::UseRowClasses<CATSActivateHandler, CATSDocumentManager>(traits);
    if (component) {
        // Only the pointer is kept here: the row is built as the base constructor's argument,
        // before the component exists, so its methods must wait until the loader runs.
        traits.dataLoaders.push_back([component](SDK::IApplication *app) {
            component->GetItemsGetter().LoadData(app, component);
        });
    }
    return traits;
}

CATSComponent::CATSComponent()
    : CJsComponent(FacetryTraits(this))
{}

CATSACItemsGetter &CATSComponent::GetItemsGetter()
{
    // The row makes its document manager as CATSDocumentManager.
    return static_cast<CATSDocumentManager &>(GetDocumentManager()).GetItemsGetter();
}

namespace {
CATSComponent s_component;
}

} // namespace Facetry
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Facetry::s_component)
