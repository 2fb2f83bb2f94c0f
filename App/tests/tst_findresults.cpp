// Find all and replace all in the real program: the "Search Result" bar's lines, going
// to a hit, and replace all in an open document taken back by one undo.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the step that asks the program for a find all; the other builders here make further steps
// in the same form, a JSON object whose "op" names the action. As the tests below show, flag 2
// matches case and 0x20 goes into subfolders. Scope 0 is the current document, 2 the selection, 3
// the folder in lookIn and 4 the project; 1 reaches open documents that are not active. The keys
// and numbers must match what the program's side of the tests reads.
QJsonObject findAll(const QString &find, int flags, int scope, const QString &lookIn = QString(),
                    const QString &masks = QString())
{
    return QJsonObject{{QStringLiteral("op"), QStringLiteral("findAll")},
                       {QStringLiteral("find"), find},
                       {QStringLiteral("flags"), flags},
                       {QStringLiteral("scope"), scope},
                       {QStringLiteral("lookIn"), lookIn},
                       {QStringLiteral("masks"), masks}};
}

// Starts from a find all step, so both requests carry the same keys, then overwrites "op" and adds
// the replacement. lookIn and masks stay empty, which suits the scopes used here: the current
// document and the selection.
QJsonObject replaceAll(const QString &find, const QString &replace, int flags, int scope)
{
    QJsonObject step = findAll(find, flags, scope);
    step[QStringLiteral("op")] = QStringLiteral("replaceAll");
    step[QStringLiteral("replace")] = replace;
    return step;
}

// Carries no position: the search goes on from the caret of the active document, so tests place
// the caret first with setCaret.
QJsonObject findNext(const QString &find, bool backwards = false, int flags = 0)
{
    return QJsonObject{{QStringLiteral("op"), QStringLiteral("findNext")},
                       {QStringLiteral("find"), find},
                       {QStringLiteral("flags"), flags},
                       {QStringLiteral("backwards"), backwards}};
}

QJsonObject goToResult(int line)
{
    return QJsonObject{{QStringLiteral("op"), QStringLiteral("goToResult")}, {QStringLiteral("line"), line}};
}

// A folder search in *.php files whose result is read differently from findAll's: instead of all
// "lines" it gives "lineCount", the "first" and "last" lines, the line counts seen on the way and
// the longest gap. This keeps a result of 100,000 lines small enough to hand back.
QJsonObject findAllLive(const QString &find, int flags, const QString &lookIn)
{
    QJsonObject step = findAll(find, flags, 3, lookIn, QStringLiteral("*.php"));
    step[QStringLiteral("op")] = QStringLiteral("findAllLive");
    return step;
}

// A missing or non-array value gives an empty list. Callers then read it with value(i), which
// yields an empty string past the end, so a step that went wrong shows as a failed comparison and
// not as an index out of range.
QStringList stringsOf(const QJsonValue &value)
{
    QStringList lines;
    for (const QJsonValue &line : value.toArray())
        lines.append(line.toString());
    return lines;
}

// A folder of 130 files of 1,000 lines, each line with one "needle": 130,000 hits.
QString makeManyHits(const QTemporaryDir &dir)
{
    // Returns a null string on failure, because QVERIFY can't be used in a function that returns a
    // value; callers check isEmpty(). The 130,000 hits matter to the tests: they exceed the limit
    // of 100,000 and are the full count when no limit is set.
    const QString root = dir.path() + QStringLiteral("/many");
    QDir().mkpath(root);
    QByteArray text;
    for (int line = 0; line < 1000; ++line)
        text += "  $value = needle($line" + QByteArray::number(line) + ");\n";
    for (int f = 0; f < 130; ++f) {
        QFile file(QStringLiteral("%1/f%2.php").arg(root).arg(f));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return QString();
    }
    return root;
}

QStringList linesOf(const QJsonObject &result)
{
    QStringList lines;
    for (const QJsonValue &line : result.value(QStringLiteral("lines")).toArray())
        lines.append(line.toString());
    return lines;
}

