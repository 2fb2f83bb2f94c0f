#pragma once
// What the find component offers the searching user interface: find all and replace all
// over the current request, and the results in the "Search Result" bar.

#include <string>

namespace TE {
namespace SDK {

class IFindEngine
{
public:
    virtual ~IFindEngine() = default;
    // Stores the request (option bits, scope, texts) as the newest one and starts find all
    // on a worker thread; false while a find all is running or before the main window exists.
    virtual bool FindAll(const std::wstring &find, int flags, int scope, const std::wstring &lookIn,
                         const std::wstring &masks) = 0;
    // Replaces in every text of the scope on this thread; gives the number of replacements.
    virtual int ReplaceAll(const std::wstring &find, const std::wstring &replace, int flags, int scope,
                           const std::wstring &lookIn, const std::wstring &masks) = 0;
    virtual bool IsFindAllRunning() = 0;
    virtual void StopFindAll() = 0;
    // Waits for a running find all to end.
    virtual void WaitFindAll() = 0;
    // Whether lines of the search are still on their way to the result window, which takes
    // them in batches between other events.
    virtual bool IsOutputPending() const { return false; }
    // Find next or previous (backwards) in the active editing view with the given text and
    // option bits; a search that comes back to where it began says so in a message box.
    virtual void FindNextOrPrevious(const std::wstring &find, int flags, bool backwards) = 0;
    // Replaces the selected hit and selects the next (or previous) one.
    virtual void ReplaceNextOrPrevious(const std::wstring &find, const std::wstring &replace, int flags,
                                       bool backwards) = 0;
    // Opens the hit listed on a line of the result window; select also selects that line.
    virtual void GoToResult(int outputLine, bool select) = 0;
};

} // namespace SDK
} // namespace TE
