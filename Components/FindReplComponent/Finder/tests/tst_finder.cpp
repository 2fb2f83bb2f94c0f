#include "App/Document/Encoding.h"
#include "App/Document/EncodingGuess.h"
#include "Components/FindReplComponent/Finder/ByteSearch.h"
#include "Components/FindReplComponent/Finder/Finder.h"
#include "Components/FindReplComponent/Finder/SearchIter.h"
#include "nativedlg/FileWriter.h"
#include "Components/FindReplComponent/Finder/tests/ContentTable.h"
#include "nativedlg/TextFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TE::Find;

namespace {

FindString W(const QString &text)
{
    return FromQString(text);
}

QString Q(const FindString &text)
{
    return ToQString(text);
}

// Makes the folders above the file as well, since QFile makes none. The QVERIFY and QCOMPARE here
// return from this helper alone: after a failure the test is marked as failed but its caller runs
// on. The bytes have left QFile's buffer when the helper returns, because the destructor closes
// the file.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Gives a marker text for a file that cannot be opened, not an empty array, so a file that is gone
// never compares equal to one that is expected to be empty.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Takes the texts of the output in order, each as ShownText gives it, so index 0 is the run's
// heading and the hits start at index 1. The tests below use these indexes directly.
QStringList Shown(CFinder &finder)
{
    QStringList lines;
    for (const FindString &text : finder.GetOutput().GetTexts())
        lines << Q(ShownText(text));
    return lines;
}

// The parameters stand in another order than those of SetRequest, and the scope is fixed to
// folders. Several roots go into folder with ";" between them, and masks are joined the same way.
// Without a replacement text the request holds an empty one, which a find run does not need.
void Request(CFinder &finder, const QString &find, int flags, const QString &folder, const QString &masks,
             const QString &replace = QString())
{
    finder.GetFindData().SetRequest(find, replace, folder, masks, flags, FS_FOLDERS);
}

// The run goes on in the background after StartFindAll, so the output is read after WaitFindAll
// has returned; read earlier it could lack hits and the totals line.
QStringList FindAll(CFinder &finder)
{
    finder.StartFindAll();
    finder.WaitFindAll();
    return Shown(finder);
}

// The bytes of a UTF-8 text in another encoding, as iconv writes them.
QByteArray Iconv(const QString &text, const QString &encoding)
{
    // An empty result stands for each kind of failure: iconv missing, no end in time, or an exit
    // code other than 0, as when the encoding has no form for a character of the text. Tests use
    // that last case to ask whether a needle can be written in an encoding at all.
    QProcess process;
    process.start("iconv", {"-f", "UTF-8", "-t", encoding});
    if (!process.waitForStarted())
        return QByteArray();
    process.write(text.toUtf8());
    // iconv reads its input to the end, so the channel is closed before the wait; left open, the
    // process would go on waiting for more and the wait would run out.
    process.closeWriteChannel();
    if (!process.waitForFinished() || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

// The program's encoding detection, as the finder takes it for each run.
std::function<FileEncodingDetector()> ProgramDetection(TE::Encoding::CEncoding &encodings)
{
    // Two steps: the outer function is called to make a detector, and the inner one is then called
    // with a file's bytes and path. The outer one holds encodings by reference, so the CEncoding
    // object has to outlive the finder or storage that was given this function.
    return [&encodings]() -> FileEncodingDetector {
        TE::Encoding::FileEncodingDetector detect = encodings.MakeFileEncodingDetector();
        // The detector is captured by value, so it stays valid after the outer function has
        // returned.
        return [detect](const QByteArray &bytes, const QString &path) {
            // A null result means that no encoding was named; it is passed on as an empty name and
            // not dereferenced.
            TE::Encoding::IEnc *found = detect(bytes, path.toStdWString());
            return found ? found->GetName().toLatin1() : QByteArray();
        };
    };
}

} // namespace

// QTest runs each private slot as a test in the order of declaration. A slot whose name ends in
// _data is no test itself: it fills the table for the slot of the same name, which then runs once
// a row. A new test has to be declared here to run at all, and a helper declared among the slots
// would be run as a test.
class TestFinder : public QObject
{
    Q_OBJECT

private slots:
    void matching_data();
    void matching();
    void badExpression();
    void lineTable();
    void storageSources();
    void splitAndMasks_data();
    void splitAndMasks();
    void folderWalk();
    void ownFileTableKeepsNoOtherFileOpen();
    void findAllFixture();
    void findAllBytesAgreeWithText();
    void codePageBytesAgreeWithText_data();
    void codePageBytesAgreeWithText();
    void codePageBytesAgreeOnRandomBytes();
    void findAllMasks();
    void findAllStop();
    void findAllOrderWithHelpers();
    void findAllBadInput();
    void findAllStopsAtTheLimit_data();
    void findAllStopsAtTheLimit();
    void regexFailureEndsOneFile_data();
    void regexFailureEndsOneFile();
    void regexEndsAtItsLimit_data();
    void regexEndsAtItsLimit();
    void regexTimeLimitEndsOneFile_data();
    void regexTimeLimitEndsOneFile();
    void selectionWithoutDocument();
    void replaceAllTexts_data();
    void replaceAllTexts();
    void replaceAllKeepsBytes();
    void replaceAllSkipsWhatCannotGoBack();
    void nextAndPrevious();
    void replaceNext();
    void nextWalksTheOpenDocuments();
    void nextWalksFolderFiles();
    void replaceNextWalksTheOpenDocuments();
    void replaceAllOpensReplacedFiles();
    void closedFilesInDetectedEncodings_data();
    void closedFilesInDetectedEncodings();
    void longFilesOfOtherEncodingsInOneRun_data();
    void longFilesOfOtherEncodingsInOneRun();
    void wideTextAskedOnlyOfFilesThatHoldIt_data();
    void wideTextAskedOnlyOfFilesThatHoldIt();
    void wideTextInARememberedEncoding();
    void replaceAllInTheSelection();
    void outputLinesAndGroups();
    void findXmlRoundTrip();
    void historyLimits();
    void findXmlDamaged();
    void binaryFilesAreSkippedAndNeverWritten_data();
    void binaryFilesAreSkippedAndNeverWritten();
    void unreadableInputIsNamed();
    void namesThatAreNotUtf8();
};

void TestFinder::findAllStopsAtTheLimit_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("listed");
    QTest::addColumn<bool>("stopped");
    // Eight hits in three files, 2 + 3 on two lines of one of them; the bytes of files are
    // searched with case, their decoded texts without, the expression through the engine.
    for (int flags : {int(FF_MATCH_CASE), 0, int(FF_REGEX | FF_MATCH_CASE)}) {
        // Row names have to differ between the three kinds of search, so the number of the flags
        // goes in front.
        const QByteArray kind = QByteArray::number(flags) + " ";
        QTest::newRow(kind + "limit inside a line") << flags << 4 << 4 << true;
        // Five hits use up the first file exactly. The run still counts as stopped, because the
        // third file holds more hits than the limit lets in.
        QTest::newRow(kind + "limit at a file's end") << flags << 5 << 5 << true;
        // The limit equals the number of hits there are. Nothing is left out, so no line about a
        // stop may appear.
        QTest::newRow(kind + "limit at the last hit") << flags << 8 << 8 << false;
        QTest::newRow(kind + "one hit") << flags << 1 << 1 << true;
        // A limit of 0 means none: the eight hits are listed.
        QTest::newRow(kind + "no limit") << flags << 0 << 8 << false;
    }
}

void TestFinder::findAllStopsAtTheLimit()
{
    QFETCH(int, flags);
    QFETCH(int, limit);
    QFETCH(int, listed);
    QFETCH(bool, stopped);
    QTemporaryDir dir;
    WriteBytes(dir.path() + "/1/a.txt", "x hit hit\nhit y hit hit\n");
    WriteBytes(dir.path() + "/2/b.txt", "none\n");
    WriteBytes(dir.path() + "/3/c.txt", "hit\nhit\nhit\n");
    CFinder finder;
    // The limit holds for the finder's runs and is no part of the request, so it is set on the
    // finder itself.
    finder.SetMaxHits(limit);
    // One folder after the other, in their order.
    Request(finder, "hit", flags, dir.path() + "/1;" + dir.path() + "/2;" + dir.path() + "/3", "");
    finder.SetReadAhead(3);
    const QStringList lines = FindAll(finder);
    const QString a = dir.path() + "/1/a.txt", c = dir.path() + "/3/c.txt";
    const QStringList expected = {a + "(1):x hit hit", a + "(1):x hit hit", a + "(2):hit y hit hit",
                                  a + "(2):hit y hit hit", a + "(2):hit y hit hit", c + "(1):hit", c + "(2):hit",
                                  c + "(3):hit"};
    // The heading is taken over from the output unchecked, as other tests compare its wording.
    // value(0) gives an empty text when there is no output, so that case ends in a failed
    // comparison and not in a bad index.
    QStringList want = {lines.value(0)};
    want += expected.mid(0, listed);
    // The first five hits lie in a.txt, so up to a limit of 5 one file matches; beyond that c.txt
    // counts too. The hit in c.txt that goes past a limit of 5 does not make it a matching file.
    const int files = listed > 5 ? 2 : 1;
    // With limits 1 and 4 the run ends inside a.txt, so one file is searched. With limit 5 it has
    // to go on through b.txt, which has no hit, and into c.txt to learn that there is a sixth hit,
    // so three files count.
    const int searched = listed >= 5 && (listed > 5 || stopped) ? 3 : 1;
    want << QString("Total found: %1    Matching files: %2    Total files searched: %3")
                .arg(listed)
                .arg(files)
                .arg(listed == 8 ? 3 : searched);
    if (stopped)
        want << QString("Search stopped after %1 hits").arg(limit);
    QCOMPARE(lines, want);
    QCOMPARE(finder.GetOutput().GetHitCount(), size_t(listed));
    // Every listed hit leads to its place.
    CFindOutputMgr::SHitPlace place;
    QVERIFY(finder.GetOutput().GetHit(listed, place));
    QCOMPARE(place.length, 3);
    QVERIFY(!finder.GetOutput().GetHit(listed + 1, place));
}

void TestFinder::regexFailureEndsOneFile_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("flags");
    // Nested repeats over a long run of one letter: the engine gives up on that text.
    QTest::newRow("nested plus") << "(a+)+b" << int(FF_REGEX | FF_MATCH_CASE);
    // Two ways to split each pair of letters make the number of tries grow with the length of the
    // run. This row searches without case, the one above with case.
    QTest::newRow("alternation star") << "(a|aa)*b" << int(FF_REGEX);
}

void TestFinder::regexFailureEndsOneFile()
{
    QFETCH(QString, pattern);
    QFETCH(int, flags);
    QTemporaryDir dir;
    // A match stands before the long run of "a" and another one after it. The first is found
    // before the engine gives up; the second is never reached and must not be listed.
    const QByteArray bad = "ab first\n" + QByteArray(20000, 'a') + "\nab after\n";
    WriteBytes(dir.path() + "/1/1.txt", "ab one\n");
    WriteBytes(dir.path() + "/2/2.txt", bad);
    WriteBytes(dir.path() + "/3/3.txt", "x ab three\n");
    const QString folders = dir.path() + "/1;" + dir.path() + "/2;" + dir.path() + "/3";
    CFinder finder;
    Request(finder, pattern, flags, folders, "");
    const QStringList lines = FindAll(finder);
    // Six lines: the heading, the hits of files 1 and 2, the failure, the hit of file 3 and the
    // totals.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.mid(1, 2), QStringList({dir.path() + "/1/1.txt(1):ab one", dir.path() + "/2/2.txt(1):ab first"}));
    // The line names the file; the other files are searched.
    QVERIFY2(lines.at(3).startsWith("Regular expression failed in " + dir.path() + "/2/2.txt: "), qPrintable(lines.at(3)));
    QCOMPARE(lines.at(4), dir.path() + "/3/3.txt(1):x ab three");
    // The file that failed counts as a matching file, for its first hit had been listed when the
    // failure came.
    QCOMPARE(lines.at(5), QString("Total found: 3    Matching files: 3    Total files searched: 3"));

    // Replace all leaves the file it could not search through as it was.
    Request(finder, pattern, flags, folders, "", "Z");
    // Replacing is all or nothing for a file. The hit found in 2.txt before the failure is
    // dropped, so two replacements are made and the totals name two matching files where find all
    // named three.
    QCOMPARE(finder.RunReplaceAll(), 2);
    QCOMPARE(ReadBytes(dir.path() + "/1/1.txt"), QByteArray("Z one\n"));
    QCOMPARE(ReadBytes(dir.path() + "/2/2.txt"), bad);
    QCOMPARE(ReadBytes(dir.path() + "/3/3.txt"), QByteArray("x Z three\n"));
    const QStringList replaced = Shown(finder);
    // The failure stands at index 2, after the heading and the one replacement in 1.txt.
    QVERIFY(replaced.at(2).startsWith("Regular expression failed in " + dir.path() + "/2/2.txt: "));
    QCOMPARE(replaced.last(), QString("Total replaced: 2    Matching files: 2    Total files searched: 3"));
}

// A regular expression whose work grows with the cube of the text: it runs for minutes on
// 50,000 letters unless its limit ends it.
void TestFinder::regexEndsAtItsLimit_data()
{
    // Each row says how the search is to end. A time limit of 0 means none, a stopAfterMs of 0
    // means that no stop is asked for, and byCounter chooses whether the stop is asked of the
    // limit itself or by raising a counter the limit was given.
    QTest::addColumn<int>("timeLimitMs");
    QTest::addColumn<int>("stopAfterMs");
    QTest::addColumn<bool>("byCounter");
    QTest::addColumn<bool>("timedOut");
    QTest::newRow("time limit") << 300 << 0 << false << true;
    QTest::newRow("stop asked for") << 0 << 300 << false << false;
    QTest::newRow("stop requests counted elsewhere") << 0 << 300 << true << false;
    // Both means are in force here, and the stop comes long before the ten minutes are over. The
    // search has to report a stop and not a time limit.
    QTest::newRow("stop before the time limit") << 600000 << 300 << false << false;
}

