// Panora's download wizard in the real program on the test's display: with a project
// open that has a "js" folder, "Plug&ins" > "Panora" > "Download Framework" opens the
// wizard with that folder, Finish fetches the library from a local HTTPS server with a
// throw-away CA (trusted through the probe), and "vue.js" there holds the served bytes.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Lib/tests/TestHttpsServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_JsDownloadProgram : public QObject
{
    Q_OBJECT

private slots:
    void panoraIntoTheProjectsJsFolder();
};

void tst_JsDownloadProgram::panoraIntoTheProjectsJsFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestHttps::CHttpsServer https;
    QVERIFY2(https.Start(), qPrintable(https.Error()));
    const QByteArray library
        = QByteArray("/* panora 2.6.14 */\r\n\0\xff\xfe", 25) + QByteArray(70000, 'v') + "\n";
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/panora/vue-2.6.14.js"), library));
    QVERIFY(https.Serve(QStringLiteral("/download/frameworks2/frameworks.xml"),
                        "<?xml version=\"1.0\"?>\n<root>\n  <panora ver=\"2.6.14\" "
                        "link=\"panora/vue-2.6.14.js\"/>\n</root>\n"));

    const QString site = dir.filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkpath(site + QStringLiteral("/js")));
    const QString project = site + QStringLiteral("/site.tepprj");
    QVERIFY(writeAll(project,
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project "
                     "name=\"site\">\n<settings/>\n</project>\n"));

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/libPanora.so")));
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Network/DownloadServer"), https.Url(QStringLiteral("/")));
    }
    QProcessEnvironment env = onTestDisplay();
    env.insert(QString::fromLatin1(TestHttps::CHttpsServer::ProbeCaVariable()), https.CaFile());

    const QJsonObject wizard{{QStringLiteral("button"), QStringLiteral("finish")},
                             {QStringLiteral("closeIfOpen"), true}};
    const QJsonArray script{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
        step(QStringLiteral("menu"),
             {{QStringLiteral("path"), QStringLiteral("Plug&ins/Panora/Download Framework")}}),
    };
    const SRun run
        = runSteps(box, script, {}, {{QStringLiteral("dialogs"), QJsonArray{wizard}}}, {}, env);
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QVERIFY2(resultAt(run, 1).value(QStringLiteral("found")).toBool(), "no Download Framework");

    const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
    QCOMPARE(dialogs.size(), 1);
    const QJsonObject shown = dialogs.at(0).toObject();
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("CWizardDlg"));
    QCOMPARE(shown.value(QStringLiteral("fields"))
                 .toObject()
                 .value(QStringLiteral("loaddir"))
                 .toString(),
             site + QStringLiteral("/js"));
    QVERIFY(shown.value(QStringLiteral("finishPressed")).toBool());
    QVERIFY2(!shown.value(QStringLiteral("stayedOpen")).toBool(),
             qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(messageTexts(run), QStringList());

    QCOMPARE(readAll(site + QStringLiteral("/js/vue.js")), library);
    QCOMPARE(QDir(site + QStringLiteral("/js"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("vue.js")});
    QVERIFY(
        https.Requests().contains(QStringLiteral("/download/frameworks2/panora/vue-2.6.14.js")));
}

QTEST_GUILESS_MAIN(tst_JsDownloadProgram)
#include "tst_jsdownloadprogram.moc"
