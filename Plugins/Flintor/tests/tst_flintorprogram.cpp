// The Flintor plug-in in the real program on the test's display: a new Flintor 4
// application through "Plug&ins" > "Flintor" > "Create Project" (the new-project dialog
// offering the Flintor type alone, the wizard filled, edition 4 chosen and finished)
// against a local HTTPS server with a throw-away CA and a private MariaDB; the project
// opens with "Flintor 4" ticked in the Plugins Manager, its settings as php reads them.

#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Lib/tests/TestHttpsServer.h"
#include "PluginLib/tests/SiteProgramHelpers.h"
#include "Plugins/Flintor/tests/FlintorReleases.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {



} // namespace

// Runs one long scenario from the menu click to the finished project and checks it from outside.
// The setup supplies server, database and sandbox; a scripted run then opens the menu entries,
// while prepared answers fill the two dialogs in the order they appear. The results come back as
// JSON, first compared with what the dialogs showed, then with the files on disk, the database and
// the rows of the Plugins Manager. Later checks depend on earlier ones, since without a finished
// wizard there is no project to inspect.
class tst_FlintorProgram : public QObject
{
    Q_OBJECT

private slots:
    void newApplicationThroughTheMenu();
};

void tst_FlintorProgram::newApplicationThroughTheMenu()
{
    SiteProgram::CNewSiteSetup setup;
    // The version list decides the wizard's choices: "ver" of flintor4 becomes "Flintor 4.1.1",
    // the text clicked below. Version, click text and archive name therefore have to change
    // together.
    QVERIFY2(setup.Start(QStringLiteral("libFlintor.so"),
                         "<?xml version=\"1.0\"?>\n<root>\n"
                         "  <flintor link=\"flintor-3.1.11.zip\" ver=\"3.1.11\"/>\n"
                         "  <flintor4 link=\"flintor-4.1.1.zip\" ver=\"4.1.1\"/>\n</root>\n",
                         QStringLiteral("flintor-4.1.1.zip"),
                         StubRelease(4)),
             qPrintable(setup.Error()));
    // These references point into setup, so they are valid just as long as it lives.
    MariaDbServer &db = setup.Db();
    AppSandbox &box = setup.Box();
    const QString www = setup.Www();
    const QString app = www + QStringLiteral("/shop/");
    const QProcessEnvironment env = setup.Env();

    const QJsonObject newProject = SiteProgram::NewProjectDialog(
        QStringLiteral("shop"), www, QStringLiteral("http://localhost/shop/"));
    // User name and password carry a quote, a backslash and a dollar sign, the characters that PHP
    // string literals treat specially. A value written into the settings without proper escaping
    // would come back changed or break the file.
    const QJsonObject wizard{
        {QStringLiteral("fill"),
         setup.WithDatabase(QJsonObject{{QStringLiteral("dbusname"), QStringLiteral("o'k\\u")},
                                        {QStringLiteral("dbpass"), QStringLiteral("p'w\\x$y")},
                                        {QStringLiteral("tabprefix"), QStringLiteral("sh_")}})},
        {QStringLiteral("click"), QJsonArray{QStringLiteral("Flintor 4.1.1")}},
        {QStringLiteral("button"), QStringLiteral("finish")},
        {QStringLiteral("closeIfOpen"), true}};
    // The numbers after the steps are the indexes that resultAt takes, so a step inserted ahead of
    // another shifts the checks below.
    const QJsonArray script{
        step(QStringLiteral("menu"), {{QStringLiteral("path"), QStringLiteral("Plug&ins/Flintor/Create Project")}}), // 0
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/Plugins Manager")},
              {QStringLiteral("modal"),
               QJsonObject{{QStringLiteral("plugins"), QJsonObject()}, {QStringLiteral("button"), QStringLiteral("ok")}}}}), // 1
    };
    // The dialog answers are used in order: the new-project dialog first, then the wizard it leads
    // to.
    const SRun run = runSteps(box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{newProject, wizard}}}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY2(resultAt(run, 0).value(QStringLiteral("found")).toBool(), "no Create Project");
    QVERIFY(resultAt(run, 0).value(QStringLiteral("enabled")).toBool());

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(textsOf(dialogs.at(0).toObject().value(QStringLiteral("rows"))),
             QStringList{QStringLiteral("Create Empty Flintor Site")});
    const QJsonObject shown = dialogs.at(1).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    // Sorted so that the order of the edits in the dialog does not matter, just which ones are
    // masked.
    QStringList masked = textsOf(shown.value(QStringLiteral("masked")));
    masked.sort();
    QCOMPARE(masked, (QStringList{QStringLiteral("dbpass"), QStringLiteral("rootpass")}));
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    // The messages shown serve as failure text, because a wizard that refuses to finish says why
    // in them.
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(), qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());

    // The application on disk, configured, and its project file.
    const QJsonObject values
        = PhpJsonAfterInclude(app + QStringLiteral("app/Config/Database.php"), QStringLiteral("(new Config\\Database)->default"));
    // The values come from php including the file, so they are compared after PHP has undone the
    // escaping. The port appears twice, joined to the host name and in its own setting.
    QCOMPARE(values.value("hostname").toString(), QStringLiteral("127.0.0.1:%1").arg(db.port()));
    QCOMPARE(values.value("username").toString(), QStringLiteral("o'k\\u"));
    QCOMPARE(values.value("password").toString(), QStringLiteral("p'w\\x$y"));
    QCOMPARE(values.value("database").toString(), QStringLiteral("shop"));
    QCOMPARE(values.value("DBPrefix").toString(), QStringLiteral("sh_"));
    QCOMPARE(values.value("port").toString(), QString::number(db.port()));
    QVERIFY(QFileInfo::exists(app + QStringLiteral("shop.tepprj")));
    // Searches for the part of the password ahead of its backslash, so a file that escapes
    // backslashes could not hide it.
    QVERIFY(!readAll(box.configFile()).contains("p'w"));
    QVERIFY(!readAll(app + QStringLiteral("shop.tepprj")).contains("p'w"));
    QString schemas;
    // The query also succeeds when no such schema exists, with empty output; the comparison after
    // it is what proves the database was created.
    QVERIFY(db.execute(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'shop'"), &schemas));
    QCOMPARE(schemas.trimmed(), QStringLiteral("shop"));

    // The opened application's core file switched its edition on.
    QCOMPARE(pluginRowsSeen(resultAt(run, 1), QStringLiteral("Flintor"), EPluginRows::Marked),
             (QStringList{QStringLiteral("Flintor 3"), QStringLiteral("Flintor 4*")}));
}

// This process needs no windows of its own, so a QCoreApplication is enough; the dialogs belong to
// the program started by runSteps.
QTEST_GUILESS_MAIN(tst_FlintorProgram)
#include "tst_flintorprogram.moc"
