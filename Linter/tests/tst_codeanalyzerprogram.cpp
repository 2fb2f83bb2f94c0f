// The code analyzer in the real program: an open PHP file with a syntax error is listed
// in the "Errors" bar about three seconds after it opened and its line is underlined;
// fixing it clears both; typing keeps delaying the check; closing a document removes its
// rows unless it is a project file.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char kBad[] = "<?php\n$a = 1\n$b = 2;\n";

QStringList Files(const QJsonObject &result)
{
    QStringList files;
    for (const QJsonValue &row : result.value(QStringLiteral("rows")).toArray())
        files << row.toArray().at(1).toString();
    return files;
}

QJsonObject Rows()
{
    return step(QStringLiteral("errorRows"), {});
}

// The rows once the bar holds that many (checks run on workers: a loaded machine is slower).
QJsonObject RowsOnce(int count)
{
    return step(QStringLiteral("errorRows"), {{QStringLiteral("until"), count}});
}

QJsonObject Underlines(const QString &doc)
{
    return step(QStringLiteral("underlines"), {{QStringLiteral("doc"), doc}});
}

QJsonObject Insert(const QString &doc, int line, int column, const QString &text)
{
    return step(QStringLiteral("insert"),
                {{QStringLiteral("doc"), doc},
                 {QStringLiteral("line"), line},
                 {QStringLiteral("column"), column},
                 {QStringLiteral("text"), text}});
}

QJsonObject DoCheck(int project)
{
    return step(QStringLiteral("doCheck"), {{QStringLiteral("project"), project}});
}

// The rows of the statement checker ("file - line", description); the interpreter's
// own rows (its messages begin with "PHP ") are left out.
QStringList CheckerRows(const QJsonObject &result)
{
    QStringList rows;
    for (const QJsonValue &row : result.value(QStringLiteral("rows")).toArray()) {
        const QJsonArray cells = row.toArray();
        if (!cells.at(2).toString().startsWith(QStringLiteral("PHP ")))
            rows << cells.at(1).toString() + QStringLiteral(": ") + cells.at(2).toString();
    }
    rows.sort();
    return rows;
}

} // namespace

class tst_codeanalyzerprogram : public QObject
{
    Q_OBJECT

private slots:
    void errorListedUnderlinedAndCleared()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.php"));
        const QString page = dir.filePath(QStringLiteral("page.tpl"));
        QVERIFY(writeAll(bad, kBad));
        QVERIFY(writeAll(page, kBad));
        AppSandbox box;
        QVERIFY(box.isValid());
        QJsonArray steps;
        steps << open(bad, QStringLiteral("a")) << open(page, QStringLiteral("t")) // 0, 1
              << waitShorterThan(1500) << Rows()                                   // 2, 3
              << waitMs(2500) << RowsOnce(1) << Underlines(QStringLiteral("a"))    // 4, 5, 6
              << setLine(QStringLiteral("a"), 1, QStringLiteral("$a = 1;"))        // 7
              << waitMs(4000) << RowsOnce(0)
              << Underlines(QStringLiteral("a")) // 8, 9, 10
              // Broken again, and typed into every second for five seconds.
              << setLine(QStringLiteral("a"), 1, QStringLiteral("$a = 1")); // 11
        for (int i = 0; i < 5; ++i)
            steps << waitMs(1000)
                  << Insert(QStringLiteral("a"), 3, 0, QStringLiteral(" "));     // 12 .. 21
        steps << Rows()                                                          // 22
              << waitMs(4000) << RowsOnce(1) << Underlines(QStringLiteral("a")); // 23, 24, 25
        const SRun run = runSteps(box, steps);
        QVERIFY2(run.ok, run.stderrText.constData());

        QVERIFY(resultAt(run, 3).value(QStringLiteral("found")).toBool());
        // Not checked yet right after opening; a sanitized program may take longer than
        // the check's delay to open the two documents.
        if (qEnvironmentVariableIsEmpty("TESSEL_SANITIZE"))
            QCOMPARE(Files(resultAt(run, 3)), QStringList());
        // Checked 3 s after opening; page.tpl is left out.
        const QJsonArray rows = resultAt(run, 5).value(QStringLiteral("rows")).toArray();
        QCOMPARE(Files(resultAt(run, 5)), QStringList{bad + QStringLiteral(" - 3")});
        QCOMPARE(rows.at(0).toArray().at(0).toString(), QStringLiteral("Error"));
        QVERIFY2(rows.at(0).toArray().at(2).toString().startsWith(
                     QStringLiteral("PHP Parse error:  syntax error, unexpected variable \"$b\"")),
                 qPrintable(rows.at(0).toArray().at(2).toString()));
        // The line the interpreter names is underlined, and nothing else.
        QCOMPARE(resultAt(run, 6).value(QStringLiteral("ranges")).toArray(),
                 (QJsonArray{QJsonArray{0, 2, 7, 2}}));

