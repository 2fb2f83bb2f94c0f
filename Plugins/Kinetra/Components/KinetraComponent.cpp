/*
 * Describes the plug-in to the JavaScript kit as one traits row and exports the static component
 * built from it. The row carries names, factories and loaders; the kit calls the lambdas later,
 * and they reach the completion data through the component and its document manager. Without a
 * component the row still holds the names, but has no data loader.
 */
#include "Components/KinetraComponent.h"
#include "Components/Project/RJSProjectType.h"
#include "Components/RJSLibraryDownloader.h"

#include <boost/make_shared.hpp>

#include "Components/RJSDynHelpHandler.h"
#include "JavaScript/JsHelpHandlers.h"
#include "Components/RJSACHandler.h"
#include "Components/RJSFunctionTTHandler.h"

namespace TE {
namespace Kinetra {

using PluginLib::EJsHandlerKind;

// React in JavaScript; switched on while a project holding "node_modules/react" is open.
PluginLib::SJsPluginTraits KinetraTraits(CRJSComponent *component)
{
    PluginLib::SJsPluginTraits traits;
    traits.pluginName = L"Kinetra Plugin";
    traits.className = L"CRJSComponent";
    traits.activateClassName = L"CRJSActivateHandler";
    traits.documentManagerClassName = L"CRJSDocumentManager";
    traits.settingsKey = L"Kinetra";
    traits.description = L"Autocomplete for Kinetra, Context and Dynamic Help";
    traits.icons.push_back({L":/Kinetra/res/kinetra.ico", L"kinetra"});
    traits.frameworkFolder = L"/node_modules/react";
    traits.sites.push_back({L"CGoToRJSSiteCmd", L"KinetraSiteAddress", L"https://kinetra.dev/"});
    traits.help.push_back({CRJSDynHelpHandler::Row().className,
                           [component](SDK::IApplication *app) -> DynHelp::GuidepostHandlerPtr {
                               // Without a component the handler gets a null model and does no
                               // type lookup for dotted contexts.
                               return boost::make_shared<CRJSDynHelpHandler>(
                                   component ? &component->GetItemsGetter() : nullptr, app);
                           }});
    traits.documents.push_back(
        PluginLib::FrameworkCompletionRow<CRJSACHandler>(L"CRJSACHandler", component));
    traits.documents.push_back(PluginLib::FrameworkToolTipRow<CRJSFunctionTTHandler>(L"CRJSFunctionTTHandler", component));
    traits.projectType = [] {
        return boost::shared_ptr<PluginLib::CJsProjectType>(boost::make_shared<CRJSProjectType>());
    };
    traits.createCommandName = L"CCreateRJSProjectCmd";
    traits.downloader = [] { return std::make_unique<CRJSLibraryDownloader>(); };
    // GetItemsGetter relies on the document manager class named here.
    PluginLib::UseRowClasses<CRJSActivateHandler, CRJSDocumentManager>(traits);
    if (component) {
        traits.dataLoaders.push_back([component](SDK::IApplication *app) {
            component->GetItemsGetter().LoadData(app, component);
        });
    }
    return traits;
}

// The row is made before the base class exists, so KinetraTraits may keep this pointer but must
// not call through it yet.
CRJSComponent::CRJSComponent()
    : CJsComponent(KinetraTraits(this))
{}

// The cast is unchecked, and the reference belongs to the document manager, so it is valid only
// while that manager lives.
CRJSACItemsGetter &CRJSComponent::GetItemsGetter()
{
    // The row makes its document manager as CRJSDocumentManager.
    return static_cast<CRJSDocumentManager &>(GetDocumentManager()).GetItemsGetter();
}

namespace {
CRJSComponent s_component;
}

} // namespace Kinetra
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Kinetra::s_component)