// Column first, then line, both counted from 0, as the program reports carets. setCaret takes them
// the other way round, line before column, and the output lines count lines from 1.
QJsonArray point(int column, int line)
{
    return QJsonArray{column, line};
}

} // namespace

// Each test writes its files into a temporary folder, hands a list of steps to runSteps and then
// checks the results. resultAt(run, i) belongs to the i-th step counted from 0, so inserting or
// removing a step shifts the indexes used below it. Steps of one run share the program's state: a
// search, a selection or an undo works on what the steps before it left. Tests that need settings,
// or a second run on the same stored data, make an AppSandbox and pass it to runSteps.
class tst_FindResults : public QObject
{
    Q_OBJECT

private slots:
    void findAllListsHitsAndGoesToThem();
    void hitsOfFoldersOpenTheirFile();
    void hitsFollowEditsOfTheirDocument();
    void projectScopeSearchesTheActiveFileFirst();
    void lastRequestOutlivesTheProgram();
    void replaceAllInOpenDocumentIsOneUndo();
    void findNextWrapsAndTellsWhereItBegan();
    void replaceNextIsOneUndoPerHit();
    void selectionScopeSearchesTheSelectedPart();
    void replaceAllKeepsTheCaret_data();
    void replaceAllKeepsTheCaret();
    void currentDocumentIsTheActiveOne();
    void findAllStopsAtTheLimitAndTheWindowAnswers();
    void hitLimitIsASetting();
    void findAllOverBadInputKeepsTheWindowAnswering();

private:
    // Makes the parent folders first, so tests can name nested paths at once. The file is not
    // opened in text mode: line ends and NUL bytes reach the disk as given. A failing QVERIFY
    // marks the test as failed but returns just from this helper, not from the test that called
    // it.
    void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

void tst_FindResults::findAllStopsAtTheLimitAndTheWindowAnswers()
{
    QTemporaryDir dir;
    const QString root = makeManyHits(dir);
    QVERIFY(!root.isEmpty());
    const SRun run = runSteps(QJsonArray{findAllLive(QStringLiteral("needle"), 0x22, root), goToResult(100000)});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonObject found = resultAt(run, 0);
    QVERIFY(found.value(QStringLiteral("started")).toBool());
    // The header, 100,000 hits, the summary and the line that tells why the search ended.
    QCOMPARE(found.value(QStringLiteral("lineCount")).toInt(), 100003);
    const QStringList first = stringsOf(found.value(QStringLiteral("first")));
    QCOMPARE(first.value(0), QStringLiteral("Find all \"needle\", Match case, Subfolders, \"%1\", \"*.php\"").arg(root));
    // The folder decides the order of its files, so the test doesn't say which one comes first,
    // just that it is one of the f files.
    QVERIFY2(first.value(1).startsWith(root + QStringLiteral("/f")), qPrintable(first.value(1)));
    QVERIFY2(first.value(1).endsWith(QStringLiteral("(1):  $value = needle($line0);")), qPrintable(first.value(1)));
    const QStringList last = stringsOf(found.value(QStringLiteral("last")));
    QVERIFY2(last.value(0).endsWith(QStringLiteral("(1000):  $value = needle($line999);")), qPrintable(last.value(0)));
    // 100 files of 1,000 hits fill the limit exactly. The next file counts as searched although
    // none of its hits is listed, hence 101 against 100.
    QCOMPARE(last.value(1), QStringLiteral("Total found: 100000    Matching files: 100    Total files searched: 101"));
    QCOMPARE(last.value(2), QStringLiteral("Search stopped after 100000 hits"));
    // While the lines arrived the window served a timer's round trips, and showed lines
    // before the last ones had come.
    const QJsonArray seen = found.value(QStringLiteral("countsSeen")).toArray();
    bool midway = false;
    // A count of 1 would be the header alone and 100003 the finished list; a value in between
    // proves that hits were shown while the search still ran.
    for (const QJsonValue &count : seen)
        midway = midway || (count.toInt() > 1 && count.toInt() < 100003);
    QVERIFY2(midway, QJsonDocument(seen).toJson(QJsonDocument::Compact).constData());
    // The last hit listed still leads to its place: line 1000 of the 100th file.
    const QJsonObject went = resultAt(run, 1);
    // Column 11 follows two spaces, "$value" (6) and " = " (3). Which file is the 100th isn't
    // known beforehand, so the next check compares the active path with the last listed hit.
    QCOMPARE(went.value(QStringLiteral("caret")).toArray(), point(11, 999));
    QVERIFY(last.value(0).startsWith(went.value(QStringLiteral("active")).toString() + QStringLiteral("(1000):")));
}

void tst_FindResults::hitLimitIsASetting()
{
    QTemporaryDir dir;
    const QString root = makeManyHits(dir);
    QVERIFY(!root.isEmpty());
    AppSandbox box;
    QVERIFY(box.isValid());
    // Both rows use the same sandbox, the second value overwriting the first. A limit of 0 means
    // none: all 130,000 hits must come.
    for (const auto &row : {qMakePair(QStringLiteral("2500"), 2500), qMakePair(QStringLiteral("0"), 130000)}) {
        {
            // The inner block ends the life of the QSettings object, whose destructor writes the
            // file, before the program starts and reads it.
            QSettings stored(box.configFile(), QSettings::IniFormat);
            stored.setValue(QStringLiteral("FindReplace/MaxHits"), row.first);
        }
        const SRun run = runSteps(box, QJsonArray{findAllLive(QStringLiteral("needle"), 0x20, root)});
        QVERIFY2(run.ok, run.stderrText.constData());
        const QJsonObject found = resultAt(run, 0);
        const QStringList last = stringsOf(found.value(QStringLiteral("last")));
        const bool stopped = row.second < 130000;
        // Header and summary make two lines more than the hits, and a stopped search adds its
        // reason: 2503 lines for 2500, 130002 for 0.
        QCOMPARE(found.value(QStringLiteral("lineCount")).toInt(), row.second + (stopped ? 3 : 2));
        // "last" holds three lines. With the reason at the end the summary is at 1, otherwise at
        // 2. The spaces after the number are part of the check, so 2500 can't match the start of a
        // longer number.
        QVERIFY2(last.value(stopped ? 1 : 2).startsWith(QStringLiteral("Total found: %1    ").arg(row.second)),
                 qPrintable(last.join(QLatin1Char('\n'))));
        if (stopped)
            QCOMPARE(last.value(2), QStringLiteral("Search stopped after %1 hits").arg(row.second));
    }
}

void tst_FindResults::findAllListsHitsAndGoesToThem()
{
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.php");
    const QString b = dir.path() + QStringLiteral("/b.php");
    // The search text starts with "$", which with flags 0 is taken literally. b.php has "name"
    // without it and must give no hit.
    write(a, "<?php\n  echo $name;\n$x = 1; echo $name . $name;\n");
    write(b, "no hit here\nname\n");
    const SRun run = runSteps(QJsonArray{open(a, QStringLiteral("a")), open(b, QStringLiteral("b")),
                                         findAll(QStringLiteral("$name"), 0, 1), goToResult(3), goToResult(0),
                                         goToResult(2)});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonObject found = resultAt(run, 2);
    QVERIFY(found.value(QStringLiteral("started")).toBool());
    const QStringList lines = linesOf(found);
    // Header, three hits of a.php (two on one line), the summary.
    QVERIFY2(lines.size() >= 5, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.at(1), a + QStringLiteral("(2):  echo $name;"));
    QCOMPARE(lines.at(2), a + QStringLiteral("(3):$x = 1; echo $name . $name;"));
    QCOMPARE(lines.at(3), lines.at(2));
    QVERIFY(lines.join(QLatin1Char('\n')).count(b) == 0);

    // The second hit on line 3 (0-based 2) lies at column 21; b.php was active before.
    const QJsonObject second = resultAt(run, 3);
    QCOMPARE(second.value(QStringLiteral("active")).toString(), a);
    QCOMPARE(second.value(QStringLiteral("caret")).toArray(), point(21, 2));
    // Anchor and caret are equal: going to a hit puts the caret at its start and selects nothing.
    QCOMPARE(second.value(QStringLiteral("anchor")).toArray(), point(21, 2));
    // The header line has no hit: nothing moves.
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("caret")).toArray(), point(21, 2));
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("caret")).toArray(), point(13, 2));
}