        QCOMPARE(Files(resultAt(run, 9)), QStringList());
        QCOMPARE(resultAt(run, 10).value(QStringLiteral("ranges")).toArray(), QJsonArray());

        // Typing kept the check from running; once it stopped, the error came back. A
        // sanitized program may take longer than the check's delay between two of the
        // probe's keystrokes, which is a pause in the typing.
        if (qEnvironmentVariableIsEmpty("TESSEL_SANITIZE"))
            QCOMPARE(Files(resultAt(run, 22)), QStringList());
        QCOMPARE(Files(resultAt(run, 24)), QStringList{bad + QStringLiteral(" - 3")});
        QCOMPARE(resultAt(run, 25).value(QStringLiteral("ranges")).toArray(),
                 (QJsonArray{QJsonArray{0, 2, 7, 2}}));

        // The unsaved text was linted from private copies, all removed.
        const QStringList left
            = QDir(box.userDataDir()).entryList({QStringLiteral("_te_ca*")}, QDir::Files);
        QCOMPARE(left, QStringList());
    }

    void commandsPreferencesAndGoingToTheError()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.php"));
        QVERIFY(writeAll(bad, kBad));
        AppSandbox box;
        QVERIFY(box.isValid());
        const auto pref = [](const char *name) {
            return step(QStringLiteral("prefText"),
                        {{QStringLiteral("name"), QString::fromLatin1(name)}});
        };
        const QJsonObject toggle = step(QStringLiteral("menu"),
                                        {{QStringLiteral("menu"), QStringLiteral("View")},
                                         {QStringLiteral("sub"), QStringLiteral("Panels")},
                                         {QStringLiteral("text"), QStringLiteral("Errors")}});
        const QJsonObject show = step(QStringLiteral("menu"),
                                      {{QStringLiteral("menu"), QStringLiteral("Tools")},
                                       {QStringLiteral("sub"), QStringLiteral("Code validator")},
                                       {QStringLiteral("text"), QStringLiteral("Show errors")}});
        const SRun run = runSteps(
            box,
            {pref("PhpExeFile"),
             pref("php8"),
             pref("php5"), // 0, 1, 2
             toggle,
             Rows(), // 3, 4
             show,
             Rows(),                              // 5, 6
             open(bad, QStringLiteral("a")),      // 7
             setCaret(QStringLiteral("a"), 0, 0), // 8
             waitMs(4000),                        // 9
             step(QStringLiteral("errorRows"),
                  {{QStringLiteral("until"), 1}, {QStringLiteral("doubleClick"), 0}}),
             step(QStringLiteral("caret"), {{QStringLiteral("doc"), QStringLiteral("a")}})});
        QVERIFY2(run.ok, run.stderrText.constData());
        const QString php = resultAt(run, 0).value(QStringLiteral("text")).toString();
        QVERIFY(!php.isEmpty());
        QCOMPARE(resultAt(run, 1).value(QStringLiteral("text")).toString(), php);
        QCOMPARE(resultAt(run, 1).value(QStringLiteral("caption")).toString(),
                 QStringLiteral("Path to php 8:"));
        QCOMPARE(resultAt(run, 2).value(QStringLiteral("text")).toString(), php);
        QCOMPARE(resultAt(run, 2).value(QStringLiteral("caption")).toString(),
                 QStringLiteral("Path to php 5:"));
        // Closed by the user, shown by the command.
        QVERIFY(resultAt(run, 3).value(QStringLiteral("found")).toBool());
        QVERIFY(resultAt(run, 4).contains(QStringLiteral("shown")));
        QVERIFY(!resultAt(run, 4).value(QStringLiteral("shown")).toBool());
        QCOMPARE(strings(resultAt(run, 5).value(QStringLiteral("items"))),
                 QStringList{"Show errors"});
        QVERIFY(resultAt(run, 6).value(QStringLiteral("shown")).toBool());
        // A double click on the row puts the caret at the error.
        QCOMPARE(Files(resultAt(run, 10)), QStringList{bad + QStringLiteral(" - 3")});
        QCOMPARE(caretAt(run, 11), QPoint(0, 2));
    }

    void closingDuringTheCheck()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.php"));
        const QString slow = dir.filePath(QStringLiteral("slowphp"));
        QVERIFY(writeAll(bad, kBad));
        QVERIFY(writeAll(
            slow, "#!/bin/sh\nsleep 2\necho \"PHP Parse error:  x in $2 on line 2\"\nexit 255\n"));
        QFile(slow).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppSandbox box;
        QVERIFY(box.isValid());
        {
            QDir().mkpath(QFileInfo(box.configFile()).path());
            QSettings stored(box.configFile(), QSettings::IniFormat);
            stored.setValue(QStringLiteral("Variables/php8"), slow);
        }
        const SRun run = runSteps(box,
                                  {open(bad, QStringLiteral("a")),
                                   waitMs(3500),
                                   closeDocs({QStringLiteral("a")}),
                                   Rows(),
                                   waitMs(3000),
                                   Rows(),
                                   open(bad, QStringLiteral("b")),
                                   waitMs(6000),
                                   Rows()});
        QVERIFY2(run.ok, run.stderrText.constData());
        // The check ran on after its document closed; its end removed what it found.
        QCOMPARE(Files(resultAt(run, 3)), QStringList());
        QCOMPARE(Files(resultAt(run, 5)), QStringList());
        // The stand-in was the interpreter: opened again, the file gets its error.
        QCOMPARE(Files(resultAt(run, 8)), QStringList{bad + QStringLiteral(" - 2")});
    }

    // Every check of a document finds what its text holds then: a check after an edit
    // still has its HTML and CSS checkers, and finds the new names as well as the old.
    void everyCheckFindsTheTextsNames()
    {
        QTemporaryDir dir;
        const QString page = dir.filePath(QStringLiteral("page.html"));
        QVERIFY(writeAll(page, "<p><frob>x</frob></p>\n<style>p { colr: red; }</style>\n"));
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(
            box,
            {open(page, QStringLiteral("a")),
             waitMs(3500),
             RowsOnce(2),
             Insert(QStringLiteral("a"), 0, 0, QStringLiteral("<zork></zork>")),
             Insert(QStringLiteral("a"), 1, 0, QStringLiteral("<style>b { widht: 1px; }</style>")),
             waitMs(3500),
             RowsOnce(4)});
        QVERIFY2(run.ok, run.stderrText.constData());
        const QString tag = page + QStringLiteral(" - 1: Illegal HTML tag name");
        const QString property = page + QStringLiteral(" - 2: Illegal CSS style attribute name");
        QCOMPARE(CheckerRows(resultAt(run, 2)), (QStringList{tag, property}));
        // The new tag is on the first line beside the old one, the new rule on the second.
        QCOMPARE(CheckerRows(resultAt(run, 6)), (QStringList{tag, tag, property, property}));
    }

    // "CodeAnalyzer"/"BackgroundChecks" turns the background checks off: an open file
    // with an error is never listed, however long it stays open.
    void backgroundChecksSetting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("false") << QStringLiteral("False") << false;
        QTest::newRow("1") << QStringLiteral("1") << true;
    }

    void backgroundChecksSetting()
    {
        QFETCH(QString, value);
        QFETCH(bool, checked);
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.php"));
        QVERIFY(writeAll(bad, kBad));
        AppSandbox box;
        QVERIFY(box.isValid());
        {
            QDir().mkpath(QFileInfo(box.configFile()).path());
            QSettings stored(box.configFile(), QSettings::IniFormat);
            stored.setValue(QStringLiteral("CodeAnalyzer/BackgroundChecks"), value);
        }
        const SRun run = runSteps(box,
                                  {open(bad, QStringLiteral("a")),
                                   Insert(QStringLiteral("a"), 2, 0, QStringLiteral(" ")),
                                   waitMs(4500),
                                   checked ? RowsOnce(1) : Rows()});
        QVERIFY2(run.ok, run.stderrText.constData());
        QCOMPARE(Files(resultAt(run, 3)),
                 checked ? QStringList{bad + QStringLiteral(" - 3")} : QStringList());
    }

    // The immediate check of the active document: "Expression error" on the line of an
    // unclosed call; checked twice, the rows are not doubled; a modern file gives none;
    // a document closed between two checks leaves no row under a wrong path.
    void immediateCheckOfTheActiveDocument()
    {
        QTemporaryDir dir;
        const QString call = dir.filePath(QStringLiteral("call.php"));
        const QString modern = dir.filePath(QStringLiteral("modern.php"));
        const QString other = dir.filePath(QStringLiteral("other.php"));
        QVERIFY(writeAll(call, "<?php\n$a = 1;\nfoo(1, 2;\n$b = 2;\n"));
        QVERIFY(writeAll(modern,
                         "<?php\nenum Suit: string { case Hearts = 'H'; }\n"
                         "$f = fn(int ...$n) => $n[0] ?? null;\n"
                         "$m = match (true) { default => $x?->y(...) };\n"));
        QVERIFY(writeAll(other, "<?php\nif $x {\n}\n"));
        AppSandbox box;
        QVERIFY(box.isValid());
        // The background check of call.php (the interpreter's row) reports first: it
        // begins by clearing the file's rows, an immediate check's among them, and on a
        // slow machine it would come in the middle of the steps.
        const SRun run = runSteps(box,
                                  {open(call, QStringLiteral("c")),
                                   RowsOnce(1), // 0, 1
                                   DoCheck(0),
                                   Rows(),
                                   DoCheck(0),
                                   Rows(), // 2 .. 5
                                   open(modern, QStringLiteral("m")),
                                   DoCheck(0),
                                   Rows(), // 6 .. 8
                                   open(other, QStringLiteral("o")),
                                   closeDocs({QStringLiteral("o")}), // 9, 10
                                   DoCheck(0),
                                   Rows()}); // 11, 12
        QVERIFY2(run.ok, run.stderrText.constData());
        QVERIFY(resultAt(run, 2).value(QStringLiteral("done")).toBool());
        const QStringList once{call + QStringLiteral(" - 3: Expression error")};
        QCOMPARE(CheckerRows(resultAt(run, 3)), once);
        QCOMPARE(CheckerRows(resultAt(run, 5)), once);
        QVERIFY(resultAt(run, 7).value(QStringLiteral("done")).toBool());
        QCOMPARE(CheckerRows(resultAt(run, 8)), once);
        // other.php was never checked: it closed before the check, which took the
        // document active then.
        QVERIFY(resultAt(run, 11).value(QStringLiteral("done")).toBool());
        QCOMPARE(CheckerRows(resultAt(run, 12)), once);
    }

    // The immediate check of the project: each file's rows under its own path.
    void immediateCheckOfTheProject()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath(QStringLiteral("site"));
        const QString one = site + QStringLiteral("/one.php");
        const QString two = site + QStringLiteral("/lib/two.php");
        const QString three = site + QStringLiteral("/three.php");
        QVERIFY(writeAll(one, kBad));
        QVERIFY(writeAll(two, "<?php\nclass A extends {\n}\n"));
        QVERIFY(writeAll(three, "<?php\nforeach ($a as $k => $v) { echo $k; }\n"));
        const QString project = site + QStringLiteral("/site.tepprj");
        QVERIFY(
            writeAll(project,
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n"
                     "<settings><PM_URL><![CDATA[http://localhost/site/]]></PM_URL></settings>\n"
                     "</project>\n"));
        AppSandbox box;
        QVERIFY(box.isValid());
        // The project's first parse ends after the project opened; a check asked for
        // before that is begun again when it ends. The background check of the project's
        // files (the interpreter's rows for the two broken files) has reported first: a
        // later one replaces a file's rows, the immediate check's among them.
        const SRun run
            = runSteps(box,
                       {step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
                        step(QStringLiteral("waitReady"), {{QStringLiteral("ms"), 60000}}),
                        RowsOnce(2),
                        DoCheck(1),
                        Rows()});
        QVERIFY2(run.ok, run.stderrText.constData());
        QVERIFY(resultAt(run, 1).value(QStringLiteral("ready")).toBool());
        QCOMPARE(resultAt(run, 2).value(QStringLiteral("rows")).toArray().size(), 2);
        QVERIFY(resultAt(run, 3).value(QStringLiteral("done")).toBool());
        QStringList expected{one + QStringLiteral(" - 3: Missing ';'"),
                             two + QStringLiteral(" - 2: Syntax error in the CLASS statement")};
        expected.sort();
        QCOMPARE(CheckerRows(resultAt(run, 4)), expected);
    }

    void closingKeepsOnlyProjectRows()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath(QStringLiteral("bootstrap-site"));
        const QString inside = site + QStringLiteral("/b.php");
        const QString outside = dir.filePath(QStringLiteral("outside.php"));
        QVERIFY(writeAll(inside, kBad));
        QVERIFY(writeAll(outside, kBad));
        const QString project = site + QStringLiteral("/site.tepprj");
        QVERIFY(
            writeAll(project,
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n"
                     "<settings><PM_URL><![CDATA[http://localhost/site/]]></PM_URL></settings>\n"
                     "</project>\n"));
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run
            = runSteps(box,
                       {step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
                        open(inside, QStringLiteral("b")),
                        open(outside, QStringLiteral("o")),
                        waitMs(4000),
                        RowsOnce(2),
                        closeDocs({QStringLiteral("b"), QStringLiteral("o")}),
                        waitMs(500),
                        Rows()});
        QVERIFY2(run.ok, run.stderrText.constData());
        // A project inside a folder named "bootstrap-site" is still checked.
        QStringList both = Files(resultAt(run, 4));
        both.sort();
        QStringList expected{outside + QStringLiteral(" - 3"), inside + QStringLiteral(" - 3")};
        expected.sort();
        QCOMPARE(both, expected);
        QCOMPARE(Files(resultAt(run, 7)), QStringList{inside + QStringLiteral(" - 3")});
    }
    // A finished background check holds what it found, not the text it checked: with a
    // large page checked, the program's heap is what it is with the background checks
    // off, give or take what every check loads once and less than half the text (a
    // check's copy of the text alone would be twice its size, the parse of the copy
    // many times more). Both runs first check a small page at once, which loads most of
    // what every check shares (the catalogues), and measure once the page's walk index,
    // which the findings' rows ask for, has been given back (3 s after its last use).
    void finishedCheckHoldsNoCopy()
    {
        if (qEnvironmentVariableIsSet("TESSEL_SANITIZE"))
            QSKIP("the address sanitizer's allocator does not report through mallinfo2");
        // 1.2 MB of tags and short PHP blocks.
        QByteArray text = "<?php $a = 1; ?>\n";
        for (int i = 0; i < 20000; ++i)
            text += "<div class=\"row\"><span><?php echo $a + " + QByteArray::number(i)
                    + "; ?></span></div>\n";
        // The HTML checker's one finding comes once the copy has been parsed.
        text += "<blorp>x</blorp>\n";
        QTemporaryDir dir;
        const QString small = dir.filePath(QStringLiteral("small.php"));
        const QString page = dir.filePath(QStringLiteral("page.php"));
        QVERIFY(writeAll(small, "<p>x</p>\n"));
        QVERIFY(writeAll(page, text));
        double heap[2] = {0, 0};
        for (const bool checks : {false, true}) {
            AppSandbox box;
            QVERIFY(box.isValid());
            {
                QDir().mkpath(QFileInfo(box.configFile()).path());
                QSettings stored(box.configFile(), QSettings::IniFormat);
                stored.setValue(QStringLiteral("CodeAnalyzer/BackgroundChecks"), checks ? 1 : 0);
            }
            // The page is edited: its lint reads the text, not the file.
            const SRun run = runSteps(box,
                                      {open(small, QStringLiteral("s")),                       // 0
                                       DoCheck(0),                                             // 1
                                       open(page, QStringLiteral("p")),                        // 2
                                       Insert(QStringLiteral("p"), 1, 0, QStringLiteral(" ")), // 3
                                       waitMs(4000),                                           // 4
                                       checks ? RowsOnce(1) : Rows(),                          // 5
                                       waitMs(5000),                                           // 6
                                       step(QStringLiteral("heap"))});                         // 7
            QVERIFY2(run.ok, run.stderrText.constData());
            QCOMPARE(Files(resultAt(run, 5)),
                     checks ? QStringList{page + QStringLiteral(" - 20002")} : QStringList());
            heap[checks] = resultAt(run, 7).value(QStringLiteral("bytes")).toDouble();
        }
        qInfo("heap without the checks %.0f, with them %.0f (text %d bytes)",
              heap[0],
              heap[1],
              int(text.size()));
        QVERIFY2(heap[1] - heap[0] < 0.5 * double(text.size()),
                 qPrintable(QStringLiteral("%1 more bytes").arg(heap[1] - heap[0], 0, 'f', 0)));
    }
};

QTEST_GUILESS_MAIN(tst_codeanalyzerprogram)
#include "tst_codeanalyzerprogram.moc"
