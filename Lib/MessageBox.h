#pragma once
// The one way the program shows a message box. Tests (and runs without a display)
// answer boxes instead of blocking on a modal dialog.

#include <QString>

#include <functional>

class QWidget;

namespace TE {
namespace Base {

// Answers a box in place of the user: gets title, text and the buttons offered
// (QMessageBox::StandardButtons), returns the button "pressed".
using MessageBoxAnswerer = std::function<int(const QString &title, const QString &text, int buttons)>;

// icon is a QMessageBox::Icon, buttons and defaultButton QMessageBox::StandardButton
// values. Returns the button pressed. With an answerer set, it answers instead of the
// user; on the "offscreen" platform without one, the default button is the answer.
int ShowMessage(QWidget *parent,
                int icon,
                const QString &title,
                const QString &text,
                int buttons,
                int defaultButton);

// An empty answerer restores the real box. Holds for every deliverable of the process.
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

} // namespace Base
} // namespace TE
