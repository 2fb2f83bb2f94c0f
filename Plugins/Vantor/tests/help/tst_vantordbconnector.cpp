// The Vantor database connector over the real project model: the settings file of the
// open site read into the values the database client connects with, in both the URL
// form of 6.x sites and the $databases array of later ones.
#include "App/tests/kit/PluginTestKit.h"
#include "Plugins/Vantor/Components/VantorDBConnector.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using TE::Vantor::CVantorDBConnector;

namespace {

// user, password, host, port, socket, database.
QStringList Values(CVantorDBConnector &connector)
{
    const TE::SQLClient::SDBConnectionInfo info = connector.GetConnection();
    return {QString::fromStdWString(info.sUserName),
            QString::fromStdWString(info.sPassword),
            QString::fromStdWString(info.sHost),
            QString::fromStdWString(info.sPort),
            QString::fromStdWString(info.sSocket),
            QString::fromStdWString(info.sDatabase)};
}

const QStringList kNone{QString(), QString(), QString(), QString(), QString(), QString()};

// The lines of the settings template of 6.x sites around the real setting.
const QByteArray kTemplateComment
    = "/**\n"
      " * Database settings:\n"
      " *\n"
      " *   $db_url = 'mysql://username:password@localhost/databasename';\n"
      " *   $db_url = 'mysqli://username:password@localhost/databasename';\n"
      " */\n";

const QByteArray kDatabasesComment = "/**\n"
                                     " * $databases['default']['default'] = array(\n"
                                     " *   'driver' => 'mysql',\n"
                                     " *   'database' => 'databasename',\n"
                                     " *   'username' => 'sqlusername',\n"
                                     " *   'password' => 'sqlpassword',\n"
                                     " *   'host' => 'localhost',\n"
                                     " * );\n"
                                     " */\n";

} // namespace

class tst_VantorDBConnector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void settings_data();
    void settings();
    void noSettingsFile();
    void eachReadStartsFromEmptyValues();
    void noOpenProject();

private:
    void WriteSettings(const QByteArray &text);
    QString SettingsPath() const { return m_site + QStringLiteral("/sites/default/settings.php"); }

    std::unique_ptr<CPluginTestKit> m_kit;
    QString m_site;
};

void tst_VantorDBConnector::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    m_site = m_kit->WorkDir() + QStringLiteral("/site");
    QVERIFY(QDir().mkpath(m_site + QStringLiteral("/sites/default")));
    QVERIFY(m_kit->OpenProject(m_site));
}

void tst_VantorDBConnector::cleanupTestCase()
{
    m_kit.reset();
}

void tst_VantorDBConnector::WriteSettings(const QByteArray &text)
{
    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), qint64(text.size()));
}

