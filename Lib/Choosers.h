#pragma once
// The one way the program asks the user for a file, a folder or a colour. Tests (and
// runs without a display) answer instead of blocking on a modal dialog.

#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace TE {
namespace Base {

enum class ChooserKind { OpenFile, Folder, Color, Character, SaveFile };

// Answers a chooser in place of the user: gets the kind, the caption and the start (a
// path, or the start colour's name "#rrggbb"), returns the choice (a path, or a colour
// name); an empty answer is "cancelled".
using ChooserAnswerer
    = std::function<QString(ChooserKind kind, const QString &caption, const QString &start)>;

// Without an answerer on the "offscreen" platform (or without widgets) every chooser
// answers "cancelled": an empty path, an invalid colour.
QString ChooseOpenFile(QWidget *parent,
                       const QString &caption,
                       const QString &startFolder,
                       const QString &filter);
// The file to save to: start is the proposed path, filter a Qt filter list ("A (*.a);;B (*)").
QString ChooseSaveFile(QWidget *parent,
                       const QString &caption,
                       const QString &start,
                       const QString &filter);
QString ChooseFolder(QWidget *parent, const QString &caption, const QString &startFolder);
// at: where the dialog opens (global coordinates); (-1, -1) leaves it to the window system.
QColor ChooseColor(QWidget *parent, const QColor &start, const QString &caption, const QPoint &at = QPoint(-1, -1));
// One of the choices (a special character's entity, say), start chosen first; empty
// when cancelled.
QString ChooseItem(QWidget *parent, const QString &caption, const QStringList &choices, const QString &start);

// An empty answerer restores the real dialogs. Holds for every deliverable of the process.
void SetChooserAnswerer(ChooserAnswerer answerer);

// Answers ChooseSaveFile, seeing the filter list too; without one, the chooser answerer
// answers it (kind SaveFile).
using SaveChooserAnswerer
    = std::function<QString(const QString &caption, const QString &start, const QString &filter)>;
void SetSaveChooserAnswerer(SaveChooserAnswerer answerer);

} // namespace Base
} // namespace TE