void tst_FindResults::hitsOfFoldersOpenTheirFile()
{
    QTemporaryDir dir;
    const QString inner = dir.path() + QStringLiteral("/site/inc/lib.php");
    write(inner, "one\n\ttwo Needle\n");
    write(dir.path() + QStringLiteral("/site/skip.txt"), "Needle\n");
    // Flag 0x20 lets the search reach site/inc, and without flag 2 "needle" also finds "Needle".
    // The mask keeps skip.txt out.
    const SRun run = runSteps(QJsonArray{findAll(QStringLiteral("needle"), 0x20, 3, dir.path() + QStringLiteral("/site"),
                                                 QStringLiteral("*.php")),
                                         goToResult(1)});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QStringList lines = linesOf(resultAt(run, 0));
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.at(1), inner + QStringLiteral("(2):\ttwo Needle"));
    const QJsonObject went = resultAt(run, 1);
    QCOMPARE(went.value(QStringLiteral("active")).toString(), inner);
    // No step opened lib.php, so the jump itself did. The tab counts as one column: tab, "two" and
    // a space put the hit at 5.
    QCOMPARE(went.value(QStringLiteral("caret")).toArray(), point(5, 1));
}

void tst_FindResults::hitsFollowEditsOfTheirDocument()
{
    QTemporaryDir dir;
    const QString open1 = dir.path() + QStringLiteral("/site/open.php");
    const QString later = dir.path() + QStringLiteral("/site/later.php");
    write(open1, "a\n  key\n");
    write(later, "b\nkey\n");
    auto insert = [](const QString &doc, int line, const QString &text) {
        return QJsonObject{{QStringLiteral("op"), QStringLiteral("insert")}, {QStringLiteral("doc"), doc},
                           {QStringLiteral("line"), line}, {QStringLiteral("column"), 0},
                           {QStringLiteral("text"), text}};
    };
    // The folder walk gives the files in the order the folder lists them: a first run
    // tells on which output line each hit stands.
    const QJsonObject search = findAll(QStringLiteral("key"), 0, 3, dir.path() + QStringLiteral("/site"),
                                       QStringLiteral("*.php"));
    const SRun first = runSteps(QJsonArray{search});
    QVERIFY2(first.ok, first.stderrText.constData());
    const QStringList lines = linesOf(resultAt(first, 0));
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('\n'))));
    const int openLine = lines.indexOf(open1 + QStringLiteral("(2):  key"));
    const int laterLine = lines.indexOf(later + QStringLiteral("(2):key"));
    // indexOf gives -1 for a missing line and 0 would be the header, so both indexes must be above
    // 0.
    QVERIFY(openLine > 0 && laterLine > 0);

    // One document is open while the search runs, the other is opened after it, so hits must be
    // tracked in both cases. The edits come before the jumps; otherwise the caret would show the
    // old places.
    const SRun run = runSteps(QJsonArray{open(open1, QStringLiteral("o")), search,
                                         insert(QStringLiteral("o"), 0, QStringLiteral("x\ny\n")),
                                         open(later, QStringLiteral("l")),
                                         insert(QStringLiteral("l"), 1, QStringLiteral("zz")), goToResult(openLine),
                                         goToResult(laterLine)});
    QVERIFY2(run.ok, run.stderrText.constData());
    // The line numbers come from the first run and hold here just as long as both runs list the
    // same lines in the same order.
    QCOMPARE(linesOf(resultAt(run, 1)), lines);
    // Two lines inserted above the hit of the open document, two characters before the
    // hit of the document opened after the search.
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("active")).toString(), open1);
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("caret")).toArray(), point(2, 3));
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("active")).toString(), later);
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("caret")).toArray(), point(2, 1));
}

