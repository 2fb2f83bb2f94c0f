// Terminals in the real program: "&Terminals" > "New terminal" runs bash in the project
// folder; the user types, sees coloured output, copies a long line, interrupts a command
// and closes the bar, which leaves no shell behind.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Like the other helpers here, it only builds a step as JSON. Nothing happens until runSteps gets
// the finished list, so a helper can't return anything the program answers.
QJsonObject newTerminal()
{
    return menuCommand(QStringLiteral("Terminals"), QStringLiteral("New terminal"), true);
}

// Goes ahead of the terminals it is meant for: missingShell sets a bad path, opens a terminal,
// then sets a good path and opens another within the same run.
QJsonObject shellPath(const QString &path)
{
    return step(QStringLiteral("shellPath"), {{QStringLiteral("path"), path}});
}

// The text goes in first, then the keys. With the default, Return runs the line, and an empty text
// sends Return alone, which is how pasteRunsTheLine runs what it pasted.
QJsonObject typeInto(const QString &name, const QString &text, const QStringList &keys = {QStringLiteral("Return")})
{
    return step(QStringLiteral("terminalType"),
                {{QStringLiteral("name"), name}, {QStringLiteral("text"), text}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}});
}

// The answer's "seen" tells whether the line turned up within ms, and the tests check it
// themselves through resultAt. The same answer carries the terminal's "text" and the shell's
// "pid".
QJsonObject waitFor(const QString &name, const QString &line, int ms = 15000)
{
    return step(QStringLiteral("terminalWait"),
                {{QStringLiteral("name"), name}, {QStringLiteral("line"), line}, {QStringLiteral("ms"), ms}});
}

QJsonObject onLine(const QString &op, const QString &name, const QString &line)
{
    return step(op, {{QStringLiteral("name"), name}, {QStringLiteral("line"), line}});
}

// The answer tells whether the bar closed, the pid of its shell, and whether the terminal or that
// shell is still there afterwards.
QJsonObject closeBar(const QString &name)
{
    return step(QStringLiteral("terminalClose"), {{QStringLiteral("name"), name}});
}

// A fixed prompt gives the tests a known "$ " to wait for, and the two options keep startup files
// from changing it. Because of exec, bash replaces sh and keeps its pid, so there is one shell
// process to watch for each terminal.
const char kShell[] = "#!/bin/sh\nPS1='$ ' exec /bin/bash --norc --noprofile\n";

} // namespace

// QtTest runs each private slot as a test of its own. Each one makes its own folder, sandbox and
// list of steps, so no terminal or setting is handed from one test to the next.
class tst_terminalsprogram : public QObject
{
    Q_OBJECT

private slots:
    void userPath();
    void missingShell();
    void phpTerminalIsReused();
    void pasteRunsTheLine();
};

