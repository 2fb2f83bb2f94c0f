// The Flintor plug-in in the real program on the test's display: the "Flintor" sub-menu,
// an application folder opened as a project switching "Flintor 4" on (ticked in the
// Plugins Manager, its completion in a PHP view, kept in the settings), and a folder of
// the other edition switching to "Flintor 3" in the same run; "Connect to Project
// Database" of the MySQL client opening the database an edition-4 application's
// app/Config/Database.php names on a private MariaDB.

#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Outside/MySQLClient/tests/ClientSteps.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An application folder with its core file and a project file; the project file's path.
QString Application(const QString &folder, const QByteArray &core)
{
    // Both editions keep their core file at this same path, so only its content tells them apart.
    // A failed write gives an empty path, which the callers check before going on.
    if (!writeAll(folder + QStringLiteral("/system/core/Flintor.php"), core))
        return {};
    const QString project = folder + QStringLiteral("/app.tepprj");
    // The settings element is empty, so the project file itself names no edition.
    if (!writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"app\">\n<settings/>\n</project>\n"))
        return {};
    return project;
}

} // namespace

// Each test first lays out its folders and installs the plug-ins into a sandbox, then gives the
// program a whole list of steps for a single run. The checks come after that run and pick each
// step's result by its index. The plug-ins are taken from the folder named by TESSEL_BIN_DIR,
// which must be set.
class tst_FlintorEditionProgram : public QObject
{
    Q_OBJECT

private slots:
    void openedApplicationSwitchesTheEdition();
    void connectsToTheApplicationDatabase();
};

void tst_FlintorEditionProgram::openedApplicationSwitchesTheEdition()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The version sits in a class constant here and in a plain constant in the application below,
    // so both forms have to be recognised.
    const QString four = Application(dir.filePath(QStringLiteral("app4")),
                                     "<?php\nnamespace Flintor;\n\nclass Flintor\n{\n    const CI_VERSION = '4.1.5';\n}\n");
    const QString three
        = Application(dir.filePath(QStringLiteral("app3")), "<?php\ndefined('BASEPATH') OR exit;\nconst CI_VERSION = '3.1.11';\n");
    QVERIFY(!four.isEmpty() && !three.isEmpty());
    const QString page = dir.filePath(QStringLiteral("app4/app/Controllers/Home.php"));
    QVERIFY(writeAll(page, "<?php\n$b = Buil\n"));

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libFlintor.so")));
    // The numbers at the line ends are the indexes passed to resultAt() below, so a step added or
    // removed in between shifts the later ones. The Plugins Manager is looked at three times:
    // before a project is open (1), after the first (3) and after the second (10). The completion
    // list and the page are closed before the second project opens.
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Flintor")},
              {QStringLiteral("text"), QStringLiteral("-")}}),             // 0
        pluginsManagerStep(),                                              // 1
        step(QStringLiteral("project"), {{QStringLiteral("path"), four}}), // 2
        pluginsManagerStep(),                                              // 3
        open(page, QStringLiteral("p")),                                   // 4
        setCaret(QStringLiteral("p"), 1, 9),                               // 5
        completeStep(
            QStringLiteral("p"), {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")), // 6
        completeStep(
            QStringLiteral("p"), {QStringLiteral("Escape")}, QStringLiteral("noList")), // 7
        closeDocs({QStringLiteral("p")}),                                               // 8
        step(QStringLiteral("project"), {{QStringLiteral("path"), three}}),             // 9
        pluginsManagerStep(),                                                           // 10
    };
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(textsOf(resultAt(run, 0).value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Go to www.flintor.org"), QStringLiteral("-")}));
    QCOMPARE(pluginRowsSeen(resultAt(run, 1), QStringLiteral("Flintor")),
             (QStringList{QStringLiteral("Flintor 3"), QStringLiteral("Flintor 4")}));
    // With no edition ticked at the start, the tick seen in step 3 must come from opening the
    // project.
    QCOMPARE(pluginRowsSeen(resultAt(run, 1), QStringLiteral("Flintor"), EPluginRows::Ticked),
             QStringList());
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("projectFile")).toString(), four);
    // The whole list is compared, so this also shows that the other edition is not ticked.
    QCOMPARE(pluginRowsSeen(resultAt(run, 3), QStringLiteral("Flintor"), EPluginRows::Ticked),
             QStringList{QStringLiteral("Flintor 4")});
    const QStringList entries = textsOf(resultAt(run, 6).value(QStringLiteral("entries")));
    // The list may offer more names than this one; on failure the message shows all that were
    // offered.
    QVERIFY2(entries.contains(QStringLiteral("Builder")), qPrintable(entries.join(QLatin1Char(' '))));
    // Only one tick is allowed again, so opening the second application must also have switched
    // "Flintor 4" off.
    QCOMPARE(pluginRowsSeen(resultAt(run, 10), QStringLiteral("Flintor"), EPluginRows::Ticked),
             QStringList{QStringLiteral("Flintor 3")});
    QCOMPARE(messageTexts(run), QStringList());

    QSettings settings(box.configFile(), QSettings::NativeFormat);
    // The settings are read after the run, from the sandbox's own file. They hold the edition of
    // the last project opened, spelled without the space that the row in the Plugins Manager has.
    QCOMPARE(settings.value(QStringLiteral("Plugins/Flintor")).toString(), QStringLiteral("Flintor3"));
}

