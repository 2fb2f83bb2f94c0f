// Terminals in the real program on a display: the shell's terminal has the size of the
// view (stty, tput) also after the user resizes it; less and vim draw their screens in
// it, driven by real key presses, and leave the screen as it was; a terminal squeezed to
// one cell or widened to hundreds of columns goes on working.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kName = QStringLiteral("Terminal");
const char kShell[] = "#!/bin/sh\nPS1='$ ' exec /bin/bash --norc --noprofile\n";

QJsonObject type(const QString &text, const QStringList &keys = {QStringLiteral("Return")})
{
    return step(QStringLiteral("terminalType"),
                {{QStringLiteral("name"), kName}, {QStringLiteral("text"), text}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}});
}

QJsonObject wait(QJsonObject what)
{
    what[QStringLiteral("name")] = kName;
    if (!what.contains(QStringLiteral("ms")))
        what[QStringLiteral("ms")] = 20000;
    return step(QStringLiteral("terminalWait"), what);
}

QJsonObject waitLine(const QString &line, int settle = 300)
{
    return wait({{QStringLiteral("line"), line}, {QStringLiteral("settle"), settle}});
}

QJsonObject waitPattern(const QString &pattern, int settle = 300)
{
    return wait({{QStringLiteral("pattern"), pattern}, {QStringLiteral("settle"), settle}});
}

// The shell prints its terminal's size as stty and tput see it; marked so that each
// report has a line of its own.
QJsonObject askSize(int mark)
{
    return type(QStringLiteral("echo S%1=$(stty size) T=$(tput lines) C=$(tput cols)").arg(mark));
}

QJsonObject waitSize(int mark)
{
    return waitPattern(QStringLiteral("^S%1=\\d+ \\d+ T=\\d+ C=\\d+$").arg(mark));
}

QJsonObject resize(const QJsonObject &how)
{
    QJsonObject what = how;
    what[QStringLiteral("name")] = kName;
    what[QStringLiteral("settle")] = 500;
    return step(QStringLiteral("terminalResize"), what);
}

QStringList screenOf(const QJsonObject &result)
{
    return strings(result.value(QStringLiteral("screen")));
}

// The size the shell reported, checked against what the view shows: as many rows and
// columns as fit in it, and no more.
void checkSize(const QJsonObject &report, const QJsonObject &view, const char *where)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^S\\d+=(\\d+) (\\d+) T=(\\d+) C=(\\d+)$"))
                                          .match(report.value(QStringLiteral("match")).toString());
    QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("%1: %2").arg(where, report.value(QStringLiteral("text")).toString().right(2000))));
    const int rows = m.captured(1).toInt();
    const int columns = m.captured(2).toInt();
    QCOMPARE(m.captured(3).toInt(), rows);
    QCOMPARE(m.captured(4).toInt(), columns);
    QCOMPARE(view.value(QStringLiteral("rows")).toInt(), rows);
    QCOMPARE(view.value(QStringLiteral("columns")).toInt(), columns);
    const double lineHeight = view.value(QStringLiteral("lineHeight")).toDouble();
    const double charWidth = view.value(QStringLiteral("charWidth")).toDouble();
    const double margin = view.value(QStringLiteral("margin")).toDouble();
    const int width = view.value(QStringLiteral("viewportWidth")).toInt();
    const int height = view.value(QStringLiteral("viewportHeight")).toInt();
    QVERIFY(lineHeight > 0 && charWidth > 0);
    const QString measures = QStringLiteral("%1: %2x%3 in %4x%5 px, line %6, char %7, font %8")
                                 .arg(where).arg(rows).arg(columns).arg(width).arg(height).arg(lineHeight).arg(charWidth)
                                 .arg(view.value(QStringLiteral("font")).toString());
    QVERIFY2(rows * lineHeight + 2 * margin <= height + 0.01, qPrintable(measures));
    QVERIFY2((rows + 1) * lineHeight + 2 * margin > height, qPrintable(measures));
    QVERIFY2(columns * charWidth + 2 * margin <= width + 0.01, qPrintable(measures));
    QVERIFY2((columns + 1) * charWidth + 2 * margin + 1 > width, qPrintable(measures));
    // Every row of the screen is in view.
    QCOMPARE(screenOf(view).size(), rows);
}

// The shell wrapper in dir and the program's home folder.
bool Prepare(const QTemporaryDir &dir, AppSandbox &box)
{
    const QString shell = dir.filePath(QStringLiteral("shell.sh"));
    return dir.isValid() && writeAll(shell, kShell)
           && QFile::setPermissions(shell, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
           && QDir().mkpath(QDir::cleanPath(box.appDir() + QStringLiteral("/../home")));
}

} // namespace

class tst_terminalscreen : public QObject
{
    Q_OBJECT

private slots:
    void sizeFollowsTheView();
    void fullScreenPrograms();
};

