// The database connection of an Inkwell site read out of its wp-config.php: one table
// of texts, and for each the values php itself gives the four constants after including
// the file. Then a failed read after a good one, and no file at all.

#include "Plugins/Inkwell/Components/WPDBConnectionHandler.h"

#include "PluginLib/tests/CreatorTestHelpers.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace CreatorTest;
using TE::Inkwell::CWPDBConnectionHandler;

namespace {

// DB_HOST, DB_USER, DB_PASSWORD and DB_NAME as php has them after including the file
// (an undefined one as null).
const char kConstants[] = "ob_start(); include $argv[1]; ob_end_clean(); $out = []; "
                          "foreach (['DB_HOST', 'DB_USER', 'DB_PASSWORD', 'DB_NAME'] as $n) "
                          "{ $out[$n] = defined($n) ? (string)constant($n) : null; } echo json_encode($out);";

// A configuration as a site has it.
QByteArray Config(const QByteArray &lines)
{
    // The defines under test stand between a doc comment and more code, so the handler has to pick
    // them out of a whole file. The tail holds look-alikes it must pass over: a define with an
    // unquoted value, a call of defined(), and a define whose value is an expression.
    return "<?php\n/**\n * The base configuration of the site.\n */\n\n" + lines
           + "\n$table_prefix = 'wp_';\n\ndefine( 'WP_DEBUG', false );\n"
             "if ( ! defined( 'ABSPATH' ) ) {\n\tdefine( 'ABSPATH', __DIR__ . '/' );\n}\n";
}

} // namespace

// The rows of parse() check the handler twice, against the expected fields and against php itself,
// so a wrong expectation in the table shows up as well.
class tst_InkwellDBConnection : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void failedReadKeepsPort();
};

void tst_InkwellDBConnection::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("result");

    // The port is split off at the colon: 'h:3307' gives host "h" and port "3307".
    QTest::newRow("host with port")
        << Config("define( 'DB_NAME', 'site' );\ndefine( 'DB_USER', 'u' );\ndefine( 'DB_PASSWORD', 'p' );\n"
                  "define( 'DB_HOST', 'h:3307' );\n")
        << "h" << "3307" << "u" << "p" << "site" << true;
    // All four defines share one line without spaces. An empty password is a valid value, and a
    // host without a colon leaves the port empty.
    QTest::newRow("host alone") << Config("define('DB_NAME','site');define('DB_USER','u');"
                                          "define('DB_PASSWORD','');define('DB_HOST','localhost');")
                                << "localhost" << "" << "u" << "" << "site" << true;
    // Escaped once for C++ and once for PHP: the file holds "a\\b\$c", which PHP reads as a\b$c.
    QTest::newRow("double quotes")
        << Config("define(\"DB_NAME\", \"site\");\ndefine(\"DB_USER\", \"u\\\"v\");\n"
                  "define(\"DB_PASSWORD\", \"a\\\\b\\$c\");\ndefine(\"DB_HOST\", \"127.0.0.1:3310\");\n")
        << "127.0.0.1" << "3310" << "u\"v" << "a\\b$c" << "site" << true;
    // Between single quotes PHP undoes just \' and \\, so $y stays as written. The read succeeds
    // without host and user, which come back empty.
    QTest::newRow("escapes undone") << Config("define('DB_NAME', 'site');\ndefine('DB_PASSWORD', 'p\\'w\\\\x$y');\n")
                                    << "" << "" << "" << "p'w\\x$y" << "site" << true;
    QTest::newRow("commented define ignored")
        << Config("// define('DB_NAME', 'old');\n/* define('DB_USER', 'old'); */\n# define('DB_HOST', 'old');\n"
                  "define('DB_NAME', 'new');\ndefine('DB_USER', 'u');\n")
        << "" << "" << "u" << "" << "new" << true;
    // A PHP constant can't be redefined: the second define fails and 'one' stays. The @ silences
    // PHP's warning and must not hide the call from the handler.
    QTest::newRow("first definition counts")
        << Config("define('DB_NAME', 'one');\n@define('DB_NAME', 'two');\n") << "" << "" << "" << "" << "one" << true;
    // What follows the colon is a path and no number, so nothing is split off and the port stays
    // empty.
    QTest::newRow("socket path stays in the host")
        << Config("define('DB_NAME', 'site');\ndefine('DB_HOST', 'localhost:/run/mysqld/mysqld.sock');\n")
        << "localhost:/run/mysqld/mysqld.sock" << "" << "" << "" << "site" << true;
    // 0 doesn't count as a port, so "h:0" stays whole in the host, which is also the value php
    // reports.
    QTest::newRow("port 0 stays in the host") << Config("define('DB_NAME', 'site');\ndefine('DB_HOST', 'h:0');\n")
                                              << "h:0" << "" << "" << "" << "site" << true;
    // Just the defines end in \r\n; the text Config() puts around them keeps \n, so the file mixes
    // both.
    QTest::newRow("CRLF lines") << Config("define('DB_NAME', 'site');\r\ndefine('DB_USER', 'u');\r\n")
                                << "" << "" << "u" << "" << "site" << true;
    // Five bytes, three characters: read as Latin-1 the password would come out five characters
    // long.
    QTest::newRow("utf-8") << Config("define('DB_NAME', 'site');\ndefine('DB_PASSWORD', 'p\xc3\xa4\xc3\x9f');\n")
                           << "" << "" << "" << QString::fromUtf8("p\xc3\xa4\xc3\x9f") << "site" << true;
    // Without DB_NAME the read fails as a whole: the user and host that are there aren't handed
    // out.
    QTest::newRow("no DB_NAME") << Config("define('DB_USER', 'u');\ndefine('DB_HOST', 'h:3307');\n")
                                << "" << "" << "" << "" << "" << false;
    QTest::newRow("DB_NAME only commented") << Config("// define('DB_NAME', 'site');\n")
                                            << "" << "" << "" << "" << "" << false;
    // To PHP the inner define is text of a double-quoted string, so no constant comes of it.
    QTest::newRow("DB_NAME in a string") << Config("$s = \"define('DB_NAME', 'site');\";\n")
                                         << "" << "" << "" << "" << "" << false;
    // Without an opening tag PHP prints the text instead of running it; the output buffer in
    // kConstants keeps that out of the JSON.
    QTest::newRow("not PHP") << QByteArray("define('DB_NAME', 'site');\n") << "" << "" << "" << "" << "" << false;
    QTest::newRow("empty") << QByteArray() << "" << "" << "" << "" << "" << false;
}

