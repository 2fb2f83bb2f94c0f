// The Ubo plug-in in the real program on the test's display: the "Ubo" sub-menu, and the
// edition an opened project's folder shows ticked in the Plugins Manager, then off again
// when the project closes; an application of the other version ticks the other row, and
// is ticked again at the next start.
// In an opened Ubo 2 application the "Dynamic Help" bar shows the edition's topic of the
// word at the caret. "Connect to Project Database" of the MySQL client opens the database that
// protected/config/main.php names on a private MariaDB.

#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Outside/MySQLClient/tests/ClientSteps.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An application folder with its project file and the given marks ("a/" a folder).
QString Application(const QString &folder, const QStringList &marks)
{
    QDir().mkpath(folder);
    for (const QString &mark : marks) {
        // The last character decides: "vendor/ubosoft/ubo2/" becomes a folder, "framework/ubo.php"
        // a small php file. These marks are what the edition is told by.
        if (mark.endsWith(QLatin1Char('/')))
            QDir().mkpath(folder + QLatin1Char('/') + mark);
        else
            writeAll(folder + QLatin1Char('/') + mark, "<?php\n");
    }
    // The last part of the path names both project and file, so ".../shop" gives
    // "shop/shop.tepprj". The folder must come without a "/" at its end, as the name would then be
    // empty.
    const QString name = QFileInfo(folder).fileName();
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".tepprj");
    writeAll(file, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"%1\">\n<settings/>\n"
                                  "</project>\n")
                       .arg(name)
                       .toUtf8());
    return file;
}

} // namespace

// Each test builds application folders in a temporary place, puts the plug-in libraries into a
// sandbox and runs the program there with a list of steps. Nothing is checked while the program
// runs: the steps' answers are read from the run afterwards, by their position in the list. What
// the program saves stays in the sandbox, so a second run in the same one sees it.
class tst_UboProgram : public QObject
{
    Q_OBJECT

private slots:
    void menuAndEditionOfAnOpenedFolder();
    void helpOfTheDetectedEdition();
    void connectsToTheApplicationDatabase();
};

