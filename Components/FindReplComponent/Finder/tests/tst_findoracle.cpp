// tessel-find against grep and perl on a generated tree of files.

#include "ContentTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <set>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Hits = std::map<std::pair<QString, int>, int>; // (path, line) -> count

// The folder comes from TESSEL_BIN_DIR. With the variable unset the path becomes "/tessel-find",
// which initTestCase then looks for before a test runs.
QString Tool()
{
    return qEnvironmentVariable("TESSEL_BIN_DIR") + "/tessel-find";
}

// Starts the program without a shell, so patterns need no quoting, and waits up to two minutes.
// Only standard output comes back; standard error is dropped. A program that cannot be started
// also ends in "<timeout>", because waitForFinished fails for it too. In that case *exitCode keeps
// the value it had before the call.
QByteArray Run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // In the C locale grep and perl work byte by byte: a lone Latin-1 byte does not make a file
    // binary for grep -I, -i folds ASCII letters only, and system messages such as "Permission
    // denied" stay in English.
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(120000))
        return QByteArray("<timeout>");
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

// Creates the parent folders and truncates a file that is already there, so a test can call it
// again to put a file back. The QVERIFY leaves only this helper: the test is marked as failed, but
// its caller goes on.
void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A tree of PHP-like files: LF and CRLF line ends, a BOM, Latin-1 bytes, hidden files and
// folders, a binary file and a link.
void MakeTree(const QString &root)
{
    // The fixed seed makes each call draw the same numbers, so two calls with different roots
    // build identical trees. replaceAllLikePerl depends on that. Adding or moving a draw changes
    // the text of the files after it.
    QRandomGenerator random(24);
    const char *words[] = {"foo", "bar", "foo1", "fooo2", "Foo", "_foo", "baz", "$foo", "food", "barfoo",
                           "echo", "FOO", "x", "foo_bar", "bar-foo", "(foo)"};
    for (int f = 0; f < 60; ++f) {
        QByteArray text;
        if (f == 3)
            text += "\xEF\xBB\xBF";
        const int lines = random.bounded(1, 40);
        for (int l = 0; l < lines; ++l) {
            const int count = random.bounded(0, 9);
            for (int w = 0; w < count; ++w) {
                text += words[random.bounded(int(sizeof words / sizeof *words))];
                text += random.bounded(5) == 0 ? "\t" : " ";
            }
            // A byte that is not valid UTF-8, with a hit after it on the same line. It appears
            // only if file 7 has at least three lines.
            if (f == 7 && l == 2)
                text += "caf\xe9 foo";
            text += (f % 4 == 1) ? "\r\n" : "\n";
        }
        // Files 0 to 19 lie in the root, the others two folders down. File 21, for example,
        // becomes /sub0/deeper1/file21.php, and since 21 % 4 is 1 its lines end in CRLF.
        const QString dir = f < 20 ? QString() : QString("/sub%1/deeper%2").arg(f % 3).arg(f % 2);
        Write(QString("%1%2/file%3.%4").arg(root, dir).arg(f).arg(f % 5 ? "php" : "js"), text);
    }
    // This file and the one in .git hold hits that must not be reported: GrepCommon excludes names
    // that start with a dot, and the tool has to leave them out without being told.
    Write(root + "/.hidden.php", "foo foo\n");
    Write(root + "/.git/config.php", "foo\n");
    // The length is given because the text holds zero bytes: without it the array would end after
    // the first "foo" and the file would be plain text.
    Write(root + "/bin.php", QByteArray("foo\0foo\0\n", 9));
    // The target is relative, so the link stays inside its own tree, and the links of two trees
    // are equal when diff compares them without following them.
    QVERIFY(QFile::link("file1.php", root + "/link.php"));
}

Hits ToolHits(const QByteArray &out, int *total, int *files)
{
    Hits hits;
    // Anchored at the start only, since the text after the colon is free. The path part is greedy:
    // if the text itself held something like "(5):", the match would reach up to that.
    const QRegularExpression hit("^(/.*)\\((\\d+)\\):");
    const QRegularExpression summary("^Total found: (\\d+)    Matching files: (\\d+)    Total files searched: \\d+$");
    for (const QString &line : QString::fromUtf8(out).split('\n')) {
        const auto m = hit.match(line);
        if (m.hasMatch())
            ++hits[{m.captured(1), m.captured(2).toInt()}];
        const auto s = summary.match(line);
        if (s.hasMatch()) {
            *total = s.captured(1).toInt();
            *files = s.captured(2).toInt();
        }
    }
    return hits;
}

// Reads "path:line:match" lines as grep -no prints them. Pieces beyond the third belong to the
// matched text and are ignored, so a colon there does no harm, but a colon in a path would shift
// the fields. *files is the number of distinct paths.
Hits GrepHits(const QByteArray &out, int *files)
{
    Hits hits;
    QSet<QString> paths;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() < 3)
            continue;
        ++hits[{QString::fromUtf8(parts[0]), parts[1].toInt()}];
        paths << QString::fromUtf8(parts[0]);
    }
    *files = paths.size();
    return hits;
}

// The map's size counts places, that is, pairs of path and line. This sum counts the hits, which
// is what the tool's "Total found" stands for.
int Total(const Hits &hits)
{
    int total = 0;
    for (const auto &h : hits)
        total += h.second;
    return total;
}

// The second argument from the end is the place of the pattern; callers overwrite it by that
// position, so nothing may be added after the root. The "--" before it lets a pattern begin with a
// dash.
QStringList GrepCommon(const QString &root)
{
    // The last matching --include or --exclude wins: the exclusions come last.
    return {"-rno", "-I", "--include=*.php", "--include=*.js", "--exclude-dir=.*", "--exclude=.*", "--", "", root};
}

} // namespace

