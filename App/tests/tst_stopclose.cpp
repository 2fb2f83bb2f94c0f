// The stop-close manager and its dialog: which work holds the close back, and what
// Terminate, Wait, Refresh and Cancel do with it.

#include "App/App/StopCloseDialog.h"
#include "App/App/StopCloseManager.h"
#include "App/tests/TestApp.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

using TE::SDK::CStopCloseManager;
using TE::SDK::IStopCloseHandler;

namespace {

// Checks how pending work holds back a close, first through the manager alone, then through the
// dialog, and last through AskStopClose, which joins the two. The work is simulated: CWork answers
// from a flag the test flips, CTimedWork from the number of times it was asked. Handlers are
// passed as plain pointers and declared before the manager or dialog, so they outlive it.
// AskStopClose does not return while its dialog is open, so CDialogDriver has to be set up
// beforehand and presses the buttons from a timer.
class CWork final : public IStopCloseHandler
{
public:
    enum Fault { NoFault, ThrowsOnState, ThrowsOnDescription };

    explicit CWork(const QString &description, bool finished = false, Fault fault = NoFault)
        : m_description(description)
        , m_finished(finished)
        , m_fault(fault)
    {}

    bool IsFinished() override
    {
        // Counted before the fault is thrown, so a failed question counts as well.
        ++m_asked;
        if (m_fault == ThrowsOnState)
            throw std::runtime_error("state unknown");
        return m_finished;
    }
    std::wstring GetDescription() override
    {
        // Throws an int, which a handler for std::exception does not catch; code calling this
        // needs a catch for everything.
        if (m_fault == ThrowsOnDescription)
            throw 42;
        return m_description.toStdWString();
    }

    QString m_description;
    bool m_finished = false;
    Fault m_fault = NoFault;
    int m_asked = 0;
};

// Work that notes when it was asked, and finishes once it has been asked a given number
// of times.
class CTimedWork final : public IStopCloseHandler
{
public:
    explicit CTimedWork(int finishAfter)
        : m_finishAfter(finishAfter)
    {
        m_clock.start();
    }

    bool IsFinished() override
    {
        // The time is noted first, so the list's size already includes the current question.
        m_asked << m_clock.elapsed();
        // With finishAfter at 4, the first four questions are answered with false and the fifth
        // with true.
        return m_asked.size() > m_finishAfter;
    }
    std::wstring GetDescription() override { return L"Timed work"; }

    QElapsedTimer m_clock;
    QList<qint64> m_asked;
    int m_finishAfter;
};

QStringList Listed(const CStopCloseDlg &dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog.GetList()->count(); ++i)
        texts << dialog.GetList()->item(i)->text();
    return texts;
}

// AskStopClose keeps its dialog to itself, so the tests look for it among the application's
// top-level windows. Hidden dialogs are passed over, and null means none is open.
CStopCloseDlg *OpenDialog()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *dialog = qobject_cast<CStopCloseDlg *>(window)) {
            if (dialog->isVisible())
                return dialog;
        }
    }
    return nullptr;
}

// Runs act on the stop-close dialog as soon as AskStopClose shows it. A dialog that is
// still open after the watchdog's time is rejected, so a fault fails the test instead of
// hanging it.
class CDialogDriver : public QObject
{
public:
    explicit CDialogDriver(std::function<void(CStopCloseDlg *)> act)
        : m_act(std::move(act))
    {
        // The timer fires only while an event loop runs, which during AskStopClose is the dialog's
        // own.
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (CStopCloseDlg *dialog = OpenDialog()) {
                // Stopped before acting, so the action runs once even if the dialog stays open for
                // a while after it.
                m_poll.stop();
                m_seen = true;
                // Copied before the action, which may close the dialog.
                m_listed = Listed(*dialog);
                m_act(dialog);
            }
        });
        m_poll.start();
        // The driver is the context object, so the watchdog is dropped with it when a test ends
        // early.
        QTimer::singleShot(20000, this, [this] {
            if (CStopCloseDlg *dialog = OpenDialog()) {
                m_timedOut = true;
                dialog->reject();
            }
        });
    }

    // Tells a dialog that was handled from a call that returned without showing one.
    bool m_seen = false;
    bool m_timedOut = false;
    QStringList m_listed;

private:
    std::function<void(CStopCloseDlg *)> m_act;
    QTimer m_poll;
};

} // namespace

