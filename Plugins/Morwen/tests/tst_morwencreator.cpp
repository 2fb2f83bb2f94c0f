// A new Morwen project through the wizard's Finish, against real peers: Debian's composer
// over a path repository built here (its own COMPOSER_HOME, the public repository off, no
// network), a private MariaDB for the user and the database, and php-cli reading the
// written configuration back; the package manager's installer and its signature from a
// local HTTPS server when the machine has no package manager. Then the failures, one
// table, each with the whole message and the dialog left open.

#include "PluginLib/tests/CreatorTestApp.h"
#include "Plugins/Morwen/Components/MorwenProjectCreator.h"
#include "Plugins/Morwen/Components/MorwenProjectWizard.h"
#include "Plugins/Morwen/tests/MorwenPackages.h"

#include "PluginLib/TaskExecutor.h"
#include "PluginLib/tests/ComposerCreatorBench.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/TaskTestHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TE::Morwen;
using namespace CreatorTest;

namespace {

const QString kUser = QStringLiteral("o'k\\u");
const QString kPassword = QStringLiteral("p'w\\x$y");
// The start of the message for a failed run; the failure tests append the part that belongs to
// their situation.
const QString kFailure
    = QStringLiteral("Cannot create Morwen project because error:\nCritical error: ");

// php over a database.php, env() and database_path() standing in for the framework's:
// its connections as JSON.
const char kReadConfig[] = "function env($name, $default = null) { return $default; }\n"
                           "function database_path($path) { return $path; }\n"
                           "$c = require $argv[1];\n"
                           "echo json_encode($c['connections']);\n";

// The defaults describe a run that succeeds with database and modules, so each test sets just the
// fields it is about. For the administrator's name and password a null string means the server's
// own, while an empty but non-null one is passed on as typed.
struct SRun
{
    QString user = kUser;
    QString password = kPassword;
    QString admin;        // the server's administrator unless set
    QString rootPassword; // the administrator's unless set
    QString port;         // the server's unless "-" (none)
    QString database = QStringLiteral("morwen_app");
    bool useDatabase = true;
    QStringList modules{QStringLiteral("Cashier"), QStringLiteral("Scout")};
    // Blanks and both kinds of quotes in the path show up a command line that does not quote its
    // arguments properly.
    QString folderName = QStringLiteral("my \"proj' dir");
};

} // namespace

// Each test fills an SRun and passes it to Finish, which turns it into the form result of the fake
// frame and starts the wizard. The wizard and the creator are wired to each other and to the
// executor once, in initTestCase, and are shared by the tests. What a test can see afterwards is
// the dialog's answer, the posted output, the project folder and the database server.
class tst_morwencreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void skeletonModulesAndDatabase();
    void emptyPortAndPasswordKeepTheirLines();
    void withoutDatabaseNoConnection();
    void installerWhenNoPackageManager_data();
    void installerWhenNoPackageManager();
    void failures_data();
    void failures();
    void hangingPackageManagerTimesOut();

private:
    // Runs the wizard's Finish with the values; the dialog's answer (empty: closed).
    QString Finish(const SRun &run);
    QString Folder(const SRun &run) const { return m_server.Path(run.folderName); }
    QJsonObject ReadConfig(const QString &path);
    QString Login(const SRun &run);
    // How many accounts of that user and host the server has.
    int Accounts(const QString &user, const QString &host);
    // PATH holding php alone.
    void OnlyPhpOnPath();

    // The three references below are bound to parts of the bench, so it has to be declared before
    // them.
    CComposerCreatorBench m_bench;
    CReleaseServer &m_server = m_bench.server;
    MariaDbServer &m_db = m_bench.db;
    WizardTest::CCreatorFrame &m_frame = m_bench.frame;
    TE::PluginLib::CTaskExecutor m_executor;
    CMorwenProjectWizard m_wizard;
    CMorwenProjectCreator m_creator;
};

void tst_morwencreator::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.Start(&error), qPrintable(error));
    m_executor.Init(App(), CMorwenProjectCreator::RunTimeoutMsecs);
    // The wizard takes the creator's address before the creator itself is initialised; the two
    // refer to each other, so one of them has to come first.
    m_wizard.Init(App(), &m_creator);
    m_creator.Init(App(), &m_wizard, &m_executor);
}

