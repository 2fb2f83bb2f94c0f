#pragma once
// Message layers of the status bar, usable from any thread.

namespace TE {
namespace SDK {

class IStatusBarHandler
{
public:
    virtual ~IStatusBarHandler() = default;

};

} // namespace SDK
} // namespace TE
