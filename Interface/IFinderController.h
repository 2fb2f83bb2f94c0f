#pragma once
// The find-and-replace controller other components drive.

#include <string>

namespace TE {
namespace SDK {

class IFinderController
{
public:
    virtual ~IFinderController() = default;
    virtual void CloseDialog() = 0;
    virtual void EnableFindAll(bool enable) = 0;
    // Opens the find dialog to search the folder.
    virtual void FindInFolder(const std::wstring &folder) = 0;
    virtual bool IsDialogVisible() = 0;
};

} // namespace SDK
} // namespace TE
