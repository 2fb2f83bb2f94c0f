// A new Ubo application through the wizard's Finish, against real peers: the frameworks
// list and release archives (built here, each below a top folder) from a local HTTPS
// server with a throw-away CA, a private MariaDB for the user and the database, and
// php-cli both as the framework's tool interpreter and as the reader of every written
// configuration file. Then the failures, one table, with nothing written outside the
// project folder.

#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "Plugins/Ubo/Components/UboProjectCreator.h"
#include "Plugins/Ubo/Components/UboProjectWizard.h"
#include "Plugins/Ubo/tests/UboReleases.h"

#include "App/App/TERegistryManager.h"
#include "App/tests/MariaDbServer.h"
#include "App/tests/TestApp.h"
#include "App/tests/TestFrame.h"
#include "Components/TEPreferences/ASManager.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IOutputBar.h"
#include "Lib/MessageBox.h"
#include "Lib/tests/TestHttpsServer.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QMessageBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TE::Ubo;
using namespace UboTest;
using CreatorTest::PhpLint;
using CreatorTest::PhpReturns;

namespace {



// The wizard's Finish, with an output bar for the tool runs.
using COutputFrame = WizardTest::CCreatorFrame;

// Runs the wizard and the creator inside this process, with a test frame standing where the main
// window would be. A test serves a list and an archive, fills an SApp and calls Finish(), which
// passes the values through the frame as the dialog's result and returns the text the wizard
// answered, empty for success. The tests then read the written files through php, log in with
// Login() and look for stray files with Outside(). The servers, the frame, the wizard and the
// creator live for the whole run, while init() and cleanup() renew the folder, the settings and
// the preferences around every test and data row.
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kUser = QStringLiteral("o'k\\u");
const QString kPassword = QStringLiteral("p'w\\x$y");
// The failure texts expected below start with this, followed by the step's own message.
const QString kFailure = QStringLiteral("Cannot create Ubo project because error :\nCritical error: ");

// Follows nested keys, so {"components", "db"} gives the object at components.db. A key that does
// not exist gives an empty object and the following comparison fails instead of crashing.
QJsonObject Path(const QJsonObject &object, const QStringList &keys)
{
    QJsonObject at = object;
    for (const QString &key : keys)
        at = at.value(key).toObject();
    return at;
}

} // namespace

class tst_ubocreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void basic();
    void advancedRunsInit();
    void ubo1RunsWebapp();
    void withoutDatabase();
    void againAfterAFailure();
    void withoutAdministrator();
    void ubo1Entry_data();
    void ubo1Entry();
    void failures_data();
    void failures();

private:
    // The values for one Finish(). The defaults describe a basic application with a new user and
    // the administrator's login; a test changes what it is about and names its own database.
    struct SApp
    {
        QString edition = QStringLiteral("Ubo 2.0.49 with basic application template");
        QString database;
        QString user = kUser;
        QString password = kPassword;
        // Empty means the real administrator password of the test server, so a wrong one has to be
        // given as some other text.
        QString rootPassword;
        QString admin = QStringLiteral("admin");
        // Null means the test server's port. An empty string that is not null would be passed on
        // as it is.
        QString port;
        bool useDatabase = true;
        QString folderName = QStringLiteral("app");
    };
    // Runs the wizard to its Finish with the values; the dialog's answer.
    QString Finish(const SApp &values);
    // Puts the path below the root of the current run, for example
    // /run3/download/frameworks2/frameworks.xml in the third run.
    QString P(const QString &path) const { return m_sRoot + path; }
    void ServeList(const QByteArray &list)
    {
        QVERIFY(m_https.Serve(P(QStringLiteral("/download/frameworks2/frameworks.xml")), list));
    }
    bool ServeZip(const QString &name, const std::vector<SZipEntry> &entries);
    QByteArray List() const;
    QString Folder(const QString &name = QStringLiteral("app")) const { return m_dir->path() + QLatin1Char('/') + name; }
    // Ends with a slash, so file names can be appended directly and Outside() can use it as a path
    // prefix.
    QString UserData() const { return m_dir->filePath(QStringLiteral("userdata")) + QLatin1Char('/'); }
    // Whether the user logs in to its database (and an error text when not).
    QString Login(const SApp &values);
    // Every file below the temporary folder outside the project folder and user data.
    QStringList Outside(const QString &folder) const;
    void SetPhpPreference(const QString &value);

    TestHttps::CHttpsServer m_https;
    MariaDbServer m_db;
    // This folder and the two objects below it are replaced for every test. They are declared in
    // the order they are made, so that destruction runs the other way round.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CTERegistryManager> m_pRegistry;
    std::unique_ptr<TE::SDK::CASManager> m_pPrefs;
    COutputFrame m_frame;
    CUboProjectWizard m_wizard;
    CUboProjectCreator m_creator;
    // Title and text of each message box as "title|text", filled by the answerer set in
    // initTestCase().
    QStringList m_boxes;
    // PATH as it was at the start; failures() changes it for one row and cleanup() puts it back.
    QByteArray m_path;
    // Counts the calls of init(), which QtTest makes for each data row too. It gives every run its
    // own server root and failures() its database names.
    int m_nRun = 0;
    // Makes the name of the Qt connection in Login() unique, as a test may log in more than once.
    int m_nLogin = 0;
    QString m_sRoot;
};

