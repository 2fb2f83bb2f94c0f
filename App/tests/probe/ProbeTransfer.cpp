#include "ProbeTransfer.h"

#include "Interface/IApplication.h"
#include "Interface/ICommandsStorage.h"
#include "Interface/IExplorer.h"
#include "Interface/IMainFrame.h"
#include "Lib/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QSpinBox>
#include <QTest>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QTreeWidget>

#include <boost/pointer_cast.hpp>

namespace {

// The dialogs of the transfer path; every other dialog goes to the answerer that was in
// force before the first "transferAnswers".
const QStringList kTransferDialogs{QStringLiteral("CConnectionDlg"), QStringLiteral("CProjectPropertiesDialog"),
                                   QStringLiteral("CProjectUploadDlg"), QStringLiteral("CPasswordDlg")};

struct SState
{
    bool installed = false;
    TE::Base::DialogAnswerer previous;
    QList<QJsonObject> answers;
    QJsonArray seen;
    int outputSeen = 0;
};

SState &State()
{
    static SState state;
    return state;
}

void Pump(int ms)
{
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    } while (waited.elapsed() < ms);
}

QString ShortClassName(const QObject &object)
{
    const QString name = QLatin1String(object.metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

QString ItemPath(QTreeWidgetItem *item)
{
    QStringList parts;
    for (; item && item->parent(); item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(QLatin1Char('/'));
}

// Every listed item below the first top-level one as "path:state" (0 unchecked, 1
// partial, 2 checked), in the tree's order; a folder not listed yet shows "path/...".
QJsonArray DumpTree(QTreeWidget *tree)
{
    QJsonArray out;
    QTreeWidgetItem *top = tree->topLevelItem(0);
    if (!top)
        return out;
    out.append(QStringLiteral(".:%1").arg(int(top->checkState(0))));
    std::function<void(QTreeWidgetItem *)> walk = [&out, &walk](QTreeWidgetItem *parent) {
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem *child = parent->child(i);
            if (child->text(0).isEmpty()) {
                out.append(ItemPath(parent) + QStringLiteral("/..."));
                continue;
            }
            out.append(QStringLiteral("%1:%2").arg(ItemPath(child)).arg(int(child->checkState(0))));
            walk(child);
        }
    };
    walk(top);
    return out;
}

// The item at a path below the first top-level item, each folder on the way expanded
// as the user opens it (which lists it).
QTreeWidgetItem *FindItem(QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItem *current = tree->topLevelItem(0);
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!current)
            return nullptr;
        tree->expandItem(current);
        QCoreApplication::processEvents();
        QTreeWidgetItem *found = nullptr;
        for (int i = 0; i < current->childCount() && !found; ++i) {
            if (current->child(i)->text(0) == segment)
                found = current->child(i);
        }
        current = found;
    }
    return current;
}

