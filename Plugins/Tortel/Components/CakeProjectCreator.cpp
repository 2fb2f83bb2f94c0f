/*
 * Builds a Tortel application by running the package manager and then editing the generated
 * settings. Create goes through fixed steps, each relying on the one before: find PHP, fetch the
 * installer, run it, create the project, edit config/app.php and, if wanted, set up the database.
 * The wizard stored by Init supplies the release, the database values and the salt, so Init must
 * come first. Failures of the shared project kit are converted to this creator's own exception
 * type.
 */
#include "CakeProjectCreator.h"

#include "CakeProjectExeption.h"
#include "CakeProjectWizard.h"

#include "Framework/Creator/ComposerProject.h"
#include "Framework/Creator/ConfigRewriter.h"
#include "Framework/Creator/MySqlSetup.h"

#include <QString>

namespace TE {
namespace Tortel {

namespace {

const char kSetupError[] = "Setup Tortel error";
const char kSettingsError[] = "Cannot correct Cake settings file";

// Gives only the body of a PHP single-quoted string; the callers write the quotes around it.
QString Literal(const std::wstring &value)
{
    return PluginLib::PhpSingleQuoted(QString::fromStdWString(value));
}

// "            'key' => 'value',"
QString EntryLine(const char *key, const std::wstring &value)
{
    return QStringLiteral("            '") + QLatin1String(key) + QStringLiteral("' => '") + Literal(value)
           + QStringLiteral("',");
}

} // namespace

void CCakeProjectCreator::Init(const CCakeProjectWizard *wizard, SDK::IApplication *app)
{
    // Only the pointer is kept: the values are read when Create runs, so the wizard may be filled
    // after this call but must still exist then.
    m_pWizard = wizard;
    m_pApp = app;
    m_executor.Init(app, RunTimeoutMsecs);
}

std::wstring CCakeProjectCreator::GetWorkFolder() const
{
    return PluginLib::CComposerProject::WorkFolderOf(m_pApp);
}

std::wstring CCakeProjectCreator::PackageOf(const std::wstring &version)
{
    // The constraint ^3.8 admits 3.8 and later 3.x releases but not 4.0. Without a constraint the
    // package manager picks the release itself.
    return version == L"3" ? L"tortel/app:^3.8" : L"tortel/app";
}

void CCakeProjectCreator::Create(const std::wstring &folder)
{
    try {
        // Tested first because the installer and the package manager are PHP programs.
        if (!m_executor.FindPhpExecutable())
            throw TE_CAKE_ERROR(L"Cannot find 'php' file\r\nYou must type it in Tools/Preferences/PHP");
        PluginLib::CComposerProject composer(m_executor, GetWorkFolder());
        if (!composer.DownloadInstaller(PluginLib::CComposerProject::SourceFromSettings()))
            throw TE_CAKE_ERROR("Cannot download Tortel");
        m_executor.Post(L"Creating project");
        if (!composer.RunInstaller())
            throw TE_CAKE_ERROR(kSetupError);
        if (!composer.CreateProject(PackageOf(m_pWizard->GetVersion()), folder))
            throw TE_CAKE_ERROR(kSetupError);
        // Has to follow CreateProject, which brings the config/app.php edited here.
        EditConfig(folder);
        if (m_pWizard->GetUseDatabase())
            PluginLib::SetUpSiteDatabase(*m_pWizard);
    } catch (const CCakeProjectExeption &) {
        // CCakeProjectExeption derives from CProjectException, so this clause must stand before
        // the next one, or the creator's own errors would be wrapped a second time.
        throw;
    } catch (const PluginLib::CProjectException &error) {
        // the kit's failures are the creator's own
        throw CCakeProjectExeption(error.GetReason(), error.GetLine(), error.GetSourceFile().c_str());
    }
}

QByteArray CCakeProjectCreator::EditedConfig(const QByteArray &text) const
{
    PluginLib::CConfigRewriter rewriter;
    if (m_pWizard->GetUseDatabase()) {
        // Only the first data source, from its list's start to its database line.
        const QString begin = QStringLiteral("'Datasources' => [");
        // The same text ends the span and finds the database line to replace.
        const QString end = QStringLiteral("'database' =>");
        std::vector<int> rules;
        rules.push_back(rewriter.AddContainsRule(QStringLiteral("'host' =>"), EntryLine("host", m_pWizard->GetDBHost())));
        // Without a port the commented line stays as it is.
        if (!m_pWizard->GetPortText().empty())
            rules.push_back(
                rewriter.AddContainsRule(QStringLiteral("//'port' =>"), EntryLine("port", m_pWizard->GetPortText())));
        rules.push_back(
            rewriter.AddContainsRule(QStringLiteral("'username' =>"), EntryLine("username", m_pWizard->GetUserName())));
        rules.push_back(
            rewriter.AddContainsRule(QStringLiteral("'password' =>"), EntryLine("password", m_pWizard->GetPassword())));
        rules.push_back(rewriter.AddContainsRule(end, EntryLine("database", m_pWizard->GetDBName())));
        // Keys such as 'host' can occur in other sections of app.php; without the span those lines
        // would take the database values too.
        for (const int rule : rules)
            rewriter.LimitToSpan(rule, begin, end);
    }
    // Added with or without a database, and outside the span because the salt does not belong to
    // the data source.
    const int salt = rewriter.AddContainsRule(QStringLiteral("'salt' =>"),
                                              QStringLiteral("            'salt' => env('SECURITY_SALT', '")
                                                  + Literal(m_pWizard->GetSalt()) + QStringLiteral("'),"));
    rewriter.ApplyOnce(salt);
    return rewriter.Apply(text);
}

void CCakeProjectCreator::EditConfig(const std::wstring &folder) const
{
    const QString path = QString::fromStdWString(folder) + QStringLiteral("/config/app.php");
    // The callback always returns true, so a false result comes from the file handling and not
    // from the edit.
    if (!PluginLib::CConfigRewriter::RewriteFile(path, [this](const QByteArray &text, QByteArray &result, QString *) {
            result = EditedConfig(text);
            return true;
        }))
        throw TE_CAKE_ERROR(kSettingsError);
}

} // namespace Tortel
} // namespace TE
