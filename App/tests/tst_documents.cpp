// Documents in the real program: opening, finding, saving and closing files through the
// document manager, the documents area with its two groups and Ctrl+Tab list, and the
// line tracker's marks. The probe plug-in runs the steps (TESSEL_PROBE_DOCS) and reports
// what it saw.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <set>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes one entry of the "widths" array in a state object, index 0 for the first group and 1 for
// the second. A missing key, a short array or a value that is not a number all come out as 0, so
// the tests can compare the result directly without checking that the entry exists.
int widthOf(const QJsonObject &state, int group)
{
    return state.value(QStringLiteral("widths")).toArray().at(group).toInt();
}

} // namespace

// Each test writes its files, builds a list of probe steps, runs the program once with that list
// and then compares the report with what should have happened. Results are found by position:
// resultAt(run, 3) belongs to the fourth step, so inserting or removing a step shifts every later
// index in that test. The second argument of runSteps holds the answers to message boxes, in the
// order the boxes appear, and messageTexts gives the texts of those boxes in the same order.
class tst_Documents : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others and skips them all if it fails. A slot whose name
    // ends in _data fills the table for the slot of the same name without the suffix, which then
    // runs once for each row.
    void initTestCase();

    void sameFileOpensOnce_data();
    void sameFileOpensOnce();
    void namesDifferingInCaseAreTwoDocuments();
    void renameOntoModifiedDocumentAsksIt_data();
    void renameOntoModifiedDocumentAsksIt();
    void hiddenDocumentShowsOnOpen();
    void hiddenModifiedDocumentAsksBeforeClosing_data();
    void hiddenModifiedDocumentAsksBeforeClosing();
    void nothingToOpen_data();
    void nothingToOpen();
    void largeFileAsksFirst_data();
    void largeFileAsksFirst();
    void unreadableFileIsReported();
    void missingDocumentIsNamed();

    void saveKeepsBytes_data();
    void saveKeepsBytes();
    void failedSaveKeepsFileAndEdits();
    void killedSaveLeavesOldOrNewFile();

    void closeSessionStopsAtCancel();
    void closingTheWindowAsksAboutDocuments();
    void failingSaveKeepsDocumentOpen_data();
    void failingSaveKeepsDocumentOpen();

    void tabsInTwoGroups();
    void ctrlTabListsMostRecentFirst();
    void closingActiveTabActivatesNext();
    void secondGroupWidth_data();
    void secondGroupWidth();
    void secondGroupWidthSurvivesRestart();

    void lineTrackerMarks();
    void scrollBarsMoveTheText();

private:
    // One folder for the whole test object, deleted with it. Tests share it, so they keep apart by
    // using their own subfolders or file names; rows that change their files do the same.
    QTemporaryDir m_dir;
    // Only joins the names; the file or folder need not exist, which the tests for missing files
    // rely on.
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
};

void tst_Documents::initTestCase()
{
    // Without a writable temporary folder or a usable sandbox no later result would mean anything,
    // so both are checked once here. The sandbox made for the check is dropped at once.
    QVERIFY(m_dir.isValid());
    QVERIFY(AppSandbox().isValid());
}

// ---------------------------------------------------------------------------------------
// Opening

void tst_Documents::sameFileOpensOnce_data()
{
    // Each row gives another spelling of the path to one file, and the probe step that opens it.
    // The file and the link are made once, here, because the rows only read them.
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("op");
    const QString folder = path(QStringLiteral("same"));
    QVERIFY(writeAll(folder + QStringLiteral("/a.txt"), "one\n"));
    QVERIFY(QFile::link(folder + QStringLiteral("/a.txt"), folder + QStringLiteral("/link.txt")));
    const QString open = QStringLiteral("open");
    QTest::newRow("same path") << folder + QStringLiteral("/a.txt") << open;
    QTest::newRow("backslashes") << QString(folder + QStringLiteral("/a.txt")).replace(QLatin1Char('/'), QLatin1Char('\\'))
                                 << open;
    // The folder "sub" is never created, so the system itself could not follow this path. It leads
    // to a.txt only if the program shortens "./sub/.." as text before it touches the disk.
    QTest::newRow("dot segments") << folder + QStringLiteral("/./sub/../a.txt") << open;
    QTest::newRow("link to it") << folder + QStringLiteral("/link.txt") << open;
    // The path already begins with a slash, so the address gets three. This row uses the
    // "openFile" step, while the other rows use "open".
    QTest::newRow("file address") << QStringLiteral("file://") + folder + QStringLiteral("/a.txt") << QStringLiteral("openFile");
}

void tst_Documents::sameFileOpensOnce()
{
    QFETCH(QString, second);
    QFETCH(QString, op);
    const QString first = path(QStringLiteral("same/a.txt"));
    // The second step is built by hand because its operation comes from the row. Both steps give
    // the document the same name "a", and the "same" value of the second result tells whether the
    // document found is the one that was already there.
    const SRun run = runSteps({open(first, QStringLiteral("a")),
                               step(op, {{QStringLiteral("path"), second}, {QStringLiteral("as"), QStringLiteral("a")}})});
    QVERIFY(run.ok);
    QVERIFY(resultAt(run, 0).value(QStringLiteral("ok")).toBool());
    QVERIFY(resultAt(run, 1).value(QStringLiteral("ok")).toBool());
    QVERIFY2(resultAt(run, 1).value(QStringLiteral("same")).toBool(), "a second document was made");
    // Three signs must agree: the same document was returned, the manager counts one, and the
    // first group shows a single tab. The tab carries the name a.txt even when the document was
    // asked for through link.txt.
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("count")).toInt(), 1);
    QCOMPARE(strings(stateAt(run, 1).value(QStringLiteral("group1"))), QStringList{QStringLiteral("a.txt (current)")});
}