void AnswerTransferDialog(QDialog &dialog, const QJsonObject &answer)
{
    QJsonObject seen;
    seen[QStringLiteral("class")] = ShortClassName(dialog);
    seen[QStringLiteral("title")] = dialog.windowTitle();
    QJsonObject fields;
    QJsonArray masked;
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        if (edit->objectName().isEmpty())
            continue;
        if (edit->echoMode() == QLineEdit::Password)
            masked.append(edit->objectName());
        else
            fields[edit->objectName()] = edit->text();
    }
    seen[QStringLiteral("fields")] = fields;
    seen[QStringLiteral("masked")] = masked;
    QJsonObject combos;
    for (QComboBox *combo : dialog.findChildren<QComboBox *>()) {
        QJsonArray items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        if (!combo->objectName().isEmpty())
            combos[combo->objectName()] = items;
    }
    seen[QStringLiteral("combos")] = combos;
    QJsonArray labels;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            labels.append(label->text());
    }
    seen[QStringLiteral("labels")] = labels;
    auto *tree = dialog.findChild<QTreeWidget *>();
    if (tree)
        seen[QStringLiteral("tree")] = DumpTree(tree);

    // Typed over as the user does: the old text selected and replaced.
    const QJsonObject typed = answer.value(QStringLiteral("fields")).toObject();
    for (auto it = typed.begin(); it != typed.end(); ++it) {
        if (auto *edit = dialog.findChild<QLineEdit *>(it.key())) {
            edit->setFocus();
            edit->selectAll();
            edit->del();
            QTest::keyClicks(edit, it.value().toString());
        }
    }
    const QJsonObject spins = answer.value(QStringLiteral("spins")).toObject();
    for (auto it = spins.begin(); it != spins.end(); ++it) {
        if (auto *spin = dialog.findChild<QSpinBox *>(it.key()))
            spin->setValue(it.value().toInt());
    }
    const QJsonObject boxes = answer.value(QStringLiteral("boxes")).toObject();
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
        if (auto *box = dialog.findChild<QCheckBox *>(it.key())) {
            if (box->isChecked() != it.value().toBool())
                box->click();
        }
    }
    const QJsonObject chosen = answer.value(QStringLiteral("choose")).toObject();
    for (auto it = chosen.begin(); it != chosen.end(); ++it) {
        if (auto *combo = dialog.findChild<QComboBox *>(it.key())) {
            const int index = combo->findText(it.value().toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index >= 0)
                combo->setCurrentIndex(index);
        }
    }
    if (tree) {
        QJsonArray missing;
        for (const QJsonValue &path : answer.value(QStringLiteral("expand")).toArray()) {
            QTreeWidgetItem *item = FindItem(tree, path.toString());
            if (item) {
                tree->expandItem(item);
                QCoreApplication::processEvents();
            } else {
                missing.append(path);
            }
        }
        for (const char *key : {"check", "uncheck"}) {
            const Qt::CheckState state = qstrcmp(key, "check") == 0 ? Qt::Checked : Qt::Unchecked;
            for (const QJsonValue &path : answer.value(QLatin1String(key)).toArray()) {
                if (QTreeWidgetItem *item = FindItem(tree, path.toString())) {
                    // As a click on its box: the tree's automatic tri-state follows.
                    tree->scrollToItem(item);
                    tree->setCurrentItem(item);
                    item->setCheckState(0, state);
                    QCoreApplication::processEvents();
                } else {
                    missing.append(path);
                }
            }
        }
        seen[QStringLiteral("missing")] = missing;
        seen[QStringLiteral("treeChosen")] = DumpTree(tree);
    }
    QAbstractButton *ok = nullptr;
    QAbstractButton *cancel = nullptr;
    if (auto *box = dialog.findChild<QDialogButtonBox *>()) {
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                ok = button;
            else if (box->buttonRole(button) == QDialogButtonBox::RejectRole)
                cancel = button;
        }
    }
    QAbstractButton *pressed = answer.value(QStringLiteral("button")).toString() == QLatin1String("ok") ? ok : cancel;
    if (pressed)
        QTest::mouseClick(pressed, Qt::LeftButton);
    QCoreApplication::processEvents();
    // A dialog that refused OK stays open, showing why.
    seen[QStringLiteral("stayedOpen")] = dialog.isVisible();
    if (dialog.isVisible()) {
        QJsonArray after;
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                after.append(label->text());
        }
        seen[QStringLiteral("labelsAfter")] = after;
    }
    State().seen.append(seen);
}

void Install()
{
    SState &state = State();
    if (state.installed)
        return;
    state.installed = true;
    state.previous = TE::Base::CurrentDialogAnswerer();
    TE::Base::SetDialogAnswerer([](QDialog &dialog) {
        SState &s = State();
        if (!kTransferDialogs.contains(ShortClassName(dialog))) {
            if (s.previous)
                s.previous(dialog);
            return;
        }
        // Unscripted: cancelled, and recorded as seen.
        AnswerTransferDialog(dialog, s.answers.isEmpty() ? QJsonObject() : s.answers.takeFirst());
    });
}

QJsonArray TakeSeen()
{
    const QJsonArray seen = State().seen;
    State().seen = QJsonArray();
    return seen;
}

// The output bar's lines not reported by an earlier step.
QJsonArray NewOutputLines(TE::SDK::IApplication *app)
{
    QStringList lines;
    QMainWindow *window = app->GetMainFrame()->GetMainWindow();
    for (QPlainTextEdit *edit : window->findChildren<QPlainTextEdit *>()) {
        if (!QLatin1String(edit->metaObject()->className()).endsWith(QLatin1String("COutputWindow")))
            continue;
        bool inOutputBar = false;
        for (QWidget *w = edit; w && !inOutputBar; w = w->parentWidget())
            inOutputBar = w->objectName() == QLatin1String("Output");
        if (!inOutputBar)
            continue;
        const QString text = edit->toPlainText();
        if (!text.isEmpty())
            lines = text.split(QLatin1Char('\n'));
        break;
    }
    QJsonArray out;
    for (int i = State().outputSeen; i < lines.size(); ++i)
        out.append(lines.at(i));
    State().outputSeen = std::max(State().outputSeen, int(lines.size()));
    return out;
}

