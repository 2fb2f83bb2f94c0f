// The JavaScript plug-ins read their data after the window shows, or when a document
// first takes their handlers: asked the moment the main window is up, with the script
// named on the command line, completion of "$('#x')." and the "Dynamic Help" bar on a
// Vue call answer exactly what they answer once the program has settled; a script
// opened by the first step does the same.

#include "App/tests/ProbeRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_JsStartupAnswers : public QObject
{
    Q_OBJECT

private slots:
    void answersRightAfterTheWindowShows_data();
    void answersRightAfterTheWindowShows();
};

namespace {

struct SAnswers
{
    QStringList members;
    QStringList topics;
    QStringList trace;
};

bool Ask(const QString &script, bool onCommandLine, int settleMs, SAnswers &answers)
{
    AppSandbox box;
    if (!box.isValid())
        return false;
    for (const char *plugin : {"libSelecta.so", "libPanora.so"}) {
        if (!box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/")
                               + QLatin1String(plugin)))
            return false;
    }
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/Panora"), QStringLiteral("active"));
    }
    const QString js = QStringLiteral("js");
    QJsonArray steps;
    if (settleMs > 0)
        steps.append(waitMs(settleMs));
    const int first = steps.size();
    // A script named on the command line is the first document: the probe's "open"
    // finds it and hands it the name.
    steps.append(open(script, js));
    steps.append(setCaret(js, 0, 0));
    steps.append(
        completeStep(js, textsOf(typingKeys(QStringLiteral("$('#x')."))), QStringLiteral("list")));
    steps.append(completeStep(js, {QStringLiteral("Escape")}, QStringLiteral("noList")));
    steps.append(setCaret(js, 1, 6)); // on "nextTick"
    steps.append(step(QStringLiteral("helpBar"),
                      {{QStringLiteral("expect"), QStringLiteral("Vue.nextTick : Panora")},
                       {QStringLiteral("ms"), 20000}}));
    const QStringList arguments = onCommandLine ? QStringList{script} : QStringList();
    const SRun run = runSteps(box, steps, {QStringLiteral("No")}, {}, arguments, onTestDisplay());
    if (!run.ok) {
        qWarning("%s", run.stderrText.right(3000).constData());
        return false;
    }
    const QJsonObject bar = resultAt(run, first + 5);
    if (!bar.value(QStringLiteral("found")).toBool()) {
        qWarning("%s", QJsonDocument(bar).toJson().constData());
        return false;
    }
    answers.topics = textsOf(bar.value(QStringLiteral("topics")));
    answers.members = textsOf(resultAt(run, first + 2).value(QStringLiteral("entries")));
    answers.trace = run.trace;
    return true;
}

} // namespace

void tst_JsStartupAnswers::answersRightAfterTheWindowShows_data()
{
    QTest::addColumn<bool>("onCommandLine");
    // The script named on the command line takes the handlers during start-up: the data
    // loads then; otherwise on the event loop's first turn, after the start.
    QTest::newRow("script on the command line") << true;
    QTest::newRow("script opened by the first step") << false;
}

void tst_JsStartupAnswers::answersRightAfterTheWindowShows()
{
    QFETCH(bool, onCommandLine);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("app.js"));
    QVERIFY(writeAll(script, "\nVue.nextTick(f);\n"));

    SAnswers early;
    QVERIFY(Ask(script, onCommandLine, 0, early));
    SAnswers settled;
    QVERIFY(Ask(script, onCommandLine, 3000, settled));

    // The library's methods, all of them, the moment the window is up.
    for (const char *name : {"addClass", "attr", "css", "each"})
        QVERIFY2(early.members.contains(QLatin1String(name)),
                 qPrintable(early.members.join(QLatin1Char(' '))));
    QCOMPARE(early.members, settled.members);
    QVERIFY(early.topics.contains(QStringLiteral("Vue.nextTick : Panora")));
    QCOMPARE(early.topics, settled.topics);

    // The data waited for the main window (or the document), not the other way round.
    const int built = traceIndex(early.trace, QStringLiteral("mainframe build"));
    const int loaded = traceIndex(early.trace, QStringLiteral("Selecta: data loaded"));
    const int started = traceIndex(early.trace, QStringLiteral("started"));
    QVERIFY2(built >= 0 && loaded > built && started > built,
             qPrintable(early.trace.join(QLatin1Char('|'))));
    QCOMPARE(loaded < started, onCommandLine);
    QCOMPARE(early.trace.count(QStringLiteral("Selecta: data loaded")), 1);
}

QTEST_GUILESS_MAIN(tst_JsStartupAnswers)
#include "tst_jsstartupanswers.moc"
