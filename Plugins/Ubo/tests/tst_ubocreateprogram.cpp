// The Ubo plug-in in the real program on the test's display: a new Ubo 2 application
// through "Plug&ins" > "Ubo" > "Create Project" (the new-project dialog offering the Ubo
// type alone, the wizard's basic template finished) against a local HTTPS server with a
// throw-away CA and a private MariaDB; the project is open, "Ubo 2" is ticked in the
// Plugins Manager (found in the unpacked folder), and the configuration holds the key and
// the database settings as php reads them.

#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Lib/tests/TestHttpsServer.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/SiteProgramHelpers.h"
#include "Plugins/Ubo/tests/UboReleases.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

using namespace UboTest;
using CreatorTest::PhpLint;
using CreatorTest::PhpReturns;

namespace {




} // namespace

class tst_UboCreateProgram : public QObject
{
    Q_OBJECT

private slots:
    void newApplicationThroughTheMenu();
};

void tst_UboCreateProgram::newApplicationThroughTheMenu()
{
    SiteProgram::CNewSiteSetup setup;
    QVERIFY2(setup.Start(QStringLiteral("libUbo.so"),
                         "<?xml version=\"1.0\"?>\n<root>\n"
                         "  <ubo2b link=\"ubo-basic.zip\" ver=\"2.0.49\"/>\n"
                         "  <ubo2a link=\"ubo-advanced.zip\" ver=\"2.0.49\"/>\n</root>\n",
                         QStringLiteral("ubo-basic.zip"),
                         StubRelease(QStringLiteral("2b"))),
             qPrintable(setup.Error()));
    MariaDbServer &db = setup.Db();
    AppSandbox &box = setup.Box();
    const QString www = setup.Www();
    const QString app = www + QStringLiteral("/shop/");
    const QProcessEnvironment env = setup.Env();

    const QString user = QStringLiteral("o'k\\u");
    const QString password = QStringLiteral("p'w\\x$y");
    const QJsonObject newProject = SiteProgram::NewProjectDialog(
        QStringLiteral("shop"), www, QStringLiteral("http://localhost/shop/"));
    const QJsonObject wizard{
        {QStringLiteral("fill"),
         setup.WithDatabase(QJsonObject{{QStringLiteral("dbusname"), user},
                                        {QStringLiteral("dbpass"), password}})},
        {QStringLiteral("button"), QStringLiteral("finish")},
        {QStringLiteral("closeIfOpen"), true}};
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/Ubo/Create Project")}}), // 0
        step(QStringLiteral("project"), {}),                                             // 1
        pluginsManagerStep(),                                                            // 2
    };
    const SRun run = runSteps(box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{newProject, wizard}}}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY2(resultAt(run, 0).value(QStringLiteral("found")).toBool(), "no Create Project");
    QVERIFY(resultAt(run, 0).value(QStringLiteral("enabled")).toBool());

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(textsOf(dialogs.at(0).toObject().value(QStringLiteral("rows"))),
             QStringList{QStringLiteral("Create Empty Ubo Site")});
    const QJsonObject shown = dialogs.at(1).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    QStringList masked = textsOf(shown.value(QStringLiteral("masked")));
    masked.sort();
    QCOMPARE(masked, (QStringList{QStringLiteral("dbpass"), QStringLiteral("rootpass")}));
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(), qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());

    // The project is open in the unpacked folder, and its edition is on.
    const QString projectFile = resultAt(run, 1).value(QStringLiteral("projectFile")).toString();
    QVERIFY2(projectFile.startsWith(app) && QFileInfo::exists(projectFile), qPrintable(projectFile));
    QVERIFY(QFileInfo::exists(app + QStringLiteral("vendor/ubosoft/ubo2/BaseUbo.php")));
    QCOMPARE(pluginRowsSeen(resultAt(run, 2), QStringLiteral("Ubo"), EPluginRows::Marked),
             (QStringList{QStringLiteral("Ubo 1"), QStringLiteral("Ubo 2*")}));

    // The key and the database settings as php reads them; the user reaches its database.
    const QJsonObject web = PhpReturns(app + QStringLiteral("config/web.php"));
    const QString key = web.value("components").toObject().value("request").toObject().value("cookieValidationKey").toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{16}$")).match(key).hasMatch(), qPrintable(key));
    const QJsonObject settings = PhpReturns(app + QStringLiteral("config/db.php"));
    QCOMPARE(settings.value("dsn").toString(), QStringLiteral("mysql:host=127.0.0.1;dbname=shop;port=%1").arg(db.port()));
    QCOMPARE(settings.value("username").toString(), user);
    QCOMPARE(settings.value("password").toString(), password);
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("ubo-program-check"));
        check.setHostName(db.host());
        check.setPort(db.port());
        check.setUserName(user);
        check.setPassword(password);
        check.setDatabaseName(QStringLiteral("shop"));
        QVERIFY2(check.open(), qPrintable(check.lastError().text()));
        check.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ubo-program-check"));
    // No password lands in the settings or the project file.
    QVERIFY(!readAll(box.configFile()).contains("p'w"));
    QVERIFY(!readAll(projectFile).contains("p'w"));
    QSettings stored(box.configFile(), QSettings::NativeFormat);
    QCOMPARE(stored.value(QStringLiteral("Plugins/Ubo")).toString(), QStringLiteral("Ubo2"));
}

QTEST_GUILESS_MAIN(tst_UboCreateProgram)
#include "tst_ubocreateprogram.moc"
