#pragma once
// Turns an empty project folder into a Flintor application: the chosen edition's release
// downloaded and unpacked, the base URL (edition 3) and the database settings written
// from the wizard's values, and the database user and the database made (the kit's SetUpSiteDatabase). Every failure
// throws CCIProjectExeption; what was done before it stays.

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {
class CReleaseSource;
}

namespace Flintor {

class CCIProjectWizard;

class CCIProjectCreator
{
public:
    void Init(SDK::IApplication *app, const CCIProjectWizard *wizard);

    // Builds the application in folder; throws CCIProjectExeption.
    void Create(const std::wstring &folder);

    // The frameworks list entry of an edition ("flintor" for 3, "flintor4" for 4).
    static std::wstring ListEntry(int edition);

    // The archive address of the edition, empty when there is none: a fresh list's link
    // below the frameworks folder, a saved list's whole backup address; https only.
    std::wstring GetReleaseUrl(int edition) const;
    bool DownloadAndUnpack(const std::wstring &folder, int edition) const;
    // "application/config/config.php": the base URL.
    void WriteBaseUrl(const std::wstring &folder) const;
    // "application/config/database.php" (3) or "app/Config/Database.php" (4).
    void WriteDatabaseSettings(const std::wstring &folder, int edition) const;

private:
    std::wstring UserDataPath() const;
    static std::wstring ReleaseUrl(const PluginLib::CReleaseSource &source, int edition);

    SDK::IApplication *m_pApp = nullptr;
    const CCIProjectWizard *m_pValues = nullptr;
};

} // namespace Flintor
} // namespace TE