void tst_VantorDBConnector::settings_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("values");

    const auto values = [](const char *user,
                           const char *password,
                           const char *host,
                           const char *port,
                           const char *db) {
        return QStringList{QString::fromUtf8(user),
                           QString::fromUtf8(password),
                           QString::fromUtf8(host),
                           QString::fromUtf8(port),
                           QString(),
                           QString::fromUtf8(db)};
    };

    QTest::newRow("mysql URL") << QByteArray("<?php\n$db_url = 'mysql://u:p@h:3307/d';\n") << true
                               << values("u", "p", "h", "3307", "d");
    QTest::newRow("mysqli URL") << QByteArray("<?php\n$db_url = 'mysqli://u:p@h:3307/d';\n") << true
                                << values("u", "p", "h", "3307", "d");
    QTest::newRow("pgsql URL is not the client's")
        << QByteArray("<?php\n$db_url = 'pgsql://u:p@h:3307/d';\n") << false << kNone;
    QTest::newRow("template placeholder in a comment above the real line")
        << QByteArray("<?php\n" + kTemplateComment
                      + "$db_url = 'mysql://u1:pw1@127.0.0.1:3306/site1';\n")
        << true << values("u1", "pw1", "127.0.0.1", "3306", "site1");
    QTest::newRow("template placeholder below an accepted line empties the values")
        << QByteArray("<?php\n$db_url = 'mysql://u1:pw1@127.0.0.1:3306/site1';\n"
                      + kTemplateComment)
        << false << kNone;
    QTest::newRow("two URLs on one line: the first")
        << QByteArray("<?php\n$db_url = 'mysql://a:1@h1/d1'; $old = 'mysql://b:2@h2:3309/d2';\n")
        << true << values("a", "1", "h1", "", "d1");
    QTest::newRow("placeholder first on a line, the real URL after it")
        << QByteArray("<?php $x = 'mysql://username:password@localhost/databasename'; $db_url = "
                      "'mysql://c:3@h3/d3';\n")
        << true << values("c", "3", "h3", "", "d3");
    QTest::newRow("the last URL of the file")
        << QByteArray("<?php\n$db_url = 'mysql://a:1@h1/d1';\n$db_url = 'mysql://b:2@h2/d2';\n")
        << true << values("b", "2", "h2", "", "d2");
    QTest::newRow("percent-encoded user name and password")
        << QByteArray("<?php\n$db_url = 'mysql://u%40x:p%40ss%3Aw%2Frd%25@h/d';\n") << true
        << values("u@x", "p@ss:w/rd%", "h", "", "d");
    QTest::newRow("user without a password") << QByteArray("<?php\n$db_url = 'mysql://u@h/d';\n")
                                             << true << values("u", "", "h", "", "d");
    // Nothing of an earlier URL carries over: no password and no port of another
    // account.
    QTest::newRow("no password or port from the URL before")
        << QByteArray(
               "<?php\n$db_url = 'mysql://a:secret@h:3310/d';\n$db_url = 'mysql://b@h2/d2';\n")
        << true << values("b", "", "h2", "", "d2");
    QTest::newRow("no database after the host")
        << QByteArray("<?php\n$db_url = 'mysql://u:p@h';\n") << false << kNone;
    QTest::newRow("no at sign") << QByteArray("<?php\n$db_url = 'mysql://h/d';\n") << false
                                << kNone;
    QTest::newRow("UTF-8 password") << QByteArray("<?php\n$db_url = 'mysql://u:p\xc3\xa4ss@h/d';\n")
                                    << true << values("u", "p\xc3\xa4ss", "h", "", "d");
    QTest::newRow("empty file") << QByteArray() << false << kNone;

    QTest::newRow("$databases as the installer writes it")
        << QByteArray("<?php\n" + kDatabasesComment
                      + "$databases = array (\n"
                        "  'default' => \n"
                        "  array (\n"
                        "    'default' => \n"
                        "    array (\n"
                        "      'database' => 'site7',\n"
                        "      'username' => 'u7',\n"
                        "      'password' => 'it\\'s \\\\ p7',\n"
                        "      'host' => 'localhost',\n"
                        "      'port' => '3308',\n"
                        "      'driver' => 'mysql',\n"
                        "      'prefix' => '',\n"
                        "    ),\n"
                        "  ),\n"
                        ");\n")
        << true << values("u7", "it's \\ p7", "localhost", "3308", "site7");
    QTest::newRow("$databases default connection set by keys, short arrays")
        << QByteArray("<?php\n" + kDatabasesComment
                      + "$databases = [];\n"
                        "$databases['default']['default'] = [\n"
                        "  'database' => \"site8\",\n"
                        "  'username' => 'u8', // the site's own account\n"
                        "  'password' => 'p8',\n"
                        "  'prefix' => '',\n"
                        "  'host' => '127.0.0.1',\n"
                        "  'port' => 3306,\n"
                        "  'namespace' => 'Vantor\\\\Core\\\\Database\\\\Driver\\\\mysql',\n"
                        "  'driver' => 'mysql',\n"
                        "];\n"
                        "$settings['hash_salt'] = 'mysql://x:y@z/w';\n")
        << true << values("u8", "p8", "127.0.0.1", "3306", "site8");
    QTest::newRow("$databases: a later assignment of a key wins") << QByteArray(
        "<?php\n$databases['default']['default'] = array('database' => 'a', 'username' => 'u', "
        "'host' => 'h');\n$databases['default']['default']['database'] = 'b';\n")
                                                                  << true
                                                                  << values("u", "", "h", "", "b");
    QTest::newRow("$databases: another connection than default") << QByteArray(
        "<?php\n$databases['other']['default'] = array('database' => 'a', 'username' => 'u', "
        "'host' => 'h');\n") << false << kNone;
    QTest::newRow("$databases: another driver") << QByteArray(
        "<?php\n$databases['default']['default'] = array('database' => 'a', 'username' => 'u', "
        "'host' => 'h', 'driver' => 'pgsql');\n")
                                                << false << kNone;
    QTest::newRow("$databases: the template's placeholder") << QByteArray(
        "<?php\n$databases['default']['default'] = array('database' => 'databasename', "
        "'username' => 'username', 'password' => 'password', 'host' => 'localhost');\n")
                                                            << false << kNone;
    QTest::newRow("$databases only in a comment")
        << QByteArray("<?php\n" + kDatabasesComment + "$databases = array();\n") << false << kNone;
    QTest::newRow("$databases: a computed password reads as empty") << QByteArray(
        "<?php\n$databases['default']['default'] = array('database' => 'a', 'username' => 'u', "
        "'password' => getenv('DB_PASSWORD'), 'host' => 'h');\n") << true
                                                                    << values(
                                                                           "u", "", "h", "", "a");
}

