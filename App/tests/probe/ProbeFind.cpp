/*
 * Works the search windows as a user would and answers with their state as JSON. RunFindStep
 * chooses a helper or an inline branch by op; these find their widgets by class name, object name
 * or visible text, act on them through Qt events or direct calls, and let pending events run
 * before reading the outcome. DialogState, ActiveSelection and ResultLines do the shared reading,
 * so different steps answer in the same form. Nothing is remembered here between steps: what
 * carries over lives in the application, such as the dialog, the preferences and the clipboard. A
 * helper that can't find its window says so in the result and stops.
 */
#include "ProbeFind.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IFindEngine.h"
#include "Interface/IFinderController.h"
#include "Interface/IMainFrame.h"
#include "Interface/IOutputWnd.h"
#include "Interface/IPortfolio.h"
#include "Interface/IPreferences.h"
#include "Interface/IViewEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

using namespace TE::SDK;

namespace {

// processEvents alone leaves deleteLater objects alive, so their deletion events are sent
// explicitly. Several rounds are needed because handling one event can post another.
void Settle(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The class name must match exactly, namespace included. Hidden windows are found too, so a closed
// dialog that still exists can be examined.
QWidget *TopLevelOfClass(const char *className)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), className) == 0)
            return widget;
    }
    return nullptr;
}

// Finds the first child of type T whose text is exactly the one given, including any "&" that
// marks a shortcut letter. An empty text finds nothing: callers pass the value of a step key that
// may be absent, and without this check it would match a control that has no caption.
template<typename T>
T *ChildWithText(QWidget *parent, const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    for (T *child : parent->findChildren<T *>()) {
        if (child->text() == text)
            return child;
    }
    return nullptr;
}

QString Variable(IApplication *app, const wchar_t *name)
{
    IPreferenceVariable *variable = app->GetASManager()->FindVariable(name);
    if (!variable)
        return QStringLiteral("<none>");
    return variable->GetType() == IPreferenceVariable::TypeInt ? QString::number(variable->GetInt())
                                                               : QString::fromStdWString(variable->GetString());
}

// Adds the caret, the anchor and the title of the active view's document to result. Points are [x,
// y] in document coordinates. Without an active view the keys are simply left out; an exception
// becomes "selectionError", so the rest of the step's answer is still delivered.
void ActiveSelection(IApplication *app, QJsonObject &result)
{
    try {
        TE::Editor::IViewEdit *edit = app->FindActiveViewEdit();
        if (!edit)
            return;
        TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
        result[QStringLiteral("caret")] = QJsonArray{caret->GetDocCaret().x, caret->GetDocCaret().y};
        result[QStringLiteral("anchor")] = QJsonArray{caret->GetDocAnchor().x, caret->GetDocAnchor().y};
        QWidget *focus = QApplication::focusWidget();
        // True only when the edit widget itself has the focus; focus in a search bar or a dialog
        // gives false.
        result[QStringLiteral("editorFocused")] = focus && focus == edit->GetEditWidget();
        result[QStringLiteral("active")] = QString::fromStdWString(edit->GetDocument()->GetTitle());
    } catch (const std::exception &error) {
        result[QStringLiteral("selectionError")] = QString::fromUtf8(error.what());
    }
}

// More than one output window can exist, so the class alone doesn't decide. The title or object
// name may belong to a container around the window, which is why each candidate's parents are
// climbed until one matches.
QWidget *SearchResultWindow()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!dynamic_cast<IOutputWnd *>(widget))
            continue;
        for (QWidget *up = widget; up; up = up->parentWidget()) {
            if (up->windowTitle() == QLatin1String("Search Result") || up->objectName() == QLatin1String("Search Result"))
                return widget;
        }
    }
    return nullptr;
}

// The lines from top to bottom. The array is empty both when the window is absent and when it has
// no lines.
QJsonArray ResultLines()
{
    QJsonArray lines;
    if (auto *window = dynamic_cast<IOutputWnd *>(SearchResultWindow())) {
        for (int line = 0; line < window->GetLineCount(); ++line)
            lines.append(QString::fromStdWString(window->GetLineText(line)));
    }
    return lines;
}

QKeySequence Sequence(const QString &keys)
{
    return QKeySequence(keys);
}

