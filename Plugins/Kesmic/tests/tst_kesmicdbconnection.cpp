// The database connection of a Kesmic site read out of its configuration.php: one table
// of texts, and for the texts without comments the values php itself reads after
// including the file. Then what a failed read leaves of an earlier one.

#include "KesmicReleases.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "Plugins/Kesmic/Components/KesmicDBConnectionHandler.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using CreatorTest::CheckFailedReadKeepsPort;
using CreatorTest::ConnectionFields;
using CreatorTest::Q;
using CreatorTest::WriteFileAt;
using TE::Kesmic::CKesmicDBConnectionHandler;

// Each row is written as configuration.php into a temporary folder and read by a new handler,
// whose fields are compared with the row. Rows marked as oracle are then read by php from the same
// file; php knows one host value, so host and port are joined again for that comparison. The last
// test gives one handler several texts in turn, with the file contents made by the same Config()
// as the table.
class tst_kesmicdbconnection : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void failedReadKeepsPort();
};

namespace {

// The text begins on the line of the php tag, so a "//" comment in the body needs its own line
// feed to end before the closing brace.
QString Config(const QString &body)
{
    return QStringLiteral("<?php class JConfig { ") + body + QStringLiteral(" }");
}

} // namespace

void tst_kesmicdbconnection::parse_data()
{
    QTest::addColumn<QString>("text");
    // What ReadConnectionIn returns. The rows with false expect all fields to be empty.
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("db");
    // Whether php reads the same values.
    QTest::addColumn<bool>("oracle");

    const QString rest
        = QStringLiteral("public $user = 'u'; public $password = 'p'; public $db = 'site';");
    // For rows that differ in the host alone. The value is put between single quotes as it is, so
    // it must not contain a quote or a backslash.
    const auto host = [&rest](const char *value) {
        return Config(QStringLiteral("public $host = '") + QLatin1String(value)
                      + QStringLiteral("'; ") + rest);
    };
    // text, result, host, port, user, password, db, php reads the same (host and port
    // joined by ":")
    QTest::newRow("host with port") << host("dbserver:3307") << true << "dbserver"
                                    << "3307"
                                    << "u"
                                    << "p"
                                    << "site" << true;
    // A 0 after the colon is not taken as a port: the whole text stays the host and the port stays
    // empty.
    QTest::newRow("port 0") << host("dbserver:0") << true << "dbserver:0"
                            << ""
                            << "u"
                            << "p"
                            << "site" << true;
    QTest::newRow("port abc") << host("dbserver:abc") << true << "dbserver:abc"
                              << ""
                              << "u"
                              << "p"
                              << "site" << true;
    // Text that starts with a number does count as a port and is kept as it stands, with the x;
    // "abc" in the row above does not.
    QTest::newRow("port with text") << host("db:33x") << true << "db"
                                    << "33x"
                                    << "u"
                                    << "p"
                                    << "site" << true;
    // The last colon separates: "::1" gives the host ":" and the port "1", where the first colon
    // would give an empty host and ":1". Joined again they make "::1", which is what php reads.
    QTest::newRow("ipv6 loopback") << host("::1") << true << ":"
                                   << "1"
                                   << "u"
                                   << "p"
                                   << "site" << true;
    // With nothing behind the colon there is no port and the colon stays in the host, so the php
    // comparison adds none.
    QTest::newRow("colon at end") << host("db:") << true << "db:"
                                  << ""
                                  << "u"
                                  << "p"
                                  << "site" << true;
    QTest::newRow("double quotes")
        << Config(QStringLiteral("public $host = \"h\"; public $user = \"u\"; "
                                 "public $password = \"x\"; public $db = \"d\";"))
        << true << "h"
        << ""
        << "u"
        << "x"
        << "d" << true;
    // The double quote opens the value but the single quote inside ends it, giving ab; php reads
    // ab'cd.
    QTest::newRow("value ends at any quote") << Config(QStringLiteral(
        "public $host = 'h'; public $user = 'u'; public $password = \"ab'cd\"; "
        "public $db = 'd';")) << true << "h"
                                             << ""
                                             << "u"
                                             << "ab"
                                             << "d" << false;
    QTest::newRow("var form") << Config(
        QStringLiteral("var $host = 'h'; var $user = 'u'; var $password = 'p'; "
                       "var $db = 'site';"))
                              << true << "h"
                              << ""
                              << "u"
                              << "p"
                              << "site" << true;
    // Both kinds of line ending are in the file, LF and CRLF. The test does not join the lines
    // here; the handler has to cope with them itself.
    QTest::newRow("split over lines")
        << Config(QStringLiteral("public $host = 'h'; public $user = 'u'; public $password = 'p'; "
                                 "public\n$db\r\n=\n'site';"))
        << true << "h"
        << ""
        << "u"
        << "p"
        << "site" << true;
    // An empty password is a valid value and does not make the read fail.
    QTest::newRow("empty password")
        << Config(QStringLiteral("public $host = 'h'; public $user = 'u'; "
                                 "public $password = ''; public $db = 'site';"))
        << true << "h"
        << ""
        << "u"
        << ""
        << "site" << true;
    QTest::newRow("no blanks") << Config(
        QStringLiteral("public$host='h';public$user='u';public$password='p';"
                       "public$db='site';"))
                               << true << "h"
                               << ""
                               << "u"
                               << "p"
                               << "site" << true;
    // The handler takes the first $db in the text, even inside a comment, so it connects to 'old'
    // where php would use 'site'.
    QTest::newRow("earlier comment wins")
        << Config(QStringLiteral("// public $db = 'old';\n public $host = 'h'; public $user = 'u'; "
                                 "public $password = 'p'; public $db = 'site';"))
        << true << "h"
        << ""
        << "u"
        << "p"
        << "old" << false;
    // The database name alone is enough for a successful read; the other fields then stay empty.
    QTest::newRow("missing declarations")
        << Config(QStringLiteral("public $db = 'site';")) << true << ""
        << ""
        << ""
        << ""
        << "site" << false;
    // Without $db the read fails, and the host, port 3306 and user found in the text must not show
    // up in the connection.
    QTest::newRow("no database") << Config(
        QStringLiteral("public $host = 'h:3306'; public $user = 'u';"))
                                 << false << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "" << false;
    // Host and database are declared, but in a class of another name, so the read fails as if they
    // were not there.
    QTest::newRow("no class JConfig")
        << QStringLiteral("<?php class KConfig { public $host = 'h'; public $db = 'site'; }")
        << false << ""
        << ""
        << ""
        << ""
        << "" << false;
    // $hostname and $dbprefix stand before $host and $db and share their beginnings; a search for
    // the bare beginning would return 'x' and 'k_'.
    QTest::newRow("other names") << Config(
        QStringLiteral("public $hostname = 'x'; public $dbprefix = 'k_'; "
                       "public $host = 'h'; public $db = 'site';"))
                                 << true << "h"
                                 << ""
                                 << ""
                                 << ""
                                 << "site" << false;
    // The password must come back as three characters, not as the five bytes it takes in UTF-8.
    QTest::newRow("utf-8") << Config(
        QStringLiteral("public $host = 'h'; public $user = 'u'; "
                       "public $password = 'p\u00e4\u00df'; public $db = 'site';"))
                           << true << "h"
                           << ""
                           << "u"
                           << "p\u00e4\u00df"
                           << "site" << true;
}