void tst_InkwellDBConnection::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(bool, result);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wp-config.php"));
    QVERIFY(WriteFile(path, text));
    CWPDBConnectionHandler handler(nullptr);
    // The handler is given the folder and finds the file by its name, so the file written above
    // has to be called wp-config.php.
    QCOMPARE(handler.ReadConnectionIn(dir.path().toStdWString()), result);
    // The last of the six fields stays empty in all rows, as no constant here fills it.
    QCOMPARE(ConnectionFields(handler.GetConnection()), (QStringList{host, port, user, password, database, QString()}));

    // What php makes of the same file.
    const QJsonObject php = PhpJson(QLatin1String(kConstants), path);
    // Missing keys would read as empty strings below and match rows that expect empty values, so
    // the count is checked first.
    QCOMPARE(php.size(), 4);
    // DB_NAME alone is compared for a failed read: in the "no DB_NAME" row php still has DB_USER
    // as 'u', while the handler returns an empty user.
    if (!result) {
        QVERIFY(php.value(QStringLiteral("DB_NAME")).isNull());
        return;
    }
    // Puts the split back together: "h" and "3307" must give php's "h:3307". A constant that isn't
    // defined arrives as null, whose toString() is empty like the expected field.
    QCOMPARE(php.value(QStringLiteral("DB_HOST")).toString(), port.isEmpty() ? host : host + QLatin1Char(':') + port);
    QCOMPARE(php.value(QStringLiteral("DB_USER")).toString(), user);
    QCOMPARE(php.value(QStringLiteral("DB_PASSWORD")).toString(), password);
    QCOMPARE(php.value(QStringLiteral("DB_NAME")).toString(), database);
}

void tst_InkwellDBConnection::failedReadKeepsPort()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CWPDBConnectionHandler handler(nullptr);
    // The helper gets a writer for the file's text, so it can have a good configuration and a
    // failing one from the same function.
    CheckFailedReadKeepsPort(handler, dir.path(), dir.filePath(QStringLiteral("wp-config.php")),
                             [](const QString &host, const QString &user, const QString &database) {
                                 // The values go between single quotes unescaped, so they must not
                                 // hold a quote or a backslash.
                                 QByteArray lines = "define('DB_HOST', '" + host.toUtf8() + "');\ndefine('DB_USER', '"
                                                    + user.toUtf8() + "');\n";
                                 // An empty database leaves the define out altogether, which makes
                                 // the read fail as in the "no DB_NAME" row.
                                 if (!database.isEmpty())
                                     lines += "define('DB_NAME', '" + database.toUtf8() + "');\n";
                                 return Config(lines);
                             });
}

QTEST_GUILESS_MAIN(tst_InkwellDBConnection)
#include "tst_inkwelldbconnection.moc"
