// The file commands in the real program: the "&File" menu, Open File through the dialog
// library, Save All, Close All; and the recent-files list kept by its manager.

#include "App/tests/ProbeRun.h"
#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Components/StdComponent/RecentFilesManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <boost/make_shared.hpp>

namespace {

// The File menu's command with that text.
QJsonObject menu(const QString &text, bool force = false)
{
    // The menu is named "File" without the ampersand it has in the probe's menu list, while the
    // command's own text keeps its mnemonic mark, as in "&Open File...". A wrong mark shows up as
    // a false "found" in the step's result, which is why several tests check that field.
    return menuCommand(QStringLiteral("File"), text, force);
}

// Opens a registry manager over an INI file of the test's own instead of the user's settings. The
// lists reach the file by the time the store is destroyed, so tests that look at the file with
// their own QSettings first close the scope holding the store.
std::unique_ptr<CTERegistryManager> openStore(const QString &file, TE::SDK::IApplication *app = nullptr)
{
    auto store = std::make_unique<CTERegistryManager>();
    // The QSettings object is handed over with no owner left on this side, so nothing here deletes
    // it. IniFormat makes the storage a plain file at the given path, which the tests can fill
    // beforehand and read afterwards.
    store->Init(app, L"Software\\Tessel\\TesselIDE\\", new QSettings(file, QSettings::IniFormat));
    return store;
}

// SetMaxCount is called on the concrete manager, so the tests that change the maximum go through
// this cast. The pointer belongs to the store and must not be used after it is gone.
CRecentFilesManager *recentOf(CTERegistryManager &store)
{
    return dynamic_cast<CRecentFilesManager *>(store.GetRecentFilesManager());
}

// Fills in nothing but the name; the other fields keep the defaults of the structure. An empty
// name is allowed, and sessionListRemoteRules uses one to make a nameless record.
TE::SDK::SRecentFileInfo fileRecord(const QString &name)
{
    TE::SDK::SRecentFileInfo info;
    info.sFileName = name.toStdWString();
    return info;
}

// Keeps the order of the list, since the tests compare order as well as content: most recent first
// for the recent files, the saved order for the working files.
QStringList namesOf(const std::vector<TE::SDK::SRecentFileInfo> &files)
{
    QStringList out;
    for (const TE::SDK::SRecentFileInfo &info : files)
        out << QString::fromStdWString(info.sFileName);
    return out;
}

// The file explorer as the session list asks it about remote files.
class CRemoteExplorer : public TE::SDK::CApplicationComponent, public TE::SDK::IRemoteFilesInfo
{
public:
    // The two arguments are the two things the session list can ask: whether remote files are to
    // be reopened, and the one folder that holds local copies of remote files.
    CRemoteExplorer(bool reopen, const std::wstring &copies)
        : m_bReopen(reopen)
        , m_sCopies(copies)
    {}
    std::wstring GetComponentName() override { return L"IExplorer"; }
    bool IsReopenRemoteFiles() override { return m_bReopen; }
    std::vector<std::wstring> GetRemoteCopyFolders() override { return {m_sCopies}; }

private:
    bool m_bReopen;
    std::wstring m_sCopies;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table of rows for the slot of the same name. A new test therefore needs its declaration here
// as well as its body. The class lives in a .cpp file, so its moc output is included at the very
// end.
class tst_FileCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fileMenuOrder();
    void openWithoutLibraryNamesIt();
    void openChosenFilesInChosenEncoding();
    void rememberedEncodingsKeepTheCase();
    void saveAllSavesOnlyModified();
    void saveWritesActiveDocument();
    void closeAllStopsAtCancel();
    void closeClosesActiveOnly();
    void saveAsWritesChosenFile_data();
    void saveAsWritesChosenFile();
    void saveAsCancelledChangesNothing();
    void saveAsOntoModifiedDocumentAsksIt_data();
    void saveAsOntoModifiedDocumentAsksIt();
    void saveUntitledAsksForTheFile();
    void saveAsWithoutLibraryNamesIt();

    void recentSamePathOnce_data();
    void recentSamePathOnce();
    void recentMaximum_data();
    void recentMaximum();
    void recentCaretClamped_data();
    void recentCaretClamped();
    void recentRecordForms_data();
    void recentRecordForms();
    void recentBeyondMaximumDropsOldest();
    void recentShorterListsLeaveNoStaleRecords();
    void recentDamagedRecordsReadAsEmpty();
    void sessionListRemoteRules_data();
    void sessionListRemoteRules();
    void caretAndBlocksComeBackOnReopening();

private:
    // One folder shared by the tests that drive the program, removed with the test object. Each of
    // them works in a subfolder of its own, such as "save/" or "closeall/", so that files left by
    // one cannot change the outcome of another. The tests of stored recent-files records make
    // their own temporary folder instead.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
};

void tst_FileCommands::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the remaining tests, so none of them builds
    // paths on a folder that could not be created.
    QVERIFY(m_dir.isValid());
}

