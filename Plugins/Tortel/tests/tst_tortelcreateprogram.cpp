// The Tortel plug-in in the real program on the test's display: a new Tortel 4
// application through "Plug&ins" > "Tortel" > "Create Project" (the new-project dialog,
// the wizard finished with the test's database) with the package manager's installer
// from a local HTTPS server with a throw-away CA and Debian's composer over a package
// repository of the test's own; the project is open with "Tortel 4" on and its
// configuration holds the values; then "Create MVC" writes the controller, the model and
// the templates, which are open.

#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Lib/tests/TestHttpsServer.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/SiteProgramHelpers.h"
#include "Plugins/Tortel/tests/TortelPackages.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that is missing or cannot be opened gives empty bytes, so a check for expected content
// fails on it without a separate test.
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first data source and the salt of the configuration as php reads it.
QJsonObject ReadConfig(const QString &path)
{
    // The configuration calls env() when it is loaded, so a function of that name must exist
    // before the require. This one returns the default, so env('SECURITY_SALT', 'abc') yields
    // 'abc' and the JSON shows what is written in the file, whatever the environment holds.
    return CreatorTest::PhpJson(
        QStringLiteral("function env($n, $d = null) { return $d; } $c = require $argv[1];"
                       "echo json_encode(['default' => $c['Datasources']['default'], 'salt' => $c['Security']['salt']]);"),
        path);
}

} // namespace

class tst_TortelCreateProgram : public QObject
{
    Q_OBJECT

private slots:
    void newApplicationThenMvc();
};

