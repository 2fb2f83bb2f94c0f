// "Install Savvo" in the real program (Xvfb, the probe): with a project open,
// "Plug&ins" > "Savvo" > "Install Savvo" shows the wizard filled with the project's
// folder and name; Finish downloads the engine from a local HTTPS server with a
// throw-away CA and leaves the library, php.ini, the folders, the starter template and
// the bootstrap file on disk.

#include "Lib/tests/ZipFixture.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/SiteProgramHelpers.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace CreatorTest;
using namespace SiteProgram;

class tst_SavvoInstallProgram : public QObject
{
    Q_OBJECT

private slots:
    void installsIntoTheOpenProject();
};

void tst_SavvoInstallProgram::installsIntoTheOpenProject()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestHttps::CHttpsServer https;
    QVERIFY2(https.Start(), qPrintable(https.Error()));
    const QString zip = dir.filePath(QStringLiteral("release.zip"));
    // Only the entries under engine-3.1/libs are expected in the engine folder later, without that
    // prefix. The demo entry is there to show that the rest of the archive is left out.
    QVERIFY(WriteZip(zip, {{QStringLiteral("engine-3.1/libs/Savvo.class.php"), "<?php\nclass Savvo {}\n"},
                           {QStringLiteral("engine-3.1/libs/sysplugins/a.php"), "<?php // a\n"},
                           {QStringLiteral("engine-3.1/demo/index.php"), "<?php // demo\n"}}));
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/savvo/engine-3.1.zip"), ReadFile(zip)));
    // The link is relative to the folder of frameworks.xml: savvo/engine-3.1.zip under
    // /download/frameworks2 gives the path served above. The ver value comes back in the wizard's
    // title.
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/frameworks.xml"),
                        "<root>\n<savvo ver=\"3.1\" link=\"savvo/engine-3.1.zip\"/>\n</root>\n"));

    const QString site = dir.filePath(QStringLiteral("www/site"));
    const QString project = site + QStringLiteral("/site.tepprj");
    QVERIFY(WriteFileAt(project, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n"
                                            "<settings/>\n</project>\n")));
    // Only the path is made here, not the folder, so the installation has to create it.
    const QString engine = dir.filePath(QStringLiteral("engine"));
    const QString ini = dir.filePath(QStringLiteral("ini"));
    // An include_path that already has entries, so the check at the end can tell appending from
    // overwriting.
    QVERIFY(WriteFileAt(ini + QStringLiteral("/php.ini"), QByteArray("include_path = \".:/usr/share/php\"\n")));

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libSavvo.so")));
    const QProcessEnvironment env = UseDownloadServer(box, https);
    // Only the engine and php.ini folders are filled in. The project root and name stay untouched,
    // so what the record shows for them is what the wizard put there itself.
    const QJsonObject wizard{{QStringLiteral("fill"),
                              QJsonObject{{QStringLiteral("savvodir"), engine}, {QStringLiteral("phpini"), ini}}},
                             {QStringLiteral("next"), 0},
                             {QStringLiteral("button"), QStringLiteral("finish")},
                             {QStringLiteral("closeIfOpen"), true}};
    // The position of a step is its index for resultAt. The project is opened in step 1, before
    // step 2 starts the wizard that takes its folder and name from it.
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("menu"), QStringLiteral("Plugins")},
              {QStringLiteral("sub"), QStringLiteral("Savvo")},
              {QStringLiteral("text"), QString()}}),                                       // 0
        openProjectStep(project),                                                           // 1
        step(QStringLiteral("menu"), {{QStringLiteral("path"), QStringLiteral("Plug&ins/Savvo/Install Savvo")}}), // 2
    };
    const SRun run = runSteps(box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{wizard}}}, {}, env);
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(textsOf(resultAt(run, 0).value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("Install Savvo"), QStringLiteral("Go to www.savvo-templates.org")}));
    QVERIFY2(resultAt(run, 2).value(QStringLiteral("found")).toBool(), "no Install Savvo");

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    // An exact count, so a second dialog during the run fails the test too.
    QCOMPARE(dialogs.size(), 1);
    const QJsonObject shown = dialogs.at(0).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    // The version from the project model's frameworks list.
    QCOMPARE(shown.value(QStringLiteral("title")).toString(), QStringLiteral("Install Savvo. Version: 3.1"));
    const QJsonObject edits = shown.value(QStringLiteral("edits")).toObject();
    QCOMPARE(QDir::cleanPath(edits.value(QStringLiteral("prjroot")).toString()), site);
    QCOMPARE(edits.value(QStringLiteral("prjname")).toString(), QStringLiteral("site"));
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    // If the wizard refused to close, the messages it raised are printed as the reason.
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(), qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());

    // The list is compared whole: libs/ is gone from the paths, the sysplugins subfolder is kept
    // and no demo file has come along.
    QCOMPARE(FileList(engine), (QStringList{QStringLiteral("Savvo.class.php"), QStringLiteral("sysplugins/a.php")}));
    // The engine folder is joined with a colon inside the quotes, after the old entries, and the
    // line is written back without the blank after the equals sign.
    QCOMPARE(ReadFile(ini + QStringLiteral("/php.ini")),
             QByteArray("include_path =\".:/usr/share/php:") + engine.toUtf8() + "\"\n");
    for (const char *sub : {"/templates", "/templates_c", "/configs", "/cache"})
        QVERIFY2(QFileInfo(site + QLatin1String(sub)).isDir(), sub);
    QCOMPARE(ReadFile(site + QStringLiteral("/templates/index.tpl")),
             QByteArray("{* Savvo *}\nHello {$app_name}, welcome to Savvo!"));
    const QString setup = site + QStringLiteral("/savvo_setup.php");
    QCOMPARE(PhpLint(setup), QString());
    // The class name ends in the project's name, so project "site" gives Savvo_site.
    QVERIFY(ReadFile(setup).contains("class Savvo_site extends Savvo {"));
}

QTEST_GUILESS_MAIN(tst_SavvoInstallProgram)

#include "tst_savvoinstallprogram.moc"
