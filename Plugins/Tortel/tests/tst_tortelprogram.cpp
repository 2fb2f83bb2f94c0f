// The Tortel plug-in in the real program on the test's display: the "Tortel" sub-menu;
// a project whose README.md names Tortel 4 switching that edition on (ticked in the
// Plugins Manager) and off again when it closes, with what the settings keep when the
// program quits with the project closed or open; the "Dynamic Help" bar's topic of
// the word at the caret in a controller; "Connect to Project Database" of the MySQL
// client opening the database that app/config/database.php names on a private MariaDB.

#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Outside/MySQLClient/tests/ClientSteps.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An application folder whose README.md names edition 4, with its project file; the
// project file's path.
QString Application(const QString &folder)
{
    // The folder itself is not made here; the write has to create it. The edition is recognised by
    // the closing bracket of the link followed by " 4.x". A failed write gives an empty path,
    // which the callers check before going on.
    if (!writeAll(folder + QStringLiteral("/README.md"),
                  "# Blog\n\nA [Tortel](https://tortel.org) 4.x application.\n"))
        return {};
    const QString file = folder + QStringLiteral("/blog.tepprj");
    // The settings element is empty, so the project file names no edition and the README alone
    // decides.
    if (!writeAll(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"blog\">\n<settings/>\n</project>\n"))
        return {};
    return file;
}

// Reads the sandbox's settings file, so it tells something only after the program has quit. The
// default "(none)" keeps a key that was never written apart from one written empty: a test that
// expects an empty string also proves that the key was saved.
QString Stored(const AppSandbox &box)
{
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    return settings.value(QStringLiteral("Plugins/Tortel"), QStringLiteral("(none)")).toString();
}

} // namespace

// Each test runs the real program as a process of its own: it prepares a folder and a sandbox,
// installs the built plug-ins there, sends a list of JSON steps and reads the results by the index
// of the step. Settings last as long as the sandbox, so several runs in one sandbox act as
// restarts of the same user's program.
class tst_TortelProgram : public QObject
{
    Q_OBJECT

private slots:
    void menuAndEditionOfAnOpenedProject();
    void helpOfTheWordAtTheCaret();
    void connectsToTheApplicationDatabase();
};

void tst_TortelProgram::menuAndEditionOfAnOpenedProject()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = Application(dir.filePath(QStringLiteral("blog")));
    QVERIFY(!project.isEmpty());
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libTortel.so")));
    // The numbers at the right are the indexes resultAt() takes below, so a step put in between
    // shifts the checks after it. The Plugins Manager is read three times: before the project,
    // with it open and after it closes.
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Tortel")},
              {QStringLiteral("text"), QStringLiteral("-")}}), // 0
        pluginsManagerStep(),                                  // 1
        openProjectStep(project),                              // 2
        pluginsManagerStep(),                                  // 3
        closeProjectStep(),                                    // 4
        pluginsManagerStep(),                                  // 5
    };
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(textsOf(resultAt(run, 0).value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Create MVC"), QStringLiteral("Go to tortel.org"),
                          QStringLiteral("-")}));
    QCOMPARE(pluginRowsSeen(resultAt(run, 1), QStringLiteral("Tortel"), EPluginRows::Ticked),
             QStringList());
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("projectFile")).toString(), project);
    QCOMPARE(pluginRowsSeen(resultAt(run, 3), QStringLiteral("Tortel"), EPluginRows::Ticked),
             QStringList{QStringLiteral("Tortel 4")});
    QCOMPARE(pluginRowsSeen(resultAt(run, 5), QStringLiteral("Tortel"), EPluginRows::Ticked),
             QStringList());
    QCOMPARE(messageTexts(run), QStringList());
    // Quit with the project closed: nothing kept.
    QCOMPARE(Stored(box), QString());

    // Quit with it open: the edition is kept, and the next start brings it back.
    const SRun open
        = runSteps(box, QJsonArray{openProjectStep(project)}, {}, {}, {}, onTestDisplay());
    QVERIFY2(open.ok, open.stderrText.constData());
    QCOMPARE(Stored(box), QStringLiteral("Tortel4"));
    // This script opens no project. The tick can therefore come only from the value the previous
    // run stored, not from a README.
    const SRun again = runSteps(box, QJsonArray{pluginsManagerStep()}, {}, {}, {}, onTestDisplay());
    QVERIFY2(again.ok, again.stderrText.constData());
    QCOMPARE(pluginRowsSeen(resultAt(again, 0), QStringLiteral("Tortel"), EPluginRows::Ticked),
             QStringList{QStringLiteral("Tortel 4")});
}

