/*
 * Creates a new site in a folder: downloads and unpacks the release, writes its configuration,
 * sets up the database, then has the site install itself. CreateProject runs these steps in a
 * fixed order, each relying on the one before. The installation is done by a PHP script written
 * into the site, requested once over HTTP and removed again, with a random token tying the request
 * to the script. Init must come first, as the settings are read through the wizard pointer it
 * stores. Failures end the run with an exception; steps already done are not rolled back.
 */
#include "WPProjectCreator.h"

#include "WPProjectExeption.h"
#include "WPProjectWizard.h"

#include "CreatorServices.h"
#include "Framework/Creator/ConfigRewriter.h"
#include "Framework/Creator/MySqlSetup.h"
#include "Framework/Creator/ReleaseSource.h"
#include "Interface/IApplication.h"
#include "Lib/HttpHelper.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <climits>

namespace TE {
namespace Inkwell {

namespace {

// The name under which both the download link and the size check of the release are looked up.
const wchar_t kRelease[] = L"inkwell";
// Appended to the folder as a file path and to the project URL as an address, so the URL must
// serve that same folder for the request to reach the script.
const wchar_t kScript[] = L"/wp-admin/teinstallwp.php";

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// text as a PHP single-quoted literal, quotes included.
QString Literal(const std::wstring &text)
{
    return QLatin1Char('\'') + PluginLib::PhpSingleQuoted(Q(text)) + QLatin1Char('\'');
}

// Only the value is quoted by Literal. The name goes in as it is and must be a plain identifier,
// as the fixed names and the regular expression's captures in WriteConfig are.
QString Define(const QString &name, const std::wstring &value)
{
    return QStringLiteral("define('") + name + QStringLiteral("', ") + Literal(value)
           + QStringLiteral(");");
}

// Removes the file when the scope ends, however it ends.
class CRemoveOnExit
{
public:
    explicit CRemoveOnExit(std::wstring path)
        : m_sPath(std::move(path))
    {}
    ~CRemoveOnExit() { PluginLib::RemoveFileIfExists(m_sPath); }
    // A copy would remove the file when it ended, while the first guard's scope was still using
    // it.
    CRemoveOnExit(const CRemoveOnExit &) = delete;
    CRemoveOnExit &operator=(const CRemoveOnExit &) = delete;

private:
    std::wstring m_sPath;
};

} // namespace

// Both pointers are borrowed: the application and the wizard have to outlive the creator's work.
void CWPProjectCreator::Init(SDK::IApplication *app, const CWPProjectWizard *wizard)
{
    m_pApp = app;
    m_pValues = wizard;
}

// File names are appended without a separator, so the application's path has to end in one.
// Without an application the names become relative to the current directory.
std::wstring CWPProjectCreator::UserDataPath() const
{
    return m_pApp ? m_pApp->GetUserDataPath() : std::wstring();
}

std::wstring CWPProjectCreator::GetErrorLogPath() const
{
    return UserDataPath() + L"ProjectCreateError.log";
}

void CWPProjectCreator::CreateProject(const std::wstring &folder)
{
    try {
        if (!DownloadAndUnpack(folder))
            throw TE_INKWELL_ERROR("Cannot download inkwell");
        // The configuration and the database must be ready before the script is requested, because
        // it loads the site, which connects with these settings.
        WriteConfig(folder);
        CreateDBUser();
        CreateDatabase();

        const std::wstring script = folder + kScript;
        const std::wstring token = NewToken();
        std::wstring answer;
        {
            // The script holds the administrator's password and installs the site for
            // whoever holds the token: it goes whatever the answer.
            CRemoveOnExit removeScript(script);
            WriteInstallScript(script, token);
            answer = RequestInstallScript(m_pValues->GetProjectUrl() + kScript + L"?t=" + token);
        }
        // The script prints this after wp_install returns, so a run that stopped earlier lacks it.
        // Warnings printed around it do no harm, and a failed request gives an empty answer, which
        // counts as failure.
        if (answer.find(L"all ok") != std::wstring::npos)
            return;
        // Logging is an extra: if the file cannot be opened, the error below is still thrown.
        QFile log(Q(GetErrorLogPath()));
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write((Q(answer) + QStringLiteral("\n\n")).toUtf8());
        throw TE_INKWELL_ERROR(L"Cannot execute installation script\nCheck you project url\n\n"
                               + answer);
    } catch (const CWPProjectExeption &) {
        throw;
    } catch (const PluginLib::CProjectException &error) {
        // the kit's failures are the creator's own
        throw CWPProjectExeption(error.GetReason(), error.GetLine(), error.GetSourceFile().c_str());
    }
}

std::wstring CWPProjectCreator::ReleaseUrl(const PluginLib::CReleaseSource &source)
{
    const std::wstring url = source.GetReleaseLink(kRelease);
    return url.compare(0, 8, L"https://") == 0 ? url : std::wstring();
}

SReleaseInfo CWPProjectCreator::GetReleaseInfo() const
{
    PluginLib::CReleaseSource source(UserDataPath());
    source.Load();
    SReleaseInfo info;
    info.url = ReleaseUrl(source);
    const qint64 size = source.GetReleaseCheck(kRelease).size;
    // The size is reported as an int, so an unknown, zero or larger value becomes 0 instead of
    // being cut off.
    info.size = size > 0 && size <= INT_MAX ? int(size) : 0;
    return info;
}

bool CWPProjectCreator::DownloadAndUnpack(const std::wstring &folder) const
{
    PluginLib::CReleaseSource source(UserDataPath());
    source.Load();
    const std::wstring url = ReleaseUrl(source);
    return !url.empty()
           && PluginLib::DownloadAndUnpack(
               url, UserDataPath() + L"wptmp.zip", folder, true, source.GetReleaseCheck(kRelease));
}

void CWPProjectCreator::WriteConfig(const std::wstring &folder) const
{
    const QString sample = Q(folder) + QStringLiteral("/wp-config-sample.php");
    const QString config = Q(folder) + QStringLiteral("/wp-config.php");
    // Without a sample there is nothing to write from: a wp-config.php there stays.
    if (!QFileInfo(sample).isFile())
        throw TE_INKWELL_ERROR("Cannot correct inkwell settings file");

    const CWPProjectWizard &v = *m_pValues;
    // The port is joined to the host only when given: localhost and 3307 become localhost:3307.
    const std::wstring host
        = v.GetDBPort().empty() ? v.GetDBHost() : v.GetDBHost() + L":" + v.GetDBPort();
    PluginLib::CConfigRewriter rewriter;
    rewriter.AddContainsRule(QStringLiteral("'DB_NAME'"),
                             Define(QStringLiteral("DB_NAME"), v.GetDBName()));
    rewriter.AddContainsRule(QStringLiteral("'DB_USER'"),
                             Define(QStringLiteral("DB_USER"), v.GetDBUser()));
    rewriter.AddContainsRule(QStringLiteral("'DB_PASSWORD'"),
                             Define(QStringLiteral("DB_PASSWORD"), v.GetDBUserPassword()));
    rewriter.AddContainsRule(QStringLiteral("'DB_HOST'"), Define(QStringLiteral("DB_HOST"), host));
    // The two blanks before the equals sign belong to the text looked for, so they must agree with
    // the sample's spacing.
    rewriter.AddContainsRule(QStringLiteral("$table_prefix  = '"),
                             QStringLiteral("$table_prefix  = ") + Literal(v.GetTablePrefix())
                                 + QLatin1Char(';'));
    // The sample's keys and salts are the same in every copy of the release: each site
    // gets its own.
    rewriter.AddComputedRule(
        QRegularExpression(QStringLiteral(
            "^\\s*define\\s*\\(\\s*(['\"])([A-Za-z0-9_]*(?:_KEY|_SALT))\\1\\s*,.*$")),
        [](const QRegularExpressionMatch &match) {
            // Runs for each matching line, so every key and salt gets a value of its own. Capture
            // 2 is the constant's name, such as AUTH_KEY, and the pattern spans the rest of the
            // line, which is replaced with it.
            return Define(match.captured(2), NewSecretKey());
        });
    if (!rewriter.RewriteTo(sample, config))
        throw TE_INKWELL_ERROR("Cannot correct inkwell settings file");
    // Removed only after a successful rewrite. A second run on the same folder then stops at the
    // check above and leaves the written configuration alone.
    QFile::remove(sample);
}

void CWPProjectCreator::CreateDBUser() const
{
    PluginLib::CreateSiteDatabaseUser(*m_pValues);
}

void CWPProjectCreator::CreateDatabase() const
{
    PluginLib::CreateSiteDatabase(*m_pValues);
}

void CWPProjectCreator::WriteInstallScript(const std::wstring &path,
                                           const std::wstring &token) const
{
    const CWPProjectWizard &v = *m_pValues;
    // The token test stands before any loading, so a refused request does no work. is_string is
    // needed because ?t[]=x arrives as an array, which hash_equals does not take.
    QString text = QStringLiteral("<?php\n");
    text += QStringLiteral("if (!isset($_GET['t']) || !is_string($_GET['t']) || !hash_equals(")
            + Literal(token)
            + QStringLiteral(
                ", $_GET['t'])) {\n    http_response_code(403);\n    exit('refused');\n}\n");
    // The script lies in wp-admin, so dirname(__DIR__) is the site's root, where wp-load.php is.
    text += QStringLiteral(
        "define('WP_INSTALLING', true);\n"
        "require_once dirname(__DIR__) . '/wp-load.php';\n"
        "require_once __DIR__ . '/includes/upgrade.php';\n"
        "require_once dirname(__DIR__) . '/wp-includes/wp-db.php';\n"
        "$php_version = phpversion();\n"
        "$mysql_version = $wpdb->db_version();\n"
        "$php_compat = version_compare($php_version, $required_php_version, '>=');\n"
        "$mysql_compat = version_compare($mysql_version, $required_mysql_version, '>=')"
        " || file_exists(WP_CONTENT_DIR . '/db.php');\n");
    // The wizard's texts may contain quotes, so each passes through Literal to remain one PHP
    // string.
    text += QStringLiteral("$weblog_title = ") + Literal(v.GetSiteTitle()) + QStringLiteral(";\n");
    text += QStringLiteral("$user_name = ") + Literal(v.GetAdminLogin()) + QStringLiteral(";\n");
    text += QStringLiteral("$admin_password = ") + Literal(v.GetAdminPassword())
            + QStringLiteral(";\n");
    text += QStringLiteral("$admin_password_check = ") + Literal(v.GetAdminPassword())
            + QStringLiteral(";\n");
    text += QStringLiteral("$admin_email = ") + Literal(v.GetAdminEmail()) + QStringLiteral(";\n");
    text += QStringLiteral("$public = %1;\n").arg(v.GetPublicFlag() ? 1 : 0);
    // The words all ok must stay the same as those CreateProject searches for.
    text += QStringLiteral("$result = wp_install($weblog_title, $user_name, $admin_email, $public, "
                           "'', $admin_password);\n"
                           "echo 'all ok';\n"
                           "?>\n");
    // QSaveFile writes to a temporary file and renames it on commit, so a half-written script
    // never appears under the final path.
    QSaveFile file(Q(path));
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TE_INKWELL_ERROR("Cannot write installation script");
}

std::wstring CWPProjectCreator::RequestInstallScript(const std::wstring &url) const
{
    CHttpHelper http;
    http.Get(url);
    return http.IsSuccess() ? http.GetResponse() : std::wstring();
}

// Gives 64 characters drawn from 91: the 94 from "!" to "~" less three. Without quotes and
// backslashes the key needs no escaping in the PHP literal.
std::wstring CWPProjectCreator::NewSecretKey()
{
    // "!" to "~" without the blank, the quotes and the backslash.
    static const QString letters = [] {
        QString all;
        for (char c = '!'; c <= '~'; ++c) {
            if (c != '\'' && c != '"' && c != '\\')
                all += QLatin1Char(c);
        }
        return all;
    }();
    std::wstring key;
    for (int i = 0; i < 64; ++i)
        key += letters.at(int(QRandomGenerator::system()->bounded(letters.size()))).unicode();
    return key;
}

// Sixteen random bytes from the system's generator become 32 hexadecimal digits, which can go into
// the URL's query without escaping.
std::wstring CWPProjectCreator::NewToken()
{
    QByteArray bytes(16, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex()).toStdWString();
}

} // namespace Inkwell
} // namespace TE