class tst_StopClose : public QObject
{
    Q_OBJECT

private slots:
    void canClose_data();
    void canClose();
    void canCloseStopsAtFirstBusy();
    void dialogLayout();
    void listsBusyWorkOnOpen();
    void finishedWorkStaysListedUntilRefresh();
    void refreshKeepsDialogWhileBusy();
    void waitClosesOnceWorkFinishes();
    void waitPollsEverySecond();
    void terminateAndCancel_data();
    void terminateAndCancel();
    void faultyHandlerDoesNotCrash();
    void askStopClose_data();
    void askStopClose();
    void askWithNothingBusyDoesNotBlock();
};

void tst_StopClose::canClose_data()
{
    QTest::addColumn<QList<bool>>("finished");
    QTest::addColumn<bool>("canClose");
    // Without any handler there is nothing to wait for, so closing is allowed.
    QTest::newRow("no handler") << QList<bool>{} << true;
    QTest::newRow("one finished") << QList<bool>{true} << true;
    QTest::newRow("one busy") << QList<bool>{false} << false;
    QTest::newRow("all finished") << QList<bool>{true, true, true} << true;
    // One busy handler is enough to hold the close back, even after two finished ones.
    QTest::newRow("last busy") << QList<bool>{true, true, false} << false;
}

void tst_StopClose::canClose()
{
    QFETCH(QList<bool>, finished);
    QFETCH(bool, canClose);
    // Declared before the manager so that the work outlives it. The unique_ptr keeps each object's
    // address fixed while the vector grows.
    std::vector<std::unique_ptr<CWork>> work;
    CStopCloseManager manager;
    for (bool done : finished) {
        work.push_back(std::make_unique<CWork>(QStringLiteral("work"), done));
        manager.AddHandler(work.back().get());
    }
    QCOMPARE(manager.CanClose(), canClose);
}

void tst_StopClose::canCloseStopsAtFirstBusy()
{
    CWork done(QStringLiteral("done"), true);
    CWork busy(QStringLiteral("busy"));
    CWork later(QStringLiteral("later"));
    CStopCloseManager manager;
    manager.AddHandler(&done);
    manager.AddHandler(&busy);
    manager.AddHandler(&later);
    QVERIFY(!manager.CanClose());
    // Handlers are asked in the order they were added: the finished one lets the search go on, the
    // busy one ends it, and the third is not asked at all.
    QCOMPARE(done.m_asked, 1);
    QCOMPARE(busy.m_asked, 1);
    QCOMPARE(later.m_asked, 0);
}

void tst_StopClose::dialogLayout()
{
    static_cast<CTestApp *>(qApp)->m_fScale = 1.5f;
    CStopCloseDlg dialog;
    // Set back before the checks, since a failing check returns at once and would leave the scale
    // changed for later tests. It also shows that the scale is read during construction.
    static_cast<CTestApp *>(qApp)->m_fScale = 1.0f;
    // 450 by 150 is 300 by 100 times the scale of 1.5.
    QCOMPARE(dialog.size(), QSize(450, 150));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.GetTerminateButton()->text(), QStringLiteral("&Terminate"));
    QCOMPARE(dialog.GetWaitButton()->text(), QStringLiteral("&Wait"));
    QCOMPARE(dialog.GetRefreshButton()->text(), QStringLiteral("&Refresh"));
    QCOMPARE(dialog.GetCancelButton()->text(), QStringLiteral("&Cancel"));
}

void tst_StopClose::listsBusyWorkOnOpen()
{
    CWork upload(QStringLiteral("Uploading index.php"));
    CWork done(QStringLiteral("Finished search"), true);
    CWork build(QStringLiteral("Running build"));
    CStopCloseDlg dialog;
    dialog.AddHandler(&upload);
    dialog.AddHandler(&done);
    dialog.AddHandler(&build);
    // Finished work is left out of the list, and the rest keeps the order in which it was added.
    dialog.show();
    QCOMPARE(Listed(dialog),
             (QStringList{QStringLiteral("Uploading index.php"), QStringLiteral("Running build")}));
    QVERIFY(dialog.isVisible());
}

