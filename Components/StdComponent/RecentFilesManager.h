#pragma once
// The recent-files list and the working files of the last session, kept in the
// settings store. Recent file i lives under "RFiles/File<i>" (contiguous from 0, the
// most recent first) beside "RFiles"/"LastEncoding"; the session list under
// "WFiles/File<i>" with its count in "WFiles"/"Size". A record holds the values
// "FileName", "FTP", "Encoding", "CursorPos" ("x:y"), "SecondTab" ("1"/"0") and
// "Blocks" ("a:b:c:d;" per collapsed block).
//
// The manager also watches the editor views: a file's caret and collapsed blocks are
// recorded when its view closes and handed back when the file opens again.

#include "Interface/IRecentFiles.h"

#include <boost/signals2/connection.hpp>

#include <QString>

#include <map>
#include <memory>

namespace TE {
namespace SDK {
class IApplication;
class ITERegistryManager;
class IDocument;
class IView;
class IStandartView;
} // namespace SDK
} // namespace TE

class CRecentFilesManager final : public TE::SDK::IRecentFilesManager
{
public:
    explicit CRecentFilesManager(TE::SDK::IApplication *app);
    ~CRecentFilesManager() override;
    CRecentFilesManager(const CRecentFilesManager &) = delete;
    CRecentFilesManager &operator=(const CRecentFilesManager &) = delete;

    // Keeps the store and reads the recent-file list from it at once.
    void SetRegistryManager(TE::SDK::ITERegistryManager *registry);
    int GetLimit() const { return m_nLimit; }
    // Moves a stored caret (x: column in UTF-16 units, y: line) into the text.
    static void ClampCaret(int &x, int &y, const QString &text);

    // The stored text forms of a record's values, and back; text that is no number
    // reads as 0, a block missing a separator ends the reading.
    static std::wstring CaretToText(int x, int y);
    static void CaretFromText(const std::wstring &text, int &x, int &y);
    static std::wstring BlocksToText(const std::vector<TE::SDK::SBlockRange> &blocks);
    static std::vector<TE::SDK::SBlockRange> BlocksFromText(const std::wstring &text);

    std::vector<TE::SDK::SRecentFileInfo> GetFiles() override;
    TE::SDK::SRecentFileInfo GetFileInfo(const std::wstring &path) override;
    void AddFile(const TE::SDK::SRecentFileInfo &info) override;
    int GetLastEncoding() override { return m_nLastEncoding; }
    void SetLastEncoding(int mib) override;
    void SaveWorkingFiles(const std::vector<TE::SDK::SRecentFileInfo> &files) override;
    std::vector<TE::SDK::SRecentFileInfo> GetWorkingFiles() override;
    void SetMaxCount(int count) override;
    void SetRemoteName(const std::wstring &title, const std::wstring &remoteName) override;

    // Paths compare with "\" and "/" alike, otherwise exactly.
    static bool IsSamePath(const std::wstring &a, const std::wstring &b);

private:
    struct SWatchedView;

    void SaveRecentFiles();
    void OnViewCreate(TE::SDK::IView *view);
    void Restore(TE::SDK::IStandartView *view, SWatchedView &watched);
    void Capture(TE::SDK::IView *view);
    // Whether a document of that title is open.
    bool IsOpen(const std::wstring &title) const;

    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::ITERegistryManager *m_pRegistry = nullptr;
    std::vector<TE::SDK::SRecentFileInfo> m_aFiles;
    int m_nLastEncoding = 0;
    int m_nLimit = 20;
    std::map<TE::SDK::IView *, std::unique_ptr<SWatchedView>> m_views;
    // Records pushed out of the list while their file is open and its view not made yet
    // (a tab never shown): the view takes its caret and blocks from here when it comes.
    std::vector<TE::SDK::SRecentFileInfo> m_waiting;
    boost::signals2::scoped_connection m_viewCreate;
};
