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

const QString kDoc = QStringLiteral("doc");

// Runs the program in a sandbox with the four plug-ins, those in on switched on, over a
// file of that name and content opened as kDoc (steps 0 and 1), then the steps, then a
// save when saved is given, which gets the file's bytes. False, with a warning, when the
// run fails or the probe did not do every step.
bool Run(const QStringList &on,
         const QString &name,
         const QByteArray &content,
         const QJsonArray &more,
         SRun &run,
         QByteArray *saved = nullptr)
{
    QTemporaryDir dir;
    AppSandbox box;
    const QString path = dir.filePath(name);
    if (!dir.isValid() || !writeAll(path, content) || !Install(box, on)) {
        qWarning("no sandbox");
        return false;
    }
    QJsonArray steps{open(path, kDoc), waitMs(300)};
    for (const QJsonValue &step : more)
        steps.append(step);
    if (saved)
        steps.append(onDoc(QStringLiteral("save"), kDoc));
    run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    if (!run.ok || run.results.size() != steps.size()) {
        qWarning("%s", run.stderrText.right(3000).constData());
        return false;
    }
    QFile file(path);
    if (saved && file.open(QIODevice::ReadOnly))
        *saved = file.readAll();
    return messageTexts(run).isEmpty();
}

// The entries of the list a step showed.
QStringList Listed(const SRun &run, int index)
{
    return textsOf(resultAt(run, index).value(QStringLiteral("entries")));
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
    const QJsonArray steps{
        setLine(kDoc, 0, QStringLiteral("React")), // 2
        setCaret(kDoc, 0, 5),
        completeStep(kDoc, {QStringLiteral(".")}, QStringLiteral("list")), // 4
        completeStep(kDoc,
                     {QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("e")},
                     QStringLiteral("list"),
                     QStringLiteral("useState")), // 5
        setLine(kDoc, 2, QStringLiteral("var c = a ")),
        setCaret(kDoc, 2, 10),
        completeStep(kDoc, {QStringLiteral("<")}), // 8
        setLine(kDoc, 3, QStringLiteral("var d = x ")),
        setCaret(kDoc, 3, 10),
        completeStep(kDoc, {QStringLiteral("/")}), // 11
    };
    SRun run;
    QByteArray saved;
    QVERIFY(Run({QStringLiteral("Kinetra")},
                QStringLiteral("app.js"),
                "\nvar a = 1, b = 2, x = 4;\n\n\n",
                steps,
                run,
                &saved));
    for (const char *name : {"useState", "Component", "createElement"})
        QVERIFY2(Listed(run, 4).contains(QLatin1String(name)), qPrintable(name + Dump(run, 4)));
    QVERIFY2(resultAt(run, 5).value(QStringLiteral("chosen")).toBool(), qPrintable(Dump(run, 5)));
    for (int step : {8, 11})
        QVERIFY2(!resultAt(run, step).value(QStringLiteral("listVisible")).toBool(),
                 qPrintable(Dump(run, step)));
    QCOMPARE(saved,
             QByteArray("React.useState()\nvar a = 1, b = 2, x = 4;\nvar c = a <\nvar d = x /\n"));
}

void tst_JsFrameworkCompletionProgram::glowenAndSpinal()
{
    const QJsonArray steps{
        setLine(kDoc, 0, QStringLiteral("Ember")), // 2
        setCaret(kDoc, 0, 5),
        completeStep(kDoc, {QStringLiteral(".")}, QStringLiteral("list")), // 4
        completeStep(kDoc, {QStringLiteral("Escape")}, QStringLiteral("noList")),
        setLine(kDoc, 1, QStringLiteral("Backbone")), // 6
        setCaret(kDoc, 1, 8),
        completeStep(kDoc, {QStringLiteral(".")}, QStringLiteral("list")), // 8
        completeStep(kDoc, {QStringLiteral("Escape")}, QStringLiteral("noList")),
    };
    SRun run;
    QVERIFY(Run({QStringLiteral("Glowen"), QStringLiteral("Spinal")},
                QStringLiteral("app.js"),
                "\n\n",
                steps,
                run));
    QVERIFY2(Listed(run, 4).contains(QStringLiteral("Component")), qPrintable(Dump(run, 4)));
    QVERIFY2(Listed(run, 8).contains(QStringLiteral("Model")), qPrintable(Dump(run, 8)));
}

void tst_JsFrameworkCompletionProgram::facetry()
{
    const QJsonArray steps{
        setLine(kDoc, 1, QStringLiteral("r")), // 2
        setCaret(kDoc, 1, 1),
        completeStep(kDoc, {QStringLiteral(".")}, QStringLiteral("list")), // 4
        completeStep(kDoc,
                     {QStringLiteral("n"), QStringLiteral("a"), QStringLiteral("v")},
                     QStringLiteral("list"),
                     QStringLiteral("navigate")), // 5
    };
    SRun run;
    QByteArray saved;
    QVERIFY(Run({QStringLiteral("Facetry")},
                QStringLiteral("app.ts"),
                "let r: Router;\n\n",
                steps,
                run,
                &saved));
    QVERIFY2(Listed(run, 4).contains(QStringLiteral("navigate")), qPrintable(Dump(run, 4)));
    QCOMPARE(saved, QByteArray("let r: Router;\nr.navigate()\n"));
}

void tst_JsFrameworkCompletionProgram::allOff()
{
    const QJsonArray steps{
        setLine(kDoc, 0, QStringLiteral("React")), // 2
        setCaret(kDoc, 0, 5),
        completeStep(kDoc, {QStringLiteral(".")}), // 4
    };
    SRun run;
    QVERIFY(Run({}, QStringLiteral("app.js"), "\n", steps, run));
    for (const char *name : {"useState", "Component", "createElement"})
        QVERIFY2(!Listed(run, 4).contains(QLatin1String(name)), qPrintable(name + Dump(run, 4)));
}

QTEST_GUILESS_MAIN(tst_JsFrameworkCompletionProgram)
#include "tst_jsframeworkcompletionprogram.moc"