// Needs a file system that tells upper from lower case; elsewhere the second write would replace
// the first file. The lookup at the end uses the lower-case name and must return exactly that
// path, so a comparison that ignores case would be noticed even if both documents had opened.
void tst_Documents::namesDifferingInCaseAreTwoDocuments()
{
    QVERIFY(writeAll(path(QStringLiteral("case/A.php")), "upper\n"));
    QVERIFY(writeAll(path(QStringLiteral("case/a.php")), "lower\n"));
    const SRun run = runSteps({open(path(QStringLiteral("case/A.php")), QStringLiteral("A")),
                               open(path(QStringLiteral("case/a.php")), QStringLiteral("a")),
                               step(QStringLiteral("find"), {{QStringLiteral("path"), path(QStringLiteral("case/a.php"))}})});
    QVERIFY(run.ok);
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("count")).toInt(), 2);
    QVERIFY(!resultAt(run, 1).value(QStringLiteral("same")).toBool());
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("found")).toString(), path(QStringLiteral("case/a.php")));
}

void tst_Documents::renameOntoModifiedDocumentAsksIt_data()
{
    QTest::addColumn<QString>("answer");
    // Serves twice: as the value the rename step must return, and as the switch between the two
    // sets of expectations below.
    QTest::addColumn<int>("renamed");
    QTest::newRow("keep its edits") << QStringLiteral("Cancel") << 0;
    QTest::newRow("discard its edits") << QStringLiteral("Discard") << 1;
}

void tst_Documents::renameOntoModifiedDocumentAsksIt()
{
    QFETCH(QString, answer);
    QFETCH(int, renamed);
    // Each answer gets its own folder, since the "Discard" row replaces target.txt and removes
    // source.txt.
    const QString folder = path(QStringLiteral("rename-") + answer);
    const QString source = folder + QStringLiteral("/source.txt");
    const QString target = folder + QStringLiteral("/target.txt");
    QVERIFY(writeAll(source, "source\n"));
    QVERIFY(writeAll(target, "target\n"));
    // The target has to be open and modified before the rename. That is what brings up the second
    // question: "Yes" allows the file to be replaced, and the answer of the row then decides about
    // the unsaved edits in the document that stands in the way.
    const SRun run = runSteps({open(source, QStringLiteral("s")),
                               open(target, QStringLiteral("t")),
                               setLine(QStringLiteral("t"), 0, QStringLiteral("unsaved")),
                               step(QStringLiteral("rename"), {{QStringLiteral("doc"), QStringLiteral("s")}, {QStringLiteral("path"), target}})},
                              {QStringLiteral("Yes"), answer});
    QVERIFY(run.ok);
    QCOMPARE(messageTexts(run),
             (QStringList{QStringLiteral("File ") + target + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                          QStringLiteral("Save changes to target.txt?")}));
    const QJsonObject result = resultAt(run, 3);
    QCOMPARE(result.value(QStringLiteral("result")).toInt(), renamed);
    // On "Discard" the old target document is gone and the renamed one has taken over its path, so
    // one title is left, the file holds the source text and the word "unsaved" is lost. On
    // "Cancel" the whole rename is called off, although replacing the file had already been agreed
    // to.
    if (renamed) {
        QCOMPARE(documentTitles(result), QStringList{target});
        QCOMPARE(readAll(target), QByteArray("source\n"));
        QVERIFY(!QFile::exists(source));
    } else {
        QCOMPARE(documentTitles(result), (QStringList{source, target}));
        QCOMPARE(readAll(target), QByteArray("target\n"));
        QCOMPARE(readAll(source), QByteArray("source\n"));
    }
}

void tst_Documents::hiddenDocumentShowsOnOpen()
{
    const QString file = path(QStringLiteral("hidden/doc.txt"));
    QVERIFY(writeAll(file, "x\n"));
    QVERIFY(writeAll(path(QStringLiteral("hidden/other.txt")), "y\n"));
    // The other file is opened first so that the group has a current tab. This makes it visible
    // whether opening a document with flag 0 adds a tab or takes the focus away. The same file is
    // then opened with 0 and with 1 to see what each flag does to a document that is already open.
    const SRun run = runSteps({open(path(QStringLiteral("hidden/other.txt")), QStringLiteral("o")),
                               open(file, QStringLiteral("d"), 0),
                               open(file, QStringLiteral("d"), 0),
                               open(file, QStringLiteral("d"), 1)});
    QVERIFY(run.ok);
    // Opened without a window: a document, but no tab.
    QVERIFY(resultAt(run, 1).value(QStringLiteral("ok")).toBool());
    // The hidden document counts in the manager although the list of tabs does not show it.
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("count")).toInt(), 2);
    QCOMPARE(strings(stateAt(run, 1).value(QStringLiteral("group1"))), QStringList{QStringLiteral("other.txt (current)")});
    // Flag 0 leaves it as it is; flag 1 shows and activates it.
    QVERIFY(resultAt(run, 2).value(QStringLiteral("same")).toBool());
    QCOMPARE(strings(stateAt(run, 2).value(QStringLiteral("group1"))), QStringList{QStringLiteral("other.txt (current)")});
    QVERIFY(resultAt(run, 3).value(QStringLiteral("same")).toBool());
    QCOMPARE(strings(stateAt(run, 3).value(QStringLiteral("group1"))),
             (QStringList{QStringLiteral("other.txt"), QStringLiteral("doc.txt (current)")}));
    QCOMPARE(stateAt(run, 3).value(QStringLiteral("active")).toString(), QStringLiteral("doc.txt"));
}

void tst_Documents::hiddenModifiedDocumentAsksBeforeClosing_data()
{
    QTest::addColumn<QString>("answer");
    // What the file must hold after closing: the edited line if the answer was "Save", the
    // untouched text if it was "Discard".
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("save") << QStringLiteral("Save") << QByteArray("edited\n");
    QTest::newRow("discard") << QStringLiteral("Discard") << QByteArray("x\n");
}

