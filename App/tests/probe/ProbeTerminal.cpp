#include "ProbeTerminal.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPreferences.h"
#include "Interface/ITerminalsManager.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

namespace {

QTextEdit *Terminal(TE::SDK::IApplication *app, const QString &name)
{
    QMainWindow *window = app->GetMainFrame()->GetMainWindow();
    for (QTextEdit *edit : window->findChildren<QTextEdit *>(name)) {
        if (qstrcmp(edit->metaObject()->className(), "TE::SDK::CTerminal") == 0)
            return edit;
    }
    return nullptr;
}

QString Text(QTextEdit *terminal)
{
    QString text = terminal->document()->toRawText();
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    return text;
}

// The document position of the start of the last line that reads exactly line; -1.
int LineStart(QTextEdit *terminal, const QString &line)
{
    const QStringList lines = Text(terminal).split(QLatin1Char('\n'));
    int position = 0;
    int found = -1;
    for (const QString &each : lines) {
        if (each == line)
            found = position;
        position += each.size() + 1;
    }
    return found;
}

bool ProcessAlive(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    return !stat.readAll().contains(") Z ");
}

void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QWidget *Ancestor(QWidget *widget, const char *className)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qstrcmp(w->metaObject()->className(), className) == 0)
            return w;
    }
    return nullptr;
}

} // namespace

