// "&View In Browser" in the real program, with stand-in browsers on a PATH the test sets:
// what the sub-menu lists (names, order, default marks, hotkeys) and what each started
// browser gets as its arguments.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A browser that writes how many arguments it got and each of them, one per line.
const char kRecorder[] = "#!/bin/sh\n"
                         "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$STUB_OUT/$(basename \"$0\").args\"\n";

QJsonObject keys(const QString &sequence)
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), sequence}});
}

QJsonObject browserMenu(const QString &text, const QString &until = QString())
{
    QJsonObject menu = step(QStringLiteral("menu"),
                            {{QStringLiteral("menu"), QStringLiteral("View")},
                             {QStringLiteral("sub"), QStringLiteral("&View In Browser")},
                             {QStringLiteral("text"), text},
                             {QStringLiteral("force"), true}});
    // Waits for the entry first: the desktop's answer comes in while the program runs.
    if (!until.isEmpty())
        menu.insert(QStringLiteral("until"), until);
    return menu;
}

// The sub-menu with Firefox and Chromium installed, the one or the other the default.
QStringList firefoxFirst()
{
    return {QStringLiteral("Mozilla Firefox (virtual host URL) (Default)"),
            QStringLiteral("Mozilla Firefox (Default)"),
            QStringLiteral("Chromium"),
            QStringLiteral("Chromium (virtual host URL)")};
}

QStringList chromiumFirst()
{
    return {QStringLiteral("Chromium (virtual host URL) (Default)"),
            QStringLiteral("Chromium (Default)"),
            QStringLiteral("Mozilla Firefox"),
            QStringLiteral("Mozilla Firefox (virtual host URL)")};
}

const QStringList kTwoBrowserKeys = {QStringLiteral("Alt+F2"),
                                     QStringLiteral("F2"),
                                     QStringLiteral("Ctrl+F6"),
                                     QStringLiteral("Alt+F6")};

} // namespace

class tst_viewinbrowser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void menuListsFoundBrowsers();
    void windowDoesNotWaitForTheDesktop();
    void desktopAnswerNamesTheDefault_data();
    void desktopAnswerNamesTheDefault();
    void desktopNamesAnotherBrowser_data();
    void desktopNamesAnotherBrowser();
    void rememberedAnswerFillsTheMenuAtOnce_data();
    void rememberedAnswerFillsTheMenuAtOnce();
    void noAnswerLeavesTheFirstBrowser_data();
    void noAnswerLeavesTheFirstBrowser();
    void commandsStartTheBrowserWithTheAddress_data();
    void commandsStartTheBrowserWithTheAddress();
    void noBrowserLeavesTheMenuEmpty();
    void failingBrowserSaysWhy();

private:
    void WriteStub(const QString &name, const QByteArray &body);
    // The page the browsers are asked to show; empty when it could not be written.
    QString WritePage() const;
    QProcessEnvironment Environment() const;
    // The arguments the named stub got, waiting for it to have written them.
    QStringList ArgumentsOf(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_sBin;
    QString m_sOut;
};

void tst_viewinbrowser::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_sBin = m_dir->filePath(QStringLiteral("bin"));
    m_sOut = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_sBin));
    QVERIFY(QDir().mkpath(m_sOut));
    WriteStub(QStringLiteral("xdg-settings"), "#!/bin/sh\necho firefox.desktop\n");
}

QString tst_viewinbrowser::WritePage() const
{
    const QString path = m_dir->filePath(QStringLiteral("site/page.html"));
    if (!QDir().mkpath(QFileInfo(path).path()) || !writeAll(path, "<p>x</p>\n"))
        return QString();
    return path;
}

