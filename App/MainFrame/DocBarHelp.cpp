/*
 * Maps a docking bar's object name to its page in the online help and opens that page through the
 * desktop's URL handler. The address is the site, a "#" and the page from a fixed table, with a
 * general page for a bar that is not listed.
 */
#include "App/MainFrame/DocBarHelp.h"

#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/DialogWithOnlineHelp.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
struct SHelpPage
{
    const char *bar;
    const char *page;
};

// The match is exact and case-sensitive, so a key must equal the bar's object name, not its
// translated title.
const SHelpPage kPages[] = {
    {"Structure", "interface_structure.html"},
    {"Class View", "interface_class.html"},
    {"TODO", "interface_todo.html"},
    {"Index", "interface_index.html"},
    {"Dynamic Help", "interface_help.html"},
    {"Map", "interface_map.html"},
    {"Properties", "interface_properties.html"},
    {"SQL", "interface_sql.html"},
    {"Explorer", "interface_explorer.html"},
    {"Output", "interface_output.html"},
    {"Project", "project.html"},
    {"Bookmarks", "bookmarks.html#bookmarks_window"},
    {"Locals", "debug_tools.html#debug_tools_locals"},
    {"Watch", "debug_tools.html#debug_tools_watch"},
    {"Call Stack", "debug_tools.html#debug_tools_callstack"},
    {"Search Result", "search_results.html"},
    {"Errors", "languagues_validator.html#languagues_validator_errorswin"},
};

const char kDefaultPage[] = "interface_panels.html";
} // namespace

QString DocBarHelp::PageFor(const QString &barName)
{
    for (const SHelpPage &entry : kPages) {
        if (barName == QLatin1String(entry.bar))
            return QLatin1String(entry.page);
    }
    return QLatin1String(kDefaultPage);
}

QString DocBarHelp::SiteAddress()
{
    return TE::Base::OnlineHelpSite();
}

QString DocBarHelp::AddressFor(const QString &barName)
{
    // For "Watch" this gives the site followed by "#debug_tools.html#debug_tools_watch".
    return SiteAddress() + QLatin1Char('#') + PageFor(barName);
}

void DocBarHelp::OpenHelpPage(const QString &barName)
{
    // The page part may hold a "#" of its own; the address is taken as written.
    QDesktopServices::openUrl(QUrl(AddressFor(barName), QUrl::TolerantMode));
}
