// The database connection of a Ubo application read out of protected/config/main.php:
// one table of texts, and for the texts php reads the same way the values php itself
// finds after including the file. Then what a failed or missing read leaves.

#include "PluginLib/tests/CreatorTestHelpers.h"
#include "Plugins/Ubo/Components/UboDBConnectionHandler.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using CreatorTest::CheckFailedReadKeepsPort;
using CreatorTest::ConnectionFields;
using CreatorTest::Q;
using CreatorTest::WriteFileAt;
using TE::Ubo::CUboDBConnectionHandler;

// Each test writes its texts into a temporary folder, or hands them straight to the handler, and
// compares what comes back. The table test goes through ReadConnectionIn and GetConnection and,
// for rows marked so, asks php as a second witness. Comment stripping is tested without a file, as
// it has rules of its own that two rows of the parse table rest on. The last test keeps one
// handler over several reads, because what a failed read leaves behind shows only there.
class tst_ubodbconnection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the rows of a test by name: the slot with "_data" added runs first and fills
    // the table the test fetches from. Rename both together.
    void parse_data();
    void parse();
    void blockComments_data();
    void blockComments();
    void failedReadKeepsPort();
};

namespace {

// A configuration array whose 'db' component holds the given lines.
QString Config(const QString &db, const QString &before = QString())
{
    // The db lines go in as they stand, so they bring their own commas and line ends. The comment
    // rows of the parse table look for the exact text of the 'db' line, tabs included, and put
    // their comment after it. Spaced differently here, it would not be found, and a row such as
    // "line comment ignored" would pass without any comment in its text.
    return QStringLiteral("<?php\n") + before + QStringLiteral("return array(\n\t'components'=>array(\n\t\t'db'=>array(\n")
           + db + QStringLiteral("\t\t),\n\t),\n);\n");
}

// What php makes of the file: the db component's string, user and password, and the
// string's entries after "mysql:".
QJsonObject PhpReads(const QString &path)
{
    // Turning ";" into "&" lets parse_str split the entries: "host=dbserver;port=3308;dbname=shop"
    // becomes three named values. parse_str also decodes "%" and "+", so a connection string
    // holding these would not come back as written. User and password are taken from the array
    // directly and are not touched by this. Absent entries become empty texts, the same as the
    // table expects from the handler.
    return CreatorTest::PhpJson(
        QStringLiteral("$c = require $argv[1]; $db = $c['components']['db'];"
                       "$dsn = $db['connectionString'];"
                       "parse_str(str_replace(';', '&', substr($dsn, strlen('mysql:'))), $p);"
                       "echo json_encode(['host' => $p['host'] ?? '', 'port' => $p['port'] ?? '',"
                       "'dbname' => $p['dbname'] ?? '', 'username' => $db['username'] ?? '',"
                       "'password' => $db['password'] ?? '']);"),
        path);
}

} // namespace