void tst_StopClose::finishedWorkStaysListedUntilRefresh()
{
    CWork upload(QStringLiteral("Uploading index.php"));
    CStopCloseDlg dialog;
    dialog.AddHandler(&upload);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    upload.m_finished = true;
    // Gives the event loop 50 ms; without Wait the dialog must not notice the change by itself.
    QTest::qWait(50);
    QCOMPARE(Listed(dialog), QStringList{QStringLiteral("Uploading index.php")});
    QVERIFY(dialog.isVisible());
    QCOMPARE(accepted.count(), 0);

    // Refresh finds no busy work, and the empty list makes the dialog accept.
    QTest::mouseClick(dialog.GetRefreshButton(), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_StopClose::refreshKeepsDialogWhileBusy()
{
    CWork first(QStringLiteral("first"));
    CWork second(QStringLiteral("second"));
    CStopCloseDlg dialog;
    dialog.AddHandler(&first);
    dialog.AddHandler(&second);
    dialog.show();
    first.m_finished = true;
    // Returns true as long as busy work is left; the finished entry goes and the dialog stays
    // open.
    QVERIFY(dialog.Refresh());
    QCOMPARE(Listed(dialog), QStringList{QStringLiteral("second")});
    QVERIFY(dialog.isVisible());
}

void tst_StopClose::waitClosesOnceWorkFinishes()
{
    CWork upload(QStringLiteral("Uploading index.php"));
    CStopCloseDlg dialog;
    dialog.AddHandler(&upload);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();

    QTest::mouseClick(dialog.GetWaitButton(), Qt::LeftButton);
    // While waiting, Terminate is the only one of the four buttons left to press.
    QVERIFY(dialog.GetTerminateButton()->isEnabled());
    QVERIFY(!dialog.GetWaitButton()->isEnabled());
    QVERIFY(!dialog.GetRefreshButton()->isEnabled());
    QVERIFY(!dialog.GetCancelButton()->isEnabled());
    QVERIFY(dialog.IsPolling());

    // While the work runs, polling keeps the dialog open.
    const int askedBefore = upload.m_asked;
    // A higher count proves that polling really asks the work, so the next check is not passed
    // merely because nothing has happened yet.
    QTRY_VERIFY_WITH_TIMEOUT(upload.m_asked > askedBefore, 10000);
    QVERIFY(dialog.isVisible());
    QCOMPARE(accepted.count(), 0);

    upload.m_finished = true;
    QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 10000);
    // The dialog must close as accepted, because AskStopClose tells a close from a cancel.
    QCOMPARE(rejected.count(), 0);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.IsPolling());
}

// After Wait the work is asked about once a second, and the dialog closes at the first
// poll after the work has finished, not later.
void tst_StopClose::waitPollsEverySecond()
{
    // Asked when the dialog opens, then polled; done from the fourth poll on.
    CTimedWork work(4);
    CStopCloseDlg dialog;
    dialog.AddHandler(&work);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    // The opening question is answered with false and is not part of the interval check below.
    QCOMPARE(work.m_asked.size(), 1);
    QTest::mouseClick(dialog.GetWaitButton(), Qt::LeftButton);
    const qint64 waitPressed = work.m_clock.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 15000);
    // One question on opening and four polls. A sixth would mean that polling went on after the
    // work had finished.
    QCOMPARE(work.m_asked.size(), 5);
    // Puts the press of Wait in front and drops the opening question, which leaves five times and
    // four intervals to check.
    QList<qint64> polls{waitPressed};
    polls << work.m_asked.mid(1);
    for (int i = 1; i < polls.size(); ++i) {
        const qint64 interval = polls.at(i) - polls.at(i - 1);
        // The range around 1000 ms leaves room for timer tolerance and a busy machine, but catches
        // an interval of half or double the length.
        QVERIFY2(interval >= 900 && interval <= 1600, qPrintable(QStringLiteral("poll %1 after %2 ms").arg(i).arg(interval)));
    }
    QVERIFY(!dialog.isVisible());
}

void tst_StopClose::terminateAndCancel_data()
{
    QTest::addColumn<bool>("terminate");
    QTest::addColumn<bool>("waitFirst");
    QTest::addColumn<int>("result");
    QTest::newRow("terminate while busy") << true << false << int(QDialog::Accepted);
    // Shows that Terminate still works after Wait has started the polling.
    QTest::newRow("terminate while waiting") << true << true << int(QDialog::Accepted);
    QTest::newRow("cancel") << false << false << int(QDialog::Rejected);
}

