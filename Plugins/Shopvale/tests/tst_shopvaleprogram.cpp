// The Shopvale plug-in in the real program on the test's display: the "Shopvale"
// sub-menu, a new store through "Create Project" (the new-project dialog offering the
// Shopvale type alone, the wizard filled and finished) against a local HTTPS server with
// a throw-away CA, a private MariaDB and php running the release's own installer; the
// store opens with "Shopvale" on, which the next start keeps. In a store's PHP file the
// API's methods are listed after a resource's dot typed in a string, the resource's
// tooltip shows under the mouse and the Dynamic Help bar offers the call's topic.

#include "App/tests/MariaDbServer.h"
#include "Lib/tests/ZipFixture.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/SiteProgramHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace CreatorTest;
using namespace SiteProgram;

// Two tests that share no state: each makes its own temporary folder and AppSandbox, sends the
// program a JSON script through runSteps and checks afterwards what came back. resultAt(run, n)
// belongs to the n-th step, so the numbers beside the steps are part of the test: a step put in
// the middle shifts the later ones, and the resultAt calls must follow.
class tst_ShopvaleProgram : public QObject
{
    Q_OBJECT

private slots:
    void newStoreThroughTheMenu();
    void apiNamesInAStore();
};

// The php installer leaves a JSON record of how it was called, the server hands out that installer
// inside a zip, and the program is driven through two dialogs. The checks then go from the dialogs
// to the record, the files written and the stored switch.
void tst_ShopvaleProgram::newStoreThroughTheMenu()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The installer runs as a separate php process, so this file is the way its arguments and
    // working directory get back to the test.
    const QString recorder = dir.filePath(QStringLiteral("installer.json"));
    TestHttps::CHttpsServer https;
    QVERIFY2(https.Start(), qPrintable(https.Error()));
    // The link is a bare file name, and the zip is served below from the same folder as this list.
    // The name has to match in both Serve calls.
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/frameworks.xml"),
                        "<?xml version=\"1.0\"?>\n<root>\n  <shopvale link=\"shopvale-2.4.7.zip\" ver=\"2.4.7\"/>\n</root>\n"));
    const QString zip = dir.filePath(QStringLiteral("release.zip"));
    // JSON keeps quotes, blanks and markup in the arguments exactly as php received them, so they
    // can be compared with the typed values later. The recorder path is pasted into a php string
    // in single quotes and must not contain one itself.
    const QByteArray installer = "<?php\nfile_put_contents('" + recorder.toUtf8()
                                 + "', json_encode(['argv' => $argv, 'cwd' => getcwd()]));\necho \"installed\\n\";\n";
    // The modes are octal Unix file modes: 0100755 is a regular file with the execute bits set,
    // 0100644 one without them.
    QVERIFY(WriteZip(zip, {{QStringLiteral("bin/shopvale"), installer, false, 0100755},
                           {QStringLiteral("pub/index.php"), "<?php\necho 'store';\n", false, 0100644}}));
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/shopvale-2.4.7.zip"), ReadFile(zip)));
    MariaDbServer db;
    QVERIFY2(db.start(), qPrintable(db.lastError()));

    // Just the parent folder www is created. The trailing slash of the store path lets file names
    // be appended to it directly further down.
    const QString www = dir.filePath(QStringLiteral("www"));
    const QString store = www + QStringLiteral("/shop/");
    QVERIFY(QDir().mkpath(www));

    // One sandbox serves both program starts of this test, so the second start reads the
    // configuration file the first one left.
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libShopvale.so")));
    // This environment points the program at the local server and is used for the first start. The
    // second start downloads nothing and gets the plain onTestDisplay() one.
    const QProcessEnvironment env = UseDownloadServer(box, https);
    const QJsonObject newProject = NewProjectDialog(QStringLiteral("shop"), www, QStringLiteral("http://localhost/shop/"));
    // The answers deliberately hold a double quote, an apostrophe, blanks, a dollar sign, an
    // ampersand and angle brackets: characters that a command line or XML would change if they
    // were not escaped on the way. The root login is the private database's own administrator, so
    // the database steps can really run.
    const QJsonObject wizard{
        {QStringLiteral("fill"),
         QJsonObject{{QStringLiteral("dbusname"), QStringLiteral("shop_user")},
                     {QStringLiteral("dbpass"), QStringLiteral("p\"w d")},
                     {QStringLiteral("rootname"), db.adminUser()},
                     {QStringLiteral("rootpass"), db.adminPassword()},
                     {QStringLiteral("dbhost"), db.host()},
                     {QStringLiteral("dbport"), QString::number(db.port())},
                     {QStringLiteral("adminpass"), QStringLiteral("s3cr'et $x")},
                     {QStringLiteral("adminmail"), QStringLiteral("admin@example.org")},
                     {QStringLiteral("firstname"), QStringLiteral("Ann")},
                     {QStringLiteral("lastname"), QStringLiteral("O'Neil & <Co>")}}},
        {QStringLiteral("button"), QStringLiteral("finish")},
        {QStringLiteral("closeIfOpen"), true}};
    // The Plugins Manager is read before and after the project is created. Step 1 has to show the
    // row unticked and step 3 ticked, which ties the change to step 2.
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Shopvale")},
              {QStringLiteral("text"), QStringLiteral("-")}}), // 0
        pluginsManagerStep(),                                  // 1
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/Shopvale/Create Project")}}), // 2
        pluginsManagerStep(),                                                                 // 3
    };
    // The dialogs are answered in the order of this array: the new-project dialog first, then the
    // wizard it leads to.
    const SRun run = runSteps(box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{newProject, wizard}}}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(textsOf(resultAt(run, 0).value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Go to www.shopvale.com"), QStringLiteral("-")}));
    // An empty list means that no Shopvale row is ticked yet: installing the plug-in does not
    // switch it on.
    QCOMPARE(pluginRowsSeen(resultAt(run, 1), QStringLiteral("Shopvale"), EPluginRows::Ticked),
             QStringList());
    QVERIFY2(resultAt(run, 2).value(QStringLiteral("found")).toBool(), "no Create Project");
    QVERIFY(resultAt(run, 2).value(QStringLiteral("enabled")).toBool());

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(textsOf(dialogs.at(0).toObject().value(QStringLiteral("rows"))),
             QStringList{QStringLiteral("Create Empty Shopvale Site")});
    const QJsonObject shown = dialogs.at(1).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    // Sorted because the set of masked edits matters here, not the order in which the dialog
    // reports them.
    QStringList masked = textsOf(shown.value(QStringLiteral("masked")));
    masked.sort();
    QCOMPARE(masked, (QStringList{QStringLiteral("adminpass"), QStringLiteral("dbpass"), QStringLiteral("rootpass")}));
    // Finish must have been pressed and the wizard must have closed by itself. A refused Finish
    // would leave it open, and the failure text then shows the messages the program gave.
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(), qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());

    // The installer ran in the store with the typed answers; the store is open and
    // "Shopvale" is on.
    const QJsonObject recorded = QJsonDocument::fromJson(ReadFile(recorder)).object();
    // A missing record file and one that is not JSON both end as an empty object, so this check
    // comes before the single values are read.
    QVERIFY2(!recorded.isEmpty(), "the installer did not run");
    // Both sides are made canonical because getcwd() can report a path with symbolic links
    // resolved, while the store path is spelt with a trailing slash.
    QCOMPARE(QFileInfo(recorded.value(QStringLiteral("cwd")).toString()).canonicalFilePath(),
             QFileInfo(store).canonicalFilePath());
    const QStringList argv = textsOf(recorded.value(QStringLiteral("argv")));
    // contains() on a string list compares whole elements. The password with its quote and blank
    // must therefore have arrived as one argument, not split at the blank or with quoting left in
    // it.
    QVERIFY2(argv.contains(QStringLiteral("--db-password=p\"w d")), qPrintable(argv.join('\n')));
    QVERIFY2(argv.contains(QStringLiteral("--admin-lastname=O'Neil & <Co>")), qPrintable(argv.join('\n')));
    QVERIFY2(argv.contains(QStringLiteral("--base-url=http://localhost/shop/")), qPrintable(argv.join('\n')));
    QVERIFY(QFileInfo::exists(store + QStringLiteral("shop.tepprj")));
    QCOMPARE(pluginRowsSeen(resultAt(run, 3), QStringLiteral("Shopvale"), EPluginRows::Ticked),
             QStringList{QStringLiteral("Shopvale")});
    // The passwords go to the installer but must not be kept in the configuration or project file.
    // A part of the administrator's password is searched for, so a copy cut off before the blank
    // would be noticed too.
    QVERIFY(!ReadFile(box.configFile()).contains("s3cr'et"));
    QVERIFY(!ReadFile(box.configFile()).contains("p\"w d"));
    QVERIFY(!ReadFile(store + QStringLiteral("shop.tepprj")).contains("s3cr'et"));
    // The slash in the key separates group and name: "Shopvale" in the group "Plugins". The text
    // "active" is also the one that LoadState accepts as on.
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    QCOMPARE(settings.value(QStringLiteral("Plugins/Shopvale")).toString(), QStringLiteral("active"));

    // The next start switches it on from the stored state.
    const SRun again = runSteps(box, QJsonArray{pluginsManagerStep()}, {}, {}, {}, onTestDisplay());
    QVERIFY2(again.ok, again.stderrText.constData());
    QCOMPARE(pluginRowsSeen(resultAt(again, 0), QStringLiteral("Shopvale"), EPluginRows::Ticked),
             QStringList{QStringLiteral("Shopvale")});
}

