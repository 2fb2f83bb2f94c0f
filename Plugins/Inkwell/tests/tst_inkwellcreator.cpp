// A new Inkwell site through the wizard's Finish, against real peers: the frameworks list
// and the release (a zip made here) from a local HTTPS server with a throw-away CA, a
// private MariaDB for the user and the database, "php -S" over the new site running its
// install script, and php-cli reading back the configuration written. Also the install
// script's token, the configuration rules on their own and the messages of every
// failure, one table.

#include "Plugins/Inkwell/Components/WPDBConnectionHandler.h"
#include "Plugins/Inkwell/Components/WPProjectCreator.h"
#include "Plugins/Inkwell/Components/WPProjectWizard.h"
#include "Plugins/Inkwell/tests/InkwellRelease.h"

#include "App/tests/MariaDbServer.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/PhpServer.h"
#include "PluginLib/tests/ReleaseServerFixture.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace TE::Inkwell;
using namespace CreatorTest;
using namespace InkwellTest;
using namespace WizardTest;

namespace {

// Quotes, backslashes, a dollar sign and markup characters sit in the typed values on purpose.
// Each value passes through PHP source, SQL or the install script, and must come out on the other
// side exactly as typed. A step that escapes too little or too much shows up as a changed value in
// the comparisons.
const QString kUser = QStringLiteral("o'k\\u");
const QString kPassword = QStringLiteral("p'w\\x$y");
const QString kAdminPassword = QStringLiteral("a'd\\m\"in$1");
const QString kMail = QStringLiteral("m'e\\<&>@example.org");
const QString kPrefix = QStringLiteral("ink7_");
// The phrase the sample carries in its key lines. creates() looks for it in the written file,
// where a hit means that a key line was left as shipped.
const QByteArray kPlaceholder = "put your unique phrase here";

} // namespace

// Two ways lead into the code under test. creates() and messages() go through Finish(), which runs
// the whole wizard, while the other tests fill the wizard with SetValues() and call single steps
// of the creator. The database server starts once and keeps its contents from test to test. The
// site folder, the release server's run and the PHP server are set up again for each test function
// and each data row.
class tst_inkwellcreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void creates_data();
    void creates();
    void scriptNeedsItsToken();
    void configRules_data();
    void configRules();
    void keysDifferBetweenSites();
    void messages_data();
    void messages();

private:
    // One run's choices. Everything not listed here is the same for each run and is filled in by
    // Finish(). An empty string stands for the working value, so a row names just what it wants to
    // break.
    struct SSite
    {
        QString database;
        QString rootPassword; // empty: the right one
        QString url;          // empty: the site's own server
        bool port = true;
    };
    // Runs the wizard to its Finish with those values; the dialog's answer.
    QString Finish(const SSite &site);
    // Callers append paths that begin with a slash, so the last character of the server's address
    // is cut off to avoid a double one.
    QString SiteUrl() const { return m_php.Url().chopped(1); }
    QString P(const QString &path) const { return m_server.P(path); }
    QString Folder() const { return m_server.Path(QStringLiteral("site")); }
    QString UserData() const { return m_server.UserData(); }
    // The first column of the query's rows, run as the administrator.
    QStringList Column(const QString &query);
    // The wizard's values from these controls, without a dialog.
    void SetValues(const QList<QPair<QString, QString>> &controls);

    // Order matters from here: m_https is a reference taken from m_server while the members are
    // being initialised, so m_server has to be declared before it.
    CReleaseServer m_server;
    TestHttps::CHttpsServer &m_https = m_server.Https();
    MariaDbServer m_db;
    CPhpServer m_php;
    CFinishFrame m_frame;
    CWPProjectWizard m_wizard;
    CWPProjectCreator m_creator;
};

// Starts what all tests share and ties the objects together. The wizard and the creator each get a
// pointer to the other, because the creator reads the typed values from the wizard and the wizard
// starts the creator. If a check fails here, Qt Test runs none of the test functions.
void tst_inkwellcreator::initTestCase()
{
    QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
    QVERIFY2(m_db.start(), qPrintable(m_db.lastError()));
    App()->m_pMainFrame = &m_frame;
    m_wizard.Init(App(), &m_creator);
    m_creator.Init(App(), &m_wizard);
}

