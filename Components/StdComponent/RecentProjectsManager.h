#pragma once
// The recent-projects list ("RFiles/Project<i>": "FileName", the most recent first) and
// the project of the last session ("WFiles/Project0": "FileName") in the settings store.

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
    ~CRecentProjectsManager() override;
    CRecentProjectsManager(const CRecentProjectsManager &) = delete;
    CRecentProjectsManager &operator=(const CRecentProjectsManager &) = delete;

    // Keeps the store and reads the recent-project list from it at once; entries whose
    // file is gone are dropped.
    void SetRegistryManager(TE::SDK::ITERegistryManager *registry);
    int GetLimit() const { return m_nLimit; }

    std::vector<std::wstring> GetProjects() override;
    void AddProject(const std::wstring &path) override;
    void RemoveProject(const std::wstring &path) override;
    void SetSessionProject(const std::wstring &path) override;
    std::wstring GetSessionProject() override;

private:
    void Save();

    TE::SDK::ITERegistryManager *m_pRegistry = nullptr;
    std::vector<std::wstring> m_aProjects;
    int m_nLimit = 20;
};
