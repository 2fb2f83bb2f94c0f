// A new Shopvale store through the wizard's Finish, against real peers: the frameworks
// list and a release archive made here from a local HTTPS server with a throw-away CA, a
// private MariaDB for the user and the database, and php-cli running the release's
// "bin/shopvale", which records its arguments and working folder and exits as the test
// asks. Also the messages of every failure, one table, and that no process and no
// password stay behind.

#include "Plugins/Shopvale/Components/ShopvaleProjectCreator.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "Plugins/Shopvale/Components/ShopvaleProjectWizard.h"

#include "App/MainFrame/StatusBar.h"
#include "App/tests/MariaDbServer.h"
#include "Components/TEPreferences/ASManager.h"
#include "Lib/MessageBox.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/ReleaseServerFixture.h"
#include "PluginLib/tests/TaskTestHelpers.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace TE::Shopvale;
using namespace CreatorTest;
using namespace TaskTest;
using namespace WizardTest;

namespace {


// Both passwords hold characters that a shell, a quoted argument or an SQL string could alter: a
// double quote and a space here, and an apostrophe, a space and shell signs in the
// administrator's. A value that reaches the installer unchanged has passed through all of those
// steps whole.
const QString kUserPassword = QStringLiteral("p\"w d");
const QString kAdminPassword = QStringLiteral("s3cr'et $&<x");
// The complete answer, final line break included. messages() compares it exactly, so any change of
// wording in the creator has to be made here too.
const QString kDownload
    = QStringLiteral("Cannot create Shopvale project because error\nCritical error: Cannot download Shopvale\n");
const QString kSetup = QStringLiteral("Cannot create Shopvale project because error\nCritical error: Setup Shopvale error\n");

// How the release's installer behaves.
enum class EInstaller { Exit0, Exit1, Hang };

} // namespace

// One object serves the whole run: the HTTPS server, the database server, the wizard and the
// creator live as long as it does, while init() renews the run's folder, the executor and the
// recorded output before each test row. Data that stays in the database server is therefore kept
// apart by the run number in the database names.
class tst_shopvalecreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls init() and cleanup() around each data row, not once for each test function, and
    // cleanup() also runs after a row that failed.
    void init();
    void cleanup();

    void installs_data();
    void installs();
    void existingDatabaseAccepted();
    void messages_data();
    void messages();

private:
    // The answers of the wizard's page that differ between tests. Finish() adds the fixed ones,
    // such as the administrator's names and the database host.
    struct SStore
    {
        // Has no default: a test names its own database, because the server keeps databases from
        // one row to the next.
        QString database;
        QString user = QStringLiteral("sv_user");
        QString password = kUserPassword;
        // While this is empty Finish() also ignores rootPassword, so a test that wants a wrong
        // password must set the login as well.
        QString root;         // empty: the server's administrator
        QString rootPassword;
        QString prefix = QStringLiteral("sv_");
        QString url = QStringLiteral("http://localhost/o'neil shop/?a=1&b=\"2\"");
    };
    // Runs the wizard to its Finish with the store's values; the dialog's answer.
    QString Finish(const SStore &store);
    // The release with its installer, served at path.
    bool ServeRelease(const QString &path, EInstaller installer);
    // The installer must stay the first entry, because messages() removes the first one to make a
    // release without it.
    std::vector<SZipEntry> Release(EInstaller installer) const;
    // The shopvale entry comes second, so the creator must pick it by its name and not by its
    // position. The link is relative: the archive is expected below /download/frameworks2/, where
    // the tests serve it.
    QByteArray List(const QByteArray &attributes = QByteArray()) const
    {
        return "<?xml version=\"1.0\"?>\n<root>\n  <kesmic40 link=\"k.zip\" ver=\"4\"/>\n"
               "  <shopvale link=\"shopvale-2.4.7.zip\" ver=\"2.4.7\""
               + attributes + "/>\n</root>\n";
    }
    QString Folder() const { return m_server.Path(QStringLiteral("store")); }
    // m_recorders is a single folder for all rows, so the file name carries the run number to keep
    // a record of an earlier run from counting for this one.
    QString Recorder() const { return m_recorders.filePath(QStringLiteral("run%1.json").arg(m_server.Run())); }
    // Text that is not JSON gives an empty object, so a missing argument list shows up as a failed
    // comparison in installs() and not as a crash.
    QJsonObject Recorded() const { return QJsonDocument::fromJson(ReadFile(Recorder())).object(); }
    // Files below the run's config, data and home folders and its own settings and user
    // data that hold text.
    QStringList FilesHolding(const QByteArray &text) const;
    // The first column of the query's rows. A refused login or a failed query gives its error text
    // as a row, so the caller's comparison fails with the reason in view.
    QStringList Column(const QString &login, const QString &password, const QString &query);
    // The server's accounts as user@host, sorted.
    QStringList Users()
    {
        // Sorted below because the server promises no row order, and the tests compare two of
        // these lists taken before and after a run.
        QStringList users = Column(m_db.adminUser(), m_db.adminPassword(),
                                   QStringLiteral("SELECT CONCAT(User, '@', Host) FROM mysql.user"));
        users.sort();
        return users;
    }

    CReleaseServer m_server;
    // A reference into m_server, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    TestHttps::CHttpsServer &m_https = m_server.Https();
    MariaDbServer m_db;
    QTemporaryDir m_recorders;
    CRecordingOutput m_output;
    // Made in initTestCase() and not with the object, as it needs App(). The Stop button that
    // messages() clicks is looked up in it.
    std::unique_ptr<CTEStatusBar> m_pStatus;
    CTaskFrameOf<CFinishFrame> m_frame;
    std::unique_ptr<TE::PluginLib::CTaskExecutor> m_pExecutor;
    CShopvaleProjectWizard m_wizard;
    CShopvaleProjectCreator m_creator;
    QStringList m_boxes;
    // PATH as it was at the start. A row without an interpreter replaces it for the whole process,
    // and cleanup() puts it back.
    QByteArray m_path;
    // Counts the checking connections, so that each call of Column() gets a connection name of its
    // own.
    int m_nCheck = 0;
};