void tst_VantorDBConnector::settings()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, found);
    QFETCH(QStringList, values);
    WriteSettings(text);
    CVantorDBConnector connector(m_kit->App());
    QCOMPARE(connector.ReadConnection(), found);
    QCOMPARE(Values(connector), values);
}

void tst_VantorDBConnector::noSettingsFile()
{
    QFile::remove(SettingsPath());
    CVantorDBConnector connector(m_kit->App());
    QCOMPARE(connector.ReadConnection(), false);
    QCOMPARE(Values(connector), kNone);
}

void tst_VantorDBConnector::eachReadStartsFromEmptyValues()
{
    CVantorDBConnector connector(m_kit->App());
    WriteSettings("<?php\n$db_url = 'mysql://u:p@h:3307/d';\n");
    QVERIFY(connector.ReadConnection());
    // No port of the read before.
    WriteSettings("<?php\n$db_url = 'mysql://v:q@h2/e';\n");
    QVERIFY(connector.ReadConnection());
    QCOMPARE(Values(connector), (QStringList{"v", "q", "h2", "", "", "e"}));
    // A failed read leaves nothing of the one before.
    WriteSettings("<?php\n$db_url = 'mysql://username:password@localhost/databasename';\n");
    QVERIFY(!connector.ReadConnection());
    QCOMPARE(Values(connector), kNone);
    WriteSettings("<?php\n$db_url = 'mysql://u:p@h:3307/d';\n");
    QVERIFY(connector.ReadConnection());
    QFile::remove(SettingsPath());
    QVERIFY(!connector.ReadConnection());
    QCOMPARE(Values(connector), kNone);
}

void tst_VantorDBConnector::noOpenProject()
{
    // Without a project the site's file is nowhere, not relative to the root folder.
    // Even where a settings file lies below the working folder.
    WriteSettings("<?php\n$db_url = 'mysql://u:p@h:3307/d';\n");
    m_kit->CloseProject();
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_site));
    CVantorDBConnector connector(m_kit->App());
    const bool found = connector.ReadConnection();
    QVERIFY(QDir::setCurrent(working));
    QCOMPARE(found, false);
    QCOMPARE(Values(connector), kNone);
    QVERIFY(m_kit->OpenProject(m_site));
    QVERIFY(connector.ReadConnection());
}

TESSEL_PLUGIN_KIT_MAIN(tst_VantorDBConnector)
#include "tst_vantordbconnector.moc"