// Sends one key press and release to target. An empty or unreadable key text is ignored, and only
// the first chord of a longer sequence is sent.
void PressKey(QWidget *target, const QString &keys)
{
    const QKeySequence sequence = Sequence(keys);
    if (sequence.isEmpty())
        return;
    // The integer holds the key and its modifiers together: "Ctrl+F" is 0x04000046, which the
    // masks split into 0x46 for Key_F and 0x04000000 for ControlModifier.
    const int combined = sequence[0];
    QTest::keyClick(target, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
}

// Describes the dialog without changing it, so it can be called at the end of a step or on its
// own. Radio buttons, check boxes and labels are keyed by their text; controls with the same text
// therefore share one entry, and the last one found fills it.
QJsonObject DialogState(IApplication *app, QWidget *dialog)
{
    QJsonObject state;
    state[QStringLiteral("visible")] = dialog->isVisible();
    state[QStringLiteral("title")] = dialog->windowTitle();
    state[QStringLiteral("width")] = dialog->width();
    state[QStringLiteral("height")] = dialog->height();
    if (auto *tabs = dialog->findChild<QTabBar *>())
        state[QStringLiteral("tab")] = tabs->currentIndex();
    for (const char *name : {"what", "replace", "where", "filetypes"}) {
        // A box the dialog doesn't have gets no key at all, which differs from one present but
        // hidden.
        auto *box = dialog->findChild<QComboBox *>(QLatin1String(name));
        if (!box)
            continue;
        QJsonObject combo;
        combo[QStringLiteral("text")] = box->currentText();
        combo[QStringLiteral("enabled")] = box->isEnabled();
        // isHidden looks at the box's own state, so "shown" stays true for a box that is merely
        // inside a closed dialog; isVisible would be false there.
        combo[QStringLiteral("shown")] = !box->isHidden();
        QJsonArray items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        combo[QStringLiteral("items")] = items;
        // Only an editable box has a line edit, hence "cursor" may be missing.
        if (box->lineEdit())
            combo[QStringLiteral("cursor")] = box->lineEdit()->cursorPosition();
        // Where the keyboard goes: the application's focus, else the dialog's own.
        QWidget *focus
            = QApplication::focusWidget() ? QApplication::focusWidget() : dialog->focusWidget();
        // The focus may sit in the box itself or in a child of it, such as its line edit; both
        // count as the box being focused.
        combo[QStringLiteral("focused")] = focus && (focus == box || box->isAncestorOf(focus));
        state[QLatin1String(name)] = combo;
    }
    QJsonObject radios;
    for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
        radios[radio->text()] = QJsonObject{{QStringLiteral("checked"), radio->isChecked()},
                                            {QStringLiteral("enabled"), radio->isEnabled()}};
    state[QStringLiteral("radios")] = radios;
    QJsonObject checks;
    for (QCheckBox *check : dialog->findChildren<QCheckBox *>())
        checks[check->text()] = QJsonObject{{QStringLiteral("checked"), check->isChecked()},
                                            {QStringLiteral("enabled"), check->isEnabled()}};
    state[QStringLiteral("checks")] = checks;
    QJsonObject buttons;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        // The object name is preferred as key, because the caption can change; buttons without a
        // name are keyed by their caption.
        const QString key = button->objectName().isEmpty() ? button->text() : button->objectName();
        buttons[key] = QJsonObject{{QStringLiteral("enabled"), button->isEnabled()},
                                   {QStringLiteral("shown"), !button->isHidden()}};
    }
    state[QStringLiteral("buttons")] = buttons;
    QJsonObject labels;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        labels[label->text()] = QJsonObject{{QStringLiteral("enabled"), label->isEnabled()},
                                            {QStringLiteral("shown"), !label->isHidden()}};
    state[QStringLiteral("labels")] = labels;
    // These two come from the stored variables rather than the controls, so a test can compare
    // what is shown with what was saved.
    state[QStringLiteral("marker")] = Variable(app, L"Find:MarkerText");
    state[QStringLiteral("flagsVariable")] = Variable(app, L"Find:Flags");
    return state;
}

// Waits for the engine first and handles events afterwards, so that results still queued for this
// thread reach the window before its lines are read. Without the engine component only the event
// rounds run.
void WaitFindAll(IApplication *app)
{
    if (auto engine = app->GetComponentAs<IFindEngine>(L"CFindReplCmp"))
        engine->WaitFindAll();
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();
}

