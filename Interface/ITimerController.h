#pragma once
// Periodic or deferred work: a handler handed to the main frame's timer controller.

#include "Lib/Exceptions.h"

#include <string>

namespace TE {
namespace SDK {

class ITimerHandler : public TE::Base::IBase
{
public:
    virtual void OnTimer() = 0;
    virtual int GetInterval() = 0; // milliseconds, asked on every (re)start
    virtual std::wstring GetName() = 0;
};

class ITimerController
{
public:
    virtual ~ITimerController() = default;
    virtual void AddTimer(ITimerHandler *handler) = 0;
    virtual void StartTimer(ITimerHandler *handler) = 0;
    virtual void StopTimer(ITimerHandler *handler) = 0;
    virtual bool IsTimerActive(ITimerHandler *handler) = 0;
};

} // namespace SDK
} // namespace TE