// Begin() comes first because the folders used below are asked from m_server. The site folder must
// exist before PHP starts, since it is the folder PHP serves.
void tst_inkwellcreator::init()
{
    QVERIFY(m_server.Begin(App()));
    QVERIFY(QDir().mkpath(Folder()));
    App()->m_sUserData = UserData();
    App()->m_pRegistry = m_server.Registry();
    QVERIFY(m_php.Start(Folder()));
}

// Undoes init() in reverse. PHP stops before the server's run ends, and the registry pointer is
// cleared while the registry it points to is still there.
void tst_inkwellcreator::cleanup()
{
    m_php.Stop();
    App()->m_pRegistry = nullptr;
    m_server.End();
}

// Gives the frame a prepared dialog result, runs CreateProject() and hands back the message the
// frame received, which is empty on success. The return value and the message must agree: true
// with a message, or false without one, gives a "created ..." text that matches no expected
// message, so the calling test fails.
QString tst_inkwellcreator::Finish(const SSite &site)
{
    const QList<QPair<QString, QString>> controls = {
        {"dbname", site.database},
        {"dbusname", kUser},
        {"dbpass", kPassword},
        {"rootname", m_db.adminUser()},
        {"rootpass", site.rootPassword.isEmpty() ? m_db.adminPassword() : site.rootPassword},
        {"dbhost", m_db.host()},
        {"dbport", site.port ? QString::number(m_db.port()) : QString()},
        {"tabprefix", kPrefix},
        {"projecturl", site.url.isEmpty() ? SiteUrl() : site.url},
        {"adminlogin", "admin"},
        {"adminpass", kAdminPassword},
        {"adminmail", kMail},
    };
    m_frame.result = Q(Result(controls));
    m_frame.answer.clear();
    // The address passed here differs from the "projecturl" control. The install script is
    // requested at the typed one, which is why the "dead" row in messages() only has to change
    // that control.
    const bool created = m_wizard.CreateProject(L"site", W(Folder()), L"http://localhost/site");
    if (created != m_frame.answer.isEmpty())
        return QStringLiteral("created %1 with the answer %2").arg(created).arg(m_frame.answer);
    return m_frame.answer;
}