void tst_viewinbrowser::WriteStub(const QString &name, const QByteArray &body)
{
    QFile file(m_sBin + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QProcessEnvironment tst_viewinbrowser::Environment() const
{
    QProcessEnvironment env;
    // Only the stubs and the one tool they use: no real browser (the test suite installs
    // chromium) is ever found.
    const QString tools = m_dir->filePath(QStringLiteral("tools"));
    QDir().mkpath(tools);
    QFile::link(QStringLiteral("/usr/bin/basename"), tools + QStringLiteral("/basename"));
    env.insert(QStringLiteral("PATH"), m_sBin + QLatin1Char(':') + tools);
    env.insert(QStringLiteral("STUB_OUT"), m_sOut);
    return env;
}

QStringList tst_viewinbrowser::ArgumentsOf(const QString &name) const
{
    const QString path = m_sOut + QLatin1Char('/') + name + QStringLiteral(".args");
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo(path).size() && waited.elapsed() < 10000)
        QThread::msleep(20);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void tst_viewinbrowser::menuListsFoundBrowsers()
{
    for (const char *name : {"firefox", "chromium", "opera"})
        WriteStub(QLatin1String(name), kRecorder);
    // Not a browser of the list: never offered.
    WriteStub(QStringLiteral("iexplore"), kRecorder);

    AppSandbox box;
    const SRun run = runSteps(box, {browserMenu(QString())}, {}, {}, {}, Environment());
    QVERIFY(run.ok);
    const QJsonObject menu = resultAt(run, 0);
    QCOMPARE(strings(menu.value(QStringLiteral("items"))),
             QStringList({QStringLiteral("Mozilla Firefox (virtual host URL) (Default)"),
                          QStringLiteral("Mozilla Firefox (Default)"),
                          QStringLiteral("Opera"),
                          QStringLiteral("Opera (virtual host URL)"),
                          QStringLiteral("Chromium"),
                          QStringLiteral("Chromium (virtual host URL)")}));
    QCOMPARE(strings(menu.value(QStringLiteral("shortcuts"))),
             QStringList({QStringLiteral("Alt+F2"),
                          QStringLiteral("F2"),
                          QStringLiteral("Ctrl+F6"),
                          QStringLiteral("Alt+F6"),
                          QStringLiteral("Ctrl+F7"),
                          QStringLiteral("Alt+F7")}));
    const QJsonArray checked = menu.value(QStringLiteral("checked")).toArray();
    // One entry checked: the default browser's own.
    QCOMPARE(checked, QJsonArray({false, true, false, false, false, false}));
}

// The desktop takes 3 s to name its browser: the window and the menu do not wait for it.
// Until it answers the first browser found is the default; then the menu, its check mark
// and the hotkeys follow the desktop's choice.
void tst_viewinbrowser::windowDoesNotWaitForTheDesktop()
{
    // Each start adds its lines.
    QByteArray appender(kRecorder);
    appender.replace("} > ", "} >> ");
    for (const char *name : {"firefox", "chromium"})
        WriteStub(QLatin1String(name), appender);
    WriteStub(QStringLiteral("xdg-settings"),
              "#!/bin/sh\n/bin/sleep 3\necho 'desktop answered' >> \"$TESSEL_TRACE_FILE\"\necho "
              "chromium.desktop\n");
    const QString path = WritePage();
    QVERIFY(!path.isEmpty());

    AppSandbox box;
    const SRun run = runSteps(box,
                              {open(path, QStringLiteral("p")),
                               browserMenu(QString()),
                               keys(QStringLiteral("F2")),
                               browserMenu(QString(), QStringLiteral("Chromium (Default)")),
                               keys(QStringLiteral("Ctrl+F6")),
                               keys(QStringLiteral("F2"))},
                              {},
                              {},
                              {},
                              Environment());
    QVERIFY(run.ok);
    const int started = int(run.trace.indexOf(QStringLiteral("started")));
    const int answered = int(run.trace.indexOf(QStringLiteral("desktop answered")));
    QVERIFY2(started >= 0 && answered > started, qPrintable(run.trace.join(QLatin1Char('\n'))));

    const QJsonObject before = resultAt(run, 1);
    QCOMPARE(strings(before.value(QStringLiteral("items"))), firefoxFirst());
    QCOMPARE(strings(before.value(QStringLiteral("shortcuts"))), kTwoBrowserKeys);
    const QJsonObject after = resultAt(run, 3);
    QCOMPARE(strings(after.value(QStringLiteral("items"))), chromiumFirst());
    QCOMPARE(strings(after.value(QStringLiteral("shortcuts"))), kTwoBrowserKeys);
    QCOMPARE(after.value(QStringLiteral("checked")).toArray(),
             QJsonArray({false, true, false, false}));

    // F2 went to Firefox before the answer, to Chromium after it; Ctrl+F6 is Firefox's now.
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const QStringList once{QStringLiteral("1"), url};
    QCOMPARE(ArgumentsOf(QStringLiteral("chromium")), once);
    QStringList firefox;
    QElapsedTimer waited;
    waited.start();
    while ((firefox = ArgumentsOf(QStringLiteral("firefox"))).size() < 4
           && waited.elapsed() < 10000)
        QThread::msleep(20);
    QCOMPARE(firefox, once + once);
}

void tst_viewinbrowser::desktopAnswerNamesTheDefault_data()
{
    QTest::addColumn<QByteArray>("answer"); // what the stand-in tool runs before it answers
    QTest::addColumn<int>("wait");          // ms the program runs before the menu opens

    QTest::newRow("slow answer") << QByteArray("/bin/sleep 1\n") << 0;
    // It answered long before the menu opens.
    QTest::newRow("answer given long ago") << QByteArray() << 3000;
}

void tst_viewinbrowser::desktopAnswerNamesTheDefault()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, wait);

    // Its answer, not the first browser installed, is the default; it is asked once.
    for (const char *name : {"firefox", "chromium"})
        WriteStub(QLatin1String(name), kRecorder);
    const QString asked = m_dir->path() + QStringLiteral("/asked");
    WriteStub(QStringLiteral("xdg-settings"),
              "#!/bin/sh\necho x >> '" + asked.toUtf8() + "'\n" + answer
                  + "echo chromium.desktop\n");

    AppSandbox box;
    QJsonArray steps;
    if (wait > 0)
        steps.append(step(QStringLiteral("wait"), {{QStringLiteral("ms"), wait}}));
    steps.append(browserMenu(QString(), QStringLiteral("Chromium (Default)")));
    const SRun run = runSteps(box, steps, {}, {}, {}, Environment());
    QVERIFY(run.ok);
    QCOMPARE(strings(resultAt(run, steps.size() - 1).value(QStringLiteral("items"))),
             chromiumFirst());
    QFile calls(asked);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QCOMPARE(calls.readAll(), QByteArray("x\n"));
}