void tst_FindResults::projectScopeSearchesTheActiveFileFirst()
{
    QTemporaryDir dir;
    const QString site = dir.path() + QStringLiteral("/site");
    write(site + QStringLiteral("/a.php"), "hit a\n");
    write(site + QStringLiteral("/lib/x.php"), "hit x\n");
    write(site + QStringLiteral("/notes.txt"), "hit notes\n");
    write(dir.path() + QStringLiteral("/outside.php"), "hit outside\n");
    const QString file = site + QStringLiteral("/site.tepprj");
    write(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n</project>\n");
    AppSandbox box;
    QVERIFY(box.isValid());
    {
        // QSettings gets a folder that exists, and its block ends before the run so that the
        // values are on disk when the program reads them.
        QDir().mkpath(QFileInfo(box.configFile()).path());
        QSettings stored(box.configFile(), QSettings::IniFormat);
        // These masks decide which files belong to the project, so notes.txt is one of its three
        // files. The "*.php" of the search narrows them further.
        stored.setValue(QStringLiteral("Variables/project_extensions"), QStringLiteral("*.php;*.txt;"));
    }
    const SRun run = runSteps(box, QJsonArray{QJsonObject{{QStringLiteral("op"), QStringLiteral("project")},
                                                          {QStringLiteral("path"), file}},
                                              open(dir.path() + QStringLiteral("/outside.php"), QStringLiteral("o")),
                                              open(site + QStringLiteral("/a.php"), QStringLiteral("a")),
                                              findAll(QStringLiteral("hit"), 0, 4, QString(), QStringLiteral("*.php"))});
    QVERIFY2(run.ok, run.stderrText.constData());
    // Wraps the "files" array under the key "lines" so that linesOf can read it.
    const QStringList files = linesOf(QJsonObject{{QStringLiteral("lines"), resultAt(run, 0).value(QStringLiteral("files"))}});
    QVERIFY2(files.size() == 3, qPrintable(files.join(QLatin1Char('|'))));
    const QStringList lines = linesOf(resultAt(run, 3));
    QVERIFY2(lines.size() == 4, qPrintable(lines.join(QLatin1Char('\n'))));
    // The active file first; the mask leaves the notes out; the open file outside the
    // project is not searched.
    QCOMPARE(files.first(), site + QStringLiteral("/lib/x.php"));
    QCOMPARE(lines.at(1), site + QStringLiteral("/a.php(1):hit a"));
    QCOMPARE(lines.at(2), site + QStringLiteral("/lib/x.php(1):hit x"));
}

void tst_FindResults::lastRequestOutlivesTheProgram()
{
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.php");
    write(a, "needle\n");
    AppSandbox box;
    QVERIFY(box.isValid());
    // The menu command ends the program in the ordinary way. It has to be the last step, since
    // nothing can run after it.
    const QJsonObject exit = menuCommand(QStringLiteral("File"), QStringLiteral("E&xit"));
    const SRun first = runSteps(box, QJsonArray{open(a, QStringLiteral("a")),
                                                findAll(QStringLiteral("needle"), 2, 1), exit});
    QVERIFY2(first.ok, first.stderrText.constData());
    // Opens the settings anew on each call, so it sees what the latest run wrote. It compares the
    // end of the key, whatever group stands before it, and gives an empty string if there is none.
    auto stored = [&box](const QString &name) {
        QSettings settings(box.configFile(), QSettings::IniFormat);
        for (const QString &key : settings.allKeys()) {
            if (key.endsWith(QStringLiteral("FindReplace/") + name))
                return settings.value(key).toString();
        }
        return QString();
    };
    auto findFile = [&box] {
        QFile file(box.userDataDir() + QStringLiteral("/find.xml"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Scope 1 and flags 2 of the search, stored as text.
    QCOMPARE(stored(QStringLiteral("FindWhere")), QStringLiteral("1"));
    QCOMPARE(stored(QStringLiteral("FindOptions")), QStringLiteral("2"));
    QVERIFY2(findFile().contains("needle"), findFile().constData());
    // A run without a search reads the request back and writes it out again.
    const SRun second = runSteps(box, QJsonArray{exit});
    QVERIFY2(second.ok, second.stderrText.constData());
    QVERIFY2(findFile().contains("needle"), findFile().constData());
    QCOMPARE(stored(QStringLiteral("FindWhere")), QStringLiteral("1"));
}

void tst_FindResults::replaceAllInOpenDocumentIsOneUndo()
{
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.php");
    // Mixed line ends on purpose. The document gives its text with "\n" alone, while the file on
    // disk must keep its "\r\n", which shows that it was not rewritten.
    const QByteArray original = "cat dog\ncat\r\nbird cat\n";
    write(a, original);
    const SRun run = runSteps(QJsonArray{open(a, QStringLiteral("a")),
                                         replaceAll(QStringLiteral("cat"), QStringLiteral("lion"), 0, 0),
                                         onDoc(QStringLiteral("undo"), QStringLiteral("a"))});
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("replaced")).toInt(), 3);
    const QJsonObject undone = resultAt(run, 2);
    QCOMPARE(undone.value(QStringLiteral("text")).toString(), QStringLiteral("cat dog\ncat\nbird cat\n"));
    // Nothing is left to undo after one step, so the three replacements were a single one.
    QVERIFY(!undone.value(QStringLiteral("canUndo")).toBool());
    // The file itself is not written by a replace in an open document.
    QFile file(a);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), original);
}

