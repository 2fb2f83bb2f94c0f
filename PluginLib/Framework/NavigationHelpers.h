#pragma once
// What the framework plug-ins' "Go to Corresponding File" handlers share: the first line
// of a buffer a pattern matches, and the caret put at a place and shown.

#include "Lib/buffer/TextPoint.h"

#include <boost/signals2/connection.hpp>

#include <functional>

class QRegularExpression;
class QString;

namespace TE {
namespace SDK {
class IApplication;
}
namespace Editor {
class IDocBuffer;
class IViewEdit;
} // namespace Editor

namespace PluginLib {

// The handler subscribed to the parser component's "Go to Corresponding File" request
// (it answers 1 when it opened a file).
boost::signals2::connection ConnectCorrespondingFile(SDK::IApplication *app,
                                                     std::function<int()> handler);

// The first line (from the top, each without its line break; lower-cased first when
// asked) with a match anywhere in it; -1 when none has one.
int FirstMatchingLine(Editor::IDocBuffer *buffer,
                      const QRegularExpression &pattern,
                      bool lowerCase = false);

// The caret at the place with an empty selection, brought into view.
void PlaceCaret(Editor::IViewEdit *edit, const Base::CTextPoint &at);

// The path of the entry of the folder whose name equals name without regard to case
// (a file, or a folder when folders is true); empty when there is none. An entry spelt
// exactly as asked wins over the others.
QString FindEntryIgnoringCase(const QString &folder, const QString &name, bool folders = false);

// Opens the file (or activates it when it is open) and puts the caret of the active view
// at the end of the first line that matches the pattern (lines lower-cased first when
// asked); no matching line leaves the caret. False when the file could not be opened or shows in
// no view.
bool OpenAtFirstMatch(SDK::IApplication *app,
                      const QString &path,
                      const QRegularExpression &pattern,
                      bool lowerCase);

} // namespace PluginLib
} // namespace TE