// A failed query comes back as a single row holding the error, so the caller's comparison fails
// and prints the reason. Empty lines are dropped, which removes the one after the last row but
// would also hide a row with an empty value.
QStringList tst_inkwellcreator::Column(const QString &query)
{
    QString output;
    if (!m_db.execute(query, &output))
        return {QStringLiteral("query failed: ") + m_db.lastError()};
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The reset keeps values of an earlier call from leaking in. A control that is not listed
// therefore counts as not filled in, which scriptNeedsItsToken() relies on for its second set of
// values.
void tst_inkwellcreator::SetValues(const QList<QPair<QString, QString>> &controls)
{
    m_wizard.ResetValues();
    m_wizard.ReadResult(Result(controls));
}

// The first row has a relative link that is resolved below /download/frameworks2/, the second a
// full address used as it stands. "%1" becomes the number of the run, so the rows do not share a
// database.
void tst_inkwellcreator::creates_data()
{
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("database");
    QTest::newRow("fresh list") << true << "/download/frameworks2/inkwell-6.4.zip"
                                << "ink_%1";
    QTest::newRow("saved list only: bkurl whole, a database name to quote")
        << false << "/backup/ink.zip"
        << "ink'<&>\"$%1";
}

void tst_inkwellcreator::creates()
{
    QFETCH(bool, fresh);
    QFETCH(QString, archive);
    QFETCH(QString, database);
    QVERIFY(m_server.ServeZip(archive, Release()));
    // The digest is taken from the zip just made, so the list always fits it. It is written in
    // upper case although toHex() gives lower case: the creator's check has to ignore case for
    // this row to pass.
    const QByteArray digest
        = QCryptographicHash::hash(ReadFile(m_server.MadeZip()), QCryptographicHash::Sha256)
              .toHex();
    const QByteArray list = "<root>\n<inkwell link=\"inkwell-6.4.zip\" ver=\"6.4\" sha256=\""
                            + digest.toUpper() + "\"/>\n</root>\n";
    // With no list served, the creator must fall back to the saved framework.xml. Its "link" names
    // an archive that does not exist, so the run succeeds only if "bkurl" is taken instead.
    if (fresh)
        QVERIFY(m_server.ServeList(list));
    else
        QVERIFY(WriteFile(UserData() + QStringLiteral("framework.xml"),
                          "<root>\n<inkwell link=\"nowhere.zip\" bkurl=\""
                              + m_server.Url(archive).toUtf8() + "\"/>\n</root>\n"));

    SSite site;
    site.database = database.arg(m_server.Run());
    QCOMPARE(Finish(site), QString());
    // Exactly one archive request, for the expected path. A first try at "nowhere.zip" or a second
    // download would lengthen the list.
    QCOMPARE(m_server.ArchiveRequests(), QStringList{P(archive)});
    // A list fetched from the server must be saved byte for byte, as it is what a later run
    // without the server falls back to.
    if (fresh)
        QCOMPARE(ReadFile(UserData() + QStringLiteral("framework.xml")), list);

    // The release without its top folder; the archive, the sample and the script gone.
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("/wp-load.php")));
    QVERIFY(QFileInfo(Folder() + QStringLiteral("/wp-content")).isDir());
    QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/inkwell")));
    QVERIFY(!QFileInfo::exists(UserData() + QStringLiteral("wptmp.zip")));
    QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/wp-config-sample.php")));
    QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/wp-admin/teinstallwp.php")));
    QVERIFY(!QFileInfo::exists(UserData() + QStringLiteral("ProjectCreateError.log")));

    // The configuration as PHP reads it.
    const QString config = Folder() + QStringLiteral("/wp-config.php");
    QCOMPARE(PhpLint(config), QString());
    // Letting PHP evaluate the file checks the escaping by its effect and not by its spelling.
    // With "php -r" the first argument after the code is $argv[1], here the path of the
    // configuration.
    const QString read = QStringLiteral(
        "include $argv[1]; echo json_encode([DB_NAME, DB_USER, DB_PASSWORD, DB_HOST, "
        "$table_prefix, DB_CHARSET, AUTH_KEY, SECURE_AUTH_SALT]);");
    const QJsonArray values
        = QJsonDocument::fromJson(Php({QStringLiteral("-r"), read, config})).array();
    QCOMPARE(values.size(), 8);
    QCOMPARE(values.at(0).toString(), site.database);
    QCOMPARE(values.at(1).toString(), kUser);
    QCOMPARE(values.at(2).toString(), kPassword);
    QCOMPARE(values.at(3).toString(), QStringLiteral("127.0.0.1:%1").arg(m_db.port()));
    QCOMPARE(values.at(4).toString(), kPrefix);
    QCOMPARE(values.at(5).toString(), QStringLiteral("utf8"));
    for (int i : {6, 7}) {
        const QString key = values.at(i).toString();
        QCOMPARE(key.size(), 64);
        // The class covers the visible ASCII characters except the double quote, the single quote
        // and the backslash; a blank is out too. A key of these characters needs no escaping
        // inside a quoted PHP string.
        QVERIFY2(QRegularExpression(QStringLiteral("^[!#-&(-\\[\\]-~]{64}$")).match(key).hasMatch(),
                 qPrintable(key));
    }
    QVERIFY(values.at(6) != values.at(7));
    QVERIFY(!ReadFile(config).contains(kPlaceholder));

    // The site's own server ran the installer with the typed values, reaching the database.
    const QJsonArray installed
        = QJsonDocument::fromJson(ReadFile(Folder() + QStringLiteral("/installed.json"))).array();
    // The values are, in order, the site title, login, mail address, public flag, a value that
    // stays empty, and password. No "blogtitle" or "public" control was sent, hence the empty
    // title and the 0.
    QCOMPARE(installed, (QJsonArray{"", "admin", kMail, 0, "", kAdminPassword}));
    QCOMPARE(
        Column(QStringLiteral(
                   "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND "
                   "TABLE_NAME = '%2options'")
                   .arg(MariaDbServer::quoted(site.database), kPrefix)),
        QStringList{"1"});
    // The database server outlives the single rows, so when both rows run, the second finds this
    // user already there. It must then still succeed and leave one account for that host, not two.
    QCOMPARE(Column(QStringLiteral(
                        "SELECT COUNT(*) FROM mysql.user WHERE User = %1 AND Host = '127.0.0.1'")
                        .arg(MariaDbServer::quoted(kUser))),
             QStringList{"1"});

    // The plug-in's database handler reads the new site, and its record logs in to the
    // site's database.
    CWPDBConnectionHandler handler(App());
    QVERIFY(handler.ReadConnectionIn(W(Folder())));
    const TE::SQLClient::SDBConnectionInfo info = handler.GetConnection();
    QCOMPARE(ConnectionFields(info),
             QStringList({m_db.host(),
                          QString::number(m_db.port()),
                          kUser,
                          kPassword,
                          site.database,
                          QString()}));
    {
        // Qt wants a connection removed only when no QSqlDatabase or QSqlQuery uses it any more.
        // The inner block ends the life of both before removeDatabase(); without it Qt warns that
        // the connection is still in use.
        const QString name = QStringLiteral("inkwell-login-%1").arg(m_server.Run());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            db.setHostName(Q(info.sHost));
            db.setPort(Q(info.sPort).toInt());
            db.setUserName(Q(info.sUserName));
            db.setPassword(Q(info.sPassword));
            db.setDatabaseName(Q(info.sDatabase));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM `%1options`").arg(kPrefix)));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // The typed passwords are gone with the run.
    QVERIFY(m_wizard.GetDBUserPassword().empty());
    QVERIFY(m_wizard.GetDBAdminPassword().empty());
    QVERIFY(m_wizard.GetAdminPassword().empty());
}

