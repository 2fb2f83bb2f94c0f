#include "Components/FacetorComponent.h"

#include "Components/AJSLibraryDownloader.h"
#include "PluginLib/JavaScript/JsHelpHandlers.h"

namespace TE {
namespace Facetor {

using PluginLib::EJsHandlerKind;
using PluginLib::ELibraryRule;
using PluginLib::EStoredOn;

PluginLib::SJsPluginTraits FacetorTraits()
{
    PluginLib::SJsPluginTraits traits;
    traits.pluginName = L"Facetor Plugin";
    traits.className = L"CAJSComponent";
    traits.activateClassName = L"CAJSActivateHandler";
    traits.documentManagerClassName = L"CAJSDocumentManager";
    traits.settingsKey = L"Facetor";
    traits.description = L"Autocomplete for Facetor, Context and Dynamic Help";
    traits.icons.push_back({L":/Facetor/res/facetor.ico", L"facetor"});
    traits.projectLibraries = {L"angular.js", L"angular.min.js"};
    traits.libraryRule = ELibraryRule::Exact;
    traits.libraryMatches = {L"angular.js", L"angular.min.js"};
    traits.sites.push_back({L"CGoToAJSSiteCmd", L"FacetorSiteAddress", L"https://facetor.js.org/"});
    traits.separatorAfterSites = true;
    traits.help.push_back(JavaScript::HelpRow<JavaScript::CAJSDynHelpHandler>());
    traits.documents.push_back({L"CAJSACHandler", EJsHandlerKind::Completion, {}, {}});
    traits.documents.push_back({L"CAJSMHtmlACHandler", EJsHandlerKind::Completion, {}, {}});
    traits.documents.push_back({L"CAJSFunctionTTHandler", EJsHandlerKind::ToolTip, {}, {}});
    traits.editorDocumentNeeded = false;
    traits.downloader = [] { return std::make_unique<CAJSLibraryDownloader>(); };
    return traits;
}

CAJSComponent::CAJSComponent()
    : CJsComponent(FacetorTraits())
{}

namespace {
CAJSComponent s_component;
}

} // namespace Facetor
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Facetor::s_component)