void TestFinder::regexEndsAtItsLimit()
{
    QFETCH(int, timeLimitMs);
    QFETCH(int, stopAfterMs);
    QFETCH(bool, byCounter);
    QFETCH(bool, timedOut);
    // No "b" follows the run of letters, so the expression can never match and the engine has to
    // try each way to split 50,000 letters.
    const FindString text = L"x\n" + FindString(50000, L'a') + L"\n";
    std::atomic<int> requests{0};
    // This one object is shared by the two threads: the worker searches under it while this thread
    // asks it to stop. With a counter, a stop is asked for by raising requests, and RequestStop is
    // not called.
    CMatchLimit limit(timeLimitMs, byCounter ? &requests : nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> outcome{0}; // 1 timed out, 2 stopped, 3 other
    std::thread worker([&] {
        // Search has no parameter for a limit. The scope around the call brings it in, so it is
        // made inside the worker, on the thread that searches.
        CMatchLimitScope scope(&limit);
        CSearchResults results;
        try {
            Search(results, L"(a+)\\1+b", text, 0, FF_REGEX | FF_MATCH_CASE);
            // Reached when the search ends by itself, which counts as a failure here just like an
            // unexpected exception.
            outcome = 3;
        } catch (const CSearchInterrupted &e) {
            outcome = e.TimedOut() ? 1 : 2;
        } catch (...) {
            // An exception that left the thread's function would end the whole program, so the
            // rest are caught and turned into an outcome that the comparison below refuses.
            outcome = 3;
        }
        // Set after outcome, so whoever sees done as true also finds the outcome in its place.
        done = true;
    });
    if (stopAfterMs > 0) {
        QTest::qWait(stopAfterMs);
        // Shows that the search was still at work when the stop was asked for. Without it a search
        // that had ended early could not be told from one that was stopped.
        QVERIFY(!done);
        if (byCounter)
            ++requests;
        else
            limit.RequestStop();
    }
    // Far below the minutes the search would take.
    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
    worker.join();
    QCOMPARE(outcome.load(), timedOut ? 1 : 2);
    // The same limit ends the next search at once; a fresh one lets it run.
    if (!timedOut) {
        // A stop stays in the limit it was asked of, or in the counter that was raised. Even "a"
        // in "a", which takes no time at all, is interrupted under the same limit.
        CMatchLimitScope scope(&limit);
        CSearchResults results;
        QVERIFY_EXCEPTION_THROWN(Search(results, L"a", L"a", 0, FF_REGEX), CSearchInterrupted);
    }
    CMatchLimit fresh(60000);
    CMatchLimitScope scope(&fresh);
    CSearchResults results;
    Search(results, L"(a+)\\1+b", L"aab", 0, FF_REGEX);
    // In "aab" the group takes the first "a", the back reference the second, and "b" ends the
    // match: 0 to 3. So an interrupted search leaves nothing behind that spoils the next one.
    QVERIFY(!results.IsEmpty());
    QCOMPARE(results.First().start, 0);
    QCOMPARE(results.First().end, 3);
}

// Find all gives each text its time, in its bytes or its decoded text: the text past it is
// named, the others are searched; a stop ends the search of the slow text as well.
void TestFinder::regexTimeLimitEndsOneFile_data()
{
    // The line ending decides how the slow file is read: with "\n" through its bytes, with "\r\n"
    // through its decoded text. The time limit has to hold on both ways, and with several files in
    // work at once.
    QTest::addColumn<int>("helpers");
    QTest::addColumn<QByteArray>("eol");
    QTest::newRow("bytes, one at a time") << 1 << QByteArray("\n");
    QTest::newRow("bytes, four helpers") << 4 << QByteArray("\n");
    // A carriage return has the file decoded before the expression runs.
    QTest::newRow("decoded text") << 1 << QByteArray("\r\n");
}

void TestFinder::regexTimeLimitEndsOneFile()
{
    QFETCH(int, helpers);
    QFETCH(QByteArray, eol);
    // A back reference repeated over a long run of one letter: minutes of work, within the
    // engine's own bounds, unless the time limit ends it.
    const QString pattern = "(a+)\\1+b";
    QTemporaryDir dir;
    // "aab first" matches within its own line and is listed; the run of 50,000 letters after it
    // uses up the time, so "aab after" is never reached.
    const QByteArray slow = "aab first" + eol + QByteArray(50000, 'a') + eol + "aab after" + eol;
    WriteBytes(dir.path() + "/1/1.txt", "aab one" + eol);
    WriteBytes(dir.path() + "/2/2.txt", slow);
    WriteBytes(dir.path() + "/3/3.txt", "x aab three" + eol);
    const QString folders = dir.path() + "/1;" + dir.path() + "/2;" + dir.path() + "/3";
    const QString pastLimit =
        "Regular expression failed in " + dir.path() + "/2/2.txt: The regular expression ran past its time limit of 300 ms";
    CFinder finder;
    finder.SetReadAhead(helpers);
    // A new finder starts with the default limit. It is checked before the test puts its own short
    // one in place.
    QCOMPARE(finder.GetMatchTimeLimit(), kDefaultMatchTimeLimitMs);
    finder.SetMatchTimeLimit(300);
    Request(finder, pattern, FF_REGEX | FF_MATCH_CASE, folders, "");
    const QStringList lines = FindAll(finder);
    // The line about the time limit stands between the hits of 2.txt and those of 3.txt also with
    // four helpers: messages keep the order of the files, not the order in which the helpers
    // finish.
    QCOMPARE(lines, QStringList({lines.value(0), dir.path() + "/1/1.txt(1):aab one", dir.path() + "/2/2.txt(1):aab first",
                                 pastLimit, dir.path() + "/3/3.txt(1):x aab three",
                                 "Total found: 3    Matching files: 3    Total files searched: 3"}));

    // Replace all leaves the file it could not search through as it was.
    Request(finder, pattern, FF_REGEX | FF_MATCH_CASE, folders, "", "Z");
    QCOMPARE(finder.RunReplaceAll(), 2);
    QCOMPARE(ReadBytes(dir.path() + "/1/1.txt"), "Z one" + eol);
    // The file past its time limit keeps its old bytes, including the first line whose match had
    // been found.
    QCOMPARE(ReadBytes(dir.path() + "/2/2.txt"), slow);
    QCOMPARE(ReadBytes(dir.path() + "/3/3.txt"), "x Z three" + eol);
    const QStringList replaced = Shown(finder);
    QCOMPARE(replaced.value(2), pastLimit);
    QCOMPARE(replaced.last(), QString("Total replaced: 2    Matching files: 2    Total files searched: 3"));

    // Without a time limit, a stop asked for while the slow file is searched ends the run.
    WriteBytes(dir.path() + "/1/1.txt", "aab one" + eol);
    // The replace run turned "aab one" into "Z one", and the stop below waits for a hit line of
    // 1.txt, so that file was written again first. A limit of 0 then leaves the slow file nothing
    // but the stop to end it.
    finder.SetMatchTimeLimit(0);
    std::atomic<bool> stopOnce{true};
    // The sink gets each output text as it is added. "1.txt(" with the bracket occurs in hit lines
    // and not in the heading. stopOnce is atomic because the sink may be called from a thread
    // other than the test's, and exchange makes sure that one stop is asked for.
    finder.GetOutput().SetSink([&](const FindString &text) {
        if (text.find(L"1.txt(") != FindString::npos && stopOnce.exchange(false))
            finder.StopFindAll();
    });
    Request(finder, pattern, FF_REGEX | FF_MATCH_CASE, folders, "");
    QVERIFY(finder.StartFindAll());
    // Far below the minutes the search would take.
    QTRY_VERIFY_WITH_TIMEOUT(!finder.IsFindAllRunning(), 60000);
    finder.WaitFindAll();
    // The sink refers to stopOnce, which goes out of scope before finder does, so it is taken away
    // while both still live.
    finder.GetOutput().SetSink(nullptr);
    const QStringList stopped = Shown(finder);
    QCOMPARE(stopped.last(), QString("Find was stopped in progress."));
    // A stop is no failure of the expression: the file in which the search was interrupted must
    // not be named as failed.
    QVERIFY(!stopped.join('\n').contains("Regular expression failed"));
}

void TestFinder::matching_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("hitStart");
    QTest::addColumn<int>("hitEnd");

    // A start of -1 in a row tells matching() to expect no hit.
    const int none = -1;
    // The rows of this loop hold for a plain text and for the same text taken as an expression;
    // none of these texts has a character with a meaning of its own in an expression.
    for (int regex : {0, int(FF_REGEX)}) {
        const QByteArray kind = regex ? "regex " : "plain ";
        // "_" belongs to a word. So "ab" is found at 4 to 6, and in the next row "a" is found
        // nowhere: in "a_b" a "_" follows it and in "ab" a "b".
        QTest::newRow(kind + "whole word ab") << "ab" << "a_b ab" << 0 << (FF_WHOLE_WORD | regex) << 4 << 6;
        QTest::newRow(kind + "whole word a") << "a" << "a_b ab" << 0 << (FF_WHOLE_WORD | regex) << none << none;
        // The search starts at 1, past the start of the first "foo", so "Foo" at 4 to 7 is the
        // hit. With case, in the next row, nothing is left.
        QTest::newRow(kind + "no case from 1") << "foo" << "foo Foo" << 1 << regex << 4 << 7;
        QTest::newRow(kind + "case from 1") << "foo" << "foo Foo" << 1 << (FF_MATCH_CASE | regex) << none << none;
        QTest::newRow(kind + "case from 0") << "foo" << "foo Foo" << 0 << (FF_MATCH_CASE | regex) << 0 << 3;
        // An empty text to find has no hits; it does not match at each position.
        QTest::newRow(kind + "empty find text") << "" << "abc" << 0 << regex << none << none;
        QTest::newRow(kind + "across lines") << "a\nb" << "xa\nb" << 0 << regex << 1 << 4;
    }
    // Backwards takes the last hit that ends at or before the start. "bc" stands at 1, 4 and 7;
    // from 7 the one at 4 to 6 is the nearest that is complete.
    QTest::newRow("backwards bc") << "bc" << "abcabcabc" << 7 << int(FF_BACKWARDS) << 4 << 6;
    QTest::newRow("backwards c") << "c" << "abcabcabc" << 7 << int(FF_BACKWARDS) << 5 << 6;
    QTest::newRow("backwards none before") << "bc" << "abcabc" << 0 << int(FF_BACKWARDS | FF_MATCH_CASE) << none
                                           << none;
    QTest::newRow("regex backwards bc") << "bc" << "abcabcabc" << 7 << int(FF_BACKWARDS | FF_REGEX) << 4 << 6;
    // The hit ends exactly at the start position, 6, and still counts.
    QTest::newRow("regex backwards ends at start") << "bc" << "abcabcabc" << 6 << int(FF_BACKWARDS | FF_REGEX)
                                                   << 4 << 6;
    // "bc" at 1 to 3 reaches past the start position 2, so it is no hit.
    QTest::newRow("regex backwards none") << "bc" << "abcabc" << 2 << int(FF_BACKWARDS | FF_REGEX) << none
                                          << none;
    QTest::newRow("plain folds units alone") << QString::fromUtf8("\xc3\x84x") << QString::fromUtf8("a\xc3\xa4x")
                                             << 0 << 0 << 1 << 3;
    // The literal is split after \xa9 because the letters "a" and "b" would be read as further
    // hexadecimal digits. The accented letter belongs to a word, so the "ab" right after it is not
    // a whole word and the one at 4 to 6 is the hit.
    QTest::newRow("plain unicode word char") << "ab" << QString::fromUtf8("\xc3\xa9" "ab ab") << 0
                                             << int(FF_WHOLE_WORD) << 4 << 6;
    QTest::newRow("regex unicode word char") << "ab" << QString::fromUtf8("\xc3\xa9" "ab ab") << 0
                                             << int(FF_WHOLE_WORD | FF_REGEX) << 4 << 6;
    QTest::newRow("regex folds unicode") << QString::fromUtf8("\xc3\x84x") << QString::fromUtf8("a\xc3\xa4x") << 0
                                         << int(FF_REGEX) << 1 << 3;
    QTest::newRow("regex FOO without case") << "FOO" << "foo" << 0 << int(FF_REGEX) << 0 << 3;
    QTest::newRow("regex FOO with case") << "FOO" << "foo" << 0 << int(FF_REGEX | FF_MATCH_CASE) << none << none;
    // The dot ends at the line break, so the match runs from the quote at 2 to the one at 4. Were
    // it to cross lines, it would reach the last quote at 7.
    QTest::newRow("regex dot stops at line end") << "'.*'" << "x 'a'\nb'" << 0 << int(FF_REGEX) << 2 << 5;
    // "a*" matches nothing at position 0. That empty match is passed over and the search goes on
    // to the "a" at 1 to 2.
    QTest::newRow("regex empty matches are no hits") << "a*" << "bab" << 0 << int(FF_REGEX) << 1 << 2;
    QTest::newRow("regex only empty match") << "x*" << "bbb" << 0 << int(FF_REGEX) << none << none;
    // The text before the start position counts as context: "^" holds at 2 because a line break
    // stands before it. In the next row it fails at 3, in the middle of a line.
    QTest::newRow("regex ^ after line break at start") << "^foo" << "x\nfoo" << 2 << int(FF_REGEX) << 2 << 5;
    QTest::newRow("regex ^ mid line at start") << "^bar" << "foobar" << 3 << int(FF_REGEX) << none << none;
    QTest::newRow("regex \\b sees the text before") << "\\bbar" << "foobar" << 3 << int(FF_REGEX) << none
                                                    << none;
    // The look-behind sees the "a" at 0 although the search starts at 1.
    QTest::newRow("regex look-behind before start") << "(?<=a)b" << "ab" << 1 << int(FF_REGEX) << 1 << 2;
    // The first alternative, "a", matches at 0 but is followed by "b", so it is no whole word. The
    // engine has to try "ab" as well; a check of the first match alone would miss the hit at 0 to
    // 2.
    QTest::newRow("regex whole word alternation") << "a|ab" << "ab a" << 0 << int(FF_REGEX | FF_WHOLE_WORD) << 0
                                                  << 2;
}

void TestFinder::matching()
{
    QFETCH(QString, find);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, flags);
    QFETCH(int, hitStart);
    QFETCH(int, hitEnd);
    // The same hits with and without a limit on the search.
    for (bool limited : {false, true}) {
        // The limit is ten minutes, far more than these searches need, so the second round differs
        // from the first just in having a limit in force.
        CMatchLimit limit(600000);
        // In the first round the pointer stays null and no scope exists, so Search runs without a
        // limit.
        std::unique_ptr<CMatchLimitScope> scope(limited ? new CMatchLimitScope(&limit) : nullptr);
        CSearchResults results;
        Search(results, W(find), W(text), start, flags);
        if (hitStart < 0) {
            QVERIFY(results.IsEmpty());
            continue;
        }
        QVERIFY(!results.IsEmpty());
        QCOMPARE(results.First().start, hitStart);
        QCOMPARE(results.First().end, hitEnd);
    }
}

void TestFinder::badExpression()
{
    CSearchResults results;
    QVERIFY_EXCEPTION_THROWN(Search(results, L"(", L"abc", 0, FF_REGEX), CBadExpression);
    // Set into a group for whole words, "a)(b" would become two well-formed groups. It has to be
    // refused as it was typed.
    QVERIFY_EXCEPTION_THROWN(Search(results, L"a)(b", L"abc", 0, FF_REGEX | FF_WHOLE_WORD), CBadExpression);
}

void TestFinder::lineTable()
{
    CFindText source;
    // The three kinds of line end become "\n", so the text is "a\nb\nc" with five characters, and
    // later positions count in that text and not in the one passed in.
    source.SetText(L"a\r\nb\rc");
    QCOMPARE(Q(source.GetText()), QString("a\nb\nc"));
    QCOMPARE(source.GetLineCount(), 3);
    QCOMPARE(Q(source.GetLine(1)), QString("a\n"));
    QCOMPARE(source.PosToPoint(5).x, 1);
    QCOMPARE(source.PosToPoint(5).y, 2);
    // Line functions take a position in the text and not a line number: position 2 is the "b",
    // whose line ends at 3, where its line break stands. GetLine gives that line with its break.
    QCOMPARE(source.GetLineEnd(2), 3);
    QCOMPARE(Q(source.GetLine(2)), QString("b\n"));
    QVERIFY_EXCEPTION_THROWN(source.GetLine(6), std::out_of_range);
    CFindText empty;
    empty.SetText(L"");
    // An empty text has one empty line, so position 0 can be asked for without a special case.
    QCOMPARE(empty.GetLineCount(), 1);
    QCOMPARE(Q(empty.GetLine(0)), QString());
    QCOMPARE(empty.PosToPoint(0).y, 0);
    // A part of a document answers with the document's lines and places.
    const CPartOfBuffer part(L"l0\nl1\nxy z\nl3", 6, 10);
    QCOMPARE(Q(part.GetText()), QString("xy z"));
    QCOMPARE(part.GetSize(), 4);
    QCOMPARE(Q(part.GetLine(3)), QString("xy z\n"));
    QCOMPARE(part.PosToPoint(3).x, 3);
    QCOMPARE(part.PosToPoint(3).y, 2);
    QCOMPARE(part.ToDocument(3), 9);
}

void TestFinder::storageSources()
{
    QTemporaryDir tmp;
    const QString onDisk = tmp.path() + "/a.txt";
    QFile file(onDisk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("disk\r\ntext");
    file.close();
    const QString selection = QString::fromWCharArray(kSelectionName);

    // The worker's storage: an open document's copy wins over the file; a closed file is read
    // from disk with uniform line breaks; no selection means no text.
    CClosedBufferStorageForThread worker;
    // open.txt is never written to disk here, so its text can come from nowhere but the copy given
    // to Init.
    worker.Init({{tmp.path() + "/open.txt", L"open\rcopy"}}, SSelectionPart());
    QCOMPARE(Q(worker.CreateSource(tmp.path() + "/open.txt")->GetText()), QString("open\ncopy"));
    QCOMPARE(Q(worker.CreateSource(onDisk)->GetText()), QString("disk\ntext"));
    // A file that is not there gives an empty text, while the selection's name without a selection
    // throws. A caller has to be ready for both.
    QCOMPARE(worker.CreateSource(tmp.path() + "/missing.txt")->GetSize(), 0);
    QVERIFY_EXCEPTION_THROWN(worker.CreateSource(selection), CNoBuffer);

    // With a selection, its name gives the selected part at its place in the document.
    SSelectionPart part;
    // Positions 3 to 5 of the document are "l1", so position 1 of the part is position 4 of the
    // document.
    part.valid = true;
    part.name = "doc";
    part.text = L"l0\nl1 xy";
    part.start = 3;
    part.end = 5;
    worker.Init({}, part);
    const std::unique_ptr<CFindText> source = worker.CreateSource(selection);
    QCOMPARE(Q(source->GetText()), QString("l1"));
    QCOMPARE(source->ToDocument(1), 4);

    // Replace all's storage without open documents writes a closed file's text back itself.
    const CClosedBufferStorage closed(nullptr, SSelectionPart());
    const std::unique_ptr<CFindText> diskSource = closed.CreateSource(onDisk);
    // The call takes the whole new text and a list of replaced ranges; {0, 4} covers "disk" in the
    // text with uniform line breaks. The "\r\n" in the file has to outlive this, though the new
    // text holds just "\n".
    QCOMPARE(diskSource->ReplaceWholeText(L"DISK\ntext", {SReplacement{0, 4, L"DISK"}}), EWriteBack::Written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("DISK\r\ntext"));
}

void TestFinder::splitAndMasks_data()
{
    QTest::addColumn<QString>("masks");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("passes");
    QTest::newRow("two masks") << "*.php;*.js" << QStringList{"*.php", "*.js"} << "/s/a.js" << true;
    // Blanks are not trimmed: the second piece is " *.js" and matches no name without that blank,
    // so a.js does not pass.
    QTest::newRow("blank after ;") << "*.php; *.js" << QStringList{"*.php", " *.js"} << "/s/a.js" << false;
    // The last ";" ends a piece and starts no new one, so two of them give a single empty piece.
    // An empty piece lets each file pass.
    QTest::newRow("empty piece matches all") << "*.php;;" << QStringList{"*.php", ""} << "/s/a.txt" << true;
    QTest::newRow("three with empty middle") << "*.php;;*.js" << QStringList{"*.php", "", "*.js"} << "/s/x"
                                             << true;
    QTest::newRow("case counts") << "*.PHP" << QStringList{"*.PHP"} << "/s/a.php" << false;
    // A mask without a slash is compared with the file's name alone, which is why the folder
    // test_d in the row after next does not help a.php.
    QTest::newRow("prefix mask on the name") << "test_*.php" << QStringList{"test_*.php"} << "/s/test_a.php"
                                             << true;
    QTest::newRow("prefix mask not the folder") << "test_*.php" << QStringList{"test_*.php"}
                                                << "/s/test_d/a.php" << false;
    QTest::newRow("question mark") << "a?.js" << QStringList{"a?.js"} << "/s/ab.js" << true;
    // A mask with a slash is compared with the whole path.
    QTest::newRow("mask with slash on the path") << "*/sub/*.php" << QStringList{"*/sub/*.php"}
                                                 << "/s/sub/a.php" << true;
    QTest::newRow("empty text") << "" << QStringList{} << "/s/a" << true;
}

void TestFinder::splitAndMasks()
{
    QFETCH(QString, masks);
    QFETCH(QStringList, pieces);
    QFETCH(QString, path);
    QFETCH(bool, passes);
    QCOMPARE(SplitList(masks), pieces);
    // No pieces at all means no masks, and then each file passes; otherwise one matching piece is
    // enough.
    bool any = pieces.isEmpty();
    for (const QString &mask : pieces)
        any = any || MaskMatches(mask, path);
    QCOMPARE(any, passes);
}

void TestFinder::folderWalk()
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    WriteBytes(root + "/one/a.txt", "x");
    WriteBytes(root + "/one/deep/b.txt", "x");
    WriteBytes(root + "/two/c.txt", "x");
    WriteBytes(root + "/top.txt", "x");

    CMainFileList list;
    // The last argument leaves subfolders out, so deep/b.txt is missing, and the two roots give
    // their files in the order they are named in.
    list.Init(FS_FOLDERS, {}, root + "/one;" + root + "/two", QString(), false);
    QStringList names;
    for (QString n; !(n = list.GetNext()).isEmpty();)
        names << n;
    QCOMPARE(names, QStringList({root + "/one/a.txt", root + "/two/c.txt"}));

    // A subfolder's files come where the subfolder stands; overlapping roots give a file
    // once; empty and relative roots are skipped.
    list.Init(FS_FOLDERS, {}, root + ";;relative;" + root + "/one", QString(), true);
    names.clear();
    for (QString n; !(n = list.GetNext()).isEmpty();)
        names << n;
    // The first root already covers the last one, so a.txt and b.txt are reached twice but given
    // once: a.txt, b.txt, c.txt and top.txt.
    QCOMPARE(names.size(), 4);
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 4);
    const int one = names.indexOf(root + "/one/a.txt");
    const int deep = names.indexOf(root + "/one/deep/b.txt");
    QVERIFY(one >= 0 && deep >= 0);
    // Folder one holds a.txt and the folder deep with a single file. The two names have to be
    // neighbours, whichever comes first; files of another folder between them would mean that the
    // subfolder was put off.
    QVERIFY(qAbs(one - deep) == 1);

    list.Init(FS_FOLDERS, {}, root + "/missing", QString(), true);
    QCOMPARE(list.GetNext(), QString());
    // After the end the list goes on giving an empty name, so a further call is allowed.
    QCOMPARE(list.GetNext(), QString());
}