// Qt Test runs initTestCase first, then the slots in the order declared, each once per row of its
// _data slot, and cleanupTestCase last. The tests share one temporary folder but work in separate
// subfolders of it, so that one test's replacements do not reach another's files.
class TestFindOracle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void findAllLikeGrep_data();
    void findAllLikeGrep();
    void replaceAllLikePerl_data();
    void replaceAllLikePerl();
    void manyHitsStayWithinMemory_data();
    void manyHitsStayWithinMemory();
    void regexTooHardForOneFile();
    void timedOutFileIsNamed();
    void encodingsLikeGrep_data();
    void encodingsLikeGrep();
    void binaryAndOddFilesLikeGrepAndPerl();
    void treeOfTwoThousandFilesLikeGrep();
    void unreadableInputIsNamed();

private:
    // Lives as long as the test object. What one data row writes is still there for the next,
    // which lets the costly trees ("large", "encodings") be built once.
    QTemporaryDir m_tmp;
};

// When a check fails here Qt Test skips the test functions, so a missing tool gives one clear
// failure. The tree made here is only read afterwards; the replacing tests make their own.
void TestFindOracle::initTestCase()
{
    QVERIFY(QFile::exists(Tool()));
    MakeTree(m_tmp.path() + "/tree");
}

// Qt cannot remove names that are not UTF-8.
void TestFindOracle::cleanupTestCase()
{
    Run("rm", {"-rf", "--", m_tmp.path()});
}

// Each row pairs the tool's flags with the grep flags that mean the same. The defaults are
// opposite: the tool ignores case unless given --case, while grep needs -i to do so.
void TestFindOracle::findAllLikeGrep_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("toolFlags");
    QTest::addColumn<QStringList>("grepFlags");
    QTest::newRow("fixed case") << "foo" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("fixed no case") << "foo" << QStringList{} << QStringList{"-F", "-i"};
    QTest::newRow("fixed word") << "foo" << QStringList{"--case", "--word"} << QStringList{"-F", "-w"};
    // Hits do not overlap: in "fooo2" the search takes the first two of the three "o" and goes on
    // behind them, where a single "o" is left, so the word counts once.
    QTest::newRow("fixed overlapping") << "oo" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("regex") << "fo+\\d" << QStringList{"--case", "--regex"} << QStringList{"-P"};
    // The underscore is a word character and the dash is not: "bar-foo" holds a hit, "foo_bar" and
    // "barfoo" do not.
    QTest::newRow("regex word") << "ba[rz]" << QStringList{"--case", "--regex", "--word"} << QStringList{"-P", "-w"};
    QTest::newRow("regex no case") << "f[o]+" << QStringList{"--regex"} << QStringList{"-P", "-i"};
    // This expression also matches the empty text at each position. grep -o prints non-empty
    // matches only, so just the "x" words may be listed.
    QTest::newRow("regex empty matches") << "x*" << QStringList{"--case", "--regex"} << QStringList{"-P"};
    // A literal start that may be left out ("o*"), or must be there at least once ("a+").
    QTest::newRow("regex optional start") << "bo*a[rz]" << QStringList{"--case", "--regex"} << QStringList{"-P"};
    QTest::newRow("regex repeated start") << "_?fo+d?" << QStringList{"--case", "--regex"} << QStringList{"-P"};
}

// Runs the same search with one job and with four and wants the same places and counts as grep
// both times, so the result may not depend on how the work is shared out.
void TestFindOracle::findAllLikeGrep()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, toolFlags);
    QFETCH(QStringList, grepFlags);
    const QString root = m_tmp.path() + "/tree";
    for (const char *jobs : {"1", "4"}) {
        const QByteArray out = Run(Tool(), QStringList{"--find", pattern, "--subfolders", "--folder", root, "--masks",
                                                       "*.php;*.js", "--jobs", jobs} + toolFlags);
        int total = -1, files = -1;
        const Hits tool = ToolHits(out, &total, &files);
        QStringList grepArgs = grepFlags + GrepCommon(root);
        grepArgs[grepArgs.size() - 2] = pattern;
        int grepFiles = 0;
        const Hits grep = GrepHits(Run("grep", grepArgs), &grepFiles);
        // Without this, two empty results would agree and the row would prove nothing.
        QVERIFY(!grep.empty());
        // Goes through grep's hits one at a time so that a failure names the path and line. Hits
        // that only the tool has are caught by the comparisons of the whole maps below.
        for (const auto &h : grep)
            QVERIFY2(tool.count(h.first) && tool.at(h.first) == h.second,
                     qPrintable(QString("%1:%2").arg(h.first.first).arg(h.first.second)));
        QCOMPARE(tool.size(), grep.size());
        QVERIFY(tool == grep);
        // The summary is checked on its own: its two figures must agree with the hits listed and
        // with the number of distinct files that have one.
        QCOMPARE(total, Total(grep));
        QCOMPARE(files, grepFiles);
    }
}

// The last column is the whole perl substitution that has to give the same bytes as the tool's
// pattern, replacement and flags together.
void TestFindOracle::replaceAllLikePerl_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<QStringList>("toolFlags");
    QTest::addColumn<QString>("perl");
    QTest::newRow("fixed") << "foo" << "qux!" << QStringList{"--case"} << "s/foo/qux!/g";
    // The replacement contains the pattern, so replaced text must not be searched again: "foo"
    // becomes "foooo" and no more.
    QTest::newRow("fixed grows") << "o" << "oo" << QStringList{"--case"} << "s/o/oo/g";
    // The groups change places: "fooo2" becomes "2-fooo".
    QTest::newRow("regex groups") << "(fo+)(\\d)" << "$2-$1" << QStringList{"--case", "--regex"}
                                  << "s/(fo+)(\\d)/$2-$1/g";
    // The look-behind must see the original text, not what has been replaced so far. "fooo2"
    // becomes "fo002": the third "o" still counts as standing behind an "o", though that one is
    // now a "0".
    QTest::newRow("regex look-behind") << "(?<=o)o" << "0" << QStringList{"--case", "--regex"} << "s/(?<=o)o/0/g";
    // The look-arounds spell out what --word means for a regular expression: no word character on
    // either side. "bar-foo" becomes "B-foo", and "foo_bar" stays.
    QTest::newRow("regex word") << "ba[rz]" << "B" << QStringList{"--case", "--regex", "--word"}
                                << "s/(?<!\\w)(?:ba[rz])(?!\\w)/B/g";
}

