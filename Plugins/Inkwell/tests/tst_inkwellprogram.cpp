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
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestHttps::CHttpsServer https;
    QVERIFY2(https.Start(), qPrintable(https.Error()));
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/frameworks.xml"),
                        "<?xml version=\"1.0\"?>\n<root>\n  <inkwell link=\"inkwell-6.4.zip\" "
                        "ver=\"6.4\"/>\n</root>\n"));
    const QString zip = dir.filePath(QStringLiteral("release.zip"));
    QVERIFY(WriteZip(zip, InkwellTest::Release()));
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/inkwell-6.4.zip"),
                        CreatorTest::ReadFile(zip)));
    MariaDbServer db;
    QVERIFY2(db.start(), qPrintable(db.lastError()));

    // The site's own server serves the project folder from the start.
    const QString www = dir.filePath(QStringLiteral("www"));
    const QString site = www + QStringLiteral("/site/");
    QVERIFY(QDir().mkpath(site));
    CPhpServer php;
    QVERIFY(php.Start(site));
    const QString siteUrl = php.Url().chopped(1);

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/libInkwell.so")));
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Network/DownloadServer"), https.Url(QStringLiteral("/")));
    }
    QProcessEnvironment env = onTestDisplay();
    env.insert(QString::fromLatin1(TestHttps::CHttpsServer::ProbeCaVariable()), https.CaFile());

    const QJsonObject newProject{
        {QStringLiteral("fields"),
         QJsonObject{{QStringLiteral("ProjectName"), QStringLiteral("site")},
                     {QStringLiteral("ProjectLocation"), www},
                     {QStringLiteral("ProjectUrl"), siteUrl}}},
        {QStringLiteral("button"), QStringLiteral("ok")}};
    const QJsonObject wizard{
        {QStringLiteral("fill"),
         QJsonObject{{QStringLiteral("dbusname"), QStringLiteral("o'k\\u")},
                     {QStringLiteral("dbpass"), QStringLiteral("p'w\\x$y")},
                     {QStringLiteral("rootname"), db.adminUser()},
                     {QStringLiteral("rootpass"), db.adminPassword()},
                     {QStringLiteral("dbhost"), db.host()},
                     {QStringLiteral("dbport"), QString::number(db.port())},
                     {QStringLiteral("adminpass"), QStringLiteral("s'ecret")},
                     {QStringLiteral("adminmail"), QStringLiteral("admin@example.org")}}},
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
    const auto anyRow = [](const QString &) { return true; };
    QCOMPARE(pluginRowNames(resultAt(run, 1), anyRow, true),
             QStringList{QStringLiteral("Inkwell")});
    QVERIFY(!CreatorTest::ReadFile(box.configFile()).contains("s'ecret"));
    QVERIFY(!CreatorTest::ReadFile(site + QStringLiteral("site.tepprj")).contains("p'w"));
}

QTEST_GUILESS_MAIN(tst_InkwellProgram)
#include "tst_inkwellprogram.moc"
