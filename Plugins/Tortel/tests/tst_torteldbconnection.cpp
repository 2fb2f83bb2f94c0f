// The database connection of a Tortel application read out of its configuration: one
// table of app/config/database.php and config/app.php texts, with php reading the same
// values after including the file where the reading agrees with it; then which file is
// read and what a failed read leaves of an earlier one.

#include "PluginLib/tests/CreatorTestHelpers.h"
#include "Plugins/Tortel/Components/CakeDBConnectionHandler.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using CreatorTest::CheckFailedReadKeepsPort;
using CreatorTest::ConnectionFields;
using CreatorTest::Q;
using CreatorTest::WriteFileAt;
using TE::Tortel::CCakeDBConnectionHandler;

// Each parse() row writes one configuration text into a fresh temporary folder, reads it with
// ReadConnectionIn and compares the stored connection field by field. Where the row allows it, php
// then includes the same file and its values are compared as well. The other two tests keep one
// handler over several reads, because they check which file wins and what an earlier read leaves
// behind when a later one fails.
class tst_TortelDBConnection : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void whichFile();
    void failedReadKeepsPort();
};

namespace {

// Both paths are relative to the project folder given to ReadConnectionIn. They also fill the file
// column of the table, and parse() compares that column with kApp to choose the php expression and
// the key names.
const char kDatabase[] = "app/config/database.php";
const char kApp[] = "config/app.php";

// The default data source as php reads the file.
QJsonObject PhpDefault(const QString &path, bool app)
{
    // app.php returns an array, and reset() takes its first data source whatever the key, so a
    // source called 'main' works too. database.php only declares a class, so an object has to be
    // made before $default can be read.
    const QString code = app ? QStringLiteral("$c = include $argv[1]; echo json_encode(reset($c['Datasources']));")
                             : QStringLiteral("include $argv[1]; echo json_encode((new DATABASE_CONFIG)->default);");
    return CreatorTest::PhpJson(code, path);
}

// A configuration class whose $default holds the entries, with a test source after it.
QByteArray Config(const QByteArray &entries)
{
    // The entries need a trailing comma, since 'prefix' follows them. The $test source carries a
    // host, login and database of its own, so a value taken from beyond $default shows up as
    // testhost, tester or test_db.
    return "<?php\nclass DATABASE_CONFIG {\n\n\tpublic $default = array(\n\t\t'datasource' => 'Database/Mysql',\n"
           "\t\t'persistent' => false,\n"
           + entries
           + "\n\t\t'prefix' => '',\n\t);\n\n\tpublic $test = array(\n\t\t'datasource' => 'Database/Mysql',\n"
             "\t\t'host' => 'testhost',\n\t\t'login' => 'tester',\n\t\t'database' => 'test_db',\n\t);\n}\n";
}

QByteArray AppConfig(const QByteArray &source)
{
    // The source is passed without a trailing comma, which is added here. It stands ahead of
    // 'test', so it is the first data source under whatever key the row gives it.
    return "<?php\nreturn [\n    'debug' => false,\n    'App' => ['namespace' => 'App', 'encoding' => 'UTF-8'],\n"
           "    'Datasources' => [\n        "
           + source
           + ",\n        'test' => ['host' => 'testhost', 'database' => 'test_db'],\n    ],\n];\n";
}

} // namespace

