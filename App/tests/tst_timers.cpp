/*
 * Checks that CTimerController turns the Qt timer events of an owner object into OnTimer calls on
 * the right handler, with at most one timer per handler. COwner gives itself to the controller,
 * receives the events and forwards each id that is not its own timer to OnTimerEvent. CHandler
 * counts its calls and can run a callback inside OnTimer, so a test can stop or restart a timer
 * during its own event. Timers fire only while the event loop runs, so the tests wait with QTRY
 * macros or qWait. A timer still running is stopped before its handler goes out of scope.
 */
#include "App/MainFrame/Timers.h"

#include <QSet>
#include <QTimerEvent>
#include <QtTest>

#include <functional>

using TE::Base::CAccessViolation;
using TE::SDK::CTimerController;
using TE::SDK::ITimerHandler;

namespace {

// Stands in for the main frame: it keeps one timer of its own and hands every other timer
// event to the controller.
class COwner : public QObject
{
public:
    COwner()
        : m_controller(this)
    {}

    CTimerController m_controller;
    int m_nOwnTimer = 0;
    int m_nOwnTicks = 0;
    QSet<int> m_seenIds; // controller timers that fired

protected:
    void timerEvent(QTimerEvent *event) override
    {
        // m_nOwnTimer is 0 until a test starts the owner's timer. Qt gives no running timer the id
        // 0, so until then every event goes to the controller.
        if (event->timerId() == m_nOwnTimer) {
            ++m_nOwnTicks;
            return;
        }
        // Noted before the handler runs, so the id is kept even if OnTimer stops or replaces the
        // timer.
        m_seenIds.insert(event->timerId());
        m_controller.OnTimerEvent(event->timerId());
    }
};

class CHandler : public ITimerHandler
{
public:
    explicit CHandler(int interval = 10)
        : m_nInterval(interval)
    {}

    void OnTimer() override
    {
        // Counted before the callback, so the callback already sees the current call in the count.
        ++m_nCalls;
        // Calling an empty std::function would throw, and most handlers here set no callback.
        if (m_onTimer)
            m_onTimer();
    }
    int GetInterval() override { return m_nInterval; }
    std::wstring GetName() override { return L"CHandler"; }

    // Tests change this between starts. The new value takes effect at the next StartTimer.
    int m_nInterval;
    int m_nCalls = 0;
    std::function<void()> m_onTimer;
};

// One hour in milliseconds, 3,600,000, which fits an int.
constexpr int kLong = 60 * 60 * 1000; // never fires during a test

} // namespace

class tst_timers : public QObject
{
    Q_OBJECT

private slots:
    void firesRepeatedly();
    void restartUsesNewInterval();
    void restartLeavesOneTimer();
    void stopInsideOnTimerFiresOncePerStart();
    void restartInsideOnTimer();
    void isTimerActive();
    void unknownIdIgnored();
    void deadHandlerThrows_data();
    void deadHandlerThrows();
};

void tst_timers::firesRepeatedly()
{
    COwner owner;
    CHandler handler;
    CHandler idle;
    // AddTimer alone sets the timer going; no StartTimer follows.
    owner.m_controller.AddTimer(&handler);

    QTRY_VERIFY_WITH_TIMEOUT(handler.m_nCalls >= 3, 10000);
    QCOMPARE(idle.m_nCalls, 0);
    owner.m_controller.StopTimer(&handler);
}

void tst_timers::restartUsesNewInterval()
{
    COwner owner;
    CHandler handler(kLong);
    owner.m_controller.StartTimer(&handler);
    handler.m_nInterval = 10;
    // The first timer would need an hour, so three calls within 10 s show that this start read the
    // new interval and replaced the old timer.
    owner.m_controller.StartTimer(&handler);
    QTRY_VERIFY_WITH_TIMEOUT(handler.m_nCalls >= 3, 10000);

    // And back: the short timer is replaced by one that does not fire during the test.
    handler.m_nInterval = kLong;
    owner.m_controller.StartTimer(&handler);
    const int calls = handler.m_nCalls;
    // A surviving 10 ms timer would have time for about 20 calls in these 200 ms.
    QTest::qWait(200);
    QCOMPARE(handler.m_nCalls, calls);
    QVERIFY(owner.m_controller.IsTimerActive(&handler));
    owner.m_controller.StopTimer(&handler);
}

void tst_timers::restartLeavesOneTimer()
{
    COwner owner;
    CHandler handler;
    owner.m_controller.StartTimer(&handler);
    owner.m_controller.StartTimer(&handler);
    owner.m_controller.StartTimer(&handler);

    QTRY_VERIFY_WITH_TIMEOUT(handler.m_nCalls >= 5, 10000);
    // Three starts but one id seen: each start removed the timer before it.
    QCOMPARE(owner.m_seenIds.size(), 1);

    // Had an earlier timer survived, it would still be firing.
    owner.m_controller.StopTimer(&handler);
    QVERIFY(!owner.m_controller.IsTimerActive(&handler));
    const int calls = handler.m_nCalls;
    QTest::qWait(100);
    QCOMPARE(handler.m_nCalls, calls);
}

