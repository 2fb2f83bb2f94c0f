/*
 * Holds the steps that the site creators share, and the creator that downloads a release and
 * installs an empty site from it. An installation works through a PHP script: it is written into
 * the site folder under a fresh name, requested over HTTP from the user's web server, and its
 * printed answer is judged. The empty-site creator first checks the wizard's values, makes the
 * database user and the database and unpacks the release. Values pass between the steps as
 * members, so TakeCommonValues has to run first. The answer "all ok" means success, an empty one
 * gives a warning, and anything else ends in an exception.
 */
#include "Plugins/Vantor/Components/VantorProjectCreator.h"

#include "Plugins/Vantor/Components/HtmlErrorDlg.h"
#include "Plugins/Vantor/Components/VantorExeption.h"
#include "Plugins/Vantor/Components/VantorProjectWizards.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IStatusBar.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/HttpHelper.h"
#include "Lib/MessageBox.h"
#include "PluginLib/CreatorServices.h"
#include "Framework/Creator/ConfigRewriter.h"
#include "Framework/Creator/MySqlSetup.h"
#include "Framework/Creator/ReleaseSource.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <boost/signals2/connection.hpp>

#include <algorithm>

namespace TE {
namespace Vantor {

namespace {

const char kSourceFile[] = "Plugins/Vantor/Components/VantorProjectCreator";

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// A typed value inside a PHP single-quoted literal.
QString Php(const std::wstring &text)
{
    return Q(PluginLib::PhpSingleQuoted(text));
}

[[noreturn]] void Fail(const std::wstring &text, int line)
{
    // The line comes from the caller, since __LINE__ written here would always name this helper.
    throw CVantorExeption(text, line, kSourceFile);
}

// Puts the permissions, the web server configuration and the install script back the
// way they were, whichever way the installation leaves.
class CInstallGuard
{
public:
    // The folder must end with a separator, because the file names are appended to it directly.
    // The script is handed over at once, so it is deleted even if none of the other methods is
    // called.
    CInstallGuard(const std::wstring &folder, const std::wstring &script)
        : m_sFolder(Q(folder))
        , m_sScript(Q(script))
    {}
    // A copy would restore the permissions and delete the script a second time, and possibly too
    // early.
    CInstallGuard(const CInstallGuard &) = delete;
    CInstallGuard &operator=(const CInstallGuard &) = delete;
    ~CInstallGuard() { Finish(); }

    // Adds the write permission for others until Finish.
    void OpenForWriting(const QString &path)
    {
        // The old permissions are read before the change and kept, since they cannot be worked out
        // afterwards: the write bit may have been set already.
        const QFileDevice::Permissions old = QFile::permissions(path);
        m_permissions.append({path, old});
        QFile::setPermissions(path, old | QFileDevice::WriteOther);
    }

    // Parks "web.config" as "web.teconfig" while the script runs.
    void MoveConfigAside()
    {
        const std::wstring config = (m_sFolder + QStringLiteral("web.config")).toStdWString();
        const std::wstring parked = (m_sFolder + QStringLiteral("web.teconfig")).toStdWString();
        if (!QFileInfo::exists(Q(config)))
            return;
        // The original is deleted only once its copy exists. If the copying fails, "web.config"
        // stays where it is and the flag stays false, so Finish has nothing to move back.
        if (CopyFileOver(config, parked, true)) {
            DeleteFileIfExists(config);
            m_bConfigMoved = true;
        }
    }

