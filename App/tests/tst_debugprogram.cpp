// Debugging a Node.js script in the real program, as the user does: F9 on a line of the
// open script, F5 to run it under a real node, the "Call Stack" and "Variables" bars at
// the pause, a value changed in place, F5 to go on, F10 to step, Shift+F5 to stop.
#include "App/tests/LiveBrowser.h"
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

// Drives the real program through scripted steps and checks what its debugger reports at each
// pause. Each test writes a script or page into a temporary directory, stores the debugger's
// settings in an AppSandbox, and hands one array of steps to runSteps. The answers are read only
// after that call returns, by the index of the step, so the numbers beside the steps and those
// given to resultAt must change together. Waiting for a pause is itself a "debug" step in the
// array. A test whose node or Chromium is missing is skipped.
class tst_DebugProgram : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs these private slots in the order declared. Each one makes its own directory,
    // port and sandbox, so a skipped or failed test leaves the next one unaffected.
    void nodeScript();
    void nodeShortScript();
    void liveViewPage();
};

namespace {

// Only builds the JSON of the step; the keys are pressed when runSteps plays the array. The
// sequence is written as text, such as "Shift+F5".
QJsonObject keys(const QString &sequence)
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), sequence}});
}

// Without fields the step just asks for the present state, as nodeShortScript does before the
// start and after the stop. With fields it also waits or acts: "after" rises by one for each
// further pause expected (0, 1, 2).
QJsonObject debug(const QJsonObject &fields = {})
{
    return step(QStringLiteral("debug"), fields);
}

// A missing key gives an empty list, because an undefined JSON value converts to an empty array.
// Callers then take .value(0), which gives empty text for a short list, so a missing frame fails a
// comparison and does not crash.
QStringList strings(const QJsonObject &result, const QString &key)
{
    QStringList out;
    for (const QJsonValue &value : result.value(key).toArray())
        out << value.toString();
    return out;
}

// The value of a row "path=value" of a "debug" result; empty text when missing.
QString value(const QJsonObject &result, const QString &path)
{
    // The first matching row wins, which matters when two scopes carry the same name, as the two
    // "Block" scopes of nodeShortScript do.
    for (const QString &row : strings(result, QStringLiteral("variables"))) {
        // The '=' belongs to the match: "Local/s" must not be found in "Local/step=1". For the
        // path "Local/step", 10 characters long, mid(11) of that row gives "1".
        if (row.startsWith(path + QLatin1Char('=')))
            return row.mid(path.size() + 1);
    }
    // A row with an empty value, such as "Local=", gives the same empty text as a missing row.
    return QString();
}

// The Node.js handler's inspector on the local machine at port.
void storeNodeHost(const AppSandbox &box, int port)
{
    // This runs before the program's first start, so the directory of its settings file may not be
    // there yet.
    QDir().mkpath(QFileInfo(box.configFile()).path());
    // The object is local on purpose: its destructor writes the file, so the setting is on disk
    // when the function returns and the program can be started.
    QSettings stored(box.configFile(), QSettings::IniFormat);
    stored.setValue(QStringLiteral("Variables/nodejs_host"), QStringLiteral("http://localhost:%1").arg(port));
}

// Stands in for the desktop browser: it starts headless Chromium with the program's
// arguments and keeps its process id, so the test can end it.
QByteArray wrapperScript(const QString &dir)
{
    // "%1" is replaced by the directory. The shell writes its own process id and then becomes
    // Chromium through exec, which keeps the id, so browser.pid names the browser and not a shell
    // that has ended. The closing "$@" passes on the arguments the program gave.
    return QString::fromUtf8(R"SH(#!/bin/bash
dir='%1'
export PATH=/usr/bin:/bin
echo $$ > "$dir/browser.pid"
exec /usr/bin/chromium --headless=new --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync "$@"
)SH")
        .arg(dir)
        .toUtf8();
}

} // namespace