void tst_terminalscreen::sizeFollowsTheView()
{
    QTemporaryDir dir;
    AppSandbox box;
    QVERIFY(Prepare(dir, box));
    // A line as wide as the terminal, for the width of a character.
    const QString fullLine = QStringLiteral("printf '%*s\\n' $(tput cols) '' | tr ' ' x");

    const QJsonArray steps = {
        step(QStringLiteral("shellPath"), {{QStringLiteral("path"), dir.filePath(QStringLiteral("shell.sh"))}}),
        menuCommand(QStringLiteral("Terminals"), QStringLiteral("New terminal"), true),
        resize({{QStringLiteral("window"), QJsonArray{1000, 800}}, {QStringLiteral("split"), 200}}),
        waitLine(QStringLiteral("$ ")),
        type(fullLine),
        waitPattern(QStringLiteral("^x{10,}$")),                                    // 5
        askSize(1),
        waitSize(1),                                                                // 7
        // The user makes the window wider and the terminal's frame taller.
        resize({{QStringLiteral("window"), QJsonArray{1300, 950}}, {QStringLiteral("split"), 100}}),   // 8
        type(fullLine),
        askSize(2),
        waitSize(2),                                                                // 11
        // Then narrower and lower.
        resize({{QStringLiteral("window"), QJsonArray{900, 800}}, {QStringLiteral("split"), -150}}),   // 12
        type(fullLine),
        askSize(3),
        waitSize(3),                                                                // 15
        // Squeezed to nothing, then far wider than any screen, with output flowing.
        type(QStringLiteral("seq 2000")),
        resize({{QStringLiteral("widget"), QJsonArray{1, 1}}}),                    // 17
        type(QStringLiteral("echo tiny")),
        resize({{QStringLiteral("widget"), QJsonArray{6500, 300}}}),               // 19
        type(fullLine),
        askSize(4),
        waitSize(4),                                                                // 22
        // Back in the window's layout.
        resize({{QStringLiteral("window"), QJsonArray{1000, 700}}}),
        askSize(5),
        waitSize(5),                                                                // 25
    };
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());

    checkSize(resultAt(run, 7), resultAt(run, 7), "at start");
    checkSize(resultAt(run, 11), resultAt(run, 11), "after the first resize");
    checkSize(resultAt(run, 15), resultAt(run, 15), "after the second resize");
    // The resizes changed both measures.
    QVERIFY(resultAt(run, 11).value(QStringLiteral("columns")).toInt() > resultAt(run, 7).value(QStringLiteral("columns")).toInt());
    QVERIFY(resultAt(run, 11).value(QStringLiteral("rows")).toInt() > resultAt(run, 7).value(QStringLiteral("rows")).toInt());
    QVERIFY(resultAt(run, 15).value(QStringLiteral("columns")).toInt() < resultAt(run, 11).value(QStringLiteral("columns")).toInt());
    QVERIFY(resultAt(run, 15).value(QStringLiteral("rows")).toInt() < resultAt(run, 11).value(QStringLiteral("rows")).toInt());
    // The line as wide as the terminal fills one line of the view.
    const int columns = resultAt(run, 15).value(QStringLiteral("columns")).toInt();
    QVERIFY(screenOf(resultAt(run, 15)).contains(QString(columns, QLatin1Char('x'))));

    QCOMPARE(resultAt(run, 17).value(QStringLiteral("rows")).toInt(), 1);
    QCOMPARE(resultAt(run, 17).value(QStringLiteral("columns")).toInt(), 1);
    checkSize(resultAt(run, 22), resultAt(run, 22), "at 6500 pixels");
    QVERIFY(resultAt(run, 22).value(QStringLiteral("columns")).toInt() >= 500);
    checkSize(resultAt(run, 25), resultAt(run, 25), "back in the window");
}

