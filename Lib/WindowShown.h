#pragma once
// Work that is not needed to show the first document waits for the main window: it runs
// on a turn of the event loop after the window's first paint, when the window is on
// screen. Until the program announces a window to wait for (in-process tests, tools), and
// once that window has painted, work runs on the next turn of the event loop, as a
// queued call does. A window that does not paint within the wait given lets the work go.

#include <QObject>

#include <functional>

class QWidget;

namespace TE {
namespace Base {

// Runs work on the GUI thread once the main window has shown, unless context is gone by
// then. Call it on the GUI thread.
void RunAfterWindowShown(QObject *context, std::function<void()> work);

// The program's main window, announced before anything asks for work to wait for it.
void WaitForWindow(QWidget *window, int waitMs = 2000);

// Whether work asked now waits for the window.
bool IsWaitingForWindow();

} // namespace Base
} // namespace TE