// Runs once. The wizard and the creator made here serve all tests, so a test also meets whatever
// state the one before left in them.
void tst_ubocreator::initTestCase()
{
    QVERIFY2(m_https.Start(), qPrintable(m_https.Error()));
    // The download happens in this process, so the server's CA has to be trusted here and not
    // through an environment variable.
    QVERIFY(TestHttps::CHttpsServer::TrustInThisProcess(m_https.CaFile()));
    QVERIFY2(m_db.start(), qPrintable(m_db.lastError()));
    m_path = qgetenv("PATH");
    App()->m_pMainFrame = &m_frame;
    m_frame.m_pBars = &m_frame.output;
    // The two are given to each other: Finish() calls the wizard, which needs the creator for the
    // work, and the creator gets the wizard in turn.
    m_wizard.Init(App(), &m_creator);
    m_creator.Init(App(), &m_wizard);
    // Answers a message box with Ok at once, so that a test does not wait for a click, and keeps
    // its text for the check in failures().
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_boxes << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
}

// Gives each test a fresh folder, settings and preferences. The registry is put into App() before
// the preferences manager is made, and the download address can be set only once the registry
// exists.
void tst_ubocreator::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(UserData()));
    App()->m_sUserData = UserData();
    m_pRegistry = std::make_unique<CTERegistryManager>();
    // The settings go to an INI file in the temporary folder, so the settings of the person
    // running the test are not touched. Outside() leaves this file out of its list.
    m_pRegistry->Init(App(), L"Software\\Tessel\\TesselIDE\\",
                      new QSettings(m_dir->filePath(QStringLiteral("TesselIDE.conf")), QSettings::IniFormat));
    App()->m_pRegistry = m_pRegistry.get();
    m_pPrefs = std::make_unique<TE::SDK::CASManager>(App());
    App()->m_pASManager = m_pPrefs.get();
    m_sRoot = QStringLiteral("/run%1").arg(++m_nRun);
    // The address ends with the run's root and a slash, for example /run2/. The list is then
    // fetched from /run2/download/frameworks2/frameworks.xml, where P() placed it.
    m_pRegistry->SetValue(L"Network", L"DownloadServer", m_https.Url(m_sRoot + QLatin1Char('/')).toStdWString());
    // Drops the routes of the test before. The row "no list" depends on this, as it serves no list
    // and expects the download to fail.
    QVERIFY(m_https.ClearRoutes());
    m_frame.output.posted.clear();
    m_boxes.clear();
}

// Undoes init() in reverse order. Each pointer in App() is cleared before its object goes, so
// nothing can reach a destroyed registry or manager through it. This also runs after a failed
// check, so a changed PATH does not leak into the next test.
void tst_ubocreator::cleanup()
{
    qputenv("PATH", m_path);
    App()->m_pASManager = nullptr;
    m_pPrefs.reset();
    App()->m_pRegistry = nullptr;
    m_pRegistry.reset();
    m_dir.reset();
}

// The preferences are new for each test and may not know the variable yet, so it is added when the
// search finds none.
void tst_ubocreator::SetPhpPreference(const QString &value)
{
    TE::SDK::IPreferenceVariable *php = m_pPrefs->FindVariable(L"PhpExeFile");
    if (!php)
        php = m_pPrefs->AddVariable(L"PhpExeFile");
    php->SetString(value.toStdWString());
}

