#pragma once
// Opens paths and addresses found in text in the right place.

namespace TE {
namespace SDK {

class IPathNavigator
{
public:
    virtual ~IPathNavigator() = default;

};

} // namespace SDK
} // namespace TE
