// The new Kesmic site through the wizard's Finish, against real peers: the frameworks
// list and release archives from a local HTTPS server with a throw-away CA, a private
// MariaDB for the account, the database and its tables, and php-cli reading the written
// "configuration.php". Also the messages of every failure, one table.

#include "Plugins/Kesmic/Components/KesmicProjectCreator.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "Plugins/Kesmic/Components/KesmicProjectWizard.h"
#include "Plugins/Kesmic/tests/KesmicReleases.h"

#include "App/tests/MariaDbServer.h"
#include "App/tests/TestApp.h"
#include "PluginLib/tests/ReleaseServerFixture.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace TE::Kesmic;
using namespace CreatorTest;
using namespace WizardTest;

namespace {



// A file that cannot be opened reads as empty, so a comparison with expected content fails in that
// case too.
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held and is true only if all bytes were taken. The folder must exist
// already.
bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QString kUser = QStringLiteral("o'k\\u");
const QString kPassword = QStringLiteral("p'w\\x$y");

} // namespace

// Drives the real wizard and creator without a visible dialog: Finish() puts the typed values into
// m_frame, calls CreateProject and returns the message shown, empty on success. The tests then
// look at what is left behind: the settings file through php, the tables through Rows(), the files
// in the site folder and the requests the server saw. Server, database, wizard and creator live as
// long as the class, while init() and cleanup() open and close a run of the server around each
// data row, so databases and accounts of earlier rows are still there in later ones.
class tst_kesmiccreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void installs_data();
    void installs();
    void noBackslashEscapes();
    void existingDatabase();
    void messages_data();
    void messages();

private:
    // The values a test may vary; the other controls have fixed values in Finish().
    struct SSite
    {
        QString release = QStringLiteral("CMS 4.0.3");
        QString database;
        QString user = kUser;
        QString password = kPassword;
        // Empty stands for the real administrator password of m_db; any other text is sent as
        // typed, to make the login fail.
        QString rootPassword;
        QString prefix = QStringLiteral("kes_");
    };
    // Runs the wizard to its Finish with the site's values; the dialog's answer.
    QString Finish(const SSite &site);
    // ServeList and ServeZip take plain paths, but m_https and the recorded archive requests use
    // the path as mapped here.
    QString P(const QString &path) const { return m_server.P(path); }
    void ServeList(const QByteArray &list) { QVERIFY(m_server.ServeList(list)); }
    bool ServeZip(const QString &path, const std::vector<SZipEntry> &entries) { return m_server.ServeZip(path, entries); }
    QByteArray List(const QByteArray &extra4 = QByteArray()) const;
    QString Folder() const { return m_server.Path(QStringLiteral("site")); }
    QString UserData() const { return m_server.UserData(); }
    QStringList ArchiveRequests() const { return m_server.ArchiveRequests(); }
    // Rows of the query run as the site's user on its database.
    QStringList Rows(const SSite &site, const QString &query);

    CReleaseServer m_server;
    // Bound to m_server in its initializer, so it must stay declared after it.
    TestHttps::CHttpsServer &m_https = m_server.Https();
    MariaDbServer m_db;
    CFinishFrame m_frame;
    CKesmicProjectWizard m_wizard;
    CKesmicProjectCreator m_creator;
    // Counts the calls of Rows() to give each connection a name of its own.
    int m_nSite = 0;
};

// Runs once; if a check fails here, Qt Test skips the test functions. Wizard and creator are given
// a pointer to each other, so both have to live equally long.
void tst_kesmiccreator::initTestCase()
{
    QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
    QVERIFY2(m_db.start(), qPrintable(m_db.lastError()));
    App()->m_pMainFrame = &m_frame;
    m_wizard.Init(App(), &m_creator);
    m_creator.Init(App(), &m_wizard);
}