void tst_TortelProgram::helpOfTheWordAtTheCaret()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = Application(dir.filePath(QStringLiteral("blog")));
    QVERIFY(!project.isEmpty());
    const QString page = dir.filePath(QStringLiteral("blog/src/Controller/PostsController.php"));
    // The call is made through $this in a class that extends Controller and declares no render of
    // its own, so the topic can be found only by going up to the parent.
    QVERIFY(writeAll(page, "<?php\nclass PostsController extends Controller\n{\n"
                           "    public function view($id)\n    {\n        $this->render('view');\n    }\n}\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libTortel.so")));
    // Found through the class at the caret's parent, shown without its "::" mark; the
    // other class's render is left out then.
    const QString topic = QStringLiteral("Controller::render method : Tortel4");
    const QJsonArray steps{
        openProjectStep(project),             // 0
        open(page, QStringLiteral("p")),      // 1
        setCaret(QStringLiteral("p"), 5, 17), // 2: in "render"
        step(QStringLiteral("helpBar"),
             {{QStringLiteral("expect"), topic}, {QStringLiteral("ms"), 20000}}), // 3
        step(QStringLiteral("helpHandlers")),                                     // 4
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QJsonObject bar = resultAt(run, 3);
    QVERIFY2(bar.value(QStringLiteral("found")).toBool(), qPrintable(QJsonDocument(bar).toJson()));
    QCOMPARE(strings(bar.value(QStringLiteral("topics"))), QStringList{topic});
    const QStringList active = strings(resultAt(run, 4).value(QStringLiteral("active")));
    // The handler of edition 3 must not be active beside that of edition 4, or its topics could
    // join the list for the same word.
    QVERIFY2(active.contains(QStringLiteral("CTortelDynHelpHandler4"))
                 && !active.contains(QStringLiteral("CTortelDynHelpHandler3")),
             qPrintable(active.join(',')));
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

void tst_TortelProgram::connectsToTheApplicationDatabase()
{
    // The same value goes to the server's user and into database.php, so the login works only if
    // the plug-in passes on what it read from the file.
    const QString password = QStringLiteral("t4-Kq9w-secret");
    MariaDbServer server;
    QVERIFY2(server.start(), qPrintable(server.lastError()));
    QVERIFY2(server.addDatabaseUser(QStringLiteral("tblog"), QStringLiteral("tweb"), password),
             qPrintable(server.lastError()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = Application(dir.filePath(QStringLiteral("blog")));
    QVERIFY(!project.isEmpty());
    QVERIFY(writeAll(dir.filePath(QStringLiteral("blog/app/config/database.php")),
                     QStringLiteral("<?php\nclass DATABASE_CONFIG {\n\n"
                                    "\tpublic $default = array(\n"
                                    "\t\t'datasource' => 'Database/Mysql',\n"
                                    "\t\t'persistent' => false,\n"
                                    "\t\t'host' => '127.0.0.1:%1',\n"
                                    "\t\t'login' => 'tweb',\n"
                                    "\t\t'password' => '%2',\n"
                                    "\t\t'database' => 'tblog',\n"
                                    "\t\t'prefix' => '',\n"
                                    "\t);\n}\n")
                         .arg(QString::number(server.port()), password)
                         .toUtf8()));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString plugins = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/");
    // The command comes from the MySQL client and the connection data from Tortel, so both
    // libraries must be in the sandbox.
    QVERIFY(box.installPlugin(plugins + QStringLiteral("libTortel.so")));
    QVERIFY(box.installPlugin(plugins + QStringLiteral("libMySQLClient.so")));
    const QJsonArray steps{openProjectStep(project), connectCommand(), waitOutput(1)};
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    // One line and no more: it names the database, host, port and user from the file, and an error
    // or a second connection would change the list.
    QCOMPARE(clientLines(run.probe),
             QStringList{QStringLiteral("Connected to tblog on 127.0.0.1:%1 as tweb").arg(server.port())});
    // The plug-in's one handler, held by the client until the end.
    const int closing = traceIndex(run.trace, QStringLiteral("app closing"));
    QVERIFY(closing > 0);
    // Dropping the handler before the closing begins would mean the client lost it while still in
    // use. The comparison also fails if the line is missing or reports a number other than 1.
    QVERIFY(traceIndex(run.trace, QStringLiteral("MySQL client: connection handlers dropped: 1")) > closing);
}

// The test process needs no GUI application of its own, as the windows belong to the program it
// starts.
QTEST_GUILESS_MAIN(tst_TortelProgram)
#include "tst_tortelprogram.moc"
