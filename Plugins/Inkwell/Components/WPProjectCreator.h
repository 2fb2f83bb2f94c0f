#pragma once
// Turns an empty project folder into an installed Inkwell site: the release named by the
// frameworks list downloaded and unpacked without its top folder, "wp-config.php" written
// from the sample with the wizard's values and fresh secret keys, the database user and
// the database made, and an install script run by the site's own web server. The script
// answers only to a one-time token in its address and is removed once it was asked.
// Every failure throws CWPProjectExeption; what was done before it stays.

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {
class CReleaseSource;
}

namespace Inkwell {

class CWPProjectWizard;

struct SReleaseInfo
{
    std::wstring url; // empty when there is none
    int size = 0;
};

class CWPProjectCreator
{
public:
    void Init(SDK::IApplication *app, const CWPProjectWizard *wizard);

    // Builds the site in folder; throws CWPProjectExeption.
    void CreateProject(const std::wstring &folder);

    // A fresh list's link below the frameworks folder, a saved list's whole backup
    // address; https only.
    SReleaseInfo GetReleaseInfo() const;
    bool DownloadAndUnpack(const std::wstring &folder) const;
    // "wp-config.php" from "wp-config-sample.php" (which is removed afterwards).
    void WriteConfig(const std::wstring &folder) const;
    void CreateDBUser() const;
    void CreateDatabase() const;
    // The install script at path, run only with token as its "t" parameter.
    void WriteInstallScript(const std::wstring &path, const std::wstring &token) const;
    // The server's answer to a GET of url; empty when the request failed.
    std::wstring RequestInstallScript(const std::wstring &url) const;

    // 64 printable ASCII characters from the system's random source, without quotes,
    // "\" or blanks.
    static std::wstring NewSecretKey();
    // 32 hexadecimal digits from the system's random source.
    static std::wstring NewToken();
    // The user data folder's log of failed installations.
    std::wstring GetErrorLogPath() const;

private:
    std::wstring UserDataPath() const;
    static std::wstring ReleaseUrl(const PluginLib::CReleaseSource &source);

    SDK::IApplication *m_pApp = nullptr;
    const CWPProjectWizard *m_pValues = nullptr;
};

} // namespace Inkwell
} // namespace TE