// Calls the creator's steps one by one, because a full run removes the script at its end and
// leaves nothing to send wrong tokens to. The order is that of need: the release supplies the
// sample for WriteConfig(), and the script can install only once the configuration, the user and
// the database exist.
void tst_inkwellcreator::scriptNeedsItsToken()
{
    QVERIFY(WriteRelease(Folder()));
    const QString database = QStringLiteral("ink_token");
    SetValues({{"dbname", database},
               {"dbusname", kUser},
               {"dbpass", kPassword},
               {"rootname", m_db.adminUser()},
               {"rootpass", m_db.adminPassword()},
               {"dbhost", m_db.host()},
               {"dbport", QString::number(m_db.port())},
               {"tabprefix", kPrefix},
               {"adminlogin", "admin"},
               {"adminpass", kAdminPassword},
               {"adminmail", kMail}});
    m_creator.WriteConfig(W(Folder()));
    m_creator.CreateDBUser();
    m_creator.CreateDatabase();
    const QString script = Folder() + QStringLiteral("/wp-admin/teinstallwp.php");
    const std::wstring token = CWPProjectCreator::NewToken();
    // 32 lower-case hex digits, that is 128 bits. The second call must give another value, so the
    // token cannot be a constant.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(Q(token)).hasMatch());
    QVERIFY(token != CWPProjectCreator::NewToken());
    m_creator.WriteInstallScript(W(script), token);
    QCOMPARE(PhpLint(script), QString());

    const QString address = SiteUrl() + QStringLiteral("/wp-admin/teinstallwp.php");
    // Near misses of the token: none, empty, too short, an array and the wrong case. PHP turns
    // "t[]=" into an array, so the script has to cope with a value that is not a string, and the
    // upper-case form demands an exact comparison.
    for (const QString &query : {QString(),
                                 QStringLiteral("?t="),
                                 QStringLiteral("?t=0123"),
                                 QStringLiteral("?t[]=") + Q(token),
                                 QStringLiteral("?t=") + Q(token).toUpper()})
        QCOMPARE(Q(m_creator.RequestInstallScript(W(address + query))), QString());
    // An empty answer alone does not prove that nothing ran. The installer would have left its
    // JSON file and its tables, so both are checked.
    QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/installed.json")));
    QCOMPARE(Column(QStringLiteral(
                        "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'")
                        .arg(database)),
             QStringList{"0"});

    // The same script, unchanged, accepts the right token after five refusals, so the refusals
    // above came from the token and not from a broken setup.
    QCOMPARE(Q(m_creator.RequestInstallScript(W(address + QStringLiteral("?t=") + Q(token)))),
             QStringLiteral("all ok"));
    QCOMPARE(
        QJsonDocument::fromJson(ReadFile(Folder() + QStringLiteral("/installed.json"))).array(),
        (QJsonArray{"", "admin", kMail, 0, "", kAdminPassword}));
    // A "public" control makes the flag 1; a site title reaches the installer as typed.
    SetValues(
        {{"adminlogin", "a'\\"}, {"adminpass", "p"}, {"public", ""}, {"blogtitle", "T'\\<&"}});
    m_creator.WriteInstallScript(W(script), token);
    QCOMPARE(Q(m_creator.RequestInstallScript(W(address + QStringLiteral("?t=") + Q(token)))),
             QStringLiteral("all ok"));
    QCOMPARE(
        QJsonDocument::fromJson(ReadFile(Folder() + QStringLiteral("/installed.json"))).array(),
        (QJsonArray{"T'\\<&", "a'\\", "", 1, "", "p"}));
}

