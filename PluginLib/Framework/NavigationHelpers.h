#pragma once
// What the framework plug-ins' "Go to Corresponding File" handlers share: the first line
// of a buffer a pattern matches, and the caret put at a place and shown.

#include "Lib/buffer/TextPoint.h"

class QRegularExpression;

namespace TE {
namespace Editor {
class IDocBuffer;
class IViewEdit;
} // namespace Editor

namespace PluginLib {

// The first line (from the top, each without its line break; lower-cased first when
// asked) with a match anywhere in it; -1 when none has one.
int FirstMatchingLine(Editor::IDocBuffer *buffer, const QRegularExpression &pattern, bool lowerCase = false);

// The caret at the place with an empty selection, brought into view.
void PlaceCaret(Editor::IViewEdit *edit, const Base::CTextPoint &at);

} // namespace PluginLib
} // namespace TE