void tst_shopvalecreator::initTestCase()
{
    // A failed check here makes QtTest skip all the test functions, so a machine without php on
    // its PATH reports that one cause and not a row of unrelated failures.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty(), "php");
    QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
    QVERIFY2(m_db.start(), qPrintable(m_db.lastError()));
    QVERIFY(m_recorders.isValid());
    m_path = qgetenv("PATH");
    m_pStatus = std::make_unique<CTEStatusBar>(App());
    m_frame.m_pOutput = &m_output;
    m_frame.m_pBars = &m_output;
    m_frame.m_pStatus = m_pStatus.get();
    App()->m_pMainFrame = &m_frame;
    // Answers message boxes in place of a user, since a modal box would otherwise hold up the
    // test, and keeps them as "title|text". The tests compare m_boxes, so an unexpected box fails
    // the row.
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_boxes << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
    // The wizard and the creator point at each other. The wizard gets its creator once here, while
    // the creator is set up in init(), because its executor is new for each row.
    m_wizard.Init(App(), &m_creator);
}

void tst_shopvalecreator::init()
{
    // Must come first: the store folder, the user data and the registry used below belong to the
    // run that this starts.
    QVERIFY(m_server.Begin(App()));
    QVERIFY(QDir().mkpath(Folder()));
    App()->m_sUserData = m_server.UserData();
    App()->m_pRegistry = m_server.Registry();
    m_output.Clear();
    m_boxes.clear();
    m_pExecutor = std::make_unique<TE::PluginLib::CTaskExecutor>();
    // A limit wide enough for a real download, unpacking and installation. The time-out row of
    // messages() replaces this executor with one of a far shorter limit.
    m_pExecutor->Init(App(), 120000);
    // The creator works with the executor passed here, so whoever replaces m_pExecutor must call
    // this again, as messages() does.
    m_creator.Init(App(), &m_wizard, m_pExecutor.get());
}

void tst_shopvalecreator::cleanup()
{
    // Done here and not at the end of the test, because a failed check returns from the test
    // function at once.
    qputenv("PATH", m_path);
    m_pExecutor.reset();
    // The registry comes from m_server, so the application lets go of it before the run ends.
    App()->m_pRegistry = nullptr;
    m_server.End();
}

