/*
 * Runs single test steps against the terminals of a running application and reports what a user
 * would see there. RunTerminalStep picks a branch by the step's op, reads its parameters from a
 * JSON object and writes its findings into a result object. Terminals are recognised by their
 * meta-object class name and then handled as plain QTextEdit widgets, with details such as the
 * screen size and the shell's pid read from dynamic properties. The helpers either turn document
 * text and layout into lines, positions and measures, or spin the event loop so that output,
 * resizes and deletions take effect. Since widgets are touched and events processed in place,
 * steps have to run on the GUI thread.
 */
#include "ProbeTerminal.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPreferences.h"
#include "Interface/ITerminalsManager.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

namespace {

// Returns the first child of that name whose class name is exactly TE::SDK::CTerminal, or null.
// Other text edits with the same object name are passed over, and so would be a subclass with its
// own meta-object.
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
    // The raw text separates blocks with U+2029. Swapping one character for one character keeps
    // every index in the string equal to its document position, which LineStart depends on. Soft
    // breaks (U+2028) stay in the text.
    QString text = terminal->document()->toRawText();
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    return text;
}

// The document position of the start of the last line that reads exactly line; -1.
int LineStart(QTextEdit *terminal, const QString &line)
{
    // Each line advances the position by its length plus one for the separator. With the lines
    // "ab", "c", "ab" the starts are 0, 3 and 5, so a search for "ab" gives 5. A soft-wrapped line
    // matches only if the argument holds its U+2028 characters too.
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

// Reads the state letter that follows the parenthesised command name in Linux's /proc, as in "123
// (bash) Z 1". A zombie counts as dead because it has exited and merely waits to be reaped; a stat
// file that can't be opened also counts as dead.
bool ProcessAlive(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    return !stat.readAll().contains(") Z ");
}

// Deferred deletes are sent explicitly because processEvents alone may leave those posted at the
// current loop level pending. Repeating the pair lets a deletion or event caused by one round be
// handled in the next.
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The lines of text wholly inside the terminal's viewport, top to bottom, as the user
// sees them; lineHeight and charWidth get the layout's measures.
QJsonArray VisibleLines(QTextEdit *terminal, double *lineHeight = nullptr)
{
    QJsonArray lines;
    const int offset = terminal->verticalScrollBar()->value();
    const int height = terminal->viewport()->height();
    QAbstractTextDocumentLayout *layout = terminal->document()->documentLayout();
    for (QTextBlock block = terminal->document()->begin(); block.isValid(); block = block.next()) {
        // The box is in document coordinates, so subtracting the scroll offset gives viewport
        // coordinates. Blocks that end above the view are skipped, and the first one that starts
        // below it ends the loop, as blocks are laid out top to bottom.
        const QRectF box = layout->blockBoundingRect(block);
        if (box.bottom() - offset < 0)
            continue;
        if (box.top() - offset > height)
            break;
        QTextLayout *text = block.layout();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            // A line's rectangle is relative to its block. With a block top of 200, a line at 16
            // that is 16 high and an offset of 210, the line spans 6 to 22 in the viewport.
            const QRectF at = line.rect().translated(box.topLeft()).translated(0, -offset);
            // Set for every line examined, clipped ones included, so the last one examined
            // decides. The caller's value stays untouched if no line is reached.
            if (lineHeight)
                *lineHeight = line.height();
            // A row cut off at either edge is left out. The soft break that ends a wrapped row
            // belongs to the row's text range, so it is removed here.
            if (at.top() >= 0 && at.bottom() <= height)
                lines.append(block.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2028)));
        }
    }
    return lines;
}

// The widest line's natural width divided by its length: the width of one character.
double CharWidth(QTextEdit *terminal)
{
    double width = 0;
    for (QTextBlock block = terminal->document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout *text = block.layout();
        for (int i = 0; text && i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const QString chars = block.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2028));
            // Short and blank lines are ignored, as they give a poor measure. Of the rest the
            // largest ratio wins: 80 characters over 640 pixels give 8. The result stays 0 if no
            // line qualifies.
            if (chars.size() >= 10 && !chars.trimmed().isEmpty())
                width = std::max(width, line.naturalTextWidth() / chars.size());
        }
    }
    return width;
}

