#pragma once
// The news and update reader.

namespace TE {
namespace SDK {

class IRSSReader
{
public:
    virtual ~IRSSReader() = default;

};

} // namespace SDK
} // namespace TE
