#pragma once
// The status bar: progress and the caret and selection texts of the active view.

namespace TE {
namespace SDK {

class IStatusBar
{
public:
    virtual ~IStatusBar() = default;

};

} // namespace SDK
} // namespace TE