void DescribeScreen(QTextEdit *terminal, QJsonObject &result)
{
    double lineHeight = 0;
    const QJsonArray visible = VisibleLines(terminal, &lineHeight);
    result[QStringLiteral("visible")] = visible;
    // The screen is the view's last rows.
    const int rows = terminal->property("screenRows").toInt();
    QJsonArray screen;
    // With 30 visible lines and 24 screen rows this starts at index 6. The lower bound of 0 covers
    // a view that shows fewer whole lines than the screen has rows; then all of them are taken.
    for (int i = std::max(0, int(visible.size()) - rows); i < visible.size(); ++i)
        screen.append(visible.at(i));
    result[QStringLiteral("screen")] = screen;
    result[QStringLiteral("lineHeight")] = lineHeight;
    result[QStringLiteral("charWidth")] = CharWidth(terminal);
    result[QStringLiteral("viewportWidth")] = terminal->viewport()->width();
    result[QStringLiteral("viewportHeight")] = terminal->viewport()->height();
    result[QStringLiteral("margin")] = terminal->document()->documentMargin();
    result[QStringLiteral("rows")] = terminal->property("screenRows").toInt();
    result[QStringLiteral("columns")] = terminal->property("screenColumns").toInt();
    result[QStringLiteral("alternate")] = terminal->property("alternateScreen").toBool();
    result[QStringLiteral("font")] = terminal->font().toString();
}

// Keeps the event loop running for at least ms milliseconds. The short sleep stops the loop from
// spinning at full load when no events are pending, and with ms at 0 no events are processed at
// all.
void Pump(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The search starts with the widget itself and compares exact class names, so the class need not
// be known here at compile time. Null means the top of the parent chain was reached.
QWidget *Ancestor(QWidget *widget, const char *className)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qstrcmp(w->metaObject()->className(), className) == 0)
            return w;
    }
    return nullptr;
}

} // namespace

