// The live view in the real program with a real headless Chromium: the "Live view"
// button of HTML windows, the browser's command line and debug port, the connection to
// the page's tab, and how the live view ends (second click, page closed, browser
// killed, window closed) or fails to start.
#include "App/tests/LiveBrowser.h"
#include "App/tests/ProbeRun.h"
#include "nativedlg/tests/TestUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

class tst_LiveViewProgram : public QObject
{
    Q_OBJECT

private slots:
    void liveView();
    void failingBrowserReportedAtOnce();
    void chromiumAsRootAndAsUser();
    void waitStopped();
};

namespace {

QJsonObject wb(const QString &click = QString())
{
    return click.isEmpty() ? step(QStringLiteral("wb"))
                           : step(QStringLiteral("wb"), {{QStringLiteral("click"), click}, {QStringLiteral("ms"), 100}});
}

QJsonObject live(const QJsonObject &fields = {})
{
    return step(QStringLiteral("liveView"), fields);
}

QJsonObject until(const QString &state)
{
    return live({{QStringLiteral("until"), state}, {QStringLiteral("timeout"), 15000}});
}

QJsonObject evaluate(const QString &expression, int id, int timeout = 10000)
{
    return live({{QStringLiteral("eval"), expression}, {QStringLiteral("id"), id}, {QStringLiteral("timeout"), timeout}});
}

QJsonObject setting(const QString &name, const QString &value)
{
    return step(QStringLiteral("setting"),
                {{QStringLiteral("key"), QStringLiteral("LiveView")}, {QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
}

// The "Live view" action of a "wb" result: "absent", "on" or "off".
QString button(const QJsonObject &result)
{
    for (const QJsonValue &action : result.value(QStringLiteral("actions")).toArray()) {
        const QJsonObject object = action.toObject();
        if (object.value(QStringLiteral("text")).toString() == QLatin1String("Live view"))
            return object.value(QStringLiteral("checked")).toBool() ? QStringLiteral("on") : QStringLiteral("off");
    }
    return QStringLiteral("absent");
}

QStringList texts(const QJsonObject &result)
{
    QStringList out;
    for (const QJsonValue &action : result.value(QStringLiteral("actions")).toArray())
        out << action.toObject().value(QStringLiteral("text")).toString();
    return out;
}

// Listening sockets of a /proc/net/tcp table on that port, as "address" texts.
QStringList listeners(const QByteArray &table, int port)
{
    QStringList out;
    const QString wanted = QStringLiteral("%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray &line : table.split('\n').mid(1)) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 4 || fields.at(3) != "0A")
            continue;
        const QList<QByteArray> local = fields.at(1).split(':');
        if (local.size() == 2 && QString::fromLatin1(local.at(1)) == wanted)
            out << QString::fromLatin1(local.at(0));
    }
    return out;
}

// Stands in for the desktop browser: it logs how it was started and starts headless
// Chromium. When a browser of the profile already runs it hands the page over to it,
// as a desktop browser does, and ends. Pages named "unlisted" are never shown, which
// is how a page can be missing from the browser's list.
QByteArray wrapperScript(const QString &dir)
{
    return QString::fromUtf8(R"SH(#!/bin/bash
dir='%1'
export PATH=/usr/bin:/bin
page="${@: -1}"
port=
for a in "$@"; do
    case "$a" in --remote-debugging-port=*) port="${a#*=}" ;; esac
done
if [ -f "$dir/browser.pid" ] && kill -0 "$(cat "$dir/browser.pid")" 2>/dev/null; then
    echo "handover $page" >> "$dir/browser.log"
    if [ ! -f "$dir/tcp.txt" ]; then
        cat /proc/net/tcp > "$dir/tcp.txt"
        cat /proc/net/tcp6 > "$dir/tcp6.txt" 2>/dev/null
    fi
    case "$page" in *unlisted*) exit 0 ;; esac
    exec 3<>"/dev/tcp/127.0.0.1/$port" || exit 1
    printf 'PUT /json/new?file://%s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$page" "$port" >&3
    read -t 10 -r answer <&3
    echo "answer $answer" >> "$dir/browser.log"
    exit 0
fi
echo "run $$" >> "$dir/browser.log"
for a in "$@"; do echo "arg $a" >> "$dir/browser.log"; done
echo $$ > "$dir/browser.pid"
exec /usr/bin/chromium --headless=new --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync "$@"
)SH")
        .arg(dir)
        .toUtf8();
}

} // namespace

void tst_LiveViewProgram::liveView()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/chromium")))
        QSKIP("chromium is not installed (scripts/deps.sh --test)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString html = root + QStringLiteral("/site/index.html");
    QVERIFY(writeAll(html, "<html><head><title>Live page</title></head><body><p>x</p></body></html>\n"));
    const QString unlisted = root + QStringLiteral("/site/unlisted.html");
    QVERIFY(writeAll(unlisted, "<p>never shown</p>\n"));
    const QString php = root + QStringLiteral("/site/page.php");
    QVERIFY(writeAll(php, "<?php echo 1;\n"));
    const QString css = root + QStringLiteral("/site/site.css");
    QVERIFY(writeAll(css, "p { color: red; }\n"));
    const QString notProgram = root + QStringLiteral("/not-a-program.txt");
    QVERIFY(writeAll(notProgram, "text\n"));
    const QString wrapper = root + QStringLiteral("/browser.sh");
    QVERIFY(writeBrowserWrapper(wrapper, wrapperScript(root)));
    const QString pidFile = root + QStringLiteral("/browser.pid");
    const SKillBrowser killBrowser{pidFile};

    const int port = freePort();
    QVERIFY(port > 0);
    AppSandbox box;
    QVERIFY(box.isValid());
    storeLiveViewBrowser(box, wrapper, port);
    // No browser on PATH: only the setting finds one.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), root + QStringLiteral("/nothing-here"));

    // First run: start, a frame of our own, second click, page closed, window closed.
    QJsonArray script;
    const auto add = [&script](const QJsonObject &one) {
        script.append(one);
        return script.size() - 1;
    };
    add(open(html, QStringLiteral("h")));
    const int fresh = add(wb());
    const int started = add(wb(QStringLiteral("Live view")));
    const int connected = add(live());
    const int title = add(evaluate(QStringLiteral("document.title"), 7001));
    const int stopped = add(wb(QStringLiteral("Live view")));
    const int afterStop = add(live());
    const int restarted = add(wb(QStringLiteral("Live view")));
    const int reconnected = add(live());
    add(evaluate(QStringLiteral("setTimeout(function() { window.close(); }, 100); 1"), 7002));
    const int pageClosed = add(until(QStringLiteral("unchecked")));
    const int third = add(wb(QStringLiteral("Live view")));
    const int thirdLive = add(live());
    add(closeDocs({QStringLiteral("h")}));
    const int windowClosed = add(live());
    add(open(html, QStringLiteral("h2")));
    const int reopened = add(wb());
    const SRun run = runSteps(box, script, {}, {}, {}, env);
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(run, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));

