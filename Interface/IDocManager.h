#pragma once
// Open documents: finding, opening and creating them.

namespace TE {
namespace SDK {

class IDocManager
{
public:
    virtual ~IDocManager() = default;

};

} // namespace SDK
} // namespace TE
