/*
 * Fills the row of names, handlers and loaders from which the JavaScript kit runs the plug-in, and
 * defines the one component made from it. The completion data sits in the document manager, so the
 * help and loading lambdas keep the component pointer and reach the data through it only when they
 * run, not while the row is being built.
 */
#include "Components/GlowenComponent.h"
#include "Components/Project/EJSProjectType.h"

#include <boost/make_shared.hpp>

#include "Components/EJSDynHelpHandler.h"
#include "JavaScript/JsHelpHandlers.h"
#include "Components/EJSACHandler.h"
#include "Components/EJSFunctionTTHandler.h"

namespace TE {
namespace Glowen {

using PluginLib::EJsHandlerKind;

// Ember in JavaScript; switched on while a project holding "node_modules/ember-cli" is open.
PluginLib::SJsPluginTraits GlowenTraits(CEJSComponent *component)
{
    PluginLib::SJsPluginTraits traits;
    traits.pluginName = L"Glowen Plugin";
    traits.className = L"CEJSComponent";
    traits.activateClassName = L"CEJSActivateHandler";
    traits.documentManagerClassName = L"CEJSDocumentManager";
    traits.settingsKey = L"Glowen";
    traits.description = L"Autocomplete for Glowen, Context and Dynamic Help";
    traits.icons.push_back({L":/Glowen/res/glowen.ico", L"glowen"});
    traits.frameworkFolder = L"/node_modules/ember-cli";
    traits.sites.push_back({L"CGoToEJSSiteCmd", L"GlowenSiteAddress", L"https://glowenjs.com/"});
    traits.help.push_back({CEJSDynHelpHandler::Row().className,
                           [component](SDK::IApplication *app) -> DynHelp::GuidepostHandlerPtr {
                               return boost::make_shared<CEJSDynHelpHandler>(
                                   component ? &component->GetItemsGetter() : nullptr, app);
                           }});
    traits.documents.push_back(
        PluginLib::FrameworkCompletionRow<CEJSACHandler>(L"CEJSACHandler", component));
    traits.documents.push_back(PluginLib::FrameworkToolTipRow<CEJSFunctionTTHandler>(L"CEJSFunctionTTHandler", component));
    traits.projectType = [] {
        return boost::shared_ptr<PluginLib::CJsProjectType>(boost::make_shared<CEJSProjectType>());
    };
    traits.createCommandName = L"CCreateEJSProjectCmd";
    PluginLib::UseRowClasses<CEJSActivateHandler, CEJSDocumentManager>(traits);
    // A row built without a component has no completion data to fill, so it carries no loader; its
    // names and texts can still be read.
    if (component) {
        traits.dataLoaders.push_back([component](SDK::IApplication *app) {
            component->GetItemsGetter().LoadData(app, component);
        });
    }
    return traits;
}

// The base class is not constructed yet when this is passed on, so GlowenTraits must only store
// the pointer; calling GetItemsGetter there would touch an object not yet built.
CEJSComponent::CEJSComponent()
    : CJsComponent(GlowenTraits(this))
{}

// The cast is unchecked: it holds only as long as UseRowClasses above names CEJSDocumentManager.
CEJSACItemsGetter &CEJSComponent::GetItemsGetter()
{
    // The row makes its document manager as CEJSDocumentManager.
    return static_cast<CEJSDocumentManager &>(GetDocumentManager()).GetItemsGetter();
}

namespace {
CEJSComponent s_component;
}

} // namespace Glowen
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Glowen::s_component)