void tst_kesmicdbconnection::parse()
{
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
    const QString path = dir.filePath(QStringLiteral("configuration.php"));
    QVERIFY(WriteFileAt(path, text));
    // A new handler for each row, so no value of an earlier row can hide a field that was not
    // read.
    CKesmicDBConnectionHandler handler(nullptr);
    // The handler is given the folder and finds configuration.php in it by itself, so the file
    // name above must be exactly this one.
    QCOMPARE(handler.ReadConnectionIn(dir.path().toStdWString()), result);
    const TE::SQLClient::SDBConnectionInfo info = handler.GetConnection();
    // All fields are compared in one list, in the order host, port, user, password, database; the
    // sixth is expected to be empty in every row.
    QCOMPARE(ConnectionFields(info), (QStringList{host, port, user, password, db, QString()}));

    if (!oracle)
        return;
    const QJsonObject values = PhpConfiguration(path, QStringLiteral("JConfig"));
    // Keys missing from an empty object would read as empty strings and match expected empty
    // values, so a php that gave nothing must fail here.
    QVERIFY(!values.isEmpty());
    // For example "dbserver" and "3307" become "dbserver:3307"; with an empty port the host
    // already is the complete value.
    QCOMPARE(values.value("host").toString(),
             port.isEmpty() ? host : host + QLatin1Char(':') + port);
    QCOMPARE(values.value("user").toString(), user);
    QCOMPARE(values.value("password").toString(), password);
    QCOMPARE(values.value("db").toString(), db);
}

// The shared check does the reading and comparing; this test supplies the handler, the folder, the
// path of the file and a function that builds the file's bytes from host, user and database.
void tst_kesmicdbconnection::failedReadKeepsPort()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CKesmicDBConnectionHandler handler(nullptr);
    CheckFailedReadKeepsPort(
        handler,
        dir.path(),
        dir.filePath(QStringLiteral("configuration.php")),
        [](const QString &host, const QString &user, const QString &database) {
            // Both values go in with one call of arg, so a "%2" inside the host would not be
            // replaced by the user.
            QString body = QStringLiteral("public $host = '%1'; public $user = '%2';").arg(host, user);
            // An empty database leaves out the $db declaration, the case in which the "no
            // database" row shows the read to fail.
            if (!database.isEmpty())
                body += QStringLiteral(" public $password = 'p'; public $db = '%1';").arg(database);
            return Config(body).toUtf8();
        });
}

QTEST_GUILESS_MAIN(tst_kesmicdbconnection)
#include "tst_kesmicdbconnection.moc"