std::vector<SZipEntry> tst_shopvalecreator::Release(EInstaller installer) const
{
    // The record is written before anything else the script does. It therefore exists even when
    // the installer hangs or fails, and messages() takes its appearance as the sign that the
    // installer is running. The path stands in a single-quoted PHP string, so it must hold no
    // apostrophe.
    QByteArray script = "#!/usr/bin/env php\n<?php\n"
                        "file_put_contents('" + Recorder().toUtf8() + "', json_encode(['argv' => $argv, 'cwd' => getcwd()]));\n"
                        "echo \"Shopvale installer: starting\\n\";\n";
    // Sleeps five minutes, far longer than the short executor limit of the time-out row, so the
    // process can only end in time if the creator ends it.
    if (installer == EInstaller::Hang)
        script += "sleep(300);\n";
    script += "echo \"Shopvale installer: done\\n\";\n";
    // The failing installer also writes to the error stream. The exit code is what tells the two
    // apart: 1 leads to the setup message, 0 to a created store.
    script += installer == EInstaller::Exit1 ? "fwrite(STDERR, \"SQLSTATE: refused\\n\");\nexit(1);\n" : "exit(0);\n";
    // The modes are Unix file modes in octal, with 0100000 for a regular file: 0100755 makes the
    // installer executable, 0100644 leaves the others as plain files.
    return {
        {QStringLiteral("bin/shopvale"), script, false, 0100755},
        {QStringLiteral("app/code/Shopvale/Core/Module.php"), "<?php\nnamespace Shopvale\\Core;\n", false, 0100644},
        {QStringLiteral("pub/index.php"), "<?php\necho 'store';\n", false, 0100644},
        {QStringLiteral("composer.json"), "{\"name\": \"shopvale/store\"}\n", false, 0100644},
    };
}

bool tst_shopvalecreator::ServeRelease(const QString &path, EInstaller installer)
{
    return m_server.ServeZip(path, Release(installer));
}

QString tst_shopvalecreator::Finish(const SStore &store)
{
    // The keys are the names of the page's controls. Several values carry quotes, dollar,
    // ampersand and angle brackets on purpose, and installs() expects them back letter by letter.
    const QList<QPair<QString, QString>> controls = {
        {"dbname", store.database},
        {"dbusname", store.user},
        {"dbpass", store.password},
        {"rootname", store.root.isEmpty() ? m_db.adminUser() : store.root},
        {"rootpass", store.root.isEmpty() ? m_db.adminPassword() : store.rootPassword},
        {"dbhost", m_db.host()},
        {"dbport", QString::number(m_db.port())},
        {"tabprefix", store.prefix},
        {"adminlogin", "chief admin"},
        {"adminpass", kAdminPassword},
        {"adminmail", "chief@example.org"},
        {"firstname", "Ann \"A\" $HOME"},
        {"lastname", "O'Neil & <Co>"},
        {"projecturl", store.url},
    };
    m_frame.result = QString::fromStdWString(Result(controls));
    // The frame outlives the rows and init() does not clear it, so a message left by an earlier
    // row would be taken for this one's.
    m_frame.answer.clear();
    const bool created = m_wizard.CreateProject(L"store", Folder().toStdWString(), L"http://localhost/store/");
    // Success must come with no message and failure with one. If they disagree the result is a
    // text that equals neither, for example "created 0 with the answer " for a silent failure, so
    // the caller's comparison fails.
    if (created != m_frame.answer.isEmpty())
        return QStringLiteral("created %1 with the answer %2").arg(created).arg(m_frame.answer);
    return m_frame.answer;
}

QStringList tst_shopvalecreator::FilesHolding(const QByteArray &text) const
{
    // The settings are a single file and the others are folders, which is why the loop below
    // treats the two kinds apart.
    QStringList roots{m_server.Path(QStringLiteral("TesselIDE.conf")), m_server.UserData()};
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"})
        roots << qEnvironmentVariable(variable);
    QStringList found;
    for (const QString &root : roots) {
        // An unset variable gives an empty root, which names no folder to search.
        if (root.isEmpty())
            continue;
        if (QFileInfo(root).isFile()) {
            if (ReadFile(root).contains(text))
                found << root;
            continue;
        }
        // Hidden entries are included because settings and data below the home folder usually sit
        // in folders whose names begin with a dot.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (ReadFile(path).contains(text))
                found << path;
        }
    }
    return found;
}

