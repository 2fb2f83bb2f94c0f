// A new Tortel application through the wizard's Finish, against real peers: the package
// manager's test installer and its signature from a local HTTPS server with a throw-away
// CA, Debian's composer over an artifact repository built here (no network), a private
// MariaDB for the user and the database, and php-cli running the installer and reading
// the written configuration back. Then the failures, one table, with nothing written
// outside the project and user data folders.

#include "Plugins/Tortel/Components/CakeProjectCreator.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "Plugins/Tortel/Components/CakeProjectWizard.h"
#include "Plugins/Tortel/tests/TortelPackages.h"

#include "App/MainFrame/StatusBar.h"
#include "App/tests/MariaDbServer.h"
#include "Components/TEPreferences/ASManager.h"
#include "Framework/Creator/ComposerProject.h"
#include "Lib/MessageBox.h"
#include "PluginLib/tests/TaskTestHelpers.h"
#include "PluginLib/tests/ComposerCreatorBench.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/ReleaseServerFixture.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace TE::Tortel;
using namespace CreatorTest;
using TortelTest::MakeRepository;

namespace {


const QString kUser = QStringLiteral("o'k\\u");
const QString kPassword = QStringLiteral("p'w\\x$y");
// Every failure answer begins with this text, and the messages in the failures table are what
// follows it.
const QString kFailure = QStringLiteral("Cannot create Tortel project because error:\n");

// php over the written configuration, env() standing in for the framework's: the first
// and the test data source, both salts, as JSON.
const char kReadConfig[] =
    "function env($name, $default = null) { return $default; }\n"
    "$c = require $argv[1];\n"
    "echo json_encode(['default' => $c['Datasources']['default'], 'test' => $c['Datasources']['test'],\n"
    "    'salt' => $c['Security']['salt'], 'session' => $c['Session']['salt']]);\n";

// The values of one pass through the wizard. The defaults describe a run that succeeds, so a test
// sets just the fields that its case is about.
struct SRun
{
    QString version = QStringLiteral("Tortel 4.x");
    QString user = kUser;
    QString password = kPassword;
    QString admin;          // the server's administrator unless set
    QString rootPassword;   // the administrator's unless set
    // Empty stands for the server's real port, so leaving the port field blank needs a mark of its
    // own, "-".
    QString port;           // the server's unless "-" (none)
    QString database = QStringLiteral("tortel_app");
    bool useDatabase = true;
    // The blank and the apostrophe test how the folder is quoted wherever it goes into a command
    // line.
    QString folderName = QStringLiteral("my app's");
};

} // namespace

// The tests share one bench with its HTTPS server and database, and one wizard and creator pair.
// What a test changes in the settings or the package repository is set up afresh by init().
class tst_tortelcreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void tortel4();
    void tortel38FromTheFallback();
    void withoutDatabaseOnlyTheSalt();
    void quotedPhpPreference();
    void failures_data();
    void failures();

private:
    // The installer (and its signature) served at the settings' addresses.
    void ServeInstaller(const QByteArray &installer);
    // Runs the wizard's Finish with the values; the dialog's answer.
    QString Finish(const SRun &run);
    // The project folder lies directly below the server fixture's folder, the same one that
    // Outside() searches.
    QString Folder(const SRun &run) const { return m_server.Path(run.folderName); }
    QJsonObject ReadConfig(const QString &folder);
    // Empty when the user logs in to its database, else the driver's text.
    QString Login(const SRun &run);
    // Files below the run's folder outside the project and the user data.
    QStringList Outside(const QString &project) const;
    void SetPhpPreference(const QString &value);

    // Must stay the first member: the three references below are bound to its parts, and members
    // are initialised in the order of declaration.
    CComposerCreatorBench m_bench;
    CReleaseServer &m_server = m_bench.server;
    MariaDbServer &m_db = m_bench.db;
    WizardTest::CCreatorFrame &m_frame = m_bench.frame;
    // The wizard and the creator refer to each other, which is why they are connected in
    // initTestCase() and not by their constructors.
    CCakeProjectWizard m_wizard;
    CCakeProjectCreator m_creator;
    // The message boxes shown during a test, each kept as "title|text".
    QStringList m_boxes;
};

