#include "Components/SelectaComponent.h"

#include "PluginLib/JavaScript/JsHelpHandlers.h"

namespace TE {
namespace Selecta {

using PluginLib::EJsHandlerKind;
using PluginLib::ELibraryRule;
using PluginLib::EStoredOn;

PluginLib::SJsPluginSpec SelectaSpec()
{
    PluginLib::SJsPluginSpec spec;
    spec.pluginName = L"Selecta Plugin";
    spec.className = L"CJQComponent";
    spec.activateClassName = L"CJQActivateHandler";
    spec.documentManagerClassName = L"CJQDocumentManager";
    spec.settingsKey = L"Selecta";
    spec.description
        = L"Wizard for installing; Autocomplete for Selecta library, Context and Dynamic Help";
    spec.icons.push_back({L":/Selecta/res/selecta.ico", L"selecta"});
    spec.icons.push_back({L":/Selecta/res/selectaui.ico", L"selectaui"});
    spec.storedOn = EStoredOn::UnlessNone;
    spec.projectLibraries = {L"selecta", L"selectaactive"};
    spec.libraryRule = ELibraryRule::Prefix;
    spec.libraryMatches = {L"selecta"};
    spec.announceOnSwitchOn = L"selectaactive";
    spec.sites.push_back({L"CGoToJQSiteCmd", L"SelectaSiteAddress", L"https://selecta.js.org/"});
    spec.sites.push_back(
        {L"CGoToJQMobileSiteCmd", L"SelectaMobileSiteAddress", L"https://mobile.selecta.js.org/"});
    spec.sites.push_back(
        {L"CGoToJQUISiteCmd", L"SelectaUISiteAddress", L"https://ui.selecta.js.org/"});
    spec.help.push_back(JavaScript::HelpRow<JavaScript::CJQDynHelpHandler>());
    spec.help.push_back(JavaScript::HelpRow<JavaScript::CJQUIDynHelpHandler>());
    spec.documents.push_back({L"CJQACHandler", EJsHandlerKind::Completion, {}, {}});
    spec.documents.push_back({L"CJQMHtmlACHandler", EJsHandlerKind::Completion, {}, {}});
    spec.documents.push_back({L"CJQFunctionTTHandler", EJsHandlerKind::ToolTip, {}, {}});
    return spec;
}

CJQComponent::CJQComponent()
    : CJsComponent(SelectaSpec())
{}

namespace {
CJQComponent s_component;
}

} // namespace Selecta
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Selecta::s_component)