// Writes the archive to disk, serves its bytes and removes it again. It lies beside the project
// folder, so Outside() would report it if it stayed. When writing fails, nothing is served and the
// result is false.
bool tst_ubocreator::ServeZip(const QString &name, const std::vector<SZipEntry> &entries)
{
    const QString zip = m_dir->filePath(QStringLiteral("made.zip"));
    QFile::remove(zip);
    const bool made = WriteZip(zip, entries) && m_https.Serve(P(QStringLiteral("/download/frameworks2/") + name), Read(zip));
    QFile::remove(zip);
    return made;
}

// The versions here reappear in the edition labels, such as "Ubo 2.0.49 with basic application
// template". The entries carry no sha256; the row "wrong sha256" brings a list of its own.
QByteArray tst_ubocreator::List() const
{
    return "<?xml version=\"1.0\"?>\n<root>\n"
           "  <ubo2b link=\"ubo-basic.zip\" ver=\"2.0.49\"/>\n"
           "  <ubo2a link=\"ubo-advanced.zip\" ver=\"2.0.49\"/>\n"
           "  <ubo link=\"ubo-1.1.18.zip\" ver=\"1.1.18\"/>\n"
           "</root>\n";
}

// Turns the values into the control list a filled wizard would give, lets the wizard create the
// project and returns its answer. Empty means success; otherwise it is the message for the user.
QString tst_ubocreator::Finish(const SApp &values)
{
    QList<QPair<QString, QString>> controls = {
        {"ubover", values.edition},
        {"secret", "k'e\\y<&>"},
        {"dbname", values.database},
        {"dbusname", values.user},
        {"dbpass", values.password},
        {"rootname", values.admin},
        {"rootpass", values.rootPassword.isEmpty() ? m_db.adminPassword() : values.rootPassword},
        {"dbhost", m_db.host()},
        {"dbport", values.port.isNull() ? QString::number(m_db.port()) : values.port},
    };
    // The control is in the result only when it is ticked; without it the creator has to leave the
    // database alone.
    if (values.useDatabase)
        controls.append(qMakePair(QStringLiteral("usedb"), QStringLiteral("Use Database")));
    m_frame.result = QString::fromStdWString(WizardTest::Result(controls));
    // againAfterAFailure() calls this several times in one test, and an old message would be taken
    // for the new answer.
    m_frame.answer.clear();
    // An existing folder is fine for mkpath(), so a second Finish() works on what the first one
    // left.
    QDir().mkpath(Folder(values.folderName));
    const bool created = m_wizard.CreateProject(values.database.toStdWString(), Folder(values.folderName).toStdWString(),
                                                L"http://localhost/app/");
    // Success must come without a message and failure with one. If the two disagree, the returned
    // text matches neither an empty answer nor an expected failure, so the calling test fails and
    // shows both.
    if (created != m_frame.answer.isEmpty())
        return QStringLiteral("created %1 with the answer %2").arg(created).arg(m_frame.answer);
    return m_frame.answer;
}

