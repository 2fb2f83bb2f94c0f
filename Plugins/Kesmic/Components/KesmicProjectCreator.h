#pragma once
// Turns an empty project folder into a Kesmic site: the chosen release downloaded and
// unpacked, "configuration.php" written from the wizard's values, the database user and
// the database made, the release's scripts run with an administrator account added, and
// the installation folder removed. Every failure throws CKesmicProjectExeption; what was
// done before it stays.

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {
class CReleaseSource;
}

namespace Kesmic {

class CKesmicProjectWizard;

class CKesmicProjectCreator
{
public:
    enum class ERelease { Kesmic25, Kesmic3, Kesmic4 };

    void Init(SDK::IApplication *app, const CKesmicProjectWizard *wizard);

    // Builds the site in folder; throws CKesmicProjectExeption.
    void Create(const std::wstring &folder);

    // The release of a wizard version key: "2.5", anything beginning with "3", else 4.x.
    static ERelease ReleaseOfKey(const std::wstring &key);
    // The frameworks list entry of a release ("kesmic25", "kesmic30", "kesmic40").
    static std::wstring ListEntry(ERelease release);

    // The archive address of the release, empty when there is none: a fresh list's link
    // below the frameworks folder, a saved list's whole backup address (none for 2.5);
    // https only.
    std::wstring GetReleaseUrl(ERelease release) const;
    bool DownloadAndUnpack(const std::wstring &folder, ERelease release) const;
    void WriteConfiguration(const std::wstring &folder) const;
    void CreateDatabaseUser() const;
    void CreateDatabase() const;
    void FillDatabase(const std::wstring &folder, ERelease release) const;
    // The statements of a script (UTF-8): empty lines and lines beginning "#" or "-"
    // skipped, "#__" replaced by the table prefix, a statement's lines joined with "\n"
    // and ended by a line whose last character is ";" (dropped). Throws "Cannot read
    // kesmic.sql" when it gives none.
    std::vector<std::string> ReadSqlScript(const std::wstring &path) const;
    void RemoveInstallationFolder(const std::wstring &folder) const;

private:
    std::wstring UserDataPath() const;
    static std::wstring ReleaseUrl(const PluginLib::CReleaseSource &source, ERelease release);

    SDK::IApplication *m_pApp = nullptr;
    const CKesmicProjectWizard *m_pValues = nullptr;
};

} // namespace Kesmic
} // namespace TE