QStringList tst_shopvalecreator::Column(const QString &login, const QString &password, const QString &query)
{
    QStringList rows;
    // Qt keeps connections in a table by name, and using a name again would replace the earlier
    // connection.
    const QString name = QStringLiteral("shopvale-check-%1").arg(++m_nCheck);
    {
        // The connection and the query live in a block of their own. Qt wants no QSqlDatabase or
        // QSqlQuery left on a connection when removeDatabase() is called, otherwise it warns that
        // the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(m_db.host());
        db.setPort(m_db.port());
        db.setUserName(login);
        db.setPassword(password);
        if (!db.open()) {
            rows << QStringLiteral("login failed: ") + db.lastError().text();
        } else {
            QSqlQuery q(db);
            // After a failed query next() returns false, so the error text stays the only row.
            if (!q.exec(query))
                rows << QStringLiteral("query failed: ") + q.lastError().text();
            while (q.next())
                rows << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

void tst_shopvalecreator::installs_data()
{
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("url");
    QTest::newRow("every option") << true << kUserPassword << "sv_" << "http://localhost/o'neil shop/?a=1&b=\"2\"";
    // Empty answers must leave their options out of the command altogether, not pass them without
    // a value.
    QTest::newRow("no password, prefix or address") << true << "" << "" << "";
    // Serves no list at all, so the creator has to fall back on the copy in the user data and the
    // archive address given there.
    QTest::newRow("from the saved list") << false << kUserPassword << "" << "https://shop.example/";
}

void tst_shopvalecreator::installs()
{
    QFETCH(bool, fresh);
    QFETCH(QString, password);
    QFETCH(QString, prefix);
    QFETCH(QString, url);
    // The address that the relative link of List() must lead to.
    QString archive = QStringLiteral("/download/frameworks2/shopvale-2.4.7.zip");
    if (fresh) {
        QVERIFY(m_server.ServeList(List()));
    } else {
        archive = QStringLiteral("/backup/shopvale.zip");
        // The saved entry has both a link that nothing serves and a full backup address. The check
        // of the archive requests below then shows that the backup address was the one used.
        QVERIFY(WriteFile(m_server.UserData() + QStringLiteral("framework.xml"),
                          "<root>\n<shopvale link=\"nowhere.zip\" bkurl=\"" + m_server.Url(archive).toUtf8() + "\"/>\n</root>\n"));
    }
    QVERIFY(ServeRelease(archive, EInstaller::Exit0));
    // Taken before the run, so that a process left behind by the creator shows as a difference at
    // the end.
    const QList<qint64> children = RunningChildren();

    SStore store;
    // The run number keeps both names new on the shared database server, so the user and the
    // database found later must have been made by this run.
    store.database = QStringLiteral("shop_%1").arg(m_server.Run());
    store.user = QStringLiteral("sv_user%1").arg(m_server.Run());
    store.password = password;
    store.prefix = prefix;
    store.url = url;
    QCOMPARE(Finish(store), QString());
    // Compares the whole list, so a second attempt or a request to another address fails as well
    // as a missing one.
    QCOMPARE(m_server.ArchiveRequests(), QStringList{m_server.P(archive)});

    // The installer got every answer whole, in its order, in the store folder.
    const QJsonObject recorded = Recorded();
    // PHP puts the script's path first in its argument list, just as it was given on the command
    // line. It is relative, which works because the process starts in the store folder. The first
    // name shows that no shell was at work: it arrives as one argument, with its quotes and $HOME
    // unexpanded.
    QStringList expected{"bin/shopvale",
                         "setup:install",
                         "--admin-firstname=Ann \"A\" $HOME",
                         "--admin-lastname=O'Neil & <Co>",
                         "--admin-email=chief@example.org",
                         "--admin-user=chief admin",
                         "--admin-password=" + kAdminPassword,
                         "--use-rewrites=0",
                         "--db-name=" + store.database,
                         "--db-user=" + store.user};
    if (!password.isEmpty())
        expected << "--db-password=" + password;
    if (!prefix.isEmpty())
        expected << "--db-prefix=" + prefix;
    expected << "--db-host=127.0.0.1";
    if (!url.isEmpty())
        expected << "--base-url=" + url;
    QStringList argv;
    for (const QJsonValue &value : recorded.value(QStringLiteral("argv")).toArray())
        argv << value.toString();
    QCOMPARE(argv, expected);
    // Both sides are resolved to their real paths, since the working folder that PHP reports may
    // differ in spelling when the temporary folder is reached through a symbolic link.
    QCOMPARE(QFileInfo(recorded.value(QStringLiteral("cwd")).toString()).canonicalFilePath(),
             QFileInfo(Folder()).canonicalFilePath());

    // Unpacked as it is, the archive gone, the list kept.
    QVERIFY(QFileInfo(Folder() + QStringLiteral("/bin/shopvale")).isFile());
    QCOMPARE(ReadFile(Folder() + QStringLiteral("/pub/index.php")), QByteArray("<?php\necho 'store';\n"));
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("/app/code/Shopvale/Core/Module.php")));
    // The temporary archive lies in the user data, not in the store, so it has to be looked for
    // there.
    QVERIFY(!QFileInfo::exists(m_server.UserData() + QStringLiteral("shopvale-cetmp.zip")));
    if (fresh)
        QCOMPARE(ReadFile(m_server.UserData() + QStringLiteral("framework.xml")), List());

    // The user logs in to its database.
    QCOMPARE(Column(store.user, password, QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE "
                                                         "SCHEMA_NAME = '%1'").arg(store.database)),
             QStringList{store.database});
    // The first four letters are enough, so utf8, utf8mb3 and utf8mb4 all pass. With no row
    // value(0) gives an empty string, and the comparison fails without reading past the end of the
    // list.
    QCOMPARE(Column(store.user, password, QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                                                         "WHERE SCHEMA_NAME = '%1'").arg(store.database)).value(0).left(4),
             QStringLiteral("utf8"));

    // The output: the step, the command with both passwords masked, the installer's lines.
    const QString all = m_output.All();
    QVERIFY2(all.contains(QLatin1String("Creating project")), qPrintable(all));
    QVERIFY2(all.contains(QLatin1String("bin/shopvale setup:install")), qPrintable(all));
    // One mask for the administrator's password, which is always set, and another for the user's
    // when there is one: the row without a password expects 1, the others 2.
    QCOMPARE(all.count(QStringLiteral("****")), password.isEmpty() ? 1 : 2);
    QVERIFY(all.contains(QLatin1String("Shopvale installer: done\n")));
    QVERIFY(m_output.shown.contains(QStringLiteral("output/0")) || m_output.shown.contains(QStringLiteral("output/1")));
    QVERIFY2(!all.contains(kAdminPassword), qPrintable(all));
    // Looks for the part before the space as well, which would still be found if the password had
    // been split or its later characters escaped.
    QVERIFY(!all.contains(QLatin1String("s3cr'et")));
    // Every text contains the empty string, so this check would fail for the row without a
    // password.
    if (!password.isEmpty())
        QVERIFY2(!all.contains(password), qPrintable(all));
    QCOMPARE(FilesHolding("s3cr'et"), QStringList());
    QCOMPARE(FilesHolding(kUserPassword.toUtf8()), QStringList());
    // The typed passwords are gone with the run.
    QVERIFY(m_wizard.GetDBUserPassword().empty());
    QVERIFY(m_wizard.GetAdminPassword().empty());
    QCOMPARE(RunningChildren(), children);
    QCOMPARE(m_boxes, QStringList());
}

