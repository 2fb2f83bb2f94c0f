/*
 * Creates a project by running the PHP package manager through the task executor. Create obtains
 * the package manager, installs the skeleton, sets up the database and its configuration if the
 * wizard asks for it, and then adds the chosen modules; each step builds on the folder left by the
 * one before. Failures leave as exceptions, with the kit's own translated into this creator's
 * type. Init must come first, since the other steps use the pointers it stores.
 */
#include "MorwenProjectCreator.h"

#include "MorwenProjectExeption.h"
#include "MorwenProjectWizard.h"

#include "Framework/Creator/ComposerProject.h"
#include "Framework/Creator/ConfigRewriter.h"
#include "Framework/Creator/MySqlSetup.h"
#include "PluginLib/TaskExecutor.h"

#include <QFile>
#include <QString>

#include <vector>

namespace TE {
namespace Morwen {

const wchar_t CMorwenProjectCreator::SkeletonPackage[] = L"morwen/morwen";

namespace {

const wchar_t kSetupError[] = L"Setup Morwen error";
// Starts with a colon because it is appended to another message, as in "Setup Morwen error: the
// package manager did not end in time and was stopped".
const wchar_t kTimedOut[] = L": the package manager did not end in time and was stopped";

// "            'key' => env('NAME', 'value'),"
QString EnvLine(const char *key, const char *name, const std::wstring &value)
{
    // The value lands between single quotes in PHP code, so it is escaped: a password like it's
    // would otherwise end the string early.
    return QStringLiteral("            '") + QLatin1String(key) + QStringLiteral("' => env('")
           + QLatin1String(name) + QStringLiteral("', '")
           + PluginLib::PhpSingleQuoted(QString::fromStdWString(value)) + QStringLiteral("'),");
}

} // namespace

// The pointers are kept but not owned, so all three objects must live until Create has returned.
void CMorwenProjectCreator::Init(SDK::IApplication *app,
                                 const CMorwenProjectWizard *wizard,
                                 PluginLib::CTaskExecutor *executor)
{
    m_pApp = app;
    m_pWizard = wizard;
    m_pExecutor = executor;
}

std::wstring CMorwenProjectCreator::GetWorkFolder() const
{
    return PluginLib::CComposerProject::WorkFolderOf(m_pApp);
}

std::wstring CMorwenProjectCreator::ModulesFolder(const std::wstring &folder)
{
    // Drops one trailing separator: "D:/site/" becomes "D:/site". The size test keeps a lone "/"
    // from turning into an empty path.
    std::wstring result = folder;
    if (result.size() > 1 && (result.back() == L'/' || result.back() == L'\\'))
        result.pop_back();
    return result;
}

int CMorwenProjectCreator::Create(const std::wstring &folder)
{
    try {
        // A missing executor is reported just like a missing PHP, before anything is downloaded or
        // created.
        if (!m_pExecutor || !m_pExecutor->FindPhpExecutable())
            throw TE_MORWEN_ERROR(
                L"Cannot find 'php' file\r\nYou must type it in Tools/Preferences/PHP");
        PluginLib::CComposerProject composer(*m_pExecutor, GetWorkFolder());
        // The machine's package manager when it has one; its installer only otherwise.
        const std::wstring script = PluginLib::CComposerProject::FindMachineComposer();
        // The branch taken here is remembered by the composer object: UsesMachineScript later
        // decides whether an installer has to run and whether a file has to be removed.
        if (!script.empty())
            composer.UseScript(script);
        else if (!composer.DownloadInstaller(PluginLib::CComposerProject::SourceFromSettings()))
            throw TE_MORWEN_ERROR("Cannot download Morwen");
        m_pExecutor->Post(L"Creating project");
        // A run killed by the time-out says so.
        const auto runFailed = [this](const std::wstring &text) {
            // Call this right after the failed run, because TimedOut is read at that moment and
            // not when the lambda is made.
            return TE_MORWEN_ERROR(m_pExecutor->TimedOut() ? text + kTimedOut : text);
        };
        // Only a downloaded installer has to be run, and it must be done before CreateProject,
        // which needs the package manager it sets up.
        if (!composer.UsesMachineScript() && !composer.RunInstaller())
            throw runFailed(kSetupError);
        if (!composer.CreateProject(SkeletonPackage, folder))
            throw runFailed(kSetupError);
        // Has to follow CreateProject, since the configuration file to be edited comes with the
        // skeleton.
        if (m_pWizard->GetUseDatabase()) {
            PluginLib::SetUpSiteDatabase(*m_pWizard);
            WriteDatabaseConfig(folder);
        }
        const std::vector<std::wstring> modules = m_pWizard->GetModules();
        const std::wstring modulesFolder = ModulesFolder(folder);
        // Each module is required inside the new project: "cache" becomes the package
        // "morwen/cache". The first failure ends the loop, and an empty list adds nothing.
        for (const std::wstring &module : modules) {
            if (!composer.RequirePackage(L"morwen/" + module, modulesFolder))
                throw runFailed(L"Setup Module " + module + L" error");
        }
        // Waits until the last RequirePackage is done, as that still uses the file. A package
        // manager belonging to the machine is left in place.
        if (!composer.UsesMachineScript())
            QFile::remove(QString::fromStdWString(composer.PharPath()));
        m_pExecutor->Post(L"Done.");
        // Zero is the only value returned; every failure handled above is thrown.
        return 0;
    } catch (const CMorwenProjectExeption &) {
        // The creator's own errors pass unchanged, with their reason and line; the next handler
        // wraps only those of the kit.
        throw;
    } catch (const PluginLib::CProjectException &error) {
        // the kit's failures are the creator's own
        throw CMorwenProjectExeption(error.GetReason(), error.GetLine(), "MorwenProjectCreator");
    }
}

// Works on the text alone and touches no file. Each rule looks for a piece of a line and supplies
// the line to write; the rule numbers are collected so that all of them can be confined to one
// section.
QByteArray CMorwenProjectCreator::EditedDatabaseConfig(const QByteArray &text) const
{
    PluginLib::CConfigRewriter rewriter;
    std::vector<int> rules;
    // The host is matched together with its default, so a line with another default stays as it
    // is. The other patterns stop at the opening quote and fit whatever default follows. With host
    // db1 the new line reads 'host' => env('DB_HOST', 'db1'), after its indent.
    rules.push_back(
        rewriter.AddContainsRule(QStringLiteral("'host' => env('DB_HOST', '127.0.0.1'),"),
                                 EnvLine("host", "DB_HOST", m_pWizard->GetDBHost())));
    // Without a port or a password their lines stay as they are.
    if (!m_pWizard->GetPortText().empty())
        rules.push_back(
            rewriter.AddContainsRule(QStringLiteral("'port' => env('DB_PORT', '"),
                                     EnvLine("port", "DB_PORT", m_pWizard->GetPortText())));
    rules.push_back(
        rewriter.AddContainsRule(QStringLiteral("'database' => env('DB_DATABASE', '"),
                                 EnvLine("database", "DB_DATABASE", m_pWizard->GetDBName())));
    rules.push_back(
        rewriter.AddContainsRule(QStringLiteral("'username' => env('DB_USERNAME', '"),
                                 EnvLine("username", "DB_USERNAME", m_pWizard->GetUserName())));
    if (!m_pWizard->GetPassword().empty())
        rules.push_back(
            rewriter.AddContainsRule(QStringLiteral("'password' => env('DB_PASSWORD', '"),
                                     EnvLine("password", "DB_PASSWORD", m_pWizard->GetPassword())));
    // Only inside the mysql connection, up to its closing "],".
    for (const int rule : rules)
        rewriter.LimitToSpan(rule, QStringLiteral("'mysql' => ["), QStringLiteral("],"));
    // Applied last, when each rule has its span; without the spans, similar lines of another
    // connection could be rewritten too.
    return rewriter.Apply(text);
}

void CMorwenProjectCreator::WriteDatabaseConfig(const std::wstring &folder) const
{
    const QString path = QString::fromStdWString(folder) + QStringLiteral("/config/database.php");
    {
        // Opened only to test that the file can be read. The inner scope closes it again before
        // RewriteFile opens the same path, which an open handle could hinder on Windows.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw TE_MORWEN_ERROR("Can't correct database.php: can't open file.");
    }
    // The edit always reports success, so a false result comes from reading or writing the file.
    if (!PluginLib::CConfigRewriter::RewriteFile(
            path, [this](const QByteArray &text, QByteArray &result, QString *) {
                result = EditedDatabaseConfig(text);
                return true;
            }))
        throw TE_MORWEN_ERROR("Can't correct database.php: can't open file");
}

} // namespace Morwen
} // namespace TE