// A helper thread that reads files on a table of its own keeps none of the program's other
// files open: a pipe the program closes ends for its reader while the helper still runs (a
// child process waiting for its input's end is not held up by a search), and the helper
// still writes to the standard output and error.
void TestFinder::ownFileTableKeepsNoOtherFileOpen()
{
    int ends[2];
    // The pipe is the file the helper must not keep open. A reader sees its end when the last copy
    // of the write end is closed, so one copy left in the helper's table would hold it open.
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
    const int readEnd = ends[0], writeEnd = ends[1];
    // The two threads take turns through this: the helper sets 1 once it has its table and has
    // looked around, this thread sets 2 when it is done with the pipe.
    std::atomic<int> step{0};
    // Plain variables that the helper writes; they are read here after join, when the helper can
    // no longer touch them.
    bool took = false, pipeSeen = true, outputSeen = false, ownFileRead = false;
    QTemporaryDir tmp;
    const QByteArray file = QFile::encodeName(tmp.path() + "/own.txt");
    WriteBytes(tmp.path() + "/own.txt", "mine");
    std::thread helper([&] {
        took = TakeOwnFileTable();
        // fcntl with F_GETFD fails with EBADF for a number that is not open in the calling
        // thread's table, so it tells whether the pipe is still there without touching the pipe.
        pipeSeen = ::fcntl(writeEnd, F_GETFD) != -1 || errno != EBADF;
        outputSeen = ::fcntl(1, F_GETFD) != -1 && ::fcntl(2, F_GETFD) != -1;
        // A file opened after the change has to work as usual: the new table is missing the old
        // entries, not the use of files.
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        char bytes[8] = {};
        ownFileRead = fd >= 0 && ::read(fd, bytes, sizeof bytes) == 4 && QByteArray(bytes) == "mine";
        if (fd >= 0)
            ::close(fd);
        step = 1;
        // The helper must still be running when the pipe's end is read. Once it had ended, its
        // table would be gone with it and the test would pass whatever the table had held.
        while (step.load() != 2)
            std::this_thread::yield();
    });
    // The write end is closed after the helper has taken its table. Closed earlier, there would be
    // nothing for the helper to have kept.
    while (step.load() != 1)
        std::this_thread::yield();
    ::close(writeEnd);
    // The end comes at once, for nobody else holds the pipe; a wait is a failure, not a hang.
    pollfd ready{readEnd, POLLIN, 0};
    char byte = 0;
    // read gives 0 at the end of a pipe. When poll sees nothing within ten seconds the value is
    // -1, so a pipe that is held open fails the comparison below and does not block the test.
    const ssize_t got = ::poll(&ready, 1, 10000) == 1 ? ::read(readEnd, &byte, 1) : -1;
    // The helper is let go and joined before the results are looked at, since QSKIP and a failed
    // QVERIFY return at once and would leave a running thread behind.
    step = 2;
    helper.join();
    ::close(readEnd);
    // A system that refuses (an old kernel, a sandbox's filter) leaves the thread on the
    // shared table, which is what it had before.
    if (!took)
        QSKIP("this system gives no thread a table of open files of its own");
    QVERIFY(!pipeSeen);
    QVERIFY(outputSeen);
    QVERIFY(ownFileRead);
    QCOMPARE(got, ssize_t(0));
}

void TestFinder::findAllFixture()
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    WriteBytes(root + "/a.php", "t at\r\n  tt\n");
    WriteBytes(root + "/sub/b.php", "no\nT t\n");
    WriteBytes(root + "/c.js", "t\n");
    // Names that start with a dot are left out, both files and folders, and so is the symbolic
    // link made below, which would otherwise give the hits of a.php twice.
    WriteBytes(root + "/.hidden.php", "t\n");
    WriteBytes(root + "/.dir/d.php", "t\n");
    WriteBytes(root + "/bin.php", QByteArray("t\0t\0", 4));
    QVERIFY(QFile::link(root + "/a.php", root + "/link.php"));
    // Exactly 10,000,000 bytes are still searched. With one byte more the file is passed over and
    // counts nowhere, not even among the files searched.
    QByteArray big(10000000, 'x');
    big[0] = 't';
    WriteBytes(root + "/big_ok.php", big);
    big.append('x');
    WriteBytes(root + "/big_skip.php", big);

    CFinder finder;
    Request(finder, "t", FF_MATCH_CASE | FF_SUBFOLDERS, root, "*.php");
    QStringList lines = FindAll(finder);
    QCOMPARE(lines.first(), QString("Find all \"t\", Match case, Subfolders, \"%1\", \"*.php\"").arg(root));
    // Four hits in a.php, one in sub/b.php and one in big_ok.php make 6 in three files. The fourth
    // file searched is bin.php: it holds zero bytes, so it adds no hits but is counted.
    QCOMPARE(lines.last(), QString("Total found: 6    Matching files: 3    Total files searched: 4"));
    QCOMPARE(lines[lines.size() - 2], QString("Binary files skipped: 1"));
    // Drops the heading and the last two lines, which are the count of binary files and the
    // totals.
    QStringList hits = lines.mid(1, lines.size() - 3);
    hits.sort();
    // A line of output is cut to 500 characters with its path and line number counted in, hence
    // left(500) on the long line.
    QCOMPARE(hits, QStringList({root + "/a.php(1):t at", root + "/a.php(1):t at", root + "/a.php(2):  tt",
                                root + "/a.php(2):  tt", QString(root + "/big_ok.php(1):t" + QString(499, 'x')).left(500),
                                root + "/sub/b.php(2):T t"}));

    // Hits are listed in the order of the names: a file's hits stay together and in order.
    const QStringList again = lines.mid(1, lines.size() - 2);
    const int first = again.indexOf(root + "/a.php(1):t at");
    QCOMPARE(again.mid(first, 4), QStringList({root + "/a.php(1):t at", root + "/a.php(1):t at",
                                               root + "/a.php(2):  tt", root + "/a.php(2):  tt"}));

    // Without case T counts too; whole words leave "at" and "tt" out.
    Request(finder, "t", FF_WHOLE_WORD | FF_SUBFOLDERS, root, "*.php");
    lines = FindAll(finder);
    QCOMPARE(lines.first(), QString("Find all \"t\", Whole word, Subfolders, \"%1\", \"*.php\"").arg(root));
    QCOMPARE(lines.last(), QString("Total found: 3    Matching files: 2    Total files searched: 4"));

    // The output's line map leads from a hit line back to its place.
    CFindOutputMgr::SHitPlace place;
    // Lines that are no hits, the heading first and the totals last, have no place, so a jump from
    // them has to be refused.
    QVERIFY(!finder.GetOutput().GetHit(0, place));
    QVERIFY(finder.GetOutput().GetHit(1, place));
    QVERIFY(!finder.GetOutput().GetHit(lines.size() - 1, place));
}

void TestFinder::findAllBytesAgreeWithText()
{
    // A case-sensitive plain search of an ASCII text reads the bytes; every other search reads
    // the decoded text. Both must give the same lines and places.
    QTemporaryDir tmp;
    const QString root = tmp.path();
    WriteBytes(root + "/crlf.txt", "x ab\r\nab ab\r\n\r\nlast ab");
    WriteBytes(root + "/cr.txt", "ab\rx ab\r\rab\n");
    WriteBytes(root + "/ansi.txt", "caf\xe9 ab \xe9" "ab\n\xe0 ab");
    WriteBytes(root + "/bom.txt", "\xEF\xBB\xBF\xc3\xa9 ab\n\xf0\x9f\x98\x80 ab \xe2\x82\xac ab");
    // The mark and five characters of two bytes each make 12 bytes. The length has to be given,
    // since a plain literal would end at the first zero byte.
    WriteBytes(root + "/utf16.txt", QByteArray("\xFF\xFE" "a\0b\0 \0a\0b\0", 12));
    // The second hit starts at column 712, beyond the 500 characters a line is cut to. It has to
    // be listed with the same shortened text as the first one.
    WriteBytes(root + "/long.txt", QByteArray(700, 'x') + "ab" + QByteArray(10, 'y') + "ab\n");
    WriteBytes(root + "/none.txt", "a b\n");
    WriteBytes(root + "/end.txt", "\n\nab");
    // A UTF-8 mark does not make a file with NUL bytes text.
    WriteBytes(root + "/bomnul.txt", QByteArray("\xEF\xBB\xBF" "ab\0ab\0", 9));
    // Files long enough for the byte counts to run in blocks and to sum their counters, with
    // every kind of line break and character on the way to the hits.
    QRandomGenerator random(7);
    const QByteArray pieces[] = {"ab", "x", "\n", "\r\n", "\r", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                 QByteArray(300, 'y'), QByteArray(5000, 'z'), "a", "b", QByteArray(5000, '\n'),
                                 QByteArray("\xc3\xa9").repeated(3000)};
    for (int f = 0; f < 24; ++f) {
        // Files 1, 7, 13 and 19 start with a UTF-8 mark. Of these, 7 and 19 get a stray byte below
        // as well, which makes them damaged UTF-8 that has a mark.
        QByteArray bytes = f % 6 == 1 ? "\xEF\xBB\xBF" : "";
        const int count = random.bounded(1, 400);
        for (int i = 0; i < count; ++i)
            bytes += pieces[random.bounded(int(sizeof pieces / sizeof *pieces))];
        if (f % 4 == 3) // windows-1252, or a damaged UTF-8 file when it has the mark
            bytes.insert(random.bounded(bytes.size()), "\xe9");
        WriteBytes(root + QString("/random%1.txt").arg(f), bytes);
    }
    // Sequences strict UTF-8 does not allow: overlong forms, a surrogate, above U+10FFFF. Such
    // a file is windows-1252, which gives other columns.
    const QByteArray notUtf8[] = {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf0\x80\x80\xaf", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80"};
    for (const QByteArray &bad : notUtf8)
        WriteBytes(root + "/bad" + bad.toHex() + ".txt", bad + " ab");
    // Texts beyond ASCII are searched as their UTF-8 bytes in UTF-8 files, decoded in the others.
    const char *const needles[] = {"ab",
                                   "\xc3\xa9"
                                   "ab",
                                   "\xe2\x82\xac ab",
                                   "\xf0\x9f\x98\x80"};
    for (const char *needle : needles) {
        QList<QStringList> outputs;
        QList<QList<QList<int>>> places;
        // The same text once as a plain search and once as an expression. None of the needles has
        // a character that means something in an expression, so both have to find the same.
        for (int flags : {int(FF_MATCH_CASE), int(FF_MATCH_CASE | FF_REGEX)}) {
            CFinder finder;
            Request(finder, QString::fromUtf8(needle), flags, root, "");
            QStringList lines = FindAll(finder);
            QList<QList<int>> where;
            for (int i = 0; i < lines.size(); ++i) {
                CFindOutputMgr::SHitPlace place;
                // GetHit is false for the heading, the messages and the totals, so trying each
                // line number collects the places of the hits alone.
                if (finder.GetOutput().GetHit(i, place))
                    where << QList<int>{place.offset, place.column, place.line, place.length};
            }
            // The headings differ, since they name the flags; the rest of the output has to be
            // equal.
            lines.removeFirst();
            outputs << lines;
            places << where;
        }
        QCOMPARE(outputs[0], outputs[1]);
        QCOMPARE(places[0], places[1]);
        // Two empty results would agree too, so each needle has to have hits.
        QVERIFY2(places[0].size() > 1, needle);
        QVERIFY2(outputs[0].last().startsWith("Total found: "), qPrintable(outputs[0].join("\n")));
        // Nine files by name, 24 random ones and six with forms that UTF-8 does not allow make 39.
        QVERIFY(outputs[0].last().endsWith("Total files searched: 39"));
        if (QByteArray(needle) == "ab") {
            QVERIFY(!outputs[0].join("\n").contains("bomnul.txt"));
            QVERIFY(outputs[0].contains(
                root + "/bom.txt(2):" + QString::fromUtf8("\xf0\x9f\x98\x80 ab \xe2\x82\xac ab")));
        }
    }
}

// The hits of what in searched (the source's text, or that text lowered) as the decoded text
// gives them: "offset line:column length line text".
QStringList TextHits(const CFindText &source, const FindString &searched, const FindString &what)
{
    // Steps on by the length of what, so hits do not overlap: "aa" in "aaaa" gives 0 and 2. For
    // the same reason what must not be empty, or the loop would stay at one place.
    QStringList hits;
    for (size_t at = searched.find(what); at != FindString::npos;
         at = searched.find(what, at + what.size())) {
        // The place and the line come from the source's own text even when searched is the lowered
        // copy. That holds as long as lowering keeps the number of units, so that positions agree
        // in both.
        const STextPoint point = source.PosToPoint(int(at));
        hits << QString("%1 %2:%3 %4 %5")
                    .arg(at)
                    .arg(point.y)
                    .arg(point.x)
                    .arg(what.size())
                    .arg(Q(source.GetLine(int(at), kMaxHitLineText)));
    }
    return hits;
}

// The same for the hits of a search of the bytes.
QStringList ByteHits(const std::vector<SFileHit> &hits)
{
    // A hit on the same line as the one before comes without its line text, marked by sameLine.
    // The text is therefore kept in line from one hit to the next.
    QStringList lines;
    FindString line;
    for (const SFileHit &hit : hits) {
        if (!hit.sameLine)
            line = hit.line;
        lines << QString("%1 %2:%3 %4 %5")
                     .arg(hit.start)
                     .arg(hit.point.y)
                     .arg(hit.point.x)
                     .arg(hit.length)
                     .arg(Q(line));
    }
    return lines;
}

// A character of codec whose last byte is last, as a trail byte of a multi-byte form.
QString CharacterEndingIn(QTextCodec *codec, char last)
{
    // Tries one character after another until one is found whose form in the codec has two bytes,
    // ends in the wanted byte and decodes to the same character again. Without the last check a
    // substitute written for an unknown character could be taken. An empty result means that the
    // codec has no such character.
    for (ushort c = 0x3041; c < 0x9FA0; ++c) {
        const QString one(QChar{c});
        const QByteArray form = codec->fromUnicode(one);
        if (form.size() == 2 && form[1] == last && codec->toUnicode(form) == one)
            return one;
    }
    return QString();
}