QString PlainText(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Records what a command's Update says.
struct SRecordingUI : TE::SDK::ICommandUI
{
    int enabled = -1;
    void Enable(int enable) override { enabled = enable; }
    void SetCheck(int) override {}
    void SetRadio(int) override {}
};

const QStringList kTransferCommands{QStringLiteral("CUploadPrjCmd"), QStringLiteral("CDownloadPrjCmd"),
                                    QStringLiteral("CUploadPrjNoHotkeyCmd"), QStringLiteral("CDownloadPrjNoHotkeyCmd")};

// The entries a user reaches the transfer commands by: "Upload" and "Download" of the
// "Project" menu and of every toolbar (the project bar's among them), as "menu:Upload" or
// "bar:<toolbar>:Upload" with the action, in a fixed order.
QList<QPair<QString, QAction *>> TransferEntries(QMainWindow *window)
{
    QList<QPair<QString, QAction *>> out;
    const QStringList texts{QStringLiteral("Upload"), QStringLiteral("Download")};
    for (QAction *top : window->menuBar()->actions()) {
        if (!top->menu() || PlainText(top->text()) != QLatin1String("Project"))
            continue;
        for (QAction *action : top->menu()->actions()) {
            if (texts.contains(PlainText(action->text())))
                out.append({QStringLiteral("menu:") + PlainText(action->text()), action});
        }
    }
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        for (QAction *action : bar->actions()) {
            if (texts.contains(PlainText(action->text())))
                out.append({QStringLiteral("bar:%1:%2").arg(bar->objectName(), PlainText(action->text())), action});
        }
    }
    return out;
}

// The enabled state the four transfer commands give now, by name, as "1" or "0".
QString CommandStates(TE::SDK::IApplication *app)
{
    QString out;
    TE::SDK::ICommandsStorage *storage = app->GetMainFrame()->GetCommandsStorage();
    for (const QString &name : kTransferCommands) {
        int state = -1;
        for (TE::SDK::ICommand *command : storage->GetCommands()) {
            if (command && QString::fromStdWString(command->GetName()) == name) {
                SRecordingUI ui;
                command->Update(&ui);
                state = ui.enabled;
                break;
            }
        }
        out += state < 0 ? QLatin1Char('?') : QChar(QLatin1Char(state ? '1' : '0'));
    }
    return out;
}

} // namespace

