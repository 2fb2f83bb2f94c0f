/*
 * Runs jobs through CThreadManager and checks when a thread leaves the manager's list, when its
 * thread object is deleted and whether the job is released. Each test keeps its manager and jobs
 * on the stack and picks a Behaviour that decides how a job ends. The job notes its progress in
 * atomics on the worker thread, and the test reads them from the main thread. A QPointer to the
 * thread object turns null once that object is gone. The deletion needs the main thread's event
 * loop, so the tests wait for it with the QTRY macros, which process events.
 */
#include "App/ThreadManager/ThreadManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtTest>

#include <atomic>
#include <stdexcept>

using TE::Base::CAccessViolation;
using TE::Base::CWorkError;
using TE::SDK::IThread;
using TE::SDK::IThreadCtrl;

namespace {

// A job owned by the test: Release only counts, so the test can look at it afterwards.
class CTestJob : public IThread
{
public:
    enum class Behaviour {
        Finish,         // returns at once
        ThrowStd,       // Run throws a standard exception
        ThrowTessel,    // Run throws one of ours
        ThrowOther,     // Run throws something that is no exception class
        ThrowOnEnd,     // OnEnd throws
        DieOnEnd,       // the job reads as destroyed once it has run
        PollStop,       // runs until asked to stop
        IgnoreStop,     // never asks; sleeps in small steps (cancellation points)
    };

    explicit CTestJob(Behaviour behaviour = Behaviour::Finish)
        : m_behaviour(behaviour)
    {}