void tst_morwencreator::cleanupTestCase()
{
    m_bench.Stop();
}

// Qt Test calls this before each test and each data row. The repository is therefore built anew,
// and the one without database.php from the "no config" row does not carry over to what follows.
void tst_morwencreator::init()
{
    QVERIFY(m_bench.Begin());
    QVERIFY(MorwenTest::MakeRepository(m_bench.ComposerPath(QStringLiteral("repository")),
                                       m_bench.ComposerHome()));
}

void tst_morwencreator::cleanup()
{
    m_bench.End();
}

// Plays a user who fills in the wizard and presses Finish. The returned text is empty when the
// dialog closed, otherwise it is the message shown with the dialog still open.
QString tst_morwencreator::Finish(const SRun &run)
{
    QList<QPair<QString, QString>> controls{
        {"dbname", run.database},
        {"dbusname", run.user},
        {"dbpass", run.password},
        {"rootname", run.admin.isNull() ? m_db.adminUser() : run.admin},
        {"rootpass", run.rootPassword.isNull() ? m_db.adminPassword() : run.rootPassword},
        {"dbhost", m_db.host()},
        {"dbport",
         run.port == "-"      ? QString()
         : run.port.isEmpty() ? QString::number(m_db.port())
                              : run.port}};
    // A checkbox counts as ticked by being in the result at all, so without a database the entry
    // is left out, while the other database fields are still sent.
    if (run.useDatabase)
        controls.prepend({"usedb", "Use Database"});
    // "module" is repeated, one entry per ticked box, in the order of the list; the "unknown
    // module" failure relies on that order.
    for (const QString &module : run.modules)
        controls.append({"module", module});
    m_frame.result = Q(WizardTest::Result(controls));
    const QString folder = Folder(run);
    // The folder exists before the wizard starts. For "not empty" it is already there with its
    // file, and mkpath leaves that untouched.
    QDir().mkpath(folder);
    // The frame is shared between runs, so an old answer must not be taken for the one of this
    // run.
    m_frame.answer.clear();
    const bool created = m_wizard.Start(W(run.folderName), W(folder), L"");
    // True exactly when the dialog closed on the result.
    if (created != m_frame.answer.isEmpty())
        return QStringLiteral("<Start answered %1 for \"%2\">").arg(created).arg(m_frame.answer);
    return m_frame.answer;
}

// With env() replaced by one that returns its default, the values are the literals in the file, so
// a change the creator made there shows directly.
QJsonObject tst_morwencreator::ReadConfig(const QString &path)
{
    return PhpJson(QString::fromLatin1(kReadConfig), path);
}

// Empty when the new user can open the run's database, otherwise the reason why not.
QString tst_morwencreator::Login(const SRun &run)
{
    return m_bench.Login(run.user, run.password, run.database);
}