// A document without a window whose changes are its own is not closed behind the user's
// back: closing it asks as for any other.
void tst_Documents::hiddenModifiedDocumentAsksBeforeClosing()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, onDisk);
    const QString file = path(QStringLiteral("hidden-") + answer + QStringLiteral("/doc.txt"));
    QVERIFY(writeAll(file, "x\n"));
    // The line is changed through the document's name, with no tab involved, so the document
    // becomes modified while it stays hidden. Closing it must then bring up one question, which
    // takes the single answer given here.
    const SRun run = runSteps({open(file, QStringLiteral("d"), 0), setLine(QStringLiteral("d"), 0, QStringLiteral("edited")),
                               closeDocs({QStringLiteral("d")})},
                              {answer});
    QVERIFY(run.ok);
    QVERIFY(resultAt(run, 1).value(QStringLiteral("modified")).toInt());
    // Confirms that the edit did not make a tab appear; otherwise the question below would be
    // about a visible document and the case would not be tested.
    QCOMPARE(strings(stateAt(run, 1).value(QStringLiteral("group1"))), QStringList());
    QCOMPARE(messageTexts(run), QStringList{QStringLiteral("Save changes to doc.txt?")});
    QCOMPARE(readAll(file), onDisk);
}

void tst_Documents::nothingToOpen_data()
{
    QTest::addColumn<QString>("target");
    // The folder has to exist, so that the row is about opening a folder and not a second case of
    // a missing path.
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
    QTest::newRow("folder") << path(QStringLiteral("folder"));
    QTest::newRow("missing file") << path(QStringLiteral("no-such-file.txt"));
}

// Both targets are refused in silence: no document, no tab and no message. This differs from a
// file that exists but cannot be read, which is reported to the user.
void tst_Documents::nothingToOpen()
{
    QFETCH(QString, target);
    const SRun run = runSteps({open(target, QStringLiteral("x"))});
    QVERIFY(run.ok);
    QVERIFY(!resultAt(run, 0).value(QStringLiteral("ok")).toBool());
    QCOMPARE(resultAt(run, 0).value(QStringLiteral("count")).toInt(), 0);
    QCOMPARE(messageTexts(run), QStringList());
    QCOMPARE(strings(stateAt(run, 0).value(QStringLiteral("group1"))), QStringList());
}

void tst_Documents::largeFileAsksFirst_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("opened");
    // The limit itself still opens without a question; only 2000001 bytes and more ask. An empty
    // answer means that no message box is expected.
    QTest::newRow("exactly the limit") << 2000000 << QString() << false << true;
    QTest::newRow("one byte more, yes") << 2000001 << QStringLiteral("Yes") << true << true;
    QTest::newRow("one byte more, no") << 2000001 << QStringLiteral("No") << true << false;
}

void tst_Documents::largeFileAsksFirst()
{
    QFETCH(int, size);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(bool, opened);
    // The name depends on the size only, so the "yes" and "no" rows write the same file again with
    // the same bytes.
    const QString file = path(QStringLiteral("large-%1.txt").arg(size));
    QByteArray bytes(size, 'x');
    // Puts a line end at index 99, 199 and so on, which gives lines of 99 letters. With 2000000
    // bytes that makes 20000 whole lines; with 2000001 one letter is left over after the last line
    // end. The file is thus large as a whole without having one huge line.
    for (int i = 99; i < size; i += 100)
        bytes[i] = '\n';
    QVERIFY(writeAll(file, bytes));
    // An empty answer must become an empty list, not a list with one empty string, which would be
    // passed on as an answer to a box.
    const SRun run = runSteps({open(file, QStringLiteral("big"))}, answer.isEmpty() ? QStringList() : QStringList{answer});
    QVERIFY(run.ok);
    QCOMPARE(resultAt(run, 0).value(QStringLiteral("ok")).toBool(), opened);
    const QString question = QStringLiteral("The file ") + file
                             + QStringLiteral(" is too long.\r\nTessel IDE will work with it very slowly.\r\nContinue anyway?");
    QCOMPARE(messageTexts(run), asked ? QStringList{question} : QStringList());
}

void tst_Documents::unreadableFileIsReported()
{
    // Root reads any file whatever its mode: a file that opens but cannot be read is
    // what fails for every user.
    QString target = QStringLiteral("/proc/self/mem");
    // For any other user the mode of the file is enough: it keeps only the owner's write
    // permission, so opening it for reading is refused. The path under /proc is resolved by the
    // program that opens it, so "self" means the program under test and not this process.
    if (geteuid() != 0) {
        target = path(QStringLiteral("locked.txt"));
        QVERIFY(writeAll(target, "secret\n"));
        QVERIFY(QFile::setPermissions(target, QFileDevice::WriteOwner));
    }
    const SRun run = runSteps({open(target, QStringLiteral("x"))});
    QVERIFY(run.ok);
    QVERIFY(!resultAt(run, 0).value(QStringLiteral("ok")).toBool());
    QCOMPARE(resultAt(run, 0).value(QStringLiteral("count")).toInt(), 0);
    QCOMPARE(messageTexts(run).size(), 1);
    // The message starts with the path in single quotes and a space. What follows depends on the
    // system and the kind of failure, so its wording is not compared.
    QVERIFY2(messageTexts(run)[0].startsWith(QLatin1Char('\'') + target + QStringLiteral("' ")), qPrintable(messageTexts(run)[0]));
    // The two quotes and the space make 3 characters beyond the path. A longer text means that
    // some reason follows.
    QVERIFY(messageTexts(run)[0].size() > target.size() + 3);
    QCOMPARE(strings(stateAt(run, 0).value(QStringLiteral("group1"))), QStringList());
}

// Looking up a path is not the same as opening it: for a document that is not open the step
// reports an error, and that error has to name the full path asked for.
void tst_Documents::missingDocumentIsNamed()
{
    const QString missing = path(QStringLiteral("never-opened.php"));
    const SRun run = runSteps({step(QStringLiteral("find"), {{QStringLiteral("path"), missing}})});
    QVERIFY(run.ok);
    QVERIFY2(resultAt(run, 0).value(QStringLiteral("error")).toString().contains(QStringLiteral("No Such Document: ") + missing),
             qPrintable(resultAt(run, 0).value(QStringLiteral("error")).toString()));
}

// ---------------------------------------------------------------------------------------
// Saving