void tst_ubodbconnection::parse_data()
{
    // The values streamed into a row follow the order of these columns. The five from host to db
    // are also in the order in which parse() lists the expected fields.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("db");
    // Whether php reads the same values (host and port joined by ":" unless the port
    // stands in an entry of its own).
    QTest::addColumn<bool>("oracle");

    const QString credentials = QStringLiteral("\t\t\t'username' => 'web',\n\t\t\t'password' => 'pw',\n");
    // Puts the credentials after the string, the order in which the handler finds them; the row
    // "credentials before the string" shows the other. The text passes through QLatin1String, so
    // rows with other characters build their array with Config.
    const auto dsn = [&credentials](const char *rest) {
        return Config(QStringLiteral("\t\t\t'connectionString' => 'mysql:") + QLatin1String(rest)
                      + QStringLiteral("',\n") + credentials);
    };
    QTest::newRow("string, then user and password")
        << dsn("host=dbserver;dbname=shop") << true << "dbserver" << "" << "web" << "pw" << "shop" << true;
    QTest::newRow("double quotes")
        << Config(QStringLiteral("\t\t\t\"connectionString\" => \"mysql:host=dbserver;dbname=shop\",\n"
                                 "\t\t\t\"username\" => \"web\",\n\t\t\t\"password\" => \"pw\",\n"))
        << true << "dbserver" << "" << "web" << "pw" << "shop" << true;
    // To php the key's string runs on to the next single quote, just before "mysql", and the file
    // does not parse. The handler takes either quote at either end, so there is no php answer to
    // compare with.
    QTest::newRow("mixed quotes")
        << Config(QStringLiteral("\t\t\t'connectionString\" => 'mysql:host=dbserver;dbname=shop',\n") + credentials)
        << true << "dbserver" << "" << "web" << "pw" << "shop" << false;
    // php leaves "dbserver:3307" whole as the host and finds no port; parse() joins the expected
    // host and port again before comparing.
    QTest::newRow("port after the host")
        << dsn("host=dbserver:3307;dbname=shop") << true << "dbserver" << "3307" << "web" << "pw" << "shop" << true;
    QTest::newRow("port entry") << dsn("host=dbserver;port=3308;dbname=shop") << true << "dbserver" << "3308"
                                << "web" << "pw" << "shop" << true;
    QTest::newRow("port entry at the end") << dsn("host=dbserver;dbname=shop;port=3308") << true << "dbserver"
                                           << "3308" << "web" << "pw" << "shop" << true;
    // php's entry says 3308 while the handler goes by the 3307 at the host, hence no comparison
    // with php.
    QTest::newRow("the host's port wins") << dsn("host=dbserver:3307;port=3308;dbname=shop") << true
                                          << "dbserver" << "3307" << "web" << "pw" << "shop" << false;
    QTest::newRow("port 0 stays with the host") << dsn("host=dbserver:0;dbname=shop") << true << "dbserver:0"
                                                << "" << "web" << "pw" << "shop" << true;
    // php looks the keys up in the array, where order does not matter. The handler leaves user and
    // password empty here and still reports success.
    QTest::newRow("credentials before the string")
        << Config(credentials + QStringLiteral("\t\t\t'connectionString' => 'mysql:host=dbserver;dbname=shop',\n"))
        << true << "dbserver" << "" << "" << "" << "shop" << false;
    // The line ends at "//": what follows up to the next quote is taken.
    QTest::newRow("a // in a value cuts the line")
        << Config(QStringLiteral("\t\t\t'connectionString' => 'mysql:host=dbserver;dbname=shop',\n"
                                 "\t\t\t'username' => 'web',\n\t\t\t'password' => 'a//b',\n"
                                 "'charset' => 'utf8',\n"))
        << true << "dbserver" << "" << "web" << "a " << "shop" << false;
    // The old entry stands before the live one, and the first string found counts, as
    // "documentation comment read" shows. If the comment were not dropped, this row would give
    // "old" and "olddb".
    QTest::newRow("line comment ignored")
        << dsn("host=dbserver;dbname=shop").replace(
               QStringLiteral("\t\t'db'=>array(\n"),
               QStringLiteral("\t\t'db'=>array(\n// 'connectionString' => 'mysql:host=old;dbname=olddb',\n"))
        << true << "dbserver" << "" << "web" << "pw" << "shop" << true;
    QTest::newRow("block comment ignored")
        << dsn("host=dbserver;dbname=shop").replace(
               QStringLiteral("\t\t'db'=>array(\n"),
               QStringLiteral("\t\t'db'=>array(\n/* 'connectionString' => 'mysql:host=old;dbname=olddb',\n"
                              "'username' => 'old', */\n"))
        << true << "dbserver" << "" << "web" << "pw" << "shop" << true;
    // The comment opens with two asterisks and is therefore not stripped, so its string is found
    // first. It names no credentials, which is why "web" and "pw" of the live entry go with the
    // old host and database.
    QTest::newRow("documentation comment read")
        << dsn("host=dbserver;dbname=shop").replace(
               QStringLiteral("\t\t'db'=>array(\n"),
               QStringLiteral("\t\t'db'=>array(\n/** 'connectionString' => 'mysql:host=old;dbname=olddb', */\n"))
        << true << "old" << "" << "web" << "pw" << "olddb" << false;
    QTest::newRow("asterisk inside a block comment")
        << dsn("host=dbserver;dbname=shop").replace(
               QStringLiteral("\t\t'db'=>array(\n"),
               QStringLiteral("\t\t'db'=>array(\n/* a * b 'connectionString' => 'mysql:host=old;dbname=olddb', */\n"))
        << true << "old" << "" << "web" << "pw" << "olddb" << false;
    QTest::newRow("empty password") << Config(QStringLiteral(
        "\t\t\t'connectionString' => 'mysql:host=h;dbname=shop',\n\t\t\t'username' => 'web',\n"
        "\t\t\t'password' => '',\n")) << true << "h" << "" << "web" << "" << "shop" << true;
    // json_encode accepts only UTF-8, so php's half of this row also needs the file to hold these
    // letters in that encoding.
    QTest::newRow("utf-8") << Config(QStringLiteral(
        "\t\t\t'connectionString' => 'mysql:host=h;dbname=shop',\n\t\t\t'username' => 'web',\n"
        "\t\t\t'password' => 'p\u00e4\u00df',\n")) << true << "h" << "" << "web" << "p\u00e4\u00df" << "shop" << true;
    QTest::newRow("sqlite") << Config(QStringLiteral("\t\t\t'connectionString' => 'sqlite:protected/data/app.db',\n"))
                            << false << "" << "" << "" << "" << "" << false;
    // Without a database name the read fails as a whole: host, user and password are in the text
    // but stay empty too.
    QTest::newRow("no database name") << dsn("host=dbserver") << false << "" << "" << "" << "" << "" << false;
    QTest::newRow("no db entry") << QStringLiteral("<?php\nreturn array('name' => 'shop');\n") << false << ""
                                 << "" << "" << "" << "" << false;
}