int tst_morwencreator::Accounts(const QString &user, const QString &host)
{
    // Stays -1 when the connection or the query fails, so such a failure cannot pass for the
    // expected count of 0.
    int count = -1;
    {
        // The handle and the query live in inner blocks, so both are gone when removeDatabase
        // drops the connection by name.
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("accounts"));
        db.setHostName(m_db.host());
        db.setPort(m_db.port());
        db.setUserName(m_db.adminUser());
        db.setPassword(m_db.adminPassword());
        if (db.open()) {
            QSqlQuery query(db);
            // Bound values carry the quote and the backslash of the user name without any escaping
            // here.
            query.prepare(
                QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ? AND Host = ?"));
            query.addBindValue(user);
            query.addBindValue(host);
            if (query.exec() && query.next())
                count = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("accounts"));
    return count;
}

void tst_morwencreator::OnlyPhpOnPath()
{
    const QString bin = m_server.Path(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    // php is looked up on the old PATH, so the link has to be made before PATH is replaced.
    QVERIFY(QFile::link(QStandardPaths::findExecutable(QStringLiteral("php")),
                        bin + QStringLiteral("/php")));
    qputenv("PATH", QFile::encodeName(bin));
    // Confirms the condition the caller depends on: with composer still to be found, the installer
    // would not be needed.
    QVERIFY(QStandardPaths::findExecutable(QStringLiteral("composer")).isEmpty());
}

// The full successful run with the SRun defaults. It is checked from several sides: the files
// composer installed, the configuration both as PHP values and byte by byte, the database account,
// and what was posted to the output.
void tst_morwencreator::skeletonModulesAndDatabase()
{
    SRun run;
    QCOMPARE(Finish(run), QString());
    const QString folder = Folder(run);
    QCOMPARE(ReadFile(folder + QStringLiteral("/README.md")),
             QByteArray("# The Morwen skeleton\n"));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/vendor/morwen/cashier/src/Cashier.php")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/vendor/morwen/scout/src/Scout.php")));
    const QJsonObject manifest
        = QJsonDocument::fromJson(ReadFile(folder + QStringLiteral("/composer.json"))).object();
    // QJsonObject gives its keys sorted, so the comparison does not depend on the order in which
    // the modules were required.
    QCOMPARE(manifest.value("require").toObject().keys(),
             (QStringList{"morwen/cashier", "morwen/scout"}));

    const QString path = folder + QStringLiteral("/config/database.php");
    const QJsonObject config = ReadConfig(path);
    QCOMPARE(config.value("mysql").toObject().value("host").toString(), m_db.host());
    QCOMPARE(config.value("mysql").toObject().value("port").toString(),
             QString::number(m_db.port()));
    QCOMPARE(config.value("mysql").toObject().value("database").toString(),
             QStringLiteral("morwen_app"));
    QCOMPARE(config.value("mysql").toObject().value("username").toString(), kUser);
    QCOMPARE(config.value("mysql").toObject().value("password").toString(), kPassword);
    QCOMPARE(config.value("mysql").toObject().value("charset").toString(),
             QStringLiteral("utf8mb4"));
    // The other connections are as the skeleton wrote them.
    QVERIFY(
        WriteFileAt(m_server.Path(QStringLiteral("original.php")), MorwenTest::DatabaseConfig()));
    // The untouched configuration goes through the same PHP reader, so the three other connections
    // are compared as values, whatever their defaults are.
    const QJsonObject original = ReadConfig(m_server.Path(QStringLiteral("original.php")));
    for (const char *other : {"sqlite", "pgsql", "sqlsrv"})
        QCOMPARE(config.value(other).toObject(), original.value(other).toObject());
    QCOMPARE(PhpLint(path), QString());
    // Only the five lines changed, and the CR LF rows kept their ends.
    QByteArray expected = MorwenTest::DatabaseConfig();
    // Other connections use the same env() texts, so each search starts at the mysql block and
    // takes the first match after it.
    const int mysql = expected.indexOf("'mysql' => [");
    const auto replace = [&](const QByteArray &from, const QByteArray &to) {
        const int at = expected.indexOf(from, mysql);
        QVERIFY(at > 0);
        expected.replace(at, from.size(), to);
    };
    // The host has no replacement here, so the byte comparison holds only while the host line
    // written is the same as the skeleton's.
    replace("env('DB_PORT', '3306')", "env('DB_PORT', '" + QByteArray::number(m_db.port()) + "')");
    replace("env('DB_DATABASE', 'forge')", "env('DB_DATABASE', 'morwen_app')");
    replace("env('DB_USERNAME', 'forge')", "env('DB_USERNAME', 'o\\'k\\\\u')");
    // Read without the C++ escapes, p'w\x$y is written as p\'w\\x$y.
    replace("env('DB_PASSWORD', '')", "env('DB_PASSWORD', 'p\\'w\\\\x$y')");
    QCOMPARE(ReadFile(path), expected);

    QCOMPARE(Login(run), QString());
    // The account belongs to the host of the server and not to "%", which would admit the user
    // from any host.
    QCOMPARE(Accounts(kUser, m_db.host()), 1);
    QCOMPARE(Accounts(kUser, QStringLiteral("%")), 0);
    const QString posted = m_frame.output.posted;
    QVERIFY2(posted.contains(QLatin1String("Creating project")), qPrintable(posted));
    QVERIFY(posted.contains(QLatin1String("Done.")));
    // The output is shown to the user, so neither the new password nor the administrator's may
    // turn up in it.
    QVERIFY(!posted.contains(kPassword));
    QVERIFY(!posted.contains(m_db.adminPassword()));
    // The machine's package manager did the work: no installer, no archive.
    QVERIFY(!QFileInfo::exists(m_server.UserData() + QStringLiteral("composer-setup.php")));
    QVERIFY(!QFileInfo::exists(m_server.UserData() + QStringLiteral("composer.phar")));
    // No request reached the local server, so neither the installer nor its signature was asked
    // for.
    QVERIFY(m_server.Https().Requests().isEmpty());
    // The typed passwords went with the run.
    QVERIFY(m_wizard.GetPassword().empty());
    QVERIFY(m_wizard.GetRootPassword().empty());
}

