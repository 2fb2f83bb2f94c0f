#pragma once
// One output window: lines with kinds, posted from any thread.

namespace TE {
namespace SDK {

class IOutputWnd
{
public:
    virtual ~IOutputWnd() = default;

};

} // namespace SDK
} // namespace TE
