#pragma once
// The one way the program shows a message box or a modal dialog. Tests (and runs without
// a display) answer them instead of blocking on a modal window.

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace TE {
namespace Base {

// Answers a box in place of the user: gets title, text and the buttons offered
// (QMessageBox::StandardButtons), returns the button "pressed".
using MessageBoxAnswerer
    = std::function<int(const QString &title, const QString &text, int buttons)>;

// Answers a dialog in place of the user: gets the dialog, shown, and works its controls
// as the user would, closing it (accept or reject) when done. A dialog left open is
// rejected.
using DialogAnswerer = std::function<void(QDialog &dialog)>;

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

// While an answerer answers a box: the window the box would have shown over (none for a
// box without a parent).
QWidget *AnsweredMessageParent();

// Runs a modal dialog and returns its result (QDialog::DialogCode). With an answerer set,
// the answerer works it; where nobody could answer it (no widget application, or the
// "offscreen" platform) it is not shown and counts as rejected.
int ShowDialog(QDialog &dialog);

// Whether ShowDialog would let somebody answer a dialog: an answerer is set, or the
// program has widgets on a real screen.
bool CanAnswerDialogs();

// An empty answerer restores the real dialogs. Holds for every deliverable of the process.
void SetDialogAnswerer(DialogAnswerer answerer);

// The answerer in force, empty when there is none: one that works some dialogs itself
// hands the others on to it.
DialogAnswerer CurrentDialogAnswerer();

// Whether a modal window can be shown to a user here: a widget application on a screen
// other than the "offscreen" platform.
bool HasUserScreen();

} // namespace Base
} // namespace TE
