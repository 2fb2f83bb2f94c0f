// The database connection of a Flintor application read out of its database
// configuration: one table of files and texts, and for the texts php reads the same way
// the values php itself reads after including the file. Then which of several files is
// read, and what a failed read leaves of an earlier one.

#include "PluginLib/tests/CreatorTestHelpers.h"
#include "Plugins/Flintor/Components/CIDBConnectionHandler.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using CreatorTest::CheckFailedReadKeepsPort;
using CreatorTest::ConnectionFields;
using CreatorTest::Q;
using CreatorTest::WriteFileAt;
using TE::Flintor::CCIDBConnectionHandler;

// Qt Test hands each table row to the test of the same name. The tests write PHP files into a
// temporary folder, let a new CCIDBConnectionHandler search that folder through ReadConnectionIn,
// and compare what GetConnection returns afterwards. parse() also lets php include the same file
// on the rows marked for it, so an expected value is checked against two independent readers
// there.
class tst_flintordbconnection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds a table by the "_data" suffix, so a test and its table have to be renamed
    // together.
    void parse_data();
    void parse();
    void firstFileOnly_data();
    void firstFileOnly();
    void failedReadKeepsPort();
};

namespace {

// All three paths are relative to the application folder. The rows of firstFileOnly_data() fix
// their order of precedence: this one comes before kConfig, and kConfig before kConfig4.
const char kSystemConfig[] = "system/application/config/database.php";
const char kConfig[] = "application/config/database.php";
// The tests also compare a row's file with this path to decide between the class form and the $db
// form, both when writing the text and when asking php.
const char kConfig4[] = "app/Config/Database.php";

// The default group as php reads the file: the $db array of an edition-3 file, the
// $default property of an edition-4 configuration class.
QJsonObject PhpDefaultGroup(const QString &path, bool edition4)
{
    // The path travels as $argv[1] and not inside the code, so it needs no quoting. Edition 4
    // needs an object, because $default is an instance property. For edition 3 BASEPATH must be
    // defined before the include: the file of the "array form" row exits without it, and php would
    // print that message in place of JSON.
    const QString code = edition4
        ? QStringLiteral("include $argv[1]; echo json_encode((new \\Config\\Database)->default);")
        : QStringLiteral("define('BASEPATH', '.'); include $argv[1]; echo json_encode($db['default']);");
    return CreatorTest::PhpJson(code, path);
}

QString Lines(const QString &host, const QString &user, const QString &password, const QString &db)
{
    // The values are put between single quotes unescaped, so callers must not pass a quote or a
    // backslash. An empty db still writes the 'database' entry, with an empty value. The
    // four-argument arg() replaces all markers in one pass, so a "%1" inside a value stays as it
    // is.
    return QStringLiteral("<?php\n$active_group = 'default';\n"
                          "$db['default']['hostname'] = '%1';\n"
                          "$db['default']['username'] = '%2';\n"
                          "$db['default']['password'] = '%3';\n"
                          "$db['default']['database'] = '%4';\n"
                          "$db['default']['dbprefix'] = '';\n")
        .arg(host, user, password, db);
}

// An edition-4 configuration class around the default group's entries.
QString Config4(const QString &entries)
{
    // The $tests group is a decoy with its own hostname and database. A reader that took the first
    // matching key anywhere in the class would pick these up whenever the entries for $default
    // lack one.
    return QStringLiteral("<?php\n\nnamespace Config;\n\nclass Database\n{\n"
                          "    public string $defaultGroup = 'default';\n\n"
                          "    /**\n     * The connection used unless another is named.\n     */\n"
                          "    public array $default = [\n%1\n    ];\n\n"
                          "    public array $tests = [\n        'hostname' => 'testhost',\n"
                          "        'database' => ':memory:',\n    ];\n}\n")
        .arg(entries);
}

} // namespace