// The servers, the package repository and the settings must all be in place before the program
// starts, because one run both creates the application and adds the MVC files. The checks then go
// from the dialogs to the files on disk, the database and the open documents.
void tst_TortelCreateProgram::newApplicationThenMvc()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestHttps::CHttpsServer https;
    QVERIFY2(https.Start(), qPrintable(https.Error()));
    const QByteArray installer = TortelTest::Installer();
    QVERIFY(https.Serve(QStringLiteral("/installer"), installer));
    // The signature is computed from the very bytes that are served, so the two match.
    QVERIFY(https.Serve(QStringLiteral("/installer.sig"), TortelTest::Signature(installer)));
    const QString home = dir.filePath(QStringLiteral("composer"));
    // The Composer home prepared here is the one handed to the program through its environment
    // below.
    QVERIFY(TortelTest::MakeRepository(dir.filePath(QStringLiteral("repository")), home));
    MariaDbServer db;
    QVERIFY2(db.start(), qPrintable(db.lastError()));

    const QString www = dir.filePath(QStringLiteral("www"));
    const QString app = www + QStringLiteral("/blog");
    // Only the parent folder is made. The folder blog has to come from the program, from the name
    // typed in the dialog.
    QVERIFY(QDir().mkpath(www));

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libTortel.so")));
    {
        // The inner scope matters: QSettings writes its values to the file at the latest when it
        // is destroyed, and the program must find them there at its start.
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Network/DownloadServer"), https.Url(QStringLiteral("/")));
        settings.setValue(QStringLiteral("Composer/InstallerUrl"), https.Url(QStringLiteral("/installer")));
        settings.setValue(QStringLiteral("Composer/SignatureUrl"), https.Url(QStringLiteral("/installer.sig")));
    }
    QProcessEnvironment env = onTestDisplay();
    // Names the throw-away CA's file for the program, whose downloads come from the test's own
    // HTTPS server.
    env.insert(QString::fromLatin1(TestHttps::CHttpsServer::ProbeCaVariable()), https.CaFile());
    // The package cache goes into the temporary folder too and is removed with it.
    SiteProgram::UseComposerHome(env, home, dir.filePath(QStringLiteral("cache")));

    const QString user = QStringLiteral("o'k\\u");
    // Adds a dollar sign, which PHP would read as the start of a variable inside double quotes.
    const QString password = QStringLiteral("p'w\\x$y");
    const QJsonObject newProject
        = SiteProgram::NewProjectDialog(QStringLiteral("blog"), www, QStringLiteral("http://localhost/blog/"));
    // DatabaseFields fills in the server's data with this user and password, the account that the
    // finished application has to log in with.
    const QJsonObject wizard{{QStringLiteral("fill"), SiteProgram::DatabaseFields(db, user, password)},
                             {QStringLiteral("button"), QStringLiteral("finish")},
                             {QStringLiteral("closeIfOpen"), true}};
    // The names are typed in lower case and the actions are separated by a semicolon. The files
    // expected below are PostsController.php, Post.php, index.ctp and view.ctp.
    const QJsonObject mvc{{QStringLiteral("fill"),
                           QJsonObject{{QStringLiteral("controller"), QStringLiteral("posts")},
                                       {QStringLiteral("model"), QStringLiteral("post")},
                                       {QStringLiteral("actions"), QStringLiteral("index;view")}}},
                          {QStringLiteral("button"), QStringLiteral("finish")},
                          {QStringLiteral("closeIfOpen"), true}};
    // Step 1 gives no path: it is there for its result, whose "projectFile" tells which project is
    // open after the first command.
    const QJsonArray script{
        step(QStringLiteral("menu"), {{QStringLiteral("path"), QStringLiteral("Plug&ins/Tortel/Create Project")}}), // 0
        step(QStringLiteral("project"), {}),                                                                        // 1
        step(QStringLiteral("menu"), {{QStringLiteral("path"), QStringLiteral("Plug&ins/Tortel/Create MVC")}}),     // 2
    };
    // The dialog answers are listed in the order in which the dialogs appear: new project, wizard,
    // then Create MVC. The records read back below have the same order.
    const SRun run =
        runSteps(box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{newProject, wizard, mvc}}}, {}, env);
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY2(resultAt(run, 0).value(QStringLiteral("found")).toBool(), "no Create Project");
    QVERIFY2(resultAt(run, 2).value(QStringLiteral("found")).toBool(), "no Create MVC");

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 3);
    // The new-project dialog must offer a single row for this plug-in.
    QCOMPARE(textsOf(dialogs.at(0).toObject().value(QStringLiteral("rows"))),
             QStringList{QStringLiteral("Create Empty Tortel Site")});
    const QJsonObject shown = dialogs.at(1).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    // A wizard that does not accept its values stays open, and the messages shown then explain the
    // failure.
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(), qPrintable(messageTexts(run).join('\n')));
    QVERIFY2(!dialogs.at(2).toObject().value(QStringLiteral("stayedOpen")).toBool(),
             qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());

    // The application is open, with the release's own README and its edition on.
    const QString projectFile = resultAt(run, 1).value(QStringLiteral("projectFile")).toString();
    // The slash after the folder keeps a sibling such as www/blog2 from passing as the new
    // application.
    QVERIFY2(projectFile.startsWith(app + QLatin1Char('/')) && QFileInfo::exists(projectFile), qPrintable(projectFile));
    // This file belongs to the framework package, so the dependencies were installed and not just
    // the application skeleton.
    QVERIFY(QFileInfo::exists(app + QStringLiteral("/vendor/tortel/tortel/src/Core.php")));
    QVERIFY(Read(app + QStringLiteral("/README.md")).contains("4.1.0"));
    QSettings stored(box.configFile(), QSettings::NativeFormat);
    QCOMPARE(stored.value(QStringLiteral("Plugins/Tortel")).toString(), QStringLiteral("Tortel4"));

    const QJsonObject config = ReadConfig(app + QStringLiteral("/config/app.php"));
    const QJsonObject first = config.value(QStringLiteral("default")).toObject();
    QCOMPARE(first.value("host").toString(), db.host());
    // QJsonValue::toString gives an empty text for a number, so this also requires the port to be
    // written as a string in the configuration.
    QCOMPARE(first.value("port").toString(), QString::number(db.port()));
    QCOMPARE(first.value("username").toString(), user);
    QCOMPARE(first.value("password").toString(), password);
    QCOMPARE(first.value("database").toString(), QStringLiteral("blog"));
    QCOMPARE(config.value("salt").toString().size(), 64);
    {
        // Logging in as the typed user shows that the account and the database were really
        // created. The connection object has to be gone before removeDatabase, which otherwise
        // warns that the connection is still in use, hence the inner scope.
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("tortel-program-check"));
        check.setHostName(db.host());
        check.setPort(db.port());
        check.setUserName(user);
        check.setPassword(password);
        check.setDatabaseName(QStringLiteral("blog"));
        QVERIFY2(check.open(), qPrintable(check.lastError().text()));
        check.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tortel-program-check"));
    // The fragment stops before the backslash, which a settings file may write doubled, so an
    // escaped copy of the password would be found as well.
    QVERIFY(!Read(box.configFile()).contains("p'w"));
    QVERIFY(!Read(projectFile).contains("p'w"));

    // "Create MVC" wrote into the application's src and opened the files, in order.
    const QStringList written{app + QStringLiteral("/src/Controller/PostsController.php"),
                              app + QStringLiteral("/src/Model/Post.php"),
                              app + QStringLiteral("/src/Template/Posts/index.ctp"),
                              app + QStringLiteral("/src/Template/Posts/view.ctp")};
    for (const QString &file : written)
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    const QStringList documents = textsOf(run.probe.value(QStringLiteral("documents")));
    // Only the last four documents are compared, so anything opened earlier does not matter, but
    // the order of these four does.
    QCOMPARE(documents.mid(documents.size() - written.size()), written);
}

QTEST_GUILESS_MAIN(tst_TortelCreateProgram)
#include "tst_tortelcreateprogram.moc"