// The desktop's browser is none of the known ones: its commands are added when it answers,
// at the top, and the hotkeys of the places go on as before.
void tst_viewinbrowser::desktopNamesAnotherBrowser_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("shortcuts");

    QTest::newRow("beside known ones")
        << QStringList{QStringLiteral("firefox"), QStringLiteral("chromium")}
        << QStringList{QStringLiteral("vivaldi (virtual host URL) (Default)"),
                       QStringLiteral("vivaldi (Default)"),
                       QStringLiteral("Mozilla Firefox"),
                       QStringLiteral("Mozilla Firefox (virtual host URL)"),
                       QStringLiteral("Chromium"),
                       QStringLiteral("Chromium (virtual host URL)")}
        << QStringList{QStringLiteral("Alt+F2"),
                       QStringLiteral("F2"),
                       QStringLiteral("Ctrl+F6"),
                       QStringLiteral("Alt+F6"),
                       QStringLiteral("Ctrl+F7"),
                       QStringLiteral("Alt+F7")};
    QTest::newRow("the only one") << QStringList()
                                  << QStringList{QStringLiteral(
                                                     "vivaldi (virtual host URL) (Default)"),
                                                 QStringLiteral("vivaldi (Default)")}
                                  << QStringList{QStringLiteral("Alt+F2"), QStringLiteral("F2")};
}

void tst_viewinbrowser::desktopNamesAnotherBrowser()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, items);
    QFETCH(QStringList, shortcuts);
    for (const QString &name : installed + QStringList{QStringLiteral("vivaldi")})
        WriteStub(name, kRecorder);
    WriteStub(QStringLiteral("xdg-settings"), "#!/bin/sh\n/bin/sleep 1\necho vivaldi.desktop\n");
    const QString path = WritePage();
    QVERIFY(!path.isEmpty());

    AppSandbox box;
    const SRun run = runSteps(box,
                              {open(path, QStringLiteral("p")),
                               browserMenu(QString(), QStringLiteral("vivaldi (Default)")),
                               keys(QStringLiteral("F2"))},
                              {},
                              {},
                              {},
                              Environment());
    QVERIFY(run.ok);
    const QJsonObject menu = resultAt(run, 1);
    QCOMPARE(strings(menu.value(QStringLiteral("items"))), items);
    QCOMPARE(strings(menu.value(QStringLiteral("shortcuts"))), shortcuts);
    QCOMPARE(
        ArgumentsOf(QStringLiteral("vivaldi")),
        QStringList({QStringLiteral("1"), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)}));
}

