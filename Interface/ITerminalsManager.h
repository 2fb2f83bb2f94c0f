#pragma once
// The terminals of the program.

namespace TE {
namespace SDK {

class ITerminalsManager
{
public:
    virtual ~ITerminalsManager() = default;

};

} // namespace SDK
} // namespace TE