void tst_FileCommands::fileMenuOrder()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // No steps are needed: the menus and tool bars are read from the probe taken of the running
    // program, not from step results.
    const SRun run = runSteps(box, {});
    QVERIFY(run.ok);
    const QJsonArray menus = run.probe.value(QStringLiteral("menus")).toArray();
    const QJsonObject file = entry(menus, QStringLiteral("&File"));
    const QJsonArray items = file.value(QStringLiteral("items")).toArray();
    // The project component's entries stand among them.
    const QStringList expected{"&New", "&Open File...", "Open Folder", "&Close", "C&lose All", "-", "&Save",
                               "Sav&e All", "Save &As...", "Change encoding", "-", "Show in File Manager", "-",
                               "Open Pro&ject...", "-", "Recent Files", "Recent Projects", "E&xit"};
    // Comparing just the leading part of the menu lets entries be added after "E&xit" without
    // breaking the test. An entry inserted anywhere before it, or a separator moved, still fails.
    QCOMPARE(titles(items).mid(0, expected.size()), expected);
    QCOMPARE(entry(items, QStringLiteral("&Open File...")).value(QStringLiteral("shortcut")).toString(),
             QStringLiteral("Ctrl+O"));
    QCOMPARE(entry(items, QStringLiteral("&Save")).value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+S"));
    QCOMPARE(entry(items, QStringLiteral("Sav&e All")).value(QStringLiteral("shortcut")).toString(),
             QStringLiteral("Ctrl+Shift+S"));
    QCOMPARE(entry(items, QStringLiteral("&Close")).value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+W"));
    QVERIFY(entry(items, QStringLiteral("E&xit")).value(QStringLiteral("shortcut")).toString().isEmpty());
    const QJsonArray help = entry(menus, QStringLiteral("&Help")).value(QStringLiteral("items")).toArray();
    // value(0) gives an empty string when the Help menu has no entries, so the test then fails on
    // the comparison instead of stopping on an index out of range.
    QCOMPARE(titles(help).value(0), QStringLiteral("&About"));

    const QJsonArray toolBar = run.probe.value(QStringLiteral("toolbars")).toObject()
                                   .value(QStringLiteral("Main Toolbar")).toArray();
    // The templates' "New" drop-down comes first, then the file commands.
    QCOMPARE(titles(toolBar).mid(0, 5), (QStringList{"NewFile", "&Open File...", "&Save", "Sav&e All", "-"}));
    QVERIFY(entry(toolBar, QStringLiteral("&Open File...")).value(QStringLiteral("icon")).toBool());
}

void tst_FileCommands::openWithoutLibraryNamesIt()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // Taking the library out of the sandbox's copy of the program forces the load to fail, without
    // touching the built files that other tests start from.
    box.removePath(QStringLiteral("app/libnativedlg.so"));
    // The last argument lists the buttons that answer message boxes, in the order the boxes
    // appear. The warning is expected here, so its Ok is supplied.
    const SRun run = runSteps(box, {menu(QStringLiteral("&Open File..."))}, {QStringLiteral("Ok")});
    QVERIFY(run.ok);
    QVERIFY(run.results.at(0).toObject().value(QStringLiteral("found")).toBool());
    QCOMPARE(run.messages.size(), 1);
    const QJsonObject message = run.messages.at(0).toObject();
    QCOMPARE(message.value(QStringLiteral("title")).toString(), QStringLiteral("Warning"));
    const QString text = message.value(QStringLiteral("text")).toString();
    // The text is checked in two pieces: the full path of the library at the start, then the
    // reasons somewhere after it. What stands between or behind them is left free.
    QVERIFY2(text.startsWith(QStringLiteral("Cannot load ") + box.appDir() + QStringLiteral("/libnativedlg.so\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("File does not exist\nLibrary is not loaded\n")), qPrintable(text));
    // With no dialog there is no choice of files, so the command must end with no document open.
    QCOMPARE(documentTitles(run.results.at(0).toObject()), QStringList());
}

// The sandbox's dialog library is a stand-in that answers from a file beside it.
void tst_FileCommands::openChosenFilesInChosenEncoding()
{
    // The names are deliberately out of alphabetical order. The documents must open as c, a, b, so
    // a command that sorted the chosen files would fail the title comparison below.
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
    // An "open" entry in this file is the choice the user would make in the dialog: the paths and
    // one encoding for all of them.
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
    // A second run in the same sandbox is a restart of the program with the same settings. The
    // encoding therefore has to survive on disk, not just in memory.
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
    // A needless save of b.txt would write the same bytes, so its content alone cannot reveal it.
    // Setting its time 100 seconds back makes any rewrite visible as a newer time.
    const QDateTime untouched = QFileInfo(b).lastModified().addSecs(-100);
    {
        QFile file(b);
        // setFileTime works on an open file. The inner scope closes it again before the program
        // starts, so that the handle cannot interfere with the time being tested.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(untouched, QFileDevice::FileModificationTime));
    }
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, {open(a, QStringLiteral("a")), open(b, QStringLiteral("b")),
                                    setLine(QStringLiteral("a"), 0, QStringLiteral("changed")),
                                    menu(QStringLiteral("Sav&e All"), true)});
    QVERIFY(run.ok);
    // Results are numbered like the steps: 0 and 1 are the opens, 2 the edit, 3 the menu command.
    // Adding a step before the command means moving this index too.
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
    // Both documents are edited, so that "modified" alone cannot decide what gets saved.
    // Activating b then makes it the one that must be written, while a keeps its old content on
    // disk and its edits in memory.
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
        // The file's name doubles as the document's label in later steps. Each name adds two
        // steps, an open and an edit, so the three files take results 0 to 5 and Close All is
        // result 6.
        steps.append(open(path(QStringLiteral("closeall/") + name), name));
        steps.append(setLine(name, 0, QStringLiteral("changed")));
    }
    steps.append(menu(QStringLiteral("C&lose All")));
    AppSandbox box;
    QVERIFY(box.isValid());
    // Discard closes one.txt and Cancel stops at two.txt. The extra Discard answers matter: if
    // Close All went on past the Cancel, they would let three.txt close as well, and the list of
    // remaining titles would show it.
    const SRun run = runSteps(box, steps, {QStringLiteral("Discard"), QStringLiteral("Cancel"), QStringLiteral("Discard"), QStringLiteral("Discard")});
    QVERIFY(run.ok);
    const QJsonObject closed = run.results.at(6).toObject();
    QVERIFY(closed.value(QStringLiteral("found")).toBool());
    QCOMPARE(documentTitles(closed), (QStringList{path(QStringLiteral("closeall/two.txt")),
                                                  path(QStringLiteral("closeall/three.txt"))}));
    QCOMPARE(run.messages.at(0).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Save changes to one.txt?"));
    QCOMPARE(run.messages.at(1).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Save changes to two.txt?"));
    // Discard must drop the edit, not save it, so the closed file still has its first content.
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
    // b is opened last, and a is then made active. Closing whatever was opened most recently would
    // leave the wrong document behind and fail the check of the titles.
    const SRun run = runSteps(box, {open(a, QStringLiteral("a")), open(b, QStringLiteral("b")),
                                    step(QStringLiteral("activate"), {{QStringLiteral("doc"), QStringLiteral("a")}}),
                                    menu(QStringLiteral("&Close"), true)});
    QVERIFY(run.ok);
    QVERIFY(run.results.at(3).toObject().value(QStringLiteral("found")).toBool());
    QCOMPARE(documentTitles(run.results.at(3).toObject()), QStringList{b});
    // Neither document was edited, so closing must not ask anything.
    QVERIFY(run.messages.isEmpty());
}

// ---- Save As through the dialog library

namespace {

// Puts the stand-in dialog library into the sandbox; it answers the save dialog with save.
void useFakeDialogs(AppSandbox &box, const QJsonObject &save)
{
    box.removePath(QStringLiteral("app/libnativedlg.so"));
    QVERIFY(QFile::copy(QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/libTesselFakeNativeDlg.so"),
                        box.appDir() + QStringLiteral("/libnativedlg.so")));
    QJsonObject answers;
    if (!save.isEmpty())
        answers[QStringLiteral("save")] = save;
    box.writeFile(QStringLiteral("app/nativedlg-answers.json"), QJsonDocument(answers).toJson());
}

QJsonArray dialogCalls(AppSandbox &box)
{
    QFile file(box.appDir() + QStringLiteral("/nativedlg-seen.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
}

// Reads one document out of the program state recorded after a step. A missing key or an index
// past the end gives an empty object, so a wrong result fails in the caller's comparison instead
// of crashing.
QJsonObject documentOf(const QJsonObject &result, int index = 0)
{
    return result.value(QStringLiteral("state")).toObject().value(QStringLiteral("documents")).toArray()
        .at(index).toObject();
}

// UTF-8 bytes written as escapes, so that the encoding of this source file does not matter; users
// decode them with QString::fromUtf8. All of them lie outside ASCII, because plain ASCII text
// would give the same bytes in each of the encodings tested and prove nothing.
const char kCyrillic[] = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";

} // namespace

void tst_FileCommands::saveAsWritesChosenFile_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("KOI8-R, Windows line ends") << "KOI8-R" << "\r\n";
    QTest::newRow("windows-1251, Unix line ends") << "windows-1251" << "\n";
    QTest::newRow("UTF-8, Unix line ends") << "UTF-8" << "\n";
}

void tst_FileCommands::saveAsWritesChosenFile()
{
    QFETCH(QString, encoding);
    QFETCH(QString, lineEnd);
    // The row's tag becomes part of the path, so each row has its own pair of files and cannot
    // find a target left by the row before. A tag with a slash in it would add another folder
    // level.
    const QString a = path(QStringLiteral("saveas/%1/a.txt").arg(QTest::currentDataTag()));
    const QString target = path(QStringLiteral("saveas/%1/b.txt").arg(QTest::currentDataTag()));
    QVERIFY(writeAll(a, "old\nsecond\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    QJsonObject save;
    // Only the last of several paths counts.
    save[QStringLiteral("files")] = QJsonArray{path(QStringLiteral("saveas/never.txt")), target};
    save[QStringLiteral("encoding")] = encoding;
    save[QStringLiteral("lineEnd")] = lineEnd;
    useFakeDialogs(box, save);
    // Step 2 is the Save As. Step 3 opens the other dialog just to record what it is offered:
    // there is no "open" entry among the answers, so it counts as cancelled and opens nothing.
    const SRun run = runSteps(box, {open(a, QStringLiteral("a")),
                                    setLine(QStringLiteral("a"), 0, QString::fromUtf8(kCyrillic)),
                                    menu(QStringLiteral("Save &As..."), true),
                                    menu(QStringLiteral("&Open File..."), true)});
    QVERIFY(run.ok);
    QVERIFY(run.messages.isEmpty());
    // codecForName returns null for a name Qt does not know, and the next line catches that before
    // the pointer is used.
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    QVERIFY(codec);
    const QByteArray end = lineEnd.toLatin1();
    // The chosen line end applies to the whole file, not just the edited line. With "\r\n" the
    // untouched "second" line, read with "\n", must come out ending in "\r\n" too.
    QCOMPARE(readAll(target), codec->fromUnicode(QString::fromUtf8(kCyrillic)) + end + "second" + end);
    QCOMPARE(readAll(a), QByteArray("old\nsecond\n"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("saveas/never.txt"))));

    const QJsonObject saved = run.results.at(2).toObject();
    const QJsonObject document = documentOf(saved);
    QCOMPARE(document.value(QStringLiteral("title")).toString(), target);
    QCOMPARE(document.value(QStringLiteral("encoding")).toString(), encoding);
    QCOMPARE(document.value(QStringLiteral("modified")).toInt(), 0);
    const QJsonArray tabs = saved.value(QStringLiteral("state")).toObject().value(QStringLiteral("group1")).toArray();
    // Save As turns the open document into the new file. A second tab would mean that the copy was
    // opened beside the original.
    QCOMPARE(tabs.size(), 1);
    // Just the start of the label is compared, so the tab may show more after the file name.
    QVERIFY2(tabs.at(0).toString().startsWith(QStringLiteral("b.txt")), qPrintable(tabs.at(0).toString()));

    const QJsonArray calls = dialogCalls(box);
    QCOMPARE(calls.size(), 2);
    const QJsonObject asked = calls.at(0).toObject();
    QCOMPARE(asked.value(QStringLiteral("call")).toString(), QStringLiteral("SaveFile"));
    // The dialog must start from the document as it stands: its present path and the "\n" line
    // ends read from the file, not those chosen afterwards.
    QCOMPARE(asked.value(QStringLiteral("fileName")).toString(), a);
    QCOMPARE(asked.value(QStringLiteral("lineEnd")).toString(), QStringLiteral("\n"));
    QVERIFY(!asked.value(QStringLiteral("encoding")).toString().isEmpty());
    QVERIFY(asked.value(QStringLiteral("filter")).toString().startsWith(QStringLiteral("All Files (*.*)|*.*|")));
    // The next open dialog starts from the encoding chosen here.
    QCOMPARE(calls.at(1).toObject().value(QStringLiteral("call")).toString(), QStringLiteral("OpenFiles"));
    QCOMPARE(calls.at(1).toObject().value(QStringLiteral("encoding")).toString(), encoding);
}

void tst_FileCommands::saveAsCancelledChangesNothing()
{
    const QString a = path(QStringLiteral("saveascancel/a.txt"));
    QVERIFY(writeAll(a, "old\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    // An empty answer cancels both dialogs of this test, Save As and the Open File that follows
    // it.
    useFakeDialogs(box, {});
    const SRun run = runSteps(box, {open(a, QStringLiteral("a")),
                                    setLine(QStringLiteral("a"), 0, QStringLiteral("changed")),
                                    menu(QStringLiteral("Save &As..."), true),
                                    menu(QStringLiteral("&Open File..."), true)});
    QVERIFY(run.ok);
    QVERIFY(run.messages.isEmpty());
    QCOMPARE(readAll(a), QByteArray("old\n"));
    const QJsonObject document = documentOf(run.results.at(2).toObject());
    QCOMPARE(document.value(QStringLiteral("title")).toString(), a);
    // The document still counts as modified: a cancelled Save As must not mark the edit as saved.
    QCOMPARE(document.value(QStringLiteral("modified")).toInt(), 1);
    // Listing the folder catches a file written under any name, which a check of a.txt alone would
    // miss.
    QCOMPARE(QDir(path(QStringLiteral("saveascancel"))).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
    const QJsonArray calls = dialogCalls(box);
    QCOMPARE(calls.size(), 2);
    // Nothing was remembered for the open dialog either.
    QCOMPARE(calls.at(1).toObject().value(QStringLiteral("encoding")).toString(), QString());
}

void tst_FileCommands::saveAsOntoModifiedDocumentAsksIt_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("keep its edits") << QStringLiteral("Cancel") << false;
    QTest::newRow("discard its edits") << QStringLiteral("Discard") << true;
}

// Saving one document as the file of another, modified one: that document is asked
// first, and Cancel keeps both its edits and the file.
void tst_FileCommands::saveAsOntoModifiedDocumentAsksIt()
{
    QFETCH(QString, answer);
    QFETCH(bool, saved);
    // The answer is part of the folder name, so the two rows do not share files.
    const QString folder = path(QStringLiteral("saveasonto-") + answer);
    const QString source = folder + QStringLiteral("/source.txt");
    const QString target = folder + QStringLiteral("/target.txt");
    QVERIFY(writeAll(source, "source\n"));
    QVERIFY(writeAll(target, "target\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    QJsonObject save;
    save[QStringLiteral("files")] = QJsonArray{target};
    save[QStringLiteral("encoding")] = QStringLiteral("UTF-8");
    save[QStringLiteral("lineEnd")] = QStringLiteral("\n");
    useFakeDialogs(box, save);
    // The target is opened and edited first, and the source opened after it is the active
    // document. Save As therefore acts on the source, and its chosen path is the file that the
    // other document still holds with unsaved edits.
    const SRun run = runSteps(box,
                              {open(target, QStringLiteral("t")),
                               setLine(QStringLiteral("t"), 0, QStringLiteral("unsaved")),
                               open(source, QStringLiteral("s")),
                               menu(QStringLiteral("Save &As..."), true)},
                              {answer});
    QVERIFY(run.ok);
    QCOMPARE(messageTexts(run), QStringList{QStringLiteral("Save changes to target.txt?")});
    const QJsonObject result = run.results.at(3).toObject();
    // After Discard the target's old document is gone and the source's document has taken over the
    // path, so a single title remains. After Cancel both documents stay in their opening order,
    // which makes index 0 the target, still modified.
    if (saved) {
        QCOMPARE(documentTitles(result), QStringList{target});
        QCOMPARE(readAll(target), QByteArray("source\n"));
    } else {
        QCOMPARE(documentTitles(result), (QStringList{target, source}));
        QCOMPARE(documentOf(result, 0).value(QStringLiteral("modified")).toInt(), 1);
        QCOMPARE(readAll(target), QByteArray("target\n"));
    }
    // Save As writes to the chosen path, so the source file on disk stays as it was whichever
    // answer is given.
    QCOMPARE(readAll(source), QByteArray("source\n"));
}

// "A.php" and "a.php" are two files: each keeps its own remembered encoding.
void tst_FileCommands::rememberedEncodingsKeepTheCase()
{
    const QString upper = path(QStringLiteral("case/A.php"));
    const QString lower = path(QStringLiteral("case/a.php"));
    QVERIFY(writeAll(upper, "upper\n"));
    QVERIFY(writeAll(lower, "lower\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    useFakeDialogs(box, {});
    // Replaces the whole answers file, so each run sees just one chosen file with its encoding.
    // Call it before the run it is meant for.
    const auto answer = [&box](const QString &file, const QString &encoding) {
        QJsonObject open;
        open[QStringLiteral("files")] = QJsonArray{file};
        open[QStringLiteral("encoding")] = encoding;
        box.writeFile(QStringLiteral("app/nativedlg-answers.json"),
                      QJsonDocument(QJsonObject{{QStringLiteral("open"), open}}).toJson());
    };
    answer(upper, QStringLiteral("windows-1251"));
    QVERIFY(runSteps(box, {menu(QStringLiteral("&Open File..."))}).ok);
    answer(lower, QStringLiteral("KOI8-R"));
    QVERIFY(runSteps(box, {menu(QStringLiteral("&Open File..."))}).ok);
    box.writeFile(QStringLiteral("app/nativedlg-answers.json"), "{}");
    QVERIFY(runSteps(box, {menu(QStringLiteral("&Open File..."))}).ok);

    QFile seenFile(box.appDir() + QStringLiteral("/nativedlg-seen.json"));
    QVERIFY(seenFile.open(QIODevice::ReadOnly));
    const QJsonArray seen = QJsonDocument::fromJson(seenFile.readAll()).array();
    QCOMPARE(seen.size(), 3);
    const QJsonObject remembered = seen.at(2).toObject().value(QStringLiteral("remembered")).toObject();
    // Remembered encodings are kept as numbers: 2251 belongs to the file opened as windows-1251,
    // 2084 to the one opened as KOI8-R. If paths were folded to one case, the two files would
    // share an entry, and at least one of these lookups would fail.
    QCOMPARE(remembered.value(upper).toInt(), 2251);
    QCOMPARE(remembered.value(lower).toInt(), 2084);
}

void tst_FileCommands::saveUntitledAsksForTheFile()
{
    const QString target = path(QStringLiteral("saveuntitled/new.txt"));
    // No file is written here before the run, unlike in the other tests, so the folder for the
    // target has to be made explicitly.
    QVERIFY(QDir().mkpath(path(QStringLiteral("saveuntitled"))));
    AppSandbox box;
    QVERIFY(box.isValid());
    QJsonObject save;
    save[QStringLiteral("files")] = QJsonArray{target};
    save[QStringLiteral("encoding")] = QStringLiteral("UTF-8");
    save[QStringLiteral("lineEnd")] = QStringLiteral("\n");
    useFakeDialogs(box, save);
    // A new document has no path. The "as" value gives it the label n, by which the next step
    // finds it.
    const SRun run = runSteps(box, {step(QStringLiteral("new"), {{QStringLiteral("as"), QStringLiteral("n")}}),
                                    setLine(QStringLiteral("n"), 0, QStringLiteral("fresh")),
                                    menu(QStringLiteral("&Save"), true)});
    QVERIFY(run.ok);
    // No line end follows the text although one was chosen: the document has a single line, and a
    // line end is written between lines, not added after the last.
    QCOMPARE(readAll(target), QByteArray("fresh"));
    const QJsonObject document = documentOf(run.results.at(2).toObject());
    QCOMPARE(document.value(QStringLiteral("title")).toString(), target);
    QCOMPARE(document.value(QStringLiteral("modified")).toInt(), 0);
}

void tst_FileCommands::saveAsWithoutLibraryNamesIt()
{
    const QString a = path(QStringLiteral("saveasnolib/a.txt"));
    QVERIFY(writeAll(a, "old\n"));
    AppSandbox box;
    QVERIFY(box.isValid());
    box.removePath(QStringLiteral("app/libnativedlg.so"));
    const SRun run = runSteps(box, {open(a, QStringLiteral("a")),
                                    setLine(QStringLiteral("a"), 0, QStringLiteral("changed")),
                                    menu(QStringLiteral("Save &As..."), true)},
                              {QStringLiteral("Ok")});
    QVERIFY(run.ok);
    QCOMPARE(run.messages.size(), 1);
    const QJsonObject message = run.messages.at(0).toObject();
    QCOMPARE(message.value(QStringLiteral("title")).toString(), QStringLiteral("Warning"));
    // Here the warning starts with the bare library name, whereas the one from Open File gives the
    // full path. The two commands are checked separately for that reason.
    QVERIFY2(message.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("Cannot load libnativedlg.so\n")),
             qPrintable(message.value(QStringLiteral("text")).toString()));
    QCOMPARE(readAll(a), QByteArray("old\n"));
    QCOMPARE(documentOf(run.results.at(2).toObject()).value(QStringLiteral("modified")).toInt(), 1);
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

// Adds one path, then another file, then the first path again in a possibly different form. The
// file between them makes the move to the front visible.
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
    // The second record differs in its encoding, so the checks can tell whether the newer record
    // replaced the older one or was dropped as a duplicate.
    info.nEncoding = 2;
    manager.AddFile(info);
    const std::vector<TE::SDK::SRecentFileInfo> files = manager.GetFiles();
    QCOMPARE(int(files.size()), 2);
    // The latest form of the path is kept, most recent first.
    QCOMPARE(QString::fromStdWString(files.at(0).sFileName), second);
    QCOMPARE(files.at(0).nEncoding, 2);
    // The lookup uses backslashes in every row, so it also has to match when the stored form has
    // slashes.
    QCOMPARE(manager.GetFileInfo(L"\\w\\a.php").nEncoding, 2);
}

void tst_FileCommands::recentMaximum_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("kept");
    // A negative maximum counts as zero: the list is emptied and stays empty.
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("two") << 2 << 2;
    // A maximum above the number of files held removes nothing. It also shows that the five files
    // fit under the maximum a new manager starts with.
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
    // The maximum is lowered after the list has been filled, so the surplus must go at once and
    // not wait for the next AddFile.
    manager.SetMaxCount(maximum);
    std::vector<TE::SDK::SRecentFileInfo> files = manager.GetFiles();
    QCOMPARE(int(files.size()), kept);
    if (kept > 0)
        QCOMPARE(QString::fromStdWString(files.front().sFileName), QStringLiteral("/w/4.txt"));
    // Adding under the maximum keeps the list within it.
    info.sFileName = L"/w/new.txt";
    manager.AddFile(info);
    files = manager.GetFiles();
    // One file is added, and the maximum still limits the total. For a maximum of 2 that is min(2,
    // 2 + 1) = 2, for 10 it is min(10, 5 + 1) = 6, and for -1 the outer max turns the result into
    // 0.
    QCOMPARE(int(files.size()), std::max(0, std::min(maximum, kept + 1)));
}

void tst_FileCommands::recentCaretClamped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("wantX");
    QTest::addColumn<int>("wantY");
    // Three lines with different endings. In UTF-16 units they are 3, 7 and 3 long: the emoji
    // takes two units and the x one. The "\r" belongs to the line end and does not count as a
    // column.
    const QString text = QString::fromUtf8("one\r\ntwo two\n\xF0\x9F\x98\x80x");
    QTest::newRow("inside") << text << 2 << 1 << 2 << 1;
    // The line is brought down to the last one, 2, and the column is then checked against that
    // line; 3 is its length, so it stays.
    QTest::newRow("line past the end") << text << 3 << 10 << 3 << 2;
    // Column 1 of the last line falls inside the emoji.
    QTest::newRow("between the halves of a pair") << text << 1 << 2 << 0 << 2;
    // Column 9 on "one" becomes 3, the place after the last letter. A result of 4 would mean that
    // the "\r" had been counted.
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
    // x and y are changed in place, x being the column and y the line, both counted from 0.
    CRecentFilesManager::ClampCaret(x, y, text);
    QCOMPARE(x, wantX);
    QCOMPARE(y, wantY);
}

void tst_FileCommands::recentRecordForms_data()
{
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QPoint>("caret");
    QTest::addColumn<QString>("wantBlocks");
    QTest::addColumn<int>("wantEncoding");
    QTest::addColumn<bool>("wantSecond");
    // The columns hold the raw text of the record, then what must be read from it. The caret is
    // stored as column, colon, line; each block is four numbers closed by a semicolon.
    QTest::newRow("caret, two blocks") << "12:40" << "1:2:3:4;5:6:7:8;" << "65001" << "1"
                                       << QPoint(12, 40) << "1:2:3:4;5:6:7:8;" << 65001 << true;
    // Without a colon the whole caret is dropped, even though 15 is a number. The empty encoding
    // is not written to the file at all, and a missing one reads as -1.
    QTest::newRow("caret without colon") << "15" << "" << "" << "0" << QPoint(0, 0) << "" << -1 << false;
    // An encoding that is present but not a number reads as 0, unlike a missing one. "yes" does
    // not count as true for the second group.
    QTest::newRow("line not a number") << "7:x" << "1:2:3" << "abc" << "yes"
                                       << QPoint(7, 0) << "" << 0 << false;
    QTest::newRow("column not a number") << "x:5" << "1:2:3:4;5:6" << "" << "true"
                                         << QPoint(0, 5) << "1:2:3:4;" << -1 << false;
    // Each separator present: the fields read as numbers, garbage as 0.
    QTest::newRow("garbage block") << "" << "a:b:c:d;" << "" << "" << QPoint(0, 0) << "0:0:0:0;" << -1 << false;
    QTest::newRow("block without closing semicolon") << "3:4:5" << "1:2:3:4" << "" << ""
                                                     << QPoint(3, 0) << "" << -1 << false;
    // Negative values are kept as read. Fitting a caret to the text is the job of ClampCaret,
    // since the text is not known when the record is read.
    QTest::newRow("negative numbers") << "-2:-7" << "-1:0:-1:9;" << "-1" << "1"
                                      << QPoint(-2, -7) << "-1:0:-1:9;" << -1 << true;
    // Empty fields read as 0, and pieces with too few separators give no block. The encoding here
    // is too large for an int and so reads as 0, like text that is not a number.
    QTest::newRow("separators only") << ":::" << ";;;:" << "99999999999" << ""
                                     << QPoint(0, 0) << "" << 0 << false;
}

void tst_FileCommands::recentRecordForms()
{
    QFETCH(QString, cursor);
    QFETCH(QString, blocks);
    QFETCH(QString, encoding);
    QFETCH(QString, second);
    QFETCH(QPoint, caret);
    QFETCH(QString, wantBlocks);
    QFETCH(int, wantEncoding);
    QFETCH(bool, wantSecond);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("TesselIDE.conf"));
    {
        // Writes the record by hand, so that forms the manager itself would not produce can be
        // tested. The scope ends before the store is opened, because destroying the QSettings
        // object writes its values to the file.
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("RFiles/File0/FileName"), QStringLiteral("/w/a.php"));
        raw.setValue(QStringLiteral("RFiles/File0/CursorPos"), cursor);
        raw.setValue(QStringLiteral("RFiles/File0/Blocks"), blocks);
        // Leaving the key out is different from storing an empty value: the rows with an empty
        // encoding expect -1, the result for a missing key.
        if (!encoding.isEmpty())
            raw.setValue(QStringLiteral("RFiles/File0/Encoding"), encoding);
        raw.setValue(QStringLiteral("RFiles/File0/SecondTab"), second);
    }
    auto store = openStore(file);
    const TE::SDK::SRecentFileInfo info = store->GetRecentFilesManager()->GetFileInfo(L"/w/a.php");
    QCOMPARE(QString::fromStdWString(info.sFileName), QStringLiteral("/w/a.php"));
    QCOMPARE(QPoint(info.nCaretX, info.nCaretY), caret);
    // Turning the blocks back into text lets them be compared with the same notation the rows use
    // for input.
    QCOMPARE(QString::fromStdWString(CRecentFilesManager::BlocksToText(info.aCollapsed)), wantBlocks);
    QCOMPARE(info.nEncoding, wantEncoding);
    QCOMPARE(info.bSecondGroup, wantSecond);
}

void tst_FileCommands::recentBeyondMaximumDropsOldest()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("TesselIDE.conf"));
    {
        auto store = openStore(file);
        // The maximum is set before anything is added, so the fourth file has to push out the
        // first, /w/1.txt.
        recentOf(*store)->SetMaxCount(3);
        for (const char *name : {"/w/1.txt", "/w/2.txt", "/w/3.txt", "/w/4.txt"})
            store->GetRecentFilesManager()->AddFile(fileRecord(QLatin1String(name)));
        QCOMPARE(namesOf(store->GetRecentFilesManager()->GetFiles()),
                 (QStringList{QStringLiteral("/w/4.txt"), QStringLiteral("/w/3.txt"), QStringLiteral("/w/2.txt")}));
    }
    QSettings raw(file, QSettings::IniFormat);
    raw.beginGroup(QStringLiteral("RFiles"));
    // childGroups lists the record groups but not plain values such as LastEncoding, so it shows
    // exactly which numbered records are in the file.
    QCOMPARE(raw.childGroups(), (QStringList{QStringLiteral("File0"), QStringLiteral("File1"), QStringLiteral("File2")}));
    QCOMPARE(raw.value(QStringLiteral("File0/FileName")).toString(), QStringLiteral("/w/4.txt"));
    QCOMPARE(raw.value(QStringLiteral("File2/FileName")).toString(), QStringLiteral("/w/2.txt"));
}

void tst_FileCommands::recentShorterListsLeaveNoStaleRecords()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("TesselIDE.conf"));
    std::vector<TE::SDK::SRecentFileInfo> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(fileRecord(QStringLiteral("/w/%1.txt").arg(i)));
    {
        auto store = openStore(file);
        // Files are added from 0 to 4, so /w/4.txt ends up first in the recent list.
        // SaveWorkingFiles stores the same five in the order given.
        for (const TE::SDK::SRecentFileInfo &info : five)
            store->GetRecentFilesManager()->AddFile(info);
        store->GetRecentFilesManager()->SaveWorkingFiles(five);
    }
    {
        auto store = openStore(file);
        // Makes sure the file really starts with five records; otherwise finding two of them at
        // the end would prove nothing.
        QCOMPARE(store->GetRecentFilesManager()->GetFiles().size(), size_t(5));
        recentOf(*store)->SetMaxCount(2);
        // Both lists shrink from five to two in this session. Records File2 to File4 of the
        // earlier one must be removed from the file, not just left beyond the new end.
        store->GetRecentFilesManager()->SaveWorkingFiles({five[3], five[4]});
    }
    QSettings raw(file, QSettings::IniFormat);
    const QStringList two{QStringLiteral("File0"), QStringLiteral("File1")};
    raw.beginGroup(QStringLiteral("RFiles"));
    QCOMPARE(raw.childGroups(), two);
    QCOMPARE(raw.value(QStringLiteral("File0/FileName")).toString(), QStringLiteral("/w/4.txt"));
    raw.endGroup();
    raw.beginGroup(QStringLiteral("WFiles"));
    QCOMPARE(raw.childGroups(), two);
    QCOMPARE(raw.value(QStringLiteral("Size")).toString(), QStringLiteral("2"));
    // The same file stands at different places in the two lists: first among the recent files,
    // being the latest added, but second among the working files, which keep the order {3, 4} they
    // were saved in.
    QCOMPARE(raw.value(QStringLiteral("File1/FileName")).toString(), QStringLiteral("/w/4.txt"));
}

void tst_FileCommands::recentDamagedRecordsReadAsEmpty()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("TesselIDE.conf"));
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("RFiles/LastEncoding"), QStringLiteral("x"));
        raw.setValue(QStringLiteral("RFiles/File0/FileName"), QStringLiteral("/w/a.txt"));
        raw.setValue(QStringLiteral("RFiles/File0/CursorPos"), QStringLiteral("::"));
        raw.setValue(QStringLiteral("RFiles/File0/Blocks"), QStringLiteral("1:2:x"));
        // The same file again: read once.
        raw.setValue(QStringLiteral("RFiles/File1/FileName"), QStringLiteral("\\w\\a.txt"));
        raw.setValue(QStringLiteral("RFiles/File2/FileName"), QStringLiteral("/w/b.txt"));
        // A record without a name ends the list; what follows is not read.
        raw.setValue(QStringLiteral("RFiles/File3/CursorPos"), QStringLiteral("1:1"));
        raw.setValue(QStringLiteral("RFiles/File4/FileName"), QStringLiteral("/w/c.txt"));
        // The stated size is far beyond the records present and must not be taken at its word.
        // This list also has gaps: File0 is missing and File2 has no name, yet File1 is still
        // found. In the recent list above, a nameless record ends the reading.
        raw.setValue(QStringLiteral("WFiles/Size"), QStringLiteral("2000000000"));
        raw.setValue(QStringLiteral("WFiles/File1/FileName"), QStringLiteral("/w/b.txt"));
        raw.setValue(QStringLiteral("WFiles/File2/SecondTab"), QStringLiteral("1"));
    }
    {
        auto store = openStore(file);
        TE::SDK::IRecentFilesManager *recent = store->GetRecentFilesManager();
        QCOMPARE(namesOf(recent->GetFiles()), (QStringList{QStringLiteral("/w/a.txt"), QStringLiteral("/w/b.txt")}));
        const TE::SDK::SRecentFileInfo a = recent->GetFiles().front();
        QCOMPARE(QPoint(a.nCaretX, a.nCaretY), QPoint(0, 0));
        QVERIFY(a.aCollapsed.empty());
        // "x" is not a number, so the last encoding falls back to 0.
        QCOMPARE(recent->GetLastEncoding(), 0);
        QCOMPARE(namesOf(recent->GetWorkingFiles()), QStringList{QStringLiteral("/w/b.txt")});
    }
    // Written back whole and clean.
    QSettings raw(file, QSettings::IniFormat);
    // Closing the store has rewritten the list. Just two records remain, numbered without a gap:
    // /w/b.txt moves from File2 to File1, and the damaged caret is stored as "0:0".
    raw.beginGroup(QStringLiteral("RFiles"));
    QCOMPARE(raw.childGroups(), (QStringList{QStringLiteral("File0"), QStringLiteral("File1")}));
    QCOMPARE(raw.value(QStringLiteral("LastEncoding")).toString(), QStringLiteral("0"));
    QCOMPARE(raw.value(QStringLiteral("File0/CursorPos")).toString(), QStringLiteral("0:0"));
    QCOMPARE(raw.value(QStringLiteral("File0/Blocks")).toString(), QString());
    QCOMPARE(raw.value(QStringLiteral("File1/FileName")).toString(), QStringLiteral("/w/b.txt"));
}