// Builds the same tree twice, lets the tool replace in one and perl in the other, and compares the
// two folders byte by byte.
void TestFindOracle::replaceAllLikePerl()
{
    QFETCH(QString, pattern);
    QFETCH(QString, replace);
    QFETCH(QStringList, toolFlags);
    QFETCH(QString, perl);
    const QString mine = m_tmp.path() + "/mine-" + QTest::currentDataTag();
    const QString theirs = m_tmp.path() + "/theirs-" + QTest::currentDataTag();
    MakeTree(mine);
    MakeTree(theirs);
    // perl takes the files grep takes as text, as the search does.
    QStringList grepArgs = QStringList{"-l"} + GrepCommon(theirs);
    grepArgs[grepArgs.size() - 2] = "";
    QStringList files = QString::fromUtf8(Run("grep", grepArgs)).split('\n', Qt::SkipEmptyParts);
    // The tree has 60 generated files. A short list would mean that grep failed, and perl would
    // then be given too little to do.
    QVERIFY(files.size() > 50);
    int code = -1;
    // With -0777 perl reads each file as one piece, so line ends pass through unchanged and the
    // expression sees the whole text, and -i writes the result back in place.
    Run("perl", QStringList{"-0777", "-pi", "-e", perl} + files, &code);
    QCOMPARE(code, 0);
    Run(Tool(), QStringList{"--find", pattern, "--replace", pattern.isEmpty() ? "" : replace, "--replace-all",
                            "--subfolders", "--folder", mine, "--masks", "*.php;*.js"} + toolFlags, &code);
    QCOMPARE(code, 0);
    // diff walks the full folders, including the hidden files, the binary file and the link.
    // Neither side may have touched those, so this also checks that the tool left them alone.
    const QByteArray diff = Run("diff", {"-r", "--no-dereference", mine, theirs}, &code);
    // The output is compared before the exit code so that a failure shows the differences. The
    // code then catches a diff that failed without printing any.
    QCOMPARE(QString::fromUtf8(diff), QString());
    QCOMPARE(code, 0);
}

// The first row passes no --max-hits and so pins the tool's own default of 100000; the second
// raises the limit tenfold under the same memory bound.
void TestFindOracle::manyHitsStayWithinMemory_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("listed");
    QTest::newRow("the default limit") << QString() << 100000;
    QTest::newRow("a million hits") << "1000000" << 1000000;
}

void TestFindOracle::manyHitsStayWithinMemory()
{
    QFETCH(QString, limit);
    QFETCH(int, listed);
    // 200 MB of text in 2,000 files, an "e" in every few bytes: some 16 million hits.
    const QString root = m_tmp.path() + "/large";
    // The first row writes the tree and the second finds it there. Nothing in this test changes
    // it.
    if (!QFileInfo::exists(root)) {
        QRandomGenerator random(7);
        const char *words[] = {"function", "return", "value", "array", "index", "string", "object", "class",
                               "public", "static", "name", "data", "file", "line", "text", "query"};
        for (int f = 0; f < 2000; ++f) {
            QByteArray text;
            text.reserve(101000);
            // Whole lines of twelve words are added until the text has 100000 bytes, so a file
            // ends a little above that size; the reserve leaves room for the last line.
            while (text.size() < 100000) {
                for (int w = 0; w < 12; ++w) {
                    text += words[random.bounded(int(sizeof words / sizeof *words))];
                    text += ' ';
                }
                text += ";\n";
            }
            Write(QString("%1/d%2/f%3.php").arg(root).arg(f / 100).arg(f), text);
        }
    }
    QStringList args{"--find", "e", "--case", "--subfolders", "--folder", root, "--stats"};
    if (!limit.isEmpty())
        args << "--max-hits" << limit;
    const QByteArray out = Run(Tool(), args);
    const QList<QByteArray> lines = out.split('\n');
    // The checks below index up to four places from the end, so the output must have at least that
    // many lines. On failure its tail is shown.
    QVERIFY2(lines.size() > 4, out.right(2000).constData());
    QCOMPARE(lines.size() - 5, listed); // header, summary, stop line, memory, and the empty end
    // The spaces after the number are part of the check: without them "100000" would also match
    // the start of "1000000".
    QVERIFY2(lines.at(lines.size() - 4).startsWith(QByteArray("Total found: ") + QByteArray::number(listed) + "    "),
             lines.at(lines.size() - 4).constData());
    QCOMPARE(lines.at(lines.size() - 3), QByteArray("Search stopped after ") + QByteArray::number(listed) + " hits");
    const QRegularExpression memory("^Peak resident memory: (\\d+) kB    Resident memory: (\\d+) kB$");
    const QRegularExpressionMatch m = memory.match(QString::fromUtf8(lines.at(lines.size() - 2)));
    QVERIFY2(m.hasMatch(), lines.at(lines.size() - 2).constData());
    // The address sanitizer's shadow memory and its quarantine of freed blocks (256 MB)
    // are no measure of the finder's.
    if (qEnvironmentVariableIsEmpty("TESSEL_SANITIZE"))
        QVERIFY2(m.captured(1).toLongLong() < 300 * 1024, qPrintable(m.captured(0)));
    // The peak can never lie below the present use, so this catches the two figures being swapped.
    QVERIFY(m.captured(2).toLongLong() <= m.captured(1).toLongLong());
}