    // Must not delete the job, which lives on the test's stack. The thread comparison needs an
    // application object, which the test main creates.
    void Release() override
    {
        ++m_nReleased;
        m_bReleasedOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    void Run() override
    {
        // Set before the behaviour is chosen, so a test can wait for the job to be running before
        // it stops or terminates it.
        m_bStarted = true;
        switch (m_behaviour) {
        case Behaviour::ThrowStd:
            throw std::runtime_error("job failed");
        case Behaviour::ThrowTessel:
            throw CWorkError("job failed", __LINE__, __FILE__);
        case Behaviour::ThrowOther:
            // An int derives from no exception class, so a handler for std::exception does not
            // catch it.
            throw 42;
        case Behaviour::PollStop:
            // Needs m_pCtrl, so a polling job has to be started through startJob, which sets the
            // pointer before the thread runs.
            while (!m_pCtrl->IsStopRequested())
                QThread::msleep(5);
            break;
        // 6000 steps of 5 ms come to at least 30 s, longer than the 10 s the tests wait, so the
        // job cannot pass by finishing on its own.
        case Behaviour::IgnoreStop:
            // Bounded only so that a broken Terminate fails the test instead of hanging it.
            for (int i = 0; i < 6000; ++i)
                QThread::msleep(5);
            break;
        default:
            break;
        }
    }

    void OnEnd() override
    {
        // Set before the throw below, so a failing OnEnd still counts as reached.
        m_bEnded = true;
        if (m_behaviour == Behaviour::ThrowOnEnd)
            throw std::runtime_error("end failed");
        // Only the validity mark changes. The object stays on the stack, so the test can still
        // read its counters.
        if (m_behaviour == Behaviour::DieOnEnd)
            m_nValid = Dead;
    }

    int GetState() override { return 0; }
    std::wstring GetName() override { return L"CTestJob"; }

    Behaviour m_behaviour;
    // Not owned. Stays null unless startJob was used.
    IThreadCtrl *m_pCtrl = nullptr;
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bEnded{false};
    std::atomic<int> m_nReleased{0};
    std::atomic<bool> m_bReleasedOnGuiThread{false};
};

// Starts the job on a new thread of the manager and returns a guard on the thread object.
QPointer<QThread> startJob(CThreadManager &manager, CTestJob &job, bool releaseJob = false)
{
    // The controller is stored before Start because Run may read it at once on the new thread. The
    // guard is also taken before Start, so it watches the object before the job can end.
    IThreadCtrl *ctrl = manager.CreateThread(&job, releaseJob);
    job.m_pCtrl = ctrl;
    QPointer<QThread> thread = ctrl->GetThread();
    ctrl->Start();
    return thread;
}

} // namespace

// Lets Behaviour be a test data column, which needs a metatype. It stands outside the unnamed
// namespace because it specialises a Qt template.
Q_DECLARE_METATYPE(CTestJob::Behaviour)

class tst_threadmanager : public QObject
{
    Q_OBJECT

private slots:
    void createThreadChecksValidity_data();
    void createThreadChecksValidity();
    void removeThreadRemovesFirstOnly();
    void failingJobLeavesListAndIsDeleted_data();
    void failingJobLeavesListAndIsDeleted();
    void releaseJobFlag_data();
    void releaseJobFlag();
    void terminatedThreadLeavesList();
    void stopAllStopsCooperativeThread();
    void stopAllTerminatesStubbornThread();
};

void tst_threadmanager::createThreadChecksValidity_data()
{
    QTest::addColumn<bool>("deadManager");
    QTest::addColumn<bool>("deadJob");
    QTest::addColumn<bool>("nullJob");
    // The source line the exception must report. It tells the two checks apart: 21 for the
    // manager, 22 for the job.
    QTest::addColumn<int>("line");

    QTest::newRow("dead job") << false << true << false << 22;
    QTest::newRow("null job") << false << false << true << 22;
    QTest::newRow("dead manager") << true << false << false << 21;
    // The manager is checked first.
    QTest::newRow("both dead") << true << true << false << 21;
}

void tst_threadmanager::createThreadChecksValidity()
{
    QFETCH(bool, deadManager);
    QFETCH(bool, deadJob);
    QFETCH(bool, nullJob);
    QFETCH(int, line);

    CThreadManager manager;
    CTestJob job;
    if (deadManager)
        manager.m_nValid = TE::Base::IBase::Dead;
    if (deadJob)
        job.m_nValid = TE::Base::IBase::Dead;

    bool thrown = false;
    try {
        manager.CreateThread(nullJob ? nullptr : &job, false);
    } catch (const CAccessViolation &e) {
        thrown = true;
        QCOMPARE(e.GetLine(), line);
        QCOMPARE(QString::fromStdString(e.GetSourceFile()),
                 QStringLiteral("App/ThreadManager/ThreadManager"));
    }
    // Both marks go back to Alive before the manager is asked for its list and before the two
    // objects are destroyed.
    manager.m_nValid = TE::Base::IBase::Alive;
    job.m_nValid = TE::Base::IBase::Alive;

    QVERIFY(thrown);
    // A refused call must leave no entry behind.
    QVERIFY(manager.GetThreads().empty());
}

void tst_threadmanager::removeThreadRemovesFirstOnly()
{
    CThreadManager manager;
    // This job gets two threads with another job's thread between them. The list goes from first,
    // between, second to between, second, and then to between alone, which shows that each call
    // takes one entry, the earliest.
    CTestJob shared;
    CTestJob other;
    IThreadCtrl *first = manager.CreateThread(&shared, false);
    IThreadCtrl *between = manager.CreateThread(&other, false);
    IThreadCtrl *second = manager.CreateThread(&shared, false);

    manager.RemoveThread(&shared);
    QCOMPARE(manager.GetThreads(), (std::vector<IThreadCtrl *>{between, second}));

    manager.RemoveThread(&shared);
    QCOMPARE(manager.GetThreads(), (std::vector<IThreadCtrl *>{between}));

    // A job with no thread leaves the list alone.
    manager.RemoveThread(&shared);
    QCOMPARE(manager.GetThreads(), (std::vector<IThreadCtrl *>{between}));

    manager.RemoveThread(&other);
    QVERIFY(manager.GetThreads().empty());

    // Never started, so they never finish and delete themselves.
    for (IThreadCtrl *ctrl : {first, between, second})
        delete ctrl->GetThread();
}

void tst_threadmanager::failingJobLeavesListAndIsDeleted_data()
{
    QTest::addColumn<CTestJob::Behaviour>("behaviour");
    // Whether OnEnd was reached. An exception out of Run skips it, while one thrown by OnEnd
    // itself comes after the flag is set.
    QTest::addColumn<bool>("ended");

    QTest::newRow("returns") << CTestJob::Behaviour::Finish << true;
    QTest::newRow("std exception from Run") << CTestJob::Behaviour::ThrowStd << false;
    QTest::newRow("Tessel exception from Run") << CTestJob::Behaviour::ThrowTessel << false;
    QTest::newRow("int from Run") << CTestJob::Behaviour::ThrowOther << false;
    QTest::newRow("exception from OnEnd") << CTestJob::Behaviour::ThrowOnEnd << true;
}

void tst_threadmanager::failingJobLeavesListAndIsDeleted()
{
    QFETCH(CTestJob::Behaviour, behaviour);
    QFETCH(bool, ended);

    CThreadManager manager;
    CTestJob job(behaviour);
    // Its thread is never started and must stay in the list, so the test also shows that only the
    // finished thread's entry goes.
    CTestJob bystander;
    IThreadCtrl *idle = manager.CreateThread(&bystander, false);
    QPointer<QThread> thread = startJob(manager, job);

    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    QCOMPARE(job.m_bEnded.load(), ended);
    QCOMPARE(manager.GetThreads(), (std::vector<IThreadCtrl *>{idle}));

    manager.RemoveThread(&bystander);
    delete idle->GetThread();
}

void tst_threadmanager::releaseJobFlag_data()
{
    QTest::addColumn<bool>("releaseJob");
    QTest::addColumn<CTestJob::Behaviour>("behaviour");
    QTest::addColumn<int>("released");

    QTest::newRow("flag set") << true << CTestJob::Behaviour::Finish << 1;
    QTest::newRow("flag set, job threw") << true << CTestJob::Behaviour::ThrowStd << 1;
    QTest::newRow("flag clear") << false << CTestJob::Behaviour::Finish << 0;
    // A job that reads as destroyed must not be called again.
    QTest::newRow("flag set, job dead") << true << CTestJob::Behaviour::DieOnEnd << 0;
}

void tst_threadmanager::releaseJobFlag()
{
    QFETCH(bool, releaseJob);
    QFETCH(CTestJob::Behaviour, behaviour);
    QFETCH(int, released);

    CThreadManager manager;
    CTestJob job(behaviour);
    // Created without startJob because the release count is checked between creation and start.
    // m_pCtrl stays null, which is fine since no row here polls for a stop.
    IThreadCtrl *ctrl = manager.CreateThread(&job, releaseJob);
    QPointer<QThread> thread = ctrl->GetThread();

    // Not before the thread has run and finished.
    QCOMPARE(job.m_nReleased.load(), 0);
    ctrl->Start();
    // wait blocks without processing events. The thread is finished but the count is still 0, so
    // the release comes only when the main thread handles its events.
    QVERIFY(thread->wait(10000));
    QCOMPARE(job.m_nReleased.load(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    QCOMPARE(job.m_nReleased.load(), released);
    if (released)
        QVERIFY(job.m_bReleasedOnGuiThread.load());
    // DieOnEnd leaves the mark at Dead, so it is put back before the job is destroyed.
    job.m_nValid = TE::Base::IBase::Alive;
}

void tst_threadmanager::terminatedThreadLeavesList()
{
    CThreadManager manager;
    CTestJob job(CTestJob::Behaviour::IgnoreStop);
    QPointer<QThread> thread = startJob(manager, job);
    // Makes sure Terminate hits a job inside Run and not a thread that is still starting.
    QTRY_VERIFY(job.m_bStarted.load());

    job.m_pCtrl->Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    // Run was cut off, so OnEnd did not happen, yet the entry and the thread object go as after a
    // normal end.
    QVERIFY(!job.m_bEnded.load());
    QVERIFY(manager.GetThreads().empty());
}

void tst_threadmanager::stopAllStopsCooperativeThread()
{
    CThreadManager manager;
    CTestJob job(CTestJob::Behaviour::PollStop);
    CTestJob never;
    QPointer<QThread> thread = startJob(manager, job);
    // StopAll must also drop a thread that was never started, without waiting for it to finish.
    IThreadCtrl *notStarted = manager.CreateThread(&never, false);
    QTRY_VERIFY(job.m_bStarted.load());

    manager.StopAll();

    QVERIFY(manager.GetThreads().empty());
    // Events were not processed, so the finished thread object still exists.
    QVERIFY(!thread.isNull());
    // StopAll returned only after the job had seen the stop request, left Run and passed through
    // OnEnd.
    QVERIFY(thread->isFinished());
    QVERIFY(job.m_bEnded.load());

    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    // StopAll took this one off the list but did not delete it, and a thread that never runs does
    // not delete itself.
    delete notStarted->GetThread();
}

void tst_threadmanager::stopAllTerminatesStubbornThread()
{
    CThreadManager manager;
    CTestJob job(CTestJob::Behaviour::IgnoreStop);
    QPointer<QThread> thread = startJob(manager, job);
    QTRY_VERIFY(job.m_bStarted.load());

    manager.StopAll(100);

    QVERIFY(manager.GetThreads().empty());
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    // Still false because the job ignores the stop request and was cut off inside Run.
    QVERIFY(!job.m_bEnded.load());
}

QTEST_GUILESS_MAIN(tst_threadmanager)
#include "tst_threadmanager.moc"
