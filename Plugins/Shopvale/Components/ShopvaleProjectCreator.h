#pragma once
// Turns an empty project folder into an installed Shopvale store: the release named by
// the frameworks list downloaded and unpacked as it is, the MySQL user and database made,
// then the store's own installer "bin/shopvale setup:install" run with the PHP
// interpreter and the wizard's answers, each answer one argument. Every failure throws
// CShopvaleProjectExeption; what was done before it stays.

#include "PluginLib/Framework/Creator/ReleaseSource.h"
#include "PluginLib/TaskExecutor.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Shopvale {

class CShopvaleProjectWizard;

// Where the release comes from and what it is checked against.
struct SShopvaleDownloadInfo
{
    std::wstring url;   // empty: no release known
    PluginLib::SReleaseCheck check;
};

class CShopvaleProjectCreator
{
public:
    void Init(SDK::IApplication *app, const CShopvaleProjectWizard *wizard, PluginLib::CTaskExecutor *executor);

    // Builds the store in folder; throws CShopvaleProjectExeption.
    void CreateProject(const std::wstring &folder);

    // The release unpacked into folder (no top folder cut); the archive is removed
    // after a successful unpacking. False when there is no release or it failed.
    bool DownloadAndUnpack(const std::wstring &folder) const;
    // The "shopvale" entry of the frameworks list: a fresh list's link below the
    // frameworks folder, a saved list's whole backup address; https only.
    SShopvaleDownloadInfo GetDownloadInfo() const;
    // The store's MySQL user, made by the root login when one is given.
    void CreateDatabaseUser() const;
    // The store's database, made by the store's user (an existing one is accepted).
    void CreateDatabase() const;
    // The installer's arguments after the interpreter: the script, "setup:install" and
    // the options in the installer's order, the passwords secret.
    PluginLib::TaskArguments InstallerArguments() const;

private:
    std::wstring UserDataPath() const;

    SDK::IApplication *m_pApp = nullptr;
    const CShopvaleProjectWizard *m_pValues = nullptr;
    PluginLib::CTaskExecutor *m_pExecutor = nullptr;
};

} // namespace Shopvale
} // namespace TE