void tst_morwencreator::emptyPortAndPasswordKeepTheirLines()
{
    SRun run;
    // "-" makes Finish send an empty port field; a port left empty in SRun would be replaced by
    // the server's.
    run.port = QStringLiteral("-");
    // Clearing is enough here: the new user's password has no fallback in Finish and is sent
    // empty.
    run.password.clear();
    run.user = QStringLiteral("nopass");
    run.database = QStringLiteral("morwen_nopass");
    run.modules.clear();
    run.folderName = QStringLiteral("nopass");
    QCOMPARE(Finish(run), QString());
    const QString path = Folder(run) + QStringLiteral("/config/database.php");
    QByteArray expected = MorwenTest::DatabaseConfig();
    const int mysql = expected.indexOf("'mysql' => [");
    // 27 is the length of env('DB_DATABASE', 'forge'), and the DB_USERNAME text below is equally
    // long. The first replacement changes the length of the file, but only after the start of the
    // mysql block, so that index stays valid for the second search.
    expected.replace(expected.indexOf("env('DB_DATABASE', 'forge')", mysql),
                     27,
                     "env('DB_DATABASE', 'morwen_nopass')");
    expected.replace(
        expected.indexOf("env('DB_USERNAME', 'forge')", mysql), 27, "env('DB_USERNAME', 'nopass')");
    // The port and password lines, and every later connection, as they were.
    QCOMPARE(ReadFile(path), expected);
    QCOMPARE(Login(run), QString());
    // No module was ticked, so composer has nothing to put under vendor/morwen.
    QVERIFY(!QFileInfo::exists(Folder(run) + QStringLiteral("/vendor/morwen")));
}

void tst_morwencreator::withoutDatabaseNoConnection()
{
    SRun run;
    run.useDatabase = false;
    run.database = QStringLiteral("never_made");
    // The form still carries this password, so a connection attempted despite the missing checkbox
    // would fail the run.
    run.rootPassword = QStringLiteral("wrong, and never tried");
    run.modules = QStringList{QStringLiteral("Scout")};
    // The trailing slash checks that a folder given with its separator works as well.
    run.folderName = QStringLiteral("plain/");
    QCOMPARE(Finish(run), QString());
    QCOMPARE(ReadFile(Folder(run) + QStringLiteral("/config/database.php")),
             MorwenTest::DatabaseConfig());
    QVERIFY(QFileInfo::exists(Folder(run) + QStringLiteral("/vendor/morwen/scout/src/Scout.php")));
    // The login asks for a database that no test creates, so it fails even if an earlier test left
    // the user on the server.
    QVERIFY(!Login(run).isEmpty());
}

void tst_morwencreator::installerWhenNoPackageManager_data()
{
    QTest::addColumn<bool>("goodSignature");
    QTest::newRow("published signature") << true;
    QTest::newRow("wrong signature") << false;
}

