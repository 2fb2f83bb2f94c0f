// The Morwen plug-in in the real program on the test's display: a new project through
// "Plug&ins" > "Morwen" > "Create Project" (the new-project dialog, the wizard filled with
// the test's database and one module ticked, Finish) with Debian's composer over a path
// repository of the test's own and a private MariaDB; the project is open and its
// config/database.php holds the values.

#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/SiteProgramHelpers.h"
#include "Plugins/Morwen/tests/MorwenPackages.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

// One run of the program is driven by a script of steps and a list of dialog answers, with the
// composer home, the database server and the sandbox prepared beforehand. The run's JSON then
// tells which dialogs came up, what was clicked and which messages appeared. After that the test
// looks past the program's own word: at the files on disk, at the configuration as PHP evaluates
// it, and at a login with the new account.
class tst_MorwenCreateProgram : public QObject
{
    Q_OBJECT

private slots:
    void newProjectFromTheMenu();
};

void tst_MorwenCreateProgram::newProjectFromTheMenu()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("composer"));
    QVERIFY(MorwenTest::MakeRepository(dir.filePath(QStringLiteral("repository")), home));
    MariaDbServer db;
    QVERIFY2(db.start(), qPrintable(db.lastError()));

    const QString www = dir.filePath(QStringLiteral("www"));
    const QString project = www + QStringLiteral("/blog");
    QVERIFY(QDir().mkpath(www));

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/libMorwen.so")));
    QProcessEnvironment env = onTestDisplay();
    SiteProgram::UseComposerHome(env, home, dir.filePath(QStringLiteral("cache")));

    // The quote and the backslash need escaping in PHP and SQL strings, and "$y" would be expanded
    // in a double-quoted PHP string, so a value written without care would not read back the same.
    const QString user = QStringLiteral("o'k\\u");
    const QString password = QStringLiteral("p'w\\x$y");
    const QJsonObject newProject = SiteProgram::NewProjectDialog(
        QStringLiteral("blog"), www, QStringLiteral("http://localhost/blog/"));
    const QJsonObject wizard{
        {QStringLiteral("fill"), SiteProgram::DatabaseFields(db, user, password)},
        {QStringLiteral("click"), QJsonArray{QStringLiteral("Scout")}},
        {QStringLiteral("button"), QStringLiteral("finish")},
        {QStringLiteral("closeIfOpen"), true}};
    const QJsonArray script{
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/Morwen/Create Project")}}), // 0
        step(QStringLiteral("project"), {}),                                                // 1
    };
    // The answers are listed in the order the dialogs open, the new-project dialog before the
    // wizard, and the results come back under the same indexes.
    const SRun run = runSteps(
        box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{newProject, wizard}}}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());
    // Checked before the dialogs, so that a missing menu entry is reported as such and not as a
    // wrong dialog count.
    QVERIFY2(resultAt(run, 0).value(QStringLiteral("found")).toBool(), "no Create Project");

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(textsOf(dialogs.at(0).toObject().value(QStringLiteral("rows"))),
             QStringList{QStringLiteral("Create Empty Morwen Project")});
    const QJsonObject shown = dialogs.at(1).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    QCOMPARE(shown.value(QStringLiteral("clicked")).toArray(), QJsonArray{true});
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    // A wizard that stayed open has refused the values; the collected messages then say why.
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(),
             qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());
    const QStringList masked = textsOf(shown.value(QStringLiteral("masked")));
    QVERIFY(masked.contains(QStringLiteral("dbpass"))
            && masked.contains(QStringLiteral("rootpass")));

    // The project is open, with the skeleton and the ticked module.
    const QString projectFile = resultAt(run, 1).value(QStringLiteral("projectFile")).toString();
    QVERIFY2(projectFile.startsWith(project + QLatin1Char('/')) && QFileInfo::exists(projectFile),
             qPrintable(projectFile));
    QVERIFY(QFileInfo::exists(project + QStringLiteral("/vendor/morwen/scout/src/Scout.php")));
    // Scout alone was ticked, so the other module must be absent.
    QVERIFY(!QFileInfo::exists(project + QStringLiteral("/vendor/morwen/cashier")));

    // The configuration calls env() and database_path(), which plain PHP lacks. The env() here
    // returns its default, so the JSON shows the values written into the file and not those of
    // some environment.
    const QJsonObject mysql = CreatorTest::PhpJson(
        QStringLiteral(
            "function env($n, $d = null) { return $d; } function database_path($p) { return $p; }"
            "$c = require $argv[1]; echo json_encode($c['connections']['mysql']);"),
        project + QStringLiteral("/config/database.php"));
    QCOMPARE(mysql.value("host").toString(), db.host());
    QCOMPARE(mysql.value("port").toString(), QString::number(db.port()));
    QCOMPARE(mysql.value("database").toString(), QStringLiteral("blog"));
    QCOMPARE(mysql.value("username").toString(), user);
    QCOMPARE(mysql.value("password").toString(), password);
    {
        // The inner block ends the life of the handle before removeDatabase, which Qt requires for
        // a connection no longer in use.
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"),
                                                       QStringLiteral("morwen-program-check"));
        check.setHostName(db.host());
        check.setPort(db.port());
        check.setUserName(user);
        check.setPassword(password);
        check.setDatabaseName(QStringLiteral("blog"));
        // Opening with the typed user, password and database shows that the account exists and may
        // enter the database.
        QVERIFY2(check.open(), qPrintable(check.lastError().text()));
        check.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("morwen-program-check"));
    // The search text stops before the password's backslash, so a settings format that doubles
    // backslashes would still match.
    QVERIFY(!CreatorTest::ReadFile(box.configFile()).contains("p'w"));
    QVERIFY(!CreatorTest::ReadFile(projectFile).contains("p'w"));
}

QTEST_GUILESS_MAIN(tst_MorwenCreateProgram)
#include "tst_morwencreateprogram.moc"