// Values are streamed by position, so each row must follow the order and the types of the columns.
// Host and port are expected separately, the port as text that is empty when none is given, and
// the password as it reads once its escapes are resolved.
void tst_flintordbconnection::parse_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("db");
    // Whether php reads the same values.
    QTest::addColumn<bool>("oracle");

    const QString c3 = QLatin1String(kConfig);
    const QString c4 = QLatin1String(kConfig4);
    // The handler splits "dbserver:3307" at the colon into "dbserver" and "3307". php keeps it in
    // one piece, which parse() allows for.
    QTest::newRow("lines, host with port") << c3 << Lines("dbserver:3307", "u", "p", "app") << true << "dbserver"
                                           << "3307"
                                           << "u"
                                           << "p"
                                           << "app" << true;
    QTest::newRow("lines, no port") << c3 << Lines("localhost", "u", "p", "app") << true << "localhost"
                                    << ""
                                    << "u"
                                    << "p"
                                    << "app" << true;
    // An empty password is a valid value and does not make the read fail; compare the missing
    // database further down, which does.
    QTest::newRow("lines under system") << QString::fromLatin1(kSystemConfig) << Lines("h", "u", "", "old") << true
                                        << "h"
                                        << ""
                                        << "u"
                                        << ""
                                        << "old" << true;
    // Several assignments share one line here, so the reader cannot count on one entry per line.
    QTest::newRow("lines, double quotes")
        << c3
        << QStringLiteral("<?php $db['default']['hostname'] = \"h\"; $db['default']['username'] = \"u\";"
                          " $db['default']['password'] = \"x\"; $db['default']['database'] = \"d\";")
        << true << "h"
        << ""
        << "u"
        << "x"
        << "d" << true;
    // In the line form a value stops at the first quote of either kind: "a'b" gives a, where php
    // reads a'b, so php is not asked. The row also shows that a missing username leaves an empty
    // field and is no failure.
    QTest::newRow("lines, value ends at any quote")
        << c3 << QStringLiteral("<?php $db['default']['hostname'] = 'h'; $db['default']['password'] = \"a'b\";"
                                " $db['default']['database'] = 'd';")
        << true << "h"
        << ""
        << ""
        << "a"
        << "d" << false;
    // $active_group is not followed: although it names 'live' and that group stands first, the
    // expected values are h and d from 'default'.
    QTest::newRow("lines, another group is not read")
        << c3
        << QStringLiteral("<?php $active_group = 'live';\n"
                          "$db['live']['hostname'] = 'live'; $db['live']['database'] = 'livedb';\n"
                          "$db['default']['hostname'] = 'h'; $db['default']['database'] = 'd';\n")
        << true << "h"
        << ""
        << ""
        << ""
        << "d" << false;
    QTest::newRow("lines, only another group")
        << c3 << QStringLiteral("<?php $db['live']['hostname'] = 'live'; $db['live']['database'] = 'livedb';")
        << false << ""
        << ""
        << ""
        << ""
        << "" << false;
    // The host entry alone would give h and 3306, yet both are expected empty: without a database
    // the read fails and nothing of the partial result shows up in the connection.
    QTest::newRow("lines, no database") << c3 << QStringLiteral("<?php $db['default']['hostname'] = 'h:3306';")
                                        << false << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "" << false;
    QTest::newRow("array form")
        << c3
        << QStringLiteral("<?php\ndefined('BASEPATH') OR exit('No direct script access allowed');\n"
                          "$active_group = 'default';\n$query_builder = TRUE;\n\n"
                          "$db['default'] = array(\n\t'dsn'\t=> '',\n\t'hostname' => '127.0.0.1:3310',\n"
                          "\t'username' => 'app_user',\n\t'password' => 'p\\'w\\\\x$y',\n"
                          "\t'database' => 'appdb',\n\t'dbdriver' => 'mysqli',\n\t'dbprefix' => 'fl_',\n"
                          "\t'pconnect' => FALSE,\n\t'failover' => array(),\n\t'save_queries' => TRUE\n);\n")
        << true << "127.0.0.1"
        << "3310"
        << "app_user"
        << "p'w\\x$y"
        << "appdb" << true;
    QTest::newRow("array form, brackets, double quotes")
        << c3
        << QStringLiteral("<?php $db[\"default\"] = [\"hostname\" => \"db\\\\1\", \"username\" => \"u\\\"v\","
                          " /* the old one: 'password' => 'old', */ \"password\" => \"\\$x\", 'database' => 'd',];")
        << true << "db\\1"
        << ""
        << "u\"v"
        << "$x"
        << "d" << true;
    QTest::newRow("array form of another group")
        << c3 << QStringLiteral("<?php $db['live'] = array('hostname' => 'h', 'database' => 'd');") << false << ""
        << ""
        << ""
        << ""
        << "" << false;
    // Here the port is an entry of its own, and an unquoted number, where the $db files of this
    // table append it to the hostname.
    QTest::newRow("edition 4")
        << c4
        << Config4(QStringLiteral("        'DSN'      => '',\n        'hostname' => 'localhost',\n"
                                  "        'username' => 'root',\n        'password' => 'se\\'cret',\n"
                                  "        'database' => 'app4',\n        'DBDriver' => 'MySQLi',\n"
                                  "        'DBPrefix' => '',\n        'pConnect' => false,\n"
                                  "        'port'     => 3307,"))
        << true << "localhost"
        << "3307"
        << "root"
        << "se'cret"
        << "app4" << true;
    // Port 0 counts as no port, so the field is expected empty and not "0".
    QTest::newRow("edition 4, port 0")
        << c4
        << Config4(QStringLiteral("        'hostname' => 'h', 'username' => 'u', 'password' => '',"
                                  " 'database' => 'd', 'port' => 0"))
        << true << "h"
        << ""
        << "u"
        << ""
        << "d" << true;
    // A port in the hostname wins over the 'port' entry: 3311 is expected, not 3306. php would
    // report "h:3311" as the hostname, which the edition-4 comparison in parse() does not split,
    // so it is not asked.
    QTest::newRow("edition 4, host names its port")
        << c4
        << Config4(QStringLiteral("        'hostname' => 'h:3311', 'database' => 'd', 'port' => 3306,"))
        << true << "h"
        << "3311"
        << ""
        << ""
        << "d" << false;
    // The $tests group added by Config4 does name a database, ':memory:'. It must not stand in for
    // the one missing from $default.
    QTest::newRow("edition 4, no database")
        << c4 << Config4(QStringLiteral("        'hostname' => 'h', 'port' => 3306,")) << false << ""
        << ""
        << ""
        << ""
        << "" << false;
    // The password holds two characters outside ASCII, which must come back as two characters and
    // not as their single bytes.
    QTest::newRow("utf-8") << c3 << Lines(QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p\u00e4\u00df"),
                                          QStringLiteral("app")) << true << "h"
                           << ""
                           << "u"
                           << "p\u00e4\u00df"
                           << "app" << true;
}

