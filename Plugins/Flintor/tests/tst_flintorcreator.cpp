// A new Flintor application through the wizard's Finish, against real peers: the
// frameworks list and release archives (zips made here) from a local HTTPS server with a
// throw-away CA, a private MariaDB for the user and the database, and php-cli reading
// back every file written. Also the messages of every failure, one table, and the
// database settings rules on their own.

#include "Plugins/Flintor/Components/CIProjectCreator.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "Plugins/Flintor/Components/CIProjectWizard.h"
#include "Plugins/Flintor/tests/FlintorReleases.h"

#include "App/tests/MariaDbServer.h"
#include "App/tests/TestApp.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/ReleaseServerFixture.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TE::Flintor;
using namespace CreatorTest;
using namespace WizardTest;

namespace {



// The quote, backslash and dollar in these values break any PHP or SQL string written without
// escaping. The prefix ends in a backslash, which, left single, would escape the closing quote of
// its PHP string.
const QString kUser = QStringLiteral("o'k\\u");
const QString kPassword = QStringLiteral("p'w\\x$y");
const QString kPrefix = QStringLiteral("fl_'\\");
const QString kBaseUrl = QStringLiteral("http://127.0.0.1/a'b\\$c\"/");

// The links are bare file names; creates() expects them to be requested below
// /download/frameworks2/.
const char kList[] = "<?xml version=\"1.0\"?>\n<root>\n"
                     "  <flintor link=\"flintor-3.1.11.zip\" ver=\"3.1.11\"/>\n"
                     "  <flintor4 link=\"flintor-4.1.1.zip\" ver=\"4.1.1\"/>\n"
                     "</root>\n";

} // namespace

// Drives the wizard and the creator together as the program does. The release server and MariaDB
// are started once for the whole class, while the folders are set up for each data row, so
// anything a row leaves in MariaDB is still there for the next one.
class tst_flintorcreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void creates_data();
    void creates();
    void withoutDatabase();
    void databaseRules_data();
    void databaseRules();
    void messages_data();
    void messages();

private:
    // What differs between runs; Finish() fills in the rest from the constants above. An empty
    // rootPassword stands for the administrator's real one, so only a row that wants a refused
    // login sets it.
    struct SApp
    {
        int edition = 3;
        bool useDb = true;
        bool port = true;
        QString database;
        QString rootPassword;
    };
    // Runs the wizard to its Finish with those values; the dialog's answer.
    QString Finish(const SApp &app);
    QString P(const QString &path) const { return m_server.P(path); }
    // QVERIFY leaves the function it stands in with a plain return, so this one has to be void,
    // while ServeZip() hands its result to the caller to check.
    void ServeList(const QByteArray &list) { QVERIFY(m_server.ServeList(list)); }
    bool ServeZip(const QString &path, const std::vector<SZipEntry> &entries) { return m_server.ServeZip(path, entries); }
    QString Folder() const { return m_server.Path(QStringLiteral("app")); }
    QString UserData() const { return m_server.UserData(); }
    QStringList ArchiveRequests() const { return m_server.ArchiveRequests(); }
    // The first column of the query's rows, run as the administrator.
    QStringList Column(const QString &query);

    CReleaseServer m_server;
    // Refers into m_server, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    TestHttps::CHttpsServer &m_https = m_server.Https();
    MariaDbServer m_db;
    CFinishFrame m_frame;
    CCIProjectWizard m_wizard;
    CCIProjectCreator m_creator;
};

// Runs once. The wizard and the creator each receive the other's address, which holds for all
// tests because both are members of this object.
void tst_flintorcreator::initTestCase()
{
    QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
    QVERIFY2(m_db.start(), qPrintable(m_db.lastError()));
    App()->m_pMainFrame = &m_frame;
    m_wizard.Init(App(), &m_creator);
    m_creator.Init(App(), &m_wizard);
}