void TestFinder::codePageBytesAgreeWithText_data()
{
    QTest::addColumn<QString>("encoding"); // iconv's name
    QTest::addColumn<QString>("detected"); // the codec the program's detection names
    QTest::addColumn<QString>("text");     // "%1" stands for a character whose last byte is "a"
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("bytes"); // searched as bytes
    QTest::addColumn<int>("count");  // hits in text

    // "Привет" with a capital letter stands here three times; the "привет" before "0мир" is
    // written small and does not count, as the search is with case. The text mixes "\n", "\r\n"
    // and a lone "\r".
    const QString russian = QString::fromUtf8(
        "<?php\n// Проверка поиска, Привет в файле.\r\n$имя = 'Мир'; echo \"Привет, \" . $имя;\r"
        "// Ещё одна строка: привет0мир Привет\n");
    QTest::newRow("windows-1251, Cyrillic")
        << "CP1251"
        << "windows-1251" << russian << QString::fromUtf8("Привет") << true << 3;
    QTest::newRow("windows-1251, ASCII") << "CP1251"
                                         << "windows-1251" << russian << "echo" << true << 1;
    // The encoding has no byte for these characters. The file still counts as searched by its
    // bytes, with no hits, and need not be decoded.
    QTest::newRow("windows-1251, no such character")
        << "CP1251"
        << "windows-1251" << russian << QString::fromUtf8("日本") << true << 0;
    // U+FFFD is what a decoder puts in place of bytes it cannot read, so it must not be taken for
    // a character that the file holds.
    QTest::newRow("windows-1251, a character no byte reads as")
        << "CP1251"
        << "windows-1251" << russian << QString(QChar(0xFFFD)) << true << 0;

    QTest::newRow("ISO-8859-5, Cyrillic")
        << "ISO-8859-5"
        << "ISO-8859-5" << russian << QString::fromUtf8("Привет") << true << 3;
    QTest::newRow("KOI8-R, Cyrillic")
        << "KOI8-R"
        << "KOI8-R" << russian << QString::fromUtf8("мир") << true << 1;

    // %1 becomes a character whose second byte is "a". With the "b" after it the file holds the
    // bytes of "ab" where the text has none, so in "%1b ab" there is one hit and in "%1bab"
    // another.
    const QString japanese
        = QString::fromUtf8("<?php\n// 表示するテキストの検索のテストです。%1b ab\n"
                            "$name = '日本語の文字列を画面に表示します'; ソ\\ 表\\示\r\n"
                            "echo $name; // ソースの表示 %1bab\n");
    QTest::newRow("Shift_JIS, kanji")
        << "SHIFT_JIS"
        << "Shift_JIS" << japanese << QString::fromUtf8("表示") << true << 3;
    QTest::newRow("Shift_JIS, trail byte as the first")
        << "SHIFT_JIS"
        << "Shift_JIS" << japanese << "ab" << true << 2;
    // The second byte of 表 and of ソ is the one of the backslash. The text has two real
    // backslashes, one after each of these characters, and the bytes inside the characters must
    // not be counted.
    QTest::newRow("Shift_JIS, backslash") << "SHIFT_JIS"
                                          << "Shift_JIS" << japanese << "\\" << true << 2;

    // "№" has two forms there (0x8782 and 0xFA59): a search of one would miss the other.
    QTest::newRow("Shift_JIS, a character of two forms")
        << "CP932"
        << "Shift_JIS" << QString::fromUtf8("番号№1 ab\n№2\n") << QString::fromUtf8("№") << false
        << 2;
    QTest::newRow("EUC-JP, kanji")
        << "EUC-JP"
        << "EUC-JP" << japanese << QString::fromUtf8("表示") << true << 3;
    QTest::newRow("EUC-JP, ASCII") << "EUC-JP"
                                   << "EUC-JP" << japanese << "ab" << true << 2;
    QTest::newRow("Big5, Han") << "BIG5"
                               << "Big5"
                               << QString::fromUtf8("中文字%1b ab\n表示 中文 許功蓋\r\n中文ab\n")
                               << QString::fromUtf8("中文") << true << 3;
    QTest::newRow("Big5, trail byte as the first")
        << "BIG5"
        << "Big5" << QString::fromUtf8("中文字%1b ab\n表示 中文 %1bab\r\n中文ab\n") << "ab" << true
        << 3;

    const QString chinese = QString::fromUtf8("我能吞下玻璃而不伤身体。这是中文的句子。%1b ab\n"
                                              "中文ß0ab\\@ 12 a中b a.b øø0 %1bab\r\n"
                                              "ß12 ø\\@ 文0 AB 😀12 a😀😀 😀 中文\n");
    QTest::newRow("GB18030, Han") << "GB18030"
                                  << "GB18030" << chinese << QString::fromUtf8("中文") << true << 3;
    QTest::newRow("GB18030, trail byte as the first") << "GB18030"
                                                      << "GB18030" << chinese << "ab" << true << 3;
    QTest::newRow("GB18030, four bytes")
        << "GB18030"
        << "GB18030" << chinese << QString::fromUtf8("ø") << true << 3;
    // One lone sign, two side by side after "a" and one more make four hits. Neighbours have to be
    // counted one by one.
    QTest::newRow("GB18030, beyond the basic plane")
        << "GB18030"
        << "GB18030" << chinese << QString::fromUtf8("😀") << true << 4;

    const QString korean
        = QString::fromUtf8("다람쥐 헌 쳇바퀴에 타고파. 한국어 문장입니다.\n"
                            "한국어0ab\\@ 12 가a가b a.b\r\n한\\@ab 한12 가0 AB 국어\n");
    QTest::newRow("EUC-KR, hangul") << "EUC-KR"
                                    << "EUC-KR" << korean << QString::fromUtf8("국어") << true << 3;
    QTest::newRow("windows-949, hangul")
        << "CP949"
        << "windows-949" << korean << QString::fromUtf8("국어") << true << 3;
    QTest::newRow("EUC-KR, ASCII") << "EUC-KR"
                                   << "EUC-KR" << korean << "ab" << true << 2;
}

// A file in a code page, searched through its bytes, gives the hits, places and lines of its
// decoded text; needle bytes that start inside a character are no hit.
void TestFinder::codePageBytesAgreeWithText()
{
    QFETCH(QString, encoding);
    QFETCH(QString, detected);
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, bytes);
    QFETCH(int, count);

    QTextCodec *codec = QTextCodec::codecForName(detected.toLatin1());
    QVERIFY(codec);
    if (text.contains("%1")) {
        // (None in the EUC forms, whose trail bytes are all above ASCII.)
        text = text.arg(CharacterEndingIn(codec, 'a'));
    }
    QTemporaryDir tmp;
    // Both ways read the file in the same encoding.
    const FileEncodingDetector detect
        = [detected](const QByteArray &, const QString &) { return detected.toLatin1(); };
    // The text as it is, and again after long lines of its own characters, so that the walk
    // through characters runs far and hit lines are cut.
    const QString firstWide = [&] {
        // Looks for the first character beyond ASCII. Halves of a surrogate pair are passed over,
        // since one of them alone is no character and could not be encoded.
        for (const QChar c : text) {
            if (c.unicode() >= 0x80 && !c.isSurrogate())
                return QString(c);
        }
        return QString();
    }();
    // Lines long enough to be cut in the output, one of them ended by "\n" and the other by
    // "\r\n".
    const QString longLines = firstWide.repeated(700) + "\n" + firstWide.repeated(40) + "x\r\n";
    QStringList texts{text, longLines + text + longLines + text.repeated(3)};
    // A needle the encoding cannot hold makes iconv fail and give nothing. A text with that needle
    // in it could not be written either, so the third text is left out then.
    if (!Iconv(needle, encoding).isEmpty())
        texts << text.left(text.indexOf('\n') + 1) + firstWide.repeated(600) + needle + text;
    for (int i = 0; i < texts.size(); ++i) {
        const QString path = tmp.path() + QString("/f%1.txt").arg(i);
        const QByteArray encoded = Iconv(texts[i], encoding);
        QVERIFY2(!encoded.isEmpty(), "iconv makes the file");
        WriteBytes(path, encoded);

        // The decoded text's hits.
        CClosedFileFindText source(path, false, detect);
        QVERIFY(source.IsLoaded());
        // "\r\n" is replaced before "\r"; the other way round each "\r\n" would become two line
        // breaks.
        QCOMPARE(Q(source.GetText()), QString(texts[i]).replace("\r\n", "\n").replace('\r', '\n'));
        const FindString find = W(needle);
        const QStringList expected = TextHits(source, source.GetText(), find);
        // The count in the table is that of the plain text. The longer ones repeat it, and for
        // them the decoded text alone says what to expect.
        if (i == 0)
            QCOMPARE(expected.size(), count);

        std::vector<SFileHit> hits;
        // The needle goes in as UTF-8 whatever the file's encoding is; the search itself has to
        // turn it into the bytes of that encoding.
        const EByteSearch outcome = SearchFileBytes(path, ToUtf8(find), -1, hits, detect);
        // NeedsText means that the bytes alone cannot decide and the caller has to decode the
        // file, so there are no hits to compare in that case.
        QCOMPARE(outcome, bytes ? EByteSearch::Searched : EByteSearch::NeedsText);
        if (!bytes)
            continue;
        QCOMPARE(ByteHits(hits), expected);
    }
}

// Random bytes in each code page (and in UTF-8), valid characters among stray bytes, every
// kind of line break, searched with case and without: where the bytes are searched the hits
// are those of the decoded text (lowered for a search without case), and a file with bytes
// that are no character is decoded.
void TestFinder::codePageBytesAgreeOnRandomBytes()
{
    QTemporaryDir tmp;
    QRandomGenerator random(11);
    int searched = 0;
    int decoded = 0;
    int caselessSearched = 0;
    for (const char *name : {"UTF-8",
                             "windows-1251",
                             "windows-1252",
                             "KOI8-U",
                             "ISO-8859-7",
                             "Shift_JIS",
                             "EUC-JP",
                             "windows-949",
                             "GB18030",
                             "GBK",
                             "Big5",
                             "Big5-HKSCS"}) {
        QTextCodec *codec = QTextCodec::codecForName(name);
        QVERIFY2(codec, name);
        const FileEncodingDetector detect
            = [name](const QByteArray &, const QString &) { return QByteArray(name); };
        for (int f = 0; f < 24; ++f) {
            QByteArray bytes;
            // Files 0, 3, 6 and so on hold stray bytes, files 1, 5, 9 and so on ASCII alone. In a
            // file of both kinds, such as 9, ASCII wins, because the branch for stray bytes asks
            // for it first.
            const bool clean = f % 3 != 0; // the others hold stray bytes too
            const bool ascii = f % 4 == 1; // ASCII alone, read as it is whatever the encoding
            while (bytes.size() < 3000) {
                switch (random.bounded(9)) {
                case 0:
                    bytes += random.bounded(2) ? "ab" : "AB";
                    break;
                case 8: {
                    // "k" and what lowers to it, the Kelvin sign, where the code page has it.
                    const QString kelvin(QChar(0x212A));
                    const QByteArray form = codec->fromUnicode(kelvin);
                    // When the code page has no Kelvin sign, the text it writes does not decode
                    // back to one, and plain letters are added instead. Lowering turns that sign
                    // into an ASCII "k", so a search without case for "k" has to find it although
                    // its bytes are not those of a letter.
                    bytes += ascii || codec->toUnicode(form) != kelvin ? QByteArray("kK") : form;
                    break;
                }
                case 1:
                    bytes += random.bounded(2) ? "\n" : (random.bounded(2) ? "\r\n" : "\r");
                    break;
                case 2:
                    bytes += static_cast<char>(random.bounded(0x20, 0x7F));
                    break;
                case 3:
                    if (ascii)
                        break;
                    if (!clean) {
                        bytes += static_cast<char>(random.bounded(0x80, 0x100));
                        break;
                    }
                    // In a file without stray bytes this case adds a character of the code page
                    // like the default one.
                    Q_FALLTHROUGH();
                default: {
                    if (ascii)
                        break;
                    // A character of the code page, as the codec writes it.
                    const QString c(QChar(static_cast<ushort>(random.bounded(0xA0, 0xA000))));
                    // IgnoreHeader keeps a codec from writing a byte-order mark before the single
                    // character.
                    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
                    const QByteArray form = codec->fromUnicode(c.constData(), 1, &state);
                    // A character is added when the codec can write it and reads the same one
                    // back. In other cases nothing is added and the loop draws again, so the file
                    // grows until it has its 3000 bytes.
                    if (!state.invalidChars && codec->toUnicode(form) == c)
                        bytes += form;
                }
                }
            }
            const QString path = tmp.path() + QString("/%1-%2.txt").arg(name).arg(f);
            WriteBytes(path, bytes);
            CClosedFileFindText source(path, false, detect);
            QVERIFY(source.IsLoaded());
            const FindString &text = source.GetText();
            // Needles: ASCII that trail bytes may hold, and a character of the text.
            std::vector<FindString> needles{
                W("ab"), W("a"), W("b\\"), W("@"), W("aB"), W("k"), W(QString(QChar(0x212A)))};
            for (const wchar_t c : text) {
                // U+FFFD stands for bytes that could not be decoded and surrogates are halves of
                // characters, so neither makes a useful needle.
                if (c >= 0x80 && (c < 0xD800 || c > 0xDFFF) && c != 0xFFFD) {
                    // The first such character is searched for with an "a" after it, alone, and in
                    // its capital form, which without case should lead to the small one; the loop
                    // ends after this one character.
                    needles.push_back(FindString(1, c) + L"a");
                    needles.push_back(FindString(1, c));
                    needles.push_back(W(QString(QChar(static_cast<ushort>(c))).toUpper()));
                    break;
                }
            }
            for (const FindString &find : needles) {
                for (const bool caseless : {false, true}) {
                    // Without case, both sides lowered one unit at a time.
                    const FindString searchedText = caseless ? WStringToLower(text) : text;
                    const FindString what = caseless ? WStringToLower(find) : find;
                    const QStringList expected = TextHits(source, searchedText, what);
                    SByteQuery query;
                    query.needle = ToUtf8(find);
                    query.caseless = caseless;
                    std::vector<SFileHit> hits;
                    const EByteSearch outcome = SearchFileBytes(path, query, -1, hits, detect);
                    QVERIFY(outcome == EByteSearch::Searched || outcome == EByteSearch::NeedsText);
                    // Decoding is a valid answer for a file with stray bytes or a needle that the
                    // bytes cannot settle. It is counted, so that the check at the end can tell
                    // whether the bytes were searched often enough.
                    if (outcome == EByteSearch::NeedsText) {
                        ++decoded;
                        continue;
                    }
                    ++searched;
                    caselessSearched += caseless ? 1 : 0;
                    const QStringList found = ByteHits(hits);
                    QVERIFY2(found == expected,
                             qPrintable(QString("%1 %2 needle %3 %4\n%5\n---\n%6")
                                            .arg(name,
                                                 path,
                                                 Q(find),
                                                 caseless ? "without case" : "with case",
                                                 found.mid(0, 5).join('\n'),
                                                 expected.mid(0, 5).join('\n'))));
                }
            }
        }
    }
    qInfo("searched as bytes %d times (%d without case), decoded %d times",
          searched,
          caselessSearched,
          decoded);
    // If each file were handed on to be decoded, the loop above would compare nothing and still
    // pass. These two bounds make sure that the search of the bytes was really tried, without case
    // as well.
    QVERIFY(searched > decoded);
    QVERIFY(caselessSearched > 100);
}

void TestFinder::findAllMasks()
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    WriteBytes(root + "/test_a.php", "t");
    WriteBytes(root + "/b.php", "t");
    WriteBytes(root + "/c.txt", "t");
    WriteBytes(root + "/test_d/e.php", "t");
    CFinder finder;
    // The empty piece between the two ";" matches each file, so c.txt is searched although the
    // first mask leaves it out.
    Request(finder, "t", FF_SUBFOLDERS, root, "*.php;;");
    QCOMPARE(FindAll(finder).last(), QString("Total found: 4    Matching files: 4    Total files searched: 4"));
    Request(finder, "t", FF_SUBFOLDERS, root, "test_*.php");
    const QStringList lines = FindAll(finder);
    // Heading, one hit and totals: e.php is not searched, since test_d in its path is a folder and
    // the mask is compared with the name.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], root + "/test_a.php(1):t");
    Request(finder, "t", 0, root, "*.php");
    QCOMPARE(FindAll(finder).last(), QString("Total found: 2    Matching files: 2    Total files searched: 2"));
}

void TestFinder::findAllStop()
{
    QTemporaryDir tmp;
    WriteBytes(tmp.path() + "/a.txt", "t t t\n");
    WriteBytes(tmp.path() + "/b.txt", "t\n");
    CFinder finder;
    bool stopOnce = true;
    // Asks for the stop from inside the output of the first hit, so the moment does not depend on
    // timing. The bracket in "a.txt(" keeps the heading, which names the mask a.txt, from setting
    // it off.
    finder.GetOutput().SetSink([&](const FindString &text) {
        if (stopOnce && text.find(L"a.txt(") != FindString::npos) {
            stopOnce = false;
            finder.StopFindAll();
        }
    });
    Request(finder, "t", 0, tmp.path(), "a.txt");
    bool started = false, ended = false;
    finder.onStartFindAll = [&] { started = true; };
    finder.onEndFindAll = [&] { ended = true; };
    const QStringList lines = FindAll(finder);
    // The hit that meets the stop is counted but not listed.
    QCOMPARE(lines, QStringList({QString("Find all \"t\", \"%1\", \"a.txt\"").arg(tmp.path()),
                                 tmp.path() + "/a.txt(1):t t t",
                                 "Total found: 2    Matching files: 1    Total files searched: 1",
                                 "Find was stopped in progress."}));
    QVERIFY(started && ended);
    QVERIFY(!finder.IsFindAllRunning());
    // A stop asked when nothing runs is no stop for the next run.
    finder.StopFindAll();
    finder.GetOutput().SetSink(nullptr);
    Request(finder, "t", 0, tmp.path(), "");
    // Three hits in a.txt and one in b.txt: the run is complete, so the stop asked for while
    // nothing was running has been forgotten.
    QCOMPARE(FindAll(finder).last(), QString("Total found: 4    Matching files: 2    Total files searched: 2"));
}

void TestFinder::findAllOrderWithHelpers()
{
    // Many small files in nested folders, with a second root inside the first: with several
    // helpers (and folders listed ahead) the hits still come in the order of the walk, each
    // file once, its hits in the order of its lines.
    QTemporaryDir tmp;
    int files = 0;
    for (int i = 0; i < 300; ++i, ++files)
        WriteBytes(tmp.path() + QString("/d%1/e%2/f%3.txt").arg(i % 7).arg(i % 3).arg(i), QByteArray("x\nhit\nhit hit\n"));
    for (int i = 0; i < 40; ++i, ++files)
        WriteBytes(tmp.path() + QString("/d%1/g%2.txt").arg(i % 7).arg(i), QByteArray("x\nhit\nhit hit\n"));
    for (int i = 0; i < 30; ++i, ++files)
        WriteBytes(tmp.path() + QString("/d%1/e0/h/i/j%2.txt").arg(i % 5).arg(i), QByteArray("x\nhit\nhit hit\n"));
    // d3 is a root of its own and lies inside the second root as well. Its files come first and
    // must not come again when the walk of the second root reaches d3.
    const QString roots = tmp.path() + "/d3;" + tmp.path();
    CMainFileList names;
    // The expected order is taken from the walk itself and not written down here, so the test
    // holds whatever order the folders are read in, as long as the finder keeps to it.
    names.Init(FS_FOLDERS, QStringList(), roots, QString(), true);
    QStringList expected{QString("Find all \"hit\", Match case, Subfolders, \"%1\"").arg(roots)};
    QSet<QString> seen;
    for (QString name = names.GetNext(); !name.isEmpty(); name = names.GetNext()) {
        QVERIFY(!seen.contains(name));
        seen.insert(name);
        expected << name + "(2):hit" << name + "(3):hit hit" << name + "(3):hit hit";
    }
    // 300, 40 and 30 files make 370, and three hits in each make 1110 in the totals.
    QCOMPARE(seen.size(), files);
    expected << QString("Total found: %1    Matching files: %2    Total files searched: %2").arg(files * 3).arg(files);
    // One helper, a few and many: the output has to be the same line for line.
    for (int helpers : {1, 4, 16}) {
        CFinder finder;
        finder.SetReadAhead(helpers);
        Request(finder, "hit", FF_MATCH_CASE | FF_SUBFOLDERS, roots, "");
        QCOMPARE(FindAll(finder), expected);
    }
}

void TestFinder::selectionWithoutDocument()
{
    // No active document: nothing is searched, and neither run fails.
    CFinder finder;
    finder.GetFindData().SetRequest("t", "u", QString(), QString(), 0, FS_SELECTION);
    // The request for the selection stays valid without a document; it just has no text to search,
    // so both runs end with totals of 0.
    QCOMPARE(FindAll(finder), QStringList({"Find all \"t\", Selection",
                                           "Total found: 0    Matching files: 0    Total files searched: 0"}));
    QCOMPARE(finder.RunReplaceAll(), 0);
    QCOMPARE(Shown(finder).last(), QString("Total replaced: 0    Matching files: 0    Total files searched: 0"));
}

