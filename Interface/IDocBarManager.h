#pragma once
// Docking bars: created by components, placed around the documents area, saved and restored.

namespace TE {
namespace SDK {

class IDocBarManager
{
public:
    virtual ~IDocBarManager() = default;

};

} // namespace SDK
} // namespace TE
