// Function tooltips of Kinetra, Spinal and Facetry in the real program on the test's
// display, each plug-in switched on by its stored state, with the data it ships (Spinal's
// holds no "extend": "Backbone.Model.fetch(" stands for it): typing a
// call to the framework shows the framework's record of the function; typing on inside
// the call keeps it; switched off, no tooltip shows.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Rows come in pairs, on and off, that differ only in the stored state and the expected text. The
// data function supplies them, and the test function runs the program once for each row in a
// sandbox of its own. It sends one list of steps and afterwards reads the tooltips out of the
// results by step index, so the numbering of the steps ties the two halves together.
class tst_JsFrameworkTipsProgram : public QObject
{
    Q_OBJECT

private slots:
    void typingACall_data();
    void typingACall();
};

void tst_JsFrameworkTipsProgram::typingACall_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("script");
    // Written on line 1, then typed after it; then more typed, after which the tooltip
    // still shows.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("more");
    // Stored as it stands under "Plugins/" and the key: "active" in the rows that expect a
    // tooltip, "none" in the others.
    QTest::addColumn<QString>("setting");
    // The tooltip's text holds it; empty: no tooltip shows.
    QTest::addColumn<QString>("shown");

    // The name is put in whole and only the bracket is typed, so that single key has to bring up
    // the tooltip.
    QTest::newRow("Kinetra on") << "libKinetra.so"
                                << "Kinetra"
                                << "js" << QByteArray("var a = 1;\n\n") << "React.useState"
                                << "("
                                << ""
                                << "active"
                                << "useState";
    QTest::newRow("Kinetra off") << "libKinetra.so"
                                 << "Kinetra"
                                 << "js" << QByteArray("var a = 1;\n\n") << "React.useState"
                                 << "("
                                 << ""
                                 << "none"
                                 << "";
    QTest::newRow("Spinal on") << "libSpinal.so"
                               << "Spinal"
                               << "js" << QByteArray("var a = 1;\n\n") << "Backbone.Model.fetch"
                               << "("
                               << ""
                               << "active"
                               << "fetch";
    QTest::newRow("Spinal off") << "libSpinal.so"
                                << "Spinal"
                                << "js" << QByteArray("var a = 1;\n\n") << "Backbone.Model.fetch"
                                << "("
                                << ""
                                << "none"
                                << "";
    QTest::newRow("Facetry on") << "libFacetry.so"
                                << "Facetry"
                                << "ts" << QByteArray("let r: Router;\n\n") << ""
                                << "r.navigate("
                                << "a, "
                                << "active"
                                << "navigate";
    QTest::newRow("Facetry off") << "libFacetry.so"
                                 << "Facetry"
                                 << "ts" << QByteArray("let r: Router;\n\n") << ""
                                 << "r.navigate("
                                 << "a, "
                                 << "none"
                                 << "";
}

void tst_JsFrameworkTipsProgram::typingACall()
{
    QFETCH(QString, library);
    QFETCH(QString, key);
    QFETCH(QString, extension);
    QFETCH(QByteArray, script);
    QFETCH(QString, written);
    QFETCH(QString, typed);
    QFETCH(QString, more);
    QFETCH(QString, setting);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("app.") + extension);
    QVERIFY(writeAll(file, script));
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/")
                              + library));
    {
        // The inner scope matters: QSettings writes its pending changes at the latest when it is
        // destroyed, so the state is in the file before the program starts.
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/") + key, setting);
    }
    const QString s = QStringLiteral("s");
    QJsonArray steps{
        open(file, s),                       // 0
        waitMs(500),                         // 1
        setLine(s, 1, written),              // 2
        setCaret(s, 1, int(written.size())), // 3
        step(QStringLiteral("tipKeys"),
             {{QStringLiteral("doc"), s},
              {QStringLiteral("keys"), typingKeys(typed)},
              {QStringLiteral("ms"), 1500}}), // 4
        step(QStringLiteral("tip")),          // 5
    };
    // Only the Facetry rows get steps 6 and 7; the other runs end with step 5.
    if (!more.isEmpty()) {
        steps.append(step(QStringLiteral("tipKeys"),
                          {{QStringLiteral("doc"), s},
                           {QStringLiteral("keys"), typingKeys(more)},
                           {QStringLiteral("ms"), 1500}})); // 6
        steps.append(step(QStringLiteral("tip")));          // 7
    }
    const SRun run = runSteps(box, steps, {QStringLiteral("No")}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    // Checked before any result is read by index, since a run cut short would have fewer results
    // than steps.
    QCOMPARE(run.results.size(), steps.size());
    for (int at : more.isEmpty() ? QList<int>{5} : QList<int>{5, 7}) {
        const QJsonArray tips = resultAt(run, at).value(QStringLiteral("tips")).toArray();
        // Goes on instead of returning, so "Facetry off" is checked after the further typing too.
        if (shown.isEmpty()) {
            QCOMPARE(tips.size(), 0);
            continue;
        }
        // Exactly one tooltip: a second one beside the right one fails as well, and the message
        // then shows the step's whole answer.
        QVERIFY2(
            tips.size() == 1,
            qPrintable(QString::fromUtf8(QJsonDocument(resultAt(run, at)).toJson()).left(3000)));
        const QString text = tips.at(0).toObject().value(QStringLiteral("text")).toString();
        QVERIFY2(text.contains(shown), qPrintable(text));
    }
}

QTEST_GUILESS_MAIN(tst_JsFrameworkTipsProgram)
#include "tst_jsframeworktipsprogram.moc"