void tst_Documents::saveKeepsBytes_data()
{
    // Each row holds the bytes before and after one letter X is put at the start of the text.
    // Everything else, the byte order mark, the kind of line end and a missing last line end, has
    // to come back unchanged.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // The literal is split after the mark because a hexadecimal escape takes in as many digits as
    // it can: the "f" of "first" would otherwise be read as part of \xBF.
    QTest::newRow("UTF-8 with mark, CR LF")
        << QByteArray("\xEF\xBB\xBF" "first\r\nsecond\r\n") << QByteArray("\xEF\xBB\xBF" "Xfirst\r\nsecond\r\n");
    QTest::newRow("UTF-8 without mark, LF") << QByteArray("first\nsecond\n") << QByteArray("Xfirst\nsecond\n");
    QTest::newRow("CR only") << QByteArray("first\rsecond") << QByteArray("Xfirst\rsecond");
    // Holds a letter of two bytes and a character of four bytes, which is a surrogate pair in
    // UTF-16. Both must survive the way into the editor and back.
    QTest::newRow("UTF-8, no line end, emoji")
        << QByteArray("caf\xC3\xA9 \xF0\x9F\x98\x80") << QByteArray("Xcaf\xC3\xA9 \xF0\x9F\x98\x80");
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end. The mark takes 2 bytes and the four characters a, CR, LF and b take 2 each, which makes
    // 10; with the X it is 12. The X must be written as two bytes as well, after the mark.
    QTest::newRow("UTF-16LE with mark, CR LF") << QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0", 10)
                                                << QByteArray("\xFF\xFE" "X\0a\0\r\0\n\0b\0", 12);
}

void tst_Documents::saveKeepsBytes()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // The file is named after the row, with spaces turned into underscores, so each row has a file
    // of its own.
    const QString file = path(QStringLiteral("bytes/%1.txt").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
    QVERIFY(writeAll(file, before));
    const SRun run = runSteps({open(file, QStringLiteral("d")),
                               step(QStringLiteral("insert"),
                                    {{QStringLiteral("doc"), QStringLiteral("d")},
                                     {QStringLiteral("line"), 0},
                                     {QStringLiteral("column"), 0},
                                     {QStringLiteral("text"), QStringLiteral("X")}}),
                               onDoc(QStringLiteral("save"), QStringLiteral("d"))});
    QVERIFY(run.ok);
    QVERIFY(resultAt(run, 1).value(QStringLiteral("modified")).toInt());
    // A leading asterisk in the name marks a document with unsaved changes. It is checked before
    // the save, so that the change back to unmodified afterwards proves something.
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("name")).toString().left(1), QStringLiteral("*"));
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("result")).toInt(), 1);
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("modified")).toInt(), 0);
    QCOMPARE(readAll(file), after);
}

void tst_Documents::failedSaveKeepsFileAndEdits()
{
    // The folder is replaced by a plain file while the document is open: no user, root
    // included, can write there.
    const QString folder = path(QStringLiteral("blocked"));
    const QString file = folder + QStringLiteral("/doc.txt");
    QVERIFY(writeAll(file, "original\n"));
    // The order matters: the document is opened and edited while its folder still exists, and only
    // then is the folder swapped for a plain file, so that the save is the one step that fails.
    const SRun run = runSteps({open(file, QStringLiteral("d")),
                               setLine(QStringLiteral("d"), 0, QStringLiteral("edited")),
                               step(QStringLiteral("replaceDirWithFile"), {{QStringLiteral("path"), folder}}),
                               onDoc(QStringLiteral("save"), QStringLiteral("d"))});
    QVERIFY(run.ok);
    QVERIFY(resultAt(run, 2).value(QStringLiteral("ok")).toBool());
    // A failed save returns 0 and leaves the document modified, asterisk included. If the flag
    // were cleared here, closing the document would drop the edits without asking.
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("result")).toInt(), 0);
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("modified")).toInt(), 1);
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("name")).toString(), QStringLiteral("*doc.txt"));
    QCOMPARE(messageTexts(run).size(), 1);
    QVERIFY2(messageTexts(run)[0].startsWith(QLatin1Char('\'') + file + QStringLiteral("' ")), qPrintable(messageTexts(run)[0]));
    // The step moved the real folder aside under the name with ".moved", so the file can be read
    // there to see that its bytes are still the old ones.
    QCOMPARE(readAll(folder + QStringLiteral(".moved/doc.txt")), QByteArray("original\n"));
}

