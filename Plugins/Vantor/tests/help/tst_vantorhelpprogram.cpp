// The Vantor plug-in's help and database connector in the real program: a 7.x site
// opened as a project makes version 7 active; the "Dynamic Help" bar follows the caret
// in a module file to the hook the function implements; "Connect to Project Database"
// of the MySQL client reaches the site's database on a private MariaDB.
#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "Outside/MySQLClient/tests/ClientSteps.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

const QString kPassword1 = QStringLiteral("pw1-Qx7r-secret");
const QString kPassword2 = QStringLiteral("pw2@Lm:3t/secret");

const QByteArray kModule = "<?php\n"
                           "/**\n"
                           " * Implements hook_menu().\n"
                           " */\n"
                           "function mymodule_menu() {\n"
                           "  return array();\n"
                           "}\n"
                           "?>\n"
                           "<p>Not PHP</p>\n";

bool installVantor(AppSandbox &box, bool client)
{
    const QString plugins = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/");
    return box.installPlugin(plugins + QStringLiteral("libVantor.so"))
           && (!client || box.installPlugin(plugins + QStringLiteral("libMySQLClient.so")));
}

// A 7.x site as its installer leaves it, as a project of the program.
QString writeSite(const QString &folder, const QByteArray &settings)
{
    const bool ok
        = writeAll(folder + QStringLiteral("/modules/system/system.info"),
                   "name = System\ndescription = Handles general site configuration.\n"
                   "package = Core\nversion = \"7.59\"\ncore = 7.x\n")
          && writeAll(folder + QStringLiteral("/sites/all/modules/mymodule/mymodule.module"),
                      kModule)
          && writeAll(folder + QStringLiteral("/sites/default/settings.php"), settings)
          && writeAll(folder + QStringLiteral("/site.tepprj"),
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n"
                      "<settings/>\n</project>\n");
    return ok ? folder + QStringLiteral("/site.tepprj") : QString();
}

QJsonObject openProject(const QString &file)
{
    return step(QStringLiteral("project"), {{QStringLiteral("path"), file}});
}

// The keyboard focus into the document's view, as a click into it gives.
QJsonObject focusDoc(const QString &doc)
{
    return step(QStringLiteral("type"),
                {{QStringLiteral("doc"), doc}, {QStringLiteral("keys"), QJsonArray()}});
}

QByteArray
databasesSettings(const QString &db, const QString &user, const QString &password, quint16 port)
{
    return QStringLiteral("<?php\n"
                          "$databases = array (\n"
                          "  'default' => \n"
                          "  array (\n"
                          "    'default' => \n"
                          "    array (\n"
                          "      'database' => '%1',\n"
                          "      'username' => '%2',\n"
                          "      'password' => '%3',\n"
                          "      'host' => '127.0.0.1',\n"
                          "      'port' => '%4',\n"
                          "      'driver' => 'mysql',\n"
                          "      'prefix' => '',\n"
                          "    ),\n"
                          "  ),\n"
                          ");\n")
        .arg(db, user, password, QString::number(port))
        .toUtf8();
}

} // namespace

class tst_VantorHelpProgram : public QObject
{
    Q_OBJECT

private slots:
    void helpBarShowsTheHookOfAModuleFunction();
    void connectsToTheSiteDatabase();
    void withoutTheClientNothingIsRegistered();
};