void tst_FindResults::selectionScopeSearchesTheSelectedPart()
{
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.php");
    write(a, "cat 1\ncat 2\ncat 3\ncat cat 4\ncat 5\n");
    // From the start of line 3 to just after the second cat of line 4.
    QJsonObject select = onDoc(QStringLiteral("selectText"), QStringLiteral("a"));
    select[QStringLiteral("column")] = 0;
    select[QStringLiteral("line")] = 2;
    select[QStringLiteral("toColumn")] = 7;
    select[QStringLiteral("toLine")] = 3;
    // No step selects again between the search and the replacement, so find all must leave the
    // selection as it was.
    const SRun run = runSteps(QJsonArray{open(a, QStringLiteral("a")), select,
                                         findAll(QStringLiteral("cat"), 2, 2),
                                         replaceAll(QStringLiteral("cat"), QStringLiteral("lion"), 2, 2),
                                         onDoc(QStringLiteral("undo"), QStringLiteral("a"))});
    QVERIFY2(run.ok, run.stderrText.constData());
    // Hits of the part only, listed under the document on the document's lines.
    QCOMPARE(linesOf(resultAt(run, 2)),
             QStringList({QStringLiteral("Find all \"cat\", Match case, Selection"), a + QStringLiteral("(3):cat 3"),
                          a + QStringLiteral("(4):cat cat 4"), a + QStringLiteral("(4):cat cat 4"),
                          QStringLiteral("Total found: 3    Matching files: 1    Total files searched: 1")}));
    const QJsonObject replaced = resultAt(run, 3);
    QCOMPARE(replaced.value(QStringLiteral("replaced")).toInt(), 3);
    QCOMPARE(linesOf(replaced),
             QStringList({QStringLiteral("Replace all \"cat\", \"lion\", Match case, Selection"),
                          a + QStringLiteral("(3,0):lion 3"), a + QStringLiteral("(4,0):lion lion 4"),
                          a + QStringLiteral("(4,5):lion lion 4"),
                          QStringLiteral("Total replaced: 3    Matching files: 1    Total files searched: 1")}));
    // One undo step takes the whole replacement back.
    const QJsonObject undone = resultAt(run, 4);
    QCOMPARE(undone.value(QStringLiteral("text")).toString(), QStringLiteral("cat 1\ncat 2\ncat 3\ncat cat 4\ncat 5\n"));
    QVERIFY(!undone.value(QStringLiteral("canUndo")).toBool());
}