void tst_Documents::killedSaveLeavesOldOrNewFile()
{
    // The probe saves the document again and again, its text switching between 60000
    // lines of "a" and 30000 lines of "b". A watcher kills the program the moment the
    // file has a size that is neither: a save that wrote in place is caught in the act.
    const auto content = [](char letter, int lines) {
        QByteArray line(99, letter);
        line += '\n';
        return line.repeated(lines);
    };
    const QByteArray seed("seed\n");
    const QByteArray first = content('a', 60000);
    const QByteArray second = content('b', 30000);
    const QString file = path(QStringLiteral("killed/doc.txt"));
    // The bytes that stat needs, worked out once so that the polling loop below does no
    // conversion.
    const QByteArray native = QFile::encodeName(file);
    // The program is started by hand here, because the test needs its process number to watch and
    // kill it while it is still running. The sandbox and the script are the same for all rounds.
    AppSandbox box;
    QVERIFY(box.isValid());
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    const QJsonObject script = probeScript({open(file, QStringLiteral("d")),
                                            step(QStringLiteral("saveLoop"),
                                                 {{QStringLiteral("doc"), QStringLiteral("d")}, {QStringLiteral("lines"), QJsonArray{60000, 30000}}})});
    for (int round = 0; round < 3; ++round) {
        // Goes back to the short seed before the program starts. The loop can then count the first
        // save as a change of size, and what the killed program of the round before left behind is
        // gone.
        QVERIFY(writeAll(file, seed));
        QProcess process;
        // Points the settings, data and home folders into the temporary folder, so the user's own
        // are not used, and selects the offscreen platform so that no display is needed.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
        setProbeScript(env, script);
        env.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(env);
        process.setProgram(box.appDir() + QStringLiteral("/Tessel"));
        process.setStandardInputFile(QProcess::nullDevice());
        process.start();
        QVERIFY(process.waitForStarted());
        const pid_t pid = pid_t(process.processId());

        // Polls the size without pause until a size neither old nor new shows, or until
        // the file has been saved whole several times.
        const std::set<qint64> whole{seed.size(), first.size(), second.size()};
        qint64 odd = -1;
        // Counts changes from one whole size to another. The two texts alternate, so a save
        // normally changes the size, but one that comes and goes between two looks is missed: the
        // number is a lower bound.
        int saves = 0;
        qint64 last = seed.size();
        QElapsedTimer clock;
        clock.start();
        // Six changes seen are enough for a round. The limit of 120 seconds keeps a program that
        // hangs or never saves from blocking the test.
        while (saves < 6 && clock.elapsed() < 120000) {
            struct stat info;
            // A moment in which the file cannot be looked up is not judged; the loop simply looks
            // again, still under the time limit.
            if (::stat(native.constData(), &info) != 0)
                continue;
            // The kill comes before anything else, so that the program gets as little time as
            // possible to finish the write that was caught.
            if (!whole.count(info.st_size)) {
                ::kill(pid, SIGKILL);
                odd = info.st_size;
                break;
            }
            if (info.st_size != last) {
                last = info.st_size;
                ++saves;
            }
        }
        ::kill(pid, SIGKILL);
        // The file is read only after the process has ended, so that nothing can change it in
        // between.
        QVERIFY(process.waitForFinished(10000));
        // Tells a program that did nothing from one that saved properly; without this check the
        // seed would still be there and the failure would be blamed on the save.
        QVERIFY2(saves > 0 || odd >= 0, "the program never saved");
        const QByteArray bytes = readAll(file);
        QVERIFY2(odd < 0, qPrintable(QStringLiteral("round %1: the file had %2 bytes during a save, %3 after the kill").arg(round).arg(odd).arg(bytes.size())));
        // The right size is not enough, since a file could hold a mixture of both texts. The whole
        // content is compared, and the seed no longer counts because at least one save was seen.
        QVERIFY2(bytes == first || bytes == second, qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(bytes.size())));
    }
}

// ---------------------------------------------------------------------------------------
// Closing

void tst_Documents::closeSessionStopsAtCancel()
{
    // The names serve as file names and also as the names by which later steps refer to the
    // documents.
    QStringList names{QStringLiteral("one.txt"), QStringLiteral("two.txt"), QStringLiteral("three.txt")};
    QJsonArray steps;
    for (const QString &name : names) {
        QVERIFY(writeAll(path(QStringLiteral("session/") + name), "text\n"));
        steps.append(open(path(QStringLiteral("session/") + name), name));
        steps.append(setLine(name, 0, QStringLiteral("changed")));
    }
    steps.append(closeDocs(names));
    // Two answers for three modified documents: after "Cancel" on the second, the third must not
    // be asked about at all.
    const SRun run = runSteps(steps, {QStringLiteral("Discard"), QStringLiteral("Cancel")});
    QVERIFY(run.ok);
    // Each file takes two steps, open and edit, so the steps 0 to 5 prepare the documents and step
    // 6 is the closing.
    const QJsonObject closed = resultAt(run, 6);
    QCOMPARE(closed.value(QStringLiteral("result")).toInt(), 0);
    // The document answered before the cancel stays closed; cancelling stops the rest but does not
    // bring it back.
    QCOMPARE(documentTitles(closed), (QStringList{path(QStringLiteral("session/two.txt")), path(QStringLiteral("session/three.txt"))}));
    QCOMPARE(messageTexts(run), (QStringList{QStringLiteral("Save changes to one.txt?"), QStringLiteral("Save changes to two.txt?")}));
    QCOMPARE(strings(closed.value(QStringLiteral("state")).toObject().value(QStringLiteral("group1"))).size(), 2);
    // Discarded, not saved.
    QCOMPARE(readAll(path(QStringLiteral("session/one.txt"))), QByteArray("text\n"));
}

void tst_Documents::closingTheWindowAsksAboutDocuments()
{
    QVERIFY(writeAll(path(QStringLiteral("window/doc.txt")), "text\n"));
    // The window is closed twice in one run. The second attempt shows that the cancelled one left
    // the document modified, since the same question has to come up again.
    const QJsonArray steps{open(path(QStringLiteral("window/doc.txt")), QStringLiteral("doc")),
                           setLine(QStringLiteral("doc"), 0, QStringLiteral("changed")),
                           step(QStringLiteral("closeWindow"), {}),
                           step(QStringLiteral("closeWindow"), {})};
    const SRun run = runSteps(steps, {QStringLiteral("Cancel"), QStringLiteral("Save")});
    QVERIFY(run.ok);
    // Cancel keeps the window and the document; Save writes it and lets the window go.
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("result")).toBool(), false);
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("visible")).toBool(), true);
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("result")).toBool(), true);
    QCOMPARE(messageTexts(run), (QStringList{QStringLiteral("Save changes to doc.txt?"), QStringLiteral("Save changes to doc.txt?")}));
    QCOMPARE(readAll(path(QStringLiteral("window/doc.txt"))), QByteArray("changed\n"));
}

void tst_Documents::failingSaveKeepsDocumentOpen_data()
{
    QTest::addColumn<bool>("untitled");
    // An untitled document asks for a name, which nobody gives here.
    QTest::newRow("save as cancelled") << true;
    QTest::newRow("write fails") << false;
}