// The bench has to be started before the wizard and the creator are connected to the application.
// Message boxes are answered with OK by the function set here, since a real one would wait for a
// click, and are recorded in m_boxes.
void tst_tortelcreator::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.Start(&error), qPrintable(error));
    m_wizard.Init(App(), &m_creator);
    m_creator.Init(&m_wizard, App());
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_boxes << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
}

void tst_tortelcreator::cleanupTestCase()
{
    // The answerer refers to this object, so it is taken out before the object goes.
    TE::Base::SetMessageBoxAnswerer({});
    m_bench.Stop();
}

// The addresses and the repository are renewed for each test and each row of the table, because
// some rows redirect the addresses to http, delete a package or replace the repository with one
// that lacks the configuration.
void tst_tortelcreator::init()
{
    QVERIFY(m_bench.Begin());
    m_server.Registry()->SetValue(L"Composer", L"InstallerUrl", W(m_server.Url(QStringLiteral("/installer"))));
    m_server.Registry()->SetValue(L"Composer", L"SignatureUrl", W(m_server.Url(QStringLiteral("/installer.sig"))));
    QVERIFY(MakeRepository(m_bench.ComposerPath(QStringLiteral("repository")), m_bench.ComposerHome()));
    m_boxes.clear();
}

void tst_tortelcreator::cleanup()
{
    m_bench.End();
}

// Whatever installer is passed gets a matching signature. A failing or sleeping installer
// therefore passes the signature check and is really started, and its failure comes from running
// it.
void tst_tortelcreator::ServeInstaller(const QByteArray &installer)
{
    QVERIFY(m_server.Https().Serve(m_server.P(QStringLiteral("/installer")), installer));
    QVERIFY(m_server.Https().Serve(m_server.P(QStringLiteral("/installer.sig")), TortelTest::Signature(installer)));
}

// Puts together the result the wizard's page would give, hands it to the frame and calls
// CreateProject, which works through the whole creation before it returns. The frame's answer is
// then read: empty for success, otherwise the error text.
QString tst_tortelcreator::Finish(const SRun &run)
{
    QList<QPair<QString, QString>> controls{{"cakever", run.version},
                                            {"dbname", run.database},
                                            {"dbusname", run.user},
                                            {"dbpass", run.password},
                                            {"rootname", run.admin.isNull() ? m_db.adminUser() : run.admin},
                                            {"rootpass", run.rootPassword.isNull() ? m_db.adminPassword() : run.rootPassword},
                                            {"dbhost", m_db.host()},
                                            {"dbport", run.port == "-" ? QString() : run.port.isEmpty() ? QString::number(m_db.port()) : run.port},
                                            {"salt", "Salt'\\$<&\"x"}};
    // Without this entry the other database values are still sent, so a run with useDatabase off
    // shows that they are ignored.
    if (run.useDatabase)
        controls.prepend({"usedb", "Use Database"});
    if (run.version.isEmpty())
        controls.removeFirst();
    m_frame.result = Q(WizardTest::Result(controls));
    const QString folder = Folder(run);
    QDir().mkpath(folder);
    // Cleared so that an answer left by an earlier run cannot be taken for this one's.
    m_frame.answer.clear();
    m_wizard.CreateProject(W(run.folderName), W(folder), L"");
    return m_frame.answer;
}

// Loads the file with php itself, so the values compared are those the application would get,
// after all unescaping.
QJsonObject tst_tortelcreator::ReadConfig(const QString &folder)
{
    return PhpJson(QString::fromLatin1(kReadConfig), folder + QStringLiteral("/config/app.php"));
}

QString tst_tortelcreator::Login(const SRun &run)
{
    return m_bench.Login(run.user, run.password, run.database);
}