void tst_terminalsprogram::userPath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shell = dir.filePath(QStringLiteral("shell.sh"));
    QVERIFY(writeAll(shell, kShell));
    // setPermissions replaces the whole set, so reading and writing are named again beside the
    // execute right that the script needs to be started as a shell.
    QVERIFY(QFile::setPermissions(shell, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString site = dir.filePath(QStringLiteral("my site"));
    QVERIFY(writeAll(site + QStringLiteral("/site.tepprj"),
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n</project>\n"));
    // Taken after the project file is written, since canonicalPath gives an empty string for a
    // folder that doesn't exist. It also resolves symbolic links, so that the path can match what
    // pwd prints.
    const QString folder = QDir(site).canonicalPath();
    // A line longer than any terminal here: broken at the terminal's width.
    const QString longLine = QStringLiteral("^y+(\u2028y+)+$");
    const QString t = QStringLiteral("Terminal");

    // The numbers at the line ends are zero-based positions in this list, and resultAt below uses
    // them. A step added or removed in the middle shifts all later ones, so the numbers and the
    // checks have to change together.
    const QJsonArray steps = {
        step(QStringLiteral("project"), {{QStringLiteral("path"), site + QStringLiteral("/site.tepprj")}}),
        shellPath(shell),
        newTerminal(),
        newTerminal(),
        newTerminal(),
        step(QStringLiteral("terminals")),                              // 5
        waitFor(t, QStringLiteral("$ ")),
        typeInto(t, QStringLiteral("pwd")),
        waitFor(t, folder),                                             // 8
        typeInto(t, QStringLiteral("echo hi")),
        waitFor(t, QStringLiteral("hi")),                               // 10
        typeInto(t, QStringLiteral("printf '\\033[1;31mRED\\033[0m\\nplain\\n'")),
        waitFor(t, QStringLiteral("plain")),
        onLine(QStringLiteral("terminalFormat"), t, QStringLiteral("RED")),   // 13
        typeInto(t, QStringLiteral("printf 'y%.0s' $(seq 1500); echo; echo end-of-y")),
        waitFor(t, QStringLiteral("end-of-y")),
        step(QStringLiteral("terminalCopy"), {{QStringLiteral("name"), t}, {QStringLiteral("pattern"), longLine}}),   // 16
        typeInto(t, QStringLiteral("sleep 30")),
        waitMs(500),
        step(QStringLiteral("terminalType"),
             {{QStringLiteral("name"), t}, {QStringLiteral("click"), true}, {QStringLiteral("keys"), QJsonArray{"Ctrl+C"}}}),
        typeInto(t, QStringLiteral("echo done$((40+2))")),
        waitFor(t, QStringLiteral("done42"), 5000),                     // 21
        typeInto(t, QStringLiteral("exit")),
        waitMs(500),
        waitFor(t, QStringLiteral("done42"), 100),                      // 24
        closeBar(t),                                                    // 25
        typeInto(QStringLiteral("Terminal 1"), QStringLiteral("sleep 100")),
        closeBar(QStringLiteral("Terminal 1")),                         // 27
        step(QStringLiteral("terminals")),                              // 28
    };
    AppSandbox box;
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());

    // The first terminal has the plain name and the next ones count from 1, so three of them end
    // with "Terminal 2".
    QCOMPARE(strings(resultAt(run, 5).value(QStringLiteral("names"))),
             QStringList({QStringLiteral("Terminal"), QStringLiteral("Terminal 1"), QStringLiteral("Terminal 2")}));
    QVERIFY2(resultAt(run, 8).value(QStringLiteral("seen")).toBool(),
             qPrintable(resultAt(run, 8).value(QStringLiteral("text")).toString()));
    // "echo hi" ran once.
    const QStringList lines = resultAt(run, 10).value(QStringLiteral("text")).toString().split(QLatin1Char('\n'));
    // count compares whole lines, so the typed "$ echo hi" doesn't match and only the output is
    // counted.
    QCOMPARE(lines.count(QStringLiteral("hi")), 1);

    // The escape sequence 1;31 asks for bold red and 0 resets it before the line break. RED must
    // therefore have the colour and the heavier weight, and the line after it neither.
    const QJsonObject format = resultAt(run, 13);
    QVERIFY(format.value(QStringLiteral("seen")).toBool());
    QCOMPARE(format.value(QStringLiteral("lineColor")).toString(), QStringLiteral("#ff0000"));
    QCOMPARE(format.value(QStringLiteral("lineWeight")).toInt(), 57);
    QVERIFY(format.value(QStringLiteral("nextColor")).toString() != QStringLiteral("#ff0000"));
    QCOMPARE(format.value(QStringLiteral("nextWeight")).toInt(), int(QFont::Normal));

    // printf repeats its format for each of the 1500 numbers, and %.0s prints none of their
    // characters, which leaves 1500 times "y". The pattern finds them broken by U+2028 at least
    // once; the copied text must be without these breaks.
    QCOMPARE(resultAt(run, 16).value(QStringLiteral("clipboard")).toString(), QString(1500, QLatin1Char('y')));
    // The wait lasts 5 seconds at most and the sleep 30, so done42 can't come in time unless
    // Ctrl+C ended the sleep. The shell works out 40+2, so the typed command itself doesn't
    // contain "done42".
    QVERIFY2(resultAt(run, 21).value(QStringLiteral("seen")).toBool(),
             qPrintable(resultAt(run, 21).value(QStringLiteral("text")).toString()));
    // After exit the last output is still shown.
    QVERIFY(resultAt(run, 24).value(QStringLiteral("seen")).toBool());

    // Two different cases: the shell of step 25 had been told to exit, while that of step 27 was
    // given a sleep of 100 seconds. The pid must be above 0, or "not alive" would say nothing
    // about a real process.
    for (int index : {25, 27}) {
        const QJsonObject closed = resultAt(run, index);
        QVERIFY(closed.value(QStringLiteral("closed")).toBool());
        QVERIFY(closed.value(QStringLiteral("pid")).toInt() > 0);
        QVERIFY(!closed.value(QStringLiteral("terminalLeft")).toBool());
        QVERIFY(!closed.value(QStringLiteral("shellAlive")).toBool());
    }
    // The terminal left open keeps its name; it doesn't move up to a freed one.
    QCOMPARE(strings(resultAt(run, 28).value(QStringLiteral("names"))), QStringList{QStringLiteral("Terminal 2")});
}

void tst_terminalsprogram::missingShell()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shell = dir.filePath(QStringLiteral("shell.sh"));
    QVERIFY(writeAll(shell, kShell));
    QVERIFY(QFile::setPermissions(shell, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    AppSandbox box;
    // The program's home folder, made for it.
    const QString home = QDir::cleanPath(box.appDir() + QStringLiteral("/../home"));
    // cleanPath works on the text alone: /x/app/../home becomes /x/home. The folder has to exist
    // before the run, because the shell starts in it.
    QVERIFY(QDir().mkpath(home));
    const QJsonArray steps = {
        shellPath(dir.filePath(QStringLiteral("no-such-shell"))),
        newTerminal(),
        step(QStringLiteral("terminals")),   // 2
        shellPath(shell),
        newTerminal(),
        step(QStringLiteral("terminals")),   // 5
        // Without a project the shell starts in the home folder.
        typeInto(QStringLiteral("Terminal 1"), QStringLiteral("pwd")),
        waitFor(QStringLiteral("Terminal 1"), home),
    };
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());
    // The whole list is compared, so the missing shell gives exactly one message and the later,
    // working terminal adds none.
    QCOMPARE(messageTexts(run),
             QStringList{QStringLiteral("Can not find Shell app.\r\nYou should set it in Terminlas settings.")});
    QCOMPARE(strings(resultAt(run, 2).value(QStringLiteral("names"))), QStringList());
    // The attempt that failed has used up the plain name, so the first terminal that opens is
    // "Terminal 1".
    QCOMPARE(strings(resultAt(run, 5).value(QStringLiteral("names"))), QStringList{QStringLiteral("Terminal 1")});
    QVERIFY(resultAt(run, 7).value(QStringLiteral("seen")).toBool());
}

void tst_terminalsprogram::phpTerminalIsReused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shell = dir.filePath(QStringLiteral("shell.sh"));
    QVERIFY(writeAll(shell, kShell));
    QVERIFY(QFile::setPermissions(shell, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString php = QStringLiteral("PHP terminal");
    // The answer says whether the command got a new terminal ("created") or the one already open
    // ("same").
    const auto phpTerminal = [](const QString &command) {
        return step(QStringLiteral("phpTerminal"), {{QStringLiteral("command"), command}});
    };
    const QJsonArray steps = {
        shellPath(shell),
        phpTerminal(QStringLiteral("echo php$((1+1))")),
        phpTerminal(QStringLiteral("echo php$((2+2))")),   // 2
        waitFor(php, QStringLiteral("php2")),
        waitFor(php, QStringLiteral("php4")),               // 4
        closeBar(php),
        phpTerminal(QStringLiteral("echo again")),          // 6
        waitFor(php, QStringLiteral("again")),              // 7
        step(QStringLiteral("terminals")),                  // 8
    };
    AppSandbox box;
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());
    QVERIFY(resultAt(run, 1).value(QStringLiteral("created")).toBool());
    // The second command comes while the first terminal is open and must go to it. Its sum turns
    // into php4 only if the shell there runs it.
    QVERIFY(resultAt(run, 2).value(QStringLiteral("same")).toBool());
    QVERIFY(resultAt(run, 3).value(QStringLiteral("seen")).toBool());
    QVERIFY(resultAt(run, 4).value(QStringLiteral("seen")).toBool());
    QVERIFY(resultAt(run, 6).value(QStringLiteral("created")).toBool());
    // A new terminal with a shell of its own.
    QVERIFY(resultAt(run, 7).value(QStringLiteral("seen")).toBool());
    // Step 4 is the last look at the old shell before its bar is closed. The name is the same
    // afterwards, so only the pid can show that another shell is running.
    QVERIFY(resultAt(run, 7).value(QStringLiteral("pid")).toInt() != resultAt(run, 4).value(QStringLiteral("pid")).toInt());
    QCOMPARE(strings(resultAt(run, 8).value(QStringLiteral("names"))), QStringList{php});
}

// The clipboard pasted with Ctrl+V, with Shift+Insert and from the bar's context menu:
// each pasted line runs once Return is pressed.
void tst_terminalsprogram::pasteRunsTheLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shell = dir.filePath(QStringLiteral("shell.sh"));
    QVERIFY(writeAll(shell, kShell));
    QVERIFY(QFile::setPermissions(shell, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    AppSandbox box;
    QVERIFY(QDir().mkpath(QDir::cleanPath(box.appDir() + QStringLiteral("/../home"))));
    const QString t = QStringLiteral("Terminal");
    // The text has no line end, so pasting alone runs nothing; the Return that follows each paste
    // does.
    const auto paste = [&t](const QString &via, const QString &text) {
        return step(QStringLiteral("terminalPaste"),
                    {{QStringLiteral("name"), t}, {QStringLiteral("via"), via}, {QStringLiteral("clipboard"), text}});
    };
    // Each output is awaited before the next paste, so that a new line isn't pasted while the
    // previous command is still running.
    const QJsonArray steps = {
        shellPath(shell),
        newTerminal(),
        waitFor(t, QStringLiteral("$ ")),
        paste(QStringLiteral("Ctrl+V"), QStringLiteral("echo pasted$((1+1))")),
        typeInto(t, QString()),
        waitFor(t, QStringLiteral("pasted2")),              // 5
        paste(QStringLiteral("Shift+Ins"), QStringLiteral("echo pasted$((2+2))")),
        typeInto(t, QString()),
        waitFor(t, QStringLiteral("pasted4")),              // 8
        paste(QStringLiteral("menu"), QStringLiteral("echo pasted$((3+3))")),   // 9
        typeInto(t, QString()),
        waitFor(t, QStringLiteral("pasted6")),              // 11
    };
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());
    for (int index : {5, 8, 11})
        QVERIFY2(resultAt(run, index).value(QStringLiteral("seen")).toBool(),
                 qPrintable(QString::number(index) + QStringLiteral(": ")
                            + resultAt(run, index).value(QStringLiteral("text")).toString()));
    // The menu must hold these two entries and no others, in this order.
    QCOMPARE(strings(resultAt(run, 9).value(QStringLiteral("menu"))), (QStringList{"Copy", "Paste"}));
    // Each line went in once: the shell echoed it once and ran it once.
    const QStringList lines = resultAt(run, 11).value(QStringLiteral("text")).toString().split(QLatin1Char('\n'));
    // Only the shell can turn 1+1 into "pasted2", so such a line is output, not echo. A line
    // pasted twice would print "pasted2echo pasted2", which doesn't equal "pasted2", and the count
    // would be 0.
    for (const QString &output : {QStringLiteral("pasted2"), QStringLiteral("pasted4"), QStringLiteral("pasted6")})
        QCOMPARE(lines.count(output), 1);
    // filter with a plain string looks for it anywhere in a line and not as a regular expression,
    // so "$((" needs no escaping. Three matches stand for the three pasted commands.
    QCOMPARE(lines.filter(QStringLiteral("$ echo pasted$((")).size(), 3);
    QVERIFY(messageTexts(run).isEmpty());
}

// The test's own process gets an application object without a GUI. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_terminalsprogram)
#include "tst_terminalsprogram.moc"