// Runs before each data row. Begin comes first because the folder, the user data path and the
// registry are all asked of m_server after it.
void tst_kesmiccreator::init()
{
    QVERIFY(m_server.Begin(App()));
    QVERIFY(QDir().mkpath(Folder()));
    App()->m_sUserData = UserData();
    App()->m_pRegistry = m_server.Registry();
}

// Runs after a failed row as well. The registry pointer is taken back before the run ends, so the
// application does not hold on to a registry of a closed run.
void tst_kesmiccreator::cleanup()
{
    App()->m_pRegistry = nullptr;
    m_server.End();
}

// The links are bare file names; installs_data expects them to be fetched from
// /download/frameworks2/. The extra text goes inside the kesmic40 element, so it has to begin with
// a blank.
QByteArray tst_kesmiccreator::List(const QByteArray &extra4) const
{
    return "<?xml version=\"1.0\"?>\n<root>\n"
           "  <kesmic25 link=\"kesmic-2.5.28.zip\" ver=\"2-5-28\"/>\n"
           "  <kesmic30 link=\"kesmic-3.9.zip\" ver=\"3-9-28-stable-full_package-\"/>\n"
           "  <kesmic40 link=\"kesmic-4.0.3.zip\" ver=\"4-0-3-stable-full_package-\""
           + extra4 + "/>\n</root>\n";
}

QString tst_kesmiccreator::Finish(const SSite &site)
{
    const QList<QPair<QString, QString>> controls = {
        {"version", site.release},
        {"dbname", site.database},
        {"dbusname", site.user},
        {"dbpass", site.password},
        {"rootname", m_db.adminUser()},
        {"rootpass", site.rootPassword.isEmpty() ? m_db.adminPassword() : site.rootPassword},
        {"dbhost", m_db.host()},
        {"dbport", QString::number(m_db.port())},
        {"tabprefix", site.prefix},
        {"adminlogin", "chief"},
        {"adminpass", "s3cr'et"},
        {"adminmail", "chief@example.org"},
        {"sitename", "O'Brien \\ \"site\""},
        {"secret", "AbC\\'"},
        {"tmppath", "/srv/tmp"},
        {"logpath", "/srv/logs"},
        {"mailfrom", "site@example.org"},
        {"fromname", "Site's mail"},
    };
    m_frame.result = QString::fromStdWString(Result(controls));
    // The frame is shared by all tests; a message left from an earlier failure would otherwise
    // count as the answer of this run.
    m_frame.answer.clear();
    const bool created = m_wizard.CreateProject(L"site", Folder().toStdWString(), L"http://localhost/site/");
    // Return value and message must agree: true with no message, or false with one. If they
    // differ, the text returned is never empty, so false without a message gives "created 0 with
    // the answer " and fails a test that expects success.
    if (created != m_frame.answer.isEmpty())
        return QStringLiteral("created %1 with the answer %2").arg(created).arg(m_frame.answer);
    return m_frame.answer;
}

