// The database settings read out of a site's configuration.php: one table of texts, and
// for the texts without comments the values php itself reads after including the file.

#include "Plugins/Kesmic/Components/KesmicConfiguration.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using TE::Kesmic::ParseKesmicConfiguration;

// Each row of parse_data gives a text and the values expected from it. parse() hands the text to
// the reader and, for rows marked as oracle, also has php include the same text, so the expected
// values are held against two independent readers.
class tst_kesmicconfiguration : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();

private:
    // What php reads of JConfig's four properties after including the file (the lines
    // joined as the reader joins them).
    static QJsonObject PhpValues(const QString &path);
};

namespace {

// The body must consist of complete declarations, each with its semicolon. No line feed is added,
// so a "//" comment in the body has to bring its own or php would skip the closing brace too.
QString Config(const QString &body)
{
    return QStringLiteral("<?php class JConfig { ") + body + QStringLiteral(" }");
}

} // namespace

void tst_kesmicconfiguration::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("config");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("db");
    // Whether php reads the same values.
    QTest::addColumn<bool>("oracle");

    const QString rest = QStringLiteral("public $user = 'u'; public $password = 'p'; public $db = 'site';");
    // The port stays part of the host: the reader returns "dbserver:3307" in one piece.
    QTest::newRow("host with port") << Config(QStringLiteral("public $host = 'dbserver:3307'; ") + rest) << true
                                    << "dbserver:3307" << "u" << "p" << "site" << true;
    QTest::newRow("double quotes") << Config(QStringLiteral("public $host = \"h\"; public $user = \"u\"; "
                                                            "public $password = \"x\"; public $db = \"d\";"))
                                   << true << "h" << "u" << "x" << "d" << true;
    // Either quote character ends a value, whichever one opened it, so "ab'cd" is read as ab. php
    // reads ab'cd, hence no comparison with it.
    QTest::newRow("value ends at any quote")
        << Config(QStringLiteral("public $host = 'h'; public $user = 'u'; public $password = \"ab'cd\"; "
                                 "public $db = 'd';"))
        << true << "h" << "u" << "ab" << "d" << false;
    QTest::newRow("var form") << Config(QStringLiteral("var $host = 'h'; var $user = 'u'; var $password = 'p'; "
                                                       "var $db = 'site';"))
                              << true << "h" << "u" << "p" << "site" << true;
    // parse() turns each line feed into a blank, so the reader gets "public $db = 'site'" while
    // php gets the four separate lines.
    QTest::newRow("split over lines")
        << Config(QStringLiteral("public $host = 'h'; public $user = 'u'; public $password = 'p'; public\n$db\n=\n'site';"))
        << true << "h" << "u" << "p" << "site" << true;
    QTest::newRow("empty password") << Config(QStringLiteral("public $host = 'h'; public $user = 'u'; "
                                                             "public $password = ''; public $db = 'site';"))
                                    << true << "h" << "u" << "" << "site" << true;
    QTest::newRow("no blanks") << Config(QStringLiteral("public$host='h';public$user='u';public$password='p';"
                                                        "public$db='site';"))
                               << true << "h" << "u" << "p" << "site" << true;
    // The reader does not skip comments and takes the first $db it meets, 'old'; php ignores the
    // comment and reads 'site'.
    QTest::newRow("earlier comment wins")
        << Config(QStringLiteral("// public $db = 'old';\n public $host = 'h'; public $user = 'u'; "
                                 "public $password = 'p'; public $db = 'site';"))
        << true << "h" << "u" << "p" << "old" << false;
    // A missing declaration gives an empty string and the text still counts as a configuration.
    QTest::newRow("missing declarations") << Config(QStringLiteral("public $db = 'site';")) << true << "" << ""
                                          << "" << "site" << false;
    QTest::newRow("no database") << Config(QStringLiteral("public $host = 'h';")) << true << "h" << "" << ""
                                 << "" << false;
    // The class name decides: without JConfig nothing is read, although $host and $db are there.
    QTest::newRow("no class JConfig")
        << QStringLiteral("<?php class KConfig { public $host = 'h'; public $db = 'site'; }") << false << ""
        << "" << "" << "" << false;
    // A property name must match as a whole. $hostname and $dbprefix come first and begin with
    // host and db, yet 'x' and 'k_' must not be taken.
    QTest::newRow("other names") << Config(QStringLiteral("public $hostname = 'x'; public $dbprefix = 'k_'; "
                                                          "public $host = 'h'; public $db = 'site';"))
                                 << true << "h" << "" << "" << "site" << false;
    QTest::newRow("utf-8") << Config(QStringLiteral("public $host = 'h'; public $user = 'u'; "
                                                    "public $password = 'p\u00e4\u00df'; public $db = 'site';"))
                           << true << "h" << "u" << "p\u00e4\u00df" << "site" << true;
}

void tst_kesmicconfiguration::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, config);
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, db);
    QFETCH(bool, oracle);

    QString joined = text;
    // Only the reader gets the joined text; php is given the unchanged one further down.
    joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const TE::Kesmic::SKesmicDatabaseSettings settings = ParseKesmicConfiguration(joined);
    QCOMPARE(settings.isConfiguration, config);
    QCOMPARE(settings.host, host);
    QCOMPARE(settings.user, user);
    QCOMPARE(settings.password, password);
    QCOMPARE(settings.database, db);

    if (!oracle)
        return;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("configuration.php"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // Closing writes out the buffered bytes; before that php could find a short or empty file.
    file.close();
    const QJsonObject values = PhpValues(path);
    // Missing keys read as empty strings, so without this check a php that failed to run would
    // still match an expected empty value such as the empty password.
    QVERIFY(!values.isEmpty());
    QCOMPARE(values.value("host").toString(), host);
    QCOMPARE(values.value("user").toString(), user);
    QCOMPARE(values.value("password").toString(), password);
    QCOMPARE(values.value("db").toString(), db);
}

// The path goes in as $argv[1], not as part of the code, so it needs no quoting. get_object_vars
// is called from outside the class and therefore sees public properties, which "var" declares as
// well.
QJsonObject tst_kesmicconfiguration::PhpValues(const QString &path)
{
    QProcess php;
    // With no input to read, php cannot sit waiting on the terminal of the test run.
    php.setStandardInputFile(QProcess::nullDevice());
    php.start(QStringLiteral("php"),
              {QStringLiteral("-r"), QStringLiteral("include $argv[1]; echo json_encode(get_object_vars(new JConfig));"),
               path});
    // A php that is not installed, runs longer than 60 seconds or ends with an error gives an
    // empty object, which parse() reports as a failure.
    if (!php.waitForFinished(60000) || php.exitCode() != 0)
        return {};
    // Output that is not pure JSON, for instance with a php warning printed before it, also ends
    // up as an empty object.
    return QJsonDocument::fromJson(php.readAllStandardOutput()).object();
}

QTEST_GUILESS_MAIN(tst_kesmicconfiguration)
#include "tst_kesmicconfiguration.moc"