void tst_TortelDBConnection::parse_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("db");
    QTest::addColumn<bool>("oracle"); // php reads the same values

    const QString d = QLatin1String(kDatabase);
    const QString a = QLatin1String(kApp);
    // The number after the colon becomes the port: 'db:3307' is stored as host db and port 3307.
    QTest::newRow("host with port")
        << d << Config("\t\t'host' => 'db:3307',\n\t\t'login' => 'u',\n\t\t'password' => 'p',\n\t\t'database' => 'app',")
        << true << "db" << "3307" << "u" << "p" << "app" << true;
    QTest::newRow("host without port")
        << d << Config("'host' => 'localhost', 'login' => 'u', 'password' => '', 'database' => 'app',") << true
        << "localhost" << "" << "u" << "" << "app" << true;
    // Text after the colon that is no number is not split off, so the host stays db:abc and the
    // port stays empty.
    QTest::newRow("port not a number") << d << Config("'host' => 'db:abc', 'login' => 'u', 'database' => 'app',")
                                       << true << "db:abc" << "" << "u" << "" << "app" << true;
    // Zero does not count as a port either, so the host keeps its :0.
    QTest::newRow("port 0") << d << Config("'host' => 'db:0', 'login' => 'u', 'database' => 'app',") << true << "db:0"
                            << "" << "u" << "" << "app" << true;
    // Only the last colon separates the port: 'a:b:3310' gives host a:b and port 3310.
    QTest::newRow("last colon") << d << Config("'host' => 'a:b:3310', 'login' => 'u', 'database' => 'app',") << true
                                << "a:b" << "3310" << "u" << "" << "app" << true;
    QTest::newRow("double quotes") << d << Config("\"host\" => \"x\", \"login\" => \"u\", \"database\" => \"d\",")
                                   << true << "x" << "" << "u" << "" << "d" << true;
    // The reader takes either kind of quote at each end and finds host x. To php, 'host" => "x' is
    // one string without a host key, so the row cannot be checked against it.
    QTest::newRow("quotes need not match") << d << Config("'host\" => \"x', 'login' => 'u', 'database' => 'd',")
                                           << true << "x" << "" << "u" << "" << "d" << false;
    // With no login in $default the search runs on into $test and finds tester there, while host
    // and database come from $default, where they are met first. php gives no login for this text,
    // hence no comparison.
    QTest::newRow("login missing, the next source's found")
        << d << Config("'host' => 'h', 'database' => 'd',") << true << "h" << "" << "tester" << "" << "d" << false;
    // No second source follows here, so a missing login is simply empty and the read still
    // succeeds.
    QTest::newRow("login missing") << d << QByteArray("<?php class DATABASE_CONFIG { var $default = array('host' => "
                                                      "'h', 'database' => 'd'); }")
                                   << true << "h" << "" << "" << "" << "d" << true;
    // An empty database fails the read, and test_db from the next source does not stand in for it.
    // The host and login that were present are not stored either, so the fields stay empty.
    QTest::newRow("database empty") << d << Config("'host' => 'h', 'login' => 'u', 'database' => '',") << false << ""
                                    << "" << "" << "" << "" << false;
    QTest::newRow("value ends at a quote")
        << d << Config("'host' => 'h', 'login' => 'u', 'password' => 'it\\'s', 'database' => 'd',") << true << "h" << ""
        << "u" << "it\\" << "d" << false;
    QTest::newRow("no $default") << d
                                 << QByteArray("<?php class DATABASE_CONFIG { public $test = array('host' => 'h', "
                                               "'database' => 'd'); }")
                                 << false << "" << "" << "" << "" << "" << false;
    // The array is never closed, so the read fails although a database is named.
    QTest::newRow("no declaration end") << d << QByteArray("<?php $default = array('host' => 'h', 'database' => 'd'")
                                        << false << "" << "" << "" << "" << "" << false;
    QTest::newRow("empty file") << d << QByteArray() << false << "" << "" << "" << "" << "" << false;
    // The length is passed because the first byte is a zero, at which a plain string would end.
    // Another zero byte stands between $default and the database entry, which is found all the
    // same. A missing host does not fail the read; only the database is required.
    QTest::newRow("binary") << d << QByteArray("\0\xff\xfe", 3) + " public $default" + QByteArray(1, '\0') + " 'database' => 'x');" << true << ""
                            << "" << "" << "" << "x" << false;
    // The replacement runs over the finished text, so the fixed lines of the class get CRLF
    // endings as well as the entries.
    QTest::newRow("CRLF lines") << d
                                << Config("'host' => 'h:3308',\n'login' => 'u',\n'database' => 'd',")
                                       .replace("\n", "\r\n")
                                << true << "h" << "3308" << "u" << "" << "d" << true;
    QTest::newRow("utf-8") << d
                           << Config("'host' => 'h', 'login' => 'u', 'password' => 'p\xc3\xa4\xc3\x9f', 'database' => "
                                     "'d\xc3\xa9',")
                           << true << "h" << "" << "u" << QString::fromUtf8("p\xc3\xa4\xc3\x9f")
                           << QString::fromUtf8("d\xc3\xa9") << true;
    // Escapes are resolved here, unlike in database.php: the file's p\'w\\x$y becomes p'w\x$y. The
    // port is a bare number with its own key, and the nested array and the boolean must not
    // disturb the entries around them.
    QTest::newRow("app.php data source")
        << a
        << AppConfig("'default' => [\n            'className' => 'Tortel\\Database\\Connection',\n"
                     "            'host' => '127.0.0.1',\n            'port' => 3310,\n"
                     "            'username' => 'app_user',\n            'password' => 'p\\'w\\\\x$y',\n"
                     "            'database' => 'appdb',\n            'encoding' => 'utf8mb4',\n"
                     "            'flags' => [],\n            'cacheMetadata' => true,\n        ]")
        << true << "127.0.0.1" << "3310" << "app_user" << "p'w\\x$y" << "appdb" << true;
    // The first source counts even when it is not called 'default'. Without a port key the port is
    // taken from the host, so "db:3307" gives db and 3307.
    QTest::newRow("app.php, the first data source")
        << a << AppConfig("'main' => array('host' => \"db:3307\", 'username' => 'u', 'database' => 'maindb')") << true
        << "db" << "3307" << "u" << "" << "maindb" << true;
    // The test source names a database, but only the first source is looked at, so the read fails.
    QTest::newRow("app.php without a database")
        << a << AppConfig("'default' => ['host' => 'h', 'username' => 'u']") << false << "" << "" << "" << "" << ""
        << false;
    QTest::newRow("app.php without data sources")
        << a << QByteArray("<?php\nreturn ['debug' => true, 'App' => ['namespace' => 'App']];\n") << false << "" << ""
        << "" << "" << "" << false;
}

