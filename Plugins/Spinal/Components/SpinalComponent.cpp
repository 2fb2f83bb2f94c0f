/*
 * Assembles the plug-in's row and registers the one component built from it. The row ties together
 * the help, completion, tooltip, download and data loading parts. The completion data lives in the
 * document manager, and the loader reaches it through the component.
 */
#include "Components/SpinalComponent.h"

#include "Components/BJSLibraryDownloader.h"
#include "Components/BJSDynHelpHandler.h"
#include "JavaScript/JsHelpHandlers.h"
#include "Components/BJSACHandler.h"
#include "Components/BJSFunctionTTHandler.h"

namespace TE {
namespace Spinal {

using PluginLib::EJsHandlerKind;

// Backbone in JavaScript; switched only by its stored state and the Plugins Manager.
PluginLib::SJsPluginTraits SpinalTraits(CBJSComponent *component)
{
    PluginLib::SJsPluginTraits traits;
    traits.pluginName = L"Spinal Plugin";
    traits.className = L"CBJSComponent";
    traits.activateClassName = L"CBJSActivateHandler";
    traits.documentManagerClassName = L"CBJSDocumentManager";
    traits.settingsKey = L"Spinal";
    traits.description = L"Autocomplete for Spinal, Context and Dynamic Help";
    traits.icons.push_back({L":/Spinal/res/spinal.ico", L"spinal"});
    traits.sites.push_back({L"CGoToBJSSiteCmd", L"SpinalSiteAddress", L"https://spinaljs.org/"});
    traits.help.push_back(JavaScript::HelpRow<CBJSDynHelpHandler>());
    traits.documents.push_back(
        PluginLib::FrameworkCompletionRow<CBJSACHandler>(L"CBJSACHandler", component));
    traits.documents.push_back(PluginLib::FrameworkToolTipRow<CBJSFunctionTTHandler>(L"CBJSFunctionTTHandler", component));
    traits.downloader = [] { return std::make_unique<CBJSLibraryDownloader>(); };
    // GetItemsGetter casts the document manager to CBJSDocumentManager without a check, so the
    // class given here must stay that one or one derived from it.
    PluginLib::UseRowClasses<CBJSActivateHandler, CBJSDocumentManager>(traits);
    if (component) {
        // The loader only captures the pointer, because the row is built while the component is
        // still under construction; GetItemsGetter can be called only once the document manager
        // exists.
        traits.dataLoaders.push_back([component](SDK::IApplication *app) {
            component->GetItemsGetter().LoadData(app, component);
        });
    }
    return traits;
}

// The base is not constructed yet when SpinalTraits receives this, so that function may store the
// pointer but not call through it.
CBJSComponent::CBJSComponent()
    : CJsComponent(SpinalTraits(this))
{}

CBJSACItemsGetter &CBJSComponent::GetItemsGetter()
{
    // The row makes its document manager as CBJSDocumentManager.
    return static_cast<CBJSDocumentManager &>(GetDocumentManager()).GetItemsGetter();
}

namespace {
CBJSComponent s_component;
}

} // namespace Spinal
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Spinal::s_component)
