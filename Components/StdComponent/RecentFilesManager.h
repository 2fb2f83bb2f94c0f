#pragma once
// The recent-files list and the working files of the last session, kept in the
// settings store: under "RecentFiles" and "WFiles" the value "Size" holds the count and
// the subkeys "File0", "File1", ... hold one record each.

#include "Interface/IRecentFiles.h"

#include <QString>

namespace TE {
namespace SDK {
class IApplication;
class ITERegistryManager;
} // namespace SDK
} // namespace TE

class CRecentFilesManager final : public TE::SDK::IRecentFilesManager
{
public:
    explicit CRecentFilesManager(TE::SDK::IApplication *app);
    CRecentFilesManager(const CRecentFilesManager &) = delete;
    CRecentFilesManager &operator=(const CRecentFilesManager &) = delete;

    // Keeps the store and reads the recent-file list from it at once.
    void SetRegistryManager(TE::SDK::ITERegistryManager *registry);
    int GetLimit() const { return m_nLimit; }
    // Keeps at most count records (none for 0 or less), dropping the oldest.
    void SetMaxCount(int count);
    // The record of exactly that path ("\\" and "/" alike); an empty record when none.
    TE::SDK::SRecentFileInfo GetFileInfo(const std::wstring &path) const;
    // Moves a stored caret (x: column in UTF-16 units, y: line) into the text.
    static void ClampCaret(int &x, int &y, const QString &text);

    std::vector<TE::SDK::SRecentFileInfo> GetFiles() override;
    void AddFile(const TE::SDK::SRecentFileInfo &info) override;
    void SaveWorkingFiles(const std::vector<TE::SDK::SRecentFileInfo> &files) override;
    std::vector<TE::SDK::SRecentFileInfo> GetWorkingFiles() override;
    void SetRemoteName(const std::wstring &title, const std::wstring &remoteName) override;

    // Paths compare with "\" and "/" alike, otherwise exactly.
    static bool IsSamePath(const std::wstring &a, const std::wstring &b);

private:
    void SaveRecentFiles();

    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::ITERegistryManager *m_pRegistry = nullptr;
    std::vector<TE::SDK::SRecentFileInfo> m_aFiles;
    int m_nLimit = 20;
};
