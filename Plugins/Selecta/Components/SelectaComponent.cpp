/*
 * Describes the Selecta plug-in to the JavaScript kit as one filled-in row and registers a single
 * static component built from it. The constructor passes the row to the CJsComponent base, and the
 * entry macro receives that component's address. The row's completion, tooltip and loader
 * callbacks capture the component pointer and fetch its data holders when they run, so handlers
 * work on the data that the loaders put there.
 */
#include "Components/SelectaComponent.h"

#include "Components/JQLibraryDownloader.h"
#include "Components/JQACHandler.h"
#include "Components/JQFunctionTTHandler.h"
#include "Components/JQMHtmlACHandler.h"

#include "PluginLib/JavaScript/JsHelpHandlers.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Selecta {

using PluginLib::EJsHandlerKind;
using PluginLib::ELibraryRule;
using PluginLib::EStoredOn;

// Runs in the constructor's initializer list, before the component's base and its three holders
// exist. Only the pointer may be stored here; calling a getter's object outside a lambda would
// touch an unconstructed member.
PluginLib::SJsPluginTraits SelectaTraits(CJQComponent *component)
{
    PluginLib::SJsPluginTraits traits;
    traits.pluginName = L"Selecta Plugin";
    traits.className = L"CJQComponent";
    traits.activateClassName = L"CJQActivateHandler";
    traits.documentManagerClassName = L"CJQDocumentManager";
    traits.settingsKey = L"Selecta";
    traits.description
        = L"Wizard for installing; Autocomplete for Selecta library, Context and Dynamic Help";
    traits.icons.push_back({L":/Selecta/res/selecta.ico", L"selecta"});
    traits.icons.push_back({L":/Selecta/res/selectaui.ico", L"selectaui"});
    traits.storedOn = EStoredOn::UnlessNone;
    traits.projectLibraries = {L"selecta", L"selectaactive"};
    traits.libraryRule = ELibraryRule::Prefix;
    traits.libraryMatches = {L"selecta"};
    traits.announceOnSwitchOn = L"selectaactive";
    traits.sites.push_back({L"CGoToJQSiteCmd", L"SelectaSiteAddress", L"https://selecta.js.org/"});
    traits.sites.push_back(
        {L"CGoToJQMobileSiteCmd", L"SelectaMobileSiteAddress", L"https://mobile.selecta.js.org/"});
    traits.sites.push_back(
        {L"CGoToJQUISiteCmd", L"SelectaUISiteAddress", L"https://ui.selecta.js.org/"});
    traits.help.push_back(JavaScript::HelpRow<JavaScript::CJQDynHelpHandler>());
    traits.help.push_back(JavaScript::HelpRow<JavaScript::CJQUIDynHelpHandler>());
    traits.documents.push_back(
        {L"CJQACHandler",
         EJsHandlerKind::Completion,
         [component](const SyntaxParser::GRDocumentPtr &document, SDK::IApplication *app) {
             return SyntaxParser::ACHandlerPtr(boost::make_shared<CJQACHandler>(
                 &component->GetItemsGetter(), &component->GetUIItemsGetter(), document, app));
         },
         {}});
    traits.documents.push_back(
        {L"CJQMHtmlACHandler",
         EJsHandlerKind::Completion,
         [component](const SyntaxParser::GRDocumentPtr &document, SDK::IApplication *app) {
             return SyntaxParser::ACHandlerPtr(boost::make_shared<CJQMHtmlACHandler>(
                 &component->GetItemsGetter(), document, app));
         },
         {}});
    // A tooltip row leaves the third field empty and sets the fourth; the two completion rows
    // above do the reverse.
    traits.documents.push_back(
        {L"CJQFunctionTTHandler",
         EJsHandlerKind::ToolTip,
         {},
         [component](const SyntaxParser::GRDocumentPtr &document, SDK::IApplication *app) {
             return SyntaxParser::FunctionTTHandlerPtr(boost::make_shared<CJQFunctionTTHandler>(
                 app, &component->GetDescriptionKeeper(), document));
         }});
    traits.downloader = [] { return std::make_unique<CJQLibraryDownloader>(); };
    traits.dataLoaders.push_back(
        [component](SDK::IApplication *app) { component->GetItemsGetter().Load(app, component); });
    traits.dataLoaders.push_back(
        [component](SDK::IApplication *app) { component->GetDescriptionKeeper().Load(app); });
    // The UI loader also receives the description keeper and adds its own entries to it, so it
    // runs after the keeper's own load. A name described in both files then gives the core entry
    // first, the UI entry second.
    traits.dataLoaders.push_back([component](SDK::IApplication *app) {
        component->GetUIItemsGetter().Load(app, &component->GetDescriptionKeeper(), component);
    });
    return traits;
}

CJQComponent::CJQComponent()
    : CJsComponent(SelectaTraits(this))
{}

namespace {
CJQComponent s_component;
}

} // namespace Selecta
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Selecta::s_component)