// Each row becomes one string with its fields joined by "|", for example "12|8". Errors come back
// as a row of text too, so a failed login or query shows up in the caller's comparison.
QStringList tst_kesmiccreator::Rows(const SSite &site, const QString &query)
{
    QStringList rows;
    const QString name = QStringLiteral("kesmic-check-%1").arg(++m_nSite);
    {
        // The block ends the life of the connection and query objects before removeDatabase; Qt
        // warns of a connection still in use if one of them is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(m_db.host());
        db.setPort(m_db.port());
        // Logging in as the site's user, not as administrator, makes each query also a check of
        // the account, its password and its rights.
        db.setUserName(site.user);
        db.setPassword(site.password);
        db.setDatabaseName(site.database);
        if (!db.open()) {
            rows << QStringLiteral("login failed: ") + db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(query))
                rows << QStringLiteral("query failed: ") + q.lastError().text();
            // After a failed query next() is false at once, so the error text stays the only row.
            while (q.next()) {
                QStringList fields;
                // NULL turns into an empty string here, which the check of usertype relies on.
                for (int i = 0; i < q.record().count(); ++i)
                    fields << q.value(i).toString();
                rows << fields.join(QLatin1Char('|'));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

void tst_kesmiccreator::installs_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QString>("archive");
    // The origins expected in the extensions table, in alphabetical order because the query sorts
    // them.
    QTest::addColumn<QStringList>("data");
    QTest::newRow("4.x") << "CMS 4.0.3" << true << "/download/frameworks2/kesmic-4.0.3.zip"
                         << QStringList{"extensions", "supports"};
    QTest::newRow("3.x") << "CMS 3.9.28" << true << "/download/frameworks2/kesmic-3.9.zip" << QStringList{"sample"};
    // No list is served for this row. installs() writes a saved list whose link leads nowhere and
    // whose bkurl holds this address, so the backup address has to be the one used.
    QTest::newRow("3.x from the saved list") << "CMS 3.9.28" << false << "/backup/k3.zip" << QStringList{"sample"};
    QTest::newRow("2.5") << "CMS 2.5.28" << true << "/download/frameworks2/kesmic-2.5.28.zip" << QStringList{"sample"};
}

void tst_kesmiccreator::installs()
{
    QFETCH(QString, release);
    QFETCH(bool, fresh);
    QFETCH(QString, archive);
    QFETCH(QStringList, data);
    if (fresh)
        ServeList(List());
    else
        QVERIFY(Write(UserData() + QStringLiteral("framework.xml"),
                      "<root>\n<kesmic30 link=\"nowhere.zip\" bkurl=\"" + m_https.Url(P(archive)).toUtf8() + "\"/>\n</root>\n"));
    // mid(4) cuts off "CMS ", so "CMS 3.9.28" asks for the stub of 3.9.28.
    QVERIFY(ServeZip(archive, StubRelease(release.mid(4))));

    SSite site;
    site.release = release;
    // The database server outlives the row, so the run number keeps each row on a database of its
    // own.
    site.database = QStringLiteral("site_%1").arg(m_server.Run());
    const QString answer = Finish(site);
    QCOMPARE(answer, QString());
    // Exactly one archive request: no second address is tried and nothing is fetched twice.
    QCOMPARE(ArchiveRequests(), QStringList{P(archive)});

    // The settings file: every typed value exactly as php reads it, other lines kept.
    const QString config = Folder() + QStringLiteral("/configuration.php");
    const QJsonObject values = PhpConfiguration(config);
    // The wizard has separate fields for host and port; the settings file holds both in one value
    // joined by a colon.
    QCOMPARE(values.value("host").toString(), QStringLiteral("127.0.0.1:%1").arg(m_db.port()));
    QCOMPARE(values.value("user").toString(), kUser);
    QCOMPARE(values.value("password").toString(), kPassword);
    QCOMPARE(values.value("db").toString(), site.database);
    QCOMPARE(values.value("dbprefix").toString(), QStringLiteral("kes_"));
    QCOMPARE(values.value("sitename").toString(), QStringLiteral("O'Brien \\ \"site\""));
    QCOMPARE(values.value("secret").toString(), QStringLiteral("AbC\\'"));
    QCOMPARE(values.value("tmp_path").toString(), QStringLiteral("/srv/tmp"));
    QCOMPARE(values.value("log_path").toString(), QStringLiteral("/srv/logs"));
    QCOMPARE(values.value("fromname").toString(), QStringLiteral("Site's mail"));
    // Finish() has no controls for ftp_enable, ftp_host and dbtype, so these values cannot come
    // from typed input.
    QCOMPARE(values.value("ftp_enable").toString(), QStringLiteral("0"));
    QCOMPARE(values.value("ftp_host").toString(), QString());
    QCOMPARE(values.value("dbtype").toString(), QStringLiteral("mysqli"));
    const QByteArray text = Read(config);
    QVERIFY(text.contains("\tpublic $user = 'o\\'k\\\\u';\r\n"));
    QVERIFY(text.contains("\tpublic $dbtype = 'mysqli';\r\n"));
    // The same number of CRLF endings as in the shipped settings file shows that no line was
    // added, lost or given another ending.
    QCOMPARE(text.count("\r\n"), StubConfigurationDist().count("\r\n"));

    // The typed user logs in; prefixed tables, the administrator and its group.
    const QString digest = QCryptographicHash::hash("s3cr'et", QCryptographicHash::Md5).toHex();
    const QStringList users = Rows(site, QStringLiteral("SELECT id, name, username, email, password, block, sendEmail FROM kes_users"));
    // Checked before first(), which must not be called on an empty list. A login error also comes
    // as one row, but has no "|" fields and fails the comparison below.
    QCOMPARE(users.size(), 1);
    const QStringList user = users.first().split(QLatin1Char('|'));
    QCOMPARE(user.mid(1), (QStringList{"Super User", "chief", "chief@example.org", digest, "0", "1"}));
    // The id is not a fixed number, so it is left out above and only its range is checked. toInt()
    // gives 0 for text that is no number, which the lower bound rejects.
    const int id = user.first().toInt();
    QVERIFY(id >= 1 && id <= 998);
    // The group row must carry the very id of the account row; with another id the administrator
    // would not be in group 8.
    QCOMPARE(Rows(site, QStringLiteral("SELECT user_id, group_id FROM kes_user_usergroup_map")),
             QStringList{QStringLiteral("%1|8").arg(id)});
    QCOMPARE(Rows(site, QStringLiteral("SELECT origin FROM kes_extensions ORDER BY origin")), data);
    // Only the 2.5 account row sets the user type.
    QCOMPARE(Rows(site, QStringLiteral("SELECT usertype FROM kes_users")),
             QStringList{release.contains(QLatin1String("2.5")) ? QStringLiteral("deprecated") : QString()});
    // information_schema covers the whole server and earlier rows leave their own kes_users
    // behind, so without the schema name the query could return several rows.
    QCOMPARE(Rows(site, QStringLiteral("SELECT column_comment FROM information_schema.columns WHERE table_name = "
                                       "'kes_users' AND column_name = 'lastvisitDate' AND table_schema = '%1'")
                            .arg(site.database)),
             QStringList{"last visit"});

    // What the installer would need is gone; the archive too.
    QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("/installation")));
    // Only the installation folder is removed; the site's own files must still be there.
    QVERIFY(QFileInfo::exists(Folder() + QStringLiteral("/index.php")));
    QVERIFY(!QFileInfo::exists(UserData() + QStringLiteral("kesmictmp.zip")));
    if (fresh)
        QCOMPARE(Read(UserData() + QStringLiteral("framework.xml")), List());
    // The passwords typed are gone with the run.
    QVERIFY(m_wizard.GetDBUserPassword().empty());
    QVERIFY(m_wizard.GetDBAdminPassword().empty());
    QVERIFY(m_wizard.GetAdminPassword().empty());
}