    void Finish()
    {
        // Restores in reverse order. If a path was opened twice, its second record holds the
        // widened permissions, and going backwards sets the first, original ones last.
        for (auto it = m_permissions.crbegin(); it != m_permissions.crend(); ++it)
            QFile::setPermissions(it->first, it->second);
        // Emptying the list, resetting the flag and clearing the script name make a second Finish
        // do nothing, so it can be called by hand before the destructor calls it again.
        m_permissions.clear();
        if (m_bConfigMoved) {
            const std::wstring config = (m_sFolder + QStringLiteral("web.config")).toStdWString();
            const std::wstring parked = (m_sFolder + QStringLiteral("web.teconfig")).toStdWString();
            // The parked file is deleted only after it was copied back; when that fails, the
            // configuration is still there under its parked name.
            if (CopyFileOver(parked, config, true))
                DeleteFileIfExists(parked);
            m_bConfigMoved = false;
        }
        // The script holds passwords and must not stay in the web folder. The test for an empty
        // name keeps the call from being made with the bare folder path.
        if (!m_sScript.isEmpty())
            DeleteFileIfExists((m_sFolder + m_sScript).toStdWString());
        m_sScript.clear();
    }

private:
    QString m_sFolder;
    QString m_sScript;
    bool m_bConfigMoved = false;
    QList<QPair<QString, QFileDevice::Permissions>> m_permissions;
};

// The module names CheckFixedValues accepts, one list for each version. ModuleItems writes
// accepted names into PHP code without escaping, so an entry added here must not contain a quote
// or a backslash.
const QStringList kModules7 = {
    "aggregator", "block", "blog", "book", "color", "comment", "contact", "contextual", "dashboard",
    "dblog", "field_ui", "file", "forum", "help", "image", "locale", "menu", "openid", "overlay",
    "path", "php", "poll", "profile", "rdf", "search", "shortcut", "simpletest", "statistics",
    "syslog", "taxonomy", "toolbar", "tracker", "translation", "trigger", "update"};
const QStringList kModules8 = {
    "Aggregator", "Ban", "Block", "Book", "Breakpoint", "CKEditor", "Color", "Comment", "Contact",
    "Forum", "Help", "History", "Path", "RDF", "Search", "Shortcut", "Statistics", "Syslog",
    "Taxonomy", "Toolbar", "Tour", "Views"};
const QStringList kModules9 = {
    "Actions", "Activity Tracker", "Aggregator", "Automated Cron", "Ban", "BigPipe", "Block", "Book",
    "Breakpoint", "CKEditor", "Color", "Comment", "Configuration Manager", "Contact",
    "Content Moderation", "Contextual Links", "Custom Block", "Custom Menu Links", "Database Logging",
    "Field", "Field UI", "Filter", "Forum", "Help", "History", "Inline Form Errors",
    "Internal Dynamic Page Cache", "Internal Page Cache", "Layout Builder", "Layout Discovery", "Media",
    "Media Library", "Menu UI", "Node", "Path", "Quick Edit", "RDF", "Responsive Image", "Search",
    "Settings Tray", "Shortcut", "Statistics", "Syslog", "System", "Taxonomy", "Text Editor", "Toolbar",
    "Tour", "Update Manager", "User", "Views", "Views UI", "Workflows"};

} // namespace

// --- file helpers ------------------------------------------------------------------------

bool CopyFileOver(const std::wstring &source, const std::wstring &target, bool overwrite)
{
    // QFile::copy never replaces an existing file, so the old target has to go first. With
    // overwrite false an existing target stays untouched and the answer is false; InstallSite
    // relies on this to keep a "settings.php" that is already there.
    if (overwrite && QFileInfo::exists(Q(target)))
        QFile::remove(Q(target));
    return QFile::copy(Q(source), Q(target));
}

void DeleteFileIfExists(const std::wstring &path)
{
    PluginLib::RemoveFileIfExists(path);
}

bool MakePath(const std::wstring &path)
{
    // mkpath also makes missing parent folders and succeeds when the folder exists, so callers
    // need not test for it first.
    return !path.empty() && QDir().mkpath(Q(path));
}

const QStringList &CoreModules(int version)
{
    // Every version other than 7 and 8 gets the list of 9, the same mapping CreateProject uses for
    // the version.
    return version == 7 ? kModules7 : version == 8 ? kModules8 : kModules9;
}

// --- the base ----------------------------------------------------------------------------

CVantorProjectCreatorBase::~CVantorProjectCreatorBase() = default;

void CVantorProjectCreatorBase::OnCreateFailed(const std::wstring &) {}

void CVantorProjectCreatorBase::ClearSecrets()
{
    // The characters are overwritten before the strings are cleared, because clear() only sets the
    // length to zero and leaves the old text in the buffer. In the other order size() would be 0
    // and nothing would be overwritten.
    m_sDBPassword.assign(m_sDBPassword.size(), L'\0');
    m_sAdminPassword.assign(m_sAdminPassword.size(), L'\0');
    m_sSitePassword.assign(m_sSitePassword.size(), L'\0');
    m_sDBPassword.clear();
    m_sAdminPassword.clear();
    m_sSitePassword.clear();
}

void CVantorProjectCreatorBase::TakeCommonValues(const CVantorBaseProjectWizard &wizard)
{
    m_sDBName = wizard.GetDBName();
    m_sDBUser = wizard.GetDBUser();
    m_sDBPassword = wizard.GetDBPassword();
    m_sHost = wizard.GetDBHost();
    // The port is kept twice: as text for the settings line and the install script, where an empty
    // one matters, and as a number for the database connection.
    m_sPort = wizard.GetDBPort();
    m_nPort = wizard.GetDBPortNumber();
    // The wizard's admin is the account of the site. It is not m_sAdminLogin, which the empty-site
    // creator fills with the root account of the database server.
    m_sSiteLogin = wizard.GetAdminLogin();
    m_sSitePassword = wizard.GetAdminPassword();
    m_sSiteMail = wizard.GetAdminMail();
    m_sSiteUrl = wizard.GetProjectUrl();
    m_sTheme = wizard.GetTheme();
}

std::wstring CVantorProjectCreatorBase::NewScriptName()
{
    // Id128 gives the UUID as 32 hex digits without braces or dashes, so it can stand in a file
    // name and an address unchanged. Every run gets a new name, so the script does not meet a file
    // of the site.
    return L"tetempinst-" + QUuid::createUuid().toString(QUuid::Id128).toStdWString() + L".php";
}

void CVantorProjectCreatorBase::WriteScript(const std::wstring &folder, const std::wstring &name, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and puts it under its real name only on commit. When
    // opening, writing or committing fails, no half-written script is left for the web server to
    // run.
    QSaveFile file(Q(folder + name));
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toLocal8Bit();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        Fail(L"Cannot write installation script", __LINE__);
}

bool IsMachineName(const std::wstring &name)
{
    // The pattern is compiled once and shared by all calls. An empty name fails because of the
    // "+"; "my_theme2" passes, while "My-Theme" fails because of its capitals and its dash.
    // Callers put accepted names into PHP, SQL and paths without escaping, so widening the pattern
    // affects all of those places.
    static const QRegularExpression machineName(QStringLiteral("^[a-z0-9_]+$"));
    return machineName.match(Q(name)).hasMatch();
}

void CVantorProjectCreatorBase::CheckFixedValues(int version) const
{
    // The profile, the theme and the modules are the values that go into the install script
    // unescaped, which is why they are held against fixed sets here. The other wizard values pass
    // through Php() when the script is built.
    if (m_sProfile != L"minimal" && m_sProfile != L"standard")
        Fail(L"Unknown installation profile", __LINE__);
    if (!IsMachineName(m_sTheme))
        Fail(L"Unknown theme", __LINE__);
    const QStringList &known = CoreModules(version);
    for (const std::wstring &module : m_modules) {
        // The comparison ignores case, so "views" is accepted for the entry "Views". What goes
        // into the script later is the wizard's spelling and not the one in the list.
        if (!known.contains(Q(module), Qt::CaseInsensitive))
            Fail(L"Unknown module " + module, __LINE__);
    }
}

std::wstring CVantorProjectCreatorBase::WriteInstallScript(const std::wstring &folder)
{
    QString pairs;
    for (std::size_t i = 0; i < m_modules.size(); ++i)
        pairs += QStringLiteral("'%1' => '%2', ").arg(i).arg(Q(m_modules[i]));
    // Removes the ", " after the last pair: the modules "blog" and "forum" give "'0' => 'blog',
    // '1' => 'forum'". For an empty list there is nothing to cut and the script gets an empty
    // array.
    pairs.chop(2);
    // Goes into the PHP and SQL as it is, so the caller must have checked it with IsMachineName.
    // That check also makes the serialised length below right: PHP counts bytes there, and for
    // ASCII names theme.size() is the same number, as in s:7:"garland".
    const QString theme = Q(m_sTheme);
    const QString login = Php(m_sSiteLogin);
    const QString mail = Php(m_sSiteMail);
    const QString password = Php(m_sSitePassword);
    // The script loads its includes relative to the current folder, so it has to lie in the site's
    // root. It first compares PHP's memory limit with the minimum the site needs and, if that is
    // too low, prints "need memory :" with the minimum and changes nothing. Otherwise it saves the
    // site's account, sets the theme with its blocks, installs the modules and rebuilds menu and
    // cache. "all ok" is printed after all that, so a script that dies on the way never reports
    // success.
    const QStringList lines = {
        "<?php",
        " require_once \"./includes/bootstrap.inc\";",
        "require_once \"./includes/install.inc\";",
        "require_once \"./includes/module.inc\";",
        "require_once \"./includes/unicode.inc\";",
        "require_once \"./includes/common.inc\";",
        "require_once \"./modules/user/user.module\";",
        "require_once \"./modules/system/system.module\";",
        "if(te_verify_req() == -1){",
        "$result = 'need memory :';",
        "$result .= VANTOR_MINIMUM_PHP_MEMORY_LIMIT;",
        "echo $result;",
        "}",
        "else{",
        "\tte_vantor_inst_func();",
        "echo 'all ok';",
        "}",
        "function te_verify_req(){",
        "$mem_lim = ini_get('memory_limit');",
        "if ($mem_lim && parse_size($mem_lim) < parse_size(VANTOR_MINIMUM_PHP_MEMORY_LIMIT))",
        "\treturn -1;",
        "return 0;",
        "}",
        "function te_vantor_inst_func(){",
        "vantor_bootstrap(VANTOR_BOOTSTRAP_FULL);",
        "$account = \"\";",
        "$cathegory = \"account\";",
        "$userData = array('name' => '" + login + "', 'mail' => '" + mail + "', 'pass' => '" + password
            + "', 'status' => '1', 'init' => '" + mail + "', 'roles' => NULL);",
        "user_save($account, $userData, $cathegory);",
        "module_rebuild_cache();",
        "$modules_list = array(" + pairs + ");",
        "system_theme_data();",
        "db_query(\"UPDATE {system} SET status = 1 WHERE type = 'theme' and name = '" + theme + "'\");",
        "db_query(\"INSERT INTO {variable} VALUES('theme_default', 's:" + QString::number(theme.size()) + ":\\\""
            + theme + "\\\";')\");",
        "db_query(\"INSERT INTO {blocks} VALUES (1, 'user', '0', '" + theme + "', 1, 0, 'left', 0, 0, 0, '', '', -1)\");",
        "db_query(\"INSERT INTO {blocks} VALUES (2, 'user', '1', '" + theme + "', 1, 0, 'left', 0, 0, 0, '', '', -1)\");",
        "db_query(\"INSERT INTO {blocks} VALUES (3, 'system', '0', '" + theme
            + "', 1, 10, 'footer', 0, 0, 0, '', '', -1)\");",
        "vantor_install_modules($modules_list);",
        "menu_rebuild();",
        "cache_clear_all('*', 'cache', TRUE);}?>",
    };
    const std::wstring name = NewScriptName();
    WriteScript(folder, name, lines);
    return name;
}

void CVantorProjectCreatorBase::CorrectSettingsFile(const std::wstring &folder)
{
    // The address form of the database line: user and password percent-encoded, so that
    // an "@", ":" or "/" in them cannot move the host.
    const auto encoded = [](const std::wstring &text) {
        // Percent-encoded text is pure ASCII, so reading it as Latin-1 loses nothing.
        return QString::fromLatin1(QUrl::toPercentEncoding(Q(text)));
    };
    QString url = QStringLiteral("mysql://") + encoded(m_sDBUser) + QLatin1Char(':') + encoded(m_sDBPassword)
                  + QLatin1Char('@') + Q(m_sHost);
    if (!m_sPort.empty())
        url += QLatin1Char(':') + Q(m_sPort);
    url += QLatin1Char('/') + Q(m_sDBName);
    PluginLib::CConfigRewriter rewriter;
    // The host and the database name went into the address unencoded, so the whole address still
    // has to be escaped for the PHP literal.
    rewriter.AddMarkerRule(QStringLiteral("$db_url = 'mysql://username:password@"),
                           QStringLiteral("$db_url = '") + Q(PluginLib::PhpSingleQuoted(url.toStdWString()))
                               + QStringLiteral("'; "));
    rewriter.AddMarkerRule(QStringLiteral("$db_prefix = ''"),
                           QStringLiteral("$db_prefix = '") + Php(m_sTablePrefix) + QStringLiteral("'; "));
    // The folder must end with a separator. A failure throws here, so the install script is not
    // run with settings that do not point at the new database.
    if (!rewriter.Rewrite(Q(folder) + QStringLiteral("sites/default/settings.php")))
        Fail(L"Can't correct settings.php: can't open file", __LINE__);
}

std::vector<std::string> CVantorProjectCreatorBase::ReadDumpFile() const
{
    // No separator is added between the two parts, so the application path has to end with one.
    const QString path = (m_pApp ? Q(m_pApp->GetAppPath()) : QString()) + QStringLiteral("Plugins/VantorData/Vantor6/dbdump.sql");
    return PluginLib::CMySqlSetup::ReadStatements(path);
}

void CVantorProjectCreatorBase::FillDatabase()
{
    PluginLib::CMySqlSetup setup;
    // Connects with the database name, so the database must already exist; CreateDatabase connects
    // without one.
    setup.Connect(m_sHost, m_nPort, m_sDBUser, m_sDBPassword, m_sDBName);
    // 1050: the table exists, 1062: the row exists.
    setup.RunStatements(ReadDumpFile(), {1050, 1062}, "Error while fill db:: ");
}

std::wstring CVantorProjectCreatorBase::CallInstallScript(const std::wstring &name)
{
    std::wstring url = m_sSiteUrl;
    if (url.empty() || (url.back() != L'/' && url.back() != L'\\'))
        url += L'/';
    url += name;
    // The address and the error text are kept for CheckInstallAnswer, which names both when there
    // is no answer. The error is cleared first so that one from an earlier call is not shown.
    m_sInstallUrl = url;
    m_sInstallError.clear();

    int seconds = kDefaultInstallTimeout;
    if (m_pApp && m_pApp->GetRegistryManager()) {
        bool ok = false;
        // A missing, non-numeric, zero or negative setting leaves the default in force. The cap of
        // seven days keeps the millisecond values within an int: 604800 seconds become 604860000
        // with the extra minute added below, under the limit of 2147483647.
        const int stored = Q(m_pApp->GetRegistryManager()->GetValue(L"Vantor", L"InstallTimeout")).toInt(&ok);
        if (ok && stored > 0)
            seconds = std::min(stored, 7 * 24 * 3600);
    }
    SDK::IStatusBar *bar = m_pApp && m_pApp->GetMainFrame() ? m_pApp->GetMainFrame()->GetStatusBar() : nullptr;

    // The helper outlives the loop and the connection: stopping aborts it on destruction.
    // The script sends nothing until it is done: the helper's own transfer time-out is
    // put beyond the request's limit, which the loop below keeps.
    CHttpHelper http;
    // With a limit of 300 seconds, for example, the helper gets 360000 milliseconds, so the
    // deadline timer always comes first.
    http.SetTimeout(seconds * 1000 + 60000);
    QEventLoop loop;
    bool finished = false;
    bool stopped = false;
    // Declared after the helper, the loop and the flags, so it is disconnected before any of them
    // is destroyed. The slot holds references to these locals and must not run once they are gone.
    const boost::signals2::scoped_connection done = http.sigRequestFinished.connect([&] {
        finished = true;
        loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(seconds * 1000);
    QTimer poll;
    // Runs inside the loop every 250 milliseconds, moves the progress bar and looks for the user's
    // stop request. Without a status bar the wait ends by the answer or the deadline alone.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!bar)
            return;
        bar->StepProgress();
        if (bar->IsStopRequested()) {
            stopped = true;
            loop.quit();
        }
    });
    if (bar)
        bar->StartProgress(100, 1, L"Installing the site: " + url);
    poll.start(250);
    http.GetAsync(url);
    // The request may finish inside GetAsync. A quit() before exec() has no effect, so entering
    // the loop then would wait until the deadline; the flag prevents that.
    if (!finished)
        loop.exec();
    poll.stop();
    if (bar)
        bar->EndProgress();
    // The deadline only quits the loop and sets no flag, so neither finished nor stopped means
    // that the time ran out. Every failure returns an empty text, which CheckInstallAnswer takes
    // as "not installed".
    if (!finished) {
        m_sInstallError = stopped ? L"stopped" : L"no answer in time";
        return std::wstring();
    }
    if (http.IsSuccess())
        return http.GetResponse();
    m_sInstallError = http.GetErrorString().toStdWString();
    return std::wstring();
}

void CVantorProjectCreatorBase::CheckInstallAnswer(const std::wstring &answer)
{
    QWidget *window = m_pApp && m_pApp->GetMainFrame() ? m_pApp->GetMainFrame()->GetMainWindow() : nullptr;
    if (answer.empty()) {
        // The project is made all the same; the user learns that the site is not installed.
        Base::ShowMessage(window, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("The site is not installed: the installation script at %1 gave no answer (%2).")
                              .arg(Q(m_sInstallUrl), Q(m_sInstallError)),
                          QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // The whole answer must match. Even a PHP notice printed before "all ok" makes it a failure,
    // which the dialog below then shows.
    if (answer == L"all ok")
        return;
    const std::wstring memory = L"need memory";
    // Only the beginning is compared, because the script appends the required limit. "need memory
    // :" has 13 characters, so for "need memory :16M" substr(13) gives "16M"; a shorter answer
    // gives no limit instead of making substr throw.
    if (answer.compare(0, memory.size(), memory) == 0) {
        Fail(L"Cannot execute installation script\nYou must increase your PHP memory limit\n"
             L"Set variable 'memory_limit' in you php.ini to"
                 + (answer.size() > 13 ? answer.substr(13) : std::wstring())
                 + L", restart Apache and push 'FINISH' button again.",
             __LINE__);
    }
    // Any other answer is taken as the page PHP printed, so it is shown as HTML for the user to
    // read the error. The exception follows once the dialog is closed.
    CHtmlErrorDlg dialog(QStringLiteral("<html><body>") + Q(answer) + QStringLiteral("</body></html>"), window);
    Base::ShowDialog(dialog);
    Fail(L"Cannot execute installation script", __LINE__);
}

// --- the empty site ----------------------------------------------------------------------

CVantorEmptyProjectCreator::CVantorEmptyProjectCreator(CVantorEmptySiteWizard *wizard)
    : m_pWizard(wizard)
{}

int CVantorEmptyProjectCreator::CreateProject(const std::wstring &folder, const std::wstring &)
{
    // Whatever way the creation ends, no password stays in the creator.
    const SSecretsGuard clear{this};

    TakeCommonValues(*m_pWizard);
    // These belong to the database server's root account and serve only to create the site's
    // database user. An empty login skips that step.
    m_sAdminLogin = m_pWizard->GetRootName();
    m_sAdminPassword = m_pWizard->GetRootPassword();
    m_nVersion = m_pWizard->GetVersion();
    m_sProfile = m_pWizard->GetProfile();
    m_modules = m_pWizard->GetModules();
    m_sSiteName = m_pWizard->GetProjectName();

    // Everything other than 7 and 8 is installed as 9. The check below and the installation use
    // this same value, so the module list and the script always belong together.
    const int version = m_nVersion == 7 || m_nVersion == 8 ? m_nVersion : 9;
    // Checked before anything changes on the server or on disk.
    CheckFixedValues(version);
    // The order matters: CreateDatabase logs in as the site's database user, who may exist only
    // after this step. The installer run later in turn needs the database.
    CreateUserAndGrant();
    CreateDatabase();
    if (version == 7)
        InstallSite7(folder);
    else if (version == 8)
        InstallSite8(folder);
    else
        InstallSite9(folder);
    return 0;
}

std::wstring CVantorEmptyProjectCreator::GetReleaseLink7()
{
    return GetReleaseLink(7);
}

std::wstring CVantorEmptyProjectCreator::GetReleaseLink8()
{
    return GetReleaseLink(8);
}

std::wstring CVantorEmptyProjectCreator::GetReleaseLink9()
{
    return GetReleaseLink(9);
}

bool CVantorEmptyProjectCreator::DownloadRelease7(const std::wstring &folder)
{
    return DownloadRelease(7, folder);
}

bool CVantorEmptyProjectCreator::DownloadRelease8(const std::wstring &folder)
{
    return DownloadRelease(8, folder);
}

bool CVantorEmptyProjectCreator::DownloadRelease9(const std::wstring &folder)
{
    return DownloadRelease(9, folder);
}

std::wstring CVantorEmptyProjectCreator::GetReleaseLink(int version)
{
    PluginLib::CReleaseSource source(m_pApp ? m_pApp->GetUserDataPath() : std::wstring());
    // A release list that cannot be loaded gives an empty link, the same answer callers must
    // expect for a release without one. The key for version 7 is "vantor7".
    if (!source.Load())
        return std::wstring();
    return source.GetReleaseLink(L"vantor" + std::to_wstring(version));
}

bool CVantorEmptyProjectCreator::DownloadRelease(int version, const std::wstring &folder)
{
    const std::wstring userData = m_pApp ? m_pApp->GetUserDataPath() : std::wstring();
    // The version is part of the file name, for example "dpl8tmp.zip", so archives of different
    // versions do not overwrite each other.
    const std::wstring archive = userData + L"dpl" + std::to_wstring(version) + L"tmp.zip";
    PluginLib::CReleaseSource source(userData);
    if (!source.Load())
        return false;
    const std::wstring release = L"vantor" + std::to_wstring(version);
    const std::wstring link = source.GetReleaseLink(release);
    if (link.empty())
        return false;
    if (!PluginLib::DownloadAndUnpack(link, archive, folder, true, source.GetReleaseCheck(release)))
        return false;

    // A theme with a marker is not part of the release: it comes from the theme folder
    // of the download server.
    if (m_sTheme.empty())
        return true;
    // The theme becomes part of a file path and of a download address below, so it is tested here
    // without relying on an earlier CheckFixedValues.
    if (!IsMachineName(m_sTheme))
        return false;
    const QString appFolder = m_pApp ? Q(m_pApp->GetAppPath()) : QString();
    // For version 8 and a theme "nova" this is "Plugins/VantorData/Vantor8/Src/themes/nova.url"
    // below the application folder. arg() applies to the literal alone, so a "%1" in the
    // application path would stay as it is. The marker's content is not read; its presence alone
    // starts the second download.
    const QString marker = QDir::cleanPath(appFolder + QStringLiteral("/Plugins/VantorData/Vantor%1/Src/themes/").arg(version)
                                           + Q(m_sTheme) + QStringLiteral(".url"));
    if (!QFileInfo(marker).isFile())
        return true;
    // Version 9 takes its extra themes from the folder of version 8.
    const std::wstring themes = version == 7 ? L"download/frameworks/Vantor7/themes/"
                                             : L"download/frameworks/Vantor8/themes/";
    // The theme's result is the result of the whole download, so a theme that cannot be fetched
    // makes InstallSite fail although the release itself is unpacked.
    return PluginLib::DownloadAndUnpack(CHttpHelper::GetDownloadServer() + themes + m_sTheme + L".zip",
                                        userData + L"vantortheme.zip", folder + L"themes/" + m_sTheme, true);
}

QString CVantorEmptyProjectCreator::ModuleItems(bool underscores) const
{
    QString items;
    for (const std::wstring &module : m_modules) {
        QString name = Q(module);
        // With underscores "views ui" becomes "'views_ui', ". The comma after the last item stays,
        // because PHP accepts one at the end of an array. The names need no escaping, as
        // CheckFixedValues has matched them against the fixed lists.
        if (underscores)
            name.replace(QLatin1Char(' '), QLatin1Char('_'));
        items += QLatin1Char('\'') + name + QStringLiteral("', ");
    }
    return items;
}

QStringList CVantorEmptyProjectCreator::SettingsLines() const
{
    // These lines define the $settings array that each of the three scripts passes to
    // install_vantor, with the answers the installer's forms would otherwise ask for. Typed values
    // go through Php(), since a quote in a password or site name would otherwise end the literal.
    // The profile goes in as it is because only "minimal" and "standard" get past
    // CheckFixedValues. The password stands there twice, as the value and its repetition.
    const QString mail = Php(m_sSiteMail);
    const QString password = Php(m_sSitePassword);
    return {
        "  $settings = array(",
        "    'parameters' => array(",
        "      'profile' => '" + Q(m_sProfile) + "',",
        "      'locale' => 'en',",
        "\t  'langcode' => 'en',",
        "    ),",
        "    'forms' => array(",
        "      'install_settings_form' => array(",
        "        'driver' => 'mysql',",
        "        'mysql' => array(",
        "          'database' => '" + Php(m_sDBName) + "',",
        "          'username' => '" + Php(m_sDBUser) + "',",
        "          'host' => '" + Php(m_sHost) + "',",
        "\t      'port' => '" + Php(m_sPort) + "',",
        "\t      'password' => '" + Php(m_sDBPassword) + "',",
        "        ),",
        "      ),",
        "      'install_configure_form' => array(",
        "        'site_name' => '" + Php(m_sSiteName) + "',",
        "        'site_mail' => '" + mail + "',",
        "        'account' => array(",
        "          'name' => '" + Php(m_sSiteLogin) + "',",
        "          'mail' => '" + mail + "',",
        "          'pass' => array(",
        "            'pass1' => '" + password + "',",
        "            'pass2' => '" + password + "',",
        "          ),",
        "        ),",
        "        'update_status_module' => array(",
        "          1 => TRUE,",
        "          2 => TRUE,",
        "        ),",
        "        'clean_url' => TRUE,",
        "      ),",
        "    ),",
        "  );",
    };
}

QStringList CVantorEmptyProjectCreator::InstallScript7() const
{
    // The script turns off PHP's own time limit, so the wait is bounded by CallInstallScript
    // alone. It uses the current folder as the site's root and therefore has to lie there. Modules
    // and theme can be enabled only after install_vantor has set up the site, and "all ok" comes
    // last so that an abort in any step leaves it out.
    const QString theme = Q(m_sTheme);
    return QStringList{"<?php", "set_time_limit(0);", "define('VANTOR_ROOT', getcwd());",
                       "define('MAINTENANCE_MODE', 'install');",
                       "require_once VANTOR_ROOT . '/includes/install.core.inc';"}
           + SettingsLines()
           + QStringList{"  install_vantor($settings);",
                         "\t\t$modules1 = array( " + ModuleItems(false) + ");",
                         "module_enable($modules1, TRUE);",
                         "theme_enable(array('" + theme + "'));",
                         "variable_set('theme_default', '" + theme + "');",
                         "vantor_flush_all_caches();",
                         "echo 'all ok';",
                         "?>"};
}

QStringList CVantorEmptyProjectCreator::InstallScript8() const
{
    // Unlike version 7, the installer takes the class loader as its first argument, and the steps
    // after it go through the site's services. The theme is installed before it is made the
    // default. Module names get underscores for their spaces here.
    const QString theme = Q(m_sTheme);
    return QStringList{"<?php", "  set_time_limit(0);", "  define('MAINTENANCE_MODE', 'install');",
                       "  $class_loader = require getcwd() . '/autoload.php';",
                       "  require_once getcwd() . '/core/includes/install.core.inc';"}
           + SettingsLines()
           + QStringList{"  install_vantor($class_loader, $settings);",
                         " $theme_handler = Vantor::service('theme_handler');",
                         " $theme_inst = Vantor::service('theme_installer');",
                         " $theme_inst->install(array('" + theme + "'));",
                         " $theme_handler->setDefault('" + theme + "');",
                         "\t\t$modules1 = array( " + ModuleItems(true) + ");",
                         " Vantor::service('module_installer')->install($modules1);",
                         "$modules = Vantor::moduleHandler()->getModuleList();",
                         "echo 'all ok';",
                         "?>"};
}

QStringList CVantorEmptyProjectCreator::InstallScript9() const
{
    // Only fatal and parse errors are reported, which keeps notices and warnings out of the answer
    // that must be exactly "all ok". The default theme is written straight into the "system.theme"
    // configuration; the setDefault line stands inside a PHP comment and does not run.
    const QString theme = Q(m_sTheme);
    return QStringList{"<?php",
                       "  set_time_limit(0);",
                       "  error_reporting(E_ERROR | E_PARSE);",
                       "  define('MAINTENANCE_MODE', 'install');",
                       "  $class_loader = require getcwd() . '/autoload.php';",
                       "  require_once getcwd() . '/core/includes/install.core.inc';"}
           + SettingsLines()
           + QStringList{"  install_vantor($class_loader, $settings);",
                         " $theme_handler = Vantor::service('theme_handler');",
                         " $theme_inst = Vantor::service('theme_installer');",
                         " $theme_inst->install(array('" + theme + "'));",
                         " Vantor::configFactory()->getEditable('system.theme')->set('default', '" + theme
                             + "')->save();",
                         " /*$theme_handler->setDefault('" + theme + "');*/",
                         "\t\t$modules1 = array( " + ModuleItems(true) + ");",
                         " Vantor::service('module_installer')->install($modules1);",
                         "$modules = Vantor::moduleHandler()->getModuleList();",
                         "echo 'all ok';",
                         "?>"};
}

std::wstring CVantorEmptyProjectCreator::WriteInstallScript7(const std::wstring &folder)
{
    // The returned name is needed twice: CallInstallScript appends it to the site's address, and
    // CInstallGuard deletes the file by it.
    const std::wstring name = NewScriptName();
    WriteScript(folder, name, InstallScript7());
    return name;
}

std::wstring CVantorEmptyProjectCreator::WriteInstallScript8(const std::wstring &folder)
{
    const std::wstring name = NewScriptName();
    WriteScript(folder, name, InstallScript8());
    return name;
}

std::wstring CVantorEmptyProjectCreator::WriteInstallScript9(const std::wstring &folder)
{
    const std::wstring name = NewScriptName();
    WriteScript(folder, name, InstallScript9());
    return name;
}

void CVantorEmptyProjectCreator::InstallSite7(const std::wstring &folder)
{
    InstallSite(7, folder);
}

void CVantorEmptyProjectCreator::InstallSite8(const std::wstring &folder)
{
    InstallSite(8, folder);
}

void CVantorEmptyProjectCreator::InstallSite9(const std::wstring &folder)
{
    InstallSite(9, folder);
}

void CVantorEmptyProjectCreator::InstallSite(int version, const std::wstring &folder)
{
    // The release has to be unpacked first, since the script is written into its root folder and
    // includes its files.
    if (!DownloadRelease(version, folder))
        Fail(L"Cannot download Vantor", __LINE__);
    const std::wstring name = version == 7 ? WriteInstallScript7(folder)
                              : version == 8 ? WriteInstallScript8(folder)
                                             : WriteInstallScript9(folder);
    std::wstring answer;
    {
        // Created right after the script is written, so each later way out of the block, the
        // exceptions below included, deletes the script and restores the permissions and
        // "web.config".
        CInstallGuard guard(folder, name);
        if (version != 7) {
            const QString settingsFolder = Q(folder) + QStringLiteral("sites/default/");
            const QString templateFile = settingsFolder + QStringLiteral("default.settings.php");
            const QString settingsFile = settingsFolder + QStringLiteral("settings.php");
            if (!QFileInfo(settingsFolder).isDir())
                Fail(L"Cannot find ./sites/default/", __LINE__);
            if (!QFileInfo::exists(templateFile))
                Fail(L"Cannot find ./sites/default/default.settings.php", __LINE__);
            guard.OpenForWriting(settingsFolder);
            // Without overwriting, an existing "settings.php" keeps its content. The copy comes
            // after the folder is opened and before the file is, because the guard can only record
            // permissions of a file that exists.
            CopyFileOver(templateFile.toStdWString(), settingsFile.toStdWString(), false);
            guard.OpenForWriting(settingsFile);
        }
        guard.MoveConfigAside();
        answer = CallInstallScript(name);
    }
    // Stands outside the guard's block, so everything is restored before a dialog waits for the
    // user or an exception leaves the method.
    CheckInstallAnswer(answer);
}

void CVantorEmptyProjectCreator::CreateUserAndGrant()
{
    // Without a root login the site's database user must already exist with the rights to create
    // the database.
    if (m_sAdminLogin.empty())
        return;
    PluginLib::CMySqlSetup setup;
    setup.Connect(m_sHost, m_nPort, m_sAdminLogin, m_sAdminPassword);
    setup.CreateUserAndGrant(m_sDBUser, m_sHost, m_sDBPassword, m_sDBName);
}

void CVantorEmptyProjectCreator::CreateDatabase()
{
    PluginLib::CMySqlSetup setup;
    // No database name is given, because the database may not exist yet. The login is the site's
    // own user, so the rights granted in CreateUserAndGrant are needed here.
    setup.Connect(m_sHost, m_nPort, m_sDBUser, m_sDBPassword);
    setup.CreateDatabase(m_sDBName);
}

} // namespace Vantor
} // namespace TE