void tst_ubodbconnection::parse()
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
    const QString path = dir.filePath(QStringLiteral("protected/config/main.php"));
    QVERIFY(WriteFileAt(path, text));
    // A new handler for each row, so the empty fields expected after a failed read are those of a
    // handler that has read nothing.
    CUboDBConnectionHandler handler(nullptr);
    QCOMPARE(handler.ReadConnectionIn(dir.path().toStdWString()), result);
    const TE::SQLClient::SDBConnectionInfo info = handler.GetConnection();
    QCOMPARE(ConnectionFields(info), (QStringList{host, port, user, password, db, QString()}));

    if (!oracle)
        return;
    const QJsonObject values = PhpReads(path);
    // Checked first, so that php giving no values shows up as that and not as a wrong host.
    QVERIFY(!values.isEmpty());
    const QString phpPort = values.value("port").toString();
    // With "host=dbserver:3307" php has no port, and "dbserver:3307" is expected. With "port=3308"
    // php has the port itself, and the plain host is expected. With "dbserver:0" the expected port
    // is empty and the host already holds the ":0".
    QCOMPARE(values.value("host").toString(),
             port.isEmpty() || !phpPort.isEmpty() ? host : host + QLatin1Char(':') + port);
    // When php has no port this compares the expected port with itself; the host comparison above
    // has covered it then.
    QCOMPARE(phpPort.isEmpty() ? port : phpPort, port);
    QCOMPARE(values.value("dbname").toString(), db);
    QCOMPARE(values.value("username").toString(), user);
    QCOMPARE(values.value("password").toString(), password);
}

void tst_ubodbconnection::blockComments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("one") << "a /* x */ b" << "a  b";
    QTest::newRow("two") << "/*1*/a/*2*/b" << "ab";
    QTest::newRow("asterisk inside stays") << "a /** x */ b" << "a /** x */ b";
    QTest::newRow("seam after erasing") << "/*/*x*/*/" << "";
    // With no end mark nothing is cut, not even to the end of the text.
    QTest::newRow("unclosed") << "a /* b" << "a /* b";
}

void tst_ubodbconnection::blockComments()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QCOMPARE(CUboDBConnectionHandler::StripBlockComments(text), stripped);
}

void tst_ubodbconnection::failedReadKeepsPort()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("protected/config/main.php"));
    // An empty database leaves out the dbname entry and the password line. That makes the kind of
    // text the "no database name" row expects to fail, though host and user are present.
    const auto config = [](const QString &host, const QString &user, const QString &database) {
        QString lines = QStringLiteral("'connectionString' => 'mysql:host=") + host;
        if (!database.isEmpty())
            lines += QStringLiteral(";dbname=") + database;
        lines += QStringLiteral("',\n'username' => '") + user + QStringLiteral("',\n");
        if (!database.isEmpty())
            lines += QStringLiteral("'password' => 'p',\n");
        return Config(lines).toUtf8();
    };
    CUboDBConnectionHandler handler(nullptr);
    // The check gets the lambda to make its own file texts, and works on the same handler that is
    // used further down.
    CheckFailedReadKeepsPort(handler, dir.path(), path, config);
    // A failed check inside the helper returns from the helper alone, so the test has to ask
    // before going on.
    if (QTest::currentTestFailed())
        return;

    // Another framework's file elsewhere in the folder is not read.
    QVERIFY(WriteFileAt(path, config(QStringLiteral("db:3308"), QStringLiteral("u"), QStringLiteral("shop"))));
    QVERIFY(handler.ReadConnectionIn(dir.path().toStdWString()));
    const QStringList read = ConnectionFields(handler.GetConnection());
    QVERIFY(QFile::remove(path));
    QVERIFY(WriteFileAt(dir.filePath(QStringLiteral("config/main.php")),
                        config(QStringLiteral("x"), QStringLiteral("u"), QStringLiteral("y"))));
    // The file under config/ holds a complete connection with host "x" and database "y". Had it
    // been read, the result would be true and the fields would differ from those kept from the
    // read before.
    QVERIFY(!handler.ReadConnectionIn(dir.path().toStdWString()));
    QCOMPARE(ConnectionFields(handler.GetConnection()), read);
}

QTEST_GUILESS_MAIN(tst_ubodbconnection)
#include "tst_ubodbconnection.moc"
