#pragma once
// The project creators: they turn a finished project wizard's values into a site in the
// new project's folder. The empty-site creator downloads and unpacks the latest 7.x,
// 8.x or 9.x release (and its theme when the release lacks it), makes the MySQL user and
// database, writes an install script and has the user's web server run it.

#include <QStringList>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Vantor {

class CVantorBaseProjectWizard;
class CVantorEmptySiteWizard;

// File helpers every creator uses.
// Copies source to target; with overwrite an existing target is removed first. False
// when the target still exists or the source is missing.
bool CopyFileOver(const std::wstring &source, const std::wstring &target, bool overwrite);
// Removes the file when the path is not empty and a file is there.
void DeleteFileIfExists(const std::wstring &path);
// Creates the folder with its missing parents; false for an empty path or on failure.
bool MakePath(const std::wstring &path);

// A theme's or module's machine name: lower-case letters, digits and "_". Such names go
// into paths, PHP code and SQL unquoted.
bool IsMachineName(const std::wstring &name);

// The core modules of a version (7, 8 or 9) as the wizard lists them.
const QStringList &CoreModules(int version);

class CVantorProjectCreatorBase
{
public:
    virtual ~CVantorProjectCreatorBase();

    // Writes the 6.x install script into the folder; answers its file name.
    virtual std::wstring WriteInstallScript(const std::wstring &folder);
    // Builds the site; throws CVantorExeption.
    virtual int CreateProject(const std::wstring &folder, const std::wstring &result) = 0;

    void SetApplication(SDK::IApplication *app) { m_pApp = app; }
    // Called by the wizard after a failed creation; the steps done stay done.
    virtual void OnCreateFailed(const std::wstring &folder);

    // Requests the script below the site URL from the user's web server, with progress
    // and Stop in the status bar, for at most the setting "Vantor"/"InstallTimeout"
    // (seconds). The answer, or empty when there was none (see GetInstallError).
    std::wstring CallInstallScript(const std::wstring &name);
    // Accepts "all ok" and an empty answer (a warning then tells that the site is not
    // installed); shows anything else and throws.
    void CheckInstallAnswer(const std::wstring &answer);

    const std::wstring &GetInstallUrl() const { return m_sInstallUrl; }
    const std::wstring &GetInstallError() const { return m_sInstallError; }

    // The default of the install request's time-out, in seconds.
    static constexpr int kDefaultInstallTimeout = 1800;

protected:
    // Drops every password the creator copied.
    void ClearSecrets();
    // Drops the passwords however the creation ends.
    struct SSecretsGuard
    {
        CVantorProjectCreatorBase *creator;
        ~SSecretsGuard() { creator->ClearSecrets(); }
    };
    // The values every wizard has: the database account, the site administrator, the
    // site URL and the theme.
    void TakeCommonValues(const CVantorBaseProjectWizard &wizard);
    // A fresh script name, "tetempinst-" and 32 hexadecimal digits, ".php".
    static std::wstring NewScriptName();
    // Writes the lines, joined by line feeds, to folder + name, replacing any file there;
    // throws when it cannot.
    static void WriteScript(const std::wstring &folder, const std::wstring &name, const QStringList &lines);
    // 6.x: the database line and the table prefix line of "sites/default/settings.php".
    void CorrectSettingsFile(const std::wstring &folder);
    // Refuses a profile, theme or module that does not come from the fixed lists.
    void CheckFixedValues(int version) const;
    // The typical site's database: the statements of "Plugins/VantorData/Vantor6/dbdump.sql"
    // (lines joined with line feeds, "--" lines skipped) run one by one as the database
    // user on the existing database; tables and rows that exist are passed over.
    void FillDatabase();
    std::vector<std::string> ReadDumpFile() const;

    SDK::IApplication *m_pApp = nullptr;
    std::wstring m_sDBName;
    std::wstring m_sDBUser;
    std::wstring m_sDBPassword;
    std::wstring m_sAdminLogin;
    std::wstring m_sAdminPassword;
    std::wstring m_sHost;
    std::wstring m_sPort;
    int m_nPort = 0;
    std::wstring m_sTablePrefix;
    std::wstring m_sSiteLogin;
    std::wstring m_sSitePassword;
    std::wstring m_sSiteMail;
    std::wstring m_sSiteUrl;
    std::wstring m_sProfile;
    int m_nVersion = 9;
    std::vector<std::wstring> m_modules;
    std::wstring m_sTheme;

    std::wstring m_sInstallUrl;
    std::wstring m_sInstallError;
};

class CVantorEmptyProjectCreator : public CVantorProjectCreatorBase
{
public:
    explicit CVantorEmptyProjectCreator(CVantorEmptySiteWizard *wizard);

    int CreateProject(const std::wstring &folder, const std::wstring &result) override;

    // The release's download address from the frameworks list (fresh, or the local copy
    // "framework.xml"); empty when there is none.
    std::wstring GetReleaseLink7();
    std::wstring GetReleaseLink8();
    std::wstring GetReleaseLink9();
    // Downloads and unpacks the release into the folder, then the theme when it is one
    // fetched separately; false on any failure.
    bool DownloadRelease7(const std::wstring &folder);
    bool DownloadRelease8(const std::wstring &folder);
    bool DownloadRelease9(const std::wstring &folder);

    void InstallSite7(const std::wstring &folder);
    void InstallSite8(const std::wstring &folder);
    void InstallSite9(const std::wstring &folder);

    std::wstring WriteInstallScript7(const std::wstring &folder);
    std::wstring WriteInstallScript8(const std::wstring &folder);
    std::wstring WriteInstallScript9(const std::wstring &folder);

    void CreateUserAndGrant();
    void CreateDatabase();

    // The texts of the scripts, as lines (for the tests as well).
    QStringList InstallScript7() const;
    QStringList InstallScript8() const;
    QStringList InstallScript9() const;

private:
    std::wstring GetReleaseLink(int version);
    bool DownloadRelease(int version, const std::wstring &folder);
    // Version 7 installs without a settings file of its own; 8 and 9 get one.
    void InstallSite(int version, const std::wstring &folder);
    QStringList SettingsLines() const;
    QString ModuleItems(bool underscores) const;

    std::wstring m_sSiteName;
    CVantorEmptySiteWizard *m_pWizard;
};

} // namespace Vantor
} // namespace TE