// Nested repeats such as (a+)+ can split a run of "a" in a huge number of ways, and the 30000 in
// b.txt are followed by no "b", so a backtracking engine tries them until it gives up. The search
// as a whole must still succeed with exit code 0.
void TestFindOracle::regexTooHardForOneFile()
{
    const QString root = m_tmp.path() + "/backtracking";
    Write(root + "/a.txt", "ab one\nxx ab\n");
    Write(root + "/b.txt", "ab before\n" + QByteArray(30000, 'a') + "\nab after\n");
    Write(root + "/c.txt", "nothing\nthen ab\n");
    const QString pattern = "(a+)+b";
    int code = -1;
    const QByteArray out = Run(Tool(), {"--find", pattern, "--regex", "--case", "--folder", root}, &code);
    QCOMPARE(code, 0);
    // The file the engine gives up on ends with its line; the others are searched as grep
    // (whose extended expressions never backtrack) searches them.
    const QList<QByteArray> lines = out.split('\n');
    int failures = 0;
    for (const QByteArray &line : lines) {
        if (line.startsWith("Regular expression failed in ")) {
            ++failures;
            QVERIFY2(line.startsWith(QFile::encodeName("Regular expression failed in " + root + "/b.txt: ")), line.constData());
        }
    }
    QCOMPARE(failures, 1);
    int total = -1, files = -1;
    Hits tool = ToolHits(out, &total, &files);
    int grepFiles = 0;
    Hits grep = GrepHits(Run("grep", {"-rnoE", pattern, root + "/a.txt", root + "/c.txt"}), &grepFiles);
    QCOMPARE(grep.size(), size_t(3));
    // Of b.txt only what came before the failure is listed.
    QCOMPARE(tool.erase({root + "/b.txt", 1}), size_t(1));
    QVERIFY(tool == grep);
    // Two hits in a.txt, one in c.txt and the one in b.txt before the failure. The file that
    // failed still counts as searched.
    QCOMPARE(total, 4);
    QVERIFY(out.contains("Total files searched: 3"));
}

// A file whose regular-expression search runs past the time limit gets a line naming it,
// and the others are searched.
void TestFindOracle::timedOutFileIsNamed()
{
    const QString root = m_tmp.path() + "/slow";
    Write(root + "/a.txt", "aab one\n");
    Write(root + "/b.txt", "aab before\n" + QByteArray(50000, 'a') + "\n");
    Write(root + "/c.txt", "then aab\n");
    int code = -1;
    // The back-reference needs at least two "a" before the "b", so "aab" is the shortest hit. In
    // the long run of b.txt each length of the group is tried from each start, in vain, which
    // takes far longer than 200 ms.
    const QByteArray out = Run(Tool(), {"--find", "(a+)\\1+b", "--regex", "--case", "--folder", root, "--time-limit",
                                        "200"}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(out.contains("\nRegular expression failed in " + QFile::encodeName(root)
                          + "/b.txt: The regular expression ran past its time limit of 200 ms\n"),
             out.constData());
    int total = -1, files = -1;
    const Hits tool = ToolHits(out, &total, &files);
    QCOMPARE(tool, Hits({{{root + "/a.txt", 1}, 1}, {{root + "/b.txt", 1}, 1}, {{root + "/c.txt", 1}, 1}}));
    QVERIFY(out.contains("Total files searched: 3"));
}

namespace {

using ByteHits = std::map<std::pair<QByteArray, int>, int>; // (path bytes, line) -> count

// Hit lines "path(line):text" of the tool and "path:line:text" of grep -o, by their bytes.
ByteHits ToolByteHits(const QByteArray &out, const QByteArray &root)
{
    ByteHits hits;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.startsWith(root + "/"))
            continue;
        const int open = line.indexOf("(", root.size());
        const int close = line.indexOf("):", open);
        if (open < 0 || close < 0)
            continue;
        ++hits[{line.left(open), line.mid(open + 1, close - open - 1).toInt()}];
    }
    return hits;
}

ByteHits GrepByteHits(const QByteArray &out)
{
    ByteHits hits;
    for (const QByteArray &line : out.split('\n')) {
        const int first = line.indexOf(':');
        const int second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0)
            continue;
        ++hits[{line.left(first), line.mid(first + 1, second - first - 1).toInt()}];
    }
    return hits;
}

// Opens the file by the bytes of its path, which may not be expressible as a QString.
// AutoCloseHandle hands the descriptor to the QFile, which closes it on return. A failure yields a
// text that no expected content equals.
QByteArray ReadRaw(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Passes the bytes through iconv. Callers take an empty result for non-empty input as a failed
// conversion.
QByteArray Convert(const QByteArray &bytes, const QByteArray &from, const QByteArray &to)
{
    return ContentTable::Run("iconv", {"-f", QString::fromLatin1(from), "-t", QString::fromLatin1(to)}, bytes);
}

// The same substitution as perl -pi does on files, but on bytes in memory: -p prints the result
// instead of writing it back.
QByteArray Perl(const QByteArray &bytes, const QString &expression)
{
    return ContentTable::Run("perl", {"-0777", "-pe", expression}, bytes);
}

} // namespace

