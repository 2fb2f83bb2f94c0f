/*
 * Runs the probe's steps on the HTML side of the program: live view, web preview, its toolbar and
 * context menu, and the class finder. RunWebStep compares the step's op with one name after
 * another, drives the real widgets with QTest or calls the component, and writes what it observed
 * into the result object. The helpers above it find the widgets and wait. Since everything runs on
 * the GUI thread, each wait has to process events itself, or the page, the timers and the windows
 * would stand still. Widgets are looked up anew in each step; nothing is kept between steps.
 */
#include "ProbeWeb.h"
#include "ProbeLiveEdit.h"

#include "Glance/LiveView/ChromeCommunicator.h"
#include "Glance/LiveView/LiveViewManager.h"
#include "Glance/LiveView/PageHandler.h"
#include "Glance/WebBrowserComponent.h"

#include "Interface/IApplication.h"
#include "Interface/IClassFinder.h"
#include "Interface/IDocManager.h"
#include "Interface/IWebBrowserComponent.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
#include <csignal>
#include <sys/types.h>

using TE::SDK::IChildFrame;

namespace {

// Keeps the event loop turning for about ms milliseconds. The time is tested before the first
// round, so Pump(0) processes nothing. The short sleep keeps the wait from using a whole core, and
// one slow event handler can make the call last longer than ms.
void Pump(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

IChildFrame *ActiveFrame(TE::SDK::IApplication *app)
{
    return app->GetMainFrame()->GetActiveChildFrame();
}

// A cross-cast: the frame interface is not itself a widget type, so the toolbar is searched only
// if the object behind it is also a QWidget. Null when it is not, or when it has no such toolbar.
QToolBar *WBToolbar(IChildFrame *frame)
{
    auto *widget = dynamic_cast<QWidget *>(frame);
    return widget ? widget->findChild<QToolBar *>(QStringLiteral("WBToolbar")) : nullptr;
}

// Null for a null frame, for a frame without a top widget and for one that holds no web view, so
// callers can pass ActiveFrame's answer on unchecked.
QWebEngineView *PreviewOf(IChildFrame *frame)
{
    QWidget *top = frame ? frame->GetTopWidget() : nullptr;
    return top ? top->findChild<QWebEngineView *>() : nullptr;
}

// Runs script in the page and waits for its answer; an invalid value when none came.
QVariant RunScript(QWebEngineView *view, const QString &script, int timeout = 5000)
{
    // The answer may come after the wait gave up: it lands in state the callback shares.
    struct SAnswer
    {
        bool done = false;
        QVariant value;
    };
    const auto answer = std::make_shared<SAnswer>();
    // A page that runs no scripts of its own (a Markdown preview) is read from a world of
    // the probe's own.
    const bool pageScripts = view->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
    // runJavaScript returns at once and calls back later through the event loop, which is why the
    // loop below has to process events rather than just sleep.
    view->page()->runJavaScript(script, pageScripts ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld,
                                [answer](const QVariant &value) {
                                    answer->value = value;
                                    answer->done = true;
                                });
    QElapsedTimer waited;
    waited.start();
    while (!answer->done && waited.elapsed() < timeout) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // After a timeout this is still the default QVariant. Callers turn it into an empty string or
    // an empty list, so a page that does not answer reads as one with no content.
    return answer->value;
}

QString StatusText(TE::SDK::IApplication *app)
{
    QStatusBar *bar = app->GetMainFrame()->GetMainWindow()->statusBar();
    // An empty name matches labels of whatever name, and the direct-children option leaves out
    // labels nested inside other widgets of the bar. The first one found is taken as the message.
    const QList<QLabel *> labels = bar ? bar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)
                                       : QList<QLabel *>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

TE::Glance::CLiveViewManager *LiveViews(TE::SDK::IApplication *app)
{
    // Asks for the concrete component class rather than its interface, because the live view
    // manager is reached through it. Null when the component is not there.
    auto component = app->GetComponentAs<TE::Glance::CWebBrowserComponent>(L"IWebBrowserComponent");
    return component ? component->GetLiveViewManager() : nullptr;
}

TE::SDK::IStandartDocument *ActiveStandardDocument(TE::SDK::IApplication *app)
{
    // An exception from the lookup counts as having no active document, so the step reports its
    // fields instead of ending the probe.
    try {
        return app->GetDocManager()->GetActiveStandartDocument();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

bool RunWebStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step, QJsonObject &result)
{
    // The live edit steps are tried first, so an op name they accept never reaches the comparisons
    // below. True means that the op was recognised, not that it succeeded: a step that finds no
    // target still returns true and says so in its result.
    if (RunLiveEditStep(app, op, step, result))
        return true;
    if (op == QLatin1String("liveView")) {
        // The live view of the active document: its button's state (after waiting up to
        // "timeout" ms for it to become "until"), the page handlers, and with "eval" the
        // value of an expression evaluated in the page through the document's
        // communicator, with the frame id "id".
        TE::Glance::CLiveViewManager *manager = LiveViews(app);
        result[QStringLiteral("found")] = manager != nullptr;
        if (!manager)
            return true;
        TE::SDK::IStandartDocument *document = ActiveStandardDocument(app);
        // Looks the action up again on each call, as the button may appear or go while events run.
        // No document or no action counts as unchecked, so waiting for the unchecked state ends at
        // once in that case.
        const auto checked = [manager, document] {
            QAction *action = document ? manager->GetToolBarManager().GetAction(document) : nullptr;
            return action && action->isChecked();
        };
        if (step.contains(QStringLiteral("until"))) {
            // Only the word "checked" asks for the checked state; another value of "until" waits
            // for the unchecked one.
            const bool wanted = step.value(QStringLiteral("until")).toString() == QLatin1String("checked");
            QElapsedTimer waited;
            waited.start();
            while (checked() != wanted && waited.elapsed() < step.value(QStringLiteral("timeout")).toInt(10000))
                Pump(50);
        }
        // Fetched after the wait, since the handler may come into being only while the live view
        // starts.
        TE::Glance::CPageHandler *handler = document ? manager->GetDocumentPageHandler(document) : nullptr;
        const QString expression = step.value(QStringLiteral("eval")).toString();
        if (handler && !expression.isEmpty()) {
            const int id = step.value(QStringLiteral("id")).toInt(7001);
            QJsonValue answer(QJsonValue::Undefined);
            bool answered = false;
            // The communicator can be destroyed while the wait below processes events. The
            // QPointer then turns null, which ends the wait and keeps the code from touching a
            // dead object.
            QPointer<TE::Glance::CChromeCommunicator> communicator = handler->GetCommunicator();
            // Connected before the message is sent, so that a quick reply is not missed. Messages
            // with another id are passed over: with id 7001, a reply numbered 12 leaves the wait
            // running.
            const QMetaObject::Connection connection = QObject::connect(
                communicator.data(), &TE::Glance::CChromeCommunicator::sigMessageRecv,
                [&answer, &answered, id](const QJsonValue &value, int messageId) {
                    if (messageId != id)
                        return;
                    answer = value;
                    answered = true;
                });
            // A DevTools protocol request. With returnByValue the page sends the value itself as
            // JSON instead of a handle to an object living in the page.
            const QJsonObject frame{{QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
                                    {QStringLiteral("params"), QJsonObject{{QStringLiteral("expression"), expression},
                                                                           {QStringLiteral("returnByValue"), true}}},
                                    {QStringLiteral("id"), id}};
            communicator->SendMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
            QElapsedTimer waited;
            waited.start();
            while (!answered && communicator && waited.elapsed() < step.value(QStringLiteral("timeout")).toInt(10000))
                Pump(20);
            // The lambda holds references to answer and answered, so the connection must end
            // before these go out of scope. If the communicator is gone, Qt has already dropped
            // the connection.
            if (communicator)
                QObject::disconnect(connection);
            result[QStringLiteral("answered")] = answered;
            // The value sits two levels down: an answer of {"result":{"value":3}} gives 3. With no
            // answer each lookup works on an empty object, so no separate check is needed.
            result[QStringLiteral("value")] = answer.toObject().value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
            // Asked for again, because the page may have closed and its handler gone while the
            // wait processed events. The fields below must not use the earlier pointer.
            handler = document ? manager->GetDocumentPageHandler(document) : nullptr;
        }
        result[QStringLiteral("checked")] = checked();
        result[QStringLiteral("button")] = document && manager->GetToolBarManager().GetAction(document) != nullptr;
        result[QStringLiteral("handlers")] = int(manager->GetPageHandlers().size());
        result[QStringLiteral("live")] = handler != nullptr;
        // Without a handler both this and the socket state are false, as the test of the pointer
        // comes before each call.
        result[QStringLiteral("connected")] = handler && handler->IsConnected();
        result[QStringLiteral("socket")] = handler && handler->GetCommunicator()->IsConnected();
        return true;
    }
    if (op == QLatin1String("newHtml")) {
        // A new, never saved HTML document.
        TE::SDK::IDocument *document = app->GetDocManager()->CreateNewDocumentWithExtension(L"html", std::wstring());
        // The title is read right after creation, before pending events run; it is empty when no
        // document was created. The pause then lets the new window settle before the next step.
        result[QStringLiteral("title")] = document ? QString::fromStdWString(document->GetTitle()) : QString();
        Pump(200);
        return true;
    }
    if (op == QLatin1String("killPid")) {
        // Kills the process whose id the file "pidFile" holds on its first line.
        QFile file(step.value(QStringLiteral("pidFile")).toString());
        bool ok = false;
        qint64 pid = 0;
        if (file.open(QIODevice::ReadOnly))
            pid = QString::fromUtf8(file.readLine()).trimmed().toLongLong(&ok);
        // The file must give a whole number: "4242\n" is trimmed and read as 4242, while a missing
        // file leaves ok false. Ids of 1 and below are refused, since kill takes 0 and negative
        // values as process groups or as all processes, and 1 is the init process. A true "killed"
        // means the signal was sent, not that the process has already ended.
        result[QStringLiteral("killed")] = ok && pid > 1 && ::kill(pid_t(pid), SIGKILL) == 0;
        return true;
    }
    if (op == QLatin1String("wb")) {
        // The active window's "WBToolbar": its actions, and a click on "click" first.
        IChildFrame *frame = ActiveFrame(app);
        QToolBar *bar = frame ? WBToolbar(frame) : nullptr;
        const QString click = step.value(QStringLiteral("click")).toString();
        if (bar && !click.isEmpty()) {
            // With "pingMs" a timer ticks that often while the click runs: the longest gap
            // between two ticks ("longestGapMs"), the ticks answered and how long the
            // click took ("clickMs") tell whether the window answered meanwhile.
            // With "stopAfterMs" the user presses the status bar's Stop button that long
            // after the click, once it is enabled; "progress" is the progress text seen.
            const int pingMs = step.value(QStringLiteral("pingMs")).toInt(0);
            // -1 means that Stop is never pressed, while 0 presses it on the first tick that finds
            // it enabled. The press happens inside a tick, so it needs "pingMs" above 0 as well.
            const int stopAfter = step.value(QStringLiteral("stopAfterMs")).toInt(-1);
            QMainWindow *window = app->GetMainFrame()->GetMainWindow();
            QElapsedTimer clock;
            qint64 last = 0;
            qint64 longest = 0;
            int ticks = 0;
            bool stopPressed = false;
            QString progress;
            QTimer ping;
            // Ticks arrive during the click only if the click's handler processes events, and that
            // is what is being measured. The timer is declared after the variables the lambda
            // refers to, so it is destroyed before them.
            QObject::connect(&ping, &QTimer::timeout, [&] {
                const qint64 now = clock.elapsed();
                longest = std::max(longest, now - last);
                last = now;
                ++ticks;
                // Searched on each tick, because the button may be created or enabled only once
                // the work is under way.
                auto *stop = window->findChild<QPushButton *>(QStringLiteral("TerminateButton"));
                if (stop && stop->isEnabled()) {
                    // This is the progress bar beside the Stop button, not the toolbar of the same
                    // variable name outside. Its format is read rather than its text, so a
                    // placeholder such as %p stays as written.
                    if (auto *bar = stop->parentWidget()->findChild<QProgressBar *>())
                        progress = bar->format();
                    if (stopAfter >= 0 && now >= stopAfter && !stopPressed) {
                        // The flag limits the step to one press; later ticks go on measuring and
                        // reading the progress.
                        stopPressed = true;
                        QTest::mouseClick(stop, Qt::LeftButton);
                    }
                }
            });
            // Started before the timer, so the first gap is counted from the beginning of the
            // click and not from the first tick.
            clock.start();
            if (pingMs > 0)
                ping.start(pingMs);
            for (QAction *action : bar->actions()) {
                if (action->text() == click)
                    QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
            }
            // The mouse click above returns only when its handlers are done, so this is the time
            // the window was occupied by it.
            const qint64 took = clock.elapsed();
            ping.stop();
            if (pingMs > 0) {
                // Counts the stretch from the last tick to the end of the click. With ticks at 50
                // and 100 ms and a click of 900 ms, the longest gap is 800, not 50; with no tick
                // at all it is the whole 900.
                longest = std::max(longest, took - last);
                result[QStringLiteral("longestGapMs")] = double(longest);
                result[QStringLiteral("ticks")] = ticks;
                result[QStringLiteral("clickMs")] = double(took);
                result[QStringLiteral("progress")] = progress;
                result[QStringLiteral("stopPressed")] = stopPressed;
            }
            Pump(step.value(QStringLiteral("ms")).toInt(300));
        }
        QJsonArray actions;
        if (bar) {
            for (QAction *action : bar->actions()) {
                actions.append(QJsonObject{{QStringLiteral("text"), action->text()},
                                           {QStringLiteral("checked"), action->isChecked()}});
            }
        }
        result[QStringLiteral("found")] = bar != nullptr;
        // isHidden tells whether the bar itself was hidden, so a bar inside a parent that is not
        // on screen still counts as shown.
        result[QStringLiteral("shown")] = bar && !bar->isHidden();
        result[QStringLiteral("actions")] = actions;
        // Read after the click and its pause, so it shows which widget the click brought to the
        // top of the frame.
        QWidget *top = frame ? frame->GetTopWidget() : nullptr;
        result[QStringLiteral("top")] = top ? QString::fromLatin1(top->metaObject()->className()) : QString();
        return true;
    }
    if (op == QLatin1String("web")) {
        // The preview of the active window once its page has loaded ("url" contained in
        // its address, when given): the address, the address box, the status bar, and
        // what "script" answers (the page's text without one).
        QWebEngineView *view = PreviewOf(ActiveFrame(app));
        result[QStringLiteral("found")] = view != nullptr;
        if (!view)
            return true;
        const QString want = step.value(QStringLiteral("url")).toString();
        const QString script = step.value(QStringLiteral("script")).toString(
            QStringLiteral("document.body ? document.body.innerText : ''"));
        QElapsedTimer waited;
        waited.start();
        QString text;
        QString href;
        bool loaded = false;
        // Polls until the page is ready or the time is up. Each question to the page has its own
        // limit of 2 seconds, so a page that does not answer cannot use up the whole timeout in
        // one call.
        while (waited.elapsed() < step.value(QStringLiteral("timeout")).toInt(20000)) {
            const QVariantList state = RunScript(view, QStringLiteral("[location.href, document.readyState]"), 2000).toList();
            href = state.value(0).toString();
            // The page being left can still report "complete" just after a navigation starts.
            // Giving "url" keeps it from being taken for the new one; without it the first
            // complete page is accepted.
            if (state.value(1).toString() == QLatin1String("complete") && (want.isEmpty() || href.contains(want))) {
                loaded = true;
                break;
            }
            Pump(100);
        }
        // Scripts of the page run on load; give them a moment.
        Pump(step.value(QStringLiteral("settle")).toInt(300));
        // Runs even when the page never finished loading, so "text" has to be read together with
        // "loaded".
        text = RunScript(view, script).toString();
        // "painted": the colour the display shows in the middle of the page (read from
        // the screen, not from the page: a page that loads but is never drawn differs).
        if (QScreen *screen = view->screen()) {
            // The centre in the view's own coordinates, turned into screen ones: a view of 800 by
            // 600 gives (400, 300) plus the view's position on the desktop.
            const QPoint middle = view->mapToGlobal(QPoint(view->width() / 2, view->height() / 2));
            const QImage shot = screen->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage();
            // Empty when the platform gives no screen image; otherwise the colour of that single
            // pixel in the form #rrggbb.
            result[QStringLiteral("painted")] = shot.isNull() ? QString() : shot.pixelColor(0, 0).name();
        }
        result[QStringLiteral("loaded")] = loaded;
        result[QStringLiteral("javascript")] = view->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
        result[QStringLiteral("href")] = href;
        // The view's own idea of its address, reported beside "href", which is what the page said
        // in the last poll. The two can differ during a navigation.
        result[QStringLiteral("url")] = view->url().toString();
        result[QStringLiteral("text")] = text;
        result[QStringLiteral("status")] = StatusText(app);
        // The address box is no child of the view but of the widget around it, so the search
        // starts at the parent. Its entries are the addresses it offers.
        if (auto *box = view->parentWidget()->findChild<QComboBox *>()) {
            QJsonArray items;
            for (int i = 0; i < box->count(); ++i)
                items.append(box->itemText(i));
            result[QStringLiteral("history")] = items;
            result[QStringLiteral("address")] = box->currentText();
        }
        QJsonArray buttons;
        for (QPushButton *button : view->parentWidget()->findChildren<QPushButton *>()) {
            buttons.append(QJsonObject{{QStringLiteral("tip"), button->toolTip()},
                                       {QStringLiteral("width"), button->width()},
                                       {QStringLiteral("height"), button->height()},
                                       {QStringLiteral("enabled"), button->isEnabled()},
                                       {QStringLiteral("checked"), button->isChecked()}});
        }
        result[QStringLiteral("buttons")] = buttons;
        return true;
    }
    if (op == QLatin1String("savePage")) {
        // The user right-clicks the active window's preview and picks the page's save
        // entry from its menu (the save chooser is answered from the script's
        // "choosers"); waits up to "timeout" ms for "file" to hold "contains". The menu's
        // entries, whether the entry was there, how the menu was opened ("opened": "mouse"
        // or "menuEvent") and the file's text.
        QWebEngineView *view = PreviewOf(ActiveFrame(app));
        result[QStringLiteral("found")] = view != nullptr;
        if (!view)
            return true;
        // The web view draws and takes its input in an inner widget, which it names as its focus
        // proxy. Events sent to the view itself would not reach the page.
        QWidget *target = view->focusProxy() ? view->focusProxy() : view;
        // Halfway across and 10 pixels above the bottom edge: in a target of 800 by 600 this is
        // (400, 590).
        const QPoint at(target->width() / 2, target->height() - 10);
        // Gives null both when no popup is open and when the open one is not a menu, so the wait
        // below goes on in either case.
        const auto popup = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };
        const auto waitPopup = [&popup](int ms) {
            QElapsedTimer waited;
            waited.start();
            while (!popup() && waited.elapsed() < ms)
                Pump(20);
            return popup();
        };
        QTest::mousePress(target, Qt::RightButton, {}, at);
        QTest::mouseRelease(target, Qt::RightButton, {}, at);
        // The menu does not open within the press itself: the click goes through the page first,
        // hence the wait with events running.
        QMenu *menu = waitPopup(3000);
        result[QStringLiteral("opened")] = menu ? QStringLiteral("mouse") : QStringLiteral("menuEvent");
        if (!menu) {
            // The window system's own menu key, as the keyboard user asks for it.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            QCoreApplication::sendEvent(target, &event);
            menu = waitPopup(5000);
        }
        result[QStringLiteral("menu")] = menu != nullptr;
        if (!menu)
            return true;
        QJsonArray entries;
        QAction *save = nullptr;
        for (QAction *action : menu->actions()) {
            entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            // Recognised by being the page's own save action, not by its text, so the wording or
            // language of the menu does not matter.
            if (action == view->page()->action(QWebEnginePage::SavePage))
                save = action;
        }
        result[QStringLiteral("entries")] = entries;
        result[QStringLiteral("saveEntry")] = save != nullptr;
        if (!save) {
            // An open popup keeps taking the mouse and keyboard input, so it must be closed before
            // the next step.
            menu->close();
            return true;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(save).center());
        const QString file = step.value(QStringLiteral("file")).toString();
        const QByteArray contains = step.value(QStringLiteral("contains")).toString().toUtf8();
        QByteArray text;
        QElapsedTimer waited;
        waited.start();
        // The page is saved in the background, so the file is opened and read anew in each round
        // until the wanted text is in it. Without "contains" there is nothing to recognise the end
        // by, and the step waits the full time and reports the last content read.
        while (waited.elapsed() < step.value(QStringLiteral("timeout")).toInt(30000)) {
            QFile saved(file);
            if (saved.open(QIODevice::ReadOnly))
                text = saved.readAll();
            if (!contains.isEmpty() && text.contains(contains))
                break;
            Pump(50);
        }
        result[QStringLiteral("text")] = QString::fromUtf8(text);
        return true;
    }
    if (op == QLatin1String("webButton")) {
        // Clicks the preview's navigation button whose tooltip is "tip".
        QWebEngineView *view = PreviewOf(ActiveFrame(app));
        bool clicked = false;
        if (view) {
            for (QPushButton *button : view->parentWidget()->findChildren<QPushButton *>()) {
                // A button that has the right tooltip but is disabled is passed over, as a user
                // could not press it either, and "clicked" stays false.
                if (button->toolTip() == step.value(QStringLiteral("tip")).toString() && button->isEnabled()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    clicked = true;
                    break;
                }
            }
        }
        Pump(step.value(QStringLiteral("ms")).toInt(300));
        result[QStringLiteral("clicked")] = clicked;
        return true;
    }
    if (op == QLatin1String("hoverWeb")) {
        // The pointer moves over the element "selector" of the preview; the status bar's
        // message after that.
        QWebEngineView *view = PreviewOf(ActiveFrame(app));
        result[QStringLiteral("found")] = view != nullptr;
        if (!view)
            return true;
        const QString selector = step.value(QStringLiteral("selector")).toString();
        // Asks the page for the centre of the element: left 40 and width 20 give 50. The selector
        // is put into the script as a JSON string, so quotes in it are escaped. QJsonDocument
        // takes an array or an object but no bare string, so the selector is wrapped in an array
        // and the brackets are cut off again: ["a"] becomes "a".
        const QVariantList box = RunScript(view,
                                           QStringLiteral("(function(){var r=document.querySelector(%1)"
                                                          ".getBoundingClientRect();return [r.left+r.width/2,"
                                                          "r.top+r.height/2];})()")
                                               .arg(QString::fromUtf8(QJsonDocument(QJsonArray{selector})
                                                                          .toJson(QJsonDocument::Compact))
                                                        .mid(1)
                                                        .chopped(1)))
                                     .toList();
        QWidget *target = view->focusProxy() ? view->focusProxy() : view;
        const QPoint at(int(box.value(0).toDouble()), int(box.value(1).toDouble()));
        // The pointer arrives in two moves, for (50, 20) first at (47, 17). The second is then a
        // real change of place even if an earlier step left the pointer on the element.
        QTest::mouseMove(target, at - QPoint(3, 3));
        Pump(100);
        QTest::mouseMove(target, at);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000 && StatusText(app).isEmpty())
            Pump(50);
        // If the status bar already showed some text, the loop above ended at once; this pause
        // gives the message of the hovered element time to replace it.
        Pump(200);
        result[QStringLiteral("status")] = StatusText(app);
        return true;
    }
    if (op == QLatin1String("classes")) {
        // Where the class "name" is defined for the open document at "path", as the CSS
        // rule tooltip asks the web preview component's class finder.
        TE::SDK::IDocument *document
            = app->GetDocManager()->FindDocument(step.value(QStringLiteral("path")).toString().toStdWString());
        auto component = app->GetComponentAs<TE::Glance::IWebBrowserComponent>(L"IWebBrowserComponent");
        TE::Glance::IClassFinder *finder = component ? component->GetClassFinder() : nullptr;
        result[QStringLiteral("found")] = finder != nullptr;
        if (!finder)
            return true;
        const std::wstring name = step.value(QStringLiteral("name")).toString().toStdWString();
        // The search has to come before the count and the reads below, which work on what the
        // finder found. The loop repeats it before each new count, because the parser files places
        // while events run.
        finder->FindClassDefinitions(document, name);
        // "atLeast": waits (10 s at most) until the parser has filed that many places.
        const int atLeast = step.value(QStringLiteral("atLeast")).toInt();
        QElapsedTimer waited;
        waited.start();
        // "atLeast" is 0 when not given, so the loop is skipped and the first answer is reported
        // as it is.
        while (finder->GetClassCount() < atLeast && waited.elapsed() < 10000) {
            Pump(50);
            finder->FindClassDefinitions(document, name);
        }
        QJsonArray found;
        for (int i = 0; i < finder->GetClassCount(); ++i) {
            TE::Glance::STextRange range;
            // GetClass returns the path and fills the range through the pointer; y is reported as
            // the line and x as the column.
            const QString path = QString::fromStdWString(finder->GetClass(i, &range));
            found.append(QJsonObject{{QStringLiteral("path"), path},
                                     {QStringLiteral("line"), range.start.y},
                                     {QStringLiteral("column"), range.start.x},
                                     {QStringLiteral("endLine"), range.end.y}});
        }
        result[QStringLiteral("results")] = found;
        // Reads one place past the last index, for example index 2 of 2 results. The range starts
        // with four different numbers, so a write to it shows: left alone, "beyondRange" still
        // holds 7 to 10.
        TE::Glance::STextRange untouched{TE::CTextPoint(7, 8), TE::CTextPoint(9, 10)};
        result[QStringLiteral("beyond")] = QString::fromStdWString(finder->GetClass(finder->GetClassCount(), &untouched));
        result[QStringLiteral("beyondRange")] = QJsonArray{untouched.start.x, untouched.start.y, untouched.end.x, untouched.end.y};
        return true;
    }
    if (op == QLatin1String("status")) {
        result[QStringLiteral("status")] = StatusText(app);
        return true;
    }
    // Tells the caller that the op belongs to none of these steps, with the result left as this
    // function received it or as the live edit steps left it.
    return false;
}