void TestFinder::findAllBadInput()
{
    QTemporaryDir tmp;
    WriteBytes(tmp.path() + "/a.txt", "(t\n");
    const QByteArray before = ReadBytes(tmp.path() + "/a.txt");
    CFinder finder;
    Request(finder, "(", FF_REGEX, tmp.path(), "");
    QStringList lines = FindAll(finder);
    // A broken expression gives five lines: the heading, the error mark, the engine's own message,
    // the file in work at the time, and the totals. The message is tested for not being empty, as
    // its wording belongs to the engine.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[1], QString("Error!!!!"));
    QVERIFY(!lines[2].isEmpty());
    QCOMPARE(lines[3], "Last file: " + tmp.path() + "/a.txt");
    QCOMPARE(lines[4], QString("Total found: 0    Matching files: 0    Total files searched: 1"));

    Request(finder, "", 0, tmp.path(), "");
    // An empty text to find still walks the files and counts them but has no hits.
    QCOMPARE(FindAll(finder).last(), QString("Total found: 0    Matching files: 0    Total files searched: 1"));

    Request(finder, "t", 0, tmp.path() + "/missing;" + tmp.path() + "/also-missing", "");
    // Roots that do not exist are no error either, they just give no files.
    QCOMPARE(FindAll(finder).last(), QString("Total found: 0    Matching files: 0    Total files searched: 0"));

    Request(finder, "(", FF_REGEX, tmp.path(), "", "x");
    QCOMPARE(finder.RunReplaceAll(), 0);
    QCOMPARE(ReadBytes(tmp.path() + "/a.txt"), before);
    QVERIFY(Shown(finder).contains("Error!!!!"));
}

void TestFinder::replaceAllTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("count");
    // Replaced text is not searched again. Otherwise each "aa" put in would give two more hits and
    // the run would have no end.
    QTest::newRow("a to aa") << QByteArray("aaa") << "a" << "aa" << 0 << QByteArray("aaaaaa") << 3;
    // After "x" the expression also matches the empty text at the end. That match is no hit, so
    // there is one replacement.
    QTest::newRow("x* to y") << QByteArray("x") << "x*" << "y" << int(FF_REGEX) << QByteArray("y") << 1;
    QTest::newRow("look-behind") << QByteArray("ab") << "(?<=a)b" << "c" << int(FF_REGEX) << QByteArray("ac") << 1;
    // The hits are the second and the third letter. Both are judged by the old text, in which an
    // "a" stands before each; judged by the new one, the third would follow a "b" and stay.
    QTest::newRow("look-behind sees the text as it was") << QByteArray("aaa") << "(?<=a)a" << "b" << int(FF_REGEX)
                                                         << QByteArray("abb") << 2;
    // $2 and $1 stand for the groups of each hit, so "k=v" becomes "v:k". The "\r\n" between the
    // lines is not part of a hit and stays.
    QTest::newRow("groups formatted") << QByteArray("k=v\r\nx=y\r\n") << "(\\w)=(\\w)" << "$2:$1"
                                      << int(FF_REGEX) << QByteArray("v:k\r\ny:x\r\n") << 2;
    // The "\n" in the text to find matches a "\r\n" in the first place and a lone "\r" in the
    // second.
    QTest::newRow("across a CRLF") << QByteArray("a\r\nb a\rb") << "a\nb" << "-" << 0 << QByteArray("- -") << 2;
    QTest::newRow("no case") << QByteArray("Foo foo") << "FOO" << "x" << 0 << QByteArray("x x") << 2;
    QTest::newRow("whole word") << QByteArray("foo food foo_ foo") << "foo" << "x" << int(FF_WHOLE_WORD)
                                << QByteArray("x food foo_ x") << 2;
    QTest::newRow("nothing") << QByteArray("abc") << "z" << "y" << 0 << QByteArray("abc") << 0;
}

void TestFinder::replaceAllTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(int, flags);
    QFETCH(QByteArray, result);
    QFETCH(int, count);
    QTemporaryDir tmp;
    WriteBytes(tmp.path() + "/f.txt", text);
    CFinder finder;
    Request(finder, find, flags, tmp.path(), "", replace);
    QCOMPARE(finder.RunReplaceAll(), count);
    QCOMPARE(ReadBytes(tmp.path() + "/f.txt"), result);
    // A file counts as matching when at least one replacement was made in it.
    QCOMPARE(Shown(finder).last(),
             QString("Total replaced: %1    Matching files: %2    Total files searched: 1").arg(count).arg(count ? 1 : 0));
}

void TestFinder::replaceAllKeepsBytes()
{
    QTemporaryDir tmp;
    QTextCodec *cp1252 = QTextCodec::codecForName("windows-1252");
    const QString latin = QString::fromUtf8("caf\xc3\xa9 hit\r\n\xe2\x82\xac hit\r\nlast hit");
    const QByteArray ansi = cp1252->fromUnicode(latin);
    // Makes sure that the file really holds the euro sign and the accented letter as the single
    // bytes of windows-1252; without them the test would not show that such bytes survive.
    QVERIFY(ansi.contains('\x80') && ansi.contains('\xe9'));
    WriteBytes(tmp.path() + "/ansi.txt", ansi);
    const QByteArray utf8 = "\xEF\xBB\xBF" + QString::fromUtf8("\xc3\xbc hit\nx\r\nhit \xe2\x82\xac").toUtf8();
    WriteBytes(tmp.path() + "/bom.txt", utf8);

    CFinder finder;
    Request(finder, "hit", FF_MATCH_CASE, tmp.path(), "", "HIT!");
    // Three hits in the file without a mark and two in the one with it. The second file also mixes
    // "\n" and "\r\n", and both have to stay where they are.
    QCOMPARE(finder.RunReplaceAll(), 5);
    QByteArray expectAnsi = ansi;
    expectAnsi.replace("hit", "HIT!");
    QCOMPARE(ReadBytes(tmp.path() + "/ansi.txt"), expectAnsi);
    QByteArray expectUtf8 = utf8;
    expectUtf8.replace("hit", "HIT!");
    QCOMPARE(ReadBytes(tmp.path() + "/bom.txt"), expectUtf8);
    QStringList lines = Shown(finder);
    // A replacement is listed with its line and column. The line counts from 1 and the column from
    // 0, so the text after the euro sign and a blank stands at (2,2).
    QVERIFY(lines.contains(tmp.path() + "/ansi.txt(2,2):" + QString::fromUtf8("\xe2\x82\xac HIT!")));
}

void TestFinder::replaceAllSkipsWhatCannotGoBack()
{
    QTemporaryDir tmp;
    QTextCodec *cp1252 = QTextCodec::codecForName("windows-1252");
    const QByteArray ansi = cp1252->fromUnicode(QString::fromUtf8("caf\xc3\xa9 hit"));
    WriteBytes(tmp.path() + "/ansi.txt", ansi);
    CFinder finder;
    // The Greek omega has no place in windows-1252.
    Request(finder, "hit", 0, tmp.path(), "", QString::fromUtf8("\xce\xa9"));
    // A character that the file's encoding cannot hold is neither dropped nor swapped for another:
    // the whole file is left alone and a line says so.
    QCOMPARE(finder.RunReplaceAll(), 0);
    QCOMPARE(ReadBytes(tmp.path() + "/ansi.txt"), ansi);
    QVERIFY(Shown(finder).contains("Skipped, the file cannot be written back unchanged: " + tmp.path() + "/ansi.txt"));
    QCOMPARE(Shown(finder).last(), QString("Total replaced: 0    Matching files: 0    Total files searched: 1"));

    // Binary files are searched as empty and never written.
    WriteBytes(tmp.path() + "/ansi.txt", QByteArray("hit\0hit\0", 8));
    Request(finder, "hit", 0, tmp.path(), "", "x");
    QCOMPARE(finder.RunReplaceAll(), 0);
    QCOMPARE(ReadBytes(tmp.path() + "/ansi.txt"), QByteArray("hit\0hit\0", 8));

    // A file that cannot be replaced: a folder stands in the way of the new file.
    WriteBytes(tmp.path() + "/w/f.txt", "hit");
    CEditTextStore store;
    // A folder has the name of the file to be written, so the write has to report its failure.
    QVERIFY(!CEditTextStore::WriteFile(tmp.path() + "/w", "x"));

    // A file with a second name is written in place, after a copy of its old bytes; with a
    // plain file where the folder of that copy would be, the write fails whoever runs the
    // test. The file stays as it was and adds nothing to the totals; the next file is
    // replaced.
    QTemporaryDir other;
    const QString refused = other.path() + "/linked.txt";
    WriteBytes(refused, "hit hit\n");
    // A second hard link to the file. Putting a new file in the place of the old name would part
    // the two names, so such a file has to be written in place.
    QVERIFY(::link(QFile::encodeName(refused).constData(), QFile::encodeName(tmp.path() + "/second").constData()) == 0);
    WriteBytes(tmp.path() + "/copies", "x");
    TE::FileWrite::SetCopyFolder(tmp.path() + "/copies/inside");
    WriteBytes(other.path() + "/short.txt", "hit\n");
    Request(finder, "hit", 0, other.path(), "", "x");
    QCOMPARE(finder.RunReplaceAll(), 1);
    // This setting is global and outlives the test, so it is put back before the checks below,
    // which return at the first failure.
    TE::FileWrite::SetCopyFolder(QString());
    const QStringList lines = Shown(finder);
    QVERIFY2(lines.contains("Cannot write file: " + refused), qPrintable(lines.join("\n")));
    QCOMPARE(ReadBytes(refused), QByteArray("hit hit\n"));
    QCOMPARE(ReadBytes(other.path() + "/short.txt"), QByteArray("x\n"));
    // The refused file was searched, so two files count there, but its two hits are left out of
    // the replacements and it is no matching file.
    QCOMPARE(lines.last(), QString("Total replaced: 1    Matching files: 1    Total files searched: 2"));
}

namespace {
struct SIter
{
    // Members are initialised in the order they stand in. The searcher and the target refer to
    // data and state, and the searcher's callback to messages, so these come first and are also
    // destroyed last.
    CFindData data;
    CSearchState state;
    QStringList messages;
    CIterSearcher searcher{data, state, [this](const QString &m) { messages << m; }};
    CTextTarget target{state};
    SIter(const QString &text, const QString &find, int flags, const QString &replace = QString())
    {
        target.Type(W(text));
        data.FindHistory().Add(find);
        data.ReplaceHistory().Add(replace);
        data.SetFlags(flags);
        // Comes last, when the text, the histories and the flags are in place, so tracking begins
        // at the state the test starts from and not in the middle of its setup.
        state.StartTracking();
    }
    QPair<int, int> Selection()
    {
        int s, e;
        target.GetSelection(s, e);
        return {s, e};
    }
};
} // namespace

void TestFinder::nextAndPrevious()
{
    SIter a("foo Foo", "foo", FF_MATCH_CASE);
    // From position 1 with case there is no hit up to the end, so the search goes round to the
    // start and finds 0 to 3. The next press would pass the point it began at, and the message
    // says so.
    a.target.MoveCaret(1);
    a.searcher.FindNext(a.target);
    QCOMPARE(a.Selection(), qMakePair(0, 3));
    QVERIFY(a.messages.isEmpty());
    a.searcher.FindNext(a.target);
    QCOMPARE(a.messages, QStringList{"Initial point of the search has been reached."});

    SIter none("abc", "zz", 0);
    none.searcher.FindNext(none.target);
    QCOMPARE(none.messages, QStringList{"Specified text hasn't been found"});

    // Moving the caret between two presses starts a new search from the caret.
    SIter moved("ab ab", "ab", 0);
    moved.target.MoveCaret(3);
    moved.searcher.FindNext(moved.target);
    QCOMPARE(moved.Selection(), qMakePair(3, 5));
    // The second press wraps to the hit at the start. After MoveCaret the search begins anew at 1,
    // so 3 to 5 is found a second time without a message about the initial point.
    moved.searcher.FindNext(moved.target);
    QCOMPARE(moved.Selection(), qMakePair(0, 2));
    moved.target.MoveCaret(1);
    moved.searcher.FindNext(moved.target);
    QCOMPARE(moved.Selection(), qMakePair(3, 5));
    QVERIFY(moved.messages.isEmpty());

    SIter back("abcabcabc", "bc", 0);
    back.target.MoveCaret(7);
    back.searcher.FindPrevious(back.target);
    QCOMPARE(back.Selection(), qMakePair(4, 6));
    back.searcher.FindPrevious(back.target);
    QCOMPARE(back.Selection(), qMakePair(1, 3));
    back.searcher.FindPrevious(back.target);
    // Backwards the search wraps to the end of the text: after 4 to 6 and 1 to 3 comes 7 to 9,
    // which did not count at first because it reaches past the caret at 7.
    QCOMPARE(back.Selection(), qMakePair(7, 9));
    back.searcher.FindPrevious(back.target);
    QCOMPARE(back.messages, QStringList{"Initial point of the search has been reached."});

    SIter bad("abc", "(", FF_REGEX);
    bad.searcher.FindNext(bad.target);
    // An expression that cannot be read gives the same message as a text that is not there; no
    // exception leaves the searcher.
    QCOMPARE(bad.messages, QStringList{"Specified text hasn't been found"});
}

void TestFinder::replaceNext()
{
    SIter r("a x a", "a", 0, "b");
    r.target.Select(2, 3); // an unrelated selection is not replaced
    // The first press just finds: the selected "x" is no hit of the search, so nothing is replaced
    // and the next "a", at 4 to 5, is selected. Each later press replaces the selected hit and
    // moves on to the next one.
    r.searcher.ReplaceNext(r.target);
    QCOMPARE(Q(r.target.GetText()), QString("a x a"));
    QCOMPARE(r.Selection(), qMakePair(4, 5));
    r.searcher.ReplaceNext(r.target);
    QCOMPARE(Q(r.target.GetText()), QString("a x b"));
    QCOMPARE(r.Selection(), qMakePair(0, 1));
    // Both hits are replaced now. The message comes with the replacement itself, as the step to a
    // next hit ends at the initial point.
    r.searcher.ReplaceNext(r.target);
    QCOMPARE(Q(r.target.GetText()), QString("b x b"));
    QCOMPARE(r.messages, QStringList{"Initial point of the search has been reached."});

    SIter re("k=v;x=y", "(\\w)=(\\w)", FF_REGEX, "$2=$1");
    re.searcher.ReplaceNext(re.target);
    QCOMPARE(re.Selection(), qMakePair(0, 3));
    // The new text "v=k" fits the expression too but is not taken as the next hit: the search goes
    // on after it, at 4 to 7.
    re.searcher.ReplaceNext(re.target);
    QCOMPARE(Q(re.target.GetText()), QString("v=k;x=y"));
    QCOMPARE(re.Selection(), qMakePair(4, 7));
    re.searcher.ReplaceNext(re.target);
    QCOMPARE(Q(re.target.GetText()), QString("v=k;y=x"));
}

namespace {
// Open documents as an editor holds them: a text, a selection (anchor, caret), the number
// of undo steps taken, and the state told of selection changes as views tell it.
struct SDocuments : IOpenDocuments
{
    // The selection lies between anchor and caret, in either order. undoSteps goes up by one for
    // each change of the text, so tests can see whether several replacements were made as one
    // step.
    struct SDoc
    {
        FindString text;
        int anchor = 0;
        int caret = 0;
        int undoSteps = 0;
    };
    // May stay null, and then nobody is told of changes. SWalk sets it, since find next has to
    // know when the user moved the caret.
    CSearchState *state = nullptr;
    std::map<QString, SDoc> docs;
    // The map sorts by name, while the search has to walk the documents in the order they were
    // opened in, so that order is kept apart.
    QStringList order;
    QString active;
    // Holds the files opened through the interface, not those a test put in with Add.
    QStringList opened;
    // The encoding each file was opened in.
    QList<QByteArray> openedIn;

    void Add(const QString &name, const QString &text)
    {
        docs[name].text = W(text);
        order << name;
    }
    // The user moves the caret.
    void Move(const QString &name, int pos)
    {
        docs[name].anchor = docs[name].caret = pos;
        active = name;
        if (state)
            state->OnSelectionChanged();
    }
    QPair<int, int> Sel(const QString &name)
    {
        // The operator[] makes an empty document for a name that is not there, which is why the
        // methods of the interface look the name up before they call this.
        const SDoc &doc = docs[name];
        return {std::min(doc.anchor, doc.caret), std::max(doc.anchor, doc.caret)};
    }
    QString Text(const QString &name) { return Q(docs[name].text); }

    QStringList GetNames() override { return order; }
    QString GetActiveName() override { return active; }
    bool GetText(const QString &name, FindString &text) override
    {
        auto it = docs.find(name);
        if (it == docs.end())
            return false;
        text = it->second.text;
        return true;
    }
    bool ReplaceWholeText(const QString &name, const FindString &text) override
    {
        auto it = docs.find(name);
        if (it == docs.end())
            return false;
        // Replaces the text as one undo step and leaves the selection's positions as they were, so
        // they may no longer fit the new text until somebody selects anew.
        it->second.text = text;
        ++it->second.undoSteps;
        return true;
    }
    bool GetSelection(QString &name, FindString &text, int &start, int &end) override
    {
        if (!docs.count(active))
            return false;
        // Gives the text of the whole document with the selection as a range in it, not the
        // selected piece.
        name = active;
        text = docs[active].text;
        return GetDocumentSelection(active, start, end);
    }
    bool GetDocumentSelection(const QString &name, int &start, int &end) override
    {
        if (!docs.count(name))
            return false;
        start = Sel(name).first;
        end = Sel(name).second;
        return true;
    }
    bool Select(const QString &name, int start, int end) override
    {
        if (!docs.count(name))
            return false;
        // Selecting in a document also makes it the active one, which is how the tests see that a
        // hit's window comes to the front.
        active = name;
        docs[name].anchor = start;
        docs[name].caret = end;
        if (state)
            state->OnSelectionChanged();
        return true;
    }
    bool ReplaceSelection(const QString &name, const FindString &text, bool collapse) override
    {
        if (!docs.count(name))
            return false;
        SDoc &doc = docs[name];
        // The start is read before the text changes and stays valid, since the change begins
        // there. With collapse the selection becomes a caret after the new text; without it the
        // new text is selected.
        const int start = Sel(name).first;
        doc.text.replace(static_cast<size_t>(start), static_cast<size_t>(Sel(name).second - start), text);
        ++doc.undoSteps;
        doc.anchor = collapse ? start + static_cast<int>(text.size()) : start;
        doc.caret = start + static_cast<int>(text.size());
        if (state)
            state->OnBufferChanged();
        return true;
    }
    bool Open(const QString &path, const QByteArray &encoding) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // An empty name means that no encoding was detected, and UTF-8 is taken. "\r\n" becomes
        // "\n" so that positions agree with those of the search, which count a line break as one
        // character.
        QTextCodec *codec = QTextCodec::codecForName(encoding.isEmpty() ? QByteArray("UTF-8") : encoding);
        Add(path, codec->toUnicode(file.readAll()).replace("\r\n", "\n"));
        active = path;
        opened << path;
        openedIn << encoding;
        return true;
    }
};