void tst_kesmiccreator::noBackslashEscapes()
{
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("/download/frameworks2/kesmic-4.0.3.zip"), StubRelease(QStringLiteral("4.x"))));
    // A global sql_mode applies to sessions opened afterwards, so it has to be set before Finish()
    // connects.
    QVERIFY2(m_db.execute(QStringLiteral("SET GLOBAL sql_mode = 'NO_BACKSLASH_ESCAPES'")), qPrintable(m_db.lastError()));
    SSite site;
    site.database = QStringLiteral("site_nbe");
    site.user = QStringLiteral("n\\'b");
    site.password = QStringLiteral("q\\'z\\");
    const QString answer = Finish(site);
    // The mode is put back before the answer is compared: a failing QCOMPARE leaves the function
    // at once and later tests would run under the changed mode.
    QVERIFY(m_db.execute(QStringLiteral("SET GLOBAL sql_mode = DEFAULT")));
    QCOMPARE(answer, QString());
    // Rows() logs in with the typed name and password, so a single "chief" also proves that the
    // account was stored under exactly these.
    QCOMPARE(Rows(site, QStringLiteral("SELECT username FROM kes_users")), QStringList{"chief"});
    QCOMPARE(PhpConfiguration(Folder() + QStringLiteral("/configuration.php")).value("password").toString(), site.password);
}