void tst_FileCommands::sessionListRemoteRules_data()
{
    QTest::addColumn<int>("explorer"); // 0: none, 1: reopens remote files, 2: does not
    QTest::addColumn<QStringList>("reopened");
    const QString local = QStringLiteral("/w/local.php");
    const QString remote = QStringLiteral("/w/remote.php");
    const QString copy = QStringLiteral("/tmp/ftpcache/site/copy.php");
    // With no explorer to ask, remote files and copies come back like local ones.
    QTest::newRow("no explorer") << 0 << QStringList{local, remote, copy};
    // The copy stays out in both rows that have an explorer, even where remote files are reopened:
    // files inside the copy folder are left out regardless of that setting.
    QTest::newRow("remote files reopened") << 1 << QStringList{local, remote};
    QTest::newRow("remote files left closed") << 2 << QStringList{local};
}

void tst_FileCommands::sessionListRemoteRules()
{
    QFETCH(int, explorer);
    QFETCH(QStringList, reopened);
    QTemporaryDir dir;
    // Declared before the store, so it is destroyed after it. The store is given a pointer to the
    // host, and the host a plain pointer to the store.
    CTestHost host;
    if (explorer)
        host.AddComponent(boost::make_shared<CRemoteExplorer>(explorer == 1, L"/tmp/FTPCache"));
    auto store = openStore(dir.filePath(QStringLiteral("TesselIDE.conf")), &host);
    host.SetRegistry(store.get());
    TE::SDK::SRecentFileInfo remote = fileRecord(QStringLiteral("/w/remote.php"));
    // A filled remote name is what marks a record as remote. Its local path looks like any other.
    remote.sRemoteName = L"ftp://example.org/remote.php";
    // The third record has no name and is missing from the expected list in every row, so it is
    // dropped whatever the explorer says. The copy's path is in lower case while the explorer
    // names the folder /tmp/FTPCache, so the comparison of folders has to ignore case.
    store->GetRecentFilesManager()->SaveWorkingFiles({fileRecord(QStringLiteral("/w/local.php")),
                                                      remote,
                                                      fileRecord(QString()),
                                                      fileRecord(QStringLiteral("/tmp/ftpcache/site/copy.php"))});
    QCOMPARE(namesOf(store->GetRecentFilesManager()->GetWorkingFiles()), reopened);
}