// Logs in over Qt's own MySQL driver and returns the error text, empty when it worked. Opening
// with the database name shows two things at once: the password is right, and the user may use
// that database.
QString tst_ubocreator::Login(const SApp &values)
{
    QString error;
    const QString name = QStringLiteral("ubo-check-%1").arg(++m_nLogin);
    {
        // The handle must be gone before removeDatabase() below, or Qt warns that the connection
        // is still in use; hence the inner scope.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(m_db.host());
        db.setPort(m_db.port());
        db.setUserName(values.user);
        db.setPassword(values.password);
        db.setDatabaseName(values.database);
        if (!db.open())
            error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

QStringList tst_ubocreator::Outside(const QString &folder) const
{
    QStringList files;
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash after the folder keeps a sibling apart: with the folder "app", a file in
        // "app2" still counts as outside. User data and the settings file are expected to change
        // and are left out.
        if (!path.startsWith(folder + QLatin1Char('/')) && !path.startsWith(UserData())
            && !path.endsWith(QLatin1String("TesselIDE.conf")))
            files << path;
    }
    return files;
}

// The plain good case, checked in most detail: the unpacked tree, both configuration files, the
// login, and what must be gone afterwards.
void tst_ubocreator::basic()
{
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("ubo-basic.zip"), StubRelease(QStringLiteral("2b"))));
    SApp values;
    values.database = QStringLiteral("shop");
    QCOMPARE(Finish(values), QString());

    // The top folder is cut; the archive is gone.
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("/web/index.php")));
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("/vendor/ubosoft/ubo2/BaseUbo.php")));
    QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/ubo-app-basic")));
    QVERIFY(!QFileInfo::exists(UserData() + QStringLiteral("ubotmp.zip")));
    // The list is read from the server only; no copy of it is kept.
    QVERIFY(!QFileInfo::exists(UserData() + QStringLiteral("framework.xml")));

    const QString web = Folder() + QStringLiteral("/config/web.php");
    const QString db = Folder() + QStringLiteral("/config/db.php");
    QCOMPARE(PhpLint(web), QString());
    QCOMPARE(PhpLint(db), QString());
    QCOMPARE(Path(PhpReturns(web), {"components", "request"}).value("cookieValidationKey").toString(),
             QStringLiteral("k'e\\y<&>"));
    const QJsonObject settings = PhpReturns(db);
    QCOMPARE(settings.value("dsn").toString(), QStringLiteral("mysql:host=127.0.0.1;dbname=shop;port=%1").arg(m_db.port()));
    QCOMPARE(settings.value("username").toString(), kUser);
    QCOMPARE(settings.value("password").toString(), kPassword);
    QCOMPARE(settings.value("charset").toString(), QStringLiteral("utf8"));
    // Lines keep their ends; the untouched ones keep their bytes.
    const QByteArray text = Read(db);
    // As many CRLF line ends as in the release's file, so rewriting the values neither converts
    // nor drops one.
    QCOMPARE(text.count("\r\n"), BasicDbConfig().count("\r\n"));
    QVERIFY(text.contains("    'class' => 'ubo\\db\\Connection',\r\n"));
    QVERIFY(text.contains("\t'username' => 'o\\'k\\\\u',\r\n"));

    QCOMPARE(Login(values), QString());
    // The wizard object lives on after Finish, so both passwords must have been cleared from it.
    QVERIFY(m_wizard.GetDBUserPassword().empty());
    QVERIFY(m_wizard.GetDBAdminPassword().empty());
    // No tool runs for the basic template.
    QVERIFY(!m_frame.output.posted.contains(QLatin1String("Command: ")));
    QCOMPARE(Outside(Folder()), QStringList());
}

// The advanced template needs a tool run before its configuration can be edited, so this test
// checks how the tool was started as well as the files.
void tst_ubocreator::advancedRunsInit()
{
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("ubo-advanced.zip"), StubRelease(QStringLiteral("2a"))));
    SApp values;
    values.edition = QStringLiteral("Ubo 2.0.49 with advanced application template");
    values.database = QStringLiteral("adv");
    // The space and the quote in the folder name test that the working directory and the paths
    // reach the tool and the file code unchanged.
    values.folderName = QStringLiteral("my site's app");
    QCOMPARE(Finish(values), QString());

    const QString folder = Folder(values.folderName);
    // The release's stub tool leaves a record of its run: its arguments, its working directory and
    // whether it could read any input.
    const QJsonObject run = QJsonDocument::fromJson(Read(folder + QStringLiteral("/init-run.json"))).object();
    QCOMPARE(run.value("args").toArray().toVariantList(),
             (QVariantList{"--env=Development", "--overwrite=y"}));
    // Both sides are resolved first, since the temporary folder may be reached through a symbolic
    // link and then has two spellings.
    QCOMPARE(QFileInfo(run.value("cwd").toString()).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    // Standard input is closed: a question gets the end of input at once.
    QCOMPARE(run.value("input"), QJsonValue(false));
    QVERIFY2(m_frame.output.posted.contains(QStringLiteral("Command: php init --env=Development --overwrite=y\n")),
             qPrintable(m_frame.output.posted));

    // Here the key and the database live in two files, and the database sits below components.db,
    // while the basic template's db.php returns the settings directly.
    const QString frontend = folder + QStringLiteral("/frontend/config/main-local.php");
    const QString common = folder + QStringLiteral("/common/config/main-local.php");
    QCOMPARE(PhpLint(frontend), QString());
    QCOMPARE(PhpLint(common), QString());
    QCOMPARE(Path(PhpReturns(frontend), {"components", "request"}).value("cookieValidationKey").toString(),
             QStringLiteral("k'e\\y<&>"));
    const QJsonObject db = Path(PhpReturns(common), {"components", "db"});
    QCOMPARE(db.value("dsn").toString(), QStringLiteral("mysql:host=127.0.0.1;dbname=adv;port=%1").arg(m_db.port()));
    QCOMPARE(db.value("username").toString(), kUser);
    QCOMPARE(db.value("password").toString(), kPassword);
    QCOMPARE(db.value("class").toString(), QStringLiteral("ubo\\db\\Connection"));
    QCOMPARE(Login(values), QString());
    QCOMPARE(Outside(folder), QStringList());
}