void tst_DebugProgram::nodeScript()
{
    // QSKIP leaves the function here, before any file or process is made.
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        QSKIP("node is not installed (scripts/deps.sh --test)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Frames are compared with this path as text, and node reports the resolved path of a script.
    // A temporary directory reached through a symbolic link would not match without canonicalPath.
    const QString script = QDir(dir.path()).canonicalPath() + QStringLiteral("/app.js");
    // The interval keeps the script alive, so the same breakpoint is reached again about 100 ms
    // after each resume. The variable step is declared before the paused line and read by it, so a
    // value changed at the pause takes effect on n.
    QVERIFY(writeAll(script, "let n = 0;\n"
                             "setInterval(function tick() {\n"
                             "let step = 1;\n"
                             "n += step;\n"
                             "console.log(\"n=\" + n);\n"
                             "}, 100);\n"));
    // The same number is stored as the inspector's port and tried again at the end, when nothing
    // may answer on it.
    const int port = freePort();
    QVERIFY(port > 0);
    AppSandbox box;
    QVERIFY(box.isValid());
    storeNodeHost(box, port);
    const QJsonArray steps{
        open(script, QStringLiteral("a")),                                                        // 0
        setCaret(QStringLiteral("a"), 3, 0),                                                      // 1
        keys(QStringLiteral("F9")),                                                               // 2
        keys(QStringLiteral("F5")),                                                               // 3
        debug({{QStringLiteral("after"), 0}}),                                                    // 4
        debug({{QStringLiteral("set"), QJsonObject{{QStringLiteral("path"), QJsonArray{QStringLiteral("Local"), QStringLiteral("step")}},
                                                   {QStringLiteral("value"), QStringLiteral("42")}}}}), // 5
        keys(QStringLiteral("F5")),                                                               // 6
        debug({{QStringLiteral("after"), 1}}),                                                    // 7
        keys(QStringLiteral("F10")),                                                              // 8
        debug({{QStringLiteral("after"), 2}}),                                                    // 9
        debug({{QStringLiteral("choose"), 1}}),                                                   // 10
        debug({{QStringLiteral("choose"), 0}}),                                                   // 11
        keys(QStringLiteral("Shift+F5")),                                                         // 12
        waitMs(500),                                                                              // 13
    };
    // The whole sequence is played in this one call; everything below looks at recorded answers.
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    // Failed steps are reported first, by index, so that a step which could not act does not show
    // up later as a puzzling wrong value.
    for (int i = 0; i < steps.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));

    // The pause on "n += step;": the frame of tick at line 4 of the script, its locals
    // first and the script's scope under "_GLOBAL_".
    const QJsonObject first = resultAt(run, 4);
    QVERIFY2(first.value(QStringLiteral("shown")).toInt() >= 1, qPrintable(run.stderrText.right(2000)));
    // A frame reads "function|file|line" with the line counted from 1, unlike the caret's.
    QCOMPARE(strings(first, QStringLiteral("frames")).value(0), QStringLiteral("tick|%1|4").arg(script));
    const QStringList rows = strings(first, QStringLiteral("variables"));
    // Just the first two rows are fixed; what follows them depends on the scopes node reports.
    QCOMPARE(rows.mid(0, 2), (QStringList{QStringLiteral("Local="), QStringLiteral("Local/step=1")}));
    QVERIFY2(rows.contains(QStringLiteral("_GLOBAL_=")), qPrintable(rows.join(',')));
    bool ok = false;
    // The value is read and not taken to be 0, as ticks may have passed before the breakpoint took
    // hold. ok tells a real "0" from a missing row, which toInt would also turn into 0.
    const int n = value(first, QStringLiteral("Closure/n")).toInt(&ok);
    QVERIFY2(ok, qPrintable(rows.join(',')));
    QVERIFY(resultAt(run, 5).value(QStringLiteral("editable")).toBool());

    // Changed to 42 and resumed: the next pause finds n grown by 42.
    const QJsonObject second = resultAt(run, 7);
    // With n at 0 in the first pause, the changed step makes it 42. The next tick declares step as
    // 1 again and pauses before adding it, so 42 is what the second pause shows.
    QCOMPARE(value(second, QStringLiteral("Closure/n")).toInt(), n + 42);
    QCOMPARE(strings(second, QStringLiteral("frames")).value(0), QStringLiteral("tick|%1|4").arg(script));
    // Step over: the next line.
    QCOMPARE(strings(resultAt(run, 9), QStringLiteral("frames")).value(0), QStringLiteral("tick|%1|5").arg(script));

    // Choosing the caller's frame shows its variables, not tick's; back to tick's.
    QVERIFY(strings(resultAt(run, 9), QStringLiteral("frames")).size() >= 2);
    // The check above makes sure that a second frame exists; otherwise an empty value here would
    // prove nothing.
    QVERIFY(value(resultAt(run, 10), QStringLiteral("Local/step")).isEmpty());
    // The value is 1 and not 42, because the change belonged to the earlier call of tick.
    QCOMPARE(value(resultAt(run, 11), QStringLiteral("Local/step")), QStringLiteral("1"));

    // Stopped and closed: nothing listens on the inspector's port any more.
    QTcpSocket socket;
    // The program has ended by now. Both a refusal and 500 ms without an answer count as not
    // connected.
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(!socket.waitForConnected(500));
}

