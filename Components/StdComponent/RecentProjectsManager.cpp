/*
 * Keeps a list of project paths, most recent first, in memory and in the settings store.
 * SetRegistryManager must run before anything can be stored; from then on AddProject and
 * RemoveProject change the list and Save rewrites the stored copy. The session project is a
 * separate record that bypasses the list.
 */
#include "Components/StdComponent/RecentProjectsManager.h"

#include "Components/StdComponent/RecentFilesManager.h"
#include "Interface/ITERegistryManager.h"

#include <QFileInfo>

#include <algorithm>

using namespace TE::SDK;

namespace {

const wchar_t kFileName[] = L"FileName";

std::wstring ProjectKey(const wchar_t *prefix, size_t index)
{
    return prefix + std::wstring(L"Project") + std::to_wstring(index);
}

std::wstring Native(const std::wstring &path)
{
    std::wstring out = path;
    std::replace(out.begin(), out.end(), L'\\', L'/');
    return out;
}

} // namespace

CRecentProjectsManager::~CRecentProjectsManager()
{
    // Save still uses the store here, so the store has to outlive this object.
    Save();
}

void CRecentProjectsManager::SetRegistryManager(ITERegistryManager *registry)
{
    m_pRegistry = registry;
    m_aProjects.clear();
    if (!m_pRegistry)
        return;
    std::vector<QString> taken;
    // Reading ends at the first index without a name, while a missing file or a repeated path is
    // just skipped, so of two equal entries the more recent one stays.
    for (int i = 0; i < m_nLimit && m_aProjects.size() < static_cast<size_t>(m_nLimit); ++i) {
        const std::wstring stored = m_pRegistry->GetValue(ProjectKey(L"RFiles/", static_cast<size_t>(i)), kFileName);
        if (stored.empty())
            break;
        const QFileInfo file(QString::fromStdWString(Native(stored)));
        if (!file.exists())
            continue;
        const QString absolute = file.absoluteFilePath();
        if (std::find(taken.begin(), taken.end(), absolute) != taken.end())
            continue;
        taken.push_back(absolute);
        m_aProjects.push_back(absolute.toStdWString());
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
    const std::wstring native = Native(path);
    const auto known = std::find(m_aProjects.begin(), m_aProjects.end(), native);
    // Taking the old entry out before the size test keeps a full list intact: with 20 entries,
    // re-adding one leaves 19, so the last is not dropped and the insertion makes 20 again.
    if (known != m_aProjects.end())
        m_aProjects.erase(known);
    if (!m_aProjects.empty() && m_aProjects.size() >= static_cast<size_t>(m_nLimit))
        m_aProjects.pop_back();
    m_aProjects.insert(m_aProjects.begin(), native);
    Save();
}

void CRecentProjectsManager::RemoveProject(const std::wstring &path)
{
    m_aProjects.erase(std::remove_if(m_aProjects.begin(),
                                     m_aProjects.end(),
                                     [&path](const std::wstring &known) {
                                         return CRecentFilesManager::IsSamePath(known, path);
                                     }),
                      m_aProjects.end());
    Save();
}

void CRecentProjectsManager::SetSessionProject(const std::wstring &path)
{
    if (m_pRegistry)
        m_pRegistry->SetValue(ProjectKey(L"WFiles/", 0), kFileName, Native(path));
}

std::wstring CRecentProjectsManager::GetSessionProject()
{
    return m_pRegistry ? m_pRegistry->GetValue(ProjectKey(L"WFiles/", 0), kFileName) : std::wstring();
}

// Saved at every change as well as at the end, so that a crash loses nothing.
void CRecentProjectsManager::Save()
{
    if (!m_pRegistry)
        return;
    // The stored list may be longer than the new one: after a removal from 5 entries, Project4
    // would stay behind and be read back on the next load.
    for (size_t i = 0; !m_pRegistry->GetValue(ProjectKey(L"RFiles/", i), kFileName).empty(); ++i)
        m_pRegistry->DeleteKey(ProjectKey(L"RFiles/", i));
    for (size_t i = 0; i < m_aProjects.size(); ++i)
        m_pRegistry->SetValue(ProjectKey(L"RFiles/", i), kFileName, m_aProjects[i]);
}
