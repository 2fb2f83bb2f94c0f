#include "Components/FacetorComponent.h"

#include "PluginLib/JavaScript/JsHelpHandlers.h"

namespace TE {
namespace Facetor {

using PluginLib::EJsHandlerKind;
using PluginLib::ELibraryRule;
using PluginLib::EStoredOn;

PluginLib::SJsPluginSpec FacetorSpec()
{
    PluginLib::SJsPluginSpec spec;
    spec.pluginName = L"Facetor Plugin";
    spec.className = L"CAJSComponent";
    spec.activateClassName = L"CAJSActivateHandler";
    spec.documentManagerClassName = L"CAJSDocumentManager";
    spec.settingsKey = L"Facetor";
    spec.description = L"Autocomplete for Facetor, Context and Dynamic Help";
    spec.icons.push_back({L":/Facetor/res/facetor.ico", L"facetor"});
    spec.projectLibraries = {L"angular.js", L"angular.min.js"};
    spec.libraryRule = ELibraryRule::Exact;
    spec.libraryMatches = {L"angular.js", L"angular.min.js"};
    spec.sites.push_back({L"CGoToAJSSiteCmd", L"FacetorSiteAddress", L"https://facetor.js.org/"});
    spec.separatorAfterSites = true;
    spec.help.push_back(JavaScript::HelpRow<JavaScript::CAJSDynHelpHandler>());
    spec.documents.push_back({L"CAJSACHandler", EJsHandlerKind::Completion, {}, {}});
    spec.documents.push_back({L"CAJSMHtmlACHandler", EJsHandlerKind::Completion, {}, {}});
    spec.documents.push_back({L"CAJSFunctionTTHandler", EJsHandlerKind::ToolTip, {}, {}});
    spec.editorDocumentNeeded = false;
    return spec;
}

CAJSComponent::CAJSComponent()
    : CJsComponent(FacetorSpec())
{}

namespace {
CAJSComponent s_component;
}

} // namespace Facetor
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Facetor::s_component)
