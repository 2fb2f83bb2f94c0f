#pragma once
// Periodic work for components that own no Qt timer: one Qt timer per handler, started on
// the main frame, which hands its timer events back through OnTimerEvent.

#include "Interface/ITimerController.h"

#include <QMutex>

#include <map>

class QObject;

namespace TE {
namespace SDK {

class CTimerController final : public ITimerController
{
public:
    explicit CTimerController(QObject *owner);
    ~CTimerController() override;

    void AddTimer(ITimerHandler *handler) override;
    void StartTimer(ITimerHandler *handler) override;
    void StopTimer(ITimerHandler *handler) override;
    bool IsTimerActive(ITimerHandler *handler) override;

    // Called by the owner for every timer event that is not its own; unknown ids are ignored.
    void OnTimerEvent(int timerId);

    int m_nValid = TE::Base::IBase::Alive;

private:
    using TimerMap = std::map<int, ITimerHandler *>;
    TimerMap::iterator FindHandler(ITimerHandler *handler);

    QObject *m_pOwner;
    TimerMap m_timers; // Qt timer id -> handler, at most one entry per handler
    QMutex m_mutex;    // guards m_timers

    Q_DISABLE_COPY(CTimerController)
};

} // namespace SDK
} // namespace TE
