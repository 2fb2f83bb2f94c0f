#pragma once
// The property bar.

namespace TE {
namespace SDK {

class IPropertyBar
{
public:
    virtual ~IPropertyBar() = default;

};

} // namespace SDK
} // namespace TE
