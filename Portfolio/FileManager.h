#pragma once
// Shows a file or folder in the desktop's file manager.

#include <QString>

namespace TE {
namespace Portfolio {

// Asks the desktop's file manager (D-Bus org.freedesktop.FileManager1.ShowItems) to show
// the item selected; without one, opens the item's folder with xdg-open. Started with an
// argument list, not waited for; a failure is not reported.
void ShowInFileManager(const QString &path);

} // namespace Portfolio
} // namespace TE