void tst_TortelDBConnection::parse()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(bool, result);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, db);
    QFETCH(bool, oracle);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    QVERIFY(WriteFileAt(path, text));
    CCakeDBConnectionHandler handler(nullptr);
    QCOMPARE(handler.ReadConnectionIn(dir.path().toStdWString()), result);
    const TE::SQLClient::SDBConnectionInfo info = handler.GetConnection();
    // The sixth field is expected to be empty for every row.
    QCOMPARE(ConnectionFields(info), (QStringList{host, port, user, password, db, QString()}));

    // Rows end here when the read is meant to fail or when php would see other values in the same
    // text.
    if (!oracle)
        return;
    const bool app = file == QLatin1String(kApp);
    const QJsonObject values = PhpDefault(path, app);
    // A missing key reads as an empty string below, so a php run that gave nothing has to be
    // caught first.
    QVERIFY(!values.isEmpty());
    if (app) {
        QString phpHost = values.value("host").toString();
        const int phpPort = values.value("port").toInt();
        QCOMPARE(phpPort > 0 ? phpHost + QLatin1Char(':') + QString::number(phpPort) : phpHost,
                 port.isEmpty() ? host : host + QLatin1Char(':') + port);
        QCOMPARE(values.value("username").toString(), user);
    } else {
        QCOMPARE(values.value("host").toString(), port.isEmpty() ? host : host + QLatin1Char(':') + port);
        QCOMPARE(values.value("login").toString(), user);
    }
    QCOMPARE(values.value("password").toString(), password);
    QCOMPARE(values.value("database").toString(), db);
}

// The steps build on each other: each one changes the files left by the step before, and the last
// check needs the connection stored by the last read that succeeded.
void tst_TortelDBConnection::whichFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CCakeDBConnectionHandler handler(nullptr);
    // No configuration at all, no project folder: false.
    QVERIFY(!handler.ReadConnectionIn(dir.path().toStdWString()));
    QVERIFY(!handler.ReadConnectionIn(std::wstring()));
    // database.php decides, even when it names no database.
    QVERIFY(WriteFileAt(dir.filePath(QLatin1String(kApp)),
                        AppConfig("'default' => ['host' => 'h', 'database' => 'fromapp']")));
    QVERIFY(WriteFileAt(dir.filePath(QLatin1String(kDatabase)),
                        Config("'host' => 'h', 'database' => 'fromdatabase',")));
    QVERIFY(handler.ReadConnectionIn(dir.path().toStdWString()));
    QCOMPARE(Q(handler.GetConnection().sDatabase), QStringLiteral("fromdatabase"));
    QVERIFY(WriteFileAt(dir.filePath(QLatin1String(kDatabase)),
                        Config("'host' => 'h', 'database' => '',")));
    QVERIFY(!handler.ReadConnectionIn(dir.path().toStdWString()));
    // app.php is read only once database.php is gone; while that file existed with an empty
    // database, the read failed instead of falling back.
    QVERIFY(QFile::remove(dir.filePath(QLatin1String(kDatabase))));
    QVERIFY(handler.ReadConnectionIn(dir.path().toStdWString()));
    QCOMPARE(Q(handler.GetConnection().sDatabase), QStringLiteral("fromapp"));
    // The file's name is compared as the file system does.
    QVERIFY(QFile::rename(dir.filePath(QLatin1String(kApp)), dir.filePath(QStringLiteral("config/App.php"))));
    QVERIFY(WriteFileAt(dir.filePath(QStringLiteral("app/Config/database.php")),
                        Config("'host' => 'h', 'database' => 'other',")));
    // On a file system that tells case apart neither App.php nor app/Config is found, so the read
    // fails. The handler then still holds fromapp from the read before it.
    QVERIFY(!handler.ReadConnectionIn(dir.path().toStdWString()));
    QCOMPARE(Q(handler.GetConnection().sDatabase), QStringLiteral("fromapp"));
}

// The shared check gets the handler, the folder, the file to write and a function that makes the
// file's text from a host, user and database.
void tst_TortelDBConnection::failedReadKeepsPort()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CCakeDBConnectionHandler handler(nullptr);
    CheckFailedReadKeepsPort(handler,
                             dir.path(),
                             dir.filePath(QLatin1String(kDatabase)),
                             [](const QString &host, const QString &user, const QString &database) {
                                 // An empty database is what makes a read of this text fail, as in
                                 // the table above; the password is left empty along with it.
                                 return Config("'host' => '" + host.toUtf8() + "', 'login' => '"
                                               + user.toUtf8() + "', 'password' => '"
                                               + (database.isEmpty() ? "" : "p")
                                               + "', 'database' => '" + database.toUtf8() + "',");
                             });
}

QTEST_GUILESS_MAIN(tst_TortelDBConnection)
#include "tst_torteldbconnection.moc"
