#pragma once
// Lets components refuse or delay closing the program.

namespace TE {
namespace SDK {

class IStopCloseManager
{
public:
    virtual ~IStopCloseManager() = default;

};

} // namespace SDK
} // namespace TE