// The patterns are given in UTF-8, whatever encoding the searched file has. The tool has to find
// them as characters, not as bytes that happen to lie inside other characters.
void TestFindOracle::encodingsLikeGrep_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("toolFlags");
    QTest::addColumn<QStringList>("grepFlags");
    // Bytes that stand inside multi-byte characters of some encodings: digits (GB18030's
    // four-byte forms), "\\" and "@" (Shift_JIS trail bytes), letters.
    QTest::newRow("digit") << "0" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("backslash") << "\\" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("at") << "@" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("letters") << "ab" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("no case") << "AB" << QStringList{} << QStringList{"-F", "-i"};
    // A letter beyond ASCII counts as a word character too: in "a12 12я" neither "12" is a hit.
    QTest::newRow("word") << "12" << QStringList{"--case", "--word"} << QStringList{"-F", "-w"};
    // The dot must take one whole character, however many bytes it has in the file: "a.b", "aЖb",
    // "a가b" and "a中b" are hits alike.
    QTest::newRow("letters next to them") << "a.b" << QStringList{"--case", "--regex"} << QStringList{"-P"};
    QTest::newRow("digits regex") << "[0-9]+" << QStringList{"--case", "--regex"} << QStringList{"-P"};
    QTest::newRow("backslash regex") << "\\\\@?" << QStringList{"--case", "--regex"} << QStringList{"-P"};
    // Fixed texts beyond ASCII, each next to bytes of other characters in some encoding.
    QTest::newRow("fixed Cyrillic") << "\xD0\x96\x30" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("fixed kanji") << "\xE8\xA1\xA8" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("fixed hangul") << "\xEA\xB0\x80\x61" << QStringList{"--case"}
                                  << QStringList{"-F"};
    QTest::newRow("fixed sharp s") << "\xC3\x9F" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("fixed beyond the basic plane")
        << "\xF0\x9F\x98\x80" << QStringList{"--case"} << QStringList{"-F"};
    // Fixed texts searched in the files' own bytes: a Cyrillic word in windows-1251, a letter
    // that is also the trail byte of "ヂ" (Shift_JIS 0x83 0x61) and of "恆" (GB18030 0x91 0x61),
    // characters of two and four bytes side by side.
    QTest::newRow("fixed Cyrillic word") << "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"
                                         << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("letter that is a trail byte")
        << "a" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("letters after a trail byte")
        << "bab" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("fixed kana and kanji")
        << "\xE3\x82\xBD\xE8\xA1\xA8" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("fixed hangul word")
        << "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("fixed Han and four bytes")
        << "\xE6\x96\x87\xC3\x9F" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("fixed, no case")
        << "\xD0\xB6\xD0\xB6" << QStringList{} << QStringList{"-F", "-i"};
    QTest::newRow("beyond ASCII") << "\xD0\x96\x30|\xE8\xA1\xA8|\xEA\xB0\x80|\xC3\x9F|\xF0\x9F\x98\x80\\d"
                                  << QStringList{"--case", "--regex"} << QStringList{"-P"};
}

