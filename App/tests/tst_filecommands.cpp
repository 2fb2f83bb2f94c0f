// The file commands in the real program: the "&File" menu, Open File through the dialog
// library, Save All, Close All; and the recent-files list kept by its manager.

#include "App/tests/AppSandbox.h"
#include "App/tests/TestHelpers.h"
#include "Components/StdComponent/RecentFilesManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonObject open(const QString &path, const QString &as)
{
    return step(QStringLiteral("open"), {{QStringLiteral("path"), path}, {QStringLiteral("as"), as}, {QStringLiteral("flag"), 1}});
}

QJsonObject setLine(const QString &doc, int line, const QString &text)
{
    return step(QStringLiteral("setLine"),
                {{QStringLiteral("doc"), doc}, {QStringLiteral("line"), line}, {QStringLiteral("text"), text}});
}

QJsonObject menu(const QString &text, bool force = false)
{
    return step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("File")},
                                         {QStringLiteral("text"), text},
                                         {QStringLiteral("force"), force}});
}

QStringList documentTitles(const QJsonObject &result)
{
    QStringList out;
    for (const QJsonValue &document :
         result.value(QStringLiteral("state")).toObject().value(QStringLiteral("documents")).toArray())
        out << document.toObject().value(QStringLiteral("title")).toString();
    return out;
}

struct SRun
{
    bool ok = false;
    QJsonObject probe;
    QJsonArray results;
    QJsonArray messages;
};

SRun runSteps(AppSandbox &box, const QJsonArray &steps, const QStringList &answers = {})
{
    SRun out;
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    QJsonObject script;
    script[QStringLiteral("steps")] = steps;
    script[QStringLiteral("answers")] = QJsonArray::fromStringList(answers);
    QProcessEnvironment env;
    env.insert(QStringLiteral("TESSEL_PROBE_DOCS"),
               QString::fromUtf8(QJsonDocument(script).toJson(QJsonDocument::Compact)));
    const AppSandbox::Run run = box.run({}, env);
    if (!run.finished || run.exitCode != 0)
        qWarning() << "exit" << run.exitCode << run.stderrText.right(2000);
    out.ok = run.finished && run.exitCode == 0;
    out.probe = run.probe;
    const QJsonObject docs = run.probe.value(QStringLiteral("docs")).toObject();
    out.results = docs.value(QStringLiteral("results")).toArray();
    out.messages = docs.value(QStringLiteral("messages")).toArray();
    return out;
}

} // namespace

class tst_FileCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fileMenuOrder();
    void openWithoutLibraryNamesIt();
    void openChosenFilesInChosenEncoding();
    void saveAllSavesOnlyModified();
    void saveWritesActiveDocument();
    void closeAllStopsAtCancel();
    void closeClosesActiveOnly();

    void recentSamePathOnce_data();
    void recentSamePathOnce();
    void recentMaximum_data();
    void recentMaximum();
    void recentCaretClamped_data();
    void recentCaretClamped();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
};

