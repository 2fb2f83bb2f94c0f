#pragma once
// Checks for a newer release when the update-check preference is on.

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CCheckForUpdates
{
public:
    explicit CCheckForUpdates(TE::SDK::IApplication *app);
    ~CCheckForUpdates();

    int m_nValid = 10;

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};
