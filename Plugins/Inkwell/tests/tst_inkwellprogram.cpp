// A new Inkwell site in the real program on the test's display: "Plug&ins" > "Inkwell" >
// "Create Project", the new-project dialog offering the Inkwell type alone, the wizard
// filled and finished against a local HTTPS server with a throw-away CA, a private
// MariaDB and "php -S" serving the new site, which runs the install script; the project
// is open afterwards with "Inkwell" switched on by its "wp-content".

#include "App/tests/MariaDbServer.h"
#include "App/tests/PluginProgramSteps.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Lib/tests/TestHttpsServer.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/PhpServer.h"
#include "PluginLib/tests/SiteProgramHelpers.h"
#include "Plugins/Inkwell/tests/InkwellRelease.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_InkwellProgram : public QObject
{
    Q_OBJECT

private slots:
    void newSiteThroughTheMenu();
};

void tst_InkwellProgram::newSiteThroughTheMenu()
{
    SiteProgram::CNewSiteSetup setup;
    QVERIFY2(setup.Start(QStringLiteral("libInkwell.so"),
                         "<?xml version=\"1.0\"?>\n<root>\n  <inkwell link=\"inkwell-6.4.zip\" "
                         "ver=\"6.4\"/>\n</root>\n",
                         QStringLiteral("inkwell-6.4.zip"),
                         InkwellTest::Release()),
             qPrintable(setup.Error()));
    MariaDbServer &db = setup.Db();
    AppSandbox &box = setup.Box();
    const QProcessEnvironment env = setup.Env();

    // The site's own server serves the project folder from the start.
    const QString www = setup.Www();
    const QString site = www + QStringLiteral("/site/");
    QVERIFY(QDir().mkpath(site));
    CPhpServer php;
    QVERIFY(php.Start(site));
    const QString siteUrl = php.Url().chopped(1);
    const QJsonObject newProject
        = SiteProgram::NewProjectDialog(QStringLiteral("site"), www, siteUrl);
    const QJsonObject wizard{
        {QStringLiteral("fill"),
         setup.WithDatabase(
             QJsonObject{{QStringLiteral("dbusname"), QStringLiteral("o'k\\u")},
                         {QStringLiteral("dbpass"), QStringLiteral("p'w\\x$y")},
                         {QStringLiteral("adminpass"), QStringLiteral("s'ecret")},
                         {QStringLiteral("adminmail"), QStringLiteral("admin@example.org")}})},
        {QStringLiteral("button"), QStringLiteral("finish")},
        {QStringLiteral("closeIfOpen"), true}};
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/Inkwell/Create Project")}}), // 0
        pluginsManagerStep(),                                                                // 1
    };
    const SRun run = runSteps(
        box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{newProject, wizard}}}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY2(resultAt(run, 0).value(QStringLiteral("found")).toBool(), "no Create Project");
    QVERIFY(resultAt(run, 0).value(QStringLiteral("enabled")).toBool());

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(textsOf(dialogs.at(0).toObject().value(QStringLiteral("rows"))),
             QStringList{QStringLiteral("Create Empty Inkwell Site")});
    const QJsonObject shown = dialogs.at(1).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    QStringList masked = textsOf(shown.value(QStringLiteral("masked")));
    masked.sort();
    QCOMPARE(masked,
             (QStringList{QStringLiteral("adminpass"),
                          QStringLiteral("dbpass"),
                          QStringLiteral("rootpass")}));
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(),
             qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());

    // The site installed by its own server: the recorder's file, no script left, the
    // project file written; the project open with the plug-in on.
    const QJsonArray installed
        = QJsonDocument::fromJson(CreatorTest::ReadFile(site + QStringLiteral("installed.json")))
              .array();
    QCOMPARE(installed, (QJsonArray{"", "admin", "admin@example.org", 0, "", "s'ecret"}));
    QVERIFY(!QFileInfo::exists(site + QStringLiteral("wp-admin/teinstallwp.php")));
    QVERIFY(!QFileInfo::exists(site + QStringLiteral("wp-config-sample.php")));
    QCOMPARE(QString::fromUtf8(CreatorTest::Php(
                 {QStringLiteral("-r"),
                  QStringLiteral("include $argv[1]; echo DB_PASSWORD, '|', DB_HOST;"),
                  site + QStringLiteral("wp-config.php")})),
             QStringLiteral("p'w\\x$y|127.0.0.1:%1").arg(db.port()));
    QVERIFY(QFileInfo::exists(site + QStringLiteral("site.tepprj")));
    QCOMPARE(pluginRowsSeen(resultAt(run, 1), QString(), EPluginRows::Ticked),
             QStringList{QStringLiteral("Inkwell")});
    QVERIFY(!CreatorTest::ReadFile(box.configFile()).contains("s'ecret"));
    QVERIFY(!CreatorTest::ReadFile(site + QStringLiteral("site.tepprj")).contains("p'w"));
}

QTEST_GUILESS_MAIN(tst_InkwellProgram)
#include "tst_inkwellprogram.moc"
