#pragma once
// Worker threads for jobs that must not block the GUI thread, and the list of those
// still running.

#include "Interface/IThreadManager.h"

#include <QMutex>
#include <QThread>

#include <vector>

class CThreadManager;

// One job's worker thread. A finished thread deletes itself on the thread that owns the
// object (the GUI thread), releasing its job first when asked to.
class CThread final : public QThread, public TE::SDK::IThreadCtrl
{
public:
    CThread(CThreadManager *manager, TE::SDK::IThread *job, bool releaseJob);
    ~CThread() override;

    void Start() override;
    void Terminate() override;
    void Reserved() override {}
    void RequestStop() override;
    bool IsStopRequested() override;
    TE::SDK::IThread *GetJob() override { return m_pJob; }
    QThread *GetThread() override { return this; }

    // Cuts the thread loose from its manager: once this returns, the thread never calls
    // the manager again, so the manager may be destroyed while the thread still runs.
    void DetachFromManager();

protected:
    void run() override;

private:
    void RemoveFromManager();

    CThreadManager *m_pManager;
    TE::SDK::IThread *m_pJob;
    QMutex m_mutex; // guards m_pManager
    bool m_bReleaseJob;

    Q_DISABLE_COPY(CThread)
};

class CThreadManager final : public TE::SDK::IThreadManager
{
public:
    CThreadManager() = default;
    ~CThreadManager() override = default;

    TE::SDK::IThreadCtrl *CreateThread(TE::SDK::IThread *job, bool releaseJob) override;
    void RemoveThread(TE::SDK::IThread *job) override;

    // Shut-down: asks every listed thread to stop, waits at most waitMs in all, ends the
    // rest by force and empties the list. The thread objects are not deleted here.
    // Call on the GUI thread.
    void StopAll(int waitMs = 1000);

    // The listed threads in creation order.
    std::vector<TE::SDK::IThreadCtrl *> GetThreads();

private:
    std::vector<CThread *> m_threads;
    QMutex m_mutex; // guards m_threads

    Q_DISABLE_COPY(CThreadManager)
};
