#pragma once
// One JavaScript library plug-in as a row: its names, icons, how its stored state reads,
// the libraries it stands for, its menu, its help handlers, the handlers it gives every
// parsed document and its downloader. The plug-in folders hold only their row; the kit
// (CJsComponent, CJsDocumentManager) does the work.

#include "Interface/IACManager.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IGuidepost.h"
#include "Interface/IParserComponent.h"
#include "Language/PluginSwitch.h"

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

class CJsActivateHandler;
class CJsComponent;
class CJsDocumentManager;
class CJsLibraryDownloader;
class CJsProjectType;
struct SJsPluginTraits;

// An icon of the plug-in's resources, registered under its key.
struct SJsIconRow
{
    std::wstring resource; // ":/Selecta/res/selecta.ico"
    std::wstring key;      // "selecta"
};

// A "Go to ..." command of the sub-menu: its identity, the setting below "Plugins" that
// may hold another address, and the default address.
struct SJsSiteRow
{
    std::wstring commandName;
    std::wstring settingName;
    std::wstring defaultAddress;
};

// A help handler registered parked at initialisation and made active while the plug-in
// is on; className is the name the help manager moves it by.
struct SJsHelpRow
{
    std::wstring className;
    std::function<DynHelp::GuidepostHandlerPtr(SDK::IApplication *)> make;
};

// Where a per-document handler goes: the document's "IACManager" or its
// "IFunctionHelpTTManager".
enum class EJsHandlerKind { Completion, ToolTip };

// A handler every parsed document gets while the plug-in is on, taken out by className.
// The maker of the row's kind builds it; a row without a maker is still taken out by
// name.
struct SJsDocumentRow
{
    std::wstring className;
    EJsHandlerKind kind = EJsHandlerKind::Completion;
    std::function<SyntaxParser::ACHandlerPtr(const SyntaxParser::GRDocumentPtr &,
                                             SDK::IApplication *)>
        completion;
    std::function<SyntaxParser::FunctionTTHandlerPtr(const SyntaxParser::GRDocumentPtr &,
                                                     SDK::IApplication *)>
        toolTip;
};

// Which announced current library switches the plug-in on.
enum class ELibraryRule {
    Never,  // the plug-in does not follow the project's libraries
    Prefix, // a name that begins with one of the names (case-sensitive)
    Exact   // exactly one of the names
};

struct SJsPluginTraits
{
    std::wstring pluginName;               // "Selecta Plugin"
    std::wstring className;                // "CJQComponent"
    std::wstring activateClassName;        // "CJQActivateHandler"
    std::wstring documentManagerClassName; // "CJQDocumentManager"
    std::wstring settingsKey; // "Selecta": the row's name, the state's key, the menu title
    std::wstring description; // the Plugins Manager row's description
    // The plug-in's icon first, then any others it registers.
    std::vector<SJsIconRow> icons;
    // How "Plugins"/settingsKey reads as on.
    EStoredOn storedOn = EStoredOn::Active;

    // Libraries registered with the project model; the rule and its names for
    // announcements; the library announced when switched on (empty: none).
    std::vector<std::wstring> projectLibraries;
    ELibraryRule libraryRule = ELibraryRule::Never;
    std::vector<std::wstring> libraryMatches;
    std::wstring announceOnSwitchOn;
    // The framework's package folder after the project folder ("/node_modules/react"):
    // opening a project that holds it as a directory switches the plug-in on, closing
    // that project switches it off. Empty: projects do not switch the plug-in.
    std::wstring frameworkFolder;

    // Sub-menu below "Plug&ins": the site commands in order, then a separator when asked.
    std::vector<SJsSiteRow> sites;
    bool separatorAfterSites = false;

    // Help handlers in the order they are registered and switched.
    std::vector<SJsHelpRow> help;

    // Per-document handlers, in the order they are added; documents without an editor
    // document behind them get none unless editorDocumentNeeded is false.
    std::vector<SJsDocumentRow> documents;
    bool editorDocumentNeeded = true;
    // The HTML checker's relaxed attribute names ("v-on:click", ":title") while on.
    bool htmlLinterFlag = false;
    // Data the plug-in's handlers read, loaded once the plug-in is on: after the window
    // shows, or when the first document takes the handlers if that comes sooner.
    std::vector<std::function<void(SDK::IApplication *)>> dataLoaders;
    // Data that also tells other components something while the plug-in is off (names
    // for the HTML checker): loaded after the window shows whatever the state, before
    // dataLoaders.
    std::vector<std::function<void(SDK::IApplication *)>> startDataLoaders;

    // The plug-in's download wizard, made with the component; its command comes first
    // in the sub-menu, after "Create Project" where there is one. None: no download
    // command.
    std::function<std::unique_ptr<CJsLibraryDownloader>()> downloader;

    // The plug-in's project type, made at initialisation with the plug-in's runner of
    // the framework's tools and registered with the project model; its "Create Project"
    // command (identity createCommandName) comes first in the sub-menu. None: neither.
    std::function<boost::shared_ptr<CJsProjectType>()> projectType;
    std::wstring createCommandName;

    // The row's own classes over the kit's Plugins Manager row and document manager
    // (empty: the kit's).
    std::function<std::unique_ptr<CJsActivateHandler>(CJsComponent *)> activateHandler;
    std::function<std::unique_ptr<CJsDocumentManager>(const SJsPluginTraits &)> documentManager;
};

} // namespace PluginLib
} // namespace TE
