// Find next with a regular expression that takes minutes on a long line, in the real
// program under a display: the window answers throughout, "Sto&p" is enabled and ends the
// search, "&Close" ends it too, and the time limit of the settings ends it with a message;
// an ordinary search afterwards finds what it always found.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

namespace {

// The work of "(a+)\1+b" grows with the cube of the run of letters: minutes here.
const char kPattern[] = "(a+)\\1+b";

QByteArray LongLine()
{
    return "x\n" + QByteArray(50000, 'a') + "\nlast aaab\n";
}

QJsonObject keys(const QString &sequence)
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), sequence}});
}

QJsonObject dialog(const QJsonObject &what = {})
{
    return step(QStringLiteral("findDialog"), what);
}

QJsonObject click(const QString &button)
{
    return dialog({{QStringLiteral("click"), button}});
}

// The button start pressed (Find next unless named); afterMs later the state of the
// dialog, a little later "then" clicked.
QJsonObject whileSearching(int afterMs, const QString &then, const QString &start = QStringLiteral("&Find next"))
{
    return step(QStringLiteral("pingsWhile"),
                {{QStringLiteral("start"), click(start)},
                 {QStringLiteral("then"),
                  QJsonArray{QJsonObject{{QStringLiteral("afterMs"), afterMs}, {QStringLiteral("step"), dialog()}},
                             QJsonObject{{QStringLiteral("afterMs"), afterMs + 300},
                                         {QStringLiteral("step"), then.isEmpty() ? dialog() : click(then)}}}},
                 {QStringLiteral("ms"), 120000}});
}

// The long line opened in the sandbox's program, the caret at its start, the find dialog
// open with the expression typed (steps 0 to 3), then more.
QJsonArray OnTheLongLine(AppSandbox &box, const QJsonArray &more, const QJsonObject &options = {})
{
    const QString work = QDir::cleanPath(box.appDir() + QStringLiteral("/../work"));
    box.writeFile(QStringLiteral("work/long.txt"), LongLine());
    QJsonObject typed{{QStringLiteral("type"), QString::fromLatin1(kPattern)},
                      {QStringLiteral("check"), QJsonArray{QStringLiteral("Use regular expressions")}}};
    for (auto it = options.begin(); it != options.end(); ++it)
        typed[it.key()] = it.value();
    QJsonArray steps{open(work + QStringLiteral("/long.txt"), QStringLiteral("long")),
                     setCaret(QStringLiteral("long"), 0, 0), keys(QStringLiteral("Ctrl+F")), dialog(typed)};
    for (const QJsonValue &next : more)
        steps.append(next);
    return steps;
}

bool ButtonEnabled(const QJsonObject &result, const QString &button)
{
    return result.value(QStringLiteral("dialog"))
        .toObject()
        .value(QStringLiteral("buttons"))
        .toObject()
        .value(button)
        .toObject()
        .value(QStringLiteral("enabled"))
        .toBool();
}

// The longest time the window did not answer, generously bounded: the fault held it for
// minutes.
void CheckAnswered(const QJsonObject &watched)
{
    QVERIFY(watched.value(QStringLiteral("ended")).toBool());
    QVERIFY2(watched.value(QStringLiteral("longestMs")).toDouble() < 2000,
             qPrintable(QString::number(watched.value(QStringLiteral("longestMs")).toDouble())));
    QVERIFY(watched.value(QStringLiteral("ticks")).toInt() >= 10);
}

} // namespace

class tst_FindAnswers : public QObject
{
    Q_OBJECT

private slots:
    void stopAndCloseEndTheSearch();
    void timeLimitEndsTheSearch();
    void findAllInTheDocumentStops();
    void replaceStops();
};

void tst_FindAnswers::stopAndCloseEndTheSearch()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QJsonArray steps = OnTheLongLine(box, {
        // 4: stopped.
        whileSearching(1500, QStringLiteral("Sto&p")),
        dialog(),
        // 6: closed.
        whileSearching(1500, QStringLiteral("&Close")),
        // 8: an ordinary expression finds its hit as before.
        keys(QStringLiteral("Ctrl+F")),
        dialog({{QStringLiteral("type"), QStringLiteral("last a+b")}, {QStringLiteral("click"), QStringLiteral("&Find next")}}),
    });
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());
    QVERIFY(ButtonEnabled(resultAt(run, 3), QStringLiteral("&Find next")));
    QVERIFY(!ButtonEnabled(resultAt(run, 3), QStringLiteral("Sto&p")));

    for (int at : {4, 6}) {
        const QJsonObject watched = resultAt(run, at);
        CheckAnswered(watched);
        const QJsonArray then = watched.value(QStringLiteral("then")).toArray();
        QCOMPARE(then.size(), 2);
        // Still searching after a second and a half, with Stop enabled and Find next waiting.
        const QJsonObject during = then.at(0).toObject();
        QVERIFY(during.value(QStringLiteral("startRunning")).toBool());
        QVERIFY(ButtonEnabled(during, QStringLiteral("Sto&p")));
        QVERIFY(!ButtonEnabled(during, QStringLiteral("&Find next")));
        QVERIFY(then.at(1).toObject().value(QStringLiteral("startRunning")).toBool());
        // The click ended the search: the start step returned well within the watch.
        const double returned =
            watched.value(QStringLiteral("start")).toObject().value(QStringLiteral("returnedMs")).toDouble();
        QVERIFY2(returned >= then.at(1).toObject().value(QStringLiteral("atMs")).toDouble(),
                 qPrintable(QString::number(returned)));
    }
    // After Stop: the buttons as before, the selection where it was (the "x" the dialog took
    // as its first find text), no message.
    const QJsonObject after = resultAt(run, 5);
    QVERIFY(ButtonEnabled(after, QStringLiteral("&Find next")));
    QVERIFY(!ButtonEnabled(after, QStringLiteral("Sto&p")));
    QCOMPARE(after.value(QStringLiteral("anchor")).toArray(), (QJsonArray{0, 0}));
    QCOMPARE(after.value(QStringLiteral("caret")).toArray(), (QJsonArray{1, 0}));
    // After Close: the dialog is gone.
    const QJsonObject closed = resultAt(run, 6).value(QStringLiteral("then")).toArray().at(1).toObject();
    QVERIFY(!closed.value(QStringLiteral("dialog")).toObject().value(QStringLiteral("visible")).toBool());
    QVERIFY2(messageTexts(run).isEmpty(), qPrintable(messageTexts(run).join(QLatin1Char('\n'))));

    const QJsonObject found = resultAt(run, 8);
    QVERIFY2(found.value(QStringLiteral("caret")).toArray() == (QJsonArray{9, 2}), QJsonDocument(found).toJson().constData());
    QCOMPARE(found.value(QStringLiteral("anchor")).toArray(), (QJsonArray{0, 2}));
    QCOMPARE(found.value(QStringLiteral("caret")).toArray(), (QJsonArray{9, 2}));
}