// Runs before every data row. Begin() comes first because the folder, the user data path and the
// registry handed to the application are all asked of m_server after it.
void tst_flintorcreator::init()
{
    QVERIFY(m_server.Begin(App()));
    QVERIFY(QDir().mkpath(Folder()));
    App()->m_sUserData = UserData();
    App()->m_pRegistry = m_server.Registry();
}

// Runs after every row, failed ones too. The application lets go of the registry before the server
// ends the run, so it never keeps a pointer to something already taken down.
void tst_flintorcreator::cleanup()
{
    App()->m_pRegistry = nullptr;
    m_server.End();
}

// Returns an empty string for a project created without a message, or the message shown when
// creation failed. Tests compare this one string and so check the result and the dialog at once.
QString tst_flintorcreator::Finish(const SApp &app)
{
    QList<QPair<QString, QString>> controls = {
        {"ver", app.edition == 4 ? QStringLiteral("Flintor 4.1.1") : QStringLiteral("Flintor 3.1.11")},
        {"dbname", app.database},
        {"dbusname", kUser},
        {"dbpass", kPassword},
        {"rootname", m_db.adminUser()},
        {"rootpass", app.rootPassword.isEmpty() ? m_db.adminPassword() : app.rootPassword},
        {"dbhost", m_db.host()},
        {"dbport", app.port ? QString::number(m_db.port()) : QString()},
        {"tabprefix", kPrefix},
        {"projecturl", kBaseUrl},
    };
    // The control's presence is what switches the database on, since its value is empty; leaving
    // it out is how withoutDatabase() turns it off.
    if (app.useDb)
        controls.prepend({"usedb", ""});
    m_frame.result = Q(Result(controls));
    m_frame.answer.clear();
    // The address passed here differs from projecturl on the page. creates() expects kBaseUrl in
    // config.php, so the typed address has to win over this one.
    const bool created = m_wizard.CreateProject(L"app", W(Folder()), L"http://localhost/app/");
    // Success must come with no message and failure with one. Created with a message, or not
    // created in silence, gives a text that matches no expected value, so the test fails and shows
    // both halves.
    if (created != m_frame.answer.isEmpty())
        return QStringLiteral("created %1 with the answer %2").arg(created).arg(m_frame.answer);
    return m_frame.answer;
}

// Gives one item for each non-empty line of output. A failed query becomes a single item with the
// error, so a comparison fails with the reason in view instead of looking like a result without
// rows.
QStringList tst_flintorcreator::Column(const QString &query)
{
    QString output;
    if (!m_db.execute(query, &output))
        return {QStringLiteral("query failed: ") + m_db.lastError()};
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// fresh tells whether the server offers a list. Without one, the creator has to fall back on the
// framework.xml saved in the user data folder. archive is the one path that may then be requested.
void tst_flintorcreator::creates_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QByteArray>("shippedHost");
    QTest::newRow("3") << 3 << true << "/download/frameworks2/flintor-3.1.11.zip" << QByteArray("localhost");
    QTest::newRow("4") << 4 << true << "/download/frameworks2/flintor-4.1.1.zip" << QByteArray("localhost");
    QTest::newRow("4 from the saved list") << 4 << false << "/backup/f4.zip" << QByteArray("localhost");
    // A host other than localhost counts as set on purpose by the release, so the typed host must
    // not replace it.
    QTest::newRow("3, another host shipped") << 3 << true << "/download/frameworks2/flintor-3.1.11.zip"
                                             << QByteArray("db.example.org");
}

