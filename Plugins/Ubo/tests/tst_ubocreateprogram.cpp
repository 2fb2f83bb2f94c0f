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

// Prepares everything the program will meet before it runs: the frameworks list and one archive on
// the HTTPS server, a MariaDB, and a sandbox whose settings name that server. The clicks are then
// described as data, a script of three steps and the answers to two dialogs, and handed to
// runSteps in one call. What comes back is checked from the outside in: the steps' results, the
// dialogs as they were shown, the files on disk as php evaluates them, a real database login, and
// finally the stored settings. The order matters, since the server address must be on disk and the
// CA in the environment before the run.
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Plugins Manager's Ubo rows, with "*" after a ticked one.
QStringList uboRows(const QJsonObject &result)
{
    // A row is an array of name and tick, so ["Ubo 2", true] becomes "Ubo 2*" and ["Ubo 1", false]
    // stays "Ubo 1". A result without "modal" or "pluginRows" reads as empty JSON and gives an
    // empty list, which fails the caller's comparison.
    QStringList names;
    for (const QJsonValue &row :
         result.value(QStringLiteral("modal")).toObject().value(QStringLiteral("pluginRows")).toArray()) {
        const QString name = row.toArray().at(0).toString();
        if (name.startsWith(QLatin1String("Ubo")))
            names << name + (row.toArray().at(1).toBool() ? QStringLiteral("*") : QString());
    }
    return names;
}

// Describes the step without running it: the menu path to open, the rows to report, and the button
// that closes the dialog. The rows come back under "modal", where uboRows() looks for them.
QJsonObject pluginsManager()
{
    return step(QStringLiteral("menu"),
                {{QStringLiteral("path"), QStringLiteral("Plug&ins/Plugins Manager")},
                 {QStringLiteral("modal"), QJsonObject{{QStringLiteral("plugins"), QJsonObject()},
                                                       {QStringLiteral("button"), QStringLiteral("ok")}}}});
}

} // namespace

class tst_UboCreateProgram : public QObject
{
    Q_OBJECT

private slots:
    void newApplicationThroughTheMenu();
};