    // The button stands after the view-mode switch, unchecked.
    QCOMPARE(texts(resultAt(run, fresh)),
             (QStringList{QStringLiteral("Code"), QStringLiteral("Preview"), QStringLiteral("Live view")}));
    QCOMPARE(button(resultAt(run, fresh)), QStringLiteral("off"));
    // A click starts the browser on the page and connects to its tab.
    QCOMPARE(button(resultAt(run, started)), QStringLiteral("on"));
    QVERIFY(resultAt(run, connected).value(QStringLiteral("connected")).toBool());
    QVERIFY(resultAt(run, connected).value(QStringLiteral("socket")).toBool());
    QCOMPARE(resultAt(run, connected).value(QStringLiteral("handlers")).toInt(), 1);
    QVERIFY(resultAt(run, title).value(QStringLiteral("answered")).toBool());
    QCOMPARE(resultAt(run, title).value(QStringLiteral("value")).toString(), QStringLiteral("Live page"));
    // A second click ends it; the browser stays (the next start hands the page over).
    QCOMPARE(button(resultAt(run, stopped)), QStringLiteral("off"));
    QCOMPARE(resultAt(run, afterStop).value(QStringLiteral("handlers")).toInt(), 0);
    QCOMPARE(button(resultAt(run, restarted)), QStringLiteral("on"));
    QVERIFY(resultAt(run, reconnected).value(QStringLiteral("connected")).toBool());
    // The page closing itself ends the live view.
    QVERIFY(!resultAt(run, pageClosed).value(QStringLiteral("checked")).toBool());
    QCOMPARE(resultAt(run, pageClosed).value(QStringLiteral("handlers")).toInt(), 0);
    QCOMPARE(button(resultAt(run, third)), QStringLiteral("on"));
    QVERIFY(resultAt(run, thirdLive).value(QStringLiteral("connected")).toBool());
    // Closing the window ends it too; a new window starts unchecked.
    QCOMPARE(resultAt(run, windowClosed).value(QStringLiteral("handlers")).toInt(), 0);
    QCOMPARE(button(resultAt(run, reopened)), QStringLiteral("off"));
    QCOMPARE(messageTexts(run), QStringList());

