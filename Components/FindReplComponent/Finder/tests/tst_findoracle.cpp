// tessel-find against grep and perl on a generated tree of files.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

using Hits = std::map<std::pair<QString, int>, int>; // (path, line) -> count

QString Tool()
{
    return qEnvironmentVariable("TESSEL_BIN_DIR") + "/tessel-find";
}

QByteArray Run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(120000))
        return QByteArray("<timeout>");
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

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
            if (f == 7 && l == 2)
                text += "caf\xe9 foo";
            text += (f % 4 == 1) ? "\r\n" : "\n";
        }
        const QString dir = f < 20 ? QString() : QString("/sub%1/deeper%2").arg(f % 3).arg(f % 2);
        Write(QString("%1%2/file%3.%4").arg(root, dir).arg(f).arg(f % 5 ? "php" : "js"), text);
    }
    Write(root + "/.hidden.php", "foo foo\n");
    Write(root + "/.git/config.php", "foo\n");
    Write(root + "/bin.php", QByteArray("foo\0foo\n", 8));
    QVERIFY(QFile::link("file1.php", root + "/link.php"));
}

Hits ToolHits(const QByteArray &out, int *total, int *files)
{
    Hits hits;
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

int Total(const Hits &hits)
{
    int total = 0;
    for (const auto &h : hits)
        total += h.second;
    return total;
}

QStringList GrepCommon(const QString &root)
{
    // The last matching --include or --exclude wins: the exclusions come last.
    return {"-rno", "-I", "--include=*.php", "--include=*.js", "--exclude-dir=.*", "--exclude=.*", "--", "", root};
}

} // namespace

class TestFindOracle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findAllLikeGrep_data();
    void findAllLikeGrep();
    void replaceAllLikePerl_data();
    void replaceAllLikePerl();
    void manyHitsStayWithinMemory_data();
    void manyHitsStayWithinMemory();
    void regexTooHardForOneFile();

private:
    QTemporaryDir m_tmp;
};

void TestFindOracle::initTestCase()
{
    QVERIFY(QFile::exists(Tool()));
    MakeTree(m_tmp.path() + "/tree");
}

void TestFindOracle::findAllLikeGrep_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("toolFlags");
    QTest::addColumn<QStringList>("grepFlags");
    QTest::newRow("fixed case") << "foo" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("fixed no case") << "foo" << QStringList{} << QStringList{"-F", "-i"};
    QTest::newRow("fixed word") << "foo" << QStringList{"--case", "--word"} << QStringList{"-F", "-w"};
    QTest::newRow("fixed overlapping") << "oo" << QStringList{"--case"} << QStringList{"-F"};
    QTest::newRow("regex") << "fo+\\d" << QStringList{"--case", "--regex"} << QStringList{"-P"};
    QTest::newRow("regex word") << "ba[rz]" << QStringList{"--case", "--regex", "--word"} << QStringList{"-P", "-w"};
    QTest::newRow("regex no case") << "f[o]+" << QStringList{"--regex"} << QStringList{"-P", "-i"};
    QTest::newRow("regex empty matches") << "x*" << QStringList{"--case", "--regex"} << QStringList{"-P"};
}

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
        QVERIFY(!grep.empty());
        QCOMPARE(tool.size(), grep.size());
        for (const auto &h : grep)
            QVERIFY2(tool.count(h.first) && tool.at(h.first) == h.second,
                     qPrintable(QString("%1:%2").arg(h.first.first).arg(h.first.second)));
        QVERIFY(tool == grep);
        QCOMPARE(total, Total(grep));
        QCOMPARE(files, grepFiles);
    }
}

void TestFindOracle::replaceAllLikePerl_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<QStringList>("toolFlags");
    QTest::addColumn<QString>("perl");
    QTest::newRow("fixed") << "foo" << "qux!" << QStringList{"--case"} << "s/foo/qux!/g";
    QTest::newRow("fixed grows") << "o" << "oo" << QStringList{"--case"} << "s/o/oo/g";
    QTest::newRow("regex groups") << "(fo+)(\\d)" << "$2-$1" << QStringList{"--case", "--regex"}
                                  << "s/(fo+)(\\d)/$2-$1/g";
    QTest::newRow("regex look-behind") << "(?<=o)o" << "0" << QStringList{"--case", "--regex"} << "s/(?<=o)o/0/g";
    QTest::newRow("regex word") << "ba[rz]" << "B" << QStringList{"--case", "--regex", "--word"}
                                << "s/(?<!\\w)(?:ba[rz])(?!\\w)/B/g";
}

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
    QVERIFY(files.size() > 50);
    int code = -1;
    Run("perl", QStringList{"-0777", "-pi", "-e", perl} + files, &code);
    QCOMPARE(code, 0);
    Run(Tool(), QStringList{"--find", pattern, "--replace", pattern.isEmpty() ? "" : replace, "--replace-all",
                            "--subfolders", "--folder", mine, "--masks", "*.php;*.js"} + toolFlags, &code);
    QCOMPARE(code, 0);
    const QByteArray diff = Run("diff", {"-r", "--no-dereference", mine, theirs}, &code);
    QCOMPARE(QString::fromUtf8(diff), QString());
    QCOMPARE(code, 0);
}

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
    if (!QFileInfo::exists(root)) {
        QRandomGenerator random(7);
        const char *words[] = {"function", "return", "value", "array", "index", "string", "object", "class",
                               "public", "static", "name", "data", "file", "line", "text", "query"};
        for (int f = 0; f < 2000; ++f) {
            QByteArray text;
            text.reserve(101000);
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
    QVERIFY2(lines.size() > 4, out.right(2000).constData());
    QCOMPARE(lines.size() - 5, listed); // header, summary, stop line, memory, and the empty end
    QVERIFY2(lines.at(lines.size() - 4).startsWith(QByteArray("Total found: ") + QByteArray::number(listed) + "    "),
             lines.at(lines.size() - 4).constData());
    QCOMPARE(lines.at(lines.size() - 3), QByteArray("Search stopped after ") + QByteArray::number(listed) + " hits");
    const QRegularExpression memory("^Peak resident memory: (\\d+) kB    Resident memory: (\\d+) kB$");
    const QRegularExpressionMatch m = memory.match(QString::fromUtf8(lines.at(lines.size() - 2)));
    QVERIFY2(m.hasMatch(), lines.at(lines.size() - 2).constData());
    QVERIFY2(m.captured(1).toLongLong() < 300 * 1024, qPrintable(m.captured(0)));
    QVERIFY(m.captured(2).toLongLong() <= m.captured(1).toLongLong());
}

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
    QCOMPARE(total, 4);
    QVERIFY(out.contains("Total files searched: 3"));
}

QTEST_GUILESS_MAIN(TestFindOracle)
#include "tst_findoracle.moc"