// Texts in UTF-8, UTF-16 (with and without a mark), windows-1251, Shift_JIS, ISO-2022-JP
// (seven-bit bytes: ASCII to a reader that does not see its escapes), EUC-KR and GB18030,
// the hits next to and among multi-byte characters: the hits of grep on their UTF-8 copies.
void TestFindOracle::encodingsLikeGrep()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, toolFlags);
    QFETCH(QStringList, grepFlags);
    const QString root = m_tmp.path() + "/encodings";
    // One text and the encodings it is written in; each becomes a file named after both, such as
    // russian-UTF-16LE.txt.
    struct SText
    {
        const char *name;
        QByteArray utf8;
        std::vector<QByteArray> encodings;
    };
    const QByteArray russian = "Съешь же ещё этих мягких французских булок, да выпей чаю.\n"
                               "привет0мир ab\\@ 12 Ж0Ж aЖb a.b\n"
                               "\\Ж@ab жж12 a12 12я ЖAB Привет, привет\n";
    const QByteArray japanese
        = "いろはにほへと ちりぬるを わかよたれそ つねならむ 日本語の文章です。\n"
          "ソ表ァ0\\@ab 12 カタカナ aソb a.b\n"
          "表\\示@ ソ12 予約 ソ\\ AB ヂbab\n";
    const QByteArray korean = "다람쥐 헌 쳇바퀴에 타고파. 한국어 문장입니다.\n"
                              "한국어0ab\\@ 12 가a가b a.b\n"
                              "한\\@ab 한12 가0 AB\n";
    const QByteArray chinese = "我能吞下玻璃而不伤身体。这是中文的句子。\n"
                               "中文ß0ab\\@ 12 a中b a.b øø0\n"
                               "ß12 ø\\@ 文0 AB 😀12 a😀😀 😀 恆bab\n";
    // Code with Cyrillic in its comments and strings: most of its hit lines are ASCII, in a
    // file whose encoding only the Cyrillic lines tell.
    const QByteArray code = "<?php\n// Привет, мир: Жж\nfunction ab12() { return 'a.b'; }\n"
                            "$x = 'Ж0 ж ЖЖ привет';\n$AB = bab(12) . \"\\\\@\";\n";
    const std::vector<SText> texts = {
        {"russian", russian, {"UTF-8", "UTF-16LE", "UTF-16BE", "windows-1251"}},
        {"code", code, {"windows-1251", "KOI8-R"}},
        {"japanese", japanese, {"UTF-8", "UTF-16LE", "SHIFT_JIS", "ISO-2022-JP"}},
        {"korean", korean, {"UTF-8", "UTF-16BE", "EUC-KR"}},
        {"chinese", chinese, {"UTF-8", "GB18030"}},
    };
    std::map<QByteArray, QByteArray> utf8Copies; // path -> the text in UTF-8
    // Only the first row writes the files. The map of copies is filled again for each row below,
    // so the names put together there must be the same as here.
    if (!QFileInfo::exists(root)) {
        for (const SText &text : texts) {
            for (const QByteArray &encoding : text.encodings) {
                QByteArray bytes = encoding == "UTF-8" ? text.utf8 : Convert(text.utf8, "UTF-8", encoding);
                // A text with a character the target encoding lacks makes iconv fail; this check
                // stops the test when nothing came out.
                QVERIFY2(!bytes.isEmpty(), encoding.constData());
                Write(QString("%1/%2-%3.txt").arg(root, text.name, QString::fromLatin1(encoding)), bytes);
                // The wide forms once more, with their mark.
                if (encoding.startsWith("UTF-16"))
                    Write(QString("%1/%2-%3-mark.txt").arg(root, text.name, QString::fromLatin1(encoding)),
                          (encoding.endsWith("LE") ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + bytes);
            }
        }
    }
    for (const SText &text : texts) {
        for (const QByteArray &encoding : text.encodings) {
            // Each file, whatever its encoding, is expected to have the hits of the UTF-8 text it
            // was made from. Line numbers carry over because converting keeps the line breaks.
            utf8Copies[QFile::encodeName(QString("%1/%2-%3.txt").arg(root, text.name, QString::fromLatin1(encoding)))] =
                text.utf8;
            if (encoding.startsWith("UTF-16"))
                utf8Copies[QFile::encodeName(
                    QString("%1/%2-%3-mark.txt").arg(root, text.name, QString::fromLatin1(encoding)))] = text.utf8;
        }
    }
    // Turns a spelled-out "\x41" in a pattern into the byte it names, by way of percent decoding.
    // The rows above hold their bytes already and pass unchanged; a row with a percent sign
    // followed by hex digits would be altered too.
    const QString wide = QString::fromUtf8(QByteArray::fromPercentEncoding(pattern.toUtf8().replace("\\x", "%")));
    // Characters beyond ASCII stand in the pattern as themselves, for both.
    const QString &toolPattern = wide;
    for (const char *jobs : {"1", "4"}) {
        const QByteArray out = Run(Tool(), QStringList{"--find", toolPattern, "--folder", root, "--jobs", jobs} + toolFlags);
        const ByteHits tool = ToolByteHits(out, QFile::encodeName(root));
        ByteHits expected;
        for (const auto &copy : utf8Copies) {
            QProcess grep;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Unlike Run, this needs a UTF-8 locale: -i, -w and the dot have to work on characters
            // here, not on bytes.
            env.insert("LC_ALL", "C.UTF-8");
            grep.setProcessEnvironment(env);
            grep.start("grep", grepFlags + QStringList{"-H", "--label=x", "-no", "--", wide});
            QVERIFY(grep.waitForStarted());
            grep.write(copy.second);
            // grep reads the text from standard input and finishes only when that is closed.
            grep.closeWriteChannel();
            QVERIFY(grep.waitForFinished());
            // The label "x" stands where the path would be, so the real path of the encoded file
            // is put in its place.
            for (const auto &hit : GrepByteHits(grep.readAllStandardOutput()))
                expected[{copy.first, hit.first.second}] = hit.second;
        }
        QVERIFY(!expected.empty());
        for (const auto &hit : expected)
            QVERIFY2(tool.count(hit.first) && tool.at(hit.first) == hit.second,
                     qPrintable(hit.first.first + ":" + QByteArray::number(hit.first.second) + "\n" + out));
        for (const auto &hit : tool)
            QVERIFY2(expected.count(hit.first), qPrintable(hit.first.first + ":" + QByteArray::number(hit.first.second)));
        // 19 files: 15 text and encoding pairs, and four more UTF-16 files with a mark. Files
        // without a hit count as well.
        QVERIFY(out.contains("Total files searched: " + QByteArray::number(int(utf8Copies.size()))));
    }
}