void tst_shopvalecreator::existingDatabaseAccepted()
{
    QVERIFY(m_server.ServeList(List()));
    QVERIFY(ServeRelease(QStringLiteral("/download/frameworks2/shopvale-2.4.7.zip"), EInstaller::Exit0));
    // The table is the proof that the database was kept: had it been dropped and made anew, the
    // count below would give a "query failed" row and not "0".
    QVERIFY(m_db.execute(QStringLiteral("CREATE DATABASE shop_there; CREATE TABLE shop_there.keep (n int);")));
    SStore store;
    store.database = QStringLiteral("shop_there");
    QCOMPARE(Finish(store), QString());
    QVERIFY(QFileInfo::exists(Recorder()));
    QCOMPARE(Column(store.user, store.password, QStringLiteral("SELECT COUNT(*) FROM shop_there.keep")), QStringList{"0"});
    // With no root login the store's own user makes the database.
    QVERIFY(QFile::remove(Recorder()));
    // Calls the wizard directly because Finish() would fill in the administrator for an empty root
    // login. The user's account already exists from the first creation, with rights on this
    // database.
    m_frame.result = QString::fromStdWString(Result({{"dbname", "shop_there"}, {"dbusname", store.user}, {"dbpass", store.password},
                                                     {"dbhost", m_db.host()}, {"dbport", QString::number(m_db.port())},
                                                     {"adminlogin", "a"}, {"adminpass", "1234567"}, {"firstname", "F"},
                                                     {"lastname", "L"}}));
    // Without a root login no account may be added, so the list before and after must be the same.
    const QStringList users = Users();
    QVERIFY(m_wizard.CreateProject(L"store", Folder().toStdWString(), L""));
    QCOMPARE(m_frame.answer, QString());
    QVERIFY(QFileInfo::exists(Recorder()));
    QCOMPARE(Users(), users);
}