// The desktop's answer of the last run fills the menu before this run's answer comes, when
// the browser it names is still installed.
void tst_viewinbrowser::rememberedAnswerFillsTheMenuAtOnce_data()
{
    QTest::addColumn<bool>("stillInstalled");
    QTest::newRow("still installed") << true;
    QTest::newRow("no longer installed") << false;
}

void tst_viewinbrowser::rememberedAnswerFillsTheMenuAtOnce()
{
    QFETCH(bool, stillInstalled);
    for (const char *name : {"firefox", "chromium"})
        WriteStub(QLatin1String(name), kRecorder);
    WriteStub(QStringLiteral("xdg-settings"), "#!/bin/sh\necho chromium.desktop\n");
    AppSandbox box;
    const SRun first = runSteps(box,
                                {browserMenu(QString(), QStringLiteral("Chromium (Default)"))},
                                {},
                                {},
                                {},
                                Environment());
    QVERIFY(first.ok);
    QCOMPARE(strings(resultAt(first, 0).value(QStringLiteral("items"))), chromiumFirst());

    // This time the desktop is too slow to answer while the program runs.
    WriteStub(QStringLiteral("xdg-settings"), "#!/bin/sh\n/bin/sleep 5\necho chromium.desktop\n");
    if (!stillInstalled)
        QVERIFY(QFile::remove(m_sBin + QStringLiteral("/chromium")));
    const SRun second = runSteps(box, {browserMenu(QString())}, {}, {}, {}, Environment());
    QVERIFY(second.ok);
    const QJsonObject menu = resultAt(second, 0);
    if (stillInstalled) {
        QCOMPARE(strings(menu.value(QStringLiteral("items"))), chromiumFirst());
        QCOMPARE(strings(menu.value(QStringLiteral("shortcuts"))), kTwoBrowserKeys);
    } else {
        QCOMPARE(strings(menu.value(QStringLiteral("items"))),
                 QStringList({QStringLiteral("Mozilla Firefox (virtual host URL) (Default)"),
                              QStringLiteral("Mozilla Firefox (Default)")}));
    }
}

// Without an answer the first browser found stays the default.
void tst_viewinbrowser::noAnswerLeavesTheFirstBrowser_data()
{
    QTest::addColumn<QByteArray>("tool"); // the stand-in xdg-settings; empty: none at all
    QTest::newRow("no xdg-settings") << QByteArray();
    QTest::newRow("fails") << QByteArray("#!/bin/sh\necho chromium.desktop\nexit 3\n");
    QTest::newRow("says nothing") << QByteArray("#!/bin/sh\necho\n");
    QTest::newRow("names a browser not installed")
        << QByteArray("#!/bin/sh\necho vivaldi.desktop\n");
    QTest::newRow("killed") << QByteArray("#!/bin/sh\nkill -9 $$\n");
}

void tst_viewinbrowser::noAnswerLeavesTheFirstBrowser()
{
    QFETCH(QByteArray, tool);
    for (const char *name : {"firefox", "chromium"})
        WriteStub(QLatin1String(name), kRecorder);
    if (tool.isEmpty())
        QVERIFY(QFile::remove(m_sBin + QStringLiteral("/xdg-settings")));
    else
        WriteStub(QStringLiteral("xdg-settings"), tool);
    AppSandbox box;
    // The tool has long ended when the menu opens.
    const SRun run = runSteps(
        box,
        {step(QStringLiteral("wait"), {{QStringLiteral("ms"), 1500}}), browserMenu(QString())},
        {},
        {},
        {},
        Environment());
    QVERIFY(run.ok);
    const QJsonObject menu = resultAt(run, 1);
    QCOMPARE(strings(menu.value(QStringLiteral("items"))), firefoxFirst());
    QCOMPARE(strings(menu.value(QStringLiteral("shortcuts"))), kTwoBrowserKeys);
}