// With php alone on PATH the creator has to fetch the installer, check it against its signature
// and run it. Both rows serve the same installer; the second serves a signature made from other
// bytes, and the run must then stop before a project is begun.
void tst_morwencreator::installerWhenNoPackageManager()
{
    QFETCH(bool, goodSignature);
    const QByteArray installer = ComposerTest::Installer();
    QVERIFY(m_server.Https().Serve(m_server.P(QStringLiteral("/installer")), installer));
    QVERIFY(m_server.Https().Serve(
        m_server.P(QStringLiteral("/installer.sig")),
        ComposerTest::Signature(goodSignature ? installer : QByteArray("<?php other"))));
    // These two settings lead the download to the local server, so they have to be set before
    // Finish.
    m_server.Registry()->SetValue(
        L"Composer", L"InstallerUrl", W(m_server.Url(QStringLiteral("/installer"))));
    m_server.Registry()->SetValue(
        L"Composer", L"SignatureUrl", W(m_server.Url(QStringLiteral("/installer.sig"))));
    OnlyPhpOnPath();
    SRun run;
    run.useDatabase = false;
    run.modules = QStringList{QStringLiteral("Cashier")};
    run.folderName = QStringLiteral("from installer");
    const QString answer = Finish(run);
    const QString folder = Folder(run);
    if (goodSignature) {
        QCOMPARE(answer, QString());
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/config/database.php")));
        QVERIFY(
            QFileInfo::exists(folder + QStringLiteral("/vendor/morwen/cashier/src/Cashier.php")));
        // This line comes from the installer's own output and shows that the installer really ran.
        QVERIFY(m_frame.output.posted.contains(
            QLatin1String("All settings correct for using Composer")));
    } else {
        QCOMPARE(answer, kFailure + QStringLiteral("Cannot download Morwen\n"));
        QVERIFY(!m_frame.output.posted.contains(QLatin1String("Creating project")));
        // Hidden entries are listed too, so a leftover dot file would also fail the row.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }
    // Neither the installer nor the archive it made is left.
    QVERIFY(!QFileInfo::exists(m_server.UserData() + QStringLiteral("composer-setup.php")));
    QVERIFY(!QFileInfo::exists(m_server.UserData() + QStringLiteral("composer.phar")));
}

void tst_morwencreator::failures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message"); // after the prefix; empty: success

    QTest::newRow("no php")
        << "no php"
        << "Cannot find 'php' file\r\nYou must type it in Tools/Preferences/PHP\n";
    QTest::newRow("folder not empty") << "not empty"
                                      << "Setup Morwen error\n";
    QTest::newRow("unknown module") << "unknown module"
                                    << "Setup Module X error\n";
    // For the two connection failures only the start of the message is fixed, as the rest is the
    // text of the database client or server.
    QTest::newRow("wrong root password") << "root password"
                                         << "MySQL connection failed:: ";
    QTest::newRow("dead database server") << "dead server"
                                          << "MySQL connection failed:: ";
    // A database that already exists is no failure: the run goes on and the user gets access to
    // it.
    QTest::newRow("existing database") << "existing"
                                       << "";
    QTest::newRow("no database.php") << "no config"
                                     << "Can't correct database.php: can't open file.\n";
}