namespace {

// The script's processes: node running it, found by its command line.
QStringList nodeProcesses(const QString &script)
{
    // The name node itself is not looked at: a process counts when one of its arguments is the
    // script's full path, which lies in the test's own temporary directory.
    QStringList found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        // Directories without a readable cmdline are passed over, among them processes that ended
        // after the listing was taken.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Linux separates the arguments in cmdline by zero bytes. Comparing whole arguments keeps
        // out a process that merely has the path inside a longer text.
        const QList<QByteArray> args = file.readAll().split('\0');
        if (args.contains(script.toUtf8()))
            found << pid;
    }
    return found;
}

} // namespace

// A short script that ends at once: node must wait for its breakpoints. The pause on its
// first line, then on line 4 inside two blocks, a function and the module's scope.
void tst_DebugProgram::nodeShortScript()
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        QSKIP("node is not installed (scripts/deps.sh --test)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = QDir(dir.path()).canonicalPath() + QStringLiteral("/short.js");
    const QByteArray text = "const a = 2;\n"
                            "const b = 3;\n"
                            "function run(n) {\n"
                            "  for (let i = 0; i < n; i++) { const t = a * i + b;\n"
                            "    console.log(\"t=\" + t);\n"
                            "  }\n"
                            "  return n;\n"
                            "}\n"
                            "let total = 0;\n"
                            "for (let k = 0; k < 2; k++) {\n"
                            "  total += run(2);\n"
                            "}\n"
                            "console.log(\"total=\" + total);\n"
                            "// end\n";
    // The breakpoints and expected frames go by line number, so a line lost or added while editing
    // the text is caught here first.
    QCOMPARE(text.count('\n'), 14);
    QVERIFY(writeAll(script, text));
    const int port = freePort();
    QVERIFY(port > 0);
    AppSandbox box;
    QVERIFY(box.isValid());
    storeNodeHost(box, port);
    const QJsonArray steps{
        open(script, QStringLiteral("a")),                                                        // 0
        setCaret(QStringLiteral("a"), 0, 0),                                                      // 1
        keys(QStringLiteral("F9")),                                                               // 2
        setCaret(QStringLiteral("a"), 4, 0),                                                      // 3
        keys(QStringLiteral("F9")),                                                               // 4
        debug(),                                                                                  // 5
        keys(QStringLiteral("F5")),                                                               // 6
        debug({{QStringLiteral("after"), 0}}),                                                    // 7
        keys(QStringLiteral("F5")),                                                               // 8
        debug({{QStringLiteral("after"), 1}}),                                                    // 9
        // The breakpoint on line 4 goes (the caret stands on the paused line) and the
        // script runs to its end: nothing is paused any more.
        keys(QStringLiteral("F9")),                                                               // 10
        keys(QStringLiteral("F5")),                                                               // 11
        debug({{QStringLiteral("running"), true}}),                                               // 12
        keys(QStringLiteral("Shift+F5")),                                                         // 13
        waitMs(300),                                                                              // 14
        debug(),                                                                                  // 15
    };
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    for (int i = 0; i < steps.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));

    // Nothing paused before the start.
    QCOMPARE(resultAt(run, 5).value(QStringLiteral("markLine")).toInt(), -1);
    // The first line: the module's own frame.
    const QJsonObject first = resultAt(run, 7);
    QVERIFY2(first.value(QStringLiteral("shown")).toInt() >= 1, qPrintable(run.stderrText.right(2000)));
    QCOMPARE(strings(first, QStringLiteral("frames")).value(0), QStringLiteral("(anonymous)|%1|1").arg(script));
    QCOMPARE(first.value(QStringLiteral("markLine")).toInt(), 0);
    // Line 4: every scope of the frame with its variables, innermost first, the global
    // one last and closed.
    const QJsonObject inner = resultAt(run, 9);
    QCOMPARE(strings(inner, QStringLiteral("frames")).value(0), QStringLiteral("run|%1|5").arg(script));
    QCOMPARE(inner.value(QStringLiteral("markLine")).toInt(), 4);
    const QStringList rows = strings(inner, QStringLiteral("variables"));
    QStringList scopes;
    // The row of a scope has no '/', while those of its variables do. Keeping the former gives the
    // scopes alone, in the order shown.
    for (const QString &row : rows) {
        if (!row.contains(QLatin1Char('/')))
            scopes << row;
    }
    QCOMPARE(scopes, (QStringList{QStringLiteral("Block="), QStringLiteral("Block="), QStringLiteral("Local="),
                                  QStringLiteral("Closure="), QStringLiteral("_GLOBAL_=")}));
    // Exactly one scope is closed, so the variables of the others must be listed without being
    // expanded first.
    QCOMPARE(strings(inner, QStringLiteral("collapsed")), QStringList{QStringLiteral("_GLOBAL_")});
    // The first stop is in the first round of run(2): n is 2, i is 0, and t is 2 * 0 + 3 = 3.
    for (const QString &wanted : {QStringLiteral("Block/t=3"), QStringLiteral("Block/i=0"), QStringLiteral("Local/n=2"),
                                  QStringLiteral("Closure/a=2"), QStringLiteral("Closure/b=3")})
        QVERIFY2(rows.contains(wanted), qPrintable(wanted + QLatin1String(" in ") + rows.join(',')));
    // Only the presence of the row is checked, as the text shown for process depends on the node
    // in use.
    QVERIFY2(!rows.filter(QRegularExpression(QStringLiteral("^_GLOBAL_/process="))).isEmpty(), qPrintable(rows.join(',')));

    // Resumed to the end, then stopped: the bars are empty, the mark gone, and no node
    // runs the script any more.
    for (int i : {12, 15}) {
        // Step 12 looks after the script has run out, step 15 after Shift+F5; both must give the
        // same empty state.
        QCOMPARE(strings(resultAt(run, i), QStringLiteral("frames")), QStringList());
        QCOMPARE(strings(resultAt(run, i), QStringLiteral("variables")), QStringList());
        QCOMPARE(resultAt(run, i).value(QStringLiteral("markLine")).toInt(), -1);
    }
    // Looked up after the program has closed, so a node left behind by it would be found here.
    QCOMPARE(nodeProcesses(script), QStringList());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(!socket.waitForConnected(500));
}

