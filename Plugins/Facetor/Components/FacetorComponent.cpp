/*
 * Describes the Facetor plug-in to the JavaScript kit and holds the data its handlers share.
 * FacetorTraits fills one row with names, library rules, handler factories and data loaders, and
 * CAJSComponent passes that row to its base class. The factories and loaders are lambdas that run
 * later and refer to the two data objects here, so every document's handlers read the same data.
 */
#include "Components/FacetorComponent.h"

#include "Components/AJSLibraryDownloader.h"
#include "Components/AJSACHandler.h"
#include "Components/AJSACItemsGetter.h"
#include "Components/AJSFunctionTTHandler.h"

#include "PluginLib/JavaScript/JsHelpHandlers.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Facetor {

using PluginLib::EJsHandlerKind;
using PluginLib::ELibraryRule;
using PluginLib::EStoredOn;

namespace {

// The data every document's handlers read, loaded once when the document manager
// starts: the completion data (with the markup data), then the API descriptions.
CAJSACItemsGetter s_items;
CAJSApiDescriptionKeeper s_descriptions;

// Declared early because a loader in FacetorTraits calls it, while the component it returns can
// only be defined further down.
SDK::IPlugin *Component();

} // namespace

CAJSACItemsGetter &FacetorItems()
{
    return s_items;
}

CAJSApiDescriptionKeeper &FacetorDescriptions()
{
    return s_descriptions;
}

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
    // A document row has two factory fields, and its kind decides which is filled: the completion
    // rows use the third field, the tooltip row the fourth.
    traits.documents.push_back(
        {L"CAJSACHandler",
         EJsHandlerKind::Completion,
         [](const SyntaxParser::GRDocumentPtr &document, SDK::IApplication *app) {
             return boost::make_shared<CAJSACHandler>(&s_items, document.get(), app);
         },
         {}});
    traits.documents.push_back(
        {L"CAJSMHtmlACHandler",
         EJsHandlerKind::Completion,
         [](const SyntaxParser::GRDocumentPtr &document, SDK::IApplication *app) {
             return boost::make_shared<CAJSMHtmlACHandler>(&s_items, document.get(), app);
         },
         {}});
    traits.documents.push_back(
        {L"CAJSFunctionTTHandler",
         EJsHandlerKind::ToolTip,
         {},
         [](const SyntaxParser::GRDocumentPtr &document, SDK::IApplication *) {
             return SyntaxParser::FunctionTTHandlerPtr(
                 boost::make_shared<CAJSFunctionTTHandler>(&s_descriptions, document));
         }});
    traits.editorDocumentNeeded = false;
    traits.downloader = [] { return std::make_unique<CAJSLibraryDownloader>(); };
    // The component is asked for when the loader runs. It can't be captured here, since this row
    // is built while s_component is still being constructed.
    traits.startDataLoaders.push_back(
        [](SDK::IApplication *app) { s_items.Load(app, Component()); });
    traits.dataLoaders.push_back([](SDK::IApplication *app) { s_descriptions.Load(app); });
    return traits;
}

CAJSComponent::CAJSComponent()
    : CJsComponent(FacetorTraits())
{}

namespace {
// Must stay below s_items and s_descriptions: objects in one file are constructed in order of
// definition and destroyed in reverse, so the data exists before the component and outlasts it.
CAJSComponent s_component;

SDK::IPlugin *Component()
{
    return &s_component;
}
} // namespace

} // namespace Facetor
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Facetor::s_component)