// Every binary stays byte for byte as it was; every odd text is searched and replaced as grep
// and perl do on its text (through iconv for the wide forms, which they read as bytes).
void TestFindOracle::binaryAndOddFilesLikeGrepAndPerl()
{
    const QString root = m_tmp.path() + "/table";
    QDir().mkpath(root);
    const std::vector<ContentTable::SFile> binaries = ContentTable::Binaries(m_tmp.path());
    const std::vector<ContentTable::SFile> texts = ContentTable::OddTexts();
    for (const auto *table : {&binaries, &texts}) {
        for (const ContentTable::SFile &file : *table) {
            // A binary without the word would prove nothing, as the tool could search it and still
            // list no hit.
            QVERIFY2(!file.binary || file.bytes.contains("needle"), qPrintable(file.name));
            Write(root + "/" + file.name, file.bytes);
        }
    }
    const QByteArray rootBytes = QFile::encodeName(root);
    for (const QStringList &flags : {QStringList{"--case"}, QStringList{}, QStringList{"--case", "--regex"}}) {
        const QByteArray out = Run(Tool(), QStringList{"--find", "needle", "--folder", root} + flags);
        const ByteHits tool = ToolByteHits(out, rootBytes);
        ByteHits expected;
        // Only the texts add to the expected hits. A hit in a binary would therefore make the
        // sizes differ below.
        for (const ContentTable::SFile &file : texts) {
            const QByteArray path = rootBytes + "/" + file.name.toUtf8();
            // The word is plain ASCII in these two encodings, so grep can take the bytes as they
            // are. For the others the mark is cut off first and the rest goes through iconv.
            const QByteArray utf8 = file.codec == "UTF-8" || file.codec == "windows-1252"
                                        ? file.bytes
                                        : Convert(file.bytes.mid(file.bom.size()), file.codec, "UTF-8");
            QVERIFY2(file.bytes.isEmpty() || !utf8.isEmpty(), qPrintable(file.name));
            // grep -a: the one zero byte does not hide the text from it.
            const QStringList grep{"-a", "-H", "--label=x", "-no", "needle"};
            for (const auto &hit : GrepByteHits(ContentTable::Run("grep", grep, utf8)))
                expected[{path, hit.first.second}] = hit.second;
        }
        for (const auto &hit : expected)
            QVERIFY2(tool.count(hit.first) && tool.at(hit.first) == hit.second,
                     qPrintable(hit.first.first + ":" + QByteArray::number(hit.first.second) + "\n" + out));
        QCOMPARE(tool.size(), expected.size());
        // The figure and the two archive names are written out here, so a change to the table of
        // binaries may have to be carried over.
        QVERIFY2(out.contains("\nBinary files skipped: 7\n"), out.constData());
        QVERIFY(out.contains("Archive not searched: " + rootBytes + "/bundle.zip\n"));
        QVERIFY(out.contains("Archive not searched: " + rootBytes + "/notes.txt.gz\n"));
    }

    int code = -1;
    Run(Tool(), {"--find", "needle", "--replace", "pin", "--replace-all", "--case", "--folder", root}, &code);
    QCOMPARE(code, 0);
    for (const ContentTable::SFile &file : binaries) {
        const QString copy = m_tmp.path() + "/original-" + file.name;
        Write(copy, file.bytes);
        // cmp returns 0 only for identical files. The copy is written from the bytes in memory, so
        // it shows the state before the replacement.
        Run("cmp", {copy, root + "/" + file.name}, &code);
        QVERIFY2(code == 0, qPrintable(file.name));
    }
    for (const ContentTable::SFile &file : texts) {
        QByteArray expected;
        if (file.codec == "UTF-8" || file.codec == "windows-1252") {
            expected = Perl(file.bytes, "s/needle/pin/g");
        } else {
            // The way there and back: cut off the mark, convert to UTF-8, replace, convert back
            // and put the mark in front again. The tool must likewise keep both the encoding and
            // the mark.
            const QByteArray utf8 = Convert(file.bytes.mid(file.bom.size()), file.codec, "UTF-8");
            expected = file.bom + Convert(Perl(utf8, "s/needle/pin/g"), "UTF-8", file.codec);
        }
        // Makes sure that each text that is not empty really holds the word; otherwise a tool that
        // wrote nothing would pass.
        QVERIFY2(file.bytes.isEmpty() || expected != file.bytes, qPrintable(file.name));
        QVERIFY2(ReadRaw(QFile::encodeName(root + "/" + file.name)) == expected, qPrintable(file.name));
    }
}

// A generated tree of text files, the binary files and names that are not UTF-8: the places
// of the hits are grep's, binary files left out as grep -I leaves them out.
void TestFindOracle::treeOfTwoThousandFilesLikeGrep()
{
    const QByteArray root = QFile::encodeName(m_tmp.path()) + "/big";
    QVERIFY(::mkdir(root.constData(), 0755) == 0);
    const QList<QByteArray> folders{"", "/site", "/site/img", "/dir\xFF", "/dir\xFF/caf\xE9", "/lib/deep/er"};
    for (const QByteArray &folder : folders) {
        // Each part of the path by its bytes.
        for (int slash = folder.indexOf('/', 1); folder.size() > 1; slash = folder.indexOf('/', slash + 1)) {
            const QByteArray part = root + (slash < 0 ? folder : folder.left(slash));
            QVERIFY(::mkdir(part.constData(), 0755) == 0 || errno == EEXIST);
            if (slash < 0)
                break;
        }
    }
    QRandomGenerator random(56);
    // One literal is split in two because a hex escape takes in as many hex digits as follow:
    // joined, the "ed" of "edle" would become part of it.
    const char *words[] = {"needle", "need", "le", "eedle", "haystack", "caf\xE9", "\xC3\xA9t\xC3\xA9", "needles",
                           "NEEDLE", "x", "\t", "n\xE9" "edle", "$needle", "(needle)"};
    int binaries = 0;
    const std::vector<ContentTable::SFile> table = ContentTable::Binaries(m_tmp.path());
    for (int f = 0; f < 2000; ++f) {
        // The files go round the six folders in turn. Each name contains the number f, so no two
        // files collide even when their first parts are the same.
        const QByteArray folder = folders[f % folders.size()];
        QByteArray name = "/file" + QByteArray::number(f);
        if (f % 9 == 4)
            name = "/caf\xE9" + QByteArray::number(f);
        else if (f % 13 == 6)
            name = "/\xFF\xFE" + QByteArray::number(f);
        QByteArray bytes;
        // One file in twenty is a binary, 100 in total, and f / 20 steps through the table so that
        // its entries take turns. File 7 gets the first entry, file 27 the second if there is one.
        if (f % 20 == 7) {
            const ContentTable::SFile &binary = table[size_t(f / 20) % table.size()];
            bytes = binary.bytes;
            // The binary keeps its own extension, the part after the last dot, in case the kind of
            // file is told by its name.
            name += "." + binary.name.section('.', -1).toUtf8();
            ++binaries;
        } else {
            const int lines = random.bounded(0, 30);
            for (int l = 0; l < lines; ++l) {
                const int count = random.bounded(0, 8);
                for (int w = 0; w < count; ++w) {
                    bytes += words[random.bounded(int(sizeof words / sizeof *words))];
                    bytes += ' ';
                }
                bytes += f % 5 == 1 ? "\r\n" : "\n";
            }
            name += f % 3 ? ".php" : ".txt";
        }
        QVERIFY(ContentTable::WriteRaw(root + folder + name, bytes));
    }
    QVERIFY(binaries >= 100);
    for (const QStringList &flags : {QStringList{"--case"}, QStringList{}, QStringList{"--case", "--regex"}}) {
        // For the words used here "ne+dle" finds the same places as the fixed text, but the search
        // goes through the regular-expression path.
        const QString pattern = flags.contains("--regex") ? "ne+dle" : "needle";
        QStringList toolArgs{"--find", pattern, "--subfolders", "--folder", QFile::decodeName(root)};
        // The root's own name is UTF-8; the tool takes it as text.
        const QByteArray out = Run(Tool(), toolArgs + flags);
        const ByteHits tool = ToolByteHits(out, root);
        QStringList grepArgs{"-rnoI", flags.contains("--regex") ? "-P" : "-F"};
        if (!flags.contains("--case"))
            grepArgs << "-i";
        grepArgs << "--" << pattern << QFile::decodeName(root);
        const ByteHits grep = GrepByteHits(Run("grep", grepArgs));
        QVERIFY(grep.size() > 1000);
        std::set<QByteArray> grepFiles;
        for (const auto &hit : grep) {
            grepFiles.insert(hit.first.first);
            QVERIFY2(tool.count(hit.first) && tool.at(hit.first) == hit.second,
                     (hit.first.first + ":" + QByteArray::number(hit.first.second)).constData());
        }
        QCOMPARE(tool.size(), grep.size());
        QVERIFY2(out.contains("\nBinary files skipped: " + QByteArray::number(binaries) + "\n"), out.right(400).constData());
        // Binary files are skipped but still counted as searched, so the total is the full 2000.
        QVERIFY2(out.contains("Matching files: " + QByteArray::number(int(grepFiles.size())) + "    Total files searched: 2000\n"),
                 out.right(400).constData());
    }
}

