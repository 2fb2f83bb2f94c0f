#pragma once
// One output window: lines with kinds, posted from any thread.

#include "Interface/Signals.h"
#include "Lib/Exceptions.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {

// One line of output with its kind, as the search components report it.
class IOutputStatus : public TE::Base::IBase
{
public:
    virtual void Release() = 0;
    virtual std::wstring GetText() = 0;
    virtual int GetKind() = 0;
};

// Kinds: 0 status, 1 error, 2 command, 3 response, 4 list, 5 to 8 trace; -1 (and any
// other value) is a plain line. Each kind has its prefix and colour.
class IOutputWnd : public TE::Base::IBase
{
public:
    Signal<void(IOutputWnd *window, int line)> sigLineDoubleClicked;

    virtual void Release() = 0;
    // GUI thread only; from another thread it is posted instead.
    virtual void AddString(std::wstring text, int kind) = 0;
    // Many lines of one kind at once, GUI thread only; a window may add them in one step.
    virtual void AddStrings(std::vector<std::wstring> texts, int kind)
    {
        for (std::wstring &text : texts)
            AddString(std::move(text), kind);
    }
    // Reads the status's text and kind at once; the caller keeps the status.
    virtual void PostStatus(IOutputStatus *status) = 0;
    // Any thread: the line arrives on the window's thread, in posting order per thread.
    virtual void PostString(std::wstring text, int kind) = 0;
    virtual void Clear() = 0;
    virtual void SelectLine(int line) = 0;
    virtual int GetLineCount() = 0;
    virtual std::wstring GetLineText(int line) = 0;
    // Copies the selection, or the current line when nothing is selected.
    virtual void Copy() = 0;
    virtual int GetCurrentLine() = 0;
    virtual void SelectLineAtCursor() = 0;
};

} // namespace SDK
} // namespace TE