void tst_FlintorEditionProgram::connectsToTheApplicationDatabase()
{
    // Quote, backslash and "$": read back as PHP reads the literal.
    const QString password = QStringLiteral("p'w\\x$y");
    MariaDbServer server;
    QVERIFY2(server.start(), qPrintable(server.lastError()));
    // The database, user and password given here must match those in the Database.php below, and
    // the names appear again in the expected output line.
    QVERIFY2(server.addDatabaseUser(QStringLiteral("fl4"), QStringLiteral("flu"), password), qPrintable(server.lastError()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("app"));
    const QString project = Application(folder, "<?php\nnamespace Flintor;\n\nclass Flintor\n{\n    const CI_VERSION = '4.3.0';\n}\n");
    QVERIFY(!project.isEmpty());
    QString literal = password;
    // Backslashes must be doubled before the quotes are escaped. In this order p'w\x$y becomes
    // p\'w\\x$y. The other way round, the backslash put before the quote would be doubled as well,
    // and the quote would end the PHP literal early.
    literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    // The port is whatever the server reports, so it is filled in at run time, as a bare number
    // like the edition-4 entries usually have.
    QVERIFY(writeAll(folder + QStringLiteral("/app/Config/Database.php"),
                     QStringLiteral("<?php\n\nnamespace Config;\n\nclass Database\n{\n"
                                    "    public string $defaultGroup = 'default';\n\n"
                                    "    public array $default = [\n"
                                    "        'DSN'      => '',\n"
                                    "        'hostname' => '127.0.0.1',\n"
                                    "        'username' => 'flu',\n"
                                    "        'password' => '%1',\n"
                                    "        'database' => 'fl4',\n"
                                    "        'DBDriver' => 'MySQLi',\n"
                                    "        'port'     => %2,\n"
                                    "    ];\n}\n")
                         .arg(literal, QString::number(server.port()))
                         .toUtf8()));

    AppSandbox box;
    QVERIFY(box.isValid());
    const QString plugins = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/");
    // Both plug-ins are needed: one knows the application's configuration file, the other has the
    // command that connects.
    QVERIFY(box.installPlugin(plugins + QStringLiteral("libFlintor.so")));
    QVERIFY(box.installPlugin(plugins + QStringLiteral("libMySQLClient.so")));
    // The project has to be open before the connect command, since the connection is looked up in
    // its folder. The last step waits for output, so that the line checked below can arrive before
    // the run ends.
    const QJsonArray steps{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
        connectCommand(),
        waitOutput(1),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    // Only the last 3000 bytes of the error output are shown, which keeps the failure message
    // readable.
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    // One line and no other is expected, so an additional error line would fail too. The server
    // was given the password with its quote, backslash and "$", so a login as this user depends on
    // all three being read back exactly.
    QCOMPARE(clientLines(run.probe),
             QStringList{QStringLiteral("Connected to fl4 on 127.0.0.1:%1 as flu").arg(server.port())});
}

// The test process needs no GUI application object of its own; the windows belong to the program
// it runs.
QTEST_GUILESS_MAIN(tst_FlintorEditionProgram)
#include "tst_flintoreditionprogram.moc"