void tst_UboCreateProgram::newApplicationThroughTheMenu()
{
    // Declared first and so destroyed last, after the server, the database and the sandbox are
    // gone.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestHttps::CHttpsServer https;
    QVERIFY2(https.Start(), qPrintable(https.Error()));
    // The links are bare names, so the archive is served from the list's own folder. The advanced
    // archive is listed but has no route, because the basic template is the one finished here.
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/frameworks.xml"),
                        "<?xml version=\"1.0\"?>\n<root>\n"
                        "  <ubo2b link=\"ubo-basic.zip\" ver=\"2.0.49\"/>\n"
                        "  <ubo2a link=\"ubo-advanced.zip\" ver=\"2.0.49\"/>\n</root>\n"));
    const QString zip = dir.filePath(QStringLiteral("release.zip"));
    QVERIFY(WriteZip(zip, StubRelease(QStringLiteral("2b"))));
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/ubo-basic.zip"), Read(zip)));
    MariaDbServer db;
    QVERIFY2(db.start(), qPrintable(db.lastError()));

    const QString www = dir.filePath(QStringLiteral("www"));
    const QString app = www + QStringLiteral("/shop/");
    QVERIFY(QDir().mkpath(www));

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libUbo.so")));
    {
        // The inner scope matters: QSettings writes its file at the latest when it is destroyed,
        // so the server address is on disk before the program reads it.
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Network/DownloadServer"), https.Url(QStringLiteral("/")));
    }
    QProcessEnvironment env = onTestDisplay();
    // The program runs with its own environment, so the CA file that signed the server's
    // certificate has to be passed along in it.
    env.insert(QString::fromLatin1(TestHttps::CHttpsServer::ProbeCaVariable()), https.CaFile());

    // A quote and a backslash would break a php or SQL string written without escaping, and "$y"
    // would be taken for a variable in a double-quoted php string.
    const QString user = QStringLiteral("o'k\\u");
    const QString password = QStringLiteral("p'w\\x$y");
    const QJsonObject newProject{{QStringLiteral("fields"),
                                  QJsonObject{{QStringLiteral("ProjectName"), QStringLiteral("shop")},
                                              {QStringLiteral("ProjectLocation"), www},
                                              {QStringLiteral("ProjectUrl"), QStringLiteral("http://localhost/shop/")}}},
                                 {QStringLiteral("button"), QStringLiteral("ok")}};
    // Database name, edition and cookie key are left as the wizard offers them. The checks below
    // still expect the database "shop" and a key of 16 characters.
    const QJsonObject wizard{{QStringLiteral("fill"),
                              QJsonObject{{QStringLiteral("dbusname"), user},
                                          {QStringLiteral("dbpass"), password},
                                          {QStringLiteral("rootname"), db.adminUser()},
                                          {QStringLiteral("rootpass"), db.adminPassword()},
                                          {QStringLiteral("dbhost"), db.host()},
                                          {QStringLiteral("dbport"), QString::number(db.port())}}},
                             {QStringLiteral("button"), QStringLiteral("finish")},
                             {QStringLiteral("closeIfOpen"), true}};
    // The position in this array is the index resultAt() takes. The project and the Plugins
    // Manager are asked for after the creation, so they show its outcome.
    const QJsonArray script{
        step(QStringLiteral("menu"), {{QStringLiteral("path"), QStringLiteral("Plug&ins/Ubo/Create Project")}}), // 0
        step(QStringLiteral("project"), {}),                                                                     // 1
        pluginsManager(),                                                                                        // 2
    };
    // The dialog answers are listed in the order the dialogs open, first the new project, then the
    // wizard; the reported dialogs are read in the same order.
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
    // Sorted because the order in which the masked fields are reported is not part of the check.
    masked.sort();
    QCOMPARE(masked, (QStringList{QStringLiteral("dbpass"), QStringLiteral("rootpass")}));
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(), qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());

    // The project is open in the unpacked folder, and its edition is on.
    const QString projectFile = resultAt(run, 1).value(QStringLiteral("projectFile")).toString();
    // app ends with a slash, so a project file in a sibling such as www/shop2 would not pass.
    QVERIFY2(projectFile.startsWith(app) && QFileInfo::exists(projectFile), qPrintable(projectFile));
    QVERIFY(QFileInfo::exists(app + QStringLiteral("vendor/ubosoft/ubo2/BaseUbo.php")));
    QCOMPARE(uboRows(resultAt(run, 2)), (QStringList{QStringLiteral("Ubo 1"), QStringLiteral("Ubo 2*")}));

    // The key and the database settings as php reads them; the user reaches its database.
    const QJsonObject web = PhpReturns(app + QStringLiteral("config/web.php"));
    const QString key = web.value("components").toObject().value("request").toObject().value("cookieValidationKey").toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{16}$")).match(key).hasMatch(), qPrintable(key));
    const QJsonObject settings = PhpReturns(app + QStringLiteral("config/db.php"));
    QCOMPARE(settings.value("dsn").toString(), QStringLiteral("mysql:host=127.0.0.1;dbname=shop;port=%1").arg(db.port()));
    QCOMPARE(settings.value("username").toString(), user);
    QCOMPARE(settings.value("password").toString(), password);
    {
        // The handle lives in its own scope because Qt wants no QSqlDatabase object left for a
        // connection when removeDatabase() is called.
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
    QVERIFY(!Read(box.configFile()).contains("p'w"));
    // The first three characters of the password are enough to search for, and they come before
    // the backslash, which a file format might write doubled.
    QVERIFY(!Read(projectFile).contains("p'w"));
    QSettings stored(box.configFile(), QSettings::NativeFormat);
    // The stored value is "Ubo2" without the space that the Plugins Manager shows.
    QCOMPARE(stored.value(QStringLiteral("Plugins/Ubo")).toString(), QStringLiteral("Ubo2"));
}

// A QCoreApplication is enough here, since the windows belong to the program under test and not to
// this process.
QTEST_GUILESS_MAIN(tst_UboCreateProgram)
#include "tst_ubocreateprogram.moc"
