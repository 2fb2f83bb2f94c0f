#include "Components/SpinalComponent.h"

#include "Components/BJSDynHelpHandler.h"
#include "JavaScript/JsHelpHandlers.h"

namespace TE {
namespace Spinal {

using PluginLib::EJsHandlerKind;

// Backbone in JavaScript; switched only by its stored state and the Plugins Manager.
PluginLib::SJsPluginTraits SpinalTraits()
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
    traits.documents.push_back({L"CBJSACHandler", EJsHandlerKind::Completion, {}, {}});
    traits.documents.push_back({L"CBJSFunctionTTHandler", EJsHandlerKind::ToolTip, {}, {}});
    PluginLib::UseRowClasses<CBJSActivateHandler, CBJSDocumentManager>(traits);
    return traits;
}

CBJSComponent::CBJSComponent()
    : CJsComponent(SpinalTraits())
{}

namespace {
CBJSComponent s_component;
}

} // namespace Spinal
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Spinal::s_component)