// The find dialog as the user works it, in this order: "tab", "radio", "check" (texts),
// "type" into the find box, "replaceType", "whereText", "regexp" (a menu entry), "key"
// {"keys", "in": "what" | "replace" | "dialog"}, "click" (a button's text); "wait" waits
// for find all and reports the result lines.
void FindDialogStep(IApplication *app, const QJsonObject &step, QJsonObject &result)
{
    // A null or a window that is no QDialog ends up as null here, and the step answers only
    // "found": false.
    auto *dialog = qobject_cast<QDialog *>(TopLevelOfClass("CFindReplaceDlg"));
    result[QStringLiteral("found")] = dialog != nullptr;
    if (!dialog)
        return;
    // The tab is switched before anything else, so the later actions meet the controls as that tab
    // leaves them.
    if (step.contains(QStringLiteral("tab"))) {
        if (auto *tabs = dialog->findChild<QTabBar *>())
            tabs->setCurrentIndex(step.value(QStringLiteral("tab")).toInt());
    }
    if (auto *radio = ChildWithText<QRadioButton>(dialog, step.value(QStringLiteral("radio")).toString()))
        radio->click();
    // A click toggles: naming a box that is already checked clears it. A test that needs a
    // definite state has to look at "checks" first.
    for (const QJsonValue &text : step.value(QStringLiteral("check")).toArray()) {
        if (auto *check = ChildWithText<QCheckBox>(dialog, text.toString()))
            check->click();
    }
    // Replaces the text of a box by typing, so the box receives the key events a user would cause.
    // The old text is selected first and the first key overwrites it: with "foo" in the box,
    // typing "ab" gives "a" and then "ab". An empty text sends no keys at all, so the selection is
    // deleted explicitly.
    auto typeInto = [dialog](const char *name, const QString &text) {
        auto *box = dialog->findChild<QComboBox *>(QLatin1String(name));
        if (!box || !box->lineEdit())
            return;
        box->setFocus();
        box->lineEdit()->selectAll();
        if (text.isEmpty())
            box->lineEdit()->del();
        for (const QChar c : text) {
            // Characters below 0x80 can be turned into a key code by QTest; the others need the
            // event to carry their text.
            if (c.unicode() < 0x80) {
                QTest::keyClick(box, c.toLatin1());
            } else {
                // As an input method gives it: a key event that carries the character alone.
                QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    };
    // Tested with contains rather than for an empty value, because "type": "" is a request to
    // clear the box, while a missing key leaves it untouched.
    if (step.contains(QStringLiteral("type")))
        typeInto("what", step.value(QStringLiteral("type")).toString());
    if (step.contains(QStringLiteral("replaceType")))
        typeInto("replace", step.value(QStringLiteral("replaceType")).toString());
    if (step.contains(QStringLiteral("whereText"))) {
        // Set directly, without key events, and without moving the focus to this box.
        if (auto *box = dialog->findChild<QComboBox *>(QStringLiteral("where")))
            box->setEditText(step.value(QStringLiteral("whereText")).toString());
    }
    if (step.contains(QStringLiteral("regexp"))) {
        bool triggered = false;
        // All the dialog's menus are searched, submenus that are its descendants included. The
        // flag makes sure that one entry at most is triggered, even if its text occurs in several
        // menus; "triggered" stays false when no text matches.
        for (QMenu *menu : dialog->findChildren<QMenu *>()) {
            for (QAction *action : menu->actions()) {
                if (!triggered && action->text() == step.value(QStringLiteral("regexp")).toString()) {
                    action->trigger();
                    triggered = true;
                }
            }
        }
        result[QStringLiteral("triggered")] = triggered;
    }
    if (step.contains(QStringLiteral("key"))) {
        const QJsonObject key = step.value(QStringLiteral("key")).toObject();
        QWidget *target = dialog;
        // No "in", or "dialog", aims at the dialog itself. Another value is taken as a box's
        // object name, and if there is no such box the key is not sent.
        const QString in = key.value(QStringLiteral("in")).toString();
        if (!in.isEmpty() && in != QLatin1String("dialog"))
            target = dialog->findChild<QComboBox *>(in);
        if (target) {
            // The focus is moved first, so the key arrives where a user would have been typing.
            target->setFocus();
            PressKey(target, key.value(QStringLiteral("keys")).toString());
        }
    }
    // "clickName": a button by its object name.
    if (step.contains(QStringLiteral("clickName"))) {
        if (auto *button = dialog->findChild<QPushButton *>(step.value(QStringLiteral("clickName")).toString()))
            button->click();
    }
    if (auto *button = ChildWithText<QPushButton>(dialog, step.value(QStringLiteral("click")).toString())) {
        // Noted before the click, which can change the button's state. On a disabled button
        // click() does nothing, and this value then explains why nothing happened.
        result[QStringLiteral("clickedEnabled")] = button->isEnabled();
        button->click();
    }
    // Comes after the keys and clicks, so a search they started is the one waited for.
    if (step.value(QStringLiteral("wait")).toBool()) {
        WaitFindAll(app);
        result[QStringLiteral("lines")] = ResultLines();
    }
    // Lets repaints and state changes finish before the picture is taken and the state is read.
    Settle();
    // "shot": a picture of the dialog as shown, into that file.
    if (step.contains(QStringLiteral("shot")))
        result[QStringLiteral("shot")] = dialog->grab().save(step.value(QStringLiteral("shot")).toString());
    result[QStringLiteral("dialog")] = DialogState(app, dialog);
    ActiveSelection(app, result);
}

// The incremental search bar of the active view: "type" into it, "keys" pressed in it,
// "click" a button by its object name.
void IncrementalStep(IApplication *app, const QJsonObject &step, QJsonObject &result)
{
    QWidget *bar = nullptr;
    try {
        TE::Editor::IViewEdit *edit = app->FindActiveViewEdit();
        QWidget *editor = edit ? edit->GetEditWidget() : nullptr;
        // The bar wanted is the one whose parent also contains the active editor; bars that belong
        // to other views fail this test. With no active editor none qualifies.
        for (QWidget *widget : QApplication::allWidgets()) {
            if (qstrcmp(widget->metaObject()->className(), "TE::Find::CISBar") == 0 && editor
                && widget->parentWidget() && widget->parentWidget()->isAncestorOf(editor))
                bar = widget;
        }
    } catch (const std::exception &) {
        // An error while asking for the active view is treated like a missing bar, so the step
        // ends with "found": false.
        bar = nullptr;
    }
    result[QStringLiteral("found")] = bar != nullptr;
    if (!bar)
        return;
    auto *edit = bar->findChild<QLineEdit *>();
    // Unlike the typing in the find dialog, this doesn't select the old text: the characters go in
    // at the cursor, so a second step continues the first.
    if (step.contains(QStringLiteral("type")) && edit) {
        edit->setFocus();
        QTest::keyClicks(edit, step.value(QStringLiteral("type")).toString());
    }
    // Pressed after the typing, in the order listed, so one step can enter a text and then move
    // through its matches.
    for (const QJsonValue &keys : step.value(QStringLiteral("keys")).toArray()) {
        if (edit)
            PressKey(edit, keys.toString());
    }
    if (step.contains(QStringLiteral("click"))) {
        if (auto *button = bar->findChild<QPushButton *>(step.value(QStringLiteral("click")).toString()))
            button->click();
    }
    Settle();
    // Read after the keys and the click, since either may have closed the bar.
    result[QStringLiteral("visible")] = bar->isVisible();
    if (auto *counter = bar->findChild<QLabel *>(QStringLiteral("isCounter")))
        result[QStringLiteral("counter")] = counter->text();
    if (edit)
        result[QStringLiteral("text")] = edit->text();
    QJsonArray tips;
    // Each button is reported as its object name, "=" and its tooltip.
    for (QPushButton *button : bar->findChildren<QPushButton *>())
        tips.append(button->objectName() + QLatin1Char('=') + button->toolTip());
    result[QStringLiteral("buttons")] = tips;
    result[QStringLiteral("marker")] = Variable(app, L"Find:MarkerText");
    ActiveSelection(app, result);
}

// A right-click in the "Search Result" window: the entries of the menu that pops up.
void ResultMenuStep(QJsonObject &result)
{
    QWidget *window = SearchResultWindow();
    result[QStringLiteral("window")] = window != nullptr;
    if (!window)
        return;
    QJsonArray items;
    // The timer has to be started before the event is sent: a menu that runs its own event loop
    // keeps sendEvent from returning until it closes, and then only this callback can read and
    // close it. The array is captured by reference, so the function must not return before the
    // timer has fired.
    QTimer::singleShot(100, qApp, [&items] {
        // If no menu is open at that moment, the cast gives null and the list stays empty.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                items.append(QStringLiteral("-"));
            else
                items.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
        }
        // Closing the menu also ends its event loop, which lets the sendEvent call return.
        menu->close();
    });
    const QPoint at = window->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window->mapToGlobal(at));
    QCoreApplication::sendEvent(window, &event);
    QElapsedTimer waited;
    waited.start();
    // Covers a menu that opens without blocking. If no entries arrive, the step waits the full
    // second and answers an empty list.
    while (items.isEmpty() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    result[QStringLiteral("items")] = items;
}

// A right-click on the current tab of the first document group: the entries of the menu
// that pops up; the entry "run" is chosen. The clipboard's text afterwards.
void TabMenuStep(IApplication *app, const QJsonObject &step, QJsonObject &result)
{
    QWidget *area = app->GetMainFrame()->GetDocumentsArea();
    auto *group = area ? area->findChild<QTabWidget *>(QStringLiteral("DocumentsGroup1")) : nullptr;
    result[QStringLiteral("group")] = group != nullptr;
    if (!group)
        return;
    // A known text is put on the clipboard, so that reading it back at the end shows whether the
    // chosen entry copied something.
    QGuiApplication::clipboard()->setText(QStringLiteral("<untouched>"));
    QJsonArray items;
    bool done = false;
    const QString run = step.value(QStringLiteral("run")).toString();
    // Started before the click for the same reason as in ResultMenuStep, and the captured
    // variables must likewise outlive it.
    QTimer::singleShot(100, qApp, [&items, &done, run] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Set even when no menu is open, so the wait ends as soon as the timer has fired instead
        // of lasting the full second.
        done = true;
        if (!menu)
            return;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            items.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
            // Compared with the plain text: " (disabled)" is added only to the reported entry, so
            // "run" must not contain it.
            if (action->text() == run)
                chosen = action;
        }
        // The menu closes before the entry is triggered, so the command runs without a popup
        // holding the mouse and keyboard.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    // The click lands on the tab; the tab bar leaves the menu to its group.
    QTabBar *bar = group->tabBar();
    // The middle of the current tab in the bar's coordinates. A tab at x 80, y 0 that is 60 wide
    // and 20 high gives (109, 9), since QRect rounds its centre down.
    const QPoint inBar = bar->tabRect(bar->currentIndex()).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, inBar, bar->mapToGlobal(inBar));
    QCoreApplication::sendEvent(bar, &event);
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Gives work queued by the chosen command a chance to run before the clipboard is read.
    Settle();
    result[QStringLiteral("items")] = items;
    result[QStringLiteral("clipboard")] = QGuiApplication::clipboard()->text();
}