void tst_UboProgram::menuAndEditionOfAnOpenedFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The two folders differ in their marks and names: the ubo2 folder under vendor stands for Ubo
    // 2, framework/ubo.php for Ubo 1.
    const QString two = Application(dir.filePath(QStringLiteral("shop")), {QStringLiteral("vendor/ubosoft/ubo2/")});
    const QString one = Application(dir.filePath(QStringLiteral("blog")), {QStringLiteral("framework/ubo.php")});

    AppSandbox box;
    QVERIFY(box.isValid());
    // TESSEL_BIN_DIR has to be set for the test and name the folder that holds Plugins; without it
    // the path would start at the root of the file system.
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libUbo.so")));
    // The numbers at the steps are the positions resultAt asks for below, so a step put in between
    // shifts those after it. The first project is closed and the second is left open, because the
    // end of the test is about the edition still active when the program quits.
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Ubo")},
              {QStringLiteral("text"), QStringLiteral("-")}}), // 0
        pluginsManagerStep(),                                  // 1
        openProjectStep(two),                                  // 2
        pluginsManagerStep(),                                  // 3
        closeProjectStep(),                                    // 4
        pluginsManagerStep(),                                  // 5
        openProjectStep(one),                                  // 6
        pluginsManagerStep(),                                  // 7
    };
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(textsOf(resultAt(run, 0).value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Go to www.uboframework.org")}));
    // Before a project is opened no row is ticked. This shows that the tick seen at step 3 comes
    // from opening the folder.
    QCOMPARE(pluginRowsSeen(resultAt(run, 1), QStringLiteral("Ubo"), EPluginRows::Ticked),
             QStringList());
    QCOMPARE(pluginRowsSeen(resultAt(run, 3), QStringLiteral("Ubo"), EPluginRows::Ticked),
             QStringList{QStringLiteral("Ubo 2")});
    // Closing the project takes the tick away again, so the Ubo 1 row at step 7 owes nothing to
    // the first project.
    QCOMPARE(pluginRowsSeen(resultAt(run, 5), QStringLiteral("Ubo"), EPluginRows::Ticked),
             QStringList());
    // The whole list of ticked rows is compared, so Ubo 2 being ticked as well would fail here.
    QCOMPARE(pluginRowsSeen(resultAt(run, 7), QStringLiteral("Ubo"), EPluginRows::Ticked),
             QStringList{QStringLiteral("Ubo 1")});
    QCOMPARE(messageTexts(run), QStringList());
    // The edition active at the end is kept.
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    // The settings file holds "Ubo1", without the space that the row in the Plugins Manager shows.
    QCOMPARE(settings.value(QStringLiteral("Plugins/Ubo")).toString(), QStringLiteral("Ubo1"));
    // The next start brings it back without a project.
    const SRun again = runSteps(box, QJsonArray{pluginsManagerStep()}, {}, {}, {}, onTestDisplay());
    QVERIFY2(again.ok, again.stderrText.constData());
    QCOMPARE(pluginRowsSeen(resultAt(again, 0), QStringLiteral("Ubo"), EPluginRows::Ticked),
             QStringList{QStringLiteral("Ubo 1")});
}

void tst_UboProgram::helpOfTheDetectedEdition()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = Application(dir.filePath(QStringLiteral("shop")), {QStringLiteral("vendor/ubosoft/ubo2/")});
    const QString page = dir.filePath(QStringLiteral("shop/page.php"));
    QVERIFY(writeAll(page, "<?php\n$row = UboActiveRecord::findOne(1);\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libUbo.so")));
    // The test writes no help index of its own, so this title has to agree word for word with the
    // index the program loads. The suffix shows which edition gave it.
    const QString topic = QStringLiteral("UboActiveRecord::findOne the first matching row : Ubo2");
    const QJsonArray steps{
        openProjectStep(project),             // 0
        open(page, QStringLiteral("p")),      // 1
        setCaret(QStringLiteral("p"), 1, 31), // 2: on "findOne"
        step(QStringLiteral("helpBar"),
             {{QStringLiteral("expect"), topic}, {QStringLiteral("ms"), 20000}}), // 3
        step(QStringLiteral("helpHandlers")),                                     // 4
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    // The end of the error output is enough to tell why a run failed, so the message is held to
    // its last 3000 characters.
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QJsonObject bar = resultAt(run, 3);
    QVERIFY2(bar.value(QStringLiteral("found")).toBool(), qPrintable(QJsonDocument(bar).toJson()));
    // Other topics may stand in the bar as well; this one has to be among them.
    QVERIFY(strings(bar.value(QStringLiteral("topics"))).contains(topic));
    const QStringList active = strings(resultAt(run, 4).value(QStringLiteral("active")));
    // The topic alone would not show that the first edition's handler is off, so the list of
    // active handlers is checked for both.
    QVERIFY2(active.contains(QStringLiteral("CUboDynHelpHandler2")) && !active.contains(QStringLiteral("CUboDynHelpHandler1")),
             qPrintable(active.join(',')));
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

void tst_UboProgram::connectsToTheApplicationDatabase()
{
    // Stands between single quotes in the settings file, so it must contain no quote and no "//":
    // the reader ends the value at the one and cuts the line at the other.
    const QString password = QStringLiteral("u1-Zq8x-secret");
    MariaDbServer server;
    // The server picks the port the test works with, and the settings file and the expected line
    // take it from there. It therefore has to run before either is made.
    QVERIFY2(server.start(), qPrintable(server.lastError()));
    QVERIFY2(server.addDatabaseUser(QStringLiteral("ushop"), QStringLiteral("uweb"), password),
             qPrintable(server.lastError()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The mark makes this a Ubo 1 application. The block comment in the settings written next has
    // no asterisk inside; with one it would not be stripped, and its host "old" would be found
    // before the live entry.
    const QString project = Application(dir.filePath(QStringLiteral("shop")), {QStringLiteral("framework/ubo.php")});
    // An old entry in a block comment, then the live one with its port in an entry of its own.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("shop/protected/config/main.php")),
                     QStringLiteral("<?php\n// The application's settings.\nreturn array(\n"
                                    "\t'components'=>array(\n"
                                    "\t\t/*\n\t\t'db'=>array(\n"
                                    "\t\t\t'connectionString' => 'mysql:host=old;dbname=olddb',\n\t\t),\n\t\t*/\n"
                                    "\t\t'db'=>array(\n"
                                    "\t\t\t'connectionString' => 'mysql:host=127.0.0.1;port=%1;dbname=ushop',\n"
                                    "\t\t\t'emulatePrepare' => true,\n"
                                    "\t\t\t'username' => 'uweb',\n"
                                    "\t\t\t'password' => '%2',\n"
                                    "\t\t\t'charset' => 'utf8',\n\t\t),\n\t),\n);\n")
                         .arg(QString::number(server.port()), password)
                         .toUtf8()));
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString plugins = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/");
    QVERIFY(box.installPlugin(plugins + QStringLiteral("libUbo.so")));
    // Both libraries are needed: the MySQL client has the connect command, and Ubo supplies the
    // connection from the project's settings.
    QVERIFY(box.installPlugin(plugins + QStringLiteral("libMySQLClient.so")));
    // The project has to be open before the command is given, since its folder is where the
    // settings are looked for.
    const QJsonArray steps{openProjectStep(project), connectCommand(), waitOutput(1)};
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    // The one line proves the whole way: database, host, port and user all come from the live
    // entry. As the full list is compared, a further line in the client's output would fail the
    // test.
    QCOMPARE(clientLines(run.probe),
             QStringList{QStringLiteral("Connected to ushop on 127.0.0.1:%1 as uweb").arg(server.port())});
}

// The test itself shows no window and needs no GUI application object; the program it starts is
// what uses the test display.
QTEST_GUILESS_MAIN(tst_UboProgram)
#include "tst_uboprogram.moc"
