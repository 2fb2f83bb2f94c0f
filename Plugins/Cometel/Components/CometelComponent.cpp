#include "Components/CometelComponent.h"

#include "PluginLib/JavaScript/JsHelpHandlers.h"

namespace TE {
namespace Cometel {

using PluginLib::EJsHandlerKind;
using PluginLib::ELibraryRule;
using PluginLib::EStoredOn;

PluginLib::SJsPluginSpec CometelSpec()
{
    PluginLib::SJsPluginSpec spec;
    spec.pluginName = L"Cometel Plugin";
    spec.className = L"CMJSComponent";
    spec.activateClassName = L"CMJSActivateHandler";
    spec.documentManagerClassName = L"CMJSDocumentManager";
    spec.settingsKey = L"Cometel";
    spec.description = L"Autocomplete for Cometel, Context and Dynamic Help";
    spec.icons.push_back({L":/Cometel/res/cometel.ico", L"cometel"});
    spec.sites.push_back({L"CGoToMJSSiteCmd", L"CometelSiteAddress", L"https://cometel.js.org/"});
    spec.help.push_back(JavaScript::HelpRow<JavaScript::CMJSDynHelpHandler>());
    spec.documents.push_back({L"CMJSACHandler", EJsHandlerKind::Completion, {}, {}});
    spec.documents.push_back({L"CMJSFunctionTTHandler", EJsHandlerKind::ToolTip, {}, {}});
    return spec;
}

CMJSComponent::CMJSComponent()
    : CJsComponent(CometelSpec())
{}

namespace {
CMJSComponent s_component;
}

} // namespace Cometel
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Cometel::s_component)
