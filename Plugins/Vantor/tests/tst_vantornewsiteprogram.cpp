// A typical 6.x site made in the real program on the test's display: "Create Project" of
// the plug-in's sub-menu, "Typical Vantor Site", the wizard's four pages with the forum
// and a theme chosen, Finish. The database made beforehand on a private MariaDB is filled,
// "php -S" runs the install script over the copied sources, and the project opens with
// "Vantor 6" active.
#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Plugins/Vantor/tests/VantorSites.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_VantorNewSiteProgram : public QObject
{
    Q_OBJECT

private slots:
    void typicalSiteThroughTheWizard();
};

void tst_VantorNewSiteProgram::typicalSiteThroughTheWizard()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MariaDbServer db;
    QVERIFY2(db.start(), qPrintable(db.lastError()));
    // The typical site makes no database: the user has one.
    QVERIFY(db.addDatabaseUser(
        QStringLiteral("site"), QStringLiteral("siteuser"), QStringLiteral("p'w\\x")));

    // The user's web server already serves the new project's folder.
    const QString www = dir.filePath(QStringLiteral("www"));
    const QString site = www + QStringLiteral("/site/");
    QVERIFY(QDir().mkpath(site));
    CPhpServer php;
    QVERIFY(php.Start(site, {}, QProcess::nullDevice()));
    const int port = php.Port();
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(port);

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(installVantor(box));

    const QJsonObject newProject{
        {QStringLiteral("fields"),
         QJsonObject{{QStringLiteral("ProjectName"), QStringLiteral("site")},
                     {QStringLiteral("ProjectLocation"), www},
                     {QStringLiteral("ProjectUrl"), url}}},
        {QStringLiteral("row"), 1},
        {QStringLiteral("button"), QStringLiteral("ok")}};
    const QJsonObject wizard{
        {QStringLiteral("fill"),
         QJsonObject{{QStringLiteral("dbusname"), QStringLiteral("siteuser")},
                     {QStringLiteral("dbpass"), QStringLiteral("p'w\\x")},
                     {QStringLiteral("dbhost"), db.host()},
                     {QStringLiteral("dbport"), QString::number(db.port())},
                     {QStringLiteral("adminpass"), QStringLiteral("s'ecret")},
                     {QStringLiteral("adminmail"), QStringLiteral("admin@example.org")}}},
        {QStringLiteral("click"),
         QJsonArray{QStringLiteral("forum"), QStringLiteral("BLUEMARINE")}},
        {QStringLiteral("button"), QStringLiteral("finish")},
        {QStringLiteral("closeIfOpen"), true}};
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/Vantor/Create Project")}}), // 0
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/Plugins Manager")},
              {QStringLiteral("modal"),
               QJsonObject{{QStringLiteral("plugins"), QJsonObject()},
                           {QStringLiteral("button"), QStringLiteral("ok")}}}}), // 1
    };
    const SRun run = runSteps(box,
                              script,
                              {},
                              {{QStringLiteral("dialogs"), QJsonArray{newProject, wizard}}},
                              {},
                              onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY2(resultAt(run, 0).value(QStringLiteral("found")).toBool(), "no Create Project");

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QVERIFY2(dialogs.size() == 2, qPrintable(messageTexts(run).join('\n')));
    const QJsonObject shown = dialogs.at(1).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    QCOMPARE(shown.value(QStringLiteral("clicked")).toArray(), (QJsonArray{true, true}));
    // The typical site's pages: the page modules and the themes of its own sources.
    const QStringList captions = textsOf(shown.value(QStringLiteral("captions")));
    QVERIFY2(captions.contains(QStringLiteral("home"))
                 && captions.contains(QStringLiteral("GARLAND")),
             qPrintable(captions.join(QLatin1Char(','))));
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(),
             qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());

    // The site is in place and installed; the project file made and opened, 6.x on.
    QVERIFY(QFileInfo::exists(site + QStringLiteral("modules/system/system.info")));
    QVERIFY(!QFileInfo::exists(site + QStringLiteral("themes/engines/savvo")));
    QVERIFY(QFileInfo::exists(site + QStringLiteral("sites/all/modules/home/home.module")));
    QVERIFY(QDir(site).entryList({QStringLiteral("tetempinst*")}, QDir::Files).isEmpty());
    QString rows;
    QVERIFY(db.execute(QStringLiteral("SELECT name FROM site.system WHERE status = 1 AND name IN "
                                      "('home', 'forum', 'bluemarine') "
                                      "ORDER BY name;"),
                       &rows));
    QCOMPARE(rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{
                 QStringLiteral("bluemarine"), QStringLiteral("forum"), QStringLiteral("home")}));
    QVERIFY(db.execute(QStringLiteral("SELECT name, mail FROM site.users;"), &rows));
    QCOMPARE(rows.trimmed(), QStringLiteral("admin\tadmin@example.org"));

    QVERIFY(QFileInfo::exists(site + QStringLiteral("site.tepprj")));
    QCOMPARE(tickedPluginRows(resultAt(run, 1)), QStringList{QStringLiteral("Vantor 6")});
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    QCOMPARE(settings.value(QStringLiteral("Plugins/Vantor")).toString(),
             QStringLiteral("Vantor6"));
    // No password of the wizard stays in the program's settings or the project file.
    QVERIFY(!readAll(box.configFile()).contains("s'ecret"));
    QVERIFY(!readAll(site + QStringLiteral("site.tepprj")).contains("p'w"));
}

QTEST_GUILESS_MAIN(tst_VantorNewSiteProgram)
#include "tst_vantornewsiteprogram.moc"