void tst_VantorHelpProgram::helpBarShowsTheHookOfAModuleFunction()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = writeSite(dir.filePath(QStringLiteral("site")), "<?php\n");
    QVERIFY(!project.isEmpty());
    const QString module
        = dir.filePath(QStringLiteral("site/sites/all/modules/mymodule/mymodule.module"));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installVantor(box, false));
    const QJsonArray steps{
        openProject(project),
        open(module, QStringLiteral("m")),
        focusDoc(QStringLiteral("m")),
        // On "mymodule_menu".
        setCaret(QStringLiteral("m"), 4, 12),
        step(QStringLiteral("helpBar"),
             {{QStringLiteral("expect"), QStringLiteral("hook_menu : Vantor7")},
              {QStringLiteral("ms"), 20000}}),
        step(QStringLiteral("helpHandlers")),
        // After "?>" the text is no PHP.
        setCaret(QStringLiteral("m"), 8, 4),
        step(QStringLiteral("helpHandlers")),
        // F1 on the function opens the hook's page of the online reference.
        step(QStringLiteral("recordUrls")),
        setCaret(QStringLiteral("m"), 4, 12),
        focusDoc(QStringLiteral("m")),
        step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("F1")}}),
        waitMs(300),
        step(QStringLiteral("openedUrls")),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QVERIFY(resultAt(run, 0).value(QStringLiteral("found")).toBool());
    const QJsonObject bar = resultAt(run, 4);
    QVERIFY(bar.value(QStringLiteral("found")).toBool());
    QCOMPARE(strings(bar.value(QStringLiteral("topics"))),
             QStringList{QStringLiteral("hook_menu : Vantor7")});
    // Version 7's handler alone of the Vantor handlers is active, and it answers for PHP.
    const QStringList active = strings(resultAt(run, 5).value(QStringLiteral("active")));
    QVERIFY2(active.contains(QStringLiteral("CVantor7DynHelpHandler")),
             qPrintable(active.join(',')));
    for (const char *other :
         {"CVantor6DynHelpHandler", "CVantor8DynHelpHandler", "CVantor9DynHelpHandler"})
        QVERIFY2(!active.contains(QLatin1String(other)), qPrintable(active.join(',')));
    QVERIFY(strings(resultAt(run, 5).value(QStringLiteral("handlers")))
                .contains(QStringLiteral("CVantor7DynHelpHandler")));
    QVERIFY(!strings(resultAt(run, 7).value(QStringLiteral("handlers")))
                 .contains(QStringLiteral("CVantor7DynHelpHandler")));
    QCOMPARE(strings(resultAt(run, 13).value(QStringLiteral("urls"))),
             QStringList{"https://api.vantor.org/api/vantor/modules!system!system.api.php/function/"
                         "hook_menu/7"});
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

void tst_VantorHelpProgram::connectsToTheSiteDatabase()
{
    MariaDbServer server;
    QVERIFY2(server.start(), qPrintable(server.lastError()));
    QVERIFY2(server.addDatabaseUser(QStringLiteral("site1"), QStringLiteral("u1"), kPassword1),
             qPrintable(server.lastError()));
    QVERIFY2(server.addDatabaseUser(QStringLiteral("site2"), QStringLiteral("u2"), kPassword2),
             qPrintable(server.lastError()));
    const quint16 port = server.port();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("site"));
    const QString project = writeSite(
        site, databasesSettings(QStringLiteral("site1"), QStringLiteral("u1"), kPassword1, port));
    QVERIFY(!project.isEmpty());
    // The URL form of a 6.x site, the password percent-encoded as the installer writes it.
    const QString url
        = QStringLiteral("<?php\n$db_url = 'mysql://u2:%1@127.0.0.1:%2/site2';\n")
              .arg(QString::fromUtf8(QUrl::toPercentEncoding(kPassword2)), QString::number(port));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installVantor(box, true));
    const QJsonArray steps{
        openProject(project),
        connectCommand(),
        waitOutput(1),
        step(QStringLiteral("writeDisk"),
             {{QStringLiteral("path"), site + QStringLiteral("/sites/default/settings.php")},
              {QStringLiteral("text"), url}}),
        connectCommand(),
        waitOutput(2),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QString place = QStringLiteral("127.0.0.1:%1").arg(port);
    QCOMPARE(clientLines(run.probe),
             (QStringList{QStringLiteral("Connected to site1 on %1 as u1").arg(place),
                          QStringLiteral("Connected to site2 on %1 as u2").arg(place)}));
    // The plug-in registered its one connector, which the client dropped at shut-down.
    const int closing = traceIndex(run.trace, QStringLiteral("app closing"));
    QVERIFY(closing > 0);
    QVERIFY(traceIndex(run.trace, QStringLiteral("MySQL client: connection handlers dropped: 1"))
            > closing);
}

void tst_VantorHelpProgram::withoutTheClientNothingIsRegistered()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installVantor(box, false));
    const SRun run = runSteps(box, {});
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QVERIFY(strings(run.probe.value(QStringLiteral("plugins")))
                .contains(QStringLiteral("Vantor Plugin")));
    QVERIFY(traceIndex(run.trace, QStringLiteral("app closing")) > 0);
    for (const QString &line : run.trace)
        QVERIFY2(!line.contains(QLatin1String("failed"))
                     && !line.contains(QLatin1String("connection handlers")),
                 qPrintable(line));
    for (const QString &line : strings(run.probe.value(QStringLiteral("output"))))
        QVERIFY2(!line.contains(QLatin1String("failed")), qPrintable(line));
}

QTEST_GUILESS_MAIN(tst_VantorHelpProgram)
#include "tst_vantorhelpprogram.moc"