bool RunTerminalStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step, QJsonObject &result)
{
    const QString name = step.value(QStringLiteral("name")).toString();
    if (op == QLatin1String("terminals")) {
        // The terminal bars, in the order their widgets were made.
        QJsonArray names;
        for (QTextEdit *edit : app->GetMainFrame()->GetMainWindow()->findChildren<QTextEdit *>()) {
            if (qstrcmp(edit->metaObject()->className(), "TE::SDK::CTerminal") == 0)
                names.append(edit->objectName());
        }
        result[QStringLiteral("names")] = names;
        return true;
    }
    if (op == QLatin1String("shellPath")) {
        TE::SDK::IPreferenceVariable *variable = app->GetASManager()->FindVariable(L"shell_path");
        result[QStringLiteral("found")] = variable != nullptr;
        if (variable) {
            result[QStringLiteral("before")] = QString::fromStdWString(variable->GetString());
            if (step.contains(QStringLiteral("path")))
                variable->SetString(step.value(QStringLiteral("path")).toString().toStdWString());
        }
        return true;
    }
    if (op == QLatin1String("phpTerminal")) {
        // The PHP terminal through the terminals manager, as a component asks for it;
        // "command" is sent to it.
        static TE::SDK::ITerminal *last = nullptr;
        TE::SDK::ITerminal *terminal = app->GetTerminalsManager()->CreatePHPTerminal();
        result[QStringLiteral("created")] = terminal != nullptr;
        result[QStringLiteral("same")] = terminal != nullptr && terminal == last;
        last = terminal;
        if (terminal && step.contains(QStringLiteral("command")))
            terminal->SendCommand(step.value(QStringLiteral("command")).toString().toStdWString());
        return true;
    }
    if (!op.startsWith(QLatin1String("terminal")))
        return false;
    QTextEdit *terminal = Terminal(app, name);
    result[QStringLiteral("found")] = terminal != nullptr;
    if (!terminal)
        return true;
    result[QStringLiteral("pid")] = terminal->property("shellPid").toInt();

    if (op == QLatin1String("terminalType")) {
        // "text" typed, then each of "keys" pressed, into the focused terminal.
        terminal->activateWindow();
        terminal->setFocus();
        // "click": a click without moving first, which clears a selection.
        if (step.value(QStringLiteral("click")).toBool())
            QTest::mouseClick(terminal->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClicks(terminal, step.value(QStringLiteral("text")).toString());
        for (const QJsonValue &key : step.value(QStringLiteral("keys")).toArray()) {
            const QKeySequence sequence(key.toString());
            const int combined = sequence.isEmpty() ? 0 : sequence[0];
            QTest::keyClick(terminal,
                            Qt::Key(combined & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        }
    } else if (op == QLatin1String("terminalWait")) {
        // Until a line reads exactly "line", at most "ms" milliseconds.
        const QString line = step.value(QStringLiteral("line")).toString();
        QElapsedTimer waited;
        waited.start();
        while (LineStart(terminal, line) < 0 && waited.elapsed() < step.value(QStringLiteral("ms")).toInt(10000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        result[QStringLiteral("seen")] = LineStart(terminal, line) >= 0;
        result[QStringLiteral("text")] = Text(terminal);
    } else if (op == QLatin1String("terminalFormat")) {
        // The format of the first character of the line "line" and of the next line.
        const int start = LineStart(terminal, step.value(QStringLiteral("line")).toString());
        result[QStringLiteral("seen")] = start >= 0;
        const auto formatAt = [terminal](int position, const QString &prefix, QJsonObject &out) {
            QTextCursor cursor(terminal->document());
            cursor.setPosition(position);
            cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
            out[prefix + QStringLiteral("Color")] = cursor.charFormat().foreground().color().name();
            out[prefix + QStringLiteral("Weight")] = cursor.charFormat().fontWeight();
        };
        if (start >= 0) {
            formatAt(start, QStringLiteral("line"), result);
            QTextCursor next(terminal->document());
            next.setPosition(start);
            if (next.movePosition(QTextCursor::NextBlock))
                formatAt(next.position(), QStringLiteral("next"), result);
        }
    } else if (op == QLatin1String("terminalCopy")) {
        // The user drags over the line "line" and presses Ctrl+C.
        const QString line = step.value(QStringLiteral("line")).toString();
        const int start = LineStart(terminal, line);
        result[QStringLiteral("seen")] = start >= 0;
        if (start >= 0) {
            const auto pointAt = [terminal](int position) {
                QTextCursor cursor(terminal->document());
                cursor.setPosition(position);
                terminal->setTextCursor(terminal->textCursor());
                return terminal->cursorRect(cursor).center();
            };
            QGuiApplication::clipboard()->clear();
            QWidget *viewport = terminal->viewport();
            QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(start));
            QTest::mouseMove(viewport, pointAt(start + 1));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointAt(start + line.size()));
            terminal->setFocus();
            QTest::keyClick(terminal, Qt::Key_C, Qt::ControlModifier);
            result[QStringLiteral("clipboard")] = QGuiApplication::clipboard()->text();
        }
    } else if (op == QLatin1String("terminalPaste")) {
        // "clipboard" goes to the clipboard, then the user pastes it into the terminal:
        // "via" "menu" right-clicks the terminal and chooses "Paste" from the menu that
        // pops up (its entries are reported); otherwise "via" is the key sequence pressed.
        QGuiApplication::clipboard()->setText(step.value(QStringLiteral("clipboard")).toString());
        terminal->activateWindow();
        terminal->setFocus();
        const QString via = step.value(QStringLiteral("via")).toString();
        if (via == QLatin1String("menu")) {
            QJsonArray entries;
            bool done = false;
            QTimer::singleShot(100, qApp, [&entries, &done] {
                done = true;
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                QAction *chosen = nullptr;
                for (QAction *action : menu->actions()) {
                    entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
                    if (action->text() == QLatin1String("Paste"))
                        chosen = action;
                }
                menu->close();
                if (chosen)
                    chosen->trigger();
            });
            QWidget *viewport = terminal->viewport();
            const QPoint at = viewport->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QCoreApplication::sendEvent(viewport, &event);
            QElapsedTimer waited;
            waited.start();
            while (!done && waited.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            result[QStringLiteral("menu")] = entries;
        } else {
            const QKeySequence sequence(via);
            const int combined = sequence.isEmpty() ? 0 : sequence[0];
            QTest::keyClick(terminal,
                            Qt::Key(combined & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        }
        Settle();
    } else if (op == QLatin1String("terminalClose")) {
        // The bar's close button, as the user presses it.
        const int pid = terminal->property("shellPid").toInt();
        QWidget *bar = terminal->parentWidget();
        QWidget *group = Ancestor(terminal, "CTEFloatingDocBar");
        auto *tabs = group ? group->findChild<QTabWidget *>() : nullptr;
        result[QStringLiteral("closed")] = tabs != nullptr;
        if (tabs) {
            tabs->setCurrentWidget(bar);
            QMetaObject::invokeMethod(group, "onHide");
            Settle();
        }
        result[QStringLiteral("terminalLeft")] = Terminal(app, name) != nullptr;
        result[QStringLiteral("shellAlive")] = ProcessAlive(pid);
    }
    return true;
}