void tst_FileCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_FileCommands::fileMenuOrder()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, {});
    QVERIFY(run.ok);
    const QJsonArray menus = run.probe.value(QStringLiteral("menus")).toArray();
    const QJsonObject file = entry(menus, QStringLiteral("&File"));
    const QJsonArray items = file.value(QStringLiteral("items")).toArray();
    const QStringList expected{"&New", "&Open File...", "-", "&Close", "C&lose All", "-", "&Save", "Sav&e All",
                               "Save &As...", "Change encoding", "Recent Files", "Recent Projects", "E&xit"};
    QCOMPARE(titles(items).mid(0, expected.size()), expected);
    QCOMPARE(entry(items, QStringLiteral("&Open File...")).value(QStringLiteral("shortcut")).toString(),
             QStringLiteral("Ctrl+O"));
    QCOMPARE(entry(items, QStringLiteral("&Save")).value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+S"));
    QCOMPARE(entry(items, QStringLiteral("Sav&e All")).value(QStringLiteral("shortcut")).toString(),
             QStringLiteral("Ctrl+Shift+S"));
    QCOMPARE(entry(items, QStringLiteral("&Close")).value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+W"));
    QVERIFY(entry(items, QStringLiteral("E&xit")).value(QStringLiteral("shortcut")).toString().isEmpty());
    const QJsonArray help = entry(menus, QStringLiteral("&Help")).value(QStringLiteral("items")).toArray();
    QCOMPARE(titles(help).value(0), QStringLiteral("&About"));

    const QJsonArray toolBar = run.probe.value(QStringLiteral("toolbars")).toObject()
                                   .value(QStringLiteral("Main Toolbar")).toArray();
    QCOMPARE(titles(toolBar).mid(0, 4), (QStringList{"&Open File...", "&Save", "Sav&e All", "-"}));
    QVERIFY(entry(toolBar, QStringLiteral("&Open File...")).value(QStringLiteral("icon")).toBool());
}

void tst_FileCommands::openWithoutLibraryNamesIt()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.removePath(QStringLiteral("app/libnativedlg.so"));
    const SRun run = runSteps(box, {menu(QStringLiteral("&Open File..."))}, {QStringLiteral("Ok")});
    QVERIFY(run.ok);
    QVERIFY(run.results.at(0).toObject().value(QStringLiteral("found")).toBool());
    QCOMPARE(run.messages.size(), 1);
    const QJsonObject message = run.messages.at(0).toObject();
    QCOMPARE(message.value(QStringLiteral("title")).toString(), QStringLiteral("Warning"));
    const QString text = message.value(QStringLiteral("text")).toString();
    QVERIFY2(text.startsWith(QStringLiteral("Cannot load ") + box.appDir() + QStringLiteral("/libnativedlg.so\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("File does not exist\nLibrary is not loaded\n")), qPrintable(text));
    QCOMPARE(documentTitles(run.results.at(0).toObject()), QStringList());
}

// The sandbox's dialog library is a stand-in that answers from a file beside it.
void tst_FileCommands::openChosenFilesInChosenEncoding()
{
    const QStringList files{path(QStringLiteral("open/c.txt")), path(QStringLiteral("open/a.txt")),
                            path(QStringLiteral("open/b.txt"))};
    for (const QString &file : files)
        QVERIFY(writeAll(file, "text\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    box.removePath(QStringLiteral("app/libnativedlg.so"));
    QVERIFY(QFile::copy(QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/libTesselFakeNativeDlg.so"),
                        box.appDir() + QStringLiteral("/libnativedlg.so")));
    QJsonObject open;
    open[QStringLiteral("files")] = QJsonArray::fromStringList(files);
    open[QStringLiteral("encoding")] = QStringLiteral("KOI8-R");
    box.writeFile(QStringLiteral("app/nativedlg-answers.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("open"), open}}).toJson());

    const SRun first = runSteps(box, {menu(QStringLiteral("&Open File..."))});
    QVERIFY(first.ok);
    QVERIFY(first.messages.isEmpty());
    const QJsonArray documents = first.results.at(0).toObject().value(QStringLiteral("state")).toObject()
                                     .value(QStringLiteral("documents")).toArray();
    QCOMPARE(documentTitles(first.results.at(0).toObject()), files);
    for (const QJsonValue &document : documents)
        QCOMPARE(document.toObject().value(QStringLiteral("encoding")).toString(), QStringLiteral("KOI8-R"));

    // Cancelled this time: the dialog starts from the encoding chosen before.
    box.writeFile(QStringLiteral("app/nativedlg-answers.json"), "{}");
    const SRun second = runSteps(box, {menu(QStringLiteral("&Open File..."))});
    QVERIFY(second.ok);
    QFile seenFile(box.appDir() + QStringLiteral("/nativedlg-seen.json"));
    QVERIFY(seenFile.open(QIODevice::ReadOnly));
    const QJsonArray seen = QJsonDocument::fromJson(seenFile.readAll()).array();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).toObject().value(QStringLiteral("encoding")).toString(), QString());
    QVERIFY(seen.at(0).toObject().value(QStringLiteral("filter")).toString().startsWith(
        QStringLiteral("All Files (*.*)|*.*|")));
    QCOMPARE(seen.at(1).toObject().value(QStringLiteral("encoding")).toString(), QStringLiteral("KOI8-R"));
}

void tst_FileCommands::saveAllSavesOnlyModified()
{
    const QString a = path(QStringLiteral("saveall/a.txt"));
    const QString b = path(QStringLiteral("saveall/b.txt"));
    QVERIFY(writeAll(a, "a\n"));
    QVERIFY(writeAll(b, "b\n"));
    const QDateTime untouched = QFileInfo(b).lastModified().addSecs(-100);
    {
        QFile file(b);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(untouched, QFileDevice::FileModificationTime));
    }
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, {open(a, QStringLiteral("a")), open(b, QStringLiteral("b")),
                                    setLine(QStringLiteral("a"), 0, QStringLiteral("changed")),
                                    menu(QStringLiteral("Sav&e All"), true)});
    QVERIFY(run.ok);
    QVERIFY(run.results.at(3).toObject().value(QStringLiteral("found")).toBool());
    QCOMPARE(readAll(a), QByteArray("changed\n"));
    QCOMPARE(readAll(b), QByteArray("b\n"));
    QCOMPARE(QFileInfo(b).lastModified(), untouched);
}

void tst_FileCommands::saveWritesActiveDocument()
{
    const QString a = path(QStringLiteral("save/a.txt"));
    const QString b = path(QStringLiteral("save/b.txt"));
    QVERIFY(writeAll(a, "a\n"));
    QVERIFY(writeAll(b, "b\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, {open(a, QStringLiteral("a")), open(b, QStringLiteral("b")),
                                    setLine(QStringLiteral("a"), 0, QStringLiteral("changed a")),
                                    setLine(QStringLiteral("b"), 0, QStringLiteral("changed b")),
                                    step(QStringLiteral("activate"), {{QStringLiteral("doc"), QStringLiteral("b")}}),
                                    menu(QStringLiteral("&Save"), true)});
    QVERIFY(run.ok);
    QVERIFY(run.results.at(5).toObject().value(QStringLiteral("found")).toBool());
    QCOMPARE(readAll(b), QByteArray("changed b\n"));
    QCOMPARE(readAll(a), QByteArray("a\n"));
}

void tst_FileCommands::closeAllStopsAtCancel()
{
    const QStringList names{QStringLiteral("one.txt"), QStringLiteral("two.txt"), QStringLiteral("three.txt")};
    QJsonArray steps;
    for (const QString &name : names) {
        QVERIFY(writeAll(path(QStringLiteral("closeall/") + name), "text\n"));
        steps.append(open(path(QStringLiteral("closeall/") + name), name));
        steps.append(setLine(name, 0, QStringLiteral("changed")));
    }
    steps.append(menu(QStringLiteral("C&lose All")));
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, steps, {QStringLiteral("Discard"), QStringLiteral("Cancel"), QStringLiteral("Discard"), QStringLiteral("Discard")});
    QVERIFY(run.ok);
    const QJsonObject closed = run.results.at(6).toObject();
    QVERIFY(closed.value(QStringLiteral("found")).toBool());
    QCOMPARE(documentTitles(closed), (QStringList{path(QStringLiteral("closeall/two.txt")),
                                                  path(QStringLiteral("closeall/three.txt"))}));
    QCOMPARE(run.messages.at(0).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Save changes to one.txt?"));
    QCOMPARE(run.messages.at(1).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Save changes to two.txt?"));
    QCOMPARE(readAll(path(QStringLiteral("closeall/one.txt"))), QByteArray("text\n"));
}

void tst_FileCommands::closeClosesActiveOnly()
{
    const QString a = path(QStringLiteral("close/a.txt"));
    const QString b = path(QStringLiteral("close/b.txt"));
    QVERIFY(writeAll(a, "a\n"));
    QVERIFY(writeAll(b, "b\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, {open(a, QStringLiteral("a")), open(b, QStringLiteral("b")),
                                    step(QStringLiteral("activate"), {{QStringLiteral("doc"), QStringLiteral("a")}}),
                                    menu(QStringLiteral("&Close"), true)});
    QVERIFY(run.ok);
    QVERIFY(run.results.at(3).toObject().value(QStringLiteral("found")).toBool());
    QCOMPARE(documentTitles(run.results.at(3).toObject()), QStringList{b});
    QVERIFY(run.messages.isEmpty());
}

// ---- Recent files

void tst_FileCommands::recentSamePathOnce_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("same") << "/w/a.php" << "/w/a.php";
    QTest::newRow("backslashes then slashes") << "\\w\\a.php" << "/w/a.php";
    QTest::newRow("slashes then backslashes") << "/w/a.php" << "\\w\\a.php";
}

void tst_FileCommands::recentSamePathOnce()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    CRecentFilesManager manager(nullptr);
    TE::SDK::SRecentFileInfo info;
    info.sFileName = first.toStdWString();
    info.nEncoding = 1;
    manager.AddFile(info);
    info.sFileName = L"/w/other.php";
    manager.AddFile(info);
    info.sFileName = second.toStdWString();
    info.nEncoding = 2;
    manager.AddFile(info);
    const std::vector<TE::SDK::SRecentFileInfo> files = manager.GetFiles();
    QCOMPARE(int(files.size()), 2);
    // The latest form of the path is kept, most recent first.
    QCOMPARE(QString::fromStdWString(files.at(0).sFileName), second);
    QCOMPARE(files.at(0).nEncoding, 2);
    QCOMPARE(manager.GetFileInfo(L"\\w\\a.php").nEncoding, 2);
}

void tst_FileCommands::recentMaximum_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("kept");
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("more than held") << 10 << 5;
}

void tst_FileCommands::recentMaximum()
{
    QFETCH(int, maximum);
    QFETCH(int, kept);
    CRecentFilesManager manager(nullptr);
    TE::SDK::SRecentFileInfo info;
    for (int i = 0; i < 5; ++i) {
        info.sFileName = QStringLiteral("/w/%1.txt").arg(i).toStdWString();
        manager.AddFile(info);
    }
    manager.SetMaxCount(maximum);
    std::vector<TE::SDK::SRecentFileInfo> files = manager.GetFiles();
    QCOMPARE(int(files.size()), kept);
    if (kept > 0)
        QCOMPARE(QString::fromStdWString(files.front().sFileName), QStringLiteral("/w/4.txt"));
    // Adding under the maximum keeps the list within it.
    info.sFileName = L"/w/new.txt";
    manager.AddFile(info);
    files = manager.GetFiles();
    QCOMPARE(int(files.size()), std::max(0, std::min(maximum, kept + 1)));
}

void tst_FileCommands::recentCaretClamped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("wantX");
    QTest::addColumn<int>("wantY");
    const QString text = QString::fromUtf8("one\r\ntwo two\n\xF0\x9F\x98\x80x");
    QTest::newRow("inside") << text << 2 << 1 << 2 << 1;
    QTest::newRow("line past the end") << text << 1 << 10 << 1 << 2;
    QTest::newRow("column past the line") << text << 9 << 0 << 3 << 0;
    QTest::newRow("negative") << text << -4 << -2 << 0 << 0;
    QTest::newRow("surrogate pair counts two") << text << 9 << 2 << 3 << 2;
    QTest::newRow("empty text") << QString() << 5 << 5 << 0 << 0;
}

void tst_FileCommands::recentCaretClamped()
{
    QFETCH(QString, text);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, wantX);
    QFETCH(int, wantY);
    CRecentFilesManager::ClampCaret(x, y, text);
    QCOMPARE(x, wantX);
    QCOMPARE(y, wantY);
}

QTEST_GUILESS_MAIN(tst_FileCommands)
#include "tst_filecommands.moc"
