#pragma once
// Message layers of the status bar, usable from any thread: the label shows the topmost
// layer, or "Ready" when there is none.

#include <string>

namespace TE {
namespace SDK {

class IStatusBarLayer
{
public:
    // Removes the layer from its handler and deletes it; call once.
    virtual void Release() = 0;

protected:
    virtual ~IStatusBarLayer() = default;
};

class IStatusBarHandler
{
public:
    virtual ~IStatusBarHandler() = default;

    // text is English; the layer shows its translation.
    virtual IStatusBarLayer *PushLayer(int tag, const std::wstring &text) = 0;
};

} // namespace SDK
} // namespace TE