// Lists stray files: everything below the fixture's folder except the project, the user data and
// the program's own settings file. An empty list means that the run cleaned up after itself.
QStringList tst_tortelcreator::Outside(const QString &project) const
{
    QStringList files;
    // Hidden files have to be asked for, or a leftover whose name begins with a dot would go
    // unnoticed.
    QDirIterator it(m_server.Path(QString()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash after the project folder keeps a neighbour with a longer name, such as app38
        // beside app, in the list.
        if (!path.startsWith(project + QLatin1Char('/')) && !path.startsWith(m_server.UserData())
            && !path.endsWith(QLatin1String("/TesselIDE.conf")))
            files << path;
    }
    return files;
}

// The variable is added if the preferences do not hold it yet, so the helper works on fresh
// preferences too.
void tst_tortelcreator::SetPhpPreference(const QString &value)
{
    TE::SDK::IPreferenceVariable *php = m_bench.prefs->FindVariable(L"PhpExeFile");
    if (!php)
        php = m_bench.prefs->AddVariable(L"PhpExeFile");
    php->SetString(W(value));
}

// The full successful run: the newest release is installed, the first data source and the salt are
// written, and the user and the database exist afterwards.
void tst_tortelcreator::tortel4()
{
    ServeInstaller(TortelTest::Installer());
    SRun run;
    QCOMPARE(Finish(run), QString());
    const QString folder = Folder(run);
    // 4.x was asked for, and 4.1.0 is the release that the repository offers for it.
    QVERIFY2(ReadFile(folder + QStringLiteral("/README.md")).contains("4.1.0"), ReadFile(folder + "/README.md").constData());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/vendor/tortel/tortel/src/Core.php")));
    QVERIFY(ReadFile(folder + QStringLiteral("/README.md")).contains("[Tortel](https://tortel.org) 4.x"));

    const QJsonObject config = ReadConfig(folder);
    const QJsonObject first = config.value("default").toObject();
    QCOMPARE(first.value("host").toString(), m_db.host());
    QCOMPARE(first.value("port").toString(), QString::number(m_db.port()));
    QCOMPARE(first.value("username").toString(), kUser);
    QCOMPARE(first.value("password").toString(), kPassword);
    QCOMPARE(first.value("database").toString(), QStringLiteral("tortel_app"));
    QCOMPARE(first.value("encoding").toString(), QStringLiteral("utf8mb4"));
    // The second data source has the same keys as the first, so a replacement that went through
    // the whole file would change it. It must keep the values from the skeleton.
    QCOMPARE(config.value("test").toObject(),
             (QJsonObject{{"host", "localhost"}, {"username", "my_app"}, {"password", "secret"}, {"database", "test_myapp"}}));
    // The typed salt holds a quote, a backslash, a dollar, markup characters and a double quote,
    // and php must read back exactly that text.
    QCOMPARE(config.value("salt").toString(), QStringLiteral("Salt'\\$<&\"x"));
    // Another 'salt' key further on belongs to the session and must be left alone.
    QCOMPARE(config.value("session").toString(), QStringLiteral("second salt stays"));
    QCOMPARE(PhpLint(folder + QStringLiteral("/config/app.php")), QString());
    // The CR LF rows kept their ends.
    QVERIFY(ReadFile(folder + QStringLiteral("/config/app.php")).startsWith("<?php\r\nreturn [\r\n    'debug'"));

    // An empty text means that the login worked, so the account and the database were made with
    // the same spelling as in the configuration.
    QCOMPARE(Login(run), QString());
    // The downloaded setup script is removed after use, while the composer.phar it produced stays
    // in the user data.
    QVERIFY(!QFileInfo::exists(m_server.UserData() + QStringLiteral("composer-setup.php")));
    QVERIFY(QFileInfo::exists(m_server.UserData() + QStringLiteral("composer.phar")));
    QVERIFY2(m_frame.output.posted.contains(QLatin1String("Creating project")), qPrintable(m_frame.output.posted));
    QVERIFY(m_frame.output.posted.contains(QLatin1String("Installing tortel/app (4.1.0)")));
    // The passwords are not shown.
    QVERIFY(!m_frame.output.posted.contains(kPassword));
    QCOMPARE(Outside(folder), QStringList());
    QCOMPARE(m_boxes, QStringList());
}

// Covers the older edition, the second download address and a blank port field in one run.
void tst_tortelcreator::tortel38FromTheFallback()
{
    // The installer's own address answers 404; the download server has the copy.
    const QByteArray installer = TortelTest::Installer();
    // The signature is still served at its usual address, so the copy from the download server is
    // checked against the same digest.
    QVERIFY(m_server.Https().Serve(m_server.P(QStringLiteral("/installer.sig")), TortelTest::Signature(installer)));
    QVERIFY(m_server.Https().Serve(m_server.P(QStringLiteral("/download/frameworks2/composer-installer")), installer));
    SRun run;
    run.version = QStringLiteral("Tortel 3.8");
    // Leaves the port field blank.
    run.port = QStringLiteral("-");
    run.database = QStringLiteral("tortel38");
    run.folderName = QStringLiteral("app38");
    QCOMPARE(Finish(run), QString());
    const QString folder = Folder(run);
    QVERIFY(ReadFile(folder + QStringLiteral("/README.md")).contains("3.8.2"));
    const QByteArray text = ReadFile(folder + QStringLiteral("/config/app.php"));
    QVERIFY(text.contains("            'host' => '127.0.0.1',\n            /*"));
    // No port entered: the commented line stays, in both data sources.
    QCOMPARE(text.count("            //'port' => 'non_standard_port_number',\n"), 2);
    // As the port line is still a comment, php must see no such key at all.
    QVERIFY(!ReadConfig(folder).value("default").toObject().contains("port"));
    QCOMPARE(ReadConfig(folder).value("default").toObject().value("username").toString(), kUser);
    QCOMPARE(PhpLint(folder + QStringLiteral("/config/app.php")), QString());
    QCOMPARE(Outside(folder), QStringList());
}

// With the database switched off, one line of the configuration changes and nothing is created on
// the server.
void tst_tortelcreator::withoutDatabaseOnlyTheSalt()
{
    ServeInstaller(TortelTest::Installer());
    SRun run;
    run.useDatabase = false;
    // A name that no other test uses, so a database found under it could only come from this run.
    run.database = QStringLiteral("never_made");
    run.folderName = QStringLiteral("plain");
    QCOMPARE(Finish(run), QString());
    // The file is compared as a whole, so every byte outside the salt line has to stay. In the PHP
    // string the quote and the backslash gain a backslash each, while the dollar, the markup
    // characters and the double quote stand as typed. The rewritten line is also indented by
    // twelve blanks instead of eight.
    QByteArray expected = TortelTest::AppConfig();
    expected.replace("        'salt' => env('SECURITY_SALT', '__SALT__'),",
                     "            'salt' => env('SECURITY_SALT', 'Salt\\'\\\\$<&\"x'),");
    QCOMPARE(ReadFile(Folder(run) + QStringLiteral("/config/app.php")), expected);
    // The login must fail, as the database was not made.
    QVERIFY(!Login(run).isEmpty());
}

// A path typed with quotes around it in the preferences must still lead to php.
void tst_tortelcreator::quotedPhpPreference()
{
    ServeInstaller(TortelTest::Installer());
    // The real php has to be looked up before PATH is changed below, since findExecutable searches
    // PATH.
    SetPhpPreference(QStringLiteral("\"") + QStandardPaths::findExecutable(QStringLiteral("php")) + QStringLiteral("\""));
    // Only the preference can find php now.
    qputenv("PATH", "/nonexistent");
    SRun run;
    run.useDatabase = false;
    run.folderName = QStringLiteral("quoted");
    QCOMPARE(Finish(run), QString());
    QVERIFY(QFileInfo::exists(Folder(run) + QStringLiteral("/vendor/tortel/tortel/src/Core.php")));
}

// One row for each situation, which failures() sets up by its name. The message is the part after
// kFailure, empty when the run should succeed, and installerRan tells whether the run gets as far
// as starting the installer.
void tst_tortelcreator::failures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("installerRan");

    // This row and the four after it stop before the installer is started, so they must leave no
    // composer.phar behind.
    QTest::newRow("no php") << "no php" << "Cannot find 'php' file\r\nYou must type it in Tools/Preferences/PHP\n" << false;
    QTest::newRow("404 at both addresses") << "404" << "Cannot download Tortel\n" << false;
    QTest::newRow("wrong signature") << "signature" << "Cannot download Tortel\n" << false;
    QTest::newRow("signature not hex") << "garbled signature" << "Cannot download Tortel\n" << false;
    QTest::newRow("an http address") << "http" << "Cannot download Tortel\n" << false;
    // From here on the download succeeds and the installer is started, so the fault shows up in a
    // later stage.
    QTest::newRow("installer exits 1") << "exit 1" << "Setup Tortel error\n" << true;
    QTest::newRow("installer writes no composer.phar") << "no phar" << "Setup Tortel error\n" << true;
    QTest::newRow("a version the repository lacks") << "no 3.8" << "Setup Tortel error\n" << true;
    QTest::newRow("Stop during a sleeping installer") << "stop" << "Setup Tortel error\n" << true;
    // Here the packages are installed, and it is the settings step that finds nothing to correct.
    QTest::newRow("no config/app.php") << "no config" << "Cannot correct Cake settings file\n" << true;
    // Only the start of the message is given, because the rest is the text of the database driver.
    QTest::newRow("a wrong root password") << "root password" << "MySQL connection failed:: " << true;
    QTest::newRow("an existing database is no error") << "existing" << "" << true;
}

