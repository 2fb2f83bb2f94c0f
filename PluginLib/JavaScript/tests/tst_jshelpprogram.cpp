// The JavaScript library plug-ins and Twig in the real program on the test's display:
// with Panora switched on, the caret on a Vue call in a JavaScript file has the "Dynamic
// Help" bar list that call's topic from the index Panora ships; Twig's topics follow the
// caret inside Twig code of a .twig file.

#include "App/tests/ProbeRun.h"
#include "PluginLib/tests/CreatorTestHelpers.h"

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_JsHelpProgram : public QObject
{
    Q_OBJECT

private slots:
    void topicsAtTheCaret();
};

void tst_JsHelpProgram::topicsAtTheCaret()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    const QString page = dir.filePath(QStringLiteral("page.twig"));
    QVERIFY(CreatorTest::WriteFileAt(script, QByteArray("Vue.nextTick(f);\n")));
    QVERIFY(CreatorTest::WriteFileAt(page, QByteArray("<p>{{ title|upper }}</p>\n")));
    AppSandbox box;
    QVERIFY(box.isValid());
    for (const char *plugin :
         {"libSelecta.so", "libPanora.so", "libFacetor.so", "libCometel.so", "libTwig.so"})
        QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                                  + QStringLiteral("/Plugins/") + QLatin1String(plugin)));
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/Panora"), QStringLiteral("active"));
        settings.setValue(QStringLiteral("Plugins/Twig"), QStringLiteral("active"));
    }
    const QJsonArray steps{
        open(script, QStringLiteral("js")),   // 0
        setCaret(QStringLiteral("js"), 0, 6), // 1: on "nextTick"
        step(QStringLiteral("helpBar"),
             {{QStringLiteral("expect"), QStringLiteral("Vue.nextTick : Panora")},
              {QStringLiteral("ms"), 20000}}),   // 2
        open(page, QStringLiteral("twig")),      // 3
        setCaret(QStringLiteral("twig"), 0, 15), // 4: on "upper"
        step(QStringLiteral("helpBar"),
             {{QStringLiteral("expect"), QStringLiteral("upper filter : Twig")},
              {QStringLiteral("ms"), 20000}}), // 5
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    for (int index : {2, 5}) {
        const QJsonObject bar = resultAt(run, index);
        QVERIFY2(bar.value(QStringLiteral("found")).toBool(),
                 qPrintable(QJsonDocument(bar).toJson()));
    }
    QVERIFY(textsOf(resultAt(run, 2).value(QStringLiteral("topics")))
                .contains(QStringLiteral("Vue.nextTick : Panora")));
    QVERIFY(textsOf(resultAt(run, 5).value(QStringLiteral("topics")))
                .contains(QStringLiteral("upper filter : Twig")));
    QCOMPARE(messageTexts(run), QStringList());
}

QTEST_GUILESS_MAIN(tst_JsHelpProgram)
#include "tst_jshelpprogram.moc"
