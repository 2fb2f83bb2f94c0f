#pragma once
// The output bar: the "Output" docking bar and its output window.

#include <QString>

#include <string>

namespace TE {
namespace SDK {

class IBar;

class IOutputBar
{
public:
    // Posts text + "    TIME - " + the current time as hh:mm:ss.
    virtual void AddTimedString(QString text, int kind) = 0;
    // Any thread, like IOutputWnd::PostString.
    virtual void PostString(std::wstring text, int kind) = 0;
    virtual IBar *GetBar() = 0;
    virtual ~IOutputBar() = default;
};

} // namespace SDK
} // namespace TE