void tst_FindAnswers::timeLimitEndsTheSearch()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    {
        QDir().mkpath(QFileInfo(box.configFile()).path());
        QSettings stored(box.configFile(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("FindReplace/MatchTimeLimitMs"), 1000);
    }
    const QJsonArray steps = OnTheLongLine(box, {
        step(QStringLiteral("pingsWhile"), {{QStringLiteral("start"), click(QStringLiteral("&Find next"))},
                                            {QStringLiteral("ms"), 120000}}),
        dialog(),
    });
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    CheckAnswered(resultAt(run, 4));
    const QStringList messages = messageTexts(run);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("The search in ")), qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(QStringLiteral("was stopped after 1000 ms")), qPrintable(messages.first()));
    QVERIFY(ButtonEnabled(resultAt(run, 5), QStringLiteral("&Find next")));
    QVERIFY(!ButtonEnabled(resultAt(run, 5), QStringLiteral("Sto&p")));
}

// Find all in the current document: "Sto&p" ends it in the middle of the expression's work.
void tst_FindAnswers::findAllInTheDocumentStops()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QJsonArray steps = OnTheLongLine(box, {
        whileSearching(1500, QStringLiteral("Sto&p"), QStringLiteral("Find &All")),
        dialog({{QStringLiteral("wait"), true}}),
    }, {{QStringLiteral("radio"), QStringLiteral("Current &document")}});
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    CheckAnswered(resultAt(run, 4));
    const QJsonObject during = resultAt(run, 4).value(QStringLiteral("then")).toArray().at(0).toObject();
    QVERIFY(ButtonEnabled(during, QStringLiteral("Sto&p")));
    QStringList lines;
    for (const QJsonValue &line : resultAt(run, 5).value(QStringLiteral("lines")).toArray())
        lines << line.toString();
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("Find all \"(a+)\\1+b\"")), qPrintable(lines.at(0)));
    // The text the stop ended in is not counted as searched.
    QCOMPARE(lines.at(1), QStringLiteral("Total found: 0    Matching files: 0    Total files searched: 0"));
    QCOMPARE(lines.at(2), QStringLiteral("Find was stopped in progress."));
    QVERIFY(!ButtonEnabled(resultAt(run, 5), QStringLiteral("Sto&p")));
}

// Replace looks for the hit it replaces with the same expression: Stop ends that too, and
// nothing is replaced.
void tst_FindAnswers::replaceStops()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QJsonArray steps = OnTheLongLine(box, {
        whileSearching(1500, QStringLiteral("Sto&p"), QStringLiteral("R&eplace")),
        dialog(),
        step(QStringLiteral("text"), {{QStringLiteral("doc"), QStringLiteral("long")}}),
    }, {{QStringLiteral("tab"), 1}, {QStringLiteral("replaceType"), QStringLiteral("Z")}});
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.constData());
    CheckAnswered(resultAt(run, 4));
    const QJsonObject during = resultAt(run, 4).value(QStringLiteral("then")).toArray().at(0).toObject();
    QVERIFY(during.value(QStringLiteral("startRunning")).toBool());
    QVERIFY(ButtonEnabled(during, QStringLiteral("Sto&p")));
    QVERIFY(!ButtonEnabled(during, QStringLiteral("R&eplace")));
    QVERIFY(ButtonEnabled(resultAt(run, 5), QStringLiteral("R&eplace")));
    QVERIFY(!ButtonEnabled(resultAt(run, 5), QStringLiteral("Sto&p")));
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("text")).toString(), QString::fromLatin1(LongLine()));
    QVERIFY2(messageTexts(run).isEmpty(), qPrintable(messageTexts(run).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_FindAnswers)
#include "tst_findanswers.moc"
