#pragma once
// The recent-projects list ("RecentProjects": "Size" and "Project0", "Project1", ...)
// and the last project ("WFiles": "LastProject") in the settings store.

#include "Interface/IRecentFiles.h"

namespace TE {
namespace SDK {
class ITERegistryManager;
}
} // namespace TE

class CRecentProjectsManager final : public TE::SDK::IRecentProjectsManager
{
public:
    CRecentProjectsManager() = default;
    CRecentProjectsManager(const CRecentProjectsManager &) = delete;
    CRecentProjectsManager &operator=(const CRecentProjectsManager &) = delete;

    // Keeps the store and reads the recent-project list from it at once.
    void SetRegistryManager(TE::SDK::ITERegistryManager *registry);
    int GetLimit() const { return m_nLimit; }

    std::vector<std::wstring> GetProjects() override;
    void AddProject(const std::wstring &path) override;
    void SetLastProject(const std::wstring &path) override;
    std::wstring GetLastProject() override;

private:
    void Save();

    TE::SDK::ITERegistryManager *m_pRegistry = nullptr;
    std::vector<std::wstring> m_aProjects;
    int m_nLimit = 20;
};
