// A new Vantor site made in the real program on the test's display: "Create Project" of
// the plug-in's sub-menu offers both site types; the empty site's wizard, with the 8.x
// release chosen, downloads a stand-in release from a local HTTPS server with a
// throw-away CA, creates the user and the database on a private MariaDB, has "php -S"
// run the install script, and the project opens with "Vantor 8" active.
#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Lib/tests/TestHttpsServer.h"
#include "Plugins/Vantor/tests/VantorReleases.h"
#include "Plugins/Vantor/tests/VantorSites.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

class tst_VantorCreateProgram : public QObject
{
    Q_OBJECT

private slots:
    void emptySiteThroughTheWizard();
};

void tst_VantorCreateProgram::emptySiteThroughTheWizard()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestHttps::CHttpsServer https;
    QVERIFY2(https.Start(), qPrintable(https.Error()));
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/frameworks.xml"),
                        "<?xml version=\"1.0\"?>\n<root>\n  <vantor7 link=\"v7.zip\" ver=\"7.98\"/>\n"
                        "  <vantor8 link=\"vantor-8.9.20.zip\" ver=\"8.9.20\"/>\n"
                        "  <vantor9 link=\"v9.zip\" ver=\"9.5.1\"/>\n</root>\n"));
    const QString zip = dir.filePath(QStringLiteral("release.zip"));
    QVERIFY(WriteZip(zip, StubRelease(QStringLiteral("8.9.20"))));
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/vantor-8.9.20.zip"), readAll(zip)));
    MariaDbServer db;
    QVERIFY2(db.start(), qPrintable(db.lastError()));

    // The user's web server already serves the new project's folder.
    const QString www = dir.filePath(QStringLiteral("www"));
    const QString site = www + QStringLiteral("/site/");
    QVERIFY(QDir().mkpath(site));
    CPhpServer php;
    QVERIFY(php.Start(site, {}, QProcess::nullDevice()));
    const int port = php.Port();
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port);

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installVantor(box));
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Network/DownloadServer"), https.Url(QStringLiteral("/")));
    }
    QProcessEnvironment env = onTestDisplay();
    env.insert(QString::fromLatin1(TestHttps::CHttpsServer::ProbeCaVariable()), https.CaFile());

    const QJsonObject newProject{{QStringLiteral("fields"),
                                  QJsonObject{{QStringLiteral("ProjectName"), QStringLiteral("site")},
                                              {QStringLiteral("ProjectLocation"), www},
                                              {QStringLiteral("ProjectUrl"), url}}},
                                 {QStringLiteral("button"), QStringLiteral("ok")}};
    const QJsonObject wizard{
        {QStringLiteral("fill"),
         QJsonObject{{QStringLiteral("dbusname"), QStringLiteral("siteuser")},
                     {QStringLiteral("dbpass"), QStringLiteral("p'w\\x")},
                     {QStringLiteral("rootname"), db.adminUser()},
                     {QStringLiteral("rootpass"), db.adminPassword()},
                     {QStringLiteral("dbhost"), db.host()},
                     {QStringLiteral("dbport"), QString::number(db.port())},
                     {QStringLiteral("adminpass"), QStringLiteral("s'ecret")},
                     {QStringLiteral("adminmail"), QStringLiteral("admin@example.org")}}},
        {QStringLiteral("click"), QJsonArray{QStringLiteral("Vantor 8.9.20"), QStringLiteral("TOUR")}},
        {QStringLiteral("button"), QStringLiteral("finish")},
        {QStringLiteral("closeIfOpen"), true}};
    const QJsonArray script{
        step(QStringLiteral("menu"), {{QStringLiteral("path"), QStringLiteral("Plug&ins/Vantor/Create Project")}}), // 0
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/Plugins Manager")},
              {QStringLiteral("modal"), QJsonObject{{QStringLiteral("plugins"), QJsonObject()},
                                                    {QStringLiteral("button"), QStringLiteral("ok")}}}}), // 1
    };
    const SRun run = runSteps(box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{newProject, wizard}}}, {}, env);
    php.Stop();
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY2(resultAt(run, 0).value(QStringLiteral("found")).toBool(), "no Create Project");

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 2);
    // The plug-in's own dialog offers its two types.
    QCOMPARE(textsOf(dialogs.at(0).toObject().value(QStringLiteral("rows"))),
             (QStringList{QStringLiteral("Create Empty Vantor Site"), QStringLiteral("Create Typical Vantor Site")}));
    const QJsonObject shown = dialogs.at(1).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    QStringList masked = textsOf(shown.value(QStringLiteral("masked")));
    masked.sort();
    QCOMPARE(masked, (QStringList{QStringLiteral("adminpass"), QStringLiteral("dbpass"), QStringLiteral("rootpass")}));
    QCOMPARE(shown.value(QStringLiteral("clicked")).toArray(), (QJsonArray{true, true}));
    // The 8.x release brought the 8.x pages.
    const QStringList captions = textsOf(shown.value(QStringLiteral("captions")));
    QVERIFY2(captions.contains(QStringLiteral("TOUR")) && !captions.contains(QStringLiteral("ACTIVITY TRACKER"))
                 && captions.contains(QStringLiteral("OLIVERO")),
             qPrintable(captions.join(QLatin1Char(','))));
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(), qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());

    // The site is in place and installed; the project file made and opened, its version on.
    QVERIFY(QFileInfo::exists(site + QStringLiteral("core/modules/system/system.info.yml")));
    const QJsonObject report = QJsonDocument::fromJson(readAll(site + QStringLiteral("install-result.json"))).object();
    QCOMPARE(report.value(QStringLiteral("modules")).toArray(), QJsonArray{QStringLiteral("tour")});
    QCOMPARE(report.value(QStringLiteral("default")).toString(), QStringLiteral("bartik"));
    QVERIFY(QFileInfo::exists(site + QStringLiteral("site.tepprj")));
    QCOMPARE(tickedPluginRows(resultAt(run, 1)), QStringList{QStringLiteral("Vantor 8")});
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    QCOMPARE(settings.value(QStringLiteral("Plugins/Vantor")).toString(), QStringLiteral("Vantor8"));
    // No password of the wizard stays in the program's settings.
    QVERIFY(!readAll(box.configFile()).contains("s'ecret"));
    QVERIFY(!readAll(site + QStringLiteral("site.tepprj")).contains("p'w"));
}

QTEST_GUILESS_MAIN(tst_VantorCreateProgram)
#include "tst_vantorcreateprogram.moc"