// Unreadable files and folders are named, one line each, and nothing is written. Root reads
// everything: the tool then runs as nobody.
void TestFindOracle::unreadableInputIsNamed()
{
    const QString root = m_tmp.path() + "/locked";
    Write(root + "/a.php", "needle\n");
    Write(root + "/secret.php", "needle\n");
    Write(root + "/closed/b.php", "needle\n");
    // QTemporaryDir makes its folder for the owner alone. Another user must be able to pass
    // through it to reach the files.
    QVERIFY(::chmod(QFile::encodeName(m_tmp.path()).constData(), 0755) == 0);
    // The tool may run as another user, who needs the right to create files here when a.php is
    // saved.
    QVERIFY(::chmod(QFile::encodeName(root).constData(), 0777) == 0);
    QVERIFY(::chmod(QFile::encodeName(root + "/a.php").constData(), 0666) == 0);
    QVERIFY(::chmod(QFile::encodeName(root + "/secret.php").constData(), 0200) == 0);
    // Write and pass, but not read: the folder can be entered but not listed, so b.php inside is
    // never found by the search.
    QVERIFY(::chmod(QFile::encodeName(root + "/closed").constData(), 0300) == 0);
    QStringList prefix;
    QString program = Tool();
    if (geteuid() == 0) {
        // The other user has a data folder of its own, where a save that writes in place
        // keeps its copy of the old bytes.
        const QString data = m_tmp.path() + "/nobody-data";
        QVERIFY(QDir().mkpath(data));
        QVERIFY(::chmod(QFile::encodeName(data).constData(), 0777) == 0);
        // setpriv drops the user, the group and the extra groups, then env sets the data folder
        // and starts the tool. The tool's own arguments are appended, so Tool() must stay last.
        prefix = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "env", "XDG_DATA_HOME=" + data, Tool()};
        program = "setpriv";
    }
    for (const QStringList &flags : {QStringList{"--case"}, QStringList{}}) {
        // The line break put in front lets each check ask for a whole line, "\n...\n", even when
        // that line is the first of the output.
        const QByteArray out = QByteArray("\n") + Run(program, prefix + QStringList{"--find", "needle", "--subfolders", "--folder", root} + flags);
        QVERIFY2(out.contains("\nCannot read folder: " + QFile::encodeName(root) + "/closed: Permission denied\n"), out.constData());
        QVERIFY2(out.contains("\nCannot read file: " + QFile::encodeName(root) + "/secret.php (Permission denied)\n"), out.constData());
        QVERIFY2(out.contains("\n" + QFile::encodeName(root) + "/a.php(1):needle\n"), out.constData());
        // The unreadable secret.php counts as searched; b.php does not, as its folder could not be
        // listed.
        QVERIFY2(out.contains("Total found: 1    Matching files: 1    Total files searched: 2\n"), out.constData());
        int code = -1;
        const QByteArray replaced = QByteArray("\n") + Run(program, prefix + QStringList{"--find", "needle", "--replace", "pin", "--replace-all",
                                                                                   "--subfolders", "--folder", root} + flags, &code);
        // Input that cannot be read is reported by name but does not turn the exit code into a
        // failure.
        QCOMPARE(code, 0);
        QVERIFY2(replaced.contains("\nCannot read folder: " + QFile::encodeName(root) + "/closed: Permission denied\n"), replaced.constData());
        QVERIFY2(replaced.contains("\nCannot read file: " + QFile::encodeName(root) + "/secret.php (Permission denied)\n"),
                 replaced.constData());
        QCOMPARE(ReadRaw(QFile::encodeName(root + "/a.php")), QByteArray("pin\n"));
        // Puts the word back, so that the second set of flags has something to find and replace.
        Write(root + "/a.php", "needle\n");
    }
    // Gives the owner the right to list the folder again, which the rm in cleanupTestCase needs
    // when the test does not run as root.
    QVERIFY(::chmod(QFile::encodeName(root + "/closed").constData(), 0700) == 0);
    QCOMPARE(ReadRaw(QFile::encodeName(root + "/closed/b.php")), QByteArray("needle\n"));
    QCOMPARE(ReadRaw(QFile::encodeName(root + "/secret.php")), QByteArray("needle\n"));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFindOracle)
#include "tst_findoracle.moc"
