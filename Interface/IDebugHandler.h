#pragma once
// How languages plug into the debugger component: a debug handler turns the component's
// commands into its own target's protocol and fills a debug state that the component
// shows through its handler list.

#include "Interface/DebugState.h"
#include "Interface/Signals.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace TE {
namespace Stepper {

class IDebugHandler
{
public:
    // Raised with the members of an expanded object; the root is the expanded item.
    TE::SDK::Signal<void(CVariableTree &)> sigVariablesExpanded;

    virtual bool Start() = 0;
    virtual bool Reserved1() = 0;
    virtual bool StepInto() = 0;
    virtual bool StepOver() = 0;
    virtual bool Stop() = 0;
    virtual bool CanDebug(const std::wstring &path) = 0;
    virtual bool Pause() = 0;
    virtual bool IsDebugging() = 0;
    virtual bool IsRunning() = 0;
    virtual bool Reserved2(int first, int second) = 0;
    virtual void ExpandVariable(SVariableItem *item) = 0;
    virtual void AddBreakpoint(const std::wstring &file, int line) = 0;
    virtual void RemoveBreakpoint(const std::wstring &file, int line) = 0;
    virtual void RemoveAllBreakpoints() = 0;
    virtual void SetVariableValue(SVariableItem *item) = 0;
    virtual std::wstring GetLanguage() = 0;
    virtual ~IDebugHandler() = default;
};

using DebugHandlerPtr = boost::shared_ptr<IDebugHandler>;

// The component's registry of handlers.
class IDebugHandlerList
{
public:
    // The component keeps the handler alive from then on.
    virtual void AddHandler(DebugHandlerPtr handler) = 0;
    // A handler's debugger has filled state after a pause: the component shows its call
    // stack and variables, and may later change its selected frame.
    virtual void ShowState(CDebugState *state) = 0;
    // The target runs again (resumed, stepping or stopped): the state of the pause no
    // longer holds, and whatever shows it clears.
    virtual void ShowRunning(CDebugState *state) { (void)state; }

protected:
    virtual ~IDebugHandlerList() = default;
};

} // namespace Stepper
} // namespace TE