void tst_flintorcreator::creates()
{
    QFETCH(int, edition);
    QFETCH(bool, fresh);
    QFETCH(QString, archive);
    QFETCH(QByteArray, shippedHost);
    // The saved entry has a link that leads nowhere and a bkurl that works. As exactly one archive
    // request is allowed below, the creator must go straight to bkurl without trying the link
    // first.
    if (fresh)
        ServeList(kList);
    else
        QVERIFY(WriteFile(UserData() + QStringLiteral("framework.xml"),
                          "<root>\n<flintor4 link=\"nowhere.zip\" bkurl=\"" + m_https.Url(P(archive)).toUtf8() + "\"/>\n</root>\n"));
    QVERIFY(ServeZip(archive, StubRelease(edition, StubAll, shippedHost)));

    SApp app;
    app.edition = edition;
    // MariaDB keeps its databases from row to row, so each run needs a name of its own. The user
    // is the same in every row, so later rows also cover a user who already exists.
    app.database = QStringLiteral("app_%1").arg(m_server.Run());
    QCOMPARE(Finish(app), QString());
    QCOMPARE(ArchiveRequests(), QStringList{P(archive)});

    // The release without its top folder; the archive gone.
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("/index.php")));
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("/system/core/Flintor.php")));
    QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/flintor-%1").arg(edition)));
    QVERIFY(!QFileInfo::exists(UserData() + QStringLiteral("citmp.zip")));
    // A downloaded list is kept byte for byte, as the copy a later run falls back on when the
    // server gives none.
    if (fresh)
        QCOMPARE(ReadFile(UserData() + QStringLiteral("framework.xml")), QByteArray(kList));

    const QString host = shippedHost == "localhost" ? QStringLiteral("127.0.0.1:%1").arg(m_db.port())
                                                     : QString::fromUtf8(shippedHost);
    if (edition == 3) {
        const QString config = Folder() + QStringLiteral("/application/config/config.php");
        QCOMPARE(PhpLint(config), QString());
        // PHP itself evaluates the file, so a wrongly escaped value shows up even where the syntax
        // is valid. The byte comparison after it shows that nothing but this one line changed.
        QCOMPARE(QString::fromUtf8(PhpAfterInclude(config, QStringLiteral("echo $config['base_url'];"))), kBaseUrl);
        QByteArray expected = StubConfig3();
        // In a single-quoted PHP string only the quote and the backslash need escaping: a'b\$c" is
        // written as a\'b\\$c", with the dollar and the double quote left alone.
        expected.replace("$config['base_url'] = '';",
                         "$config['base_url'] = 'http://127.0.0.1/a\\'b\\\\$c\"/';");
        QCOMPARE(ReadFile(config), expected);

        const QString database = Folder() + QStringLiteral("/application/config/database.php");
        QCOMPARE(PhpLint(database), QString());
        const QJsonObject values = PhpJsonAfterInclude(database, QStringLiteral("$db['default']"));
        QCOMPARE(values.value("hostname").toString(), host);
        QCOMPARE(values.value("username").toString(), kUser);
        QCOMPARE(values.value("password").toString(), kPassword);
        QCOMPARE(values.value("database").toString(), app.database);
        QCOMPARE(values.value("dbprefix").toString(), kPrefix);
        QCOMPARE(values.value("dbdriver").toString(), QStringLiteral("mysqli"));
        // Equal counts of line breaks mean that the settings were replaced in place, with no line
        // added or lost.
        QCOMPARE(ReadFile(database).count('\n'), StubDatabase3().count('\n'));
    } else {
        const QString database = Folder() + QStringLiteral("/app/Config/Database.php");
        QCOMPARE(PhpLint(database), QString());
        const QJsonObject values = PhpJsonAfterInclude(database, QStringLiteral("(new Config\\Database)->default"));
        QCOMPARE(values.value("hostname").toString(), host);
        QCOMPARE(values.value("username").toString(), kUser);
        QCOMPARE(values.value("password").toString(), kPassword);
        QCOMPARE(values.value("database").toString(), app.database);
        QCOMPARE(values.value("DBPrefix").toString(), kPrefix);
        // toString() gives an empty string for a JSON number, so this passes only if the port was
        // written as a quoted PHP string.
        QCOMPARE(values.value("port").toString(), QString::number(m_db.port()));
        QCOMPARE(values.value("DBDriver").toString(), QStringLiteral("MySQLi"));
        // Edition 4 has its base URL elsewhere: nothing written there.
        QCOMPARE(ReadFile(Folder() + QStringLiteral("/app/Config/App.php")),
                 QByteArray("<?php\nnamespace Config;\nclass App\n{\n\tpublic $baseURL = 'http://localhost:8080/';\n}\n"));
        QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/application")));
    }

    // The typed user logs in to the database made for it.
    QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = %1 AND Host = '127.0.0.1'")
                        .arg(MariaDbServer::quoted(kUser))),
             QStringList{"1"});
    // value(0) gives an empty string when there is no row, so a missing database fails the check
    // below instead of reading past the end. The prefix utf8 accepts utf8mb3 and utf8mb4 as well.
    const QString charset = Column(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                                                  "WHERE SCHEMA_NAME = '%1'")
                                       .arg(app.database))
                                .value(0);
    QVERIFY2(charset.startsWith(QLatin1String("utf8")), qPrintable(charset));
    {
        // The inner block destroys the query and the connection object before removeDatabase(),
        // which Qt requires: a connection still in use would bring a warning and leave them
        // invalid.
        const QString name = QStringLiteral("flintor-login-%1").arg(m_server.Run());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            db.setHostName(m_db.host());
            db.setPort(m_db.port());
            db.setUserName(kUser);
            db.setPassword(kPassword);
            db.setDatabaseName(app.database);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery query(db);
            // Logging in alone would not show that the user has rights in the database; making a
            // table does.
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE t (n int)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The typed passwords are gone with the run.
    QVERIFY(m_wizard.GetDBUserPassword().empty());
    QVERIFY(m_wizard.GetDBAdminPassword().empty());
}

