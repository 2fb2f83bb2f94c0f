// What start-up leaves for later (help indexes, the "Index" bar's rows, catalogues, the
// symbol index) must not show: Dynamic Help, the help "Index" bar, completion, the
// project's symbol index and Go to Declaration asked the moment the main window is up
// answer exactly what they answer once the program has settled.
#include "App/tests/ProbeRun.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Puts the same questions to two separate runs, one straight after the start and one after a
// pause, and compares the answers. The settled run is the reference, and fixed expectations guard
// against both being wrong alike.
class tst_StartupAnswers : public QObject
{
    Q_OBJECT

private slots:
    void answersRightAfterTheWindowShows();
};

namespace {

// The questions, asked from the first step the probe runs after the start (or after
// settleMs more).
QJsonArray Questions(const QString &php, const QString &project, int settleMs)
{
    QJsonArray steps;
    // The pause is a step of its own and moves every later result up by one; Ask makes up for that
    // with its variable "first".
    if (settleMs > 0)
        steps.append(waitMs(settleMs));
    const QJsonArray asked{
        open(php, QStringLiteral("a")),
        step(
            QStringLiteral("type"),
            {{QStringLiteral("doc"), QStringLiteral("a")}, {QStringLiteral("keys"), QJsonArray()}}),
        setCaret(QStringLiteral("a"), 3, 7),
        step(QStringLiteral("helpBar"),
             {{QStringLiteral("expect"), QStringLiteral("strlen : PHP")},
              {QStringLiteral("ms"), 20000}}),
        step(QStringLiteral("helpIndex"), {{QStringLiteral("ms"), 20000}}),
        setCaret(QStringLiteral("a"), 4, 0),
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("a")},
              {QStringLiteral("keys"), QJsonArray{"s", "t", "r", "_", "Ctrl+Space"}},
              {QStringLiteral("until"), QStringLiteral("list")},
              {QStringLiteral("ms"), 20000}}),
        step(QStringLiteral("complete"),
             {{QStringLiteral("doc"), QStringLiteral("a")},
              {QStringLiteral("keys"), QJsonArray{"Escape"}},
              {QStringLiteral("until"), QStringLiteral("noList")}}),
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
        step(QStringLiteral("waitReady")),
        step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("class")}}),
        step(QStringLiteral("symbols"), {{QStringLiteral("kind"), QStringLiteral("function")}}),
        step(QStringLiteral("goToDeclaration"),
             {{QStringLiteral("name"), QStringLiteral("Base")},
              {QStringLiteral("kind"), QStringLiteral("class")}}),
        step(QStringLiteral("helpIndex"),
             {{QStringLiteral("type"), QStringLiteral("array_ma")}, {QStringLiteral("rows"), 3}}),
    };
    // Appended one by one, because appending the array itself would nest it as a single step.
    for (const QJsonValue &item : asked)
        steps.append(item);
    return steps;
}

// What one run answered, kept as plain values so that two runs can be compared field by field.
struct SAnswers
{
    QStringList topics;
    int indexRows = 0;
    QStringList completions;
    QStringList classes;
    QStringList functions;
    QString declaredIn;
    QJsonArray declaredAt;
    QStringList firstIndexRows;
    QString lookedFor;
};