void tst_shopvalecreator::messages_data()
{
    // list: served fresh; saved: the user data's copy ("@/" the server's root); archive:
    // 0 the release, 1 with "../x", 2 truncated, 3 none; installer; root: "refused" a login
    // that may not grant, "wrong" a wrong password, "stop" Stop pressed while the
    // installer runs, "noexec" an interpreter that cannot start; php: false with no
    // interpreter.
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<int>("archive");
    QTest::addColumn<int>("installer");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("php");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("unpacked");
    QTest::addColumn<bool>("databaseWork");

    const int exit0 = int(EInstaller::Exit0);
    // The link leads to /download/frameworks2/s.zip, one of the two addresses at which messages()
    // serves the archive.
    const QByteArray list = "<root><shopvale link=\"s.zip\" ver=\"2\"/></root>";
    QTest::newRow("no PHP interpreter")
        << list << QByteArray() << 0 << exit0 << "" << false
        << "Cannot create Shopvale project because error\nCritical error: Cannot find 'php' file\r\n"
           "You must type it in Tools/Preferences/PHP\n"
        << false << false;
    // The download failures below share one message, so the cause is told apart by the row's name
    // alone.
    QTest::newRow("no list, no saved list") << QByteArray() << QByteArray() << 0 << exit0 << "" << true << kDownload << false << false;
    QTest::newRow("list not XML") << QByteArray("<html>maintenance") << QByteArray() << 0 << exit0 << "" << true << kDownload
                                  << false << false;
    QTest::newRow("no shopvale entry") << QByteArray("<root><kesmic40 link=\"s.zip\"/></root>") << QByteArray() << 0 << exit0
                                       << "" << true << kDownload << false << false;
    QTest::newRow("entry ../x") << list << QByteArray() << 1 << exit0 << "" << true << kDownload << false << false;
    QTest::newRow("truncated zip") << list << QByteArray() << 2 << exit0 << "" << true << kDownload << false << false;
    QTest::newRow("nothing served") << list << QByteArray() << 3 << exit0 << "" << true << kDownload << false << false;
    // Has the length of a real SHA-256 digest in hexadecimal, 64 digits, so it is a well-formed
    // value that does not match the archive.
    QTest::newRow("wrong sha256") << QByteArray("<root><shopvale link=\"s.zip\" sha256=\"" + QByteArray(64, 'a') + "\"/></root>")
                                  << QByteArray() << 0 << exit0 << "" << true << kDownload << false << false;
    // "http-link" is a mark that messages() replaces, because the server's address belongs to the
    // run, and QtTest calls this function before init() has begun one.
    QTest::newRow("http backup address") << QByteArray() << QByteArray("<root><shopvale bkurl=\"http-link\"/></root>") << 0
                                         << exit0 << "" << true << kDownload << false << false;
    QTest::newRow("dead server") << QByteArray() << QByteArray("<root><shopvale bkurl=\"https://127.0.0.1:1/s.zip\"/></root>")
                                 << 0 << exit0 << "" << true << kDownload << false << false;
    // From here on the archive is unpacked. The last column tells whether the store's database
    // must exist afterwards: it does when the installer fails, as the database is made first.
    QTest::newRow("installer exits 1") << list << QByteArray() << 0 << int(EInstaller::Exit1) << "" << true << kSetup << true
                                       << true;
    QTest::newRow("installer past the time-out") << list << QByteArray() << 0 << int(EInstaller::Hang) << "" << true << kSetup
                                                 << true << true;
    QTest::newRow("installer stopped") << list << QByteArray() << 0 << int(EInstaller::Hang) << "stop" << true << kSetup << true
                                       << true;
    QTest::newRow("interpreter that cannot start") << list << QByteArray() << 0 << exit0 << "noexec" << true << kSetup << true
                                                   << true;
    // The -1 matches no EInstaller value. It makes messages() take the script out of the release.
    QTest::newRow("installer missing from the release") << list << QByteArray() << 0 << -1 << "" << true << kSetup << true << true;
    // An expected text that ends in ":: " is just the beginning of the answer. The database
    // server's own words follow it, and messages() checks them separately.
    QTest::newRow("grant refused for the host and for any host")
        << list << QByteArray() << 0 << exit0 << "refused" << true
        << "Cannot create Shopvale project because error\nCritical error: Grant error:: " << true << false;
    QTest::newRow("wrong root password")
        << list << QByteArray() << 0 << exit0 << "wrong" << true
        << "Cannot create Shopvale project because error\nCritical error: MySQL connection failed:: " << true << false;
}