void tst_kesmiccreator::existingDatabase()
{
    ServeList(List());
    QVERIFY(ServeZip(QStringLiteral("/download/frameworks2/kesmic-3.9.zip"), StubRelease(QStringLiteral("3.x"))));
    QVERIFY(m_db.execute(QStringLiteral("CREATE DATABASE site_there")));
    // A table from before the installation. If the database were dropped and made anew, the count
    // below would return an error text instead of "0".
    QVERIFY(m_db.execute(QStringLiteral("CREATE TABLE site_there.keep (n int)")));
    SSite site;
    site.release = QStringLiteral("CMS 3.9.28");
    site.database = QStringLiteral("site_there");
    QCOMPARE(Finish(site), QString());
    QCOMPARE(Rows(site, QStringLiteral("SELECT COUNT(*) FROM keep")), QStringList{"0"});
    QCOMPARE(Rows(site, QStringLiteral("SELECT origin FROM kes_extensions")), QStringList{"sample"});

    // Finish once more on the same database: a second administrator beside the first,
    // under an id of its own, no row replaced.
    QCOMPARE(Finish(site), QString());
    // The second run met the files of the first site in the folder and its tables in the database.
    const QStringList users = Rows(site, QStringLiteral("SELECT id, username FROM kes_users ORDER BY id"));
    QCOMPARE(users.size(), 2);
    QVERIFY(users.at(0).endsWith(QLatin1String("|chief")) && users.at(1).endsWith(QLatin1String("|chief")));
    // Each of the two accounts needs its own membership in group 8.
    QCOMPARE(Rows(site, QStringLiteral("SELECT COUNT(*) FROM kes_user_usergroup_map WHERE group_id = 8")), QStringList{"2"});
}