// Begins with a run that would succeed and spoils one thing, depending on the situation. After the
// run it compares the answer and then checks what must hold in every row: no process left, no
// setup script, no stray files, no passwords kept.
void tst_tortelcreator::failures()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    QFETCH(bool, installerRan);

    SRun run;
    run.folderName = QStringLiteral("app");
    // The run's number in the name gives each row a database of its own, so one row's database
    // does not turn up as existing in another.
    run.database = QStringLiteral("db_%1").arg(m_server.Run());
    QByteArray installer = TortelTest::Installer();
    if (situation == "exit 1")
        installer = TortelTest::FailingInstaller();
    else if (situation == "no phar")
        installer = TortelTest::SilentInstaller();
    else if (situation == "stop")
        installer = TortelTest::SleepingInstaller();
    // For "404" nothing is served at all, neither at the installer's address nor at the download
    // server's.
    if (situation != "404")
        ServeInstaller(installer);
    // A well-formed digest, but of other bytes. It has to be served after ServeInstaller(), whose
    // matching signature it replaces.
    if (situation == "signature")
        QVERIFY(m_server.Https().Serve(m_server.P(QStringLiteral("/installer.sig")), TortelTest::Signature("<?php other")));
    if (situation == "garbled signature")
        QVERIFY(m_server.Https().Serve(m_server.P(QStringLiteral("/installer.sig")), "not a digest\n"));
    // Changing just the scheme keeps the host, the port and the path of both addresses.
    if (situation == "http") {
        // Both addresses of the installer plain http, the right digest served.
        const QString url = m_server.Url(QStringLiteral("/installer")).replace(QStringLiteral("https:"), QStringLiteral("http:"));
        m_server.Registry()->SetValue(L"Composer", L"InstallerUrl", W(url));
        QString server = m_server.Url(QStringLiteral("/")).replace(QStringLiteral("https:"), QStringLiteral("http:"));
        m_server.Registry()->SetValue(L"Network", L"DownloadServer", W(server));
        QVERIFY(m_server.Https().Serve(m_server.P(QStringLiteral("/download/frameworks2/composer-installer")), installer));
    }
    if (situation == "no php")
        qputenv("PATH", "/nonexistent");
    if (situation == "no 3.8") {
        // The package is taken out of the repository that init() has just built, so asking for 3.8
        // finds no release.
        QVERIFY(QFile::remove(m_bench.ComposerPath(QStringLiteral("repository/app-3.8.2.zip"))));
        run.version = QStringLiteral("Tortel 3.8");
    }
    // The last argument makes a repository whose application comes without config/app.php.
    if (situation == "no config")
        QVERIFY(MakeRepository(m_bench.ComposerPath(QStringLiteral("repository")), m_bench.ComposerHome(), false));
    if (situation == "root password")
        run.rootPassword = QStringLiteral("wrong");
    // The database is created beforehand by the administrator, and the run must accept it and go
    // on to make the user.
    if (situation == "existing") {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("admin"));
        admin.setHostName(m_db.host());
        admin.setPort(m_db.port());
        admin.setUserName(m_db.adminUser());
        admin.setPassword(m_db.adminPassword());
        QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
        QVERIFY(QSqlQuery(QStringLiteral("CREATE DATABASE `") + run.database + QStringLiteral("`"), admin).isActive());
        admin.close();
        // The handle is emptied before removeDatabase, which warns while a connection is still in
        // use.
        admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    }

    // Stop pressed in the status bar once the installer has said who it is.
    qint64 sleeper = 0;
    QTimer stopper;
    if (situation == "stop") {
        QPushButton *stop = m_bench.status->findChild<QPushButton *>();
        QVERIFY(stop);
        // Fires while Finish() is still at work, so the button is pressed in the middle of the
        // run, as a user would do it.
        connect(&stopper, &QTimer::timeout, this, [&] {
            const QString output = Q(m_creator.GetExecutor().GetOutput());
            // Waiting for the "pid " output makes sure the installer has really started. Stopping
            // earlier would test a different case and leave no process to check for.
            if (!sleeper && m_creator.GetExecutor().IsRunning() && stop->isEnabled() && output.startsWith("pid ")) {
                // From "pid 1234" the four leading characters are dropped, which leaves 1234.
                sleeper = output.mid(4).trimmed().toLongLong();
                stop->click();
            }
        });
        // Polls every 20 milliseconds until Finish() returns.
        stopper.start(20);
    }

    // Kept to show that a missing php is noticed before anything is downloaded.
    const QStringList requestsBefore = m_server.Https().Requests();
    const QString answer = Finish(run);
    stopper.stop();
    // Three ways to compare: no error at all, a beginning followed by the driver's own words, or
    // the exact text.
    if (message.isEmpty())
        QCOMPARE(answer, QString());
    else if (situation == "root password")
        QVERIFY2(answer.startsWith(kFailure + message) && answer.contains(QLatin1String("Access denied")), qPrintable(answer));
    else
        QCOMPARE(answer, kFailure + message);
    if (situation == "no php")
        QCOMPARE(m_server.Https().Requests(), requestsBefore);
    if (situation == "stop") {
        // Zero would mean that Stop was not pressed and the row tested nothing.
        QVERIFY(sleeper > 0);
        // The end of a process can lag behind the answer, so up to ten seconds are allowed for it
        // to disappear.
        QTRY_VERIFY_WITH_TIMEOUT(!TaskTest::ProcessRuns(sleeper), 10000);
    }
    QVERIFY(!m_creator.GetExecutor().IsRunning());
    // The installer ran only when it was the one published.
    QCOMPARE(m_frame.output.posted.contains(QLatin1String("Creating project")), installerRan);
    // Rows in which the installer ran are left out, as a later stage may have failed after
    // composer.phar was written.
    if (!installerRan)
        QVERIFY(!QFileInfo::exists(m_server.UserData() + QStringLiteral("composer.phar")));
    QVERIFY(!QFileInfo::exists(m_server.UserData() + QStringLiteral("composer-setup.php")));
    QCOMPARE(Outside(Folder(run)), QStringList());
    // The database was there before, but the new user must still be able to log in to it.
    if (situation == "existing")
        QCOMPARE(Login(run), QString());
    // The typed passwords went with the run.
    QVERIFY(m_wizard.GetPassword().empty());
    QVERIFY(m_wizard.GetRootPassword().empty());
}

// Written out instead of using a QTEST macro because the test needs CCreatorTestApp as its
// application. That object is created before the test object and outlives it.
int main(int argc, char **argv)
{
    CCreatorTestApp app(argc, argv);
    tst_tortelcreator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tortelcreator.moc"