// A store is written by hand, without installer or server, and the script has no step that ticks
// the plug-in. Opening a project whose folder holds bin/shopvale is what switches it on, and the
// completion, tooltip and help steps depend on that.
void tst_ShopvaleProgram::apiNamesInAStore()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("store"));
    // This file marks the folder as a store. Without it the project opens as an ordinary one and
    // the plug-in stays off.
    QVERIFY(CreatorTest::WriteFileAt(store + QStringLiteral("/bin/shopvale"), QByteArray("<?php\n")));
    QVERIFY(CreatorTest::WriteFileAt(store + QStringLiteral("/page.php"), QByteArray("<?php\n\n")));
    QVERIFY(CreatorTest::WriteFileAt(store + QStringLiteral("/store.tepprj"),
                        QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"store\">\n"
                                   "<settings/>\n</project>\n")));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libShopvale.so")));

    // The text has 23 characters. "catalog_item" fills columns 10 to 21 and the dot is column 22,
    // so "info" typed after it starts at column 23. The hover at column 13 falls inside the
    // resource name, and the caret at typed.size() + 2 = 25 stands between the "n" and the "f" of
    // "info". Change the text and the hover column has to be worked out again.
    const QString typed = QStringLiteral("$c->call('catalog_item.");
    // The order matters. Step 3 types up to the dot and waits for the list, step 4 closes it with
    // Escape, and step 5 then types the method name by hand, so that step 6 reads typed text
    // rather than a chosen entry. The hover and the help bar need the finished name.
    const QJsonArray steps{
        openProjectStep(store + QStringLiteral("/store.tepprj")),                            // 0
        open(store + QStringLiteral("/page.php"), QStringLiteral("p")),                      // 1
        setCaret(QStringLiteral("p"), 1, 0),                                                 // 2
        completeStep(QStringLiteral("p"), textsOf(typingKeys(typed)), QStringLiteral("list")), // 3
        completeStep(QStringLiteral("p"), {QStringLiteral("Escape")}, QStringLiteral("noList")), // 4
        step(QStringLiteral("type"),
             {{QStringLiteral("doc"), QStringLiteral("p")}, {QStringLiteral("keys"), typingKeys(QStringLiteral("info"))}}), // 5
        step(QStringLiteral("text"), {{QStringLiteral("doc"), QStringLiteral("p")}}), // 6
        // On "catalog_item".
        step(QStringLiteral("hover"),
             {{QStringLiteral("doc"), QStringLiteral("p")},
              {QStringLiteral("line"), 1},
              {QStringLiteral("column"), 13},
              {QStringLiteral("ms"), scaledMs(4000)},
              {QStringLiteral("untilTip"), true}}), // 7
        // On "info".
        setCaret(QStringLiteral("p"), 1, typed.size() + 2), // 8
        step(QStringLiteral("helpBar"),
             {{QStringLiteral("expect"), QStringLiteral("catalog_item.info : Shopvale")}, {QStringLiteral("ms"), 20000}}), // 9
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    // The last 3000 bytes of the error output are enough to show the end of a failed run.
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QStringList entries = textsOf(resultAt(run, 3).value(QStringLiteral("entries")));
    QVERIFY2(entries.contains(QStringLiteral("info")) && entries.contains(QStringLiteral("list")),
             qPrintable(entries.join(QLatin1Char(' '))));
    // The list has to be limited to the resource before the dot, so finding wanted names is not
    // enough: this name must be absent.
    QVERIFY2(!entries.contains(QStringLiteral("addComment")), qPrintable(entries.join(QLatin1Char(' '))));
    const QString text = resultAt(run, 6).value(QStringLiteral("text")).toString();
    // Just the beginning is compared, because the file already had a line end after the caret.
    QVERIFY2(text.startsWith(QStringLiteral("<?php\n") + typed + QStringLiteral("info")), qPrintable(text));

    const QJsonArray tips = resultAt(run, 7).value(QStringLiteral("tips")).toArray();
    // Checked before tips.at(0), which must not be called on an empty array. The whole step result
    // is printed to show why no tooltip came.
    QVERIFY2(!tips.isEmpty(), qPrintable(QJsonDocument(resultAt(run, 7)).toJson()));
    const QString tip = tips.at(0).toObject().value(QStringLiteral("text")).toString();
    QVERIFY2(tip.startsWith(QStringLiteral("catalog_item resource")) && tip.contains(QStringLiteral("Alias: item")),
             qPrintable(tip));

    const QJsonObject bar = resultAt(run, 9);
    QVERIFY2(bar.value(QStringLiteral("found")).toBool(), qPrintable(QJsonDocument(bar).toJson()));
    // Looks for the topic in the reported list as well, so the result does not rest on the step's
    // own "found" flag.
    QVERIFY(textsOf(bar.value(QStringLiteral("topics"))).contains(QStringLiteral("catalog_item.info : Shopvale")));
    QCOMPARE(messageTexts(run), QStringList());
}

// A main without a GUI application is enough for this process, as the windows belong to the
// program that runSteps starts.
QTEST_GUILESS_MAIN(tst_ShopvaleProgram)
#include "tst_shopvaleprogram.moc"