void tst_inkwellcreator::configRules_data()
{
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray sample = ConfigSample();
    QByteArray expected = sample;
    expected.replace("define( 'DB_NAME', 'database_name_here' );", "define('DB_NAME', 'd\\'b');");
    expected.replace("define( 'DB_USER', 'username_here' );", "define('DB_USER', 'u\\\\');");
    expected.replace("define( 'DB_PASSWORD', 'password_here' );",
                     "define('DB_PASSWORD', 'p\\'w\\\\x$y');");
    expected.replace("$table_prefix  = 'wp_';", "$table_prefix  = 'x_';");
    // The two host forms branch off here, after the shared replacements. An empty port gives 'h'
    // without a colon, port 3307 gives 'h:3307'.
    QByteArray noPort = expected;
    noPort.replace("define( 'DB_HOST', 'localhost' );", "define('DB_HOST', 'h');");
    QByteArray port = expected;
    port.replace("define( 'DB_HOST', 'localhost' );", "define('DB_HOST', 'h:3307');");
    QTest::newRow("no port: the host alone") << sample << "" << noPort;
    QTest::newRow("port 3307") << sample << "3307" << port;
    QByteArray crlf = sample;
    crlf.replace("\n", "\r\n");
    QByteArray crlfExpected = port;
    crlfExpected.replace("\n", "\r\n");
    QTest::newRow("CRLF line ends kept") << crlf << "3307" << crlfExpected;
    // One blank before "=": not the line the rule knows, kept as it is.
    QByteArray oneBlank = sample;
    oneBlank.replace("$table_prefix  = 'wp_';", "$table_prefix = 'wp_';");
    QByteArray oneBlankExpected = port;
    oneBlankExpected.replace("$table_prefix  = 'x_';", "$table_prefix = 'wp_';");
    QTest::newRow("one blank before =") << oneBlank << "3307" << oneBlankExpected;
    // A two-byte and a three-byte sequence in a comment. They survive only if the file is read and
    // written as UTF-8 or as plain bytes.
    QByteArray utf8 = sample;
    utf8.replace("/** The name of the database */", "/** Die Datenbank \xc3\xbc \xe2\x98\x83 */");
    QByteArray utf8Expected = port;
    utf8Expected.replace("/** The name of the database */",
                         "/** Die Datenbank \xc3\xbc \xe2\x98\x83 */");
    QTest::newRow("UTF-8 comment kept") << utf8 << "3307" << utf8Expected;
}

void tst_inkwellcreator::configRules()
{
    QFETCH(QByteArray, sample);
    QFETCH(QString, port);
    QFETCH(QByteArray, expected);
    QVERIFY(WriteFile(Folder() + QStringLiteral("/wp-config-sample.php"), sample));
    // A configuration is already there, and with a sample at hand it must be replaced completely.
    // messages() checks the opposite case, where no sample exists and the old file stays.
    QVERIFY(WriteFile(Folder() + QStringLiteral("/wp-config.php"), OwnConfig()));
    SetValues({{"dbname", "d'b"},
               {"dbusname", "u\\"},
               {"dbpass", "p'w\\x$y"},
               {"dbhost", "h"},
               {"dbport", port},
               {"tabprefix", "x_"}});
    m_creator.WriteConfig(W(Folder()));
    QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/wp-config-sample.php")));
    const QString config = Folder() + QStringLiteral("/wp-config.php");
    QByteArray written = ReadFile(config);
    QCOMPARE(PhpLint(config), QString());
    // The key lines hold fresh keys: compared apart.
    const QRegularExpression keyLine(
        QStringLiteral("define\\('(AUTH_KEY|SECURE_AUTH_SALT)', '[^'\\\\]{64}'\\);"));
    QCOMPARE(QString::fromUtf8(written).count(keyLine), 2);
    written = QString::fromUtf8(written).replace(keyLine, QStringLiteral("KEY \\1")).toUtf8();
    expected.replace("define( 'AUTH_KEY',         'put your unique phrase here' );",
                     "KEY AUTH_KEY");
    expected.replace("define( \"SECURE_AUTH_SALT\", 'put your unique phrase here' );",
                     "KEY SECURE_AUTH_SALT");
    QCOMPARE(written, expected);
}

