#pragma once
// What the program reads of the debugger: the PHP interpreter, the browser address, the
// breakpoints and the registry of language debug handlers.

#include "Interface/DebugState.h"

#include <string>
#include <vector>

namespace TE {
namespace Stepper {
class IDebugHandlerList;
}
} // namespace TE

namespace TE {
namespace SDK {

class IDebuggerComponent
{
public:
    virtual ~IDebuggerComponent() = default;
    // The default PHP interpreter: "php" found on PATH, or just "php" when none is.
    virtual std::wstring GetPhpPath() = 0;
    // The web address the local web server gives the file at path ("stepper_url" joined
    // with the path below "stepper_www"), or empty when the file is not published there.
    virtual std::wstring GetFileUrl(const std::wstring &path) = 0;
    std::wstring GetServerUrl(const std::wstring &path) { return GetFileUrl(path); }
    // The breakpoints of every file, lines 0-based.
    virtual std::vector<TE::Stepper::SBreakpointEntry> GetBreakpoints() { return {}; }
    // The registry of debug handlers; null when the component keeps none.
    virtual TE::Stepper::IDebugHandlerList *GetHandlers() { return nullptr; }
};

} // namespace SDK
} // namespace TE