bool RunTransferStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step, QJsonObject &result)
{
    if (op == QLatin1String("transferAnswers")) {
        // Queues answers for the transfer path's dialogs, worked in turn as they come up:
        // "fields" {name: text} typed into line edits, "spins" {name: value}, "choose"
        // {name: entry} of drop-down lists, "expand" / "check" / "uncheck" [paths below
        // the files tree's top item], then "button" "ok" (otherwise Cancel).
        Install();
        for (const QJsonValue &answer : step.value(QStringLiteral("dialogs")).toArray())
            State().answers.append(answer.toObject());
        result[QStringLiteral("queued")] = State().answers.size();
        return true;
    }
    if (op == QLatin1String("explorer")) {
        // The "Explorer" bar shown and its button "click" pressed, after choosing the
        // connection "select" in its list; its rows afterwards.
        QMainWindow *window = app->GetMainFrame()->GetMainWindow();
        auto *bar = window->findChild<QWidget *>(QStringLiteral("ExplorerBar"));
        result[QStringLiteral("found")] = bar != nullptr;
        if (!bar)
            return true;
        for (QWidget *w = bar; w; w = w->parentWidget()) {
            if (auto *dock = qobject_cast<QDockWidget *>(w)) {
                dock->show();
                dock->raise();
            }
        }
        Pump(50);
        auto *list = bar->findChild<QListWidget *>();
        const QString select = step.value(QStringLiteral("select")).toString();
        if (list && !select.isEmpty()) {
            for (int row = 0; row < list->count(); ++row) {
                if (list->item(row)->data(Qt::UserRole).toString() == select)
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualItemRect(list->item(row)).center());
            }
        }
        const QString click = step.value(QStringLiteral("click")).toString();
        bool clicked = false;
        for (QPushButton *button : bar->findChildren<QPushButton *>()) {
            if (!click.isEmpty() && button->text() == click && button->isEnabled()) {
                QTest::mouseClick(button, Qt::LeftButton);
                clicked = true;
                break;
            }
        }
        Pump(20);
        result[QStringLiteral("clicked")] = clicked;
        QJsonArray rows;
        for (int row = 0; list && row < list->count(); ++row)
            rows.append(list->item(row)->text());
        result[QStringLiteral("rows")] = rows;
        result[QStringLiteral("dialogs")] = TakeSeen();
        return true;
    }
    if (op == QLatin1String("transferWatch")) {
        // Watches the running transfer of the connection "connection" until it ends (at
        // most "timeout" ms): each change of the status bar's progress ("text", "value",
        // "maximum") and of the states of the transfer entries ("entries": each "1" or
        // "0", in the order of "labels") and of the four commands ("commands"), with
        // whether the transfer was still busy, and when ("ms"). Then waits up to "settle" ms for every
        // entry to be enabled again, without any input that would refresh them, and
        // reports the states it ended with ("after", "commandsAfter").
        QMainWindow *window = app->GetMainFrame()->GetMainWindow();
        auto explorer = boost::dynamic_pointer_cast<TE::SDK::IExplorer>(app->GetComponent(L"IExplorer"));
        TE::SDK::IExplorerConnection *server
            = explorer ? explorer->FindServerByName(step.value(QStringLiteral("connection")).toString().toStdWString())
                       : nullptr;
        TE::SDK::IFileTransfer *transfer = server ? server->GetUploader() : nullptr;
        result[QStringLiteral("found")] = transfer != nullptr;
        const auto entries = TransferEntries(window);
        QJsonArray labels;
        for (const auto &entry : entries)
            labels.append(entry.first);
        result[QStringLiteral("labels")] = labels;
        const auto entryStates = [&entries] {
            QString out;
            for (const auto &entry : entries)
                out += QLatin1Char(entry.second->isEnabled() ? '1' : '0');
            return out;
        };
        QProgressBar *progress = window->statusBar()->findChild<QProgressBar *>();
        QJsonArray samples;
        QJsonObject last;
        QElapsedTimer waited;
        waited.start();
        const int timeout = step.value(QStringLiteral("timeout")).toInt(120000);
        bool busy = transfer && transfer->IsBusy();
        while (transfer && waited.elapsed() < timeout) {
            busy = transfer->IsBusy();
            const QJsonObject sample{{QStringLiteral("busy"), busy},
                                     {QStringLiteral("text"), progress ? progress->text() : QString()},
                                     {QStringLiteral("value"), progress ? progress->value() : -1},
                                     {QStringLiteral("maximum"), progress ? progress->maximum() : -1},
                                     {QStringLiteral("entries"), entryStates()},
                                     {QStringLiteral("commands"), CommandStates(app)}};
            if (samples.isEmpty() || last != sample) {
                last = sample;
                QJsonObject timed = sample;
                timed[QStringLiteral("ms")] = double(waited.elapsed());
                samples.append(timed);
            }
            if (!busy)
                break;
            Pump(20);
        }
        result[QStringLiteral("busy")] = busy;
        result[QStringLiteral("samples")] = samples;
        const QString allOn(entries.size(), QLatin1Char('1'));
        QElapsedTimer settled;
        settled.start();
        while (entryStates() != allOn && settled.elapsed() < step.value(QStringLiteral("settle")).toInt(5000))
            Pump(20);
        result[QStringLiteral("after")] = entryStates();
        result[QStringLiteral("commandsAfter")] = CommandStates(app);
        result[QStringLiteral("progressAfter")] = progress ? progress->text() : QString();
        Pump(200); // the last lines are posted to the output bar
        result[QStringLiteral("dialogs")] = TakeSeen();
        result[QStringLiteral("output")] = NewOutputLines(app);
        return true;
    }
    if (op == QLatin1String("transferWait")) {
        // Waits up to "timeout" ms for the transfer of the connection "connection" to
        // end; the dialogs worked and the output lines since the last report.
        bool busy = false;
        auto explorer = boost::dynamic_pointer_cast<TE::SDK::IExplorer>(app->GetComponent(L"IExplorer"));
        TE::SDK::IExplorerConnection *server
            = explorer ? explorer->FindServerByName(step.value(QStringLiteral("connection")).toString().toStdWString())
                       : nullptr;
        TE::SDK::IFileTransfer *transfer = server ? server->GetUploader() : nullptr;
        result[QStringLiteral("found")] = transfer != nullptr;
        QElapsedTimer waited;
        waited.start();
        const int timeout = step.value(QStringLiteral("timeout")).toInt(60000);
        while (transfer && (busy = transfer->IsBusy()) && waited.elapsed() < timeout)
            Pump(20);
        Pump(200); // the last lines are posted to the output bar
        result[QStringLiteral("busy")] = busy;
        result[QStringLiteral("dialogs")] = TakeSeen();
        result[QStringLiteral("output")] = NewOutputLines(app);
        return true;
    }
    return false;
}
