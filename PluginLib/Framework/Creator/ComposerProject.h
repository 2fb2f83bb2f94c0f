#pragma once
// A new PHP application made by the PHP package manager: its installer fetched over https
// and kept only when its SHA-384 equals the published signature, the installer run with
// the PHP interpreter to make "composer.phar" in a work folder, then "create-project" of
// a package into the application's folder. Every run goes through the task executor:
// arguments as a list, standard input closed, a non-zero exit a failure, the wait
// cancellable from the status bar.

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

class CTaskExecutor;

// Where the installer comes from. Every address must be https.
struct SComposerInstallerSource
{
    std::wstring installerUrl;   // the package manager's installer
    std::wstring signatureUrl;   // its published SHA-384, as hex text
    std::wstring fallbackUrl;    // the same installer elsewhere; empty: none
};

class CComposerProject
{
public:
    // The settings: section "Composer", values "InstallerUrl" and "SignatureUrl".
    static const wchar_t SettingsSection[];
    static const wchar_t InstallerUrlSetting[];
    static const wchar_t SignatureUrlSetting[];
    // The machine's package manager: section "Composer", value "Path".
    static const wchar_t PathSetting[];
    static const wchar_t DefaultInstallerUrl[];   // "https://getcomposer.org/installer"
    static const wchar_t DefaultSignatureUrl[];   // "https://composer.github.io/installer.sig"
    // The installer's copy on the program's download server, below its address.
    static const wchar_t FallbackPath[];          // "download/frameworks2/composer-installer"

    static const wchar_t InstallerFile[];   // "composer-setup.php"
    static const wchar_t PharFile[];        // "composer.phar"

    // The addresses from the settings (their defaults when unset); the fallback on the
    // download server.
    static SComposerInstallerSource SourceFromSettings();

    // The package manager already on the machine: the path the "Path" setting names when
    // that is a file, else "composer" found on PATH; empty when there is neither.
    static std::wstring FindMachineComposer();

    // The work folder of the application's creators: its user data folder, ending with
    // "/"; empty without an application.
    static std::wstring WorkFolderOf(SDK::IApplication *app);

    // workFolder ends with "/"; it is made when missing.
    CComposerProject(CTaskExecutor &executor, const std::wstring &workFolder);

    // The signature read, then the installer from its address and, when that fails or
    // does not match, from the fallback. True when the work folder holds an installer
    // whose digest matched; a download that did not match is removed.
    bool DownloadInstaller(const SComposerInstallerSource &source);
    // The installer run in the work folder (the interpreter the executor found); the
    // installer removed afterwards. True when it exited with 0 and "composer.phar" is
    // there.
    bool RunInstaller();
    // "composer.phar create-project -n --prefer-dist <package> <folder>" in the work
    // folder; true when it exited with 0.
    bool CreateProject(const std::wstring &package, const std::wstring &folder);
    // "require -n <package>" in folder (a project), the script by its full path; true
    // when it exited with 0.
    bool RequirePackage(const std::wstring &package, const std::wstring &folder);

    // Runs this script (the machine's package manager) instead of the work folder's
    // "composer.phar"; no installer is needed then.
    void UseScript(const std::wstring &script) { m_sScript = script; }
    bool UsesMachineScript() const { return !m_sScript.empty(); }
    // The script the runs start: the one set, else the work folder's "composer.phar".
    std::wstring ScriptPath() const { return m_sScript.empty() ? PharPath() : m_sScript; }

    std::wstring InstallerPath() const { return m_sWorkFolder + InstallerFile; }
    std::wstring PharPath() const { return m_sWorkFolder + PharFile; }

    // Whether url is an https address with a host.
    static bool IsHttps(const std::wstring &url);
    // The lower-case hex digest a signature text gives (its first word): 96 hex digits,
    // else empty.
    static std::string ReadSignature(const std::string &text);
    // The lower-case hex SHA-384 of the file; empty when it cannot be read.
    static std::string FileSha384(const std::wstring &path);

private:
    bool Fetch(const std::wstring &url, const std::string &digest);

    CTaskExecutor &m_executor;
    std::wstring m_sWorkFolder;
    std::wstring m_sScript;
};

} // namespace PluginLib
} // namespace TE
