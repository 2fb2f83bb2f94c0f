#pragma once
// Buffers learn of an edit just before Scintilla makes it (later notifications cost a
// count over the whole text in QScintilla). What follows an edit (insertion signals,
// change and text-changed signals) is raised here, at the end of every path that edits:
// the editor's own calls and the editing widgets' events. Calling it when nothing is
// pending does nothing.

namespace TE {
namespace Editor {

void FlushPendingEdits();

} // namespace Editor
} // namespace TE
