#pragma once
// Opening a help page with the desktop's handlers.

#include <QString>

class QWidget;

namespace TE {
namespace DynHelp {

// Opens a help link with the platform's default handler; an empty link opens nothing.
// A compiled-help link ("mk:@MSITStore:" + file + "::/res/" + page) has no handler here:
// it opens the named file itself, and nothing when the file does not exist.
void OpenHelpUrl(const QString &link);

// The link opened as above; an empty one warns the user with a box of that title.
void OpenHelpLink(QWidget *parent, const QString &link, const QString &warningTitle);

} // namespace DynHelp
} // namespace TE