void tst_FileCommands::caretAndBlocksComeBackOnReopening()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString file = path(QStringLiteral("reopen/a.txt"));
    QByteArray text;
    for (int i = 0; i < 10; ++i)
        text += "line" + QByteArray::number(i) + '\n';
    QVERIFY(writeAll(file, text));
    {
        // Recorded in an earlier session, with a collapsed block.
        QSettings raw(box.configFile(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("RFiles/File0/FileName"), file);
        raw.setValue(QStringLiteral("RFiles/File0/CursorPos"), QStringLiteral("3:6"));
        raw.setValue(QStringLiteral("RFiles/File0/Blocks"), QStringLiteral("0:2:5:4;"));
    }
    const QJsonObject caret = onDoc(QStringLiteral("caret"), QStringLiteral("a"));
    const QJsonObject close = closeDocs({QStringLiteral("a")});
    // The results used below are those of the three caret steps: 1 after the first opening, 5
    // after the second, 10 after the file was cut short. Closing between them is what makes the
    // program record the caret and look it up again.
    const QJsonArray steps{open(file, QStringLiteral("a")),
                           caret,
                           setCaret(QStringLiteral("a"), 8, 2),
                           close,
                           open(file, QStringLiteral("a")),
                           caret,
                           setCaret(QStringLiteral("a"), 9, 5),
                           close,
                           // The file got shorter while it was closed.
                           step(QStringLiteral("writeDisk"), {{QStringLiteral("path"), file}, {QStringLiteral("text"), QStringLiteral("one\ntwo\nab")}}),
                           open(file, QStringLiteral("a")),
                           caret};
    const SRun run = runSteps(box, steps);
    QVERIFY(run.ok);
    // setCaret takes the line first and then the column, while caretAt gives the column as x and
    // the line as y. So the position set as 8, 2 comes back as (2, 8).
    QCOMPARE(caretAt(run, 1), QPoint(3, 6));
    QCOMPARE(caretAt(run, 5), QPoint(2, 8));
    QCOMPARE(caretAt(run, 10), QPoint(2, 2));

    // After a restart the file opens where it was left; the blocks stayed with it.
    const SRun again = runSteps(box, {open(file, QStringLiteral("a")), caret});
    QVERIFY(again.ok);
    QCOMPARE(caretAt(again, 1), QPoint(2, 2));
    QSettings raw(box.configFile(), QSettings::IniFormat);
    QCOMPARE(raw.value(QStringLiteral("RFiles/File0/FileName")).toString(), file);
    // The blocks text is unchanged after two program runs and several closings, even though the
    // file now has fewer lines than when it was recorded.
    QCOMPARE(raw.value(QStringLiteral("RFiles/File0/Blocks")).toString(), QStringLiteral("0:2:5:4;"));
}

// This main creates a QCoreApplication without a GUI, so code running in the test process itself,
// such as the recent-files tests, must not create widgets.
QTEST_GUILESS_MAIN(tst_FileCommands)
#include "tst_filecommands.moc"
