#pragma once
// Recent files, working files (the last session) and recent projects.

#include "Interface/BlockRange.h"
#include "Interface/Signals.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {

// One file with its editing state. Carets count UTF-16 columns and lines from 0.
struct SRecentFileInfo
{
    std::wstring sFileName;
    std::wstring sRemoteName;
    // -1: no encoding known, the content decides.
    int nEncoding = -1;
    int nCaretX = 0;
    int nCaretY = 0;
    bool bSecondGroup = false;
    // As the view's collapsing manager hands them out, handed back unchanged.
    std::vector<SBlockRange> aCollapsed;
};

// What the file explorer ("IExplorer") tells about remote files, when its component
// offers it: whether files opened from remote connections come back with a session, and
// the local folders where its remote connections keep their working copies.
class IRemoteFilesInfo
{
public:
    virtual ~IRemoteFilesInfo() = default;
    virtual bool IsReopenRemoteFiles() = 0;
    virtual std::vector<std::wstring> GetRemoteCopyFolders() = 0;
};

class IRecentFilesManager
{
public:
    // The list changed (the recent-files menu rebuilds on it).
    Signal<void()> sigChanged;

    virtual ~IRecentFilesManager() = default;
    // Most recent first.
    virtual std::vector<SRecentFileInfo> GetFiles() = 0;
    // The record of that path ("\" and "/" alike); an empty record when none.
    virtual SRecentFileInfo GetFileInfo(const std::wstring &path) = 0;
    virtual void AddFile(const SRecentFileInfo &info) = 0;
    // The encoding last chosen in the change-encoding dialog.
    virtual int GetLastEncoding() = 0;
    virtual void SetLastEncoding(int mib) = 0;
    // The open files of the session, in order; an empty list clears them.
    virtual void SaveWorkingFiles(const std::vector<SRecentFileInfo> &files) = 0;
    virtual std::vector<SRecentFileInfo> GetWorkingFiles() = 0;
    // Keeps at most count records (none for 0 or less), dropping the oldest.
    virtual void SetMaxCount(int count) = 0;
    virtual void SetRemoteName(const std::wstring &title, const std::wstring &remoteName) = 0;
};

// The recent project files, the most recent first, and the project of the last session.
// Paths are native; "\\" and "/" forms of one path are one entry.
class IRecentProjectsManager
{
public:
    virtual ~IRecentProjectsManager() = default;
    virtual std::vector<std::wstring> GetProjects() = 0;
    // Puts the project at the top (at most 20 are kept).
    virtual void AddProject(const std::wstring &path) = 0;
    virtual void RemoveProject(const std::wstring &path) = 0;
    // Written at once; empty when no project was open.
    virtual void SetSessionProject(const std::wstring &path) = 0;
    virtual std::wstring GetSessionProject() = 0;
};

} // namespace SDK
} // namespace TE
