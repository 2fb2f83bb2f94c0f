/*
 * Takes a wizard's values and builds a site from them in one fixed run. Create maps the version
 * key to a release, and that release decides both the list entry to download and the SQL scripts
 * to run. Each step needs what an earlier one left: the settings template and the scripts come out
 * of the unpacked archive, the scripts need the database and its user, and the installation folder
 * can go only when both have been read. The application and the wizard are held as plain pointers
 * set by Init, which has to come before Create.
 */
#include "KesmicProjectCreator.h"

#include "KesmicExeption.h"
#include "KesmicProjectWizard.h"

#include "CreatorServices.h"
#include "Framework/Creator/ConfigRewriter.h"
#include "Framework/Creator/MySqlSetup.h"
#include "Framework/Creator/ReleaseSource.h"
#include "Interface/IApplication.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <set>

namespace TE {
namespace Kesmic {

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The script paths begin with a slash because FillDatabase appends them straight to the project
// folder. The main script runs before the administrator account is inserted, the further ones
// after it.
struct SScripts
{
    const char *main;
    std::vector<const char *> further;
    // Prefix for errors in the further scripts; the main script and the account rows use "Fill
    // database error:: " instead.
    const char *furtherError;
};

// 2.5 and 3.x share the same script names, so only 4.x needs a case of its own.
SScripts ScriptsOf(CKesmicProjectCreator::ERelease release)
{
    if (release == CKesmicProjectCreator::ERelease::Kesmic4)
        return {"/installation/sql/mysql/base.sql",
                {"/installation/sql/mysql/extensions.sql", "/installation/sql/mysql/supports.sql"},
                "Fill extensions data error:: "};
    return {"/installation/sql/mysql/kesmic.sql", {"/installation/sql/mysql/sample_data.sql"}, "Fill sample data error:: "};
}

// An account number of 1 to 998 the users table lacks, from the system's random source;
// past that range the next number after the highest.
int FreeAccountId(PluginLib::CMySqlSetup &setup, const std::string &table)
{
    std::set<int> taken;
    int highest = 0;
    // Borrows the connection the setup has already opened, found by its name; false keeps Qt from
    // opening it here.
    QSqlQuery query(QSqlDatabase::database(setup.GetConnectionName(), false));
    // The table name arrives already quoted as an identifier, so it is joined in as it is.
    if (query.exec(QString::fromStdString("SELECT id FROM " + table))) {
        while (query.next()) {
            const int id = query.value(0).toInt();
            taken.insert(id);
            highest = std::max(highest, id);
        }
    }
    // With fewer than 998 ids taken, at least one number from 1 to 998 is free, so the loop is
    // bound to find one. Ids above 998 count as well: 1 to 997 plus 2000 makes 998 entries, and
    // the result is 2001.
    if (taken.size() < 998) {
        for (;;) {
            // The upper bound is exclusive, so this draws 1 to 998.
            const int id = int(QRandomGenerator::system()->bounded(1, 999));
            if (!taken.count(id))
                return id;
        }
    }
    return highest + 1;
}

} // namespace

// Neither pointer is owned; both objects must outlive the creator. The wizard's values are read
// when a step runs, not copied here.
void CKesmicProjectCreator::Init(SDK::IApplication *app, const CKesmicProjectWizard *wizard)
{
    m_pApp = app;
    m_pValues = wizard;
}

std::wstring CKesmicProjectCreator::UserDataPath() const
{
    return m_pApp ? m_pApp->GetUserDataPath() : std::wstring();
}

// The wizard's keys are "2.5", "3.x" and "4.x". An empty or unknown key falls through to 4.x, and
// the empty test guards the look at the first character.
CKesmicProjectCreator::ERelease CKesmicProjectCreator::ReleaseOfKey(const std::wstring &key)
{
    if (key == L"2.5")
        return ERelease::Kesmic25;
    if (!key.empty() && key[0] == L'3')
        return ERelease::Kesmic3;
    return ERelease::Kesmic4;
}

std::wstring CKesmicProjectCreator::ListEntry(ERelease release)
{
    switch (release) {
    case ERelease::Kesmic25:
        return L"kesmic25";
    case ERelease::Kesmic3:
        return L"kesmic30";
    case ERelease::Kesmic4:
        break;
    }
    return L"kesmic40";
}

// Runs the steps in order and stops at the first exception. The configuration and the scripts are
// read from the installation folder, so its removal has to stay last.
void CKesmicProjectCreator::Create(const std::wstring &folder)
{
    const ERelease release = ReleaseOfKey(m_pValues->GetVersion());
    try {
        if (!DownloadAndUnpack(folder, release))
            throw TE_KESMIC_ERROR("Cannot download Kesmic");
        WriteConfiguration(folder);
        CreateDatabaseUser();
        CreateDatabase();
        FillDatabase(folder, release);
        RemoveInstallationFolder(folder);
    } catch (const CKesmicProjectExeption &) {
        // Already the creator's own type, so it goes on unchanged with its reason, line and source
        // file.
        throw;
    } catch (const PluginLib::CProjectException &error) {
        // the kit's failures are the creator's own
        throw CKesmicProjectExeption(error.GetReason(), error.GetLine(), error.GetSourceFile().c_str());
    }
}

std::wstring CKesmicProjectCreator::GetReleaseUrl(ERelease release) const
{
    PluginLib::CReleaseSource source(UserDataPath());
    source.Load();
    return ReleaseUrl(source, release);
}

std::wstring CKesmicProjectCreator::ReleaseUrl(const PluginLib::CReleaseSource &source, ERelease release)
{
    // A saved list has no 2.5 address.
    if (!source.IsLoaded() || (!source.IsFresh() && release == ERelease::Kesmic25))
        return std::wstring();
    const std::wstring url = source.GetReleaseLink(ListEntry(release));
    return url.compare(0, 8, L"https://") == 0 ? url : std::wstring();
}

// Loads the list once and takes both the address and the check entry from it, so the two belong
// together. False also when the release has no address.
bool CKesmicProjectCreator::DownloadAndUnpack(const std::wstring &folder, ERelease release) const
{
    PluginLib::CReleaseSource source(UserDataPath());
    source.Load();
    const std::wstring url = ReleaseUrl(source, release);
    if (url.empty())
        return false;
    return PluginLib::DownloadAndUnpack(url, UserDataPath() + L"kesmictmp.zip", folder, false,
                                        source.GetReleaseCheck(ListEntry(release)));
}

void CKesmicProjectCreator::WriteConfiguration(const std::wstring &folder) const
{
    const QString dist = Q(folder) + QStringLiteral("/installation/configuration.php-dist");
    const QString config = Q(folder) + QStringLiteral("/configuration.php");
    // QFile::copy refuses to overwrite, so a configuration left in the folder has to go first.
    QFile::remove(config);
    if (!QFile::copy(dist, config))
        throw TE_KESMIC_ERROR("Cannot correct Kesmic settings file");
    // The template is gone after this, so a second call needs the release unpacked again.
    QFile::remove(dist);

    const CKesmicProjectWizard &v = *m_pValues;
    // The port travels inside the host value: "localhost" with port 3307 becomes "localhost:3307",
    // and without a port the host stands alone.
    const std::wstring host = v.GetDBPort().empty() ? v.GetDBHost() : v.GetDBHost() + L":" + v.GetDBPort();
    const std::vector<std::pair<const char *, std::wstring>> properties = {
        {"host", host},
        {"user", v.GetDBUser()},
        {"password", v.GetDBUserPassword()},
        {"sitename", v.GetSiteName()},
        {"db", v.GetDBName()},
        {"dbprefix", v.GetTablePrefix()},
        {"secret", v.GetSecret()},
        {"ftp_host", v.GetFtpHost()},
        {"ftp_port", v.GetFtpPort()},
        {"ftp_user", v.GetFtpUser()},
        {"ftp_pass", v.GetFtpPassword()},
        {"ftp_root", v.GetFtpRoot()},
        {"ftp_enable", v.GetFtpEnable() ? L"1" : L"0"},
        {"tmp_path", v.GetTmpPath()},
        {"log_path", v.GetLogPath()},
        {"mailfrom", v.GetMailFrom()},
        {"fromname", v.GetFromName()},
    };
    PluginLib::CConfigRewriter rewriter;
    for (const auto &property : properties) {
        const QString name = QLatin1String(property.first);
        // Matches both "public" and the older "var" and writes "public" back: "var $user = '';"
        // becomes "public $user = 'bob';". Since "=" must follow the name, the rule for "db"
        // leaves "$dbprefix" alone.
        rewriter.AddPatternRule(QRegularExpression(QStringLiteral("(public|var)\\s*\\$") + name + QStringLiteral("\\s*=.*;")),
                                QStringLiteral("public $") + name + QStringLiteral(" = '")
                                    + PluginLib::PhpSingleQuoted(Q(property.second)) + QStringLiteral("';"));
    }
    if (!rewriter.Rewrite(config))
        throw TE_KESMIC_ERROR("Cannot correct Kesmic settings file");
}

// A kit exception passes through here and becomes the creator's own type only in Create; the same
// holds for CreateDatabase.
void CKesmicProjectCreator::CreateDatabaseUser() const
{
    PluginLib::CreateSiteDatabaseUser(*m_pValues);
}

void CKesmicProjectCreator::CreateDatabase() const
{
    PluginLib::CreateSiteDatabase(*m_pValues);
}

// Reads all the scripts before connecting, so a missing one throws before any statement has run.
void CKesmicProjectCreator::FillDatabase(const std::wstring &folder, ERelease release) const
{
    const SScripts scripts = ScriptsOf(release);
    const std::vector<std::string> main = ReadSqlScript(folder + QString::fromLatin1(scripts.main).toStdWString());
    std::vector<std::vector<std::string>> further;
    for (const char *script : scripts.further)
        further.push_back(ReadSqlScript(folder + QString::fromLatin1(script).toStdWString()));

    PluginLib::CMySqlSetup setup;
    setup.Connect(m_pValues->GetDBHost(), m_pValues->GetDBPortNumber(), m_pValues->GetDBUser(),
                  m_pValues->GetDBUserPassword(), m_pValues->GetDBName());
    setup.RunStatements(main, {}, "Fill database error:: ");

    // The administrator account, right after the main script: both rows inserted, never
    // replacing a row that is there.
    const std::wstring prefix = m_pValues->GetTablePrefix();
    const std::string users = setup.Quote(prefix + L"users", PluginLib::CMySqlSetup::EQuote::Identifier);
    const std::string groups = setup.Quote(prefix + L"user_usergroup_map", PluginLib::CMySqlSetup::EQuote::Identifier);
    // Has to follow the main script, which makes the users table the free number is looked up in.
    const std::string id = std::to_string(FreeAccountId(setup, users));
    const auto literal = [&setup](const std::wstring &text) {
        return setup.Quote(text, PluginLib::CMySqlSetup::EQuote::Literal);
    };
    // The password's UTF-8 bytes are hashed and stored as 32 hex digits.
    const std::wstring digest = QString::fromLatin1(
        QCryptographicHash::hash(Q(m_pValues->GetAdminPassword()).toUtf8(), QCryptographicHash::Md5).toHex()).toStdWString();
    const std::wstring now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdWString();
    const bool oldRelease = release == ERelease::Kesmic25;
    // Only 2.5 gets the "usertype" column. Its name and its value hang on the same flag, which
    // keeps columns and values in step: twelve of each for 2.5, eleven otherwise.
    std::string row = "INSERT INTO " + users + " (id, name, username, email, password, "
                      + std::string(oldRelease ? "usertype, " : "")
                      + "block, sendEmail, registerDate, lastvisitDate, activation, params) VALUES (" + id + ", "
                      + literal(L"Super User") + ", " + literal(m_pValues->GetAdminLogin()) + ", "
                      + literal(m_pValues->GetAdminMail()) + ", " + literal(digest) + ", "
                      + (oldRelease ? literal(L"deprecated") + ", " : std::string()) + "0, 1, " + literal(now) + ", "
                      + literal(L"0000-00-00 00:00:00") + ", " + literal(L"") + ", " + literal(L"") + ")";
    // Both rows carry the same id, which ties the new account to its group.
    setup.RunStatements({row, "INSERT INTO " + groups + " (user_id, group_id) VALUES (" + id + ", 8)"}, {},
                        "Fill database error:: ");

    for (const auto &statements : further)
        setup.RunStatements(statements, {}, scripts.furtherError);
}

std::vector<std::string> CKesmicProjectCreator::ReadSqlScript(const std::wstring &path) const
{
    std::vector<std::string> statements;
    QFile file(Q(path));
    // A file that cannot be opened leaves the list empty and ends in the same exception as a
    // script without statements.
    if (file.open(QIODevice::ReadOnly)) {
        const QString prefix = Q(m_pValues->GetTablePrefix());
        QString statement;
        bool collecting = false;
        while (!file.atEnd()) {
            QString line = QString::fromUtf8(file.readLine());
            // readLine keeps the line ending; left on, it would hide the closing ";" from the test
            // below.
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('-')))
                continue;
            // The prefix enters the SQL unquoted, which is why the wizard restricts its
            // characters.
            line.replace(QStringLiteral("#__"), prefix);
            if (collecting)
                statement += QLatin1Char('\n');
            statement += line;
            collecting = true;
            // Only a ";" at the very end of a line closes a statement, so one in mid-line does not
            // split it. "CREATE TABLE t (", "id int" and ");" give one statement of three lines
            // without the ";".
            if (line.endsWith(QLatin1Char(';'))) {
                statement.chop(1);
                statements.push_back(statement.toStdString());
                statement.clear();
                collecting = false;
            }
        }
    }
    if (statements.empty())
        throw TE_KESMIC_ERROR("Cannot read kesmic.sql");
    return statements;
}

// The result of the removal is not looked at, so files that stay behind do not fail the creation.
void CKesmicProjectCreator::RemoveInstallationFolder(const std::wstring &folder) const
{
    const QString installation = Q(folder) + QStringLiteral("/installation");
    if (QFileInfo(installation).isDir())
        QDir(installation).removeRecursively();
}

} // namespace Kesmic
} // namespace TE