void tst_terminalscreen::fullScreenPrograms()
{
    QTemporaryDir dir;
    AppSandbox box;
    QVERIFY(Prepare(dir, box));
    const QString less = QStringLiteral("$ seq 300 | less");
    const QString vim = QStringLiteral("$ vim -u NONE -i NONE -N vim.txt");

    const QJsonArray steps = {
        step(QStringLiteral("shellPath"), {{QStringLiteral("path"), dir.filePath(QStringLiteral("shell.sh"))}}),
        menuCommand(QStringLiteral("Terminals"), QStringLiteral("New terminal"), true),
        resize({{QStringLiteral("window"), QJsonArray{1000, 800}}, {QStringLiteral("split"), 200}}),
        waitLine(QStringLiteral("$ ")),
        type(QStringLiteral("cd '%1'; seq 500; clear").arg(dir.path())),
        wait({{QStringLiteral("first"), QStringLiteral("^\\$ $")}, {QStringLiteral("settle"), 300}}),   // 5
        // less, with the cursor keys in their application form and Page Down.
        type(less.mid(2), {}),
        waitLine(less),                                                             // 7
        type(QString()),
        wait({{QStringLiteral("alternate"), true}, {QStringLiteral("pattern"), QStringLiteral("^:$")}}),   // 9
        type(QString(), {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")}),
        wait({{QStringLiteral("first"), QStringLiteral("^4$")}}),                   // 11
        type(QString(), {QStringLiteral("PgDown")}),
        wait({{QStringLiteral("first"), QStringLiteral("^(?!4$)\\d+$")}}),          // 13
        type(QStringLiteral("q"), {}),
        wait({{QStringLiteral("alternate"), false}, {QStringLiteral("line"), QStringLiteral("$ ")}}),    // 15
        // vim: a line typed with Left, Home and End, written and quit.
        type(QStringLiteral("clear"), {}),
        type(QString()),
        wait({{QStringLiteral("first"), QStringLiteral("^\\$ $")}, {QStringLiteral("settle"), 300}}),
        type(vim.mid(2), {}),
        waitLine(vim),                                                              // 20
        type(QString()),
        wait({{QStringLiteral("alternate"), true}, {QStringLiteral("pattern"), QStringLiteral("^\"vim.txt\" \\[New")},
              {QStringLiteral("settle"), 300}}),                                   // 22
        type(QStringLiteral("iwrld"), {QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Left")}),
        type(QStringLiteral("o"), {QStringLiteral("Home")}),
        type(QStringLiteral("hello "), {QStringLiteral("End")}),
        type(QStringLiteral("!"), {QStringLiteral("Esc")}),
        wait({{QStringLiteral("first"), QStringLiteral("^hello world!$")}, {QStringLiteral("settle"), 300}}),   // 27
        type(QStringLiteral(":wq")),
        wait({{QStringLiteral("alternate"), false}, {QStringLiteral("line"), QStringLiteral("$ ")}}),    // 29
        type(QStringLiteral("cat vim.txt")),
        waitLine(QStringLiteral("hello world!")),                                   // 31
        // top draws its summary at the top of the screen and its table below.
        type(QStringLiteral("top -d 0.5")),
        wait({{QStringLiteral("first"), QStringLiteral("^top - ")}, {QStringLiteral("pattern"), QStringLiteral("^ *PID +USER ")},
              {QStringLiteral("settle"), 1200}}),                                  // 33
        type(QStringLiteral("q"), {}),
        waitLine(QStringLiteral("$ ")),                                             // 35
    };
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());
    for (int index : {5, 7, 9, 11, 13, 15, 20, 22, 27, 29, 31, 33, 35})
        QVERIFY2(resultAt(run, index).value(QStringLiteral("seen")).toBool(),
                 qPrintable(QStringLiteral("step %1: %2\n---\n%3").arg(index)
                            .arg(strings(resultAt(run, index).value(QStringLiteral("screen"))).join(QLatin1Char('\n')),
                                 resultAt(run, index).value(QStringLiteral("text")).toString().right(3000))));

    // less fills the screen: lines 1 to rows - 1 and its prompt.
    const QJsonObject page = resultAt(run, 9);
    const int rows = page.value(QStringLiteral("rows")).toInt();
    QVERIFY(rows > 5);
    QStringList expected;
    for (int i = 1; i < rows; ++i)
        expected << QString::number(i);
    expected << QStringLiteral(":");
    QCOMPARE(screenOf(page), expected);
    // Down three times, then a page on.
    QCOMPARE(screenOf(resultAt(run, 11)).value(rows - 2), QString::number(rows + 2));
    QCOMPARE(screenOf(resultAt(run, 13)).value(0), QString::number(4 + rows - 1));
    // After q the screen is what it was before less, and the next prompt.
    QStringList before = screenOf(resultAt(run, 7));
    QCOMPARE(before.value(0), less);
    QStringList after = screenOf(resultAt(run, 15));
    QCOMPARE(after.value(0), less);
    QCOMPARE(after.value(1), QStringLiteral("$ "));
    before[1] = QStringLiteral("$ ");
    QCOMPARE(after, before);

    // vim's screen: the text line, a "~" on every other row, the message line.
    const QStringList opened = screenOf(resultAt(run, 22));
    QCOMPARE(opened.size(), rows);
    QCOMPARE(opened.count(QStringLiteral("~")), rows - 2);
    QVERIFY(opened.last().startsWith(QLatin1String("\"vim.txt\" [New")));
    QCOMPARE(screenOf(resultAt(run, 27)).value(0), QStringLiteral("hello world!"));
    QStringList beforeVim = screenOf(resultAt(run, 20));
    QStringList afterVim = screenOf(resultAt(run, 29));
    QCOMPARE(afterVim.value(0), vim);
    beforeVim[1] = QStringLiteral("$ ");
    QCOMPARE(afterVim, beforeVim);
    // top, still running when looked at: the first row its summary, then the table's
    // head, and no row wider than the screen.
    const QJsonObject top = resultAt(run, 33);
    const QStringList topScreen = screenOf(top);
    QCOMPARE(topScreen.size(), rows);
    QVERIFY2(topScreen.value(0).startsWith(QLatin1String("top - ")), qPrintable(topScreen.join(QLatin1Char('\n'))));
    QVERIFY(topScreen.filter(QRegularExpression(QStringLiteral("^ *PID +USER "))).size() == 1);
    for (const QString &line : topScreen)
        QVERIFY(line.size() <= top.value(QStringLiteral("columns")).toInt());
    QFile written(dir.filePath(QStringLiteral("vim.txt")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("hello world!\n"));
}

QTEST_GUILESS_MAIN(tst_terminalscreen)
#include "tst_terminalscreen.moc"
