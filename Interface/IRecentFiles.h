#pragma once
// Recent files, working files (the last session) and recent projects.

#include "Interface/BlockRange.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {

struct SRecentFileInfo
{
    std::wstring sFileName;
    std::wstring sRemoteName;
    int nEncoding = -1;
    int nCaretX = 0;
    int nCaretY = 0;
    bool bSecondGroup = false;
    std::vector<SBlockRange> aCollapsed;
};

class IRecentFilesManager
{
public:
    virtual ~IRecentFilesManager() = default;
    virtual std::vector<SRecentFileInfo> GetFiles() = 0;
    virtual void AddFile(const SRecentFileInfo &info) = 0;
    virtual void SaveWorkingFiles(const std::vector<SRecentFileInfo> &files) = 0;
    virtual std::vector<SRecentFileInfo> GetWorkingFiles() = 0;
    virtual void SetRemoteName(const std::wstring &title, const std::wstring &remoteName) = 0;
};

class IRecentProjectsManager
{
public:
    virtual ~IRecentProjectsManager() = default;
    virtual std::vector<std::wstring> GetProjects() = 0;
    virtual void AddProject(const std::wstring &path) = 0;
    virtual void SetLastProject(const std::wstring &path) = 0;
    virtual std::wstring GetLastProject() = 0;
};

} // namespace SDK
} // namespace TE
