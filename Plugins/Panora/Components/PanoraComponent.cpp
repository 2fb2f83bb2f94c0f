/*
 * Describes the plug-in to the JavaScript kit as one row of data and creates the static component
 * made from it. The row holds names, library rules and callbacks; the constructor passes it to
 * CJsComponent, and the callbacks run when the kit calls them. The completion and tooltip handlers
 * made there share the one store behind PanoraItems, which stays empty until the data loader has
 * run.
 */
#include "Components/PanoraComponent.h"

#include "Components/VJSLibraryDownloader.h"
#include "Components/VJSACHandler.h"
#include "Components/VJSACItemsGetter.h"
#include "Components/VJSFunctionTTHandler.h"
#include "Components/VJSMHtmlACHandler.h"

#include "PluginLib/JavaScript/JsHelpHandlers.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Panora {

using PluginLib::EJsHandlerKind;
using PluginLib::ELibraryRule;
using PluginLib::EStoredOn;

namespace {
// Declared ahead because the loader in PanoraTraits needs the component's address, while the
// component itself is defined further down, after the constructor that uses the row.
SDK::IPlugin *PanoraPlugin();
}

PluginLib::SJsPluginTraits PanoraTraits()
{
    PluginLib::SJsPluginTraits traits;
    traits.pluginName = L"Panora Plugin";
    traits.className = L"CVJSComponent";
    traits.activateClassName = L"CVJSActivateHandler";
    traits.documentManagerClassName = L"CVJSDocumentManager";
    traits.settingsKey = L"Panora";
    traits.description = L"Autocomplete for Panora, Context and Dynamic Help";
    traits.icons.push_back({L":/Panora/res/panora.ico", L"panora"});
    traits.projectLibraries = {L"vue.js", L"vue.min.js", L"vue"};
    traits.libraryRule = ELibraryRule::Exact;
    traits.libraryMatches = {L"vue.js", L"vue.min.js"};
    traits.sites.push_back({L"CGoToVJSSiteCmd", L"PanoraSiteAddress", L"https://panora.js.org/"});
    traits.help.push_back(JavaScript::HelpRow<JavaScript::CVJSDynHelpHandler>());
    // The first callback makes completion handlers and the second tooltip handlers; the one that
    // does not fit the kind is left empty.
    traits.documents.push_back(
        {L"CVJSACHandler",
         EJsHandlerKind::Completion,
         [](const SyntaxParser::GRDocumentPtr &document, SDK::IApplication *app) {
             return SyntaxParser::ACHandlerPtr(
                 boost::make_shared<CVJSACHandler>(PanoraItems(), document.get(), app));
         },
         {}});
    traits.documents.push_back(
        {L"CVJSMHtmlACHandler",
         EJsHandlerKind::Completion,
         [](const SyntaxParser::GRDocumentPtr &document, SDK::IApplication *app) {
             return SyntaxParser::ACHandlerPtr(
                 boost::make_shared<CVJSMHtmlACHandler>(PanoraItems(), document.get(), app));
         },
         {}});
    traits.documents.push_back(
        {L"CVJSFunctionTTHandler",
         EJsHandlerKind::ToolTip,
         {},
         [](const SyntaxParser::GRDocumentPtr &document, SDK::IApplication *) {
             return SyntaxParser::FunctionTTHandlerPtr(
                 boost::make_shared<CVJSFunctionTTHandler>(&PanoraItems(), document));
         }});
    traits.htmlLinterFlag = true;
    traits.downloader = [] { return std::make_unique<CVJSLibraryDownloader>(); };
    // PanoraPlugin is called inside the callback, at load time, because the row is built while
    // s_component is still being constructed.
    traits.dataLoaders.push_back(
        [](SDK::IApplication *app) { PanoraItems().Load(app, PanoraPlugin()); });
    return traits;
}

CVJSComponent::CVJSComponent()
    : CJsComponent(PanoraTraits())
{}

namespace {
CVJSComponent s_component;

SDK::IPlugin *PanoraPlugin()
{
    return &s_component;
}
} // namespace

} // namespace Panora
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Panora::s_component)