// Ubo 1 makes the application with its own tool and keeps the database in main.php, in another
// notation, so the entry is replaced as a whole block.
void tst_ubocreator::ubo1RunsWebapp()
{
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("ubo-1.1.18.zip"), StubRelease(QStringLiteral("1"))));
    SApp values;
    values.edition = QStringLiteral("Ubo 1.1.18");
    values.database = QStringLiteral("old_app");
    values.folderName = QStringLiteral("old app");
    QCOMPARE(Finish(values), QString());

    const QString folder = Folder(values.folderName);
    const QJsonObject run = QJsonDocument::fromJson(Read(folder + QStringLiteral("/uboc-run.json"))).object();
    // The tool receives the folder as one argument without quotes, though its name has a space.
    // The quotes belong to the command shown in the output bar.
    QCOMPARE(run.value("args").toArray().toVariantList(), (QVariantList{"webapp", folder}));
    QCOMPARE(QFileInfo(run.value("cwd").toString()).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    // One arg() call fills both places, because QString replaces every occurrence of the same
    // marker.
    QVERIFY2(m_frame.output.posted.contains(QStringLiteral("Command: php '%1/uboc.php' webapp '%1'\n").arg(folder)),
             qPrintable(m_frame.output.posted));

    const QString main = folder + QStringLiteral("/protected/config/main.php");
    QCOMPARE(PhpLint(main), QString());
    const QJsonObject db = Path(PhpReturns(main), {"components", "db"});
    // The port follows the host after a colon here, whereas the Ubo 2 form has a separate port=
    // part.
    QCOMPARE(db.value("connectionString").toString(),
             QStringLiteral("mysql:host=127.0.0.1:%1;dbname=old_app").arg(m_db.port()));
    QCOMPARE(db.value("username").toString(), kUser);
    QCOMPARE(db.value("password").toString(), kPassword);
    QCOMPARE(db.value("charset").toString(), QStringLiteral("utf8"));
    QCOMPARE(db.value("emulatePrepare"), QJsonValue(true));
    // The old entry in a comment, after the one-line comment; the new block right after;
    // the entry commented in the release stays as it was.
    const QByteArray text = Read(main);
    QVERIFY2(text.contains("\t\t/* the database */\n/*\n\t\t'db'=>array(\n\t\t\t'connectionString' => 'sqlite:'"
                           ".dirname(__FILE__).'/../data/testdrive.db',\n\t\t),\n*/\n\t\t'db'=>array(\n"),
             text.constData());
    QVERIFY(text.contains("\t\t/*\n\t\t'db'=>array(\n\t\t\t'connectionString' => 'mysql:host=localhost;dbname=testdrive',\n"
                          "\t\t),\n\t\t*/\n"));
    // Three entries: the one commented out in the release, the old live one now in a comment, and
    // the new one.
    QCOMPARE(text.count("'db'=>array("), 3);
    // No cookie key for Ubo 1.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/config/web.php")));
    QCOMPARE(Login(values), QString());
    QCOMPARE(Outside(folder), QStringList());
}

