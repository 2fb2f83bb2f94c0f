/*
 * Builds a store in fixed steps: check for PHP, download and unpack the release, create the
 * database user and the database, then run the store's installer. Init must come first, because
 * the later steps read the wizard's answers through a pointer that is neither owned nor checked. A
 * failing step throws and ends the run, so later steps can rely on the earlier ones. Failures of
 * the shared kit are converted to this creator's exception type.
 */
#include "ShopvaleProjectCreator.h"

#include "ShopvaleProjectExeption.h"
#include "ShopvaleProjectWizard.h"

#include "Framework/Creator/MySqlSetup.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IOutputBar.h"

namespace TE {
namespace Shopvale {

namespace {

const wchar_t kRelease[] = L"shopvale";

// Every copy of a typed password goes when the run is over.
struct SWipedArguments
{
    PluginLib::TaskArguments arguments;
    // As a destructor it also runs when the installer step throws, so the secret arguments are
    // wiped on failure too.
    ~SWipedArguments()
    {
        for (PluginLib::STaskArgument &argument : arguments) {
            if (argument.bSecret)
                PluginLib::CWizardValues::Wipe(argument.sText);
        }
    }
};

} // namespace

void CShopvaleProjectCreator::Init(SDK::IApplication *app,
                                   const CShopvaleProjectWizard *wizard,
                                   PluginLib::CTaskExecutor *executor)
{
    m_pApp = app;
    m_pValues = wizard;
    m_pExecutor = executor;
}

std::wstring CShopvaleProjectCreator::UserDataPath() const
{
    return m_pApp ? m_pApp->GetUserDataPath() : std::wstring();
}

void CShopvaleProjectCreator::CreateProject(const std::wstring &folder)
{
    // Checked before anything is downloaded, so a missing interpreter leaves the folder and the
    // database server untouched.
    if (!m_pExecutor || !m_pExecutor->FindPhpExecutable())
        throw TE_SHOPVALE_ERROR(L"Cannot find 'php' file\r\nYou must type it in Tools/Preferences/PHP");
    try {
        if (!DownloadAndUnpack(folder))
            throw TE_SHOPVALE_ERROR("Cannot download Shopvale");
        SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        if (SDK::IOutputBar *output = frame ? frame->GetOutputBar() : nullptr)
            output->PostString(L"Creating project", -1);
        // The user comes first because the database is then made under that user's login.
        CreateDatabaseUser();
        CreateDatabase();
        // A non-zero exit is a failed installation too: the store would not work.
        const SWipedArguments installer{InstallerArguments()};
        if (!m_pExecutor->Run(installer.arguments, folder))
            throw TE_SHOPVALE_ERROR("Setup Shopvale error");
    } catch (const CShopvaleProjectExeption &) {
        // This type derives from CProjectException, so without its own clause it would be caught
        // below and needlessly rebuilt.
        throw;
    } catch (const PluginLib::CProjectException &error) {
        // the kit's failures are the creator's own
        throw CShopvaleProjectExeption(error.GetReason(), error.GetLine(), error.GetSourceFile().c_str());
    }
}

SShopvaleDownloadInfo CShopvaleProjectCreator::GetDownloadInfo() const
{
    PluginLib::CReleaseSource source(UserDataPath());
    SShopvaleDownloadInfo info;
    if (!source.Load())
        return info;
    const std::wstring url = source.GetReleaseLink(kRelease);
    if (url.compare(0, 8, L"https://") != 0)
        return info;
    info.url = url;
    info.check = source.GetReleaseCheck(kRelease);
    return info;
}

bool CShopvaleProjectCreator::DownloadAndUnpack(const std::wstring &folder) const
{
    const SShopvaleDownloadInfo info = GetDownloadInfo();
    if (info.url.empty())
        return false;
    return PluginLib::DownloadAndUnpack(info.url, UserDataPath() + L"shopvale-cetmp.zip", folder, false, info.check);
}

void CShopvaleProjectCreator::CreateDatabaseUser() const
{
    PluginLib::CreateSiteDatabaseUser(*m_pValues);
}

void CShopvaleProjectCreator::CreateDatabase() const
{
    PluginLib::CreateSiteDatabase(*m_pValues);
}

PluginLib::TaskArguments CShopvaleProjectCreator::InstallerArguments() const
{
    const CShopvaleProjectWizard &v = *m_pValues;
    // Name and value share one element, so a first name such as "Anna Maria" stays one argument
    // despite its blank.
    PluginLib::TaskArguments arguments{
        L"bin/shopvale",
        L"setup:install",
        L"--admin-firstname=" + v.GetFirstName(),
        L"--admin-lastname=" + v.GetLastName(),
        L"--admin-email=" + v.GetAdminMail(),
        L"--admin-user=" + v.GetAdminLogin(),
        PluginLib::SecretArgument(L"--admin-password=" + v.GetAdminPassword()),
        L"--use-rewrites=0",
        L"--db-name=" + v.GetDBName(),
        L"--db-user=" + v.GetDBUser(),
    };
    // An option whose answer is empty is left out altogether, so the installer never receives a
    // bare "--db-password=".
    if (!v.GetDBUserPassword().empty())
        arguments.push_back(PluginLib::SecretArgument(L"--db-password=" + v.GetDBUserPassword()));
    if (!v.GetTablePrefix().empty())
        arguments.emplace_back(L"--db-prefix=" + v.GetTablePrefix());
    if (!v.GetDBHost().empty())
        arguments.emplace_back(L"--db-host=" + v.GetDBHost());
    if (!v.GetStoreUrl().empty())
        arguments.emplace_back(L"--base-url=" + v.GetStoreUrl());
    return arguments;
}

} // namespace Shopvale
} // namespace TE
