// The download wizards in the real program on the test's display, from a local HTTPS
// server with a throw-away CA (trusted through the probe): with a project open that has
// a "js" folder, Panora's and Spinal's commands open the wizard with that folder and
// Finish fetches the file there; Kinetra's opens it with an empty field, the user types
// a folder, and Finish fetches React's four minimal files into it. Each file holds the
// served bytes.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Lib/tests/TestHttpsServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kFolder = QStringLiteral("/download/frameworks2/");

// Bytes a text conversion would change, different for every name, past one read buffer.
QByteArray Body(const QString &name)
{
    return "/* " + name.toUtf8() + " */\r\n" + QByteArray("\0\xff\xfe\r", 4)
           + QByteArray(70000, 'v') + name.toUtf8() + "\n";
}

} // namespace

class tst_JsDownloadProgram : public QObject
{
    Q_OBJECT

private slots:
    void panoraIntoTheProjectsJsFolder();
    void spinalIntoTheProjectsJsFolder();
    void kinetraIntoATypedFolder();

private:
    // The plug-in's command run from its menu path with the project open (when given),
    // the wizard answered; the served files (below the frameworks folder) are checked in
    // the folder under the names given, and nothing else is there.
    void Download(const QString &plugin,
                  const QString &menu,
                  const QString &list,
                  const QMap<QString, QString> &files,
                  bool project,
                  const QString &typed);
};

void tst_JsDownloadProgram::Download(const QString &plugin,
                                     const QString &menu,
                                     const QString &list,
                                     const QMap<QString, QString> &files,
                                     bool project,
                                     const QString &typed)
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestHttps::CHttpsServer https;
    QVERIFY2(https.Start(), qPrintable(https.Error()));
    for (auto it = files.begin(); it != files.end(); ++it)
        QVERIFY(https.Serve(kFolder + it.key(), Body(it.key())));
    QVERIFY(https.Serve(kFolder + QStringLiteral("frameworks.xml"),
                        "<?xml version=\"1.0\"?>\n<root>\n  " + list.toUtf8() + "\n</root>\n"));

    const QString site = dir.filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkpath(site + QStringLiteral("/js")));
    const QString projectFile = site + QStringLiteral("/site.tepprj");
    QVERIFY(writeAll(projectFile,
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project "
                     "name=\"site\">\n<settings/>\n</project>\n"));
    const QString folder = typed.isEmpty() ? site + QStringLiteral("/js") : dir.filePath(typed);

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/lib") + plugin + QStringLiteral(".so")));
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Network/DownloadServer"), https.Url(QStringLiteral("/")));
    }
    QProcessEnvironment env = onTestDisplay();
    env.insert(QString::fromLatin1(TestHttps::CHttpsServer::ProbeCaVariable()), https.CaFile());

    QJsonObject wizard{{QStringLiteral("button"), QStringLiteral("finish")},
                       {QStringLiteral("closeIfOpen"), true}};
    if (!typed.isEmpty())
        wizard[QStringLiteral("fields")] = QJsonObject{{QStringLiteral("loaddir"), folder}};
    QJsonArray script;
    if (project)
        script.append(step(QStringLiteral("project"), {{QStringLiteral("path"), projectFile}}));
    script.append(step(QStringLiteral("menu"), {{QStringLiteral("path"), menu}}));
    const SRun run
        = runSteps(box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{wizard}}}, {}, env);
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QVERIFY2(resultAt(run, script.size() - 1).value(QStringLiteral("found")).toBool(),
             qPrintable(menu));

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 1);
    const QJsonObject shown = dialogs.at(0).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    // What the field held when the wizard came up.
    QCOMPARE(shown.value(QStringLiteral("fields"))
                 .toObject()
                 .value(QStringLiteral("loaddir"))
                 .toString(),
             typed.isEmpty() ? folder : QString());
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(),
             qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());

    QStringList names;
    for (auto it = files.begin(); it != files.end(); ++it) {
        QCOMPARE(readAll(folder + QLatin1Char('/') + it.value()), Body(it.key()));
        QVERIFY(https.Requests().contains(kFolder + it.key()));
        names << it.value();
    }
    names.sort();
    QCOMPARE(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        names);
}

void tst_JsDownloadProgram::panoraIntoTheProjectsJsFolder()
{
    Download(QStringLiteral("Panora"),
             QStringLiteral("Plug&ins/Panora/Download Framework"),
             QStringLiteral("<panora ver=\"2.6.14\" link=\"panora/vue-2.6.14.js\"/>"),
             {{QStringLiteral("panora/vue-2.6.14.js"), QStringLiteral("vue.js")}},
             true,
             QString());
}

void tst_JsDownloadProgram::spinalIntoTheProjectsJsFolder()
{
    Download(QStringLiteral("Spinal"),
             QStringLiteral("Plug&ins/Spinal/Download Framework"),
             QStringLiteral("<spinal ver=\"1.6.0\" link=\"spinal/backbone-1.6.0-min.js\"/>"),
             {{QStringLiteral("spinal/backbone-1.6.0-min.js"), QStringLiteral("backbone-min.js")}},
             true,
             QString());
}

void tst_JsDownloadProgram::kinetraIntoATypedFolder()
{
    // The development files are listed too; only the ticked minimal ones come.
    Download(
        QStringLiteral("Kinetra"),
        QStringLiteral("Plug&ins/Kinetra/Download Library"),
        QStringLiteral("<react ver=\"18.3.1\" link=\"react/react.production.min.js\" "
                       "domlink=\"react/react-dom.production.min.js\" "
                       "serverlink=\"react/react-dom-server.browser.production.min.js\" "
                       "babellink=\"react/babel.min.js\" devlink=\"react/react.development.js\" "
                       "devdomlink=\"react/react-dom.development.js\" "
                       "devserverlink=\"react/react-dom-server.browser.development.js\" "
                       "devbabellink=\"react/babel.js\"/>"),
        {{QStringLiteral("react/react.production.min.js"),
          QStringLiteral("react.production.min.js")},
         {QStringLiteral("react/react-dom.production.min.js"),
          QStringLiteral("react-dom.production.min.js")},
         {QStringLiteral("react/react-dom-server.browser.production.min.js"),
          QStringLiteral("react-dom-server.browser.production.min.js")},
         {QStringLiteral("react/babel.min.js"), QStringLiteral("babel.min.js")}},
        false,
        QStringLiteral("vendor/react"));
}

QTEST_GUILESS_MAIN(tst_JsDownloadProgram)
#include "tst_jsdownloadprogram.moc"
