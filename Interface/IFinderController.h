#pragma once
// The find-and-replace controller other components drive.

namespace TE {
namespace SDK {

class IFinderController
{
public:
    virtual ~IFinderController() = default;

};

} // namespace SDK
} // namespace TE