// The return value tells whether the op belongs here, not whether it succeeded; outcomes go into
// result. "terminals" has to be tested before the general "terminal" prefix check, because it
// shares that prefix but needs no named terminal.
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
            // Read before the write below, so it holds the old value. A step without "path" only
            // reads the preference.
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
        // Compared with the pointer from the previous phpTerminal step, which the static keeps
        // between calls. The first call therefore reports false, and so does the call after a
        // failed creation. The old pointer is only compared, never dereferenced.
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
    // A missing terminal still counts as a handled step, so a caller can check for absence through
    // "found".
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
            // A key sequence entry packs key and modifiers into one number: Ctrl+C is 0x04000043,
            // which the masks split into 0x04000000 and 0x43. Only the first chord of a sequence
            // is used, and the empty case avoids indexing into nothing.
            const int combined = sequence.isEmpty() ? 0 : sequence[0];
            QTest::keyClick(terminal,
                            Qt::Key(combined & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        }
    } else if (op == QLatin1String("terminalWait")) {
        // Until a line reads exactly "line", at most "ms" milliseconds. With "pattern": until
        // a line on screen matches that regular expression (the last such line is
        // "match"); with "alternate": until the alternate screen is on (true) or off.
        const QString line = step.value(QStringLiteral("line")).toString();
        const QRegularExpression pattern(step.value(QStringLiteral("pattern")).toString());
        const bool byPattern = step.contains(QStringLiteral("pattern"));
        const bool byScreen = step.contains(QStringLiteral("alternate"));
        const bool byFirst = step.contains(QStringLiteral("first"));
        const QRegularExpression first(step.value(QStringLiteral("first")).toString());
        // The conditions add up: "alternate" and "first" must hold before "pattern" or "line" is
        // looked at, and "line" is ignored when there is a "pattern". A step with none of them is
        // satisfied at once.
        const auto seen = [&]() -> bool {
            if (byScreen && terminal->property("alternateScreen").toBool() != step.value(QStringLiteral("alternate")).toBool())
                return false;
            if (byFirst) {
                // "first": the screen's top row (the view shows the screen at its bottom).
                const QJsonArray lines = VisibleLines(terminal);
                // With 30 visible lines and 24 rows the screen's top row is at index 6. A negative
                // index means that not all rows are wholly in view yet, which counts as not seen.
                const int top = lines.size() - terminal->property("screenRows").toInt();
                if (top < 0 || !first.match(lines.at(top).toString()).hasMatch())
                    return false;
            }
            if (byPattern) {
                QString found;
                // There is no early exit, so the lowest matching row wins. Only rows in the view
                // are searched, whereas "line" below is looked for in the whole document,
                // scrolled-out text included.
                for (const QJsonValue &each : VisibleLines(terminal)) {
                    if (pattern.match(each.toString()).hasMatch())
                        found = each.toString();
                }
                result[QStringLiteral("match")] = found;
                return !found.isNull();
            }
            return !step.contains(QStringLiteral("line")) || LineStart(terminal, line) >= 0;
        };
        QElapsedTimer waited;
        waited.start();
        while (!seen() && waited.elapsed() < step.value(QStringLiteral("ms")).toInt(10000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        // Evaluated once more after the loop, so a condition met during the last round of events
        // still counts and "match" is up to date. "text" is taken before the settling time and the
        // screen after it, so the two may differ.
        result[QStringLiteral("seen")] = seen();
        result[QStringLiteral("text")] = Text(terminal);
        // Output may still be arriving; "settle" ms later the screen is described.
        Pump(step.value(QStringLiteral("settle")).toInt(0));
        DescribeScreen(terminal, result);
    } else if (op == QLatin1String("terminalScreen")) {
        // What the user sees: the lines in the view and the sizes of the view and its text.
        DescribeScreen(terminal, result);
    } else if (op == QLatin1String("terminalResize")) {
        // "window": [width, height] resizes the main window; "split": the user drags the
        // splitter handle above or below the terminal's frame by that many pixels;
        // "widget": [width, height] forces the terminal itself to that size.
        QMainWindow *window = app->GetMainFrame()->GetMainWindow();
        const QJsonArray size = step.value(QStringLiteral("window")).toArray();
        if (size.size() == 2)
            window->resize(size.at(0).toInt(), size.at(1).toInt());
        if (step.contains(QStringLiteral("split"))) {
            const int delta = step.value(QStringLiteral("split")).toInt();
            bool moved = false;
            // Climbs until w is a direct pane of a vertical splitter with at least two panes. Only
            // the nearest such splitter is changed.
            for (QWidget *w = terminal; w && !moved; w = w->parentWidget()) {
                auto *splitter = qobject_cast<QSplitter *>(w->parentWidget());
                if (!splitter || splitter->orientation() != Qt::Vertical || splitter->count() < 2)
                    continue;
                const int index = splitter->indexOf(w);
                QList<int> sizes = splitter->sizes();
                // The space comes from the pane above, or from the one below if the terminal is in
                // the first pane. Sizes of 500 and 200 with the terminal second and a delta of 50
                // become 450 and 250; a negative delta shrinks the terminal's pane.
                const int other = index > 0 ? index - 1 : index + 1;
                sizes[index] += delta;
                sizes[other] -= delta;
                splitter->setSizes(sizes);
                moved = true;
            }
            result[QStringLiteral("moved")] = moved;
        }
        const QJsonArray widget = step.value(QStringLiteral("widget")).toArray();
        if (widget.size() == 2)
            terminal->resize(widget.at(0).toInt(), widget.at(1).toInt());
        Pump(step.value(QStringLiteral("settle")).toInt(300));
        DescribeScreen(terminal, result);
    } else if (op == QLatin1String("terminalFormat")) {
        // The format of the first character of the line "line" and of the next line.
        const int start = LineStart(terminal, step.value(QStringLiteral("line")).toString());
        result[QStringLiteral("seen")] = start >= 0;
        const auto formatAt = [terminal](int position, const QString &prefix, QJsonObject &out) {
            QTextCursor cursor(terminal->document());
            cursor.setPosition(position);
            // charFormat describes the character before the cursor's position, so the cursor is
            // moved one past the character wanted.
            cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
            out[prefix + QStringLiteral("Color")] = cursor.charFormat().foreground().color().name();
            out[prefix + QStringLiteral("Weight")] = cursor.charFormat().fontWeight();
        };
        if (start >= 0) {
            formatAt(start, QStringLiteral("line"), result);
            QTextCursor next(terminal->document());
            next.setPosition(start);
            // Fails when the line is in the last block; the "next" entries are then absent from
            // the result.
            if (next.movePosition(QTextCursor::NextBlock))
                formatAt(next.position(), QStringLiteral("next"), result);
        }
    } else if (op == QLatin1String("terminalCopy")) {
        // The user drags over the line "line" (or the last line matching "pattern", its
        // soft breaks included) and presses Ctrl+C.
        QString line = step.value(QStringLiteral("line")).toString();
        if (step.contains(QStringLiteral("pattern"))) {
            const QRegularExpression pattern(step.value(QStringLiteral("pattern")).toString());
            // Blocks are matched with their soft breaks kept, so the text found can be passed on
            // to LineStart, which compares exactly, and its length covers all wrapped rows. If
            // nothing matches, "line" is used as given.
            for (const QString &each : Text(terminal).split(QLatin1Char('\n'))) {
                if (pattern.match(each).hasMatch())
                    line = each;
            }
        }
        const int start = LineStart(terminal, line);
        result[QStringLiteral("seen")] = start >= 0;
        if (start >= 0) {
            const auto pointAt = [terminal](int position) {
                QTextCursor cursor(terminal->document());
                cursor.setPosition(position);
                terminal->setTextCursor(terminal->textCursor());
                return terminal->cursorRect(cursor).center();
            };
            // Cleared first so that text found afterwards comes from this copy and not from an
            // earlier one.
            QGuiApplication::clipboard()->clear();
            QWidget *viewport = terminal->viewport();
            // Mouse events go to the viewport, because cursorRect yields viewport coordinates and
            // a scroll area takes its mouse input there. The key press further down goes to the
            // terminal itself.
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
            // The timer is armed before the event is sent, since a context menu may run its own
            // nested event loop and hold up sendEvent until it closes. The timer still fires
            // inside such a loop. Setting done first ends the wait below even if no popup is
            // found.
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
                // Closing the menu chooses nothing by itself, so the remembered action is
                // triggered explicitly afterwards.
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
            // Needed when the menu did not block and the timer has yet to fire; it gives up after
            // two seconds.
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
        // The pid and the surrounding widgets are fetched before the close, because the terminal
        // may be deleted by it.
        QWidget *bar = terminal->parentWidget();
        QWidget *group = Ancestor(terminal, "CTEFloatingDocBar");
        auto *tabs = group ? group->findChild<QTabWidget *>() : nullptr;
        result[QStringLiteral("closed")] = tabs != nullptr;
        if (tabs) {
            // onHide is invoked by name and without arguments, so making this bar the current tab
            // is how the code points to it. Settle then lets any deferred deletion happen.
            tabs->setCurrentWidget(bar);
            QMetaObject::invokeMethod(group, "onHide");
            Settle();
        }
        // Looks the terminal up afresh instead of using the old pointer, which may be dangling by
        // now. "closed" above only says that the tab widget was found; the outcome is in these two
        // values, and the process is checked once without waiting.
        result[QStringLiteral("terminalLeft")] = Terminal(app, name) != nullptr;
        result[QStringLiteral("shellAlive")] = ProcessAlive(pid);
    }
    return true;
}
