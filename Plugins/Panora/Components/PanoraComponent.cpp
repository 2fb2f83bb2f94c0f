#include "Components/PanoraComponent.h"

#include "PluginLib/JavaScript/JsHelpHandlers.h"

namespace TE {
namespace Panora {

using PluginLib::EJsHandlerKind;
using PluginLib::ELibraryRule;
using PluginLib::EStoredOn;

PluginLib::SJsPluginSpec PanoraSpec()
{
    PluginLib::SJsPluginSpec spec;
    spec.pluginName = L"Panora Plugin";
    spec.className = L"CVJSComponent";
    spec.activateClassName = L"CVJSActivateHandler";
    spec.documentManagerClassName = L"CVJSDocumentManager";
    spec.settingsKey = L"Panora";
    spec.description = L"Autocomplete for Panora, Context and Dynamic Help";
    spec.icons.push_back({L":/Panora/res/panora.ico", L"panora"});
    spec.projectLibraries = {L"vue.js", L"vue.min.js", L"vue"};
    spec.libraryRule = ELibraryRule::Exact;
    spec.libraryMatches = {L"vue.js", L"vue.min.js"};
    spec.sites.push_back({L"CGoToVJSSiteCmd", L"PanoraSiteAddress", L"https://panora.js.org/"});
    spec.help.push_back(JavaScript::HelpRow<JavaScript::CVJSDynHelpHandler>());
    spec.documents.push_back({L"CVJSACHandler", EJsHandlerKind::Completion, {}, {}});
    spec.documents.push_back({L"CVJSMHtmlACHandler", EJsHandlerKind::Completion, {}, {}});
    spec.documents.push_back({L"CVJSFunctionTTHandler", EJsHandlerKind::ToolTip, {}, {}});
    spec.htmlLinterFlag = true;
    return spec;
}

CVJSComponent::CVJSComponent()
    : CJsComponent(PanoraSpec())
{}

namespace {
CVJSComponent s_component;
}

} // namespace Panora
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Panora::s_component)