void tst_kesmiccreator::messages_data()
{
    QTest::addColumn<QString>("release");
    // list is what the server offers and saved the copy from an earlier run in the user data
    // folder; an empty value leaves that one out.
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("saved");
    // Two further codes: 6 adds a failing INSERT to base.sql and 7 leaves out supports.sql;
    // messages() makes these changes.
    QTest::addColumn<int>("archive");   // 0 none, 1 the release, 2 without "-dist", 3 "../x", 4 "/abs", 5 truncated
    QTest::addColumn<QString>("rootPassword");
    QTest::addColumn<QString>("prefix");
    // Only the beginning of the answer. Where it ends in ":: ", the error text of the database
    // must follow.
    QTest::addColumn<QString>("expected");
    // Whether index.php is in the site folder afterwards: failures up to the unpacking leave none,
    // later ones leave the unpacked files in place.
    QTest::addColumn<bool>("written");

    const QString download = QStringLiteral("Cannot create Kesmic project because error:\nCritical error: Cannot download Kesmic\n");
    const QByteArray list = "<root><kesmic40 link=\"k4.zip\" ver=\"4\"/><kesmic25 link=\"k25.zip\" ver=\"2.5\"/></root>";
    QTest::newRow("no list, no copy") << "CMS 4.x" << QByteArray() << QByteArray() << 1 << "" << "kes_" << download << false;
    // The saved copy has a backup address, yet messages() expects no archive request at all:
    // unlike the 3.x row of installs_data, a 2.5 release is not fetched from there.
    QTest::newRow("copy only, 2.5") << "CMS 2.5.28" << QByteArray() << QByteArray("<root><kesmic25 bkurl=\"@/k25.zip\"/></root>")
                                    << 1 << "" << "kes_" << download << false;
    QTest::newRow("list not XML") << "CMS 4.x" << QByteArray("<html>maintenance") << QByteArray() << 1 << "" << "kes_" << download
                                  << false;
    // One entry name pointing out of the site folder rejects the whole archive. The entry is added
    // last, behind good ones, and still no index.php may be left.
    QTest::newRow("entry ../x") << "CMS 4.x" << list << QByteArray() << 3 << "" << "kes_" << download << false;
    QTest::newRow("entry /abs") << "CMS 4.x" << list << QByteArray() << 4 << "" << "kes_" << download << false;
    QTest::newRow("truncated zip") << "CMS 4.x" << list << QByteArray() << 5 << "" << "kes_" << download << false;
    // 64 hex digits are the proper length of a SHA-256, so the row fails on the value and not on
    // its form.
    QTest::newRow("wrong sha256") << "CMS 4.x"
                                  << QByteArray("<root><kesmic40 link=\"k4.zip\" sha256=\"" + QByteArray(64, 'a') + "\"/></root>")
                                  << QByteArray() << 1 << "" << "kes_" << download << false;
    QTest::newRow("http backup address") << "CMS 4.x" << QByteArray() << QByteArray("<root><kesmic40 bkurl=\"http-link\"/></root>")
                                         << 1 << "" << "kes_" << download << false;
    // The link itself is https and only its redirect leads to http, which must not be followed to
    // a finished download.
    QTest::newRow("redirect to http") << "CMS 4.x" << QByteArray("<root><kesmic40 link=\"moved.zip\"/></root>") << QByteArray()
                                      << 1 << "" << "kes_" << download << false;
    QTest::newRow("dead server") << "CMS 4.x" << QByteArray() << QByteArray("<root><kesmic40 bkurl=\"https://127.0.0.1:1/k4.zip\"/></root>")
                                 << 1 << "" << "kes_" << download << false;
    QTest::newRow("no -dist") << "CMS 4.x" << list << QByteArray() << 2 << "" << "kes_"
                              << "Cannot create Kesmic project because error:\nCritical error: Cannot correct Kesmic settings file\n"
                              << true;
    QTest::newRow("wrong administrator password")
        << "CMS 4.x" << list << QByteArray() << 1 << "not-the-password" << "kes_"
        << "Cannot create Kesmic project because error:\nCritical error: MySQL connection failed:: " << true;
    QTest::newRow("failing statement") << "CMS 4.x" << list << QByteArray() << 6 << "" << "kes_"
                                       << "Cannot create Kesmic project because error:\nCritical error: Fill database error:: " << true;
    // The script taken out is supports.sql, while the message expected names kesmic.sql.
    QTest::newRow("missing script") << "CMS 4.x" << list << QByteArray() << 7 << "" << "kes_"
                                    << "Cannot create Kesmic project because error:\nCritical error: Cannot read kesmic.sql\n" << true;
    // The prefix is refused before anything is fetched, and the message comes without the "Cannot
    // create" lines.
    QTest::newRow("prefix outside the safe letters") << "CMS 4.x" << list << QByteArray() << 1 << "" << "kes_;x"
                                                     << "Incorrect table prefix\n" << false;
}

