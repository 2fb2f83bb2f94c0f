/*
 * Gives each registered handler its own Qt timer on the owner object and maps the timer id back to
 * the handler when it fires. Starting, stopping and querying go through a map under a mutex, while
 * the handler's callback runs after the mutex is released. Since Qt ties timers to a thread,
 * starting and stopping belong on the owner's thread.
 */
#include "App/MainFrame/Timers.h"

#include <QMutexLocker>
#include <QObject>

namespace TE {
namespace SDK {

namespace {
const char kSourceFile[] = "App/MainFrame/Timers";
constexpr int kNoTimer = -1;
} // namespace

CTimerController::CTimerController(QObject *owner)
    : m_pOwner(owner)
{}

CTimerController::~CTimerController()
{
    // The timers end with the owner.
    m_timers.clear();
    m_nValid = TE::Base::IBase::Dead;
}

// A linear search, because the map is keyed by timer id. The caller must hold the mutex while it
// uses the iterator.
CTimerController::TimerMap::iterator CTimerController::FindHandler(ITimerHandler *handler)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second == handler)
            return it;
    }
    return m_timers.end();
}

void CTimerController::AddTimer(ITimerHandler *handler)
{
    StartTimer(handler);
}

void CTimerController::StartTimer(ITimerHandler *handler)
{
    QMutexLocker locker(&m_mutex);
    TE::Base::CheckValid(handler, __LINE__, kSourceFile);

    auto it = FindHandler(handler);
    // Starting a running handler restarts it: the old timer is killed and the interval is read
    // again.
    if (it != m_timers.end() && it->first != kNoTimer) {
        m_pOwner->killTimer(it->first);
        m_timers.erase(it);
        it = m_timers.end();
    }

    // GetInterval() runs with the mutex held, so it must not call back into this controller. If Qt
    // refuses, nothing is stored and the handler counts as inactive, even if it was running
    // before.
    const int id = m_pOwner->startTimer(handler->GetInterval(), Qt::CoarseTimer);
    // Qt answers 0 when it refuses (a negative interval, no event dispatcher).
    if (id != 0 && it == m_timers.end())
        m_timers.emplace(id, handler);
}

void CTimerController::StopTimer(ITimerHandler *handler)
{
    QMutexLocker locker(&m_mutex);
    TE::Base::CheckValid(handler, __LINE__, kSourceFile);

    const auto it = FindHandler(handler);
    if (it != m_timers.end() && it->first != kNoTimer) {
        m_pOwner->killTimer(it->first);
        m_timers.erase(it);
    }
}

bool CTimerController::IsTimerActive(ITimerHandler *handler)
{
    QMutexLocker locker(&m_mutex);
    return FindHandler(handler) != m_timers.end();
}

void CTimerController::OnTimerEvent(int timerId)
{
    // The pointer is used after the mutex is released, so the handler must stay alive until
    // OnTimer() returns.
    ITimerHandler *handler = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_timers.find(timerId);
        if (it != m_timers.end())
            handler = it->second;
    }
    // Outside the lock, so that the handler may start or stop timers itself.
    if (handler)
        handler->OnTimer();
}

} // namespace SDK
} // namespace TE
