#pragma once
// Exceptions from the editor's own event handlers never end the program: they are shown
// as a warning, or (paint and mouse handlers) dropped.

#include <QString>

#include <exception>
#include <utility>

namespace TE {
namespace Editor {

// A message box titled "Warning" with the text.
void ShowWarning(const QString &text);
// The exception in flight as a text.
QString CurrentExceptionText();

template<typename Handler>
void RunWarned(Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowWarning(CurrentExceptionText());
    }
}

template<typename Handler>
void RunQuiet(Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
    }
}

} // namespace Editor
} // namespace TE