    // The browser was started once, with exactly its profile, the port and the page.
    const QString profile = box.userDataDir() + QStringLiteral("/lvprofile");
    const QStringList log = QString::fromUtf8(readAll(root + QStringLiteral("/browser.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(log.filter(QRegularExpression(QStringLiteral("^run "))).size(), 1);
    QCOMPARE(log.filter(QRegularExpression(QStringLiteral("^arg "))),
             (QStringList{QStringLiteral("arg --user-data-dir=") + profile,
                          QStringLiteral("arg --remote-debugging-port=") + QString::number(port),
                          QStringLiteral("arg ") + html}));
    QCOMPARE(log.filter(QRegularExpression(QStringLiteral("^handover "))).size(), 2);
    QVERIFY(QFileInfo(profile).isDir());
    // The debug port listens on 127.0.0.1 only.
    QCOMPARE(listeners(readAll(root + QStringLiteral("/tcp.txt")), port), QStringList{QStringLiteral("0100007F")});
    QCOMPARE(listeners(readAll(root + QStringLiteral("/tcp6.txt")), port), QStringList());

    // Second run, the browser still up: the live view of a new program, a page the
    // browser does not list, the browser killed, and the starts that fail.
    script = QJsonArray();
    add(open(php, QStringLiteral("p")));
    const int phpWindow = add(wb());
    add(open(css, QStringLiteral("c")));
    const int cssWindow = add(wb());
    add(open(html, QStringLiteral("h")));
    const int again = add(wb(QStringLiteral("Live view")));
    const int againLive = add(live());
    add(open(unlisted, QStringLiteral("u")));
    const int notListed = add(wb(QStringLiteral("Live view")));
    const int notListedLive = add(live());
    add(onDoc(QStringLiteral("activate"), QStringLiteral("h")));
    const int killed = add(step(QStringLiteral("killPid"), {{QStringLiteral("pidFile"), pidFile}}));
    const int browserGone = add(until(QStringLiteral("unchecked")));
    add(setting(QStringLiteral("Browser"), notProgram));
    const int cannotStart = add(wb(QStringLiteral("Live view")));
    const int untitled = add(step(QStringLiteral("newHtml")));
    const int unsaved = add(wb(QStringLiteral("Live view")));
    add(onDoc(QStringLiteral("activate"), QStringLiteral("h")));
    add(setting(QStringLiteral("Browser"), QString()));
    const int noBrowser = add(wb(QStringLiteral("Live view")));
    const int noBrowserLive = add(live());
    const SRun second = runSteps(box, script, {}, {}, {}, env);
    QVERIFY2(second.ok, second.stderrText.right(3000).constData());
    for (int i = 0; i < script.size(); ++i)
        QVERIFY2(!resultAt(second, i).contains(QStringLiteral("error")), qPrintable(QString::number(i)));

    // Only HTML windows have the button.
    QCOMPARE(button(resultAt(second, phpWindow)), QStringLiteral("absent"));
    QVERIFY(resultAt(second, phpWindow).value(QStringLiteral("found")).toBool());
    QCOMPARE(button(resultAt(second, cssWindow)), QStringLiteral("absent"));
    QCOMPARE(button(resultAt(second, again)), QStringLiteral("on"));
    QVERIFY(resultAt(second, againLive).value(QStringLiteral("connected")).toBool());
    QCOMPARE(button(resultAt(second, notListed)), QStringLiteral("off"));
    QCOMPARE(resultAt(second, notListedLive).value(QStringLiteral("handlers")).toInt(), 1);
    QVERIFY(resultAt(second, killed).value(QStringLiteral("killed")).toBool());
    QVERIFY(!resultAt(second, browserGone).value(QStringLiteral("checked")).toBool());
    QCOMPARE(resultAt(second, browserGone).value(QStringLiteral("handlers")).toInt(), 0);
    QCOMPARE(button(resultAt(second, cannotStart)), QStringLiteral("off"));
    QCOMPARE(button(resultAt(second, unsaved)), QStringLiteral("off"));
    QCOMPARE(button(resultAt(second, noBrowser)), QStringLiteral("off"));
    QCOMPARE(resultAt(second, noBrowserLive).value(QStringLiteral("handlers")).toInt(), 0);
    const QString newTitle = resultAt(second, untitled).value(QStringLiteral("title")).toString();
    QVERIFY(!newTitle.isEmpty());
    // Each failure names the browser by its own name and says why.
    const QStringList said = messageTexts(second);
    QCOMPARE(said.size(), 4);
    QCOMPARE(said.value(0), QStringLiteral("Cannot connect to browser.sh!!!"));
    QVERIFY2(said.value(1).startsWith(QStringLiteral("Cannot start not-a-program.txt: ")), qPrintable(said.value(1)));
    QVERIFY2(said.value(1).contains(QStringLiteral("ermission denied")), qPrintable(said.value(1)));
    QCOMPARE(said.value(2), QStringLiteral("File ") + newTitle + QStringLiteral(" does not exists!"));
    QCOMPARE(said.value(3), QStringLiteral("Cannot find Google Chrome!"));
    // None of these started a browser.
    const QStringList after = QString::fromUtf8(readAll(root + QStringLiteral("/browser.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(after.filter(QRegularExpression(QStringLiteral("^run "))).size(), 1);
}

namespace {

// The live view's debugging port, the browser left to the program to find.
void storeDebugPort(const AppSandbox &box, int port)
{
    QDir().mkpath(QFileInfo(box.configFile()).path());
    QSettings stored(box.configFile(), QSettings::IniFormat);
    stored.setValue(QStringLiteral("LiveView/DebugPort"), QString::number(port));
}

// The live view of html started by a click (the step "click" of a "wb" step), the
// browser found on path, then the live view's state.
SRun runLiveView(const QString &html, const QString &path, const QJsonObject &click)
{
    AppSandbox box;
    if (!box.isValid())
        return {};
    storeDebugPort(box, freePort());
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), path);
    return runSteps(box, {open(html, QStringLiteral("h")), click, live()}, {}, {}, {}, env);
}

QStringList outputLines(const SRun &run)
{
    QStringList out;
    for (const QJsonValue &line : run.probe.value(QStringLiteral("output")).toArray())
        out << line.toString();
    return out;
}

} // namespace

// A "chromium" on PATH that ends at once with an error: the live view says so with the
// browser's own words, without the long wait for a page that never comes, and the
// window answers all the while.
void tst_LiveViewProgram::failingBrowserReportedAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString html = root + QStringLiteral("/site/index.html");
    QVERIFY(writeAll(html, "<p>x</p>\n"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/bin")));
    QVERIFY(writeBrowserWrapper(root + QStringLiteral("/bin/chromium"),
                                "#!/bin/sh\necho 'chromium: cannot open display: :7' >&2\nexit 1\n"));
    const SRun run = runLiveView(html, root + QStringLiteral("/bin"),
                                 step(QStringLiteral("wb"), {{QStringLiteral("click"), QStringLiteral("Live view")},
                                                             {QStringLiteral("pingMs"), 50},
                                                             {QStringLiteral("ms"), 100}}));
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QJsonObject click = resultAt(run, 1);
    QCOMPARE(messageTexts(run), QStringList{QStringLiteral("Cannot start Chromium: chromium: cannot open display: :7")});
    // The page would have been waited for over ten seconds: the report comes well before.
    QVERIFY2(click.value(QStringLiteral("clickMs")).toDouble() < 8000, qPrintable(QString::number(click.value(QStringLiteral("clickMs")).toDouble())));
    // The timer that pings every 50 ms was answered while the program waited (a quarter
    // of its ticks at least, whatever the machine's load).
    const int ticks = click.value(QStringLiteral("ticks")).toInt();
    QVERIFY2(ticks >= int(click.value(QStringLiteral("clickMs")).toDouble() / 50 / 4), qPrintable(QString::number(ticks)));
    QVERIFY2(click.value(QStringLiteral("longestGapMs")).toDouble() < 2000,
             qPrintable(QString::number(click.value(QStringLiteral("longestGapMs")).toDouble())));
    QCOMPARE(button(click), QStringLiteral("off"));
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("handlers")).toInt(), 0);
}

// The installed Chromium, found on PATH, as the live view's browser: as root (where it
// needs --no-sandbox, which the program adds and says so) and as a normal user (where
// it keeps its sandbox).
void tst_LiveViewProgram::chromiumAsRootAndAsUser()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/chromium")))
        QSKIP("chromium is not installed (scripts/deps.sh --test)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(::chmod(QFile::encodeName(root).constData(), 0777) == 0);
    const QString html = root + QStringLiteral("/site/index.html");
    QVERIFY(writeAll(html, "<html><head><title>Live page</title></head><body></body></html>\n"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/bin")));
    // Chromium without a display of its own: headless, but with no switch of the
    // sandbox's; it keeps its process id for the test to end it.
    const QString wrapper = root + QStringLiteral("/bin/chromium");
    QVERIFY(writeAll(wrapper, QString::fromUtf8(R"SH(#!/bin/bash
echo $$ > '%1/browser.pid'
exec /usr/bin/chromium --headless=new --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync "$@"
)SH").arg(root).toUtf8()));
    QVERIFY(QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QString pidFile = root + QStringLiteral("/browser.pid");

    const bool isRoot = ::geteuid() == 0;
    CTestUser user;
    for (const bool asUser : {false, true}) {
        if (asUser && !isRoot)
            break;   // a normal user ran the first round already
        if (asUser)
            QVERIFY2(user.IsMade(), qPrintable(user.Error()));
        // The other user could not write over the first round's file: the browser it
        // starts would go unkilled.
        QFile::remove(pidFile);
        const SKillBrowser killBrowser{pidFile};
        AppSandbox box;
        QVERIFY(box.isValid());
        const int port = freePort();
        QVERIFY(port > 0);
        storeDebugPort(box, port);
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), root + QStringLiteral("/bin:/usr/bin:/bin"));
        if (asUser) {
            box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
            const QString runtime = box.root() + QStringLiteral("/runtime");
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"),
                                                                QStringLiteral("%1:%2").arg(user.Uid()).arg(user.Gid()),
                                                                box.root()}) == 0);
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            box.setLauncher(user.Launcher());
        }
        const QJsonArray script{
            open(html, QStringLiteral("h")),
            wb(QStringLiteral("Live view")),
            live(),
            evaluate(QStringLiteral("document.title"), 7001),
        };
        const SRun run = runSteps(box, script, {}, {}, {}, env);
        const QByteArray tag = asUser ? "as a user" : "as root";
        QVERIFY2(run.ok, (tag + ": " + run.stderrText.right(3000)).constData());
        QVERIFY2(messageTexts(run).isEmpty(), (tag + ": " + messageTexts(run).join('|').toUtf8()).constData());
        QVERIFY2(resultAt(run, 2).value(QStringLiteral("connected")).toBool(), tag.constData());
        QCOMPARE(resultAt(run, 3).value(QStringLiteral("value")).toString(), QStringLiteral("Live page"));
        const QStringList said = outputLines(run).filter(QStringLiteral("--no-sandbox"));
        if (isRoot && !asUser)
            QCOMPARE(said.size(), 1);
        else
            QCOMPARE(said, QStringList());
    }
}

// A browser that starts and never shows the page: the wait runs with the status bar's
// progress, and its Stop ends the wait at once, without a warning.
void tst_LiveViewProgram::waitStopped()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString html = root + QStringLiteral("/site/index.html");
    QVERIFY(writeAll(html, "<p>x</p>\n"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/bin")));
    const QString pidFile = root + QStringLiteral("/browser.pid");
    QVERIFY(writeBrowserWrapper(root + QStringLiteral("/bin/chromium"),
                                QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 60\n").arg(pidFile).toUtf8()));
    const SKillBrowser killBrowser{pidFile};
    const SRun run = runLiveView(html, root + QStringLiteral("/bin:/usr/bin:/bin"),
                                 step(QStringLiteral("wb"), {{QStringLiteral("click"), QStringLiteral("Live view")},
                                                             {QStringLiteral("pingMs"), 50},
                                                             {QStringLiteral("stopAfterMs"), 1500},
                                                             {QStringLiteral("ms"), 100}}));
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QJsonObject click = resultAt(run, 1);
    QCOMPARE(click.value(QStringLiteral("progress")).toString(), QStringLiteral("Waiting for Chromium %p%"));
    QVERIFY(click.value(QStringLiteral("stopPressed")).toBool());
    QVERIFY2(click.value(QStringLiteral("clickMs")).toDouble() < 8000, qPrintable(QString::number(click.value(QStringLiteral("clickMs")).toDouble())));
    QCOMPARE(messageTexts(run), QStringList());
    QCOMPARE(outputLines(run).filter(QStringLiteral("The live view in Chromium was stopped")).size(), 1);
    QCOMPARE(button(click), QStringLiteral("off"));
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("handlers")).toInt(), 0);
}

QTEST_GUILESS_MAIN(tst_LiveViewProgram)
#include "tst_liveviewprogram.moc"