void tst_flintordbconnection::parse()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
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
    CCIDBConnectionHandler handler(nullptr);
    // The handler gets the folder and has to find the file itself. The fields are compared for
    // failing rows too, so a false result must come with an empty connection.
    QCOMPARE(handler.ReadConnectionIn(dir.path().toStdWString()), result);
    const TE::SQLClient::SDBConnectionInfo info = handler.GetConnection();
    QCOMPARE(ConnectionFields(info), (QStringList{host, port, user, password, db, QString()}));

    if (!oracle)
        return;
    const bool edition4 = file == QLatin1String(kConfig4);
    const QJsonObject values = PhpDefaultGroup(path, edition4);
    // On an empty object every lookup below would give an empty string, and a field expected to be
    // empty would match without php having read anything.
    QVERIFY(!values.isEmpty());
    if (edition4) {
        QCOMPARE(values.value("hostname").toString(), host);
        // toInt() gives 0 for a missing entry, so a missing port and port 0 both become the empty
        // text the table expects.
        const int phpPort = values.value("port").toInt();
        QCOMPARE(phpPort > 0 ? QString::number(phpPort) : QString(), port);
    } else {
        // The edition-3 hostname is put together again before comparing: "dbserver" and "3307"
        // become "dbserver:3307", while "localhost" with an empty port stays alone.
        QCOMPARE(values.value("hostname").toString(), port.isEmpty() ? host : host + QLatin1Char(':') + port);
    }
    QCOMPARE(values.value("username").toString(), user);
    QCOMPARE(values.value("password").toString(), password);
    QCOMPARE(values.value("database").toString(), db);
}

void tst_flintordbconnection::firstFileOnly_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("db");

    // Each file names its own database; the first holds none when "empty" follows it.
    QTest::newRow("system before application")
        << QStringList{kSystemConfig, kConfig} << true << "system/application/config/database.php";
    // The first file found decides even when it yields no connection: the application file names a
    // database, but the read still fails.
    QTest::newRow("system without a database still decides")
        << QStringList{QString::fromLatin1(kSystemConfig) + "|empty", kConfig} << false << "";
    QTest::newRow("application before edition 4") << QStringList{kConfig, kConfig4} << true
                                                  << "application/config/database.php";
    QTest::newRow("edition 4 alone") << QStringList{kConfig4} << true << "app/Config/Database.php";
    // This file is written with a complete connection, but its path is not one the handler looks
    // for.
    QTest::newRow("none") << QStringList{"config/database.php"} << false << "";
}

void tst_flintordbconnection::firstFileOnly()
{
    QFETCH(QStringList, files);
    QFETCH(bool, result);
    QFETCH(QString, db);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &entry : files) {
        const QString file = entry.section(QLatin1Char('|'), 0, 0);
        const bool empty = entry.endsWith(QLatin1String("|empty"));
        // The file's own path serves as its database name, so the final comparison tells which
        // file was read. With "|empty" the name is blank, and Lines then writes an empty
        // 'database' entry, which has to fail like a missing one.
        const QString name = empty ? QString() : file;
        const QString text = file == QLatin1String(kConfig4)
            ? Config4(QStringLiteral("'hostname' => 'h', 'database' => '%1',").arg(name))
            : Lines(QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p"), name);
        QVERIFY(WriteFileAt(dir.filePath(file), text));
    }
    CCIDBConnectionHandler handler(nullptr);
    QCOMPARE(handler.ReadConnectionIn(dir.path().toStdWString()), result);
    QCOMPARE(Q(handler.GetConnection().sDatabase), db);
}

void tst_flintordbconnection::failedReadKeepsPort()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CCIDBConnectionHandler handler(nullptr);
    CheckFailedReadKeepsPort(handler,
                             dir.path(),
                             dir.filePath(QLatin1String(kConfig)),
                             [](const QString &host, const QString &user, const QString &database) {
                                 // An empty database name asks for a text whose read fails. The
                                 // entry is then left out altogether, the case of the row "lines,
                                 // no database". Both branches return the same type, which the
                                 // deduced return type of the lambda requires.
                                 if (!database.isEmpty())
                                     return Lines(host, user, QStringLiteral("p"), database).toUtf8();
                                 return QStringLiteral("<?php $db['default']['hostname'] = '%1'; "
                                                       "$db['default']['username'] = '%2';")
                                     .arg(host, user)
                                     .toUtf8();
                             });
}

QTEST_GUILESS_MAIN(tst_flintordbconnection)
#include "tst_flintordbconnection.moc"
