// Panora's and Cometel's function tooltips in the real program on the test's display,
// with the probe: with the plug-in switched on, the mouse resting on a library function
// in a JavaScript file (nextTick of "Vue.nextTick(f)", call of "Meteor.call(n)") shows
// the function's tooltip from the data the plug-in ships; switched off, it shows none.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_JsTipProgram : public QObject
{
    Q_OBJECT

private slots:
    void mouseRestingOnAFunction_data();
    void mouseRestingOnAFunction();
};

void tst_JsTipProgram::mouseRestingOnAFunction_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("script");
    // Where the mouse rests: (column, line).
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("setting");
    // The tooltip's text as shown; empty: none is shown.
    QTest::addColumn<QString>("shown");

    // Panora's data names the function and describes nothing: the title, then the empty
    // description's line breaks.
    QTest::newRow("Panora on") << "libPanora.so"
                               << "Panora" << QByteArray("var a = 1;\nVue.nextTick(f);\n")
                               << QPoint(6, 1) << "active"
                               << "nextTick()\n\n\n";
    QTest::newRow("Panora off") << "libPanora.so"
                                << "Panora" << QByteArray("var a = 1;\nVue.nextTick(f);\n")
                                << QPoint(6, 1) << "none"
                                << "";
    // The call with its parameters, then each parameter with its type and its empty
    // description.
    QTest::newRow("Cometel on") << "libCometel.so"
                                << "Cometel" << QByteArray("var a = 1;\nMeteor.call(n);\n")
                                << QPoint(8, 1) << "active"
                                << "call(name, args)\n\nArguments\nname string \nargs any[] ";
    QTest::newRow("Cometel off") << "libCometel.so"
                                 << "Cometel" << QByteArray("var a = 1;\nMeteor.call(n);\n")
                                 << QPoint(8, 1) << "none"
                                 << "";
}

void tst_JsTipProgram::mouseRestingOnAFunction()
{
    QFETCH(QString, library);
    QFETCH(QString, key);
    QFETCH(QByteArray, script);
    QFETCH(QPoint, at);
    QFETCH(QString, setting);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("app.js"));
    QVERIFY(writeAll(file, script));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/")
                              + library));
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/") + key, setting);
    }
    // Off, the rest lasts as long as a tooltip takes to show when on.
    const QJsonArray steps{
        open(file, QStringLiteral("js")),
        step(QStringLiteral("hover"),
             {{QStringLiteral("doc"), QStringLiteral("js")},
              {QStringLiteral("line"), at.y()},
              {QStringLiteral("column"), at.x()},
              {QStringLiteral("untilTip"), true},
              {QStringLiteral("ms"), shown.isEmpty() ? 2500 : 10000}}),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QJsonObject rested = resultAt(run, 1);
    QVERIFY(rested.value(QStringLiteral("moveSeen")).toBool());
    QStringList texts;
    for (const QJsonValue &tip : rested.value(QStringLiteral("tips")).toArray())
        texts << tip.toObject().value(QStringLiteral("text")).toString();
    QCOMPARE(texts, shown.isEmpty() ? QStringList() : QStringList{shown});
    QCOMPARE(messageTexts(run), QStringList());
}

QTEST_GUILESS_MAIN(tst_JsTipProgram)
#include "tst_jstipprogram.moc"
