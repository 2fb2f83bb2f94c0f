#pragma once
// Tooltips over the views, asked of their handlers by priority.

namespace TE {
namespace SDK {

class IToolTipManager
{
public:
    virtual ~IToolTipManager() = default;

};

} // namespace SDK
} // namespace TE