// The administrator password is wrong on purpose. Had the creator tried to connect, Finish() would
// have failed, so the empty answer shows that the database step was skipped.
void tst_ubocreator::withoutDatabase()
{
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("ubo-basic.zip"), StubRelease(QStringLiteral("2b"))));
    SApp values;
    values.database = QStringLiteral("never_made");
    values.useDatabase = false;
    values.rootPassword = QStringLiteral("not-the-password");
    QCOMPARE(Finish(values), QString());
    QCOMPARE(Path(PhpReturns(Folder() + QStringLiteral("/config/web.php")), {"components", "request"})
                 .value("cookieValidationKey")
                 .toString(),
             QStringLiteral("k'e\\y<&>"));
    // Without a database the file must stay as it was, byte for byte.
    QCOMPARE(Read(Folder() + QStringLiteral("/config/db.php")), BasicDbConfig());
    QString output;
    QVERIFY(m_db.execute(QStringLiteral("SHOW DATABASES LIKE 'never_made'"), &output));
    QVERIFY2(!output.contains(QLatin1String("never_made")), qPrintable(output));
}

void tst_ubocreator::againAfterAFailure()
{
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("ubo-basic.zip"), StubRelease(QStringLiteral("2b"))));
    SApp values;
    values.database = QStringLiteral("again");
    values.rootPassword = QStringLiteral("not-the-password");
    // Compared by its start, because the server's own error text follows.
    QVERIFY(Finish(values).startsWith(kFailure + QStringLiteral("MySQL connection failed:: ")));
    // What the first run unpacked and wrote stays; Finish again runs every step over it.
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("/web/index.php")));
    // Empty makes Finish() use the real administrator password again.
    values.rootPassword.clear();
    QCOMPARE(Finish(values), QString());
    QCOMPARE(Login(values), QString());
    // Once more over the made user and database (the database exists: no failure).
    QCOMPARE(Finish(values), QString());
    // By now the files have been unpacked and edited three times, and php must still read the same
    // values.
    const QJsonObject settings = PhpReturns(Folder() + QStringLiteral("/config/db.php"));
    QCOMPARE(settings.value("username").toString(), kUser);
    QCOMPARE(settings.value("password").toString(), kPassword);
    QCOMPARE(PhpLint(Folder() + QStringLiteral("/config/web.php")), QString());
}

// With no administrator name the creator has to work with the user's own login.
void tst_ubocreator::withoutAdministrator()
{
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("ubo-basic.zip"), StubRelease(QStringLiteral("2b"))));
    // A user that may make its own database, and no administrator login given.
    QVERIFY2(m_db.execute(QStringLiteral("CREATE USER 'self'@'127.0.0.1' IDENTIFIED BY 'own'; "
                                         "GRANT ALL PRIVILEGES ON `own_db`.* TO 'self'@'127.0.0.1';")),
             qPrintable(m_db.lastError()));
    SApp values;
    values.database = QStringLiteral("own_db");
    values.user = QStringLiteral("self");
    values.password = QStringLiteral("own");
    values.admin.clear();
    // Not empty, since Finish() would otherwise fill in the real administrator password.
    values.rootPassword = QStringLiteral("unused");
    QCOMPARE(Finish(values), QString());
    QCOMPARE(Login(values), QString());
    QCOMPARE(PhpReturns(Folder() + QStringLiteral("/config/db.php")).value("username").toString(), QStringLiteral("self"));
}

// Each row holds a text and what it should become. The live entry is put into a comment, whole
// lines at a time, and the new block follows it.
void tst_ubocreator::ubo1Entry_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("result");   // empty: refused
    QTest::newRow("entry on one line") << QByteArray("a\n'db'=>array('x'),\nb\n") << QByteArray("a\n/*\n'db'=>array('x'),\n*/\nNEW\nb\n");
    // The added comment lines and the new block take over the CRLF of the text: "NEW\n" goes in
    // and "NEW\r\n" comes out.
    QTest::newRow("line ends kept") << QByteArray("a\r\n'db'=>array(\r\n),\r\n") << QByteArray("a\r\n/*\r\n'db'=>array(\r\n),\r\n*/\r\nNEW\r\n");
    // An entry that is already in a comment is not live, so there is nothing to replace and the
    // text is refused.
    QTest::newRow("inside a comment") << QByteArray("/*\n'db'=>array(),\n*/\n") << QByteArray();
    QTest::newRow("after a closed comment on its line") << QByteArray("/* x */ 'db'=>array(),\n") << QByteArray("/*\n/* x */ 'db'=>array(),\n*/\nNEW\n");
    // The array's end is never found, so there is no telling where the comment should stop.
    QTest::newRow("never closed") << QByteArray("'db'=>array(\n'x'\n") << QByteArray();
    QTest::newRow("none") << QByteArray("<?php\nreturn array();\n") << QByteArray();
    // The second 'db' is a value and not an entry, so its line passes through unchanged.
    QTest::newRow("a later mention stays") << QByteArray("'db'=>array(),\n'cache'=>array('connectionID'=>'db'),\n")
                                           << QByteArray("/*\n'db'=>array(),\n*/\nNEW\n'cache'=>array('connectionID'=>'db'),\n");
}