// A database name is typed all the same, so the missing usedb is the only reason why no database
// is made and database.php keeps its shipped bytes. The base URL is still written, as it does not
// depend on the database.
void tst_flintorcreator::withoutDatabase()
{
    ServeList(kList);
    QVERIFY(ServeZip(QStringLiteral("/download/frameworks2/flintor-3.1.11.zip"), StubRelease(3)));
    SApp app;
    app.useDb = false;
    app.database = QStringLiteral("app_unused");
    QCOMPARE(Finish(app), QString());
    QCOMPARE(QString::fromUtf8(PhpAfterInclude(Folder() + QStringLiteral("/application/config/config.php"),
                                               QStringLiteral("echo $config['base_url'];"))),
             kBaseUrl);
    QCOMPARE(ReadFile(Folder() + QStringLiteral("/application/config/database.php")), StubDatabase3());
    QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'app_unused'")),
             QStringList{"0"});
    QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = %1").arg(MariaDbServer::quoted(kUser + "x"))),
             QStringList{"0"});
}

// Each row pairs a shipped file with the exact bytes wanted after the rewrite. The expected text
// is made from the shipped one by replacing single lines, so every line not named in a row must
// survive unchanged.
void tst_flintorcreator::databaseRules_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QByteArray>("shipped");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray three = StubDatabase3();
    const QByteArray four = StubDatabase4();
    // replace() does nothing when the text is not found, so the first half of each pair must match
    // the stub exactly, tabs included. Otherwise the expected file silently keeps the shipped
    // line.
    const auto with = [](QByteArray text, const QList<QPair<QByteArray, QByteArray>> &lines) {
        for (const auto &line : lines)
            text.replace(line.first, line.second);
        return text;
    };
    // The typed u's becomes u\'s and p\w becomes p\\w in the PHP source. The host is left out here
    // because its result differs from row to row.
    const QList<QPair<QByteArray, QByteArray>> values3 = {{"\t'username' => '',", "\t'username' => 'u\\'s',"},
                                                          {"\t'password' => '',", "\t'password' => 'p\\\\w',"},
                                                          {"\t'database' => '',", "\t'database' => 'd',"},
                                                          {"\t'dbprefix' => '',", "\t'dbprefix' => 'x_',"}};
    QList<QPair<QByteArray, QByteArray>> values4;
    // Edition 4 has the same lines one tab deeper, inside a class, and spells the prefix key
    // DBPrefix. The loop variable is a copy, so values3 stays fit for the rows of edition 3.
    for (auto line : values3) {
        line.first.prepend('\t');
        line.second.prepend('\t');
        line.first.replace("dbprefix", "DBPrefix");
        line.second.replace("dbprefix", "DBPrefix");
        values4 << line;
    }
    QTest::newRow("3, no port") << 3 << "" << three
                                << with(three, values3 + QList<QPair<QByteArray, QByteArray>>{
                                                             {"\t'hostname' => 'localhost',", "\t'hostname' => 'h',"}});
    // Edition 3 takes the port as part of the host: h and 3307 give h:3307.
    QTest::newRow("3, port") << 3 << "3307" << three
                             << with(three, values3 + QList<QPair<QByteArray, QByteArray>>{
                                                          {"\t'hostname' => 'localhost',", "\t'hostname' => 'h:3307',"}});
    // The expected hostname line has one tab where the shipped one has two. The empty port line
    // stays, along with the remark behind it.
    QTest::newRow("4, no port: the port line kept")
        << 4 << "" << four
        << with(four, values4 + QList<QPair<QByteArray, QByteArray>>{{"\t\t'hostname' => 'localhost',", "\t'hostname' => 'h',"}});
    // With a port typed, edition 4 gets it twice, in the host as h:3307 and on its own line, where
    // the remark after the empty value goes away.
    QTest::newRow("4, port") << 4 << "3307" << four
                             << with(four, values4 + QList<QPair<QByteArray, QByteArray>>{
                                                         {"\t\t'hostname' => 'localhost',", "\t'hostname' => 'h:3307',"},
                                                         {"\t\t'port' => '', // the server's own", "\t\t'port' => '3307',"}});
    const QByteArray other = StubDatabase3("10.1.2.3");
    QTest::newRow("3, another host kept") << 3 << "3307" << other << with(other, values3);
    // A filled port is no empty port: kept.
    QByteArray filled = four;
    filled.replace("'port' => '', // the server's own", "'port' => '3306',");
    // Only the port line is kept at 3306; the host still takes the typed port.
    QTest::newRow("4, a port already there") << 4 << "3307" << filled
                                             << with(filled, values4 + QList<QPair<QByteArray, QByteArray>>{
                                                                           {"\t\t'hostname' => 'localhost',",
                                                                            "\t'hostname' => 'h:3307',"}});
    // Both texts are turned to CRLF after the replacements, since the pairs were written without
    // carriage returns. A rewritten line that ended in a bare line feed would then differ.
    QByteArray crlf = three;
    crlf.replace("\n", "\r\n");
    QByteArray crlfExpected = with(three, values3 + QList<QPair<QByteArray, QByteArray>>{
                                                        {"\t'hostname' => 'localhost',", "\t'hostname' => 'h',"}});
    crlfExpected.replace("\n", "\r\n");
    QTest::newRow("3, Windows line ends kept") << 3 << "" << crlf << crlfExpected;
}

