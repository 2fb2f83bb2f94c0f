#include "Components/StdComponent/RecentProjectsManager.h"

#include "Components/StdComponent/RecentFilesManager.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"

#include <algorithm>

using namespace TE::SDK;

namespace {

const wchar_t kProjectsKey[] = L"RecentProjects";
const wchar_t kWorkingFilesKey[] = L"WFiles";
const wchar_t kLastProject[] = L"LastProject";
const wchar_t kSize[] = L"Size";

std::wstring ProjectName(size_t index)
{
    return L"Project" + std::to_wstring(index);
}

} // namespace

void CRecentProjectsManager::SetRegistryManager(ITERegistryManager *registry)
{
    m_pRegistry = registry;
    m_aProjects.clear();
    if (!m_pRegistry)
        return;
    const int count = std::min(WStringToInt(m_pRegistry->GetValue(kProjectsKey, kSize)), m_nLimit);
    for (int i = 0; i < count; ++i) {
        std::wstring path = m_pRegistry->GetValue(kProjectsKey, ProjectName(static_cast<size_t>(i)));
        if (!path.empty())
            m_aProjects.push_back(std::move(path));
    }
}

std::vector<std::wstring> CRecentProjectsManager::GetProjects()
{
    return m_aProjects;
}

void CRecentProjectsManager::AddProject(const std::wstring &path)
{
    if (path.empty())
        return;
    m_aProjects.erase(std::remove_if(m_aProjects.begin(),
                                     m_aProjects.end(),
                                     [&path](const std::wstring &known) {
                                         return CRecentFilesManager::IsSamePath(known, path);
                                     }),
                      m_aProjects.end());
    m_aProjects.insert(m_aProjects.begin(), path);
    if (m_aProjects.size() > static_cast<size_t>(m_nLimit))
        m_aProjects.resize(static_cast<size_t>(m_nLimit));
    Save();
}

void CRecentProjectsManager::SetLastProject(const std::wstring &path)
{
    if (m_pRegistry)
        m_pRegistry->SetValue(kWorkingFilesKey, kLastProject, path);
}

std::wstring CRecentProjectsManager::GetLastProject()
{
    return m_pRegistry ? m_pRegistry->GetValue(kWorkingFilesKey, kLastProject) : std::wstring();
}

void CRecentProjectsManager::Save()
{
    if (!m_pRegistry)
        return;
    const int oldCount = WStringToInt(m_pRegistry->GetValue(kProjectsKey, kSize));
    for (int i = static_cast<int>(m_aProjects.size()); i < oldCount; ++i)
        m_pRegistry->SetValue(kProjectsKey, ProjectName(static_cast<size_t>(i)), std::wstring());
    for (size_t i = 0; i < m_aProjects.size(); ++i)
        m_pRegistry->SetValue(kProjectsKey, ProjectName(i), m_aProjects[i]);
    m_pRegistry->SetValue(kProjectsKey, kSize, std::to_wstring(m_aProjects.size()));
}