void tst_StopClose::terminateAndCancel()
{
    QFETCH(bool, terminate);
    QFETCH(bool, waitFirst);
    QFETCH(int, result);
    CWork upload(QStringLiteral("Uploading index.php"));
    CStopCloseDlg dialog;
    dialog.AddHandler(&upload);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    if (waitFirst)
        QTest::mouseClick(dialog.GetWaitButton(), Qt::LeftButton);
    QTest::mouseClick(terminate ? dialog.GetTerminateButton() : dialog.GetCancelButton(),
                      Qt::LeftButton);
    // Exactly one finished signal: neither the button nor a leftover poll may close the dialog
    // twice. Its first argument is the result code.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), result);
    QVERIFY(!dialog.isVisible());
    // Polling has to end with the dialog also when the user closes it, otherwise the work would go
    // on being asked.
    QVERIFY(!dialog.IsPolling());
    // The work was still running: the answer came from the user, not from the work.
    QVERIFY(!upload.m_finished);
}

void tst_StopClose::faultyHandlerDoesNotCrash()
{
    // Fails when asked for its state; the next one answers that but fails when asked for its
    // description.
    CWork unknown(QStringLiteral("unknown state"), false, CWork::ThrowsOnState);
    CWork nameless(QStringLiteral("nameless"), false, CWork::ThrowsOnDescription);
    CWork upload(QStringLiteral("Uploading index.php"));

    CStopCloseManager manager;
    manager.AddHandler(&unknown);
    // A handler that cannot say it is done holds the close back for the user to decide.
    QVERIFY(!manager.CanClose());

    CStopCloseDlg dialog;
    dialog.AddHandler(&unknown);
    dialog.AddHandler(&nameless);
    dialog.AddHandler(&upload);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    // All three are listed: neither fault may drop an entry or stop the listing, so the sound
    // handler still appears in third place.
    QCOMPARE(dialog.GetList()->count(), 3);
    QCOMPARE(dialog.GetList()->item(2)->text(), QStringLiteral("Uploading index.php"));
    // The user can still close although one handler keeps throwing.
    QTest::mouseClick(dialog.GetTerminateButton(), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
}

void tst_StopClose::askStopClose_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("closes");
    QTest::newRow("cancel keeps the window") << QStringLiteral("cancel") << false;
    QTest::newRow("terminate closes although busy") << QStringLiteral("terminate") << true;
    QTest::newRow("wait closes once the work is done") << QStringLiteral("wait") << true;
}

void tst_StopClose::askStopClose()
{
    QFETCH(QString, press);
    QFETCH(bool, closes);
    // Finished from the start, so it must be missing from the list the driver copies.
    CWork done(QStringLiteral("Finished search"), true);
    CWork upload(QStringLiteral("Uploading index.php"));
    CStopCloseManager manager;
    manager.AddHandler(&done);
    manager.AddHandler(&upload);
    QVERIFY(!manager.CanClose());

    // Created before AskStopClose, which blocks until the dialog has closed.
    CDialogDriver driver([&](CStopCloseDlg *dialog) {
        if (press == QLatin1String("cancel")) {
            dialog->GetCancelButton()->click();
        } else if (press == QLatin1String("terminate")) {
            dialog->GetTerminateButton()->click();
        } else {
            dialog->GetWaitButton()->click();
            // The work finishes 200 ms after Wait is pressed, well before the first poll at about
            // one second, so it is a poll that closes the dialog. The timer is tied to the dialog
            // and dies with it.
            QTimer::singleShot(200, dialog, [&upload] { upload.m_finished = true; });
        }
    });
    const bool result = manager.AskStopClose();
    // Without this check a manager that answered without showing its dialog could pass the cancel
    // or terminate rows.
    QVERIFY(driver.m_seen);
    QVERIFY(!driver.m_timedOut);
    QCOMPARE(driver.m_listed, QStringList{QStringLiteral("Uploading index.php")});
    QCOMPARE(result, closes);
    // The dialog must be gone when AskStopClose returns, whichever button was pressed.
    QVERIFY(!OpenDialog());
}

void tst_StopClose::askWithNothingBusyDoesNotBlock()
{
    CWork done(QStringLiteral("Finished search"), true);
    CStopCloseManager manager;
    manager.AddHandler(&done);
    QVERIFY(manager.CanClose());
    // Work that ends between the check and the dialog: the dialog closes by itself.
    CDialogDriver driver([](CStopCloseDlg *) {});
    // The driver presses nothing, so true has to come from the dialog finding no busy work when it
    // opens. A dialog closed by the watchdog would be rejected and set m_timedOut.
    QVERIFY(manager.AskStopClose());
    QVERIFY(!driver.m_timedOut);
}

// dialogLayout casts qApp to CTestApp, so the application this main creates has to be of that
// class.
TESSEL_TEST_APP_MAIN(tst_StopClose)
#include "tst_stopclose.moc"