void tst_shopvalecreator::messages()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, saved);
    QFETCH(int, archive);
    QFETCH(int, installer);
    QFETCH(QString, root);
    QFETCH(bool, php);
    QFETCH(QString, expected);
    QFETCH(bool, unpacked);
    QFETCH(bool, databaseWork);

    if (!list.isEmpty())
        QVERIFY(m_server.ServeList(list));
    // Turns the mark into the address of /s.zip with http: in place of https:. The archive is
    // served there over HTTPS, so the scheme is the one thing wrong with the address.
    saved.replace("http-link", m_server.Url(QStringLiteral("/s.zip")).replace(QStringLiteral("https:"), QStringLiteral("http:")).toUtf8());
    if (!saved.isEmpty())
        QVERIFY(WriteFile(m_server.UserData() + QStringLiteral("framework.xml"), saved));
    // A negative number must not be cast to the enumeration. The release is built with the
    // ordinary installer, which is then removed as the first entry.
    std::vector<SZipEntry> entries = Release(installer < 0 ? EInstaller::Exit0 : EInstaller(installer));
    // No installer in the release: php cannot open the script, says so and fails.
    if (installer < 0)
        entries.erase(entries.begin());
    // Unpacked as named, this entry would land beside the store folder, at the run's "x", which is
    // checked for after the run.
    if (archive == 1)
        entries.push_back({QStringLiteral("../x"), "outside", false, 0100644});
    // Served both where the list's link leads and at the backup address, so in the rows with a bad
    // list the archive itself is not what is missing.
    for (const QString &path : {QStringLiteral("/download/frameworks2/s.zip"), QStringLiteral("/s.zip")}) {
        if (archive == 3)
            break;
        QVERIFY(m_server.ServeZip(path, entries));
        if (archive == 2) {
            // ServeZip() has to come first, as it makes the file that is halved here. A zip keeps
            // its directory at the end, so the first half has lost it: of 1000 bytes, 500 are
            // served.
            const QByteArray zip = ReadFile(m_server.MadeZip());
            QVERIFY(m_https.Serve(m_server.P(path), zip.left(zip.size() / 2)));
        }
    }
    // Names a folder without an interpreter, so the search for php finds nothing.
    if (!php)
        qputenv("PATH", m_server.Path(QStringLiteral("nothing")).toUtf8());
    // The interpreter of the preference is a file that cannot be run.
    TE::SDK::CASManager preferences(App());
    if (root == QLatin1String("noexec")) {
        QVERIFY(WriteFile(m_server.Path(QStringLiteral("php-not-runnable")), "not a program\n"));
        preferences.AddVariable(L"PhpExeFile")->SetString(m_server.Path(QStringLiteral("php-not-runnable")).toStdWString());
        App()->m_pASManager = &preferences;
    }
    // A short limit makes the time-out row end soon. The "stop" row keeps the long one, so that
    // the click and not the limit ends the installer. The creator is set up again to work with the
    // new executor.
    if (installer == int(EInstaller::Hang) && root != QLatin1String("stop")) {
        m_pExecutor = std::make_unique<TE::PluginLib::CTaskExecutor>();
        m_pExecutor->Init(App(), 3000);
        m_creator.Init(App(), &m_wizard, m_pExecutor.get());
    }
    SStore store;
    store.database = QStringLiteral("shop_msg_%1").arg(m_server.Run());
    if (root == QLatin1String("refused")) {
        // May make accounts and read them, may not grant on the store's database; the
        // store's user exists at any host, so the second grant is tried too.
        QVERIFY(m_db.execute(QStringLiteral("CREATE USER IF NOT EXISTS 'weak'@'127.0.0.1' IDENTIFIED BY 'weakpw';"
                                            " GRANT CREATE USER ON *.* TO 'weak'@'127.0.0.1';"
                                            " GRANT SELECT ON mysql.user TO 'weak'@'127.0.0.1';"
                                            " GRANT SELECT ON mysql.global_priv TO 'weak'@'127.0.0.1';"
                                            " CREATE USER IF NOT EXISTS 'sv_any'@'%' IDENTIFIED BY 'anypw';")));
        store.root = QStringLiteral("weak");
        store.rootPassword = QStringLiteral("weakpw");
        store.user = QStringLiteral("sv_any");
    } else if (root == QLatin1String("wrong")) {
        // The login must be set although it is the administrator's, since Finish() takes the right
        // password when it is empty.
        store.root = m_db.adminUser();
        store.rootPassword = QStringLiteral("not-the-password");
    }
    bool clicked = false;
    QTimer stopper;
    if (root == QLatin1String("stop")) {
        QPushButton *stop = m_pStatus->findChild<QPushButton *>();
        QVERIFY(stop);
        // Fires in the event loop that runs while Finish() waits. It clicks once, and not before
        // the record exists, so the installer is stopped and not the download. The button is
        // captured by value because its variable ends with this block, while the handler runs
        // later.
        connect(&stopper, &QTimer::timeout, this, [&, stop] {
            if (!clicked && m_pExecutor->IsRunning() && stop->isEnabled() && QFileInfo::exists(Recorder())) {
                clicked = true;
                stop->click();
            }
        });
        stopper.start(20);
    }
    const QList<qint64> children = RunningChildren();
    const int before = m_server.ArchiveRequests().size();
    // Read after the accounts of the "refused" row have been made, so those belong to the starting
    // state.
    const QStringList users = Users();

    const QString answer = Finish(store);
    stopper.stop();
    // Cleared before the first check, because a failed check returns and would leave the
    // application pointing at a local object.
    App()->m_pASManager = nullptr;
    // Exactly one box is expected when the interpreter is missing or cannot be started. The other
    // failures are told in the answer alone.
    QCOMPARE(m_boxes, root == QLatin1String("noexec") || !php ? QStringList{"Error|Can't execute command"} : QStringList());
    QVERIFY2(answer.startsWith(expected), qPrintable(answer));
    // The server's wording is not fixed here beyond "Access denied" and the closing line break.
    // The other answers must match to the letter.
    if (expected.endsWith(QLatin1String(":: ")))
        QVERIFY2(answer.contains(QLatin1String("Access denied")) && answer.endsWith(QLatin1Char('\n')), qPrintable(answer));
    else
        QCOMPARE(answer, expected);
    QCOMPARE(clicked, root == QLatin1String("stop"));
    // The interpreter is looked for before the download, so its absence must not cost a request.
    if (!php)
        QCOMPARE(m_server.ArchiveRequests().size(), before);
    QCOMPARE(QFileInfo::exists(Folder() + QStringLiteral("/pub/index.php")), unpacked);
    QVERIFY(!QFileInfo::exists(m_server.Path(QStringLiteral("x"))));
    // The step is announced once the release is unpacked, so a failed download must leave no such
    // line.
    QCOMPARE(m_output.All().contains(QLatin1String("Creating project")), unpacked);
    // No database work after a failed download; the database made before the installer.
    const QStringList schemata = Column(m_db.adminUser(), m_db.adminPassword(),
                                        QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'")
                                            .arg(store.database));
    QCOMPARE(schemata, databaseWork ? QStringList{store.database} : QStringList());
    // After unpacking the creator may already have added the store's user, so the accounts are
    // compared just for the failed downloads.
    if (!unpacked)
        QCOMPARE(Users(), users);
    // Nothing of the installer keeps running; no password shown or kept.
    QTRY_COMPARE_WITH_TIMEOUT(RunningChildren(), children, 10000);
    QVERIFY(!m_output.All().contains(QLatin1String("s3cr'et")));
    QCOMPARE(FilesHolding("s3cr'et"), QStringList());
    if (root == QLatin1String("refused"))
        QVERIFY(m_db.execute(QStringLiteral("DROP USER 'sv_any'@'%'; DROP USER IF EXISTS 'sv_any'@'127.0.0.1';")));
}

int main(int argc, char **argv)
{
    // Declared before the test object so that it is also destroyed after it: the test owns a
    // status bar, and a widget needs a living application.
    CCreatorTestApp app(argc, argv);
    tst_shopvalecreator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shopvalecreator.moc"
