/*
 * Asks the user for a path, a colour or a list entry through Qt's modal dialogs. Each chooser
 * takes the same path: a set answerer decides, else a run with nobody to ask gets the cancelled
 * result, else the dialog opens and blocks. The setters publish the answerers under two property
 * names, and the choosers look them up on each call, so a change holds from the next question on.
 */
#include "Lib/Choosers.h"

#include "Lib/MessageBox.h"
#include "Lib/PublishedHook.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>

#include <algorithm>

namespace TE {
namespace Base {

namespace {

// Published on the application object like the message-box answerer: every deliverable
// has its own copy of this file.
const char kAnswererProperty[] = "_tessel_chooserAnswerer";
const char kSaveAnswererProperty[] = "_tessel_saveChooserAnswerer";

ChooserAnswerer &LocalAnswerer()
{
    // Built at the first call, so an answerer set while other statics are still being constructed
    // finds a ready object.
    static ChooserAnswerer answerer;
    return answerer;
}

const ChooserAnswerer *CurrentAnswerer()
{
    return PublishedHook(kAnswererProperty, LocalAnswerer());
}

SaveChooserAnswerer &LocalSaveAnswerer()
{
    static SaveChooserAnswerer answerer;
    return answerer;
}

bool NobodyToAsk()
{
    return !HasUserScreen();
}

} // namespace

QString ChooseOpenFile(QWidget *parent,
                       const QString &caption,
                       const QString &startFolder,
                       const QString &filter)
{
    if (const ChooserAnswerer *answerer = CurrentAnswerer())
        return (*answerer)(ChooserKind::OpenFile, caption, startFolder);
    if (NobodyToAsk())
        return QString();
    return QFileDialog::getOpenFileName(parent, caption, startFolder, filter);
}

QString ChooseSaveFile(QWidget *parent,
                       const QString &caption,
                       const QString &start,
                       const QString &filter)
{
    // With both answerers set, this one wins and the general one is not asked for a save path.
    if (const SaveChooserAnswerer *answerer = PublishedHook(kSaveAnswererProperty, LocalSaveAnswerer()))
        return (*answerer)(caption, start, filter);
    if (const ChooserAnswerer *answerer = CurrentAnswerer())
        return (*answerer)(ChooserKind::SaveFile, caption, start);
    if (NobodyToAsk())
        return QString();
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

QString ChooseFolder(QWidget *parent, const QString &caption, const QString &startFolder)
{
    if (const ChooserAnswerer *answerer = CurrentAnswerer())
        return (*answerer)(ChooserKind::Folder, caption, startFolder);
    if (NobodyToAsk())
        return QString();
    return QFileDialog::getExistingDirectory(
        parent, caption, startFolder, QFileDialog::ShowDirsOnly);
}

QColor ChooseColor(QWidget *parent, const QColor &start, const QString &caption, const QPoint &at)
{
    if (const ChooserAnswerer *answerer = CurrentAnswerer()) {
        // name() leaves out the alpha channel, so a half-transparent red reaches the answerer as
        // "#ff0000".
        const QString answer = (*answerer)(ChooserKind::Color, caption, start.name());
        // A text QColor cannot read gives an invalid colour, which callers cannot tell from a
        // cancelled choice.
        return answer.isEmpty() ? QColor() : QColor(answer);
    }
    if (NobodyToAsk())
        return QColor();
    if (at == QPoint(-1, -1))
        return QColorDialog::getColor(start, parent, caption);
    // The static getColor takes no position, so a given point needs a dialog object, moved before
    // exec shows it.
    QColorDialog dialog(start, parent);
    dialog.setWindowTitle(caption);
    dialog.move(at);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : QColor();
}

QString ChooseItem(QWidget *parent, const QString &caption, const QStringList &choices, const QString &start)
{
    // The answerer is asked even when choices is empty, and its answer is not checked against the
    // list.
    if (const ChooserAnswerer *answerer = CurrentAnswerer())
        return (*answerer)(ChooserKind::Character, caption, start);
    if (NobodyToAsk() || choices.isEmpty())
        return QString();
    bool ok = false;
    // indexOf gives -1 for a start that is not among the choices, and max lifts it to 0, so the
    // first entry is preselected. The false keeps the list from being edited.
    const QString chosen = QInputDialog::getItem(parent, caption, caption, choices,
                                                 std::max(0, int(choices.indexOf(start))), false, &ok);
    // A cancelled getItem still returns a text, the entry it started with, so ok has to decide.
    return ok ? chosen : QString();
}

void SetChooserAnswerer(ChooserAnswerer answerer)
{
    PublishHook(kAnswererProperty, LocalAnswerer(), std::move(answerer));
}

void SetSaveChooserAnswerer(SaveChooserAnswerer answerer)
{
    PublishHook(kSaveAnswererProperty, LocalSaveAnswerer(), std::move(answerer));
}

} // namespace Base
} // namespace TE