// A double-click with the mouse on a line of the "Search Result" window.
void DoubleClickResultStep(IApplication *app, const QJsonObject &step, QJsonObject &result)
{
    // The output window must itself be a plain text edit; if it is another kind of widget,
    // "window" is false just as when it is absent.
    auto *text = qobject_cast<QPlainTextEdit *>(SearchResultWindow());
    result[QStringLiteral("window")] = text != nullptr;
    if (!text)
        return;
    // Lines count from 0, and a step without "line" means the first one.
    const QTextBlock block = text->document()->findBlockByNumber(step.value(QStringLiteral("line")).toInt());
    QTextCursor cursor(block);
    text->ensureCursorVisible();
    const QRect place = text->cursorRect(cursor);
    // Three pixels right of the line's start and halfway down, so the point falls on the text
    // rather than on its edge. cursorRect answers in viewport coordinates, which is why the clicks
    // go to the viewport.
    const QPoint at(place.left() + 3, place.center().y());
    // A user's double-click begins with a single one, so that is sent first and the window sees
    // the same order of events.
    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    // Shows where the editor's caret stands after the double-click, which tells whether the line
    // led to its place in a document.
    ActiveSelection(app, result);
}

} // namespace

// Only "select" uses document, which may be null; the other steps work on the application's active
// view or on windows they look up. For an unknown op nothing is written to result.
bool RunFindStep(IApplication *app, const QString &op, const QJsonObject &step, IDocument *document,
                 QJsonObject &result)
{
    if (op == QLatin1String("findDialog")) {
        FindDialogStep(app, step, result);
    } else if (op == QLatin1String("isBar")) {
        IncrementalStep(app, step, result);
    } else if (op == QLatin1String("resultMenu")) {
        ResultMenuStep(result);
    } else if (op == QLatin1String("tabMenu")) {
        TabMenuStep(app, step, result);
    } else if (op == QLatin1String("doubleClickResult")) {
        DoubleClickResultStep(app, step, result);
    } else if (op == QLatin1String("select")) {
        // A selection in the document's view, from "anchor" to "caret" ([column, line]).
        auto *view = document ? dynamic_cast<IStandartView *>(document->GetActiveView()) : nullptr;
        // A null document, or a view of another kind, leads to null here and to "found": false.
        TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        result[QStringLiteral("found")] = edit != nullptr;
        if (edit) {
            // ActiveSelection reads the application's active view, so the document is activated
            // first; otherwise the answer could describe another one.
            document->Activate();
            const QJsonArray anchor = step.value(QStringLiteral("anchor")).toArray();
            const QJsonArray caret = step.value(QStringLiteral("caret")).toArray();
            edit->GetPositioning()->GetCaret()->SetDocSelection(TE::CTextPoint(anchor.at(0).toInt(), anchor.at(1).toInt()),
                                                               TE::CTextPoint(caret.at(0).toInt(), caret.at(1).toInt()));
        }
        ActiveSelection(app, result);
    } else if (op == QLatin1String("setPref")) {
        IPreferenceVariable *variable
            = app->GetASManager()->FindVariable(step.value(QStringLiteral("name")).toString().toStdWString());
        result[QStringLiteral("found")] = variable != nullptr;
        // Writes integers only; a value that is missing or not a whole number is written as 0.
        if (variable)
            variable->SetInt(step.value(QStringLiteral("value")).toInt());
    } else if (op == QLatin1String("controller")) {
        // The finder controller other components use.
        IFinderController *controller = app->GetFinderController();
        result[QStringLiteral("found")] = controller != nullptr;
        const QString call = step.value(QStringLiteral("call")).toString();
        // Every call needs a controller. An unknown or missing "call" does nothing, which makes it
        // a way to ask only for "visible".
        if (controller && call == QLatin1String("FindInFolder"))
            controller->FindInFolder(step.value(QStringLiteral("path")).toString().toStdWString());
        else if (controller && call == QLatin1String("CloseDialog"))
            controller->CloseDialog();
        else if (controller && call == QLatin1String("EnableFindAll"))
            controller->EnableFindAll(step.value(QStringLiteral("enable")).toBool());
        if (controller)
            result[QStringLiteral("visible")] = controller->IsDialogVisible();
    } else if (op == QLatin1String("closeProject")) {
        // The project closes; "closing" as when the application closes.
        auto component = boost::dynamic_pointer_cast<TE::Portfolio::IPMComponent>(app->GetComponent(L"IPMComponent"));
        TE::Portfolio::IPortfolio *model = component ? component->GetPortfolio() : nullptr;
        result[QStringLiteral("found")] = model != nullptr;
        // "closing" has to be a number: toInt turns a JSON true into 0, the same as a missing key.
        if (model)
            model->CloseProject(step.value(QStringLiteral("closing")).toInt());
        Settle();
        // Looked up after settling, so a dialog that is destroyed with the project is not
        // reported; one that remains shows its state without the project.
        if (auto *dialog = TopLevelOfClass("CFindReplaceDlg"))
            result[QStringLiteral("dialog")] = DialogState(app, dialog);
    } else if (op == QLatin1String("menusTitled")) {
        // Every menu of that title the program made (a top-level menu has one copy in the
        // lite menu set and one in the full set), each as its entries' texts.
        QJsonArray menus;
        // All widgets are searched, because a menu need not be a top-level window or have been
        // shown. Qt promises no order for this list, so a test must not rely on which copy comes
        // first.
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *menu = qobject_cast<QMenu *>(widget);
            if (!menu || menu->title() != step.value(QStringLiteral("title")).toString())
                continue;
            QJsonArray entries;
            for (QAction *action : menu->actions())
                entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            menus.append(entries);
        }
        result[QStringLiteral("menus")] = menus;
    } else if (op == QLatin1String("searchState")) {
        // Reads without acting, to see what an earlier step or command has left behind.
        ActiveSelection(app, result);
        result[QStringLiteral("marker")] = Variable(app, L"Find:MarkerText");
        result[QStringLiteral("lines")] = ResultLines();
        // Present whenever the dialog exists, even closed; its "visible" tells the two apart.
        if (auto *dialog = TopLevelOfClass("CFindReplaceDlg"))
            result[QStringLiteral("dialog")] = DialogState(app, dialog);
    } else {
        return false;
    }
    return true;
}
