// Work put off until the main window shows: it waits for the window's first paint, runs
// on a turn of the event loop after it, and without a window to wait for on the next turn.

#include "Lib/WindowShown.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

using TE::Base::IsWaitingForWindow;
using TE::Base::RunAfterWindowShown;
using TE::Base::WaitForWindow;

class tst_windowshown : public QObject
{
    Q_OBJECT

private slots:
    // In this order: the gate exists once per process.
    void withoutWindowRunsOnTheNextTurn();
    void waitsForTheFirstPaint();
    void goneContextRunsNothing();
    void windowThatNeverPaintsLetsTheWorkGo();
};

void tst_windowshown::withoutWindowRunsOnTheNextTurn()
{
    QObject context;
    int runs = 0;
    RunAfterWindowShown(&context, [&runs] { ++runs; });
    QVERIFY(!IsWaitingForWindow());
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
}

void tst_windowshown::waitsForTheFirstPaint()
{
    QWidget window;
    window.resize(200, 100);
    WaitForWindow(&window, 60000);
    QVERIFY(IsWaitingForWindow());

    QObject context;
    QStringList order;
    RunAfterWindowShown(&context, [&order] { order << QStringLiteral("first"); });
    RunAfterWindowShown(&context, [&order] { order << QStringLiteral("second"); });
    // Turns of the event loop alone do not let it run.
    QTest::qWait(200);
    QVERIFY(order.isEmpty());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(order, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    QVERIFY(!IsWaitingForWindow());

    // Once the window has shown, work runs on the next turn.
    RunAfterWindowShown(&context, [&order] { order << QStringLiteral("later"); });
    QCOMPARE(order.size(), 2);
    QTRY_COMPARE(order.size(), 3);
}

void tst_windowshown::goneContextRunsNothing()
{
    int runs = 0;
    {
        QObject context;
        RunAfterWindowShown(&context, [&runs] { ++runs; });
    }
    QTest::qWait(100);
    QCOMPARE(runs, 0);
}

// A window that never shows lets the work go once the wait is over. In a process of its
// own: a window is announced once per process.
void tst_windowshown::windowThatNeverPaintsLetsTheWorkGo()
{
    if (qEnvironmentVariableIsSet("TST_WINDOWSHOWN_CHILD")) {
        QWidget window;
        WaitForWindow(&window, 300);
        QObject context;
        QElapsedTimer waited;
        waited.start();
        bool ran = false;
        RunAfterWindowShown(&context, [&ran] { ran = true; });
        QTest::qWait(100);
        QVERIFY(!ran);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
        QVERIFY(waited.elapsed() >= 290);
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TST_WINDOWSHOWN_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("windowThatNeverPaintsLetsTheWorkGo")});
    QVERIFY(child.waitForFinished(30000));
    QVERIFY2(child.exitCode() == 0, child.readAll().constData());
}

QTEST_MAIN(tst_windowshown)
#include "tst_windowshown.moc"