void tst_FindResults::findNextWrapsAndTellsWhereItBegan()
{
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.php");
    write(a, "a cat\nthe cat sat\n");
    // Result indexes: 2 to 4 are the three searches from the start, 6 the one after the caret
    // moved, 7 the absent word and 9 the backward search.
    const SRun run = runSteps(QJsonArray{open(a, QStringLiteral("a")), setCaret(QStringLiteral("a"), 0, 0),
                                         findNext(QStringLiteral("cat")), findNext(QStringLiteral("cat")),
                                         findNext(QStringLiteral("cat")),
                                         // Moving the caret starts a new search from there.
                                         setCaret(QStringLiteral("a"), 1, 8), findNext(QStringLiteral("cat")),
                                         findNext(QStringLiteral("dog")),
                                         setCaret(QStringLiteral("a"), 1, 12),
                                         findNext(QStringLiteral("cat"), true)});
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("anchor")).toArray(), point(2, 0));
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("caret")).toArray(), point(5, 0));
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("anchor")).toArray(), point(4, 1));
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("caret")).toArray(), point(7, 1));
    // Back at the first hit after wrapping: the search has come round.
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("anchor")).toArray(), point(4, 1));
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("anchor")).toArray(), point(2, 0));
    QCOMPARE(resultAt(run, 6).value(QStringLiteral("caret")).toArray(), point(5, 0));
    QCOMPARE(resultAt(run, 9).value(QStringLiteral("anchor")).toArray(), point(4, 1));
    // A hit found backward is selected the same way as a forward one, anchor at its start and
    // caret at its end.
    QCOMPARE(resultAt(run, 9).value(QStringLiteral("caret")).toArray(), point(7, 1));
    const QStringList messages = messageTexts(run);
    // Two messages in all: one for coming round at step 4, one for "dog". The wrap at step 6 and
    // the backward search must add none.
    QVERIFY2(messages.size() == 2, qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(messages.at(0), QStringLiteral("Initial point of the search has been reached."));
    QCOMPARE(messages.at(1), QStringLiteral("Specified text hasn't been found"));
}

