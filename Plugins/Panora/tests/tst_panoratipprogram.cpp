// Panora's function tooltip in the real program on the test's display, with the probe:
// with the plug-in switched on, the mouse resting on nextTick of "Vue.nextTick(f)" in a
// JavaScript file shows the function's tooltip; switched off, it shows none.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "PluginLib/tests/CreatorTestHelpers.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_PanoraTipProgram : public QObject
{
    Q_OBJECT

private slots:
    void mouseRestingOnAFunction_data();
    void mouseRestingOnAFunction();
};

void tst_PanoraTipProgram::mouseRestingOnAFunction_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("shown");

    QTest::newRow("on") << "active" << true;
    QTest::newRow("off") << "none" << false;
}

void tst_PanoraTipProgram::mouseRestingOnAFunction()
{
    QFETCH(QString, setting);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    QVERIFY(CreatorTest::WriteFileAt(script, QByteArray("var a = 1;\nVue.nextTick(f);\n")));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/libPanora.so")));
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/Panora"), setting);
    }
    // Off, the rest lasts as long as a tooltip takes to show when on.
    const QJsonArray steps{
        open(script, QStringLiteral("js")),
        step(QStringLiteral("hover"),
             {{QStringLiteral("doc"), QStringLiteral("js")},
              {QStringLiteral("line"), 1},
              {QStringLiteral("column"), 6},
              {QStringLiteral("untilTip"), true},
              {QStringLiteral("ms"), shown ? 10000 : 2500}}),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QJsonObject rested = resultAt(run, 1);
    QVERIFY(rested.value(QStringLiteral("moveSeen")).toBool());
    QStringList texts;
    for (const QJsonValue &tip : rested.value(QStringLiteral("tips")).toArray())
        texts << tip.toObject().value(QStringLiteral("text")).toString();
    // The shipped data names the function and describes nothing: the title, then the
    // empty description's line breaks.
    if (shown)
        QCOMPARE(texts, QStringList{QStringLiteral("nextTick()\n\n\n")});
    else
        QCOMPARE(texts, QStringList());
    QCOMPARE(messageTexts(run), QStringList());
}

QTEST_GUILESS_MAIN(tst_PanoraTipProgram)
#include "tst_panoratipprogram.moc"
