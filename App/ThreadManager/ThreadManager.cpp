#include "App/ThreadManager/ThreadManager.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPointer>
#include <QString>

#include <cxxabi.h>
#include <pthread.h>

#include <algorithm>
#include <memory>

using TE::SDK::IThread;
using TE::SDK::IThreadCtrl;

namespace {

const char kSourceFile[] = "App/ThreadManager/ThreadManager";
// The lines a failed check of the manager and of the job reports.
constexpr int kManagerCheckLine = 21;
constexpr int kJobCheckLine = 22;

// Names the OS thread after the job, so debuggers and `top -H` show what runs.
void NameCurrentThread(const std::wstring &name)
{
    // Linux keeps at most 15 bytes of a thread name.
    const QByteArray utf8 = QString::fromStdWString(name).left(15).toUtf8().left(15);
    if (!utf8.isEmpty())
        pthread_setname_np(pthread_self(), utf8.constData());
}

} // namespace

CThread::CThread(CThreadManager *manager, IThread *job, bool releaseJob)
    : QThread(nullptr)
    , m_pManager(manager)
    , m_pJob(job)
    , m_bReleaseJob(releaseJob)
{
    TE::Base::CheckValidity(manager ? manager->m_nValid : 0, kManagerCheckLine, kSourceFile);
    TE::Base::CheckValid(job, kJobCheckLine, kSourceFile);
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

CThread::~CThread()
{
    if (m_bReleaseJob && m_pJob && m_pJob->m_nValid == TE::Base::IBase::Alive) {
        try {
            m_pJob->Release();
        } catch (...) {
        }
    }
}

void CThread::Start()
{
    start(QThread::InheritPriority);
}

void CThread::Terminate()
{
    terminate();
}

void CThread::RequestStop()
{
    requestInterruption();
}

bool CThread::IsStopRequested()
{
    return isInterruptionRequested();
}

void CThread::DetachFromManager()
{
    QMutexLocker locker(&m_mutex);
    m_pManager = nullptr;
}

void CThread::RemoveFromManager()
{
    QMutexLocker locker(&m_mutex);
    if (m_pManager)
        m_pManager->RemoveThread(m_pJob);
}

void CThread::run()
{
    try {
        NameCurrentThread(m_pJob->GetName());
        m_pJob->Run();
        m_pJob->OnEnd();
    } catch (abi::__forced_unwind &) {
        // Terminate() cancels the thread by unwinding its stack; the unwind must go on,
        // but the list must not keep a thread whose object is about to be deleted.
        RemoveFromManager();
        throw;
    } catch (...) {
    }
    RemoveFromManager();
}

IThreadCtrl *CThreadManager::CreateThread(IThread *job, bool releaseJob)
{
    QMutexLocker locker(&m_mutex);
    auto thread = std::make_unique<CThread>(this, job, releaseJob);
    m_threads.push_back(thread.get());
    thread.release();
    return m_threads.back();
}

void CThreadManager::RemoveThread(IThread *job)
{
    QMutexLocker locker(&m_mutex);
    const auto it = std::find_if(m_threads.begin(), m_threads.end(), [job](CThread *thread) {
        return thread->GetJob() == job;
    });
    if (it != m_threads.end())
        m_threads.erase(it);
}

void CThreadManager::StopAll(int waitMs)
{
    // Thread objects are deleted only through deleteLater, i.e. by the GUI thread's event
    // loop. This runs on the GUI thread and processes no events, so none of them can be
    // deleted while it runs, even when a thread leaves the list meanwhile; the guarded
    // pointers only make that assumption cheap to keep.
    std::vector<QPointer<CThread>> threads;
    {
        QMutexLocker locker(&m_mutex);
        threads.assign(m_threads.begin(), m_threads.end());
    }

    for (const QPointer<CThread> &thread : threads) {
        if (thread)
            thread->RequestStop();
    }

    QElapsedTimer clock;
    clock.start();
    for (const QPointer<CThread> &thread : threads) {
        const qint64 remaining = waitMs - clock.elapsed();
        if (remaining <= 0)
            break;
        if (thread)
            thread->wait(static_cast<unsigned long>(remaining));
    }

    for (const QPointer<CThread> &thread : threads) {
        if (thread && thread->isRunning())
            thread->Terminate();
    }

    std::vector<CThread *> rest; // also any thread created meanwhile
    {
        QMutexLocker locker(&m_mutex);
        rest.swap(m_threads);
    }
    // A terminated thread may take a while to unwind, and one that ignored the request may
    // still end on its own: neither may touch this manager once it is gone. Detaching takes
    // the thread's lock, so it runs without ours (a thread leaving the list holds its own
    // lock, then takes ours).
    for (const QPointer<CThread> &thread : threads) {
        if (thread)
            thread->DetachFromManager();
    }
    for (CThread *thread : rest)
        thread->DetachFromManager();
}

std::vector<IThreadCtrl *> CThreadManager::GetThreads()
{
    QMutexLocker locker(&m_mutex);
    return std::vector<IThreadCtrl *>(m_threads.begin(), m_threads.end());
}