void tst_FindResults::replaceNextIsOneUndoPerHit()
{
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.php");
    write(a, "x cat cat\n");
    // replaceNext takes the same keys as findNext plus the replacement. The findNext before it
    // selects the first hit, which is the one replaced.
    QJsonObject replace = findNext(QStringLiteral("cat"));
    replace[QStringLiteral("op")] = QStringLiteral("replaceNext");
    replace[QStringLiteral("replace")] = QStringLiteral("dog");
    const SRun run = runSteps(QJsonArray{open(a, QStringLiteral("a")), setCaret(QStringLiteral("a"), 0, 0),
                                         findNext(QStringLiteral("cat")), replace,
                                         onDoc(QStringLiteral("undo"), QStringLiteral("a"))});
    QVERIFY2(run.ok, run.stderrText.constData());
    // The replaced hit gives way to the next one, selected.
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("anchor")).toArray(), point(6, 0));
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("caret")).toArray(), point(9, 0));
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("text")).toString(), QStringLiteral("x cat cat\n"));
    QVERIFY(!resultAt(run, 4).value(QStringLiteral("canUndo")).toBool());
}

void tst_FindResults::replaceAllKeepsTheCaret_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonArray>("caret");
    // The caret stood at column 5 of line 2 ("cat 3").
    QTest::newRow("line as long: same place") << "cat" << "dog" << "dog 1\ndog 2\ndog 3\n" << point(5, 2);
    QTest::newRow("line shorter: its end") << "cat" << "c" << "c 1\nc 2\nc 3\n" << point(3, 2);
    // The search text spans a line end. Removing it from "cat 1\ncat 2\ncat 3\n" leaves "cat
    // 1\ncat ", whose last line has index 1 and 4 characters, so the caret goes to (4, 1).
    QTest::newRow("line gone: end of the text") << "2\ncat 3\n" << "" << "cat 1\ncat " << point(4, 1);
}