void tst_timers::stopInsideOnTimerFiresOncePerStart()
{
    COwner owner;
    CHandler handler;
    handler.m_onTimer = [&] {
        // Calls back into the controller while it is delivering this handler's event. The timer
        // must read as inactive at once, not only after OnTimer returns.
        owner.m_controller.StopTimer(&handler);
        QVERIFY(!owner.m_controller.IsTimerActive(&handler));
    };

    // The count must be 1 after the first start and 2 after the second. The 100 ms wait leaves
    // room for about ten more calls if the stop had not worked.
    for (int start = 1; start <= 2; ++start) {
        owner.m_controller.StartTimer(&handler);
        QTRY_COMPARE_WITH_TIMEOUT(handler.m_nCalls, start, 10000);
        QTest::qWait(100);
        QCOMPARE(handler.m_nCalls, start);
        QVERIFY(!owner.m_controller.IsTimerActive(&handler));
    }
}

void tst_timers::restartInsideOnTimer()
{
    COwner owner;
    CHandler handler;
    // Each call replaces the very timer it was called for. Reaching three calls shows that the
    // replacement fires too.
    handler.m_onTimer = [&] { owner.m_controller.StartTimer(&handler); };
    owner.m_controller.StartTimer(&handler);

    QTRY_VERIFY_WITH_TIMEOUT(handler.m_nCalls >= 3, 10000);
    QVERIFY(owner.m_controller.IsTimerActive(&handler));
    owner.m_controller.StopTimer(&handler);
    QVERIFY(!owner.m_controller.IsTimerActive(&handler));
}

void tst_timers::isTimerActive()
{
    COwner owner;
    CHandler handler(kLong);
    // Same interval as the first handler, so only the handler itself tells the two timers apart
    // when one is stopped.
    CHandler other(kLong);
    QVERIFY(!owner.m_controller.IsTimerActive(&handler));

    // Stopping a handler that has no timer is ignored.
    owner.m_controller.StopTimer(&handler);
    QVERIFY(!owner.m_controller.IsTimerActive(&handler));

    owner.m_controller.StartTimer(&handler);
    owner.m_controller.StartTimer(&other);
    QVERIFY(owner.m_controller.IsTimerActive(&handler));

    owner.m_controller.StopTimer(&handler);
    QVERIFY(!owner.m_controller.IsTimerActive(&handler));
    QVERIFY(owner.m_controller.IsTimerActive(&other));
    owner.m_controller.StopTimer(&other);
}

void tst_timers::unknownIdIgnored()
{
    COwner owner;
    CHandler handler;
    owner.m_controller.StartTimer(&handler);
    owner.m_controller.StopTimer(&handler);

    // Neither a timer the controller never knew nor one it has stopped reaches a handler.
    owner.m_controller.OnTimerEvent(123456);
    for (int id : owner.m_seenIds)
        owner.m_controller.OnTimerEvent(id);
    // A live timer of the owner that the controller did not start. Its ticks keep the event loop
    // running for a while, and then its id is handed to the controller, which must ignore it.
    owner.m_nOwnTimer = owner.startTimer(5);
    QTRY_VERIFY_WITH_TIMEOUT(owner.m_nOwnTicks >= 3, 10000);
    owner.m_controller.OnTimerEvent(owner.m_nOwnTimer);

    QCOMPARE(handler.m_nCalls, 0);
}

void tst_timers::deadHandlerThrows_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("started");

    // Three operations, each with and without a running timer, give six rows.
    for (const char *operation : {"AddTimer", "StartTimer", "StopTimer"}) {
        QTest::addRow("%s, running", operation) << QString::fromLatin1(operation) << true;
        QTest::addRow("%s, not running", operation) << QString::fromLatin1(operation) << false;
    }
}

void tst_timers::deadHandlerThrows()
{
    QFETCH(QString, operation);
    QFETCH(bool, started);

    COwner owner;
    CHandler handler;
    if (started)
        owner.m_controller.StartTimer(&handler);

    // Only the mark changes; the object still exists.
    handler.m_nValid = TE::Base::IBase::Dead;
    bool thrown = false;
    try {
        if (operation == QLatin1String("AddTimer"))
            owner.m_controller.AddTimer(&handler);
        else if (operation == QLatin1String("StartTimer"))
            owner.m_controller.StartTimer(&handler);
        else
            owner.m_controller.StopTimer(&handler);
    } catch (const CAccessViolation &e) {
        thrown = true;
        QCOMPARE(QString::fromStdString(e.GetSourceFile()), QStringLiteral("App/MainFrame/Timers"));
        QVERIFY(e.GetLine() > 0);
    }
    // Also proves the lock was released: this would block otherwise.
    const bool active = owner.m_controller.IsTimerActive(&handler);
    // Restored before events are processed again, so a timer still running finds a valid handler.
    handler.m_nValid = TE::Base::IBase::Alive;

    QVERIFY(thrown);
    // The call that threw must change nothing, neither starting a timer nor stopping one.
    QCOMPARE(active, started);
    if (started) {
        // The running timer was left as it was.
        const int calls = handler.m_nCalls;
        QTRY_VERIFY_WITH_TIMEOUT(handler.m_nCalls >= calls + 2, 10000);
        owner.m_controller.StopTimer(&handler);
    }
    // One id means the timer that kept firing is the one started at the top, not a replacement.
    // Without a start there must be none.
    QCOMPARE(owner.m_seenIds.size(), started ? 1 : 0);
}

QTEST_GUILESS_MAIN(tst_timers)
#include "tst_timers.moc"
