// Completion of Kinetra, Glowen, Spinal and Facetry in the real program on the test's
// display, each plug-in switched on by its stored state, with the data it ships: typing "."
// after the framework's name lists its members and choosing one writes it; Kinetra's "<"
// and "/" open no list; with the four off, "React." lists none of Kinetra's names.

#include "App/tests/ProbeRun.h"

#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *const kPlugins[][2] = {{"libKinetra.so", "Kinetra"},
                                   {"libGlowen.so", "Glowen"},
                                   {"libSpinal.so", "Spinal"},
                                   {"libFacetry.so", "Facetry"}};

// A sandbox with the four plug-ins, those named in on switched on.
bool Install(AppSandbox &box, const QStringList &on)
{
    if (!box.isValid())
        return false;
    for (const auto &plugin : kPlugins) {
        if (!box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/")
                               + QLatin1String(plugin[0])))
            return false;
    }
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    for (const auto &plugin : kPlugins) {
        const QString key = QLatin1String(plugin[1]);
        settings.setValue(QStringLiteral("Plugins/") + key,
                          on.contains(key) ? QStringLiteral("active") : QStringLiteral("none"));
    }
    return true;
}

QString Dump(const SRun &run, int index)
{
    return QString::fromUtf8(QJsonDocument(resultAt(run, index)).toJson());
}

} // namespace

class tst_JsFrameworkCompletionProgram : public QObject
{
    Q_OBJECT

private slots:
    void kinetra();
    void glowenAndSpinal();
    void facetry();
    void allOff();
};

void tst_JsFrameworkCompletionProgram::kinetra()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    QVERIFY(writeAll(script, "\nvar a = 1, b = 2, x = 4;\n\n\n"));
    AppSandbox box;
    QVERIFY(Install(box, {QStringLiteral("Kinetra")}));
    const QString js = QStringLiteral("js");
    const QJsonArray steps{
        open(script, js),                        // 0
        waitMs(300),                             // 1
        setLine(js, 0, QStringLiteral("React")), // 2
        setCaret(js, 0, 5),
        completeStep(js, {QStringLiteral(".")}, QStringLiteral("list")), // 4
        completeStep(js,
                     {QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("e")},
                     QStringLiteral("list"),
                     QStringLiteral("useState")), // 5
        setLine(js, 2, QStringLiteral("var c = a ")),
        setCaret(js, 2, 10),
        completeStep(js, {QStringLiteral("<")}), // 8
        setLine(js, 3, QStringLiteral("var d = x ")),
        setCaret(js, 3, 10),
        completeStep(js, {QStringLiteral("/")}), // 11
        onDoc(QStringLiteral("save"), js),       // 12
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QCOMPARE(run.results.size(), steps.size());
    const QStringList listed = textsOf(resultAt(run, 4).value(QStringLiteral("entries")));
    for (const char *name : {"useState", "Component", "createElement"})
        QVERIFY2(listed.contains(QLatin1String(name)), qPrintable(name + Dump(run, 4)));
    QVERIFY2(resultAt(run, 5).value(QStringLiteral("chosen")).toBool(), qPrintable(Dump(run, 5)));
    QVERIFY2(!resultAt(run, 8).value(QStringLiteral("listVisible")).toBool(),
             qPrintable(Dump(run, 8)));
    QVERIFY2(!resultAt(run, 11).value(QStringLiteral("listVisible")).toBool(),
             qPrintable(Dump(run, 11)));
    QFile saved(script);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(),
             QByteArray("React.useState()\nvar a = 1, b = 2, x = 4;\nvar c = a <\nvar d = x /\n"));
    QCOMPARE(messageTexts(run), QStringList());
}

void tst_JsFrameworkCompletionProgram::glowenAndSpinal()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    QVERIFY(writeAll(script, "\n\n"));
    AppSandbox box;
    QVERIFY(Install(box, {QStringLiteral("Glowen"), QStringLiteral("Spinal")}));
    const QString js = QStringLiteral("js");
    const QJsonArray steps{
        open(script, js),                        // 0
        waitMs(300),                             // 1
        setLine(js, 0, QStringLiteral("Ember")), // 2
        setCaret(js, 0, 5),
        completeStep(js, {QStringLiteral(".")}, QStringLiteral("list")), // 4
        completeStep(js, {QStringLiteral("Escape")}, QStringLiteral("noList")),
        setLine(js, 1, QStringLiteral("Backbone")), // 6
        setCaret(js, 1, 8),
        completeStep(js, {QStringLiteral(".")}, QStringLiteral("list")), // 8
        completeStep(js, {QStringLiteral("Escape")}, QStringLiteral("noList")),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QCOMPARE(run.results.size(), steps.size());
    QVERIFY2(textsOf(resultAt(run, 4).value(QStringLiteral("entries")))
                 .contains(QStringLiteral("Component")),
             qPrintable(Dump(run, 4)));
    QVERIFY2(textsOf(resultAt(run, 8).value(QStringLiteral("entries")))
                 .contains(QStringLiteral("Model")),
             qPrintable(Dump(run, 8)));
    QCOMPARE(messageTexts(run), QStringList());
}

void tst_JsFrameworkCompletionProgram::facetry()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.ts"));
    QVERIFY(writeAll(script, "let r: Router;\n\n"));
    AppSandbox box;
    QVERIFY(Install(box, {QStringLiteral("Facetry")}));
    const QString ts = QStringLiteral("ts");
    const QJsonArray steps{
        open(script, ts),                    // 0
        waitMs(300),                         // 1
        setLine(ts, 1, QStringLiteral("r")), // 2
        setCaret(ts, 1, 1),
        completeStep(ts, {QStringLiteral(".")}, QStringLiteral("list")), // 4
        completeStep(ts,
                     {QStringLiteral("n"), QStringLiteral("a"), QStringLiteral("v")},
                     QStringLiteral("list"),
                     QStringLiteral("navigate")), // 5
        onDoc(QStringLiteral("save"), ts),        // 6
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QCOMPARE(run.results.size(), steps.size());
    QVERIFY2(textsOf(resultAt(run, 4).value(QStringLiteral("entries")))
                 .contains(QStringLiteral("navigate")),
             qPrintable(Dump(run, 4)));
    QFile saved(script);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("let r: Router;\nr.navigate()\n"));
    QCOMPARE(messageTexts(run), QStringList());
}

void tst_JsFrameworkCompletionProgram::allOff()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    QVERIFY(writeAll(script, "\n"));
    AppSandbox box;
    QVERIFY(Install(box, {}));
    const QString js = QStringLiteral("js");
    const QJsonArray steps{
        open(script, js),                        // 0
        waitMs(300),                             // 1
        setLine(js, 0, QStringLiteral("React")), // 2
        setCaret(js, 0, 5),
        completeStep(js, {QStringLiteral(".")}), // 4
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QCOMPARE(run.results.size(), steps.size());
    const QStringList listed = textsOf(resultAt(run, 4).value(QStringLiteral("entries")));
    for (const char *name : {"useState", "Component", "createElement"})
        QVERIFY2(!listed.contains(QLatin1String(name)), qPrintable(name + Dump(run, 4)));
    QCOMPARE(messageTexts(run), QStringList());
}

QTEST_GUILESS_MAIN(tst_JsFrameworkCompletionProgram)
#include "tst_jsframeworkcompletionprogram.moc"