void tst_viewinbrowser::commandsStartTheBrowserWithTheAddress_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("how");      // a menu entry's text, or "keys:" and a hotkey
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QString>("expected"); // the address; %1 stands for the file's URL

    QTest::newRow("F2, default browser") << QStringLiteral("page.html") << QStringLiteral("keys:F2")
                                         << QStringLiteral("firefox") << QStringLiteral("%1");
    QTest::newRow("blanks and semicolon") << QStringLiteral("my page; x.html") << QStringLiteral("keys:F2")
                                          << QStringLiteral("firefox") << QStringLiteral("%1");
    QTest::newRow("Ctrl+F7, second browser") << QStringLiteral("page.html") << QStringLiteral("keys:Ctrl+F7")
                                             << QStringLiteral("chromium") << QStringLiteral("%1");
    QTest::newRow("menu entry") << QStringLiteral("page.html") << QStringLiteral("Opera")
                                << QStringLiteral("opera") << QStringLiteral("%1");
    QTest::newRow("web server fallback: name only") << QStringLiteral("sub/page.php")
                                                    << QStringLiteral("keys:Alt+F2") << QStringLiteral("firefox")
                                                    << QStringLiteral("http://localhost/page.php");
}

void tst_viewinbrowser::commandsStartTheBrowserWithTheAddress()
{
    QFETCH(QString, fileName);
    QFETCH(QString, how);
    QFETCH(QString, browser);
    QFETCH(QString, expected);
    for (const char *name : {"firefox", "chromium", "opera"})
        WriteStub(QLatin1String(name), kRecorder);
    const QString path = m_dir->filePath(QStringLiteral("site/") + fileName);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(writeAll(path, "<p>old</p>\n"));

    const QJsonObject run = how.startsWith(QLatin1String("keys:")) ? keys(how.mid(5)) : browserMenu(how);
    AppSandbox box;
    const SRun result = runSteps(box,
                                 {open(path, QStringLiteral("p")),
                                  setLine(QStringLiteral("p"), 0, QStringLiteral("<p>new</p>")),
                                  run},
                                 {}, {}, {}, Environment());
    QVERIFY(result.ok);

    const QStringList arguments = ArgumentsOf(browser);
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QCOMPARE(arguments, QStringList({QStringLiteral("1"), expected.arg(url)}));
    if (fileName.contains(QLatin1Char(' ')))
        QVERIFY(url.contains(QLatin1String("my%20page;%20x.html")));
    // The modified document was saved before the browser started.
    QCOMPARE(readAll(path), QByteArray("<p>new</p>\n"));
    for (const char *other : {"firefox", "chromium", "opera"}) {
        if (QLatin1String(other) != browser)
            QVERIFY(!QFile::exists(m_sOut + QLatin1Char('/') + QLatin1String(other) + QStringLiteral(".args")));
    }
}

void tst_viewinbrowser::noBrowserLeavesTheMenuEmpty()
{
    AppSandbox box;
    // A machine may have real browsers in the system's folders: the PATH holds only an
    // empty folder.
    const QString empty = m_dir->filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("PATH"), empty);
    const SRun run = runSteps(box, {browserMenu(QString())}, {}, {}, {}, env);
    QVERIFY(run.ok);
    QCOMPARE(resultAt(run, 0).value(QStringLiteral("items")).toArray().size(), 0);
}

// A browser that ends at once with an error is reported with what it wrote.
void tst_viewinbrowser::failingBrowserSaysWhy()
{
    WriteStub(QStringLiteral("firefox"), "#!/bin/sh\necho 'Error: no DISPLAY environment variable specified' >&2\nexit 1\n");
    const QString path = WritePage();
    QVERIFY(!path.isEmpty());
    AppSandbox box;
    const SRun run = runSteps(box, {open(path, QStringLiteral("p")), keys(QStringLiteral("F2")),
                                    step(QStringLiteral("waitAsked"), {{QStringLiteral("count"), 1}, {QStringLiteral("ms"), 20000}})}, {}, {}, {},
                              Environment());
    QVERIFY(run.ok);
    QCOMPARE(messageTexts(run),
             QStringList{QStringLiteral("Cannot start Mozilla Firefox: Error: no DISPLAY environment variable specified")});
}

QTEST_GUILESS_MAIN(tst_viewinbrowser)
#include "tst_viewinbrowser.moc"