void tst_kesmiccreator::messages()
{
    QFETCH(QString, release);
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, saved);
    QFETCH(int, archive);
    QFETCH(QString, rootPassword);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    QFETCH(bool, written);

    if (!list.isEmpty())
        ServeList(list);
    // The address of the server is known only at run time, so the rows use marks: "@/k25.zip"
    // becomes the address of k25.zip, and "http-link" that of k4.zip with the scheme changed to
    // http.
    saved.replace("@/", m_https.Url(P(QStringLiteral("/"))).toUtf8());
    saved.replace("http-link", m_https.Url(P(QStringLiteral("/k4.zip"))).replace(QStringLiteral("https:"), QStringLiteral("http:")).toUtf8());
    if (!saved.isEmpty())
        QVERIFY(Write(UserData() + QStringLiteral("framework.xml"), saved));
    // Set up for every row, but only "redirect to http" links to moved.zip.
    QVERIFY(m_https.Redirect(P(QStringLiteral("/download/frameworks2/moved.zip")),
                             m_https.Url(P(QStringLiteral("/k4.zip"))).replace(QStringLiteral("https:"), QStringLiteral("http:"))));

    std::vector<SZipEntry> entries = StubRelease(release.contains(QLatin1String("3.")) ? QStringLiteral("3.x") : QStringLiteral("4.x"),
                                                 archive != 2);
    if (archive == 3)
        entries.push_back({QStringLiteral("../x"), "outside", false, 0100644});
    if (archive == 4)
        entries.push_back({QStringLiteral("/abs"), "outside", false, 0100644});
    if (archive == 6) {
        for (SZipEntry &entry : entries) {
            if (entry.sName.endsWith(QLatin1String("base.sql")))
                entry.data += "INSERT INTO `#__nothing` VALUES (1);\n";
        }
    }
    if (archive == 7) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const SZipEntry &entry) { return entry.sName.endsWith(QLatin1String("supports.sql")); }),
                      entries.end());
    }
    // The same archive lies under the addresses of the lists and under the backup ones, so a row
    // that expects a refusal cannot pass merely because the file is missing.
    for (const QString &path : {QStringLiteral("/download/frameworks2/k4.zip"), QStringLiteral("/download/frameworks2/k25.zip"),
                                QStringLiteral("/k4.zip"), QStringLiteral("/k25.zip")}) {
        QVERIFY(ServeZip(path, entries));
        // ServeZip has to run first, as it makes the file that is read here. Its first half then
        // replaces it under the same path; a zip keeps its directory at the end, so that is cut
        // off.
        if (archive == 5) {
            QByteArray zip = Read(m_server.MadeZip());
            QVERIFY(m_https.Serve(P(path), zip.left(zip.size() / 2)));
        }
    }

    // The requests are judged by the difference to this count, not by their total.
    const int before = ArchiveRequests().size();
    SSite site;
    site.release = release;
    site.database = QStringLiteral("site_msg");
    site.rootPassword = rootPassword;
    site.prefix = prefix;
    const QString answer = Finish(site);
    QVERIFY2(answer.startsWith(expected), qPrintable(answer));
    // The size must exceed the expected text by more than the final line feed, so at least one
    // character of the database's own message is there.
    if (expected.endsWith(QLatin1String(":: ")))
        QVERIFY2(answer.size() > expected.size() + 1 && answer.endsWith(QLatin1Char('\n')), qPrintable(answer));
    if (QByteArray(QTest::currentDataTag()).startsWith("wrong administrator"))
        QVERIFY2(answer.contains(QLatin1String("Access denied")), qPrintable(answer));
    // For these rows the failure must come before any archive is asked for.
    if (QByteArray(QTest::currentDataTag()).startsWith("no list") || QByteArray(QTest::currentDataTag()).startsWith("copy only")
        || QByteArray(QTest::currentDataTag()).startsWith("prefix"))
        QCOMPARE(ArchiveRequests().size(), before);
    QCOMPARE(QFileInfo::exists(Folder() + QStringLiteral("/index.php")), written);
    // "../x" seen from the site folder is x beside it, where a file that got out would lie.
    QVERIFY(!QFileInfo::exists(m_server.Path(QStringLiteral("x"))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/abs")));
}

int main(int argc, char **argv)
{
    // Made before the test object, whose members include the server, the wizard and the creator,
    // and therefore destroyed after them.
    CCreatorTestApp app(argc, argv);
    tst_kesmiccreator test;
    // Qt Test's own main macros do this as well; it records where the sources are, for finding
    // test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kesmiccreator.moc"
