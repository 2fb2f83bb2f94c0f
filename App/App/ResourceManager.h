#pragma once
// Icons by key: from the current visual style's icon folder when there is one, else
// the built-in resources.

#include "Interface/IResourceManager.h"

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CResourceManager : public TE::SDK::IResourceManager
{
public:
    void Init(TE::SDK::IApplication *app);
    void ReloadAndNotify();
    QIcon GetIcon(const std::wstring &key) override;

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};