// The situation is prepared first, then one Finish is run, and the answer is compared in one of
// three ways: success for an empty message, a prefix for MySQL errors, the whole text for the
// others. The checks at the end hold for each row.
void tst_morwencreator::failures()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    SRun run;
    run.folderName = QStringLiteral("failing ") + situation;
    // replace() changes the string in place, hence the copy. "root password" gives
    // morwen_root_password, and "existing" gives morwen_existing, the name used in the CREATE
    // DATABASE below.
    run.database = QStringLiteral("morwen_")
                   + QString(situation).replace(QLatin1Char(' '), QLatin1Char('_'));
    run.modules.clear();
    const QString folder = Folder(run);
    if (situation == "no php")
        qputenv("PATH", "/nonexistent");
    if (situation == "not empty")
        QVERIFY(WriteFileAt(folder + QStringLiteral("/notes.txt"), QByteArray("kept\n")));
    // The unknown module stands before a good one, so the checks below can tell that the run
    // stopped at the first failure.
    if (situation == "unknown module")
        run.modules = QStringList{QStringLiteral("X"), QStringLiteral("Cashier")};
    if (situation == "root password")
        run.rootPassword = QStringLiteral("wrong");
    // Listening once makes the system hand out a free port; after close() nothing answers there,
    // so the connection is refused.
    if (situation == "dead server") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        run.port = QString::number(closed.serverPort());
        closed.close();
    }
    if (situation == "existing")
        QVERIFY(m_db.execute(QStringLiteral("CREATE DATABASE `morwen_existing`")));
    // Builds the repository again over the one from init, this time with a skeleton that has no
    // database.php.
    if (situation == "no config")
        QVERIFY(MorwenTest::MakeRepository(
            m_bench.ComposerPath(QStringLiteral("repository")), m_bench.ComposerHome(), false));

    const QString answer = Finish(run);
    if (message.isEmpty()) {
        QCOMPARE(answer, QString());
        QCOMPARE(Login(run), QString());
    } else if (message.startsWith(QLatin1String("MySQL"))) {
        // At least two characters must follow the prefix, so a message that ends in a mere line
        // break, without the reason, does not pass.
        QVERIFY2(answer.startsWith(kFailure + message)
                     && answer.size() > (kFailure + message).size() + 1,
                 qPrintable(answer));
        // Tells a refusal by a running server from a server that could not be reached.
        if (situation == "root password")
            QVERIFY2(answer.contains(QLatin1String("Access denied")), qPrintable(answer));
    } else {
        QCOMPARE(answer, kFailure + message);
    }
    if (situation == "not empty")
        QCOMPARE(ReadFile(folder + QStringLiteral("/notes.txt")), QByteArray("kept\n"));
    if (situation == "unknown module") {
        // The skeleton stays; the module after the failed one was not installed.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/config/database.php")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/vendor/morwen/cashier")));
        // The package name in the output shows that the module was really tried and not dropped
        // beforehand.
        QVERIFY(m_frame.output.posted.contains(QLatin1String("morwen/X")));
    }
    if (situation == "no php")
        QVERIFY(!m_frame.output.posted.contains(QLatin1String("Creating project")));
    // Whatever went wrong, the executor has to be idle again and the typed passwords gone from the
    // wizard, or the next run would start from leftovers.
    QVERIFY(!m_executor.IsRunning());
    QVERIFY(!m_frame.output.posted.contains(kPassword));
    QVERIFY(m_wizard.GetPassword().empty());
    QVERIFY(m_wizard.GetRootPassword().empty());
}

void tst_morwencreator::hangingPackageManagerTimesOut()
{
    // The "Path" setting names the package manager: one that hangs after saying who it is.
    const QString script = m_server.Path(QStringLiteral("hanging composer.php"));
    // The script prints its process id and flushes it before the long sleep, because the test
    // needs the id from the output after the process was stopped.
    QVERIFY(WriteFileAt(
        script, QByteArray("<?php\necho 'pid ' . getmypid() . \"\\n\";\nflush();\nsleep(600);\n")));
    m_server.Registry()->SetValue(L"Composer", L"Path", W(script));
    // An executor of its own with a limit of 3000 ms keeps the test short; the shared one has the
    // creator's full time limit.
    TE::PluginLib::CTaskExecutor executor;
    executor.Init(App(), 3000);
    m_creator.Init(App(), &m_wizard, &executor);
    SRun run;
    run.useDatabase = false;
    run.folderName = QStringLiteral("hanging");
    const QString answer = Finish(run);
    // The shared executor goes back in before the first check. A failed check returns at once, and
    // the creator would otherwise keep the address of a local object that is gone.
    m_creator.Init(App(), &m_wizard, &m_executor);
    QCOMPARE(
        answer,
        kFailure
            + QStringLiteral(
                "Setup Morwen error: the package manager did not end in time and was stopped\n"));
    // From "pid 1234" and a line break, the part after the first blank, trimmed, gives 1234. Any
    // other output converts to 0 and fails the next check.
    const qint64 pid = Q(executor.GetOutput()).section(QLatin1Char(' '), 1).trimmed().toLongLong();
    QVERIFY2(pid > 0, qPrintable(Q(executor.GetOutput())));
    // The script would sleep for 600 seconds, so its process being gone within ten means that it
    // was stopped and did not end by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!TaskTest::ProcessRuns(pid), 10000);
    QVERIFY(!executor.IsRunning());
    // The folder is as it was.
    QCOMPARE(QDir(Folder(run)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// The application object is built before the fixture and destroyed after it, so the fixture's
// members have it for their whole life.
int main(int argc, char **argv)
{
    CCreatorTestApp app(argc, argv);
    tst_morwencreator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_morwencreator.moc"
