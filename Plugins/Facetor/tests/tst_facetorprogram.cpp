// The Facetor plug-in in the real program on the test's display, stored on: typing
// "angular." in a script lists the framework's static functions, and typing
// "{{ price | " in a page lists its filters, of which "currency" is chosen into the text.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "PluginLib/JavaScript/tests/JsProgramSteps.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Drives the real program through lists of scripted steps and checks what they report. Both tests
// write small files into a temporary directory, install the plug-in into a sandbox with a given
// stored state, hand a JSON array of steps to runSteps and read the results by position. The
// number given to resultAt is therefore a step's place in the array, and a step put in or taken
// out shifts the ones after it. One test checks list entries and the edited text, the other runs
// once with the plug-in on and once with it off.
class tst_FacetorProgram : public QObject
{
    Q_OBJECT

private slots:
    void completion();
    void tooltips_data();
    void tooltips();
};

void tst_FacetorProgram::completion()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    const QString page = dir.filePath(QStringLiteral("index.html"));
    QVERIFY(writeAll(script, "var x = 1;\n\n"));
    QVERIFY(writeAll(page, "<html>\n<body>\n<p></p>\n</body>\n</html>\n"));
    AppSandbox box;
    QVERIFY(InstallJsPlugin(
        box, QStringLiteral("libFacetor.so"), QStringLiteral("Facetor"), QStringLiteral("active")));
    const QJsonArray steps{
        open(script, QStringLiteral("s")),   // 0
        setCaret(QStringLiteral("s"), 1, 0), // 1
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("s")}, // 2
              {QStringLiteral("keys"), typingKeys(QStringLiteral("angular."))},
              {QStringLiteral("until"), QStringLiteral("list")}}),
        step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Escape")}}), // 3
        open(page, QStringLiteral("p")),                                                    // 4
        setCaret(QStringLiteral("p"), 2, 3),                                                // 5
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("p")}, // 6
              {QStringLiteral("keys"), typingKeys(QStringLiteral("{{ price | "))},
              {QStringLiteral("until"), QStringLiteral("list")},
              {QStringLiteral("choose"), QStringLiteral("currency")}}),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    // Comes before any result is read; on failure the last 3000 characters of the error output
    // become the message.
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QStringList statics = textsOf(resultAt(run, 2).value(QStringLiteral("entries")));
    for (const char *name : {"module", "copy", "forEach"})
        QVERIFY2(statics.contains(QLatin1String(name)), qPrintable(statics.join(QLatin1Char(' '))));
    const QJsonObject filters = resultAt(run, 6);
    const QStringList names = textsOf(filters.value(QStringLiteral("entries")));
    for (const char *name : {"currency", "date"})
        QVERIFY2(names.contains(QLatin1String(name)), qPrintable(names.join(QLatin1Char(' '))));
    // ng-click is a directive, so its presence would mean the list after the bar was not narrowed
    // to filters.
    QVERIFY2(!names.contains(QStringLiteral("ng-click")), qPrintable(names.join(QLatin1Char(' '))));
    // The whole page is compared, which also shows that choosing an entry adds no closing braces
    // and leaves the text around the caret as it was.
    QCOMPARE(filters.value(QStringLiteral("text")).toString(),
             QStringLiteral("<html>\n<body>\n<p>{{ price | currency</p>\n</body>\n</html>\n"));
    QVERIFY2(run.messages.isEmpty(), qPrintable(messageTexts(run).join('\n')));
}

void tst_FacetorProgram::tooltips_data()
{
    // This value goes to InstallJsPlugin as it stands, while the second column only selects which
    // outcome the test expects.
    QTest::addColumn<QString>("stored"); // "Plugins"/"Facetor"
    QTest::addColumn<bool>("on");

    QTest::newRow("on") << QStringLiteral("active") << true;
    QTest::newRow("off") << QStringLiteral("none") << false;
}

// Typing "angular.module(" in a script: the caret after "(" stands on no word, so the
// layer asks again at the end of module, and the keyboard gets the description; so does
// the mouse resting on module. With the plug-in off neither.
void tst_FacetorProgram::tooltips()
{
    QFETCH(QString, stored);
    QFETCH(bool, on);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    QVERIFY(writeAll(script, "var x = 1;\n\n"));
    AppSandbox box;
    QVERIFY(
        InstallJsPlugin(box, QStringLiteral("libFacetor.so"), QStringLiteral("Facetor"), stored));
    const QString s = QStringLiteral("s");
    const QJsonArray steps{
        open(script, s),   // 0
        waitMs(500),       // 1
        setCaret(s, 1, 0), // 2
        step(QStringLiteral("tipKeys"),
             {{QStringLiteral("doc"), s},
              {QStringLiteral("keys"), typingKeys(QStringLiteral("angular.module("))},
              {QStringLiteral("ms"), 800}}), // 3
        step(QStringLiteral("tip")),         // 4
        step(QStringLiteral("tipKeys"),
             {{QStringLiteral("doc"), s},
              {QStringLiteral("keys"), QJsonArray{QStringLiteral("Escape")}}}), // 5
        step(QStringLiteral("hover"),
             {{QStringLiteral("doc"), s},
              {QStringLiteral("line"), 1},
              {QStringLiteral("column"), 10},
              {QStringLiteral("ms"), 2500},
              {QStringLiteral("untilTip"), true}}), // 6
    };
    const SRun run = runSteps(box, steps, {QStringLiteral("No")}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    // All seven steps must have reported. A result without "tips" reads as an empty array, which
    // the off row would take for success.
    QCOMPARE(run.results.size(), steps.size());
    const QJsonArray typed = resultAt(run, 4).value(QStringLiteral("tips")).toArray();
    // Also guards the at(0) below, since a failed QCOMPARE leaves the function.
    QCOMPARE(typed.size(), on ? 1 : 0);
    if (on) {
        const QString text = typed.at(0).toObject().value(QStringLiteral("text")).toString();
        QVERIFY2(text.contains(QStringLiteral("angular.module() - function")), qPrintable(text));
    }
    const QJsonArray tips = resultAt(run, 6).value(QStringLiteral("tips")).toArray();
    if (on) {
        QCOMPARE(tips.size(), 1);
        const QString text = tips.at(0).toObject().value(QStringLiteral("text")).toString();
        QVERIFY2(text.contains(QStringLiteral("angular.module() - function")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Usage")), qPrintable(text));
    } else {
        QCOMPARE(tips.size(), 0);
    }
}

// The test process needs no GUI application of its own, as the windows belong to the program it
// runs. The moc include has to follow because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_FacetorProgram)
#include "tst_facetorprogram.moc"
