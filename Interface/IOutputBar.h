#pragma once
// The output bar with its output windows.

namespace TE {
namespace SDK {

class IOutputBar
{
public:
    virtual ~IOutputBar() = default;

};

} // namespace SDK
} // namespace TE
