#pragma once
// Files changed on disk outside the program are offered for reloading.

namespace TE {
namespace SDK {

class IReopenManager
{
public:
    virtual ~IReopenManager() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

} // namespace SDK
} // namespace TE