void tst_FindResults::replaceAllKeepsTheCaret()
{
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(QString, text);
    QFETCH(QJsonArray, caret);
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.php");
    write(a, "cat 1\ncat 2\ncat 3\n");
    const SRun run = runSteps(QJsonArray{open(a, QStringLiteral("a")), setCaret(QStringLiteral("a"), 2, 5),
                                         replaceAll(find, replace, 0, 0), step(QStringLiteral("activeCaret")),
                                         step(QStringLiteral("text"), {{QStringLiteral("doc"), QStringLiteral("a")}})});
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("text")).toString(), text);
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("caret")).toArray(), caret);
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("anchor")).toArray(), caret);
}

void tst_FindResults::currentDocumentIsTheActiveOne()
{
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.php");
    const QString b = dir.path() + QStringLiteral("/b.php");
    write(a, "hit in a\n");
    write(b, "hit in b\n");
    const SRun run = runSteps(QJsonArray{open(a, QStringLiteral("a")), open(b, QStringLiteral("b")),
                                         step(QStringLiteral("activate"), {{QStringLiteral("doc"), QStringLiteral("b")}}),
                                         findAll(QStringLiteral("hit"), 0, 0)});
    QVERIFY2(run.ok, run.stderrText.constData());
    // Both files hold "hit", so a search of the wrong document or of both would show in the lines
    // and in the count of files.
    QCOMPARE(linesOf(resultAt(run, 3)),
             QStringList({QStringLiteral("Find all \"hit\", Current Document"), b + QStringLiteral("(1):hit in b"),
                          QStringLiteral("Total found: 1    Matching files: 1    Total files searched: 1")}));
}

// A 50 MB file among small ones (left out: above the size limit), files of NUL bytes
// (binary: skipped), and lines of several megabytes, in UTF-8 and in windows-1251: the
// search runs on its own thread, and the window answers within 200 ms throughout.
void tst_FindResults::findAllOverBadInputKeepsTheWindowAnswering()
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/bad");
    for (int f = 0; f < 40; ++f)
        write(QStringLiteral("%1/small%2.php").arg(root).arg(f), "<?php\necho 'needle';\n");
    // The word at the end would make a 241st hit if the file were searched; nul-needle.php below
    // serves the same purpose for binary files.
    write(root + QStringLiteral("/big.php"), QByteArray(50 << 20, 'x') + "needle\n");
    write(root + QStringLiteral("/nul.php"), QByteArray(4 << 20, '\0'));
    write(root + QStringLiteral("/nul-needle.php"),
          QByteArray(1 << 20, '\0') + "needle" + QByteArray(1 << 20, '\0'));
    // Lines of 2 MB with 100 hits each; the second in Cyrillic of windows-1251 ("привет").
    write(root + QStringLiteral("/one-line.php"),
          "<?php " + ("needle " + QByteArray(20000, 'x')).repeated(100) + "\n");
    write(root + QStringLiteral("/one-line-1251.php"),
          "<?php "
              + (QByteArray("\xEF\xF0\xE8\xE2\xE5\xF2 ").repeated(3000) + "needle ").repeated(100)
              + "\n");
    const SRun run = runSteps(QJsonArray{findAllLive(QStringLiteral("needle"), 0x22, root)});
    QVERIFY2(run.ok, run.stderrText.constData());
    const QJsonObject found = resultAt(run, 0);
    QVERIFY(found.value(QStringLiteral("started")).toBool());
    const QStringList last = stringsOf(found.value(QStringLiteral("last")));
    QVERIFY2(last.join(QLatin1Char('\n'))
                 .contains(QStringLiteral("Total found: 240    Matching files: 42")),
             qPrintable(last.join(QLatin1Char('\n'))));
    const double longest = found.value(QStringLiteral("longestGap")).toDouble();
    qInfo("longest pause of the window %.0f ms, the search %.0f ms",
          longest,
          found.value(QStringLiteral("elapsedMs")).toDouble());
    QVERIFY2(longest < 200, qPrintable(QStringLiteral("longest pause %1 ms").arg(longest)));
}

// No GUI application is needed in this process: the windows belong to the program that runSteps
// starts.
QTEST_GUILESS_MAIN(tst_FindResults)
#include "tst_findresults.moc"