// Find and replace next and previous as the finder runs them over its plain storage.
struct SWalk
{
    // The order of the members matters here too: storage gets the address of documents, and the
    // searcher refers to data, state and messages, so these are made before it and destroyed after
    // it.
    CFindData data;
    CSearchState state;
    SDocuments documents;
    CBufferStorage storage{&documents};
    QStringList messages;
    CIterSearcher searcher{data, state, [this](const QString &m) { messages << m; }};
    SWalk(const QString &find, int scope, const QString &replace = QString(), const QString &folder = QString())
    {
        documents.state = &state;
        // Sets no flags, so the searches of this struct are without case, without whole words and
        // with plain text.
        data.SetRequest(find, replace, folder, QString(), 0, scope);
        state.StartTracking();
    }
    // Documents opened in this order, the caret put at pos in one of them.
    void Open(const std::vector<std::pair<QString, QString>> &texts, const QString &at, int pos)
    {
        for (const auto &text : texts)
            documents.Add(text.first, text.second);
        // Moving the caret makes the document active and tells the state, so the first press
        // starts from pos in that document.
        documents.Move(at, pos);
    }
    // One press of find next (or previous): the active document and its selection.
    QString Press(bool backwards = false)
    {
        // Both directions use the same searcher and state, so a test can press several times and
        // each press goes on from the last.
        if (backwards)
            searcher.FindPrevious(storage);
        else
            searcher.FindNext(storage);
        const QPair<int, int> selection = documents.Sel(documents.active);
        return QString("%1 %2-%3").arg(documents.active).arg(selection.first).arg(selection.second);
    }
};
} // namespace

void TestFinder::nextWalksTheOpenDocuments()
{
    SWalk w("hit", FS_OPEN_DOCS);
    w.Open({{"a", "x hit x"}, {"b", "nothing here"}, {"c", "hit, hit"}}, "a", 0);
    QCOMPARE(w.Press(), QString("a 2-5"));
    // No further hit in a: b has none, c's first hit is selected and its window comes first.
    QCOMPARE(w.Press(), QString("c 0-3"));
    QVERIFY(w.messages.isEmpty());
    // The second hit of "hit, hit" starts at 5. A document is finished before the next name has
    // its turn.
    QCOMPARE(w.Press(), QString("c 5-8"));
    // The last name is done.
    QCOMPARE(w.Press(), QString("c 5-8"));
    QCOMPARE(w.messages, QStringList{"Initial point of the search has been reached."});

    // Backwards: a has nothing before or after the caret, so b's hit is next.
    SWalk back("hit", FS_OPEN_DOCS);
    back.Open({{"a", "x"}, {"b", "hit"}}, "a", 1);
    QCOMPARE(back.Press(true), QString("b 0-3"));

    SWalk none("zz", FS_OPEN_DOCS);
    none.Open({{"a", "x"}, {"b", "y"}}, "a", 0);
    // With no hit in any document the message is the one for a text that was not found, not the
    // one about the initial point.
    none.Press();
    QCOMPARE(none.messages, QStringList{"Specified text hasn't been found"});

    // A text wraps before the next name comes; moving the caret starts again from the first
    // name.
    SWalk moved("hit", FS_OPEN_DOCS);
    moved.Open({{"a", "hit"}, {"b", "hit"}}, "a", 3);
    QCOMPARE(moved.Press(), QString("a 0-3"));
    QCOMPARE(moved.Press(), QString("b 0-3"));
    moved.documents.Move("b", 3);
    // Without the move the next press would have reported the initial point. The move in b starts
    // the whole walk again, so the first name comes first and not the document the caret is in.
    QCOMPARE(moved.Press(), QString("a 0-3"));
    QVERIFY(moved.messages.isEmpty());

    // The selection scope searches the selected part and selects in its document.
    SWalk part("hit", FS_SELECTION);
    part.Open({{"doc", "hit hit hit"}}, "doc", 0);
    // Positions 3 to 9 hold " hit h". One hit lies fully inside, at 4 to 7; the first one ends
    // where the part begins and the last one is cut off, so neither counts.
    part.documents.Select("doc", 3, 9);
    QCOMPARE(part.Press(), QString("doc 4-7"));
    QCOMPARE(part.Press(), QString("doc 4-7"));
    QCOMPARE(part.messages, QStringList{"Initial point of the search has been reached."});
}

void TestFinder::nextWalksFolderFiles()
{
    // Two roots, walked in their order: the file without a hit comes first.
    QTemporaryDir tmp;
    WriteBytes(tmp.path() + "/one/none.txt", "nothing\n");
    WriteBytes(tmp.path() + "/two/some.txt", "one\r\ntwo hit\r\n");
    const QString some = tmp.path() + "/two/some.txt";
    SWalk w("hit", FS_FOLDERS, QString(), tmp.path() + "/one;" + tmp.path() + "/two");
    // The file with the hit is opened in an editor and the hit selected there.
    QCOMPARE(w.Press(), some + " 8-11");
    // The file without a hit is searched but never opened. 8-11 counts the "\r\n" after "one" as
    // one character; in the bytes on disk the hit starts at 9.
    QCOMPARE(w.documents.opened, QStringList{some});
    QVERIFY(w.messages.isEmpty());
    w.Press();
    QCOMPARE(w.messages, QStringList{"Initial point of the search has been reached."});
    // The second press does not open the file again, and finding leaves the file on disk as it
    // was.
    QCOMPARE(w.documents.opened.size(), 1);
    QCOMPARE(ReadBytes(some), QByteArray("one\r\ntwo hit\r\n"));
}

void TestFinder::replaceNextWalksTheOpenDocuments()
{
    SWalk w("cat", FS_OPEN_DOCS, "dog");
    w.Open({{"a", "cat"}, {"b", "cat cat"}}, "a", 0);
    // Three hits take four presses. The first selects the hit in a, the second replaces it and
    // selects the first one in b, the third and the fourth replace those in b, and the last finds
    // nothing more.
    for (int press = 0; press < 4; ++press)
        w.searcher.ReplaceNext(w.storage);
    QCOMPARE(w.documents.Text("a"), QString("dog"));
    QCOMPARE(w.documents.Text("b"), QString("dog dog"));
    // One undo step a replacement.
    QCOMPARE(w.documents.docs["b"].undoSteps, 2);
    QCOMPARE(w.messages, QStringList{"Initial point of the search has been reached."});
}

void TestFinder::replaceAllOpensReplacedFiles()
{
    QTemporaryDir tmp;
    const QByteArray bytes("one cat\r\ntwo\r\n");
    WriteBytes(tmp.path() + "/f.txt", bytes);
    WriteBytes(tmp.path() + "/g.txt", "no\n");
    for (bool openReplaced : {false, true}) {
        // The round before may have changed the file, so each one starts from the same bytes.
        WriteBytes(tmp.path() + "/f.txt", bytes);
        CFinder finder;
        SDocuments documents;
        finder.SetOpenDocuments(&documents);
        // With the flag the file is opened in an editor and changed there, so the user can undo
        // and decides on saving; the bytes on disk stay. Without it the file is written and no
        // document is opened.
        finder.GetFindData().SetRequest("cat", "lion", tmp.path(), QString(), openReplaced ? FF_OPEN_REPLACED : 0,
                                        FS_FOLDERS);
        QCOMPARE(finder.RunReplaceAll(), 1);
        const QStringList lines = Shown(finder);
        QVERIFY2(lines.contains(tmp.path() + "/f.txt(1,4):one lion"), qPrintable(lines.join("\n")));
        if (openReplaced) {
            // Opened in an editor with the new text, one undo step, and not written.
            QCOMPARE(documents.opened, QStringList{tmp.path() + "/f.txt"});
            QCOMPARE(documents.Text(tmp.path() + "/f.txt"), QString("one lion\ntwo\n"));
            QCOMPARE(documents.docs[tmp.path() + "/f.txt"].undoSteps, 1);
            QCOMPARE(ReadBytes(tmp.path() + "/f.txt"), bytes);
        } else {
            QVERIFY(documents.opened.isEmpty());
            QCOMPARE(ReadBytes(tmp.path() + "/f.txt"), QByteArray("one lion\r\ntwo\r\n"));
        }
        QCOMPARE(ReadBytes(tmp.path() + "/g.txt"), QByteArray("no\n"));
    }
}

void TestFinder::closedFilesInDetectedEncodings_data()
{
    QTest::addColumn<QString>("encoding");   // iconv's name
    QTest::addColumn<QString>("detected");   // the codec the program's detection names
    QTest::addColumn<QString>("text");       // the file's text, "\n" line ends
    QTest::addColumn<QString>("find");       // without case
    QTest::addColumn<QStringList>("hits");   // "(line):text" of find all
    QTest::addColumn<QString>("replaceFind"); // without case
    QTest::addColumn<QString>("replace");
    QTest::addColumn<QString>("replaced");   // the file's new text; empty: it is skipped
    QTest::addColumn<QString>("asciiFind");  // with case: the bytes are searched when they can be
    QTest::addColumn<int>("asciiHits");

    const QString russian = QString::fromUtf8(
        "<?php\n"
        "// Проверка поиска в файле, который не открыт в редакторе.\n"
        "$имя = 'Мир';\n"
        "echo \"Привет, \" . $имя; // приветствие\n"
        "// Ещё одна строка русского текста, чтобы кодировку было видно.\n");
    // The line holds the text twice, as a word and as the start of a longer one, since this search
    // is without case and not for whole words. A line with two hits is listed twice.
    const QStringList russianHits{QString::fromUtf8("(4):echo \"Привет, \" . $имя; // приветствие"),
                                  QString::fromUtf8("(4):echo \"Привет, \" . $имя; // приветствие")};
    QString russianReplaced = russian;
    russianReplaced.replace(QString::fromUtf8("'Мир'"), QString::fromUtf8("'свет'"));
    QTest::newRow("KOI8-R") << "KOI8-R" << "KOI8-R" << russian << QString::fromUtf8("привет") << russianHits
                            << QString::fromUtf8("мир") << QString::fromUtf8("свет") << russianReplaced << "echo" << 1;
    QTest::newRow("windows-1251") << "CP1251" << "windows-1251" << russian << QString::fromUtf8("привет")
                                  << russianHits << QString::fromUtf8("мир") << QString::fromUtf8("свет") << russianReplaced << "echo" << 1;
    // Its encoding told from its last lines, after more than a MiB of ASCII.
    const QString padding = QStringLiteral("$x = 1;\n").repeated(160 * 1024);
    const QString farLine
        = QString::fromUtf8("(%1):echo \"Привет, \" . $имя; // приветствие").arg(4 + 160 * 1024);
    QTest::newRow("windows-1251, Cyrillic only near the end")
        << "CP1251"
        << "windows-1251" << padding + russian << QString::fromUtf8("привет")
        << QStringList{farLine, farLine} << QString::fromUtf8("мир") << QString::fromUtf8("свет")
        << padding + russianReplaced << "echo" << 1;
    // Zero bytes do not make these binary: the detection tells their Unicode forms.
    QTest::newRow("UTF-16LE without a mark") << "UTF-16LE" << "UTF-16LE" << russian << QString::fromUtf8("привет")
                                             << russianHits << QString::fromUtf8("мир") << QString::fromUtf8("свет")
                                             << russianReplaced << "echo" << 1;
    QTest::newRow("UTF-32 with a mark") << "UTF-32" << "UTF-32LE" << russian << QString::fromUtf8("привет")
                                        << russianHits << QString::fromUtf8("мир") << QString::fromUtf8("свет")
                                        << russianReplaced << "echo" << 1;
    // A replacement the file's encoding cannot hold leaves the file as it is.
    QTest::newRow("KOI8-R, replacement it cannot hold")
        << "KOI8-R" << "KOI8-R" << russian << QString::fromUtf8("привет") << russianHits
        << QString::fromUtf8("мир") << QString::fromUtf8("世界") << QString() << "php" << 1;

    // 表 and ソ end in the byte of "\\", which no character of the text is.
    const QString japanese = QString::fromUtf8(
        "<?php\n"
        "// 表示するテキストの検索のテストです。\n"
        "$name = '日本語の文字列を画面に表示します';\n"
        "echo $name; // ソースの表示\n"
        "// もう一行、日本語の文章を書いておきます。\n");
    // The expected text is made by the same exchange on the whole text, so it holds for each of
    // the three places.
    QString japaneseReplaced = japanese;
    japaneseReplaced.replace(QString::fromUtf8("表示"), QString::fromUtf8("出力"));
    // A search for a backslash has to give no hits: two of the characters hold its byte, but the
    // text has none.
    QTest::newRow("Shift_JIS") << "SHIFT_JIS" << "Shift_JIS" << japanese << QString::fromUtf8("表示")
                               << QStringList{QString::fromUtf8("(2):// 表示するテキストの検索のテストです。"),
                                              QString::fromUtf8("(3):$name = '日本語の文字列を画面に表示します';"),
                                              QString::fromUtf8("(4):echo $name; // ソースの表示")}
                               << QString::fromUtf8("表示") << QString::fromUtf8("出力") << japaneseReplaced << "\\" << 0;
}

// Files that are not open are searched, replaced and opened in the encoding the program's
// detection gives them, not in the engine's own rule (which reads them as windows-1252).
void TestFinder::closedFilesInDetectedEncodings()
{
    QFETCH(QString, encoding);
    QFETCH(QString, detected);
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QStringList, hits);
    QFETCH(QString, replaceFind);
    QFETCH(QString, replace);
    QFETCH(QString, replaced);
    QFETCH(QString, asciiFind);
    QFETCH(int, asciiHits);

    const QByteArray bytes = Iconv(text, encoding);
    QVERIFY2(!bytes.isEmpty(), "iconv makes the file");
    // Makes sure that the row tests something: if the bytes read as UTF-8 gave the right text, no
    // detection would be needed.
    QVERIFY(QString::fromUtf8(bytes) != text);
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/f.php";
    WriteBytes(path, bytes);
    TE::Encoding::CEncoding encodings;
    // The detection is checked alone first. If it named another encoding, the failures below would
    // seem to come from the search.
    QCOMPARE(encodings.GetFileEncoding(path)->GetName(), detected);

    CFinder finder;
    finder.SetEncodingDetector(ProgramDetection(encodings));
    Request(finder, find, 0, tmp.path(), "*.php");
    QStringList lines = FindAll(finder);
    QStringList expected;
    for (const QString &hit : hits)
        expected << path + hit;
    QCOMPARE(lines.mid(1, lines.size() - 2), expected);
    QCOMPARE(lines.last(), QString("Total found: %1    Matching files: 1    Total files searched: 1").arg(hits.size()));

    // An ASCII text with case: only characters of the text are hits, not bytes inside one.
    Request(finder, asciiFind, FF_MATCH_CASE, tmp.path(), "*.php");
    lines = FindAll(finder);
    QCOMPARE(lines.last(), QString("Total found: %1    Matching files: %2    Total files searched: 1")
                               .arg(asciiHits).arg(asciiHits ? 1 : 0));

    // Find next opens the file in the detected encoding and selects the hit there.
    {
        SWalk w(find, FS_FOLDERS, QString(), tmp.path());
        // The storage of find next takes a detector of its own; the one given to the finder above
        // does not reach it.
        w.storage.SetEncodingDetector(ProgramDetection(encodings));
        // The position in the text with "\n" line ends is also the one in the opened document. The
        // first press starts at the top, so the first place without case is the one to expect.
        const int start = text.indexOf(find, 0, Qt::CaseInsensitive);
        QCOMPARE(w.Press(), QString("%1 %2-%3").arg(path).arg(start).arg(start + find.size()));
        QCOMPARE(w.documents.opened, QStringList{path});
        QCOMPARE(w.documents.openedIn, QList<QByteArray>{detected.toLatin1()});
        QCOMPARE(w.documents.Text(path), text);
    }

    // Replace all changes the bytes of the hits alone, in the file's encoding.
    Request(finder, replaceFind, 0, tmp.path(), "*.php", replace);
    const int count = finder.RunReplaceAll();
    lines = Shown(finder);
    // An empty text in the table stands for a file that must be skipped: no replacement, the old
    // bytes, and a line that names the file.
    if (replaced.isEmpty()) {
        QCOMPARE(count, 0);
        QCOMPARE(ReadBytes(path), bytes);
        QVERIFY2(lines.contains("Skipped, the file cannot be written back unchanged: " + path), qPrintable(lines.join("\n")));
    } else {
        QVERIFY(count > 0);
        // Compares with what iconv makes of the new text, so each byte outside the hits has to be
        // the same as before, and a byte-order mark has to stay too.
        QCOMPARE(ReadBytes(path), Iconv(replaced, encoding));
    }
}