void tst_Documents::failingSaveKeepsDocumentOpen()
{
    QFETCH(bool, untitled);
    const QString folder = path(QStringLiteral("failing-%1").arg(untitled));
    // Written for the untitled row too, although that row does not open it: the later step needs a
    // folder to replace, and with the same steps in both rows the closing is number 3 in each.
    QVERIFY(writeAll(folder + QStringLiteral("/doc.txt"), "text\n"));
    QJsonArray steps;
    if (untitled)
        steps.append(step(QStringLiteral("new"), {{QStringLiteral("as"), QStringLiteral("d")}}));
    else
        steps.append(open(folder + QStringLiteral("/doc.txt"), QStringLiteral("d")));
    steps.append(setLine(QStringLiteral("d"), 0, QStringLiteral("precious")));
    steps.append(step(QStringLiteral("replaceDirWithFile"), {{QStringLiteral("path"), folder}}));
    steps.append(closeDocs({QStringLiteral("d")}));
    // One answer only, for the question about saving. The request for a file name in the untitled
    // row gets none.
    const SRun run = runSteps(steps, {QStringLiteral("Save")});
    QVERIFY(run.ok);
    const QJsonObject closed = resultAt(run, 3);
    // The user chose to save, yet the text reached no file. Closing therefore has to report 0 and
    // keep the document, still modified, so that the text can be saved elsewhere.
    QCOMPARE(closed.value(QStringLiteral("result")).toInt(), 0);
    const QJsonArray documents = closed.value(QStringLiteral("state")).toObject().value(QStringLiteral("documents")).toArray();
    QCOMPARE(documents.size(), 1);
    QCOMPARE(documents[0].toObject().value(QStringLiteral("modified")).toInt(), 1);
    // Only the first message is looked at, and only its beginning: an untitled document has
    // another name, and a failed write may add a message of its own.
    QVERIFY(messageTexts(run).first().startsWith(QStringLiteral("Save changes to ")));
}

// ---------------------------------------------------------------------------------------
// The documents area

void tst_Documents::tabsInTwoGroups()
{
    // The steps by number: 0 to 2 open the files, 3 activates b, 4 moves it, 5 activates a, 6
    // clones it, 7 clones again, 8 moves, and 9 and 10 each close the current tab of the second
    // group.
    QJsonArray steps;
    for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}) {
        QVERIFY(writeAll(path(QStringLiteral("groups/") + name), "x\n"));
        steps.append(open(path(QStringLiteral("groups/") + name), name));
    }
    steps.append(onDoc(QStringLiteral("activate"), QStringLiteral("b.txt")));
    steps.append(step(QStringLiteral("move")));
    steps.append(onDoc(QStringLiteral("activate"), QStringLiteral("a.txt")));
    steps.append(menuCommand(QStringLiteral("View"), QStringLiteral("Clone to other view")));
    steps.append(menuCommand(QStringLiteral("View"), QStringLiteral("Clone to other view")));
    steps.append(menuCommand(QStringLiteral("View"), QStringLiteral("Move to other view")));
    const QJsonObject closeSecond = step(QStringLiteral("closeTab"), {{QStringLiteral("group"), QStringLiteral("DocumentsGroup2")}});
    steps.append(closeSecond);
    steps.append(closeSecond);
    const SRun run = runSteps(steps);
    QVERIFY(run.ok);
    const QJsonObject moved = stateAt(run, 4);
    // With b gone from between them, c becomes current in the first group, while the focus goes
    // with b into the second group, which the move has just made visible.
    QCOMPARE(strings(moved.value(QStringLiteral("group1"))), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt (current)")}));
    QCOMPARE(strings(moved.value(QStringLiteral("group2"))), QStringList{QStringLiteral("b.txt (current)")});
    QCOMPARE(moved.value(QStringLiteral("second")).toInt(), 1);
    QCOMPARE(moved.value(QStringLiteral("active")).toString(), QStringLiteral("b.txt"));
    // a gets a second window in the other group; the document stays one.
    const QJsonObject cloned = stateAt(run, 6);
    QVERIFY(resultAt(run, 6).value(QStringLiteral("enabled")).toBool());
    QCOMPARE(strings(cloned.value(QStringLiteral("group1"))), (QStringList{QStringLiteral("a.txt (current)"), QStringLiteral("c.txt")}));
    QCOMPARE(strings(cloned.value(QStringLiteral("group2"))), (QStringList{QStringLiteral("b.txt"), QStringLiteral("a.txt (current)")}));
    // Still three documents for four tabs: a clone is a second window on the same document, not a
    // copy of it.
    QCOMPARE(cloned.value(QStringLiteral("documents")).toArray().size(), 3);
    QCOMPARE(cloned.value(QStringLiteral("active")).toString(), QStringLiteral("a.txt"));
    // With a window in each group, clone and move only bring the other window forward.
    for (int index : {7, 8}) {
        QCOMPARE(strings(stateAt(run, index).value(QStringLiteral("group1"))).size(), 2);
        QCOMPARE(strings(stateAt(run, index).value(QStringLiteral("group2"))).size(), 2);
        QCOMPARE(stateAt(run, index).value(QStringLiteral("active")).toString(), QStringLiteral("a.txt"));
    }
    // Closing one of a's two windows keeps the document; closing b's only window ends b,
    // and the emptied second group goes.
    QCOMPARE(strings(stateAt(run, 9).value(QStringLiteral("group2"))), QStringList{QStringLiteral("b.txt (current)")});
    QCOMPARE(documentTitles(resultAt(run, 9)).size(), 3);
    QCOMPARE(strings(stateAt(run, 10).value(QStringLiteral("group2"))), QStringList());
    QCOMPARE(stateAt(run, 10).value(QStringLiteral("second")).toInt(), 0);
    QCOMPARE(documentTitles(resultAt(run, 10)),
             (QStringList{path(QStringLiteral("groups/a.txt")), path(QStringLiteral("groups/c.txt"))}));
    QCOMPARE(strings(stateAt(run, 10).value(QStringLiteral("group1"))).size(), 2);
    QCOMPARE(messageTexts(run), QStringList());
}

