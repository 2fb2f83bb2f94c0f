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

QJsonObject browserMenu(const QString &text)
{
    return step(QStringLiteral("menu"),
                {{QStringLiteral("menu"), QStringLiteral("View")},
                 {QStringLiteral("sub"), QStringLiteral("&View In Browser")},
                 {QStringLiteral("text"), text},
                 {QStringLiteral("force"), true}});
}

} // namespace

class tst_viewinbrowser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void menuListsFoundBrowsers();
    void desktopAnswerNamesTheDefault_data();
    void desktopAnswerNamesTheDefault();
    void commandsStartTheBrowserWithTheAddress_data();
    void commandsStartTheBrowserWithTheAddress();
    void noBrowserLeavesTheMenuEmpty();
    void failingBrowserSaysWhy();

private:
    void WriteStub(const QString &name, const QByteArray &body);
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

void tst_viewinbrowser::desktopAnswerNamesTheDefault_data()
{
    QTest::addColumn<QByteArray>("answer"); // what the stand-in tool runs before it answers
    QTest::addColumn<int>("wait");          // ms the program runs before the menu opens

    // The desktop takes its time to name its browser (asked once the window is up).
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
    steps.append(browserMenu(QString()));
    const SRun run = runSteps(box, steps, {}, {}, {}, Environment());
    QVERIFY(run.ok);
    QCOMPARE(strings(resultAt(run, steps.size() - 1).value(QStringLiteral("items"))),
             QStringList({QStringLiteral("Chromium (virtual host URL) (Default)"),
                          QStringLiteral("Chromium (Default)"),
                          QStringLiteral("Mozilla Firefox"),
                          QStringLiteral("Mozilla Firefox (virtual host URL)")}));
    QFile calls(asked);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QCOMPARE(calls.readAll(), QByteArray("x\n"));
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
    const QString path = m_dir->filePath(QStringLiteral("site/page.html"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(writeAll(path, "<p>x</p>\n"));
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