// Pauses the script of a page opened by the program's live view. The browser is Chromium, started
// through the wrapper script.
void tst_DebugProgram::liveViewPage()
{
    // The wrapper runs this exact path, so finding another Chromium through PATH would not help.
    if (!QFile::exists(QStringLiteral("/usr/bin/chromium")))
        QSKIP("chromium is not installed (scripts/deps.sh --test)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Resolved for the same reason as in the node tests: the frame at the pause is compared with
    // the page's path as text.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString html = root + QStringLiteral("/site/index.html");
    // The breakpoint goes on "return b;", line 2 (0-based).
    QVERIFY(writeAll(html, "<html><head><script>\n"
                           "function f(a){ var s = \"a\" + a; var o = {k: a}; var b = a*2;\n"
                           "return b; }\n"
                           "var seen = f(21);\n"
                           "</script></head><body></body></html>\n"));
    const QString wrapper = root + QStringLiteral("/browser.sh");
    QVERIFY(writeBrowserWrapper(wrapper, wrapperScript(root)));
    const QString pidFile = root + QStringLiteral("/browser.pid");
    // Named and declared before the run, so it lives to the end of the function, also when a
    // failed check returns early. The file it is given appears only once the wrapper starts.
    const SKillBrowser killBrowser{pidFile};
    const int port = freePort();
    QVERIFY(port > 0);
    AppSandbox box;
    QVERIFY(box.isValid());
    storeLiveViewBrowser(box, wrapper, port);
    // The pause gets up to 30000 ms because the browser has to start first. "expand" opens o so
    // that its member is listed, and the value x"y has a quote in it, which must survive being
    // turned into a script string.
    const QJsonArray steps{
        open(html, QStringLiteral("h")),                                                          // 0
        setCaret(QStringLiteral("h"), 2, 0),                                                      // 1
        keys(QStringLiteral("F9")),                                                               // 2
        keys(QStringLiteral("F5")),                                                               // 3
        debug({{QStringLiteral("after"), 0}, {QStringLiteral("timeout"), 30000}}),                // 4
        debug({{QStringLiteral("expand"), QJsonArray{QStringLiteral("Local"), QStringLiteral("o")}}}),                     // 5
        debug({{QStringLiteral("set"), QJsonObject{{QStringLiteral("path"), QJsonArray{QStringLiteral("Local"), QStringLiteral("s")}},
                                                   {QStringLiteral("value"), QStringLiteral("x\"y")}}}}), // 6
        keys(QStringLiteral("Shift+F5")),                                                         // 7
        waitMs(300),                                                                              // 8
    };
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    for (int i = 0; i < steps.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));
    const QJsonObject paused = resultAt(run, 4);
    QVERIFY2(paused.value(QStringLiteral("shown")).toInt() >= 1, qPrintable(messageTexts(run).join('|')));
    QCOMPARE(strings(paused, QStringLiteral("frames")).value(0), QStringLiteral("f|%1|3").arg(html));
    // f(21) gives a = 21, s = "a" + 21 = a21 and b = 21 * 2 = 42. Strings are shown without
    // quotes.
    QCOMPARE(value(paused, QStringLiteral("Local/a")), QStringLiteral("21"));
    QCOMPARE(value(paused, QStringLiteral("Local/s")), QStringLiteral("a21"));
    QCOMPARE(value(paused, QStringLiteral("Local/b")), QStringLiteral("42"));
    // Read from the answer of the "expand" step, since k is a level below the variables of the
    // scope.
    QCOMPARE(value(resultAt(run, 5), QStringLiteral("Local/o/k")), QStringLiteral("21"));
    QVERIFY(resultAt(run, 6).value(QStringLiteral("editable")).toBool());
    // The session as a whole, the stop included, must leave no message for the user.
    QCOMPARE(messageTexts(run), QStringList());
}

// No GUI application is needed here: the windows belong to the program, which runs as a process of
// its own.
QTEST_GUILESS_MAIN(tst_DebugProgram)

#include "tst_debugprogram.moc"