// Writes two configurations with the same creator and the same values, so only freshly drawn keys
// can make them differ.
void tst_inkwellcreator::keysDifferBetweenSites()
{
    SetValues({{"dbname", "d"}, {"dbhost", "h"}});
    QStringList keys;
    for (const QString &name : {QStringLiteral("/one"), QStringLiteral("/two")}) {
        const QString folder = Folder() + name;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteFile(folder + QStringLiteral("/wp-config-sample.php"), ConfigSample()));
        m_creator.WriteConfig(W(folder));
        keys << QString::fromUtf8(
            Php({QStringLiteral("-r"),
                 QStringLiteral("include $argv[1]; echo AUTH_KEY, ' ', SECURE_AUTH_SALT;"),
                 folder + QStringLiteral("/wp-config.php")}));
    }
    QCOMPARE(keys.size(), 2);
    QVERIFY2(keys.at(0) != keys.at(1), qPrintable(keys.join(QLatin1Char('|'))));
    // 64 characters, one blank and 64 characters make 129. This also rules out two PHP error texts
    // that merely differ from each other.
    for (const QString &pair : keys)
        QCOMPARE(pair.size(), 129);
}

// An empty "list" means that the server offers none, an empty "saved" that there is no saved file.
// "unpacked" tells on which side of the unpacking the run fails: download and archive errors must
// leave the folder empty, later errors leave the release in it.
void tst_inkwellcreator::messages_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<int>("archive"); // 0 the release, 1 "../x" entries, 2 truncated
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("rootPassword");
    QTest::addColumn<QString>("url"); // "dead": a port where nothing listens
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("unpacked");

    const QString prefix
        = QStringLiteral("Cannot create Inkwell project because error:\nCritical error: ");
    const QString download = prefix + QStringLiteral("Cannot download inkwell\n");
    const QString script
        = prefix + QStringLiteral("Cannot execute installation script\nCheck you project url\n\n");
    const QByteArray list = "<root><inkwell link=\"w.zip\" ver=\"6.4\"/></root>";
    QTest::newRow("no list, no saved list") << QByteArray() << QByteArray() << 0 << 0 << ""
                                            << "" << download << false;
    QTest::newRow("list not XML") << QByteArray("<html>maintenance") << QByteArray() << 0 << 0 << ""
                                  << "" << download << false;
    QTest::newRow("list without the entry")
        << QByteArray("<root><kesmic40 link=\"w.zip\"/></root>") << QByteArray() << 0 << 0 << ""
        << "" << download << false;
    QTest::newRow("entry ../x") << list << QByteArray() << 1 << 0 << ""
                                << "" << download << false;
    QTest::newRow("truncated zip") << list << QByteArray() << 2 << 0 << ""
                                   << "" << download << false;
    QTest::newRow("http link") << QByteArray()
                               << QByteArray("<root><inkwell bkurl=\"http-link\"/></root>") << 0
                               << 0 << ""
                               << "" << download << false;
    QTest::newRow("dead download server")
        << QByteArray() << QByteArray("<root><inkwell bkurl=\"https://127.0.0.1:1/w.zip\"/></root>")
        << 0 << 0 << ""
        << "" << download << false;
    // The digest has the right length and valid digits, and the archive itself is good, so only
    // the comparison can stop this row.
    QTest::newRow("wrong sha256") << QByteArray("<root><inkwell link=\"w.zip\" sha256=\""
                                                + QByteArray(64, 'a') + "\"/></root>")
                                  << QByteArray() << 0 << 0 << ""
                                  << "" << download << false;
    QTest::newRow("no sample") << list << QByteArray() << 0 << int(ReleaseNoSample) << ""
                               << ""
                               << prefix + QStringLiteral("Cannot correct inkwell settings file\n")
                               << true;
    // The expected text ends in ":: " because the database server's own words follow. messages()
    // takes that ending as the sign to compare only the beginning.
    QTest::newRow("wrong root password")
        << list << QByteArray() << 0 << 0 << "not-the-password"
        << "" << prefix + QStringLiteral("MySQL connection failed:: ") << true;
    QTest::newRow("script answers something else")
        << list << QByteArray() << 0 << int(ReleaseInstallRefused) << ""
        << "" << script + QStringLiteral("Installation refused: <b>tables exist</b>\n") << true;
    QTest::newRow("dead site server") << list << QByteArray() << 0 << 0 << ""
                                      << "dead" << script + QStringLiteral("\n") << true;
}