// Calls the creator's rewriting step directly on a file put in place here, with no download and no
// database server involved.
void tst_flintorcreator::databaseRules()
{
    QFETCH(int, edition);
    QFETCH(QString, port);
    QFETCH(QByteArray, shipped);
    QFETCH(QByteArray, expected);
    const QString path = Folder() + (edition == 4 ? QStringLiteral("/app/Config/Database.php")
                                                  : QStringLiteral("/application/config/database.php"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(WriteFile(path, shipped));
    // All rows and tests share one wizard, so values from an earlier run must go before new ones
    // are read.
    m_wizard.ResetValues();
    // The attributes stand in single quotes, so the quote in u's is written as &apos;. There is no
    // usedb control here, and the settings are expected to be written nonetheless.
    m_wizard.ReadResult((QStringLiteral("<root><page><control name='dbhost' value='h'/><control name='dbport' value='%1'/>"
                                        "<control name='dbusname' value='u&apos;s'/><control name='dbpass' value='p\\w'/>"
                                        "<control name='dbname' value='d'/><control name='tabprefix' value='x_'/></page></root>")
                             .arg(port))
                            .toStdWString());
    m_creator.WriteDatabaseSettings(W(Folder()), edition);
    QCOMPARE(ReadFile(path), expected);
    QCOMPARE(PhpLint(path), QString());
}

// Each row breaks one step and names the message for it. unpacked tells how far the run got: false
// for failures of the list or the archive, true for those that come after the release is in the
// folder.
void tst_flintorcreator::messages_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<int>("archive");   // 0 the release, 1 "../x" entry, 2 "/abs" entry, 3 truncated
    QTest::addColumn<int>("missing");
    QTest::addColumn<QString>("rootPassword");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("unpacked");

    const QString prefix = QStringLiteral("Cannot create Flintor project because error\nCritical error: ");
    // Every failure of the list or the archive ends in this same text, so the rows differ in their
    // cause and not in what the user reads.
    const QString download = prefix + QStringLiteral("Cannot download Flintor\n");
    const QByteArray list = "<root><flintor link=\"f3.zip\" ver=\"3.1.11\"/><flintor4 link=\"f4.zip\" ver=\"4.1.1\"/></root>";
    QTest::newRow("no list, no saved copy") << 4 << QByteArray() << QByteArray() << 0 << 0 << "" << download << false;
    QTest::newRow("list without the edition") << 4 << QByteArray("<root><flintor link=\"f3.zip\"/></root>") << QByteArray() << 0 << 0
                                              << "" << download << false;
    // The saved copy knows only edition 4 while edition 3 is asked for. The @/ is a placeholder
    // that messages() replaces with the server's address, which is not known when the rows are
    // made.
    QTest::newRow("saved copy without the edition") << 3 << QByteArray() << QByteArray("<root><flintor4 bkurl=\"@/f4.zip\"/></root>")
                                                    << 0 << 0 << "" << download << false;
    QTest::newRow("list not XML") << 3 << QByteArray("<html>maintenance") << QByteArray() << 0 << 0 << "" << download << false;
    QTest::newRow("dead server") << 4 << QByteArray() << QByteArray("<root><flintor4 bkurl=\"https://127.0.0.1:1/f4.zip\"/></root>")
                                 << 0 << 0 << "" << download << false;
    // messages() puts in the address of an archive that is really served, with only https changed
    // to http, and the run must still end as a failed download.
    QTest::newRow("http backup address") << 4 << QByteArray() << QByteArray("<root><flintor4 bkurl=\"http-link\"/></root>") << 0 << 0
                                         << "" << download << false;
    // One entry that points outside the folder spoils the whole archive. It comes last in the zip,
    // so the good entries before it must not be left behind either.
    QTest::newRow("entry ../x") << 4 << list << QByteArray() << 1 << 0 << "" << download << false;
    QTest::newRow("entry /abs") << 4 << list << QByteArray() << 2 << 0 << "" << download << false;
    QTest::newRow("truncated zip") << 3 << list << QByteArray() << 3 << 0 << "" << download << false;
    // The checksum has the right length and valid digits but does not belong to the archive, so
    // the download must be refused though the zip itself is whole.
    QTest::newRow("wrong sha256") << 4 << QByteArray("<root><flintor4 link=\"f4.zip\" sha256=\"" + QByteArray(64, 'a') + "\"/></root>")
                                  << QByteArray() << 0 << 0 << "" << download << false;
    // Only edition 3 has this row, because edition 4 gets no base URL written.
    QTest::newRow("no config.php") << 3 << list << QByteArray() << 0 << int(StubNoConfig) << ""
                                   << prefix + QStringLiteral("Cannot correct Flintor settings file\n") << true;
    QTest::newRow("no database.php") << 3 << list << QByteArray() << 0 << int(StubNoDatabase) << ""
                                     << prefix + QStringLiteral("Cannot correct Flintor database settings file\n") << true;
    QTest::newRow("no Database.php") << 4 << list << QByteArray() << 0 << int(StubNoDatabase) << ""
                                     << prefix + QStringLiteral("Cannot correct Flintor database settings file\n") << true;
    // The server's own words follow the final colons, so only the start of this message is fixed;
    // messages() recognises the row by that ending.
    QTest::newRow("refused login") << 4 << list << QByteArray() << 0 << 0 << "not-the-password"
                                   << prefix + QStringLiteral("MySQL connection failed:: ") << true;
}

void tst_flintorcreator::messages()
{
    QFETCH(int, edition);
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, saved);
    QFETCH(int, archive);
    QFETCH(int, missing);
    QFETCH(QString, rootPassword);
    QFETCH(QString, expected);
    QFETCH(bool, unpacked);

    if (!list.isEmpty())
        ServeList(list);
    // Fills in the placeholders of the saved copy. Rows without them pass through unchanged, and
    // an empty copy is not written at all, so that no framework.xml exists.
    saved.replace("@/", m_https.Url(P(QStringLiteral("/"))).toUtf8());
    saved.replace("http-link", m_https.Url(P(QStringLiteral("/f4.zip"))).replace(QStringLiteral("https:"), QStringLiteral("http:")).toUtf8());
    if (!saved.isEmpty())
        QVERIFY(WriteFile(UserData() + QStringLiteral("framework.xml"), saved));

    std::vector<SZipEntry> entries = StubRelease(edition, missing);
    if (archive == 1)
        entries.push_back({QStringLiteral("../x"), "outside", false, 0100644});
    if (archive == 2)
        entries.push_back({QStringLiteral("/abs"), "outside", false, 0100644});
    // The archives lie both where the list's links lead and where the saved addresses point, under
    // the names for both editions. No row can therefore fail merely because its file was not
    // served.
    for (const QString &path : {QStringLiteral("/download/frameworks2/f3.zip"), QStringLiteral("/download/frameworks2/f4.zip"),
                                QStringLiteral("/f3.zip"), QStringLiteral("/f4.zip")}) {
        QVERIFY(ServeZip(path, entries));
        // Serves the first half of the zip just made at the same path, in place of the whole one.
        if (archive == 3) {
            const QByteArray zip = ReadFile(m_server.MadeZip());
            QVERIFY(m_https.Serve(P(path), zip.left(zip.size() / 2)));
        }
    }

    SApp app;
    app.edition = edition;
    app.database = QStringLiteral("app_msg");
    app.rootPassword = rootPassword;
    const QString answer = Finish(app);
    QVERIFY2(answer.startsWith(expected), qPrintable(answer));
    // For the refused login the rest of the text comes from MariaDB, so only its reason and the
    // closing line break are checked. All other messages must match to the last character.
    if (expected.endsWith(QLatin1String(":: "))) {
        QVERIFY2(answer.contains(QLatin1String("Access denied")), qPrintable(answer));
        QVERIFY(answer.endsWith(QLatin1Char('\n')));
    } else {
        QCOMPARE(answer, expected);
    }
    // index.php stands for the whole release: it must exist exactly when the row expects the
    // unpacking to have happened.
    QCOMPARE(QFileInfo::exists(Folder() + QStringLiteral("/index.php")), unpacked);
    // Unpacked as named, ../x would land beside the application folder, or in the user data folder
    // if a folder below that were used for unpacking, and /abs at the root of the file system.
    QVERIFY(!QFileInfo::exists(m_server.Path(QStringLiteral("x"))));
    QVERIFY(!QFileInfo::exists(UserData() + QStringLiteral("x")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/abs")));
}

// A main of its own is needed because CCreatorTestApp has to exist before the test object, whose
// members include the wizard and the creator.
int main(int argc, char **argv)
{
    CCreatorTestApp app(argc, argv);
    tst_flintorcreator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_flintorcreator.moc"
