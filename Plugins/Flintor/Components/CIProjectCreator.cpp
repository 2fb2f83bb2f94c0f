/*
 * Builds a new application in a folder from the values the wizard collected. Create runs the steps
 * in a fixed order: the release is unpacked first, because the later steps rewrite configuration
 * files that come with it, and the database is set up last. A failed step throws, which ends the
 * sequence. The wizard and application pointers are borrowed through Init, which must run before
 * Create.
 */
#include "CIProjectCreator.h"

#include "CIProjectExeption.h"
#include "CIProjectWizard.h"

#include "Framework/Creator/ConfigRewriter.h"
#include "Framework/Creator/MySqlSetup.h"
#include "Framework/Creator/ReleaseSource.h"
#include "Interface/IApplication.h"

namespace TE {
namespace Flintor {

namespace {

// The host in the hostname line that the rewrite rule looks for; it has to match the text in the
// release's settings file.
const wchar_t kLoopbackHost[] = L"localhost";

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// indent 'key' => 'value', with the value as a single-quoted literal.
QString ArrayLine(const QString &indent, const QString &key, const std::wstring &value)
{
    // With a tab, "username" and bob, the result is a tab followed by 'username' => 'bob',
    // including the closing comma, so it stands as a complete array line.
    return indent + QLatin1Char('\'') + key + QStringLiteral("' => '") + PluginLib::PhpSingleQuoted(Q(value))
           + QStringLiteral("',");
}

} // namespace

void CCIProjectCreator::Init(SDK::IApplication *app, const CCIProjectWizard *wizard)
{
    m_pApp = app;
    m_pValues = wizard;
}

std::wstring CCIProjectCreator::UserDataPath() const
{
    return m_pApp ? m_pApp->GetUserDataPath() : std::wstring();
}

std::wstring CCIProjectCreator::ListEntry(int edition)
{
    // Every edition other than 4 falls back to the "flintor" entry.
    return edition == 4 ? L"flintor4" : L"flintor";
}

void CCIProjectCreator::Create(const std::wstring &folder)
{
    const int edition = m_pValues->GetVersion();
    try {
        if (!DownloadAndUnpack(folder, edition))
            throw TE_FLINTOR_ERROR("Cannot download Flintor");
        // Only edition 3 has its base URL written; for edition 4 the wizard's value is not used
        // here.
        if (edition == 3)
            WriteBaseUrl(folder);
        // Without a database the application is complete at this point, and the release's database
        // settings stay untouched.
        if (!m_pValues->GetUseDatabase())
            return;
        WriteDatabaseSettings(folder, edition);
        PluginLib::SetUpSiteDatabase(*m_pValues);
    } catch (const CCIProjectExeption &) {
        // This handler must come before the base class one, which would otherwise catch the
        // creator's own exceptions too and wrap them a second time.
        throw;
    } catch (const PluginLib::CProjectException &error) {
        // the kit's failures are the creator's own
        throw CCIProjectExeption(error.GetReason(), error.GetLine(), error.GetSourceFile().c_str());
    }
}

std::wstring CCIProjectCreator::ReleaseUrl(const PluginLib::CReleaseSource &source, int edition)
{
    const std::wstring url = source.GetReleaseLink(ListEntry(edition));
    return url.compare(0, 8, L"https://") == 0 ? url : std::wstring();
}

std::wstring CCIProjectCreator::GetReleaseUrl(int edition) const
{
    PluginLib::CReleaseSource source(UserDataPath());
    source.Load();
    return ReleaseUrl(source, edition);
}

bool CCIProjectCreator::DownloadAndUnpack(const std::wstring &folder, int edition) const
{
    PluginLib::CReleaseSource source(UserDataPath());
    source.Load();
    const std::wstring url = ReleaseUrl(source, edition);
    // An empty address ends the expression before any download starts. The archive name is
    // appended without a separator, so the user data path must end in one for the file to land
    // inside that folder.
    return !url.empty()
           && PluginLib::DownloadAndUnpack(url, UserDataPath() + L"citmp.zip", folder, true,
                                           source.GetReleaseCheck(ListEntry(edition)));
}

void CCIProjectCreator::WriteBaseUrl(const std::wstring &folder) const
{
    PluginLib::CConfigRewriter rewriter;
    rewriter.AddContainsRule(QStringLiteral("$config['base_url']"),
                QStringLiteral("$config['base_url'] = '") + PluginLib::PhpSingleQuoted(Q(m_pValues->GetBaseUrl()))
                    + QStringLiteral("';"));
    if (!rewriter.Rewrite(Q(folder) + QStringLiteral("/application/config/config.php")))
        throw TE_FLINTOR_ERROR("Cannot correct Flintor settings file");
}

void CCIProjectCreator::WriteDatabaseSettings(const std::wstring &folder, int edition) const
{
    const CCIProjectWizard &v = *m_pValues;
    // Host db1 with port 3307 becomes "db1:3307"; with an empty port the host stands alone.
    const std::wstring host = v.GetDBPort().empty() ? v.GetDBHost() : v.GetDBHost() + L":" + v.GetDBPort();
    const QString indent = edition == 4 ? QStringLiteral("\t\t") : QStringLiteral("\t");

    PluginLib::CConfigRewriter rewriter;
    rewriter.AddContainsRule(QStringLiteral("'hostname' => '") + Q(kLoopbackHost) + QLatin1Char('\''),
                ArrayLine(QStringLiteral("\t"), QStringLiteral("hostname"), host));
    // The searched text includes the empty default value, so a line that already carries a user
    // name does not match. The password, database, prefix and port rules work the same way.
    rewriter.AddContainsRule(QStringLiteral("'username' => ''"), ArrayLine(indent, QStringLiteral("username"), v.GetDBUser()));
    rewriter.AddContainsRule(QStringLiteral("'password' => ''"),
                ArrayLine(indent, QStringLiteral("password"), v.GetDBUserPassword()));
    rewriter.AddContainsRule(QStringLiteral("'database' => ''"), ArrayLine(indent, QStringLiteral("database"), v.GetDBName()));
    // The key's letter case differs between the editions, and the same spelling is used for both
    // the search and the new line.
    const QString prefixKey = edition == 4 ? QStringLiteral("DBPrefix") : QStringLiteral("dbprefix");
    rewriter.AddContainsRule(QLatin1Char('\'') + prefixKey + QStringLiteral("' => ''"),
                ArrayLine(indent, prefixKey, v.GetTablePrefix()));
    // Without a port the line keeps the release's own.
    if (edition == 4 && !v.GetDBPort().empty())
        rewriter.AddContainsRule(QStringLiteral("'port' => ''"), ArrayLine(indent, QStringLiteral("port"), v.GetDBPort()));

    const QString path = Q(folder) + (edition == 4 ? QStringLiteral("/app/Config/Database.php")
                                                   : QStringLiteral("/application/config/database.php"));
    if (!rewriter.Rewrite(path))
        throw TE_FLINTOR_ERROR("Cannot correct Flintor database settings file");
}

} // namespace Flintor
} // namespace TE
