// "Create Component" and the "Kesmic" sub-menu in the real program on the test's
// display: the sub-menu's four entries in order; on an open site the wizard proposes
// the site's component folders, Finish writes the component (site and administrator
// parts), the files are open and the manifest is the active document.
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Starts the whole program in a sandbox, plays a fixed script of steps into it, and then judges
// the run from the JSON record it leaves and from the files on disk. The single test lays out a
// site folder with a project file, prepares one answer for the wizard, runs the script and reads
// the step results back by index. The order of the script and the numbers given to resultAt
// therefore belong together. The path of the plugin library is built from TESSEL_BIN_DIR, and
// xmllint has to be installed for the manifest check.
class tst_KesmicExtensionProgram : public QObject
{
    Q_OBJECT

private slots:
    void componentThroughTheMenu();
};

void tst_KesmicExtensionProgram::componentThroughTheMenu()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("site"));
    // Both component folders have to exist before the run, because the folders the wizard proposes
    // are compared with them further down.
    QVERIFY(QDir().mkpath(site + QStringLiteral("/components")));
    QVERIFY(QDir().mkpath(site + QStringLiteral("/administrator/components")));
    QVERIFY(writeAll(site + QStringLiteral("/index.php"), "<?php\n"));
    const QString project = site + QStringLiteral("/site.tepprj");
    QVERIFY(writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n"
                              "<settings/>\n</project>\n"));

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libKesmic.so")));
    // The answer is prepared ahead because the wizard opens in the middle of step 2. The ampersand
    // in the author is deliberate: written unescaped into the manifest, it would make the xmllint
    // check below fail.
    const QJsonObject wizard{{QStringLiteral("fill"),
                              QJsonObject{{QStringLiteral("name"), QStringLiteral("hello")},
                                          {QStringLiteral("jver"), QStringLiteral("3.6.5")},
                                          {QStringLiteral("author"), QStringLiteral("A & B")}}},
                             {QStringLiteral("click"), QJsonArray{QStringLiteral("Create component for admin")}},
                             {QStringLiteral("button"), QStringLiteral("finish")},
                             {QStringLiteral("closeIfOpen"), true}};
    // The position in this array is the index resultAt takes, so a step put in between shifts the
    // numbers 0, 2 and 3 used below. The project step has to come before Create Component, or
    // there would be no site to propose folders from.
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Kesmic")},
              {QStringLiteral("text"), QStringLiteral("-")}}),                                                      // 0
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),                                         // 1
        step(QStringLiteral("menu"), {{QStringLiteral("path"), QStringLiteral("Plug&ins/Kesmic/Create Component")}}), // 2
        step(QStringLiteral("state"), {}),                                                                          // 3
    };
    const SRun run = runSteps(box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{wizard}}}, {}, onTestDisplay());
    // When the run fails, the program's own error output becomes the test's failure message.
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(textsOf(resultAt(run, 0).value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Create Module"),
                          QStringLiteral("Create Component"), QStringLiteral("Go to www.kesmic.org")}));
    QVERIFY2(resultAt(run, 2).value(QStringLiteral("found")).toBool(), "no Create Component");
    QCOMPARE(messageTexts(run), QStringList());

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    // The checks that follow look at the first entry alone, so a second dialog has to be ruled out
    // here.
    QCOMPARE(dialogs.size(), 1);
    const QJsonObject shown = dialogs.at(0).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    // The wizard as it opened: the site's two component folders proposed.
    const QJsonObject edits = shown.value(QStringLiteral("fields")).toObject();
    QCOMPARE(edits.value(QStringLiteral("loaddir")).toString(), site + QStringLiteral("/components"));
    QCOMPARE(edits.value(QStringLiteral("admindir")).toString(), site + QStringLiteral("/administrator/components"));
    QCOMPARE(edits.value(QStringLiteral("jver")).toString(), QStringLiteral("3.6.5"));
    // The box is off when the wizard opens, so the click in the prepared answer is what brings the
    // administrator part into the tree.
    QCOMPARE(edits.value(QStringLiteral("createadmin")).toBool(), false);
    QCOMPARE(shown.value(QStringLiteral("clicked")).toArray(), QJsonArray{true});
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY(!shown.value(QStringLiteral("stayedOpen")).toBool());

    const QString s = site + QStringLiteral("/components/com_hello/");
    const QString a = site + QStringLiteral("/administrator/components/com_hello/");
    // The list is in writing order and is compared with the open documents as it stands, so it
    // must not be sorted. The manifest comes last although it lies in the site part. Both models
    // are expected without a click, so their boxes start ticked.
    const QStringList expected{s + "hello.php",
                               s + "controller.php",
                               s + "models/hello.php",
                               s + "views/hello/view.html.php",
                               s + "views/hello/tmpl/default.php",
                               a + "hello.php",
                               a + "controller.php",
                               a + "models/hello.php",
                               a + "views/hello/view.html.php",
                               a + "views/hello/tmpl/default.php",
                               s + "hello.xml"};
    for (const QString &path : expected)
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    // The language file is written but not opened, so it cannot stand in the list above and is
    // checked on its own.
    QVERIFY(QFileInfo(a + QStringLiteral("language/en-GB/en-GB.com_hello.sys.ini")).isFile());
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), s + QStringLiteral("hello.xml")});
    // This is also false when xmllint could not be started, so a missing tool fails here and not
    // at the exit code.
    QVERIFY(lint.waitForFinished(60000));
    QCOMPARE(lint.exitCode(), 0);

    // Every written file is open, in the order written; the manifest is active.
    QCOMPARE(textsOf(run.probe.value(QStringLiteral("documents"))), expected);
    const QJsonObject state = resultAt(run, 3).value(QStringLiteral("state")).toObject();
    QCOMPARE(state.value(QStringLiteral("documents")).toArray().size(), expected.size());
    // The active document is reported by its file name, not by its full path.
    QCOMPARE(state.value(QStringLiteral("active")).toString(), QStringLiteral("hello.xml"));
}

// This process needs no GUI application of its own, since the windows belong to the program it
// starts.
QTEST_GUILESS_MAIN(tst_KesmicExtensionProgram)
#include "tst_kesmicextensionprogram.moc"