void tst_inkwellcreator::messages()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, saved);
    QFETCH(int, archive);
    QFETCH(int, variant);
    QFETCH(QString, rootPassword);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QFETCH(bool, unpacked);
    const QString script
        = QStringLiteral("Cannot create Inkwell project because error:\nCritical error: "
                         "Cannot execute installation script\nCheck you project url\n\n");

    if (!list.isEmpty())
        QVERIFY(m_server.ServeList(list));
    // The address of an archive that is really served, with only the scheme changed, so the row is
    // about the scheme and not about a missing file.
    saved.replace("http-link",
                  m_server.Url(QStringLiteral("/w.zip"))
                      .replace(QStringLiteral("https:"), QStringLiteral("http:"))
                      .toUtf8());
    if (!saved.isEmpty())
        QVERIFY(WriteFile(UserData() + QStringLiteral("framework.xml"), saved));
    std::vector<SZipEntry> entries = Release(variant);
    // The bad entries come after the good ones. The folder must still be empty afterwards, so it
    // is not enough to stop at the bad entry and leave what was unpacked before it. Seen from the
    // site folder, both names lead to "x" right beside it; the second one hides this behind the
    // release's own top folder.
    if (archive == 1) {
        entries.push_back({QStringLiteral("../x"), "outside", false, 0100644});
        entries.push_back({QStringLiteral("inkwell/../../x"), "outside", false, 0100644});
    }
    // A "link" from the list is looked up below the frameworks folder, a "bkurl" is a full
    // address; serving both paths lets one loop fit all rows.
    for (const QString &path :
         {QStringLiteral("/download/frameworks2/w.zip"), QStringLiteral("/w.zip")}) {
        QVERIFY(m_server.ServeZip(path, entries));
        if (archive == 2) {
            // A zip keeps its directory at the end, so the first half of the file has lost it.
            const QByteArray zip = ReadFile(m_server.MadeZip());
            QVERIFY(m_https.Serve(P(path), zip.left(zip.size() / 2)));
        }
    }

    SSite site;
    site.database = QStringLiteral("ink_msg_%1").arg(m_server.Run());
    site.rootPassword = rootPassword;
    if (url == QLatin1String("dead"))
        site.url = QStringLiteral("http://127.0.0.1:%1").arg(FreePort());
    const QString answer = Finish(site);
    QVERIFY2(answer.startsWith(expected), qPrintable(answer));
    if (expected.endsWith(QLatin1String(":: "))) {
        QVERIFY2(answer.contains(QLatin1String("Access denied")), qPrintable(answer));
        QVERIFY(answer.endsWith(QLatin1Char('\n')));
    } else {
        QCOMPARE(answer, expected);
    }
    QCOMPARE(QFileInfo::exists(Folder() + QStringLiteral("/wp-load.php")), unpacked);
    if (!unpacked)
        QCOMPARE(Tree(Folder()), QStringList());
    // Where the "../x" entries would land if they were followed from the site folder or from a
    // folder inside the user data.
    QVERIFY(!QFileInfo::exists(m_server.Path(QStringLiteral("x"))));
    QVERIFY(!QFileInfo::exists(UserData() + QStringLiteral("x")));
    // A site's own configuration stays when there is no sample to write from.
    if (variant == ReleaseNoSample)
        QCOMPARE(ReadFile(Folder() + QStringLiteral("/wp-config.php")), OwnConfig());
    // The install script never stays; a wrong answer goes to the log.
    QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/wp-admin/teinstallwp.php")));
    const QByteArray log = ReadFile(UserData() + QStringLiteral("ProjectCreateError.log"));
    // The log holds what came after the fixed text, with its one line end replaced by two. For the
    // refused installation that is the script's answer and "\n\n"; for the dead server the answer
    // is empty and only "\n\n" remains. Failures before the script step log nothing.
    if (expected.startsWith(script))
        QCOMPARE(QString::fromUtf8(log),
                 answer.mid(script.size()).chopped(1) + QStringLiteral("\n\n"));
    else
        QCOMPARE(log, QByteArray());
    QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/installed.json")));
}

// The application object is created first, because the test's members and App() need it, and is
// therefore destroyed last.
int main(int argc, char **argv)
{
    CCreatorTestApp app(argc, argv);
    tst_inkwellcreator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inkwellcreator.moc"