void tst_Documents::ctrlTabListsMostRecentFirst()
{
    QJsonArray steps;
    for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}) {
        QVERIFY(writeAll(path(QStringLiteral("mru/") + name), "x\n"));
        steps.append(open(path(QStringLiteral("mru/") + name), name));
    }
    // Steps 3 and 4 are the menu command that opens the list and the release of Ctrl; 5 opens it
    // in the other direction, 6 presses Tab and 7 Escape. A list stays open between steps, which
    // is why the key is a step of its own.
    steps.append(menuCommand(QStringLiteral("File"), QStringLiteral("Activate next document")));
    steps.append(step(QStringLiteral("list"), {{QStringLiteral("key"), QStringLiteral("releaseControl")}}));
    steps.append(menuCommand(QStringLiteral("File"), QStringLiteral("Activate previous document")));
    steps.append(step(QStringLiteral("list"), {{QStringLiteral("key"), QStringLiteral("tab")}}));
    steps.append(step(QStringLiteral("list"), {{QStringLiteral("key"), QStringLiteral("escape")}}));
    const SRun run = runSteps(steps);
    QVERIFY(run.ok);
    QVERIFY(resultAt(run, 3).value(QStringLiteral("enabled")).toBool());
    const QJsonObject next = resultAt(run, 4);
    QVERIFY(next.value(QStringLiteral("shown")).toBool());
    // The documents were opened as a, b, c, so the list runs backwards from c. The bold entry is
    // the document that is active now.
    QCOMPARE(strings(next.value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("c.txt (bold)"), QStringLiteral("b.txt"), QStringLiteral("a.txt")}));
    // Row 0 is the document already in use, so the list starts on row 1. A single short press of
    // Ctrl+Tab thereby switches between the two documents used last.
    QCOMPARE(next.value(QStringLiteral("row")).toInt(), 1);
    // Releasing Ctrl switches to the preselected document.
    QVERIFY(!next.value(QStringLiteral("stillShown")).toBool());
    QCOMPARE(next.value(QStringLiteral("state")).toObject().value(QStringLiteral("active")).toString(), QStringLiteral("b.txt"));
    // Now b was used last; the previous-document list preselects the least recent.
    const QJsonObject previous = resultAt(run, 6);
    QCOMPARE(strings(previous.value(QStringLiteral("items"))),
             (QStringList{QStringLiteral("b.txt (bold)"), QStringLiteral("c.txt"), QStringLiteral("a.txt")}));
    QCOMPARE(previous.value(QStringLiteral("row")).toInt(), 2);
    // Tab on the last of the three rows, number 2, goes round to row 0.
    QCOMPARE(previous.value(QStringLiteral("rowAfter")).toInt(), 0);
    QVERIFY(!resultAt(run, 7).value(QStringLiteral("stillShown")).toBool());
    QCOMPARE(stateAt(run, 7).value(QStringLiteral("active")).toString(), QStringLiteral("b.txt"));
}

void tst_Documents::closingActiveTabActivatesNext()
{
    QJsonArray steps;
    for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}) {
        QVERIFY(writeAll(path(QStringLiteral("closing/") + name), "x\n"));
        steps.append(open(path(QStringLiteral("closing/") + name), name));
    }
    // Makes the middle tab current, so that it has a neighbour on both sides when it is closed and
    // the choice between them can be seen.
    steps.append(onDoc(QStringLiteral("activate"), QStringLiteral("b.txt")));
    steps.append(step(QStringLiteral("closeTab"), {{QStringLiteral("group"), QStringLiteral("DocumentsGroup1")}}));
    steps.append(step(QStringLiteral("closeTab"), {{QStringLiteral("group"), QStringLiteral("DocumentsGroup1")}}));
    const SRun run = runSteps(steps);
    QVERIFY(run.ok);
    QVERIFY(resultAt(run, 4).value(QStringLiteral("found")).toBool());
    // The tab to the right of the closed one becomes current; at the end, the one left.
    QCOMPARE(strings(stateAt(run, 4).value(QStringLiteral("group1"))), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt (current)")}));
    QCOMPARE(stateAt(run, 4).value(QStringLiteral("active")).toString(), QStringLiteral("c.txt"));
    QCOMPARE(documentTitles(resultAt(run, 4)).size(), 2);
    // c was the last tab on the right, so there is no next one and the focus falls back to a.
    QCOMPARE(strings(stateAt(run, 5).value(QStringLiteral("group1"))), QStringList{QStringLiteral("a.txt (current)")});
    QCOMPARE(stateAt(run, 5).value(QStringLiteral("active")).toString(), QStringLiteral("a.txt"));
    QCOMPARE(messageTexts(run), QStringList());
}

void tst_Documents::secondGroupWidth_data()
{
    QTest::addColumn<QString>("stored");
    // A positive number is the exact width expected of the second group. The -1 is only a sign
    // that the stored value must be ignored and both groups share the space.
    QTest::addColumn<int>("expected");
    QTest::newRow("stored width") << QStringLiteral("300") << 300;
    // Damaged or unusable values leave the splitter its own sizes.
    QTest::newRow("not a number") << QStringLiteral("wide") << -1;
    QTest::newRow("negative") << QStringLiteral("-120") << -1;
    QTest::newRow("too narrow") << QStringLiteral("40") << -1;
    QTest::newRow("wider than the area") << QStringLiteral("99999999") << -1;
}

void tst_Documents::secondGroupWidth()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    // A window wide enough for both groups beside the "Project" bar.
    QJsonArray steps{step(QStringLiteral("window"), {{QStringLiteral("resize"), QJsonArray{1400, 900}}})};
    for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("b.txt")}) {
        QVERIFY(writeAll(path(QStringLiteral("width/") + name), "x\n"));
        steps.append(open(path(QStringLiteral("width/") + name), name));
    }
    steps.append(step(QStringLiteral("move")));
    AppSandbox box;
    // Written before the program starts, so that it finds the value as if an earlier session had
    // left it.
    box.writeFile(QStringLiteral("config/Tessel/TesselIDE.conf"),
                  QStringLiteral("[DocArea]\nArea2=%1\n").arg(stored).toUtf8());
    const SRun run = runSteps(box, steps);
    QVERIFY(run.ok);
    const QJsonObject state = stateAt(run, 3);
    QCOMPARE(strings(state.value(QStringLiteral("group2"))), QStringList{QStringLiteral("b.txt (current)")});
    const int first = widthOf(state, 0);
    const int second = widthOf(state, 1);
    // For unusable values no exact number can be expected. Both groups must be wider than 50 and
    // differ by less than 20, which means the area was split about evenly and neither side was
    // squeezed away.
    if (expected > 0) {
        QCOMPARE(second, expected);
    } else {
        QVERIFY2(first > 50 && second > 50, qPrintable(QStringLiteral("%1 | %2").arg(first).arg(second)));
        QVERIFY(qAbs(first - second) < 20);
    }
}

