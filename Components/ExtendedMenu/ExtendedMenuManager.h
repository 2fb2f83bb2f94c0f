#pragma once
// The extended menu: a small pop-up of actions for the code under the mouse.

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CExtendedMenuManager
{
public:
    explicit CExtendedMenuManager(TE::SDK::IApplication *app);

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};
