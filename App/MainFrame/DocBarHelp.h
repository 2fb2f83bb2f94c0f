#pragma once
// F1 in a docking bar opens the online help page of the bar.

#include <QString>

namespace DocBarHelp {

// The page, after "#", for a bar's object name; "interface_panels.html" for one the
// table does not know.
QString PageFor(const QString &barName);
// The online help site (setting "Help/OnlineHelpAddress" of the settings store, or the
// product's site), ending in "help/".
QString SiteAddress();
// The online help address (setting "Help/OnlineHelpAddress" of the settings store, or the
// product's site) followed by "#" and the bar's page.
QString AddressFor(const QString &barName);
void OpenHelpPage(const QString &barName);

} // namespace DocBarHelp
