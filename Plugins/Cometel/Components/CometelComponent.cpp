/*
 * Describes the Cometel plug-in as one row of traits and creates the single component built from
 * it. The row's callbacks are how the kit reaches the plug-in's data: one loads it, the others
 * make completion and tooltip handlers that work on the same items getter. Without a component the
 * row still lists both documents, but with no callbacks.
 */
#include "Components/CometelComponent.h"

#include "Components/MJSLibraryDownloader.h"
#include "Components/MJSACHandler.h"
#include "Components/MJSFunctionTTHandler.h"

#include "PluginLib/JavaScript/JsHelpHandlers.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Cometel {

using PluginLib::EJsHandlerKind;
using PluginLib::ELibraryRule;
using PluginLib::EStoredOn;

PluginLib::SJsPluginTraits CometelTraits(CMJSComponent *component)
{
    PluginLib::SJsPluginTraits traits;
    traits.pluginName = L"Cometel Plugin";
    traits.className = L"CMJSComponent";
    traits.activateClassName = L"CMJSActivateHandler";
    traits.documentManagerClassName = L"CMJSDocumentManager";
    traits.settingsKey = L"Cometel";
    traits.description = L"Autocomplete for Cometel, Context and Dynamic Help";
    traits.icons.push_back({L":/Cometel/res/cometel.ico", L"cometel"});
    traits.sites.push_back({L"CGoToMJSSiteCmd", L"CometelSiteAddress", L"https://cometel.js.org/"});
    traits.help.push_back(JavaScript::HelpRow<JavaScript::CMJSDynHelpHandler>());
    PluginLib::SJsDocumentRow completion{L"CMJSACHandler", EJsHandlerKind::Completion, {}, {}};
    if (component) {
        // The lambda keeps the bare component pointer and the handler a reference to its items
        // getter, so the component must outlive both.
        completion.completion = [component](const SyntaxParser::GRDocumentPtr &document,
                                            SDK::IApplication *app) -> SyntaxParser::ACHandlerPtr {
            return boost::make_shared<CMJSACHandler>(
                component->GetItemsGetter(), document.get(), app);
        };
        traits.dataLoaders.push_back([component](SDK::IApplication *app) {
            component->GetItemsGetter().Load(app, component);
        });
    }
    // push_back copies the row, so the callback has to be set before this line.
    traits.documents.push_back(completion);
    PluginLib::SJsDocumentRow tip{L"CMJSFunctionTTHandler", EJsHandlerKind::ToolTip, {}, {}};
    if (component) {
        tip.toolTip = [component](const SyntaxParser::GRDocumentPtr &document,
                                  SDK::IApplication *) -> SyntaxParser::FunctionTTHandlerPtr {
            return boost::make_shared<CMJSFunctionTTHandler>(&component->GetItemsGetter(),
                                                             document);
        };
    }
    traits.documents.push_back(tip);
    traits.downloader = [] { return std::make_unique<CMJSLibraryDownloader>(); };
    return traits;
}

// The base is constructed before m_items, so CometelTraits may only store the pointer at this
// point. GetItemsGetter is called inside the lambdas, which must not run until construction is
// complete.
CMJSComponent::CMJSComponent()
    : CJsComponent(CometelTraits(this))
{}

namespace {
// Static storage keeps the pointer captured by the callbacks valid until the program shuts down.
CMJSComponent s_component;
}

} // namespace Cometel
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Cometel::s_component)