void TestFinder::wideTextAskedOnlyOfFilesThatHoldIt_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("find");
    const QString russian = QString::fromUtf8(
        "<?php\n// Привет, мир! Это проверка поиска по файлам в другой кодировке.\n"
        "echo 'Привет'; // ещё одно приветствие, снова Привет\n"
        "// Последняя строка файла, написанная по-русски, без ошибок.\n");
    // The second file has the same language and encoding but not the word, so its bytes differ
    // from those looked for in that encoding.
    const QString otherRussian = QString::fromUtf8(
        "<?php\n// Пока, мир! Этот файл не содержит слова, которое ищут.\n"
        "echo 'Пока'; // последняя строка этого файла, написанная по-русски\n");
    // IBM866 has no code page of its own here: its files are decoded.
    for (const char *encoding : {"CP1251", "KOI8-R", "IBM866", "ISO-8859-5", "UTF-8"})
        QTest::newRow(encoding) << encoding << russian << otherRussian << QString::fromUtf8("Привет");
    const QString japanese = QString::fromUtf8(
        "<?php\n// 表示するテキストの検索のテストです。日本語の文章を書きます。\n"
        "$name = '日本語の文字列を画面に表示します';\n"
        "echo $name; // ソースの表示、もう一行の日本語の文章です。\n");
    const QString otherJapanese = QString::fromUtf8(
        "<?php\n// このファイルには探している言葉がありません。日本語の文章です。\n"
        "echo '日本語の文字列'; // もう一行、日本語の文章を書いておきます。\n");
    for (const char *encoding : {"SHIFT_JIS", "EUC-JP"})
        QTest::newRow(encoding) << encoding << japanese << otherJapanese << QString::fromUtf8("表示");
    const QString chinese = QString::fromUtf8(
        "<?php\n// 这是一个中文的测试文件，用来检查搜索功能是否正确。\n"
        "echo '中文搜索'; // 再写一行中文的说明文字，搜索应该找到它。\n");
    const QString otherChinese = QString::fromUtf8(
        "<?php\n// 这个文件里面没有要找的词，只有一些普通的中文说明。\n"
        "echo '中文'; // 再写一行中文的说明文字。\n");
    QTest::newRow("GB18030") << "GB18030" << chinese << otherChinese << QString::fromUtf8("搜索");
    const QString traditional = QString::fromUtf8(
        "<?php\n// 這是一個中文的測試檔案，用來檢查搜尋功能是否正確。\n"
        "echo '中文搜尋'; // 再寫一行中文的說明文字，搜尋應該找到它。\n");
    const QString otherTraditional = QString::fromUtf8(
        "<?php\n// 這個檔案裡面沒有要找的詞，只有一些普通的中文說明。\n"
        "echo '中文'; // 再寫一行中文的說明文字。\n");
    QTest::newRow("Big5") << "BIG5" << traditional << otherTraditional << QString::fromUtf8("搜尋");
    const QString korean = QString::fromUtf8(
        "<?php\n// 이것은 한국어 검색 시험입니다. 파일의 내용을 검색합니다.\n"
        "echo '검색'; // 한국어로 된 마지막 줄입니다.\n");
    const QString otherKorean = QString::fromUtf8(
        "<?php\n// 이 파일에는 찾는 낱말이 없습니다. 한국어 문장입니다.\n"
        "echo '한국어'; // 한국어로 된 마지막 줄입니다.\n");
    QTest::newRow("EUC-KR") << "EUC-KR" << korean << otherKorean << QString::fromUtf8("검색");
}

// A text beyond ASCII with case is looked for in the bytes it takes in every encoding the
// detection can name: the files that hold it in none of them are not told, and the hits are
// those of a run that tells every file.
void TestFinder::wideTextAskedOnlyOfFilesThatHoldIt()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(QString, other);
    QFETCH(QString, find);

    QTemporaryDir tmp;
    const QByteArray bytes = Iconv(text, encoding);
    QVERIFY2(!bytes.isEmpty(), "iconv makes the file");
    WriteBytes(tmp.path() + "/a.php", bytes);
    // Made of the text without the word, so this file can be ruled out by its bytes.
    WriteBytes(tmp.path() + "/b.php", Iconv(other, encoding));
    // The same bytes with one of the text's characters damaged: no hit in any encoding.
    QByteArray damaged = bytes;
    const QByteArray form = Iconv(find, encoding);
    // Overwrites the last byte of each occurrence. The search goes on from the same place, where
    // the form no longer matches, so it moves forward and the loop ends.
    for (int at = damaged.indexOf(form); at >= 0; at = damaged.indexOf(form, at))
        damaged[at + form.size() - 1] = '#';
    WriteBytes(tmp.path() + "/c.php", damaged);

    TE::Encoding::CEncoding encodings;
    // Counts how often the detector is asked about a file. It is atomic because files may be
    // searched on several threads at once.
    std::atomic<int> asked{0};
    auto counted = [&]() -> FileEncodingDetector {
        FileEncodingDetector detect = ProgramDetection(encodings)();
        return [detect, &asked](const QByteArray &data, const QString &path) {
            ++asked;
            return detect(data, path);
        };
    };
    // This finder gets no list of encoding names, so it cannot rule files out and its output is
    // the one to compare with.
    CFinder everyFile;
    everyFile.SetEncodingDetector(counted);
    Request(everyFile, find, FF_MATCH_CASE, tmp.path(), "*.php");
    const QStringList told = FindAll(everyFile);
    // Reads the count and puts it back to 0 in one step, so that the second run is counted alone.
    const int askedOfEvery = asked.exchange(0);

    CFinder finder;
    finder.SetEncodingDetector(counted);
    // With the names of the encodings the detection can give, the finder can work out the bytes of
    // the text in each of them and leave out files that hold none.
    finder.SetEncodingNames([&] { return encodings.MakeFileEncodingNames(); });
    Request(finder, find, FF_MATCH_CASE, tmp.path(), "*.php");
    // Leaving files out must not show: the heading, the hits and the number of files searched stay
    // the same.
    QCOMPARE(FindAll(finder), told);
    const int hits = text.count(find);
    QCOMPARE(told.last(),
             QString("Total found: %1    Matching files: 1    Total files searched: 3").arg(hits));
    QVERIFY(told.join('\n').contains(tmp.path() + "/a.php("));
    // b.php and c.php are not asked about (valid UTF-8 is never told: of the UTF-8 row only
    // c.php, damaged, is).
    const int unasked = encoding == "UTF-8" ? 1 : 2;
    // Without this the subtraction below could be met by a run that had asked about no file to
    // begin with.
    QVERIFY(askedOfEvery > unasked);
    QCOMPARE(asked.load(), askedOfEvery - unasked);
}

// A file the program remembers in an encoding the detector never names is searched in that
// one: its bytes are among those looked for.
void TestFinder::wideTextInARememberedEncoding()
{
    const QString text
        = QString::fromUtf8("<?php\n// Привіт, світе! Це перевірка пошуку.\necho 'Привіт';\n");
    const QByteArray bytes = Iconv(text, "KOI8-U");
    QVERIFY2(!bytes.isEmpty(), "iconv makes the file");
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/u.php";
    WriteBytes(path, bytes);
    TE::Encoding::CEncoding encodings;
    // Stores the encoding for this path before the search, so the list of names has to include it
    // for the file's bytes to be looked for.
    encodings.SetFileEncoding(path.toStdWString(), QTextCodec::codecForName("KOI8-U")->mibEnum());
    CFinder finder;
    finder.SetEncodingDetector(ProgramDetection(encodings));
    finder.SetEncodingNames([&] { return encodings.MakeFileEncodingNames(); });
    Request(finder, QString::fromUtf8("Привіт"), FF_MATCH_CASE, tmp.path(), "*.php");
    const QStringList lines = FindAll(finder);
    QCOMPARE(lines.mid(1, lines.size() - 2),
             (QStringList{path + QString::fromUtf8("(2):// Привіт, світе! Це перевірка пошуку."),
                          path + QString::fromUtf8("(3):echo 'Привіт';")}));
}

void TestFinder::longFilesOfOtherEncodingsInOneRun_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("hits"); // "name(line):text" of find all, in file order
    const QString farLine = QString::fromUtf8("(402):echo \"Привет, \" . $имя; // приветствие");
    QTest::newRow("ASCII with case")
        << "echo" << int(FF_MATCH_CASE) << QStringList{"a.php" + farLine};
    QTest::newRow("ASCII without case") << "ECHO" << 0 << QStringList{"a.php" + farLine};
    QTest::newRow("whole word") << "echo" << int(FF_MATCH_CASE | FF_WHOLE_WORD)
                                << QStringList{"a.php" + farLine};
    QTest::newRow("whole word without case")
        << "Echo" << int(FF_WHOLE_WORD) << QStringList{"a.php" + farLine};
    // "ech" stands in the file just as a part of "echo", so as a whole word it has no hit.
    QTest::newRow("whole word, inside words only")
        << "ech" << int(FF_MATCH_CASE | FF_WHOLE_WORD) << QStringList{};
    QTest::newRow("regular expression")
        << "ec+ho" << int(FF_MATCH_CASE | FF_REGEX) << QStringList{"a.php" + farLine};
    QTest::newRow("regular expression without case")
        << "EC+HO" << int(FF_REGEX) << QStringList{"a.php" + farLine};
    // The word starts with a capital letter and ends in the last letter of the expression. Both \b
    // and \w have to know Cyrillic letters, though each is a single byte above ASCII in the file.
    QTest::newRow("regular expression of Cyrillic letters")
        << QString::fromUtf8("\\bП\\w+т\\b") << int(FF_MATCH_CASE | FF_REGEX)
        << QStringList{"a.php" + farLine};
    QTest::newRow("Cyrillic") << QString::fromUtf8("Привет") << int(FF_MATCH_CASE)
                              << QStringList{"a.php" + farLine};
    // "ヂ" is 0x83 0x61 in Shift_JIS: its trail byte is "a", which is no hit.
    QTest::newRow("a trail byte") << "a" << int(FF_MATCH_CASE)
                                  << QStringList{QString::fromUtf8("c.php(802):ヂbab ヂ")};
    // The bytes of "ab" stand twice on that line: once from the second byte of the first character
    // and the "b" after it, and once in "bab". Just the second is a hit.
    QTest::newRow("a trail byte in a word")
        << "ab" << int(FF_MATCH_CASE) << QStringList{QString::fromUtf8("c.php(802):ヂbab ヂ")};
    QTest::newRow("nowhere") << "zqxjkvw" << int(FF_MATCH_CASE) << QStringList{};
}

// Files long enough that their encodings are told from samples of their bytes: a windows-1251
// file with its one hit near its end, one without a hit, and a Shift_JIS file whose trail
// bytes are ASCII letters, searched in one run; the hit lines are decoded in their encodings.
void TestFinder::longFilesOfOtherEncodingsInOneRun()
{
    QFETCH(QString, find);
    QFETCH(int, flags);
    QFETCH(QStringList, hits);

    const QString cyrillic
        = QString::fromUtf8("// Ещё одна строка русского текста, чтобы кодировку было видно.\n")
              .repeated(400);
    const QString japanese
        = QString::fromUtf8("// もう一行、日本語の文章を書いておきます。\n").repeated(800);
    QTemporaryDir tmp;
    const struct
    {
        const char *name;
        QString text;
        const char *encoding;
        const char *detected;
    } files[] = {
        {"a.php",
         cyrillic + QString::fromUtf8("$имя = 'Мир';\necho \"Привет, \" . $имя; // приветствие\n"),
         "CP1251",
         "windows-1251"},
        {"b.php", cyrillic + cyrillic, "CP1251", "windows-1251"},
        {"c.php", japanese + QString::fromUtf8("表示\nヂbab ヂ\n"), "SHIFT_JIS", "Shift_JIS"},
    };
    TE::Encoding::CEncoding encodings;
    for (const auto &file : files) {
        const QString path = tmp.path() + "/" + file.name;
        const QByteArray bytes = Iconv(file.text, file.encoding);
        // The files have to be well beyond the size at which the detection reads the whole of
        // them; a shorter text would test another path without notice.
        QVERIFY2(bytes.size() > 3 * TE::Encoding::kDetectorFirst, file.name);
        WriteBytes(path, bytes);
        QCOMPARE(encodings.GetFileEncoding(path)->GetName(), QString(file.detected));
    }

    CFinder finder;
    finder.SetEncodingDetector(ProgramDetection(encodings));
    // The same finder runs with one helper and then with four, so an encoding found for one file
    // must not be used for another, whatever order they are finished in.
    for (const int jobs : {1, 4}) {
        finder.SetReadAhead(jobs);
        Request(finder, find, flags, tmp.path(), "*.php");
        const QStringList lines = FindAll(finder);
        QStringList expected;
        for (const QString &hit : hits)
            expected << tmp.path() + "/" + hit;
        QCOMPARE(lines.mid(1, lines.size() - 2), expected);
        // The hits of each row lie in one file, so one file matches or none does.
        QCOMPARE(lines.last(),
                 QString("Total found: %1    Matching files: %2    Total files searched: 3")
                     .arg(hits.size())
                     .arg(hits.isEmpty() ? 0 : 1));
    }
}

void TestFinder::replaceAllInTheSelection()
{
    CFinder finder;
    SDocuments documents;
    finder.SetOpenDocuments(&documents);
    documents.Add("doc", "a a\na a\na a");
    documents.Select("doc", 2, 7);
    finder.GetFindData().SetRequest("a", "bb", QString(), QString(), 0, FS_SELECTION);
    QCOMPARE(finder.RunReplaceAll(), 3);
    QCOMPARE(documents.Text("doc"), QString("a bb\nbb bb\na a"));
    // Three replacements in an open document make one undo step, for the new text is put in as a
    // whole.
    QCOMPARE(documents.docs["doc"].undoSteps, 1);
    // Listed on the document's lines, and the selection covers the new text.
    QCOMPARE(Shown(finder).mid(1, 3), QStringList({"doc(1,2):a bb", "doc(2,0):bb bb", "doc(2,3):bb bb"}));
    // Each "a" grew by one character, so the part of 5 became 8 long and ends at 10.
    QCOMPARE(documents.Sel("doc"), qMakePair(2, 10));

    // The part takes its new text again from the document, as the new selection.
    CPartOfBuffer part(W(documents.Text("doc")), 2, 10, &documents, "doc");
    QCOMPARE(part.ReplaceWholeText(L"x\ny", {}), EWriteBack::Written);
    QCOMPARE(Q(part.GetText()), QString("x\ny"));
    QCOMPARE(documents.Text("doc"), QString("a x\ny\na a"));
    QCOMPARE(part.PosToPoint(2).y, 1);
    QCOMPARE(part.ToDocument(2), 4);
}

void TestFinder::outputLinesAndGroups()
{
    CFindOutputMgr output;
    std::vector<FindString> posted;
    output.SetSink([&](const FindString &t) { posted.push_back(t); });
    output.AddText(L"head\nline");
    output.AddResult(L"C:/Site/a.php", L"  echo $a;\n", 10, STextPoint{4, 2}, false);
    output.AddResult(L"c:/site/A.PHP", L"x\n", 1, STextPoint{1, 0}, true);
    // The last argument of AddResult chooses the form: false shows the line alone, true the line
    // and the column. The line counts from 1 in the output and from 0 in the place.
    QCOMPARE(Q(ShownText(posted[1])), QString("C:/Site/a.php(3):  echo $a;"));
    // Names are compared with case: a second group.
    QCOMPARE(Q(ShownText(posted[2])), QString("c:/site/A.PHP(1,1):x"));
    CFindOutputMgr::SHitPlace place;
    QVERIFY(!output.GetHit(1, place));
    QVERIFY(output.GetHit(2, place));
    QCOMPARE(place.line, 2);
    QCOMPARE(place.column, 4);
    QVERIFY(output.GetHit(3, place));
    QCOMPARE(Q(place.name), QString("c:/site/A.PHP"));
    // An edit of one file moves its hits only, not those of a name differing by case.
    output.MoveHits(L"C:/Site/a.php", [](int &offset, int &column, int &line) {
        offset += 7;
        column += 1;
        line += 2;
    });
    // The callback changes the stored offset, column and line in place: 10 + 7, 4 + 1 and 2 + 2.
    // The hit in the file whose name differs by case keeps 1 and 0.
    QVERIFY(output.GetHit(2, place));
    QCOMPARE(place.offset, 17);
    QCOMPARE(place.column, 5);
    QCOMPARE(place.line, 4);
    QVERIFY(output.GetHit(3, place));
    QCOMPARE(place.offset, 1);
    QCOMPARE(place.line, 0);
    output.AddResult(L"n", FindString(600, L'y'), 0, STextPoint{}, false);
    // The cut at 500 characters covers the whole shown line, name and number included.
    QCOMPARE(int(ShownText(posted.back()).size()), 500);
    // The selection's name stands for the document it lies in, once that is known.
    output.AddResult(kSelectionName, L"s\n", 0, STextPoint{}, false);
    // Until a title is set, the inner name of the selection is shown. The title set afterwards is
    // used for the next hit.
    QCOMPARE(Q(ShownText(posted.back())), QString("****SFN****(1):s"));
    output.SetSelectionTitle(L"/w/doc.php");
    output.AddResult(kSelectionName, L"s\n", 0, STextPoint{}, true);
    QCOMPARE(Q(ShownText(posted.back())), QString("/w/doc.php(1,0):s"));
    output.Clear();
    QVERIFY(!output.GetHit(2, place));
    // After Clear the numbering starts at 0 again, so old line numbers lead nowhere.
    QCOMPARE(output.GetNextLine(), 0);
}