void tst_Documents::secondGroupWidthSurvivesRestart()
{
    // A window wide enough for both groups beside the "Project" bar.
    QJsonArray steps{step(QStringLiteral("window"), {{QStringLiteral("resize"), QJsonArray{1400, 900}}})};
    for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("b.txt")}) {
        QVERIFY(writeAll(path(QStringLiteral("restart/") + name), "x\n"));
        steps.append(open(path(QStringLiteral("restart/") + name), name));
    }
    steps.append(step(QStringLiteral("move")));
    AppSandbox box;
    box.writeFile(QStringLiteral("config/Tessel/TesselIDE.conf"), "[DocArea]\nArea2=333\n");
    // A copy of the list, so that the closing step is added for the first run only. The second run
    // uses the steps as they were and ends with both groups on screen.
    QJsonArray closing = steps;
    closing.append(step(QStringLiteral("closeTab"), {{QStringLiteral("group"), QStringLiteral("DocumentsGroup2")}}));
    const SRun first = runSteps(box, closing);
    QVERIFY(first.ok);
    QCOMPARE(widthOf(stateAt(first, 3), 1), 333);
    // The last tab of the second group closed: the group went and its width was kept.
    QCOMPARE(widthOf(stateAt(first, 4), 1), 0);
    QCOMPARE(documentTitles(resultAt(first, 4)), QStringList{path(QStringLiteral("restart/a.txt"))});
    // Uses the same sandbox as the first run and does not write the settings file again, so the
    // width comes from what the first run left there.
    const SRun second = runSteps(box, steps);
    QVERIFY(second.ok);
    // Within the rounding of the splitter's handle.
    QVERIFY2(qAbs(widthOf(stateAt(second, 3), 1) - 333) <= 2, qPrintable(QString::number(widthOf(stateAt(second, 3), 1))));
}

// ---------------------------------------------------------------------------------------
// Line tracker

void tst_Documents::lineTrackerMarks()
{
    const QString file = path(QStringLiteral("tracker/doc.txt"));
    QVERIFY(writeAll(file, "zero\none\ntwo\nthree\n"));
    const QString d = QStringLiteral("d");
    const SRun run = runSteps({open(file, d),
                               step(QStringLiteral("marks")),
                               setLine(d, 1, QStringLiteral("ONE")),
                               step(QStringLiteral("marks")),
                               onDoc(QStringLiteral("save"), d),
                               step(QStringLiteral("marks")),
                               setLine(d, 2, QStringLiteral("TWO")),
                               setLine(d, 1, QStringLiteral("one")),
                               step(QStringLiteral("marks"))});
    QVERIFY(run.ok);
    // Collects the line numbers of one colour from a "marks" step, counted from 0 and in the order
    // reported. A missing list gives an empty result, the same as no marks.
    const auto marks = [&run](int index, const char *colour) {
        QList<int> lines;
        for (const QJsonValue &line : resultAt(run, index).value(QLatin1String(colour)).toArray())
            lines << line.toInt();
        return lines;
    };
    QCOMPARE(marks(1, "yellow"), QList<int>());
    QCOMPARE(marks(1, "green"), QList<int>());
    // Edited, not saved.
    QCOMPARE(marks(3, "yellow"), QList<int>{1});
    QCOMPARE(marks(3, "green"), QList<int>());
    // Saved.
    QCOMPARE(marks(5, "yellow"), QList<int>());
    QCOMPARE(marks(5, "green"), QList<int>{1});
    // Line 1 back at its first text: no mark; line 2 edited since the save.
    QCOMPARE(marks(8, "yellow"), QList<int>{2});
    QCOMPARE(marks(8, "green"), QList<int>());
}

void tst_Documents::scrollBarsMoveTheText()
{
    const QString file = path(QStringLiteral("scroll/long.txt"));
    QByteArray text;
    // Enough lines that the text is higher than the view, so the vertical bar has room to move.
    for (int line = 0; line < 200; ++line)
        text += "line " + QByteArray::number(line) + '\n';
    QVERIFY(writeAll(file, text));
    const SRun run = runSteps({open(file, QStringLiteral("d")),
                               step(QStringLiteral("bars")),
                               step(QStringLiteral("bars"), {{QStringLiteral("lines"), 10}}),
                               step(QStringLiteral("bars"), {{QStringLiteral("lines"), 20}, {QStringLiteral("plus"), 1}})});
    QVERIFY(run.ok);
    const QJsonObject bars = resultAt(run, 1);
    QVERIFY(bars.value(QStringLiteral("found")).toBool());
    const int lineHeight = bars.value(QStringLiteral("lineHeight")).toInt();
    QVERIFY(lineHeight > 0);
    QCOMPARE(bars.value(QStringLiteral("step")).toInt(), lineHeight);
    // The bar counts in the same unit as the line height, not in lines: one step is one line and
    // one page is the visible height of the text.
    QCOMPARE(bars.value(QStringLiteral("page")).toInt(), bars.value(QStringLiteral("textHeight")).toInt());
    // 200 lines and the empty one after the last line end.
    QCOMPARE(bars.value(QStringLiteral("max")).toInt(), 201 * lineHeight - bars.value(QStringLiteral("page")).toInt());
    QCOMPARE(bars.value(QStringLiteral("first")).toInt(), 0);
    // Dragging the bar scrolls the text; a position between lines moves on to the next.
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("first")).toInt(), 10);
    // The bar itself is moved as well, not just the text. With a line height of 15 the position
    // asked for is 20 * 15 + 1 = 301, and it must end at 21 * 15 = 315.
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("value")).toInt(), 21 * lineHeight);
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("first")).toInt(), 21);
}

// This process needs no graphical application of its own, because the windows belong to the
// program it starts. The moc file is included below because the class with Q_OBJECT is defined in
// a source file and not in a header.
QTEST_GUILESS_MAIN(tst_Documents)
#include "tst_documents.moc"