// Does one complete run in a sandbox of its own, so the second run cannot profit from anything the
// first one stored there. Returns false after printing a reason; answers may then be partly filled
// and must not be used.
bool Ask(const QString &php, const QString &site, int settleMs, SAnswers &answers)
{
    AppSandbox box;
    if (!box.isValid())
        return false;
    const QString project = site + QStringLiteral("/site.tepprj");
    writeAll(project,
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project "
             "name=\"site\">\n<settings/>\n</project>\n");
    // The program has not run in this box yet, so the folder for its settings may not exist.
    QDir().mkpath(QFileInfo(box.configFile()).path());
    {
        // The inner block ends the life of this object before the program starts; its destructor
        // writes the value to the file.
        QSettings stored(box.configFile(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("Variables/project_extensions"), QStringLiteral("*.php;"));
    }
    const QJsonArray steps = Questions(php, project, settleMs);
    const SRun run = runSteps(box, steps, {QStringLiteral("No")}, {}, {}, onTestDisplay());
    if (!run.ok) {
        qWarning("%s", run.stderrText.right(3000).constData());
        return false;
    }
    // Number of steps in front of the questions: 1 with a pause, 0 without, so "first + 3" is the
    // help topics in both runs.
    const int first = settleMs > 0 ? 1 : 0;
    for (int i = first; i < steps.size(); ++i) {
        // A step can fail while the run as a whole succeeds. Without this check its missing values
        // would be read as empty strings and zeros.
        if (resultAt(run, i).contains(QStringLiteral("error"))) {
            qWarning("step %d: %s",
                     i,
                     qPrintable(resultAt(run, i).value(QStringLiteral("error")).toString()));
            return false;
        }
    }
    answers.topics = strings(resultAt(run, first + 3).value(QStringLiteral("topics")));
    answers.indexRows = resultAt(run, first + 4).value(QStringLiteral("count")).toInt();
    answers.completions = strings(resultAt(run, first + 6).value(QStringLiteral("entries")));
    // Checked before the symbols are taken, since lists read from an unfinished index would differ
    // for reasons of timing alone.
    if (!resultAt(run, first + 9).value(QStringLiteral("ready")).toBool()) {
        qWarning("the project's symbol index never became ready");
        return false;
    }
    answers.classes = strings(resultAt(run, first + 10).value(QStringLiteral("names")));
    answers.functions = strings(resultAt(run, first + 11).value(QStringLiteral("names")));
    answers.declaredIn = resultAt(run, first + 12).value(QStringLiteral("active")).toString();
    answers.declaredAt = resultAt(run, first + 12).value(QStringLiteral("caret")).toArray();
    answers.firstIndexRows = strings(resultAt(run, first + 13).value(QStringLiteral("rows")));
    answers.lookedFor = resultAt(run, first + 13).value(QStringLiteral("current")).toString();
    return true;
}

} // namespace

void tst_StartupAnswers::answersRightAfterTheWindowShows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("site"));
    const QString php = site + QStringLiteral("/a.php");
    QVERIFY(writeAll(
        php, "<?php\nclass Shop extends Base {}\nfunction helper() {}\necho strlen('abc');\n\n"));
    // Base lives in this file while Shop extends it in the other, so the class list and Go to
    // Declaration need the index of the whole project, not just the open document.
    QVERIFY(
        writeAll(site + QStringLiteral("/b.php"), "<?php\nclass Base {}\nfunction other() {}\n"));

    SAnswers early;
    QVERIFY(Ask(php, site, 0, early));
    SAnswers settled;
    // Four seconds for the work put off at start-up to finish. A shorter pause could make both
    // runs equally early, and the comparison would lose its meaning.
    QVERIFY(Ask(php, site, 4000, settled));

    // The fixed checks stand beside the comparisons because two empty answers would also be equal.
    QVERIFY2(early.topics.contains(QStringLiteral("strlen : PHP")),
             qPrintable(early.topics.join(QLatin1Char(','))));
    QCOMPARE(early.topics, settled.topics);
    // A lower bound and not an exact number, so the help files may grow; it still catches an index
    // that is empty or only begun.
    QVERIFY(early.indexRows > 1000);
    QCOMPARE(early.indexRows, settled.indexRows);
    // The PHP catalogue's functions, all of them.
    for (const char *name : {"str_replace", "str_repeat", "str_pad"})
        QVERIFY2(early.completions.contains(QLatin1String(name)),
                 qPrintable(early.completions.join(QLatin1Char(','))));
    QCOMPARE(early.completions, settled.completions);
    // Base comes first although Shop is in a.php, and a class with a parent shows it after a
    // colon.
    QCOMPARE(early.classes, (QStringList{QStringLiteral("Base"), QStringLiteral("Shop : Base")}));
    QCOMPARE(early.functions, (QStringList{QStringLiteral("helper"), QStringLiteral("other")}));
    QCOMPARE(early.classes, settled.classes);
    QCOMPARE(early.functions, settled.functions);
    // Go to Declaration finds the class in the other file.
    QVERIFY2(early.declaredIn.endsWith(QStringLiteral("/b.php")), qPrintable(early.declaredIn));
    // b.php declares Base on its second line, which is 1 when counted from 0.
    QCOMPARE(early.declaredAt.at(1).toInt(), 1);
    QCOMPARE(early.declaredIn, settled.declaredIn);
    QCOMPARE(early.declaredAt, settled.declaredAt);
    // The "Index" bar's rows, made when it is first read, and its "Look for" field.
    QCOMPARE(early.firstIndexRows.size(), 3);
    QCOMPARE(early.firstIndexRows, settled.firstIndexRows);
    // The last step typed only "array_ma"; the field must then show the full entry it led to.
    QCOMPARE(early.lookedFor, QStringLiteral("array_map : PHP"));
    QCOMPARE(early.lookedFor, settled.lookedFor);
}

// No display is needed in this process, as the program under test runs in one of its own.
QTEST_GUILESS_MAIN(tst_StartupAnswers)
#include "tst_startupanswers.moc"
