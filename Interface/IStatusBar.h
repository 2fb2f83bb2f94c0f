#pragma once
// The status bar: progress of long operations, also on worker threads, and the caret and
// selection texts of the active view.

#include <string>

namespace TE {
namespace SDK {

class IStatusBar
{
public:
    virtual ~IStatusBar() = default;

    // The Stop button is enabled once the progress shows; an empty text shows "Progress".
    virtual void StartProgress(int maximum, int step, const std::wstring &text) = 0;
    // Makes the running operation unstoppable until the next StartProgress. GUI thread only.
    virtual void DisableStop() = 0;
    virtual void SetCurrentProgress(int value) = 0;
    virtual void SetProgressPercents(int percents) = 0;
    // Advances by the step, never reaching the maximum.
    virtual void StepProgress() = 0;
    virtual void EndProgress() = 0;
    // The user pressed Stop; the operation polls this and then calls EndProgress.
    virtual bool IsStopRequested() = 0;
    virtual bool IsInProgress() = 0;
};

} // namespace SDK
} // namespace TE