void tst_ubocreator::ubo1Entry()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, result);
    // Filled beforehand to show that a refusal leaves the caller's output as it was.
    QByteArray out = "untouched";
    QCOMPARE(CUboProjectCreator::ReplaceUbo1Database(text, QStringLiteral("NEW\n"), out), !result.isEmpty());
    QCOMPARE(out, result.isEmpty() ? QByteArray("untouched") : result);
}

// Each row spoils one thing and leaves the rest in order, so the expected message belongs to that
// step.
void tst_ubocreator::failures_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("archive");   // 0 the release, 1 with "../x", 2 the tool exits 1, 3 no main.php db entry,
                                        // 4 without the configuration files, 5 a folder for db.php
    QTest::addColumn<int>("php");       // 0 on PATH, 1 none at all, 2 a preference that cannot start
    QTest::addColumn<QString>("rootPassword");
    // Empty means that Finish() succeeds. A text ending in ":: " is only the start of the answer,
    // as the server's words follow.
    QTest::addColumn<QString>("expected");

    const QString basic = QStringLiteral("Ubo 2.0.49 with basic application template");
    const QString advanced = QStringLiteral("Ubo 2.0.49 with advanced application template");
    const QString one = QStringLiteral("Ubo 1.1.18");
    // Every trouble with the list or the archive ends in this one message, whether the list is
    // absent, unreadable, without a link, or the archive is refused.
    const QString download = kFailure + QStringLiteral("Cannot download Ubo\n");
    const QByteArray list = List();
    QTest::newRow("no list") << basic << QByteArray() << 0 << 0 << "" << download;
    QTest::newRow("list not XML") << basic << QByteArray("<html>down") << 0 << 0 << "" << download;
    QTest::newRow("entry without link") << basic << QByteArray("<root><ubo2b ver=\"2\"/></root>") << 0 << 0 << ""
                                        << download;
    // The sum has the 64 hex digits of a SHA-256 but does not belong to the archive, which is
    // itself served correctly.
    QTest::newRow("wrong sha256") << basic
                                  << QByteArray("<root><ubo2b link=\"ubo-basic.zip\" sha256=\"" + QByteArray(64, 'a')
                                                + "\"/></root>")
                                  << 0 << 0 << "" << download;
    QTest::newRow("zip with ../x") << basic << list << 1 << 0 << "" << download;
    QTest::newRow("tool exits 1") << advanced << list << 2 << 0 << "" << kFailure + QStringLiteral("Create Application error\n");
    QTest::newRow("no php") << advanced << list << 0 << 1 << ""
                            << kFailure
                                   + QStringLiteral("Cannot find 'php' file\r\nYou must type it in Tools/Preferences/PHP\n");
    QTest::newRow("php cannot start") << one << list << 0 << 2 << ""
                                      << kFailure + QStringLiteral("Create Application error\n");
    // The download and the unpacking work here; the administrator's login is what fails.
    QTest::newRow("refused login") << basic << list << 0 << 0 << "not-the-password"
                                   << kFailure + QStringLiteral("MySQL connection failed:: ");
    QTest::newRow("main.php without db entry") << one << list << 3 << 0 << ""
                                               << kFailure + QStringLiteral("Cannot correct Ubo settings file\n");
    // Not a failure: absent files are passed over, and the user and the database are still made,
    // as the login in failures() shows.
    QTest::newRow("configuration files missing") << basic << list << 4 << 0 << "" << QString();
    // Unlike the row above, something stands at the path of db.php but cannot be read as a file,
    // and that is reported.
    QTest::newRow("configuration file unreadable") << basic << list << 5 << 0 << ""
                                                   << kFailure + QStringLiteral("Cannot correct Ubo settings file\n");
}

