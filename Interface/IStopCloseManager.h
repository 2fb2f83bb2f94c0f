#pragma once
// Lets components refuse or delay closing the program: work that must not be cut off
// registers a handler, and the main frame asks the manager before it closes.

#include <string>

namespace TE {
namespace SDK {

class IStopCloseHandler
{
public:
    // True when closing may proceed without waiting for this work.
    virtual bool IsFinished() = 0;
    // Names the work for the user.
    virtual std::wstring GetDescription() = 0;
    virtual ~IStopCloseHandler() = default;
};

class IStopCloseManager
{
public:
    virtual ~IStopCloseManager() = default;

    // The manager keeps the handler for its whole life and does not own it.
    virtual void AddHandler(IStopCloseHandler *handler) = 0;
    // True when every handler is finished; asks them in registration order and stops
    // at the first busy one.
    virtual bool CanClose() = 0;
    // Lets the user terminate the busy work, wait for it or cancel the close (modal).
    // True when the close may proceed.
    virtual bool AskStopClose() = 0;
};

} // namespace SDK
} // namespace TE
