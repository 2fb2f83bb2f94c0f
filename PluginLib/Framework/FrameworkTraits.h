#pragma once
// The constant data of a framework plug-in: its names, settings key, icon, sub-menu, the
// identities of its two standard commands, its site address and how it keeps its state
// (one of several editions, or a single on/off switch).

#include <string>
#include <vector>

namespace TE {
namespace PluginLib {

// One edition: its row in the Plugins Manager and what switching it on brings.
struct SEditionRow
{
    std::wstring key;           // stored in the settings and compared exactly: "Kesmic3"
    std::wstring handlerClass;  // the class of its Plugins Manager row: "CKesmic3ActivateHandler"
    std::wstring name;          // the row's name: "Kesmic 3"
    std::wstring description;   // the row's description
    std::wstring libraryName;   // the parser's completion library; empty: none
    std::wstring libraryFile;   // that library below the application folder
    std::wstring helpClass;     // the help handler's class name; empty: none
};

enum class EStatePolicy
{
    Editions,   // the active edition's key is stored ("" for none)
    Toggle      // one row; "active" or "none" is stored
};

struct SFrameworkTraits
{
    std::wstring pluginName;      // IPlugin::GetPluginName: "Kesmic Plugin"
    std::wstring className;       // IPlugin::GetClassName: "CKesmicComponent"
    std::wstring settingsKey;     // the value name below "Plugins": "Kesmic"
    std::wstring iconResource;    // ":/res/kesmic.ico"
    std::wstring iconKey;         // the resource manager's key: "kesmic"
    std::wstring menuTitle;       // the sub-menu below "Plug&ins": "Kesmic"
    std::wstring createCmdName;   // "CCreateKesmicProjectCmd"; empty: no "Create Project"
    std::wstring goToCmdName;     // "CGoToKesmicSiteCmd"
    // The setting that may hold another site address (section, name), and the default.
    std::wstring siteSettingSection;
    std::wstring siteSettingName;
    std::wstring defaultSite;     // "https://www.kesmic.org/"
    bool trailingSeparator = false;   // a separator after the sub-menu's last command
    EStatePolicy policy = EStatePolicy::Editions;
    std::vector<SEditionRow> editions;
    // Toggle policy: the entry below a project's folder that makes it one of the
    // plug-in's sites ("/wp-content"), file or folder; empty: no project is a site.
    std::wstring siteEntry;
};

// The stored texts of the toggle policy.
extern const wchar_t ToggleOn[];    // "active"
extern const wchar_t ToggleOff[];   // "none"

// The row of that key (exact comparison), or null.
const SEditionRow *FindEdition(const SFrameworkTraits &traits, const std::wstring &key);

} // namespace PluginLib
} // namespace TE