// Builds the archive the row asks for, spoils the php setup if told to, runs Finish() and compares
// the answer. Whatever went wrong, nothing may lie outside the project folder afterwards.
void tst_ubocreator::failures()
{
    QFETCH(QString, edition);
    QFETCH(QByteArray, list);
    QFETCH(int, archive);
    QFETCH(int, php);
    QFETCH(QString, rootPassword);
    QFETCH(QString, expected);

    if (!list.isEmpty())
        ServeList(list);
    // Turns the label shown in the wizard into the short code that StubRelease() takes.
    const QString code = QString::fromStdWString(CUboProjectWizard::EditionOfLabel(edition.toStdWString()));
    std::vector<SZipEntry> entries = StubRelease(code, archive == 2 ? 1 : 0);
    // Followed literally from the project folder, app/ubo-app-basic/../../x ends up as x beside
    // app, which the last check looks for.
    if (archive == 1)
        entries.push_back({QStringLiteral("ubo-app-basic/../../x"), "outside", false, 0100644});
    if (archive == 3) {
        for (SZipEntry &entry : entries) {
            if (entry.sName.endsWith(QLatin1String("uboc.php")))
                entry.data.replace(Ubo1MainConfig().toBase64(),
                                   QByteArray("<?php\nreturn array('name'=>'No database');\n").toBase64());
        }
    }
    if (archive == 4) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const SZipEntry &entry) { return entry.sName.contains(QLatin1String("/config/")); }),
                      entries.end());
    }
    if (archive == 5) {
        // A folder where the database configuration should be: there, but no file to read.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const SZipEntry &entry) { return entry.sName.endsWith(QLatin1String("/config/db.php")); }),
                      entries.end());
        Add(entries, QStringLiteral("ubo-app-basic/config/db.php/keep"), "x");
    }
    // The same archive goes under all three names, so it is found whichever link the edition leads
    // to.
    for (const char *name : {"ubo-basic.zip", "ubo-advanced.zip", "ubo-1.1.18.zip"})
        QVERIFY(ServeZip(QLatin1String(name), entries));
    if (php == 1) {
        // The temporary folder holds no php, so a search along PATH finds nothing.
        qputenv("PATH", m_dir->path().toLocal8Bit());
    } else if (php == 2) {
        // A preference is set but names a file that does not exist, so here the start fails and
        // not the search.
        SetPhpPreference(m_dir->filePath(QStringLiteral("no-such-php")));
    }

    SApp values;
    values.edition = edition;
    // MariaDB lives through all rows, so each one gets its own database, such as fail_12 in the
    // twelfth run.
    values.database = QStringLiteral("fail_%1").arg(m_nRun);
    values.rootPassword = rootPassword;
    const QString answer = Finish(values);
    qputenv("PATH", m_path);
    if (expected.endsWith(QLatin1String(":: "))) {
        // Beyond the known start there must be at least one character of the server's text before
        // the closing line break.
        QVERIFY2(answer.startsWith(expected) && answer.size() > expected.size() + 1 && answer.endsWith(QLatin1Char('\n')),
                 qPrintable(answer));
        QVERIFY2(answer.contains(QLatin1String("Access denied")), qPrintable(answer));
    } else {
        QCOMPARE(answer, expected);
    }
    // A command that cannot start is reported in a box of its own, besides the wizard's answer.
    if (php == 2)
        QCOMPARE(m_boxes, QStringList{"Error|Can't execute command"});
    if (archive == 4)
        QCOMPARE(Login(values), QString());
    // A refused main.php must be left as the tool wrote it.
    if (archive == 3)
        QCOMPARE(Read(Folder() + QStringLiteral("/protected/config/main.php")),
                 QByteArray("<?php\nreturn array('name'=>'No database');\n"));
    QCOMPARE(Outside(Folder()), QStringList());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("x"))));
}

// Written out instead of a QTest macro because the test needs CCreatorTestApp, and the application
// has to exist before the test object with its frame, wizard and creator.
int main(int argc, char **argv)
{
    CCreatorTestApp app(argc, argv);
    tst_ubocreator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ubocreator.moc"
