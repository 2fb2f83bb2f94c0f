#pragma once
// Icons by key, from the current visual style or the built-in set.

#include <QIcon>

#include <string>

namespace TE {
namespace SDK {

class IResourceManager
{
public:
    virtual ~IResourceManager() = default;
    virtual QIcon GetIcon(const std::wstring &key) = 0;
};

} // namespace SDK
} // namespace TE