void TestFinder::findXmlRoundTrip()
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/find.xml";
    const QStringList odd{"&<>'\"", "line\nbreak", "tab\there", "&amp;lt;", QString::fromUtf8("\xc3\xa9\xe2\x82\xac"),
                          "cr\rhere"};
    CFindData data;
    for (const QString &text : odd)
        data.FindHistory().Add(text);
    // An empty text is added but not expected after loading: the list read back equals the one
    // without it.
    data.FindHistory().Add(QString());
    data.ReplaceHistory().Add("r");
    data.LookInHistory().Add("/srv/www");
    data.MaskHistory().Add("*.php");
    data.SetFlags(0x23);
    data.SetScope(3);
    QVERIFY(data.Save(path));
    const QByteArray xml = ReadBytes(path);
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Tabs and line breaks are written as character references. An XML reader turns raw ones
    // inside an attribute into blanks, so the texts would not come back as they were.
    QVERIFY(xml.contains("&#9;") && xml.contains("&#10;") && xml.contains("&#13;"));

    CFindData loaded;
    QVERIFY(loaded.Load(path, {"php", "js"}));
    QCOMPARE(loaded.GetFlags(), 0x23);
    QStringList expected = odd;
    // The history holds the newest entry first, so the entries come back in the opposite order to
    // that in which they were added.
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(loaded.FindHistory().Items(), expected);
    QCOMPARE(loaded.ReplaceHistory().Items(), QStringList{"r"});
    QCOMPARE(loaded.LookInHistory().Items(), QStringList{"/srv/www"});
    // The mask that was used stays in front. "*.*" and a mask for each extension passed to Load
    // are added after it, and "*.php" is not added twice.
    QCOMPARE(loaded.MaskHistory().Items(), QStringList({"*.php", "*.*", "*.js"}));

    // Characters XML cannot hold come back as they were, and so does their escaped form
    // typed as text; the file stays well-formed.
    const QStringList control{QString("a") + QChar(1) + "b" + QChar(0xD800), QString("\f\x1b\v") + QChar(0) + QChar(0xFFFE),
                              "_x001B_", QString::fromUtf8("\xF0\x9F\x98\x80")};
    CFindData escaped;
    for (const QString &text : control)
        escaped.FindHistory().Add(text);
    QVERIFY(escaped.Save(path));
    // A character that XML cannot hold is written as its code between "_x" and "_". A user may
    // have typed that very form as text, so it needs an escape of its own; otherwise "_x001B_"
    // would come back as a control character.
    QVERIFY(ReadBytes(path).contains("a_x0001_b_xD800_"));
    QProcess lint;
    // A reader other than the program's own checks the file; one that reads its own mistakes back
    // without complaint would not show them.
    lint.start("xmllint", {"--noout", path});
    QVERIFY(lint.waitForFinished(60000));
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
    CFindData back;
    back.Load(path, {});
    expected = control;
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(back.FindHistory().Items(), expected);
}

void TestFinder::historyLimits()
{
    CFDStringArray history;
    int changes = 0;
    history.onChange = [&] { ++changes; };
    history.Add("y");
    history.Add("abc");
    history.Add("x");
    history.Add("abc");
    // Adding a text that is already there moves it to the front and does not store it twice. That
    // is still a change, so four additions make four calls.
    QCOMPARE(history.Items(), QStringList({"abc", "x", "y"}));
    QCOMPARE(changes, 4);
    // The text is in front already, so nothing changes and onChange is not called.
    history.Add("abc");
    QCOMPARE(changes, 4);
    for (int i = 0; i < 20; ++i)
        history.Add(QString::number(i));
    // Twenty new entries push the three old ones out, so the oldest left is "0" at index 19, and
    // index 20 throws.
    QCOMPARE(history.GetCount(), 20);
    QCOMPARE(history.GetFirst(), QString("19"));
    QCOMPARE(history.GetAt(19), QString("0"));
    QVERIFY_EXCEPTION_THROWN(history.GetAt(20), std::out_of_range);

    CFindData data;
    // A missing file is no error: Load gives true and leaves the default masks, as at the first
    // start of the program.
    QVERIFY(data.Load(QDir::temp().filePath("no-such-find.xml"), {"php", "phtml"}));
    QCOMPARE(data.MaskHistory().Items(), QStringList({"*.*", "*.php", "*.phtml"}));
}

void TestFinder::findXmlDamaged()
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/find.xml";
    WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<finddata>\r\n<flags value = \"2\"/>\r\n"
                     "<find>\r\n\t<item value = \"kept\"/>\r\n\t<item value = \"broken/>\r\n");
    CFindData data;
    QString error;
    // The file breaks off inside the value of its second item. Load reports the failure with its
    // place but keeps what was read before it: the flags and the first item. The default masks are
    // still added.
    QVERIFY(!data.Load(path, {"php"}, &error));
    QCOMPARE(error, QString("Premature end of document. (line 7, column 0)"));
    QCOMPARE(data.GetFlags(), 2);
    QCOMPARE(data.FindHistory().Items(), QStringList{"kept"});
    QCOMPARE(data.MaskHistory().Items(), QStringList({"*.*", "*.php"}));
    WriteBytes(path, "\xff\xfe garbage");
    CFindData garbage;
    // Bytes that are no XML leave the histories empty; with no extensions passed in, "*.*" is the
    // single mask.
    QVERIFY(!garbage.Load(path, {}, &error));
    QCOMPARE(garbage.FindHistory().GetCount(), 0);
    QCOMPARE(garbage.MaskHistory().Items(), QStringList{"*.*"});
}

void TestFinder::binaryFilesAreSkippedAndNeverWritten_data()
{
    QTest::addColumn<bool>("detect");
    QTest::addColumn<int>("flags");
    QTest::newRow("bytes searched") << false << int(FF_MATCH_CASE);
    QTest::newRow("texts searched") << false << 0;
    QTest::newRow("bytes searched, program's detection") << true << int(FF_MATCH_CASE);
    QTest::newRow("texts searched, program's detection") << true << 0;
    QTest::newRow("expression, program's detection") << true << int(FF_REGEX);
}

// Binary files hold the word too: they are left out and counted, never written; every
// odd text is searched and replaced.
void TestFinder::binaryFilesAreSkippedAndNeverWritten()
{
    QFETCH(bool, detect);
    QFETCH(int, flags);
    QTemporaryDir tmp;
    // The folder that is searched lies below the temporary one. Making the gzip file leaves a
    // needle.txt in the folder above, and its hits must not get into the totals.
    const QString root = tmp.path() + "/site";
    std::vector<ContentTable::SFile> binaries = ContentTable::Binaries(tmp.path());
    // Binary files without a zero byte: a signature, or control bytes alone.
    binaries.push_back({"plain.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj << /Title (needle) >> endobj\n", true, {}, {}});
    QByteArray controls = "needle ";
    // Each step adds one printable character, and each seventh also five control bytes: 58 times 5
    // is 290 of them beside some 400 printable ones. No zero byte is among them, so the share of
    // control bytes has to mark the file as binary.
    for (int i = 0; i < 400; ++i)
        controls += char(0x20 + (i * 37) % 95) + QByteArray(i % 7 ? "" : "\x01\x02\x03\x04\x05");
    binaries.push_back({"records.dat", controls, true, {}, {}});
    const std::vector<ContentTable::SFile> texts = ContentTable::OddTexts();
    // Pointers, so that the tables are not copied. as_const gives both the same type, without
    // which the list in braces has no common one.
    for (const auto *table : {&std::as_const(binaries), &texts}) {
        for (const ContentTable::SFile &file : *table) {
            // Guards the fixture: a UTF-8 text without the word would expect no hits and pass
            // without testing anything. The empty file is let through.
            QVERIFY2(file.binary || file.bytes.isEmpty() || file.codec != "UTF-8" || file.bytes.contains("needle"),
                     qPrintable(file.name));
            WriteBytes(root + "/" + file.name, file.bytes);
        }
    }
    TE::Encoding::CEncoding encodings;
    CFinder finder;
    if (detect)
        finder.SetEncodingDetector(ProgramDetection(encodings));
    finder.SetReadAhead(3);

    // Each text's lines with the word, as its codec reads it.
    std::map<QString, QStringList> expected;
    std::map<QString, QString> decoded;
    std::map<QString, QByteArray> codecs;
    int totalHits = 0;
    int matching = 0;
    for (const ContentTable::SFile &file : texts) {
        // The mark is no part of the text, so it is cut off before decoding; left in, it would
        // stand as a character at the start of the first line.
        const QByteArray body = file.bytes.mid(file.bom.size());
        // With the detection a byte encoding is the one it guesses.
        const QByteArray codec = detect && file.codec == "windows-1252"
                                     ? encodings.GetFileEncoding(root + "/" + file.name)->GetName().toLatin1()
                                     : file.codec;
        codecs[file.name] = codec;
        const QString text = QTextCodec::codecForName(codec)->toUnicode(body);
        decoded[file.name] = text;
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains("needle")) {
                expected[file.name] << QString("%1/%2(%3):%4").arg(root, file.name).arg(i + 1).arg(lines[i].trimmed());
                // Counts lines and not occurrences. That is right as long as the texts have the
                // word at most once on a line, which the totals below rely on.
                ++totalHits;
            }
        }
        matching += expected.count(file.name) ? 1 : 0;
    }
    Request(finder, "needle", flags, root, "");
    const QStringList lines = FindAll(finder);
    std::map<QString, QStringList> found;
    QStringList others;
    // Sorts the output into hit lines by file and the rest. A hit line starts with a path below
    // the searched folder up to the first bracket; the lines about archives start with words of
    // their own and go to others.
    for (const QString &line : lines.mid(1)) {
        const int paren = line.indexOf("(");
        const QString path = line.left(paren);
        if (paren > 0 && path.startsWith(root + "/"))
            found[path.mid(root.size() + 1)] << line;
        else
            others << line;
    }
    for (const ContentTable::SFile &file : texts)
        QVERIFY2(found[file.name] == expected[file.name],
                 qPrintable(QString(file.name + ":\n" + found[file.name].join("\n") + "\n" + lines.join("\n")).replace(QChar(0), "<NUL>")));
    for (const ContentTable::SFile &file : binaries)
        QVERIFY2(!found.count(file.name), qPrintable(file.name));
    const int searched = int(texts.size() + binaries.size());
    // The two lines about archives may come in either order, so they alone are sorted. min keeps
    // the range within the list when fewer lines came.
    std::sort(others.begin(), others.begin() + std::min(2, int(others.size())));
    QCOMPARE(others, (QStringList{"Archive not searched: " + root + "/bundle.zip",
                                  "Archive not searched: " + root + "/notes.txt.gz",
                                  QString("Binary files skipped: %1").arg(binaries.size()),
                                  QString("Total found: %1    Matching files: %2    Total files searched: %3")
                                      .arg(totalHits).arg(matching).arg(searched)}));

    // Replace all writes the texts alone, each with only its hits changed.
    Request(finder, "needle", flags, root, "", "pin");
    // As many replacements as hits were found, so nothing found in the first run is skipped when
    // the texts are written back.
    QCOMPARE(finder.RunReplaceAll(), totalHits);
    const QStringList replaced = Shown(finder);
    QCOMPARE(replaced.mid(replaced.size() - 2),
             (QStringList{QString("Binary files skipped: %1").arg(binaries.size()),
                          QString("Total replaced: %1    Matching files: %2    Total files searched: %3")
                              .arg(totalHits).arg(matching).arg(searched)}));
    for (const ContentTable::SFile &file : binaries)
        QVERIFY2(ReadBytes(root + "/" + file.name) == file.bytes, qPrintable(file.name));
    for (const ContentTable::SFile &file : texts) {
        QString text = decoded[file.name];
        text.replace("needle", "pin");
        // The mark was taken off above and is put back by hand, so the codec must not write one of
        // its own.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QByteArray bytes = file.bom + QTextCodec::codecForName(codecs[file.name])->fromUnicode(text.constData(), text.size(), &state);
        QVERIFY2(ReadBytes(root + "/" + file.name) == bytes, qPrintable(file.name));
    }
}

// Unreadable files and folders and files that go during the search each give a line; no
// file is written.
void TestFinder::unreadableInputIsNamed()
{
    // Permissions do not hold root back, so as root the files would be read and the lines expected
    // here would not come.
    if (geteuid() == 0)
        QSKIP("root reads every file");
    QTemporaryDir tmp;
    const QString root = tmp.path();
    WriteBytes(root + "/a.txt", "needle\n");
    WriteBytes(root + "/locked.txt", "needle\n");
    WriteBytes(root + "/closed/b.txt", "needle\n");
    QVERIFY(QFile::setPermissions(root + "/locked.txt", QFileDevice::WriteOwner));
    // Without the right to read, the folder's names cannot be listed, so b.txt is unknown to the
    // run.
    QVERIFY(QFile::setPermissions(root + "/closed", QFileDevice::WriteOwner));
    for (const int flags : {int(FF_MATCH_CASE | FF_SUBFOLDERS), int(FF_SUBFOLDERS)}) {
        CFinder finder;
        Request(finder, "needle", flags, root, "");
        const QStringList lines = FindAll(finder);
        QVERIFY2(lines.contains("Cannot read folder: " + root + "/closed: Permission denied"), qPrintable(lines.join("\n")));
        QVERIFY2(lines.contains("Cannot read file: " + root + "/locked.txt (Permission denied)"), qPrintable(lines.join("\n")));
        QVERIFY(lines.contains(root + "/a.txt(1):needle"));
        // a.txt and locked.txt count as searched, the second although it could not be read. b.txt
        // inside the closed folder is not counted.
        QCOMPARE(lines.last(), QString("Total found: 1    Matching files: 1    Total files searched: 2"));

        Request(finder, "needle", flags, root, "", "pin");
        QCOMPARE(finder.RunReplaceAll(), 1);
        const QStringList replaced = Shown(finder);
        QVERIFY2(replaced.contains("Cannot read folder: " + root + "/closed: Permission denied"), qPrintable(replaced.join("\n")));
        QVERIFY2(replaced.contains("Cannot read file: " + root + "/locked.txt (Permission denied)"),
                 qPrintable(replaced.join("\n")));
        // The replacement changed the file, and the second round needs the word again.
        WriteBytes(root + "/a.txt", "needle\n");
    }
    // The rights are given back before the files are read for the comparison; this also lets
    // QTemporaryDir empty and remove the folder at the end.
    QVERIFY(QFile::setPermissions(root + "/locked.txt", QFileDevice::WriteOwner | QFileDevice::ReadOwner));
    QCOMPARE(ReadBytes(root + "/locked.txt"), QByteArray("needle\n"));
    QVERIFY(QFile::setPermissions(root + "/closed", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QCOMPARE(ReadBytes(root + "/closed/b.txt"), QByteArray("needle\n"));

    // A file that goes between the walk and its reading.
    CFinder finder;
    Request(finder, "needle", FF_MATCH_CASE, root, "");
    QStringList names;
    CMainFileList list;
    list.Init(FS_FOLDERS, QStringList(), root, QString(), false);
    QVERIFY(!list.GetNext().isEmpty());
    std::vector<SFileHit> hits;
    QFile::remove(root + "/a.txt");
    // A missing file is reported as unreadable by both ways of reading, and not as a file without
    // hits.
    QCOMPARE(SearchFileBytes(root + "/a.txt", "needle", -1, hits), EByteSearch::CannotRead);
    CClosedFileFindText gone(root + "/a.txt");
    QCOMPARE(gone.GetLoad(), CEditTextStore::CannotRead);
    // Writing back to a file that is gone has to fail. It must not make the file anew, as the line
    // after it checks.
    QCOMPARE(gone.ReplaceWholeText(W("pin\n"), {SReplacement{0, 6, W("pin")}}), EWriteBack::CannotWrite);
    QVERIFY(!QFile::exists(root + "/a.txt"));
}

// Names that are not UTF-8 are searched and listed with their own bytes, and replace all
// leaves them alone rather than write another file.
void TestFinder::namesThatAreNotUtf8()
{
    QTemporaryDir tmp;
    const QByteArray root = QFile::encodeName(tmp.path());
    const QList<QByteArray> names{"/caf\xE9.php", "/dir\xFF/in.php", "/plain.php", "/\xEF\x9F\xA9.php"};
    for (const QByteArray &name : names) {
        // The mkdir after this is needed for the name inside a folder. For the others the folder
        // is the root, the call fails because that exists, and its result is not looked at.
        const QByteArray path = root + name;
        ::mkdir(path.left(path.lastIndexOf('/')).constData(), 0700);
        QVERIFY(ContentTable::WriteRaw(path, "x needle\n"));
    }
    // Names go from bytes to text and back without loss. The output lines hold the text form, so
    // this is what leads from a hit back to the file.
    for (const QByteArray &name : names)
        QCOMPARE(EncodeFileName(DecodeFileName(root + name)), root + name);
    for (const int flags : {int(FF_MATCH_CASE | FF_SUBFOLDERS), int(FF_SUBFOLDERS)}) {
        CFinder finder;
        Request(finder, "needle", flags, tmp.path(), "*.php");
        const QStringList lines = FindAll(finder);
        QSet<QByteArray> listed;
        for (const QString &line : lines) {
            // "(1):x needle" has 12 characters; what stands before it is the path, turned back
            // into bytes for the comparison.
            if (line.endsWith("(1):x needle"))
                listed << EncodeFileName(line.left(line.size() - 12));
        }
        QCOMPARE(listed.size(), names.size());
        for (const QByteArray &name : names)
            QVERIFY2(listed.contains(root + name), name.constData());
        QCOMPARE(lines.last(), QString("Total found: 4    Matching files: 4    Total files searched: 4"));
    }
    CFinder finder;
    Request(finder, "needle", FF_SUBFOLDERS, tmp.path(), "*.php", "pin");
    // The word stands in four files but one is written. The three others are each named as not
    // writable, and the last of them has a name that is valid UTF-8.
    QCOMPARE(finder.RunReplaceAll(), 1);
    QStringList lines = Shown(finder);
    QCOMPARE(lines.filter("Cannot write file: ").size(), 3);
    QCOMPARE(ReadBytes(tmp.path() + "/plain.php"), QByteArray("x pin\n"));
    // Opened through the system call with the raw bytes of the name, since Qt's file classes take
    // names as text.
    int fd = ::open((root + "/caf\xE9.php").constData(), O_RDONLY);
    char bytes[16] = {};
    QCOMPARE(::read(fd, bytes, sizeof bytes), ssize_t(9));
    ::close(fd);
    QCOMPARE(QByteArray(bytes), QByteArray("x needle\n"));
    // Nothing new beside them; the folder is emptied here, as Qt cannot remove such names.
    DIR *dir = ::opendir(root.constData());
    int entries = 0;
    // Names that start with a dot, among them "." and "..", are left out. The three files and one
    // folder made above give 4, so a file written beside them under a changed name would show.
    while (const dirent *entry = ::readdir(dir))
        entries += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(dir);
    QCOMPARE(entries, 4);
    for (const QByteArray &name : names)
        QCOMPARE(::unlink((root + name).constData()), 0);
    QCOMPARE(::rmdir((root + "/dir\xFF").constData()), 0);
}

// Runs without a graphical display but with an event loop, which qWait and the QTRY checks need.
QTEST_GUILESS_MAIN(TestFinder)
#include "tst_finder.moc"
