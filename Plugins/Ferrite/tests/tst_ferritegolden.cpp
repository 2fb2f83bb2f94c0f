// Go text through the command-line driver (the plug-in loaded as the program loads it,
// the files parsed as the program parses them): the regions it prints for each case,
// written as "text=Kind" (the region's text, "⏎" for a line end; the kind's name after
// "Ferrite:Ferrite "), and the damaged inputs that must give sound regions.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "DamagedGo.h"

namespace {

// One region line as the driver prints it, "startLine:startColumn-endLine:endColumn kind". Lines
// and columns count from zero, and the end column is the first one past the region.
struct SRegionLine
{
    int startLine, startColumn, endLine, endColumn;
    QString kind;
};

// What the driver printed for one input file. The -2 in errors stays when no "E " line follows the
// file's "F " line, so a missing count can't pass for the 0 that the tests demand.
struct SFileRegions
{
    QString path;
    QVector<SRegionLine> regions;
    int errors = -2;
};

// With TESSEL_BIN_DIR unset this becomes "/tessel-regions", which initTestCase then looks for
// before a test runs.
QString Driver()
{
    return qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/tessel-regions");
}

QString Plugin()
{
    return qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libFerrite.so");
}

// Runs the driver over the files; its output read back per file.
QByteArray RunDriverRaw(const QStringList &arguments)
{
    QProcess driver;
    driver.start(Driver(), QStringList{QStringLiteral("--plugin"), Plugin()} + arguments);
    // A failed start, a run of over four minutes, a crash and a non-zero exit code all give an
    // empty array. Two failed runs would therefore compare equal, so a caller must first check
    // that there is output.
    if (!driver.waitForFinished(240000) || driver.exitStatus() != QProcess::NormalExit || driver.exitCode() != 0)
        return QByteArray();
    return driver.readAllStandardOutput();
}

// Parses the driver's output into one entry per file. A failed run or an unreadable region line
// gives an empty list, which the callers notice through their check of the size.
QVector<SFileRegions> RunDriver(const QStringList &files)
{
    QProcess driver;
    driver.start(Driver(), QStringList{QStringLiteral("--plugin"), Plugin()} + files);
    if (!driver.waitForFinished(240000) || driver.exitStatus() != QProcess::NormalExit || driver.exitCode() != 0) {
        qWarning() << driver.readAllStandardError();
        return {};
    }
    QVector<SFileRegions> out;
    const QStringList lines = QString::fromUtf8(driver.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The kind is everything after the first blank, so names with blanks survive: "0:5-0:6
    // Ferrite:Ferrite Number" gives 0, 5, 0, 6 and "Ferrite:Ferrite Number".
    const QRegularExpression region(QStringLiteral("^(\\d+):(\\d+)-(\\d+):(\\d+) (.+)$"));
    for (const QString &line : lines) {
        // An "F " line opens a new entry, and the "E " and region lines after it belong to that
        // entry. Lines before the first "F " are skipped, since there is no entry to hold them.
        if (line.startsWith(QLatin1String("F "))) {
            out.push_back(SFileRegions());
            out.back().path = line.mid(2);
        } else if (line.startsWith(QLatin1String("E ")) && !out.isEmpty()) {
            out.back().errors = line.mid(2).toInt();
        } else if (!line.isEmpty() && !out.isEmpty()) {
            const QRegularExpressionMatch match = region.match(line);
            // One malformed line discards the whole result, so that a change in the output format
            // fails the test instead of silently losing regions.
            if (!match.hasMatch())
                return {};
            out.back().regions.push_back({match.captured(1).toInt(), match.captured(2).toInt(),
                                          match.captured(3).toInt(), match.captured(4).toInt(), match.captured(5)});
        }
    }
    return out;
}

int Offset(const QStringList &lines, int line, int column)
{
    int offset = 0;
    for (int i = 0; i < line && i < lines.size(); ++i)
        offset += lines[i].size() + 1;
    return offset + column;
}

// Gives each region in the form the expected lists use, in the driver's order. The text must be
// the same text that was written to the file, or the offsets cut out the wrong characters.
QStringList Describe(const QString &text, const SFileRegions &file)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList out;
    for (const SRegionLine &r : file.regions) {
        // The end is exclusive, so the length is the plain difference of the two offsets. The open
        // string that starts at 6 and ends at 20 covers 14 characters, its line end among them.
        QString covered = text.mid(Offset(lines, r.startLine, r.startColumn),
                                   Offset(lines, r.endLine, r.endColumn) - Offset(lines, r.startLine, r.startColumn));
        covered.replace(QLatin1Char('\n'), QChar(0x23CE));
        QString kind = r.kind;
        kind.remove(QStringLiteral("Ferrite:Ferrite "));
        out << covered + QLatin1Char('=') + kind;
    }
    return out;
}

// Start before end, in document order. (That every region lies inside the text as the
// editor holds it is checked in-process, where that text is known.)
QString Unsound(const SFileRegions &file)
{
    // Starting from 0:0 lets the first region pass the order check wherever it begins.
    int lastLine = 0, lastColumn = 0;
    for (const SRegionLine &r : file.regions) {
        // The comparison is strict, so an empty region and two regions with the same start both
        // count as sound.
        const auto before = [](int l1, int c1, int l2, int c2) { return l1 < l2 || (l1 == l2 && c1 < c2); };
        if (before(r.endLine, r.endColumn, r.startLine, r.startColumn))
            return QStringLiteral("end before start at %1:%2").arg(r.startLine).arg(r.startColumn);
        if (before(r.startLine, r.startColumn, lastLine, lastColumn))
            return QStringLiteral("out of order at %1:%2").arg(r.startLine).arg(r.startColumn);
        lastLine = r.startLine;
        lastColumn = r.startColumn;
    }
    return QString();
}

} // namespace

// Both row-driven tests go the same way: Write puts the row's text into the temporary directory,
// RunDriver starts a fresh driver process on it, and the parsed regions are compared or checked
// for order.
class tst_FerriteGolden : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot first and skips the tests if it fails. It calls golden and
    // damagedInput once for each row that the slot of the same name with "_data" adds.
    void initTestCase();
    void golden_data();
    void golden();
    void damagedInput_data();
    void damagedInput();
    void unpaintedAndListedFilesGiveTheSame();

private:
    QString Write(const QString &name, const QByteArray &bytes);
    // Shared by all the tests and deleted with its files when the test object goes.
    QTemporaryDir m_dir;
};

void tst_FerriteGolden::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(Driver()), qPrintable(Driver()));
}

// Returns the path of the written file, or an empty string if it can't be opened. Rows reuse the
// same name, so Truncate is needed to keep the tail of a longer earlier case out of a shorter one.
// The file is closed on return, before the driver reads it.
QString tst_FerriteGolden::Write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(bytes);
    return path;
}

void tst_FerriteGolden::golden_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Read ":==Base" as the text ":=", the separator "=" and the kind "Base". Blanks between
    // tokens have no region, so they don't appear in the lists, while the line end after a line
    // comment has one of its own.
    QTest::newRow("assignment and line comment")
        << "x := 5 // note\n" << QStringList{"x=Variable", ":==Base", "5=Number", "// note=Comment", "⏎=Base"};
    QTest::newRow("call with a string")
        << "fmt.Println(\"hi\")"
        << QStringList{"fmt=Variable", ".=Base", "Println=Function", "(=Base", "\"=String", "hi=String", "\"=String",
                       ")=Base"};
    // The blank doesn't stop "f" from being a Function: what counts is that the next token is "(".
    QTest::newRow("call after a blank") << "f (x)" << QStringList{"f=Function", "(=Base", "x=Variable", ")=Base"};
    QTest::newRow("division") << "a / b" << QStringList{"a=Variable", "/=Base", "b=Variable"};
    QTest::newRow("slashes apart") << "/ /" << QStringList{"/=Base", "/=Base"};
    QTest::newRow("block comment with a doubled star")
        << "/* a ** b */" << QStringList{"/* a ** b=Comment", "*/=Comment"};
    QTest::newRow("block comment then code")
        << "/* c */ x" << QStringList{"/* c=Comment", "*/=Comment", "x=Variable"};
    // The Go text is "a\"b" c. The quote after the backslash stays in the string, and the next one
    // closes it.
    QTest::newRow("escaped quote") << "\"a\\\"b\" c"
                                   << QStringList{"\"=String", "a\\\"b=String", "\"=String", "c=Variable"};
    // The Go text is "a\\" c. The second backslash is itself escaped, so the quote after it does
    // close the string and "c" is code again.
    QTest::newRow("escaped backslash") << "\"a\\\\\" c"
                                       << QStringList{"\"=String", "a\\\\=String", "\"=String", "c=Variable"};
    QTest::newRow("double quote in single quotes") << "'\"'" << QStringList{"'=String", "\"=String", "'=String"};
    QTest::newRow("single quote in double quotes") << "\"'\" y"
                                                   << QStringList{"\"=String", "'=String", "\"=String", "y=Variable"};
    // With nothing between the quotes there is no middle region, only the two quotes.
    QTest::newRow("empty string") << "\"\" z" << QStringList{"\"=String", "\"=String", "z=Variable"};
    // Without a closing quote the string runs over the line end to the end of the text, as one
    // region.
    QTest::newRow("unterminated string") << "s := \"open\nnext line"
                                         << QStringList{"s=Variable", ":==Base", "\"=String", "open⏎next line=String"};
    QTest::newRow("unterminated block comment") << "a /* open\nstill"
                                                << QStringList{"a=Variable", "/* open⏎still=Comment"};
    QTest::newRow("keywords are exact") << "func Func FUNC"
                                        << QStringList{"func=Keyword", "Func=Variable", "FUNC=Variable"};
    QTest::newRow("keyword before a call") << "return f(1)"
                                           << QStringList{"return=Keyword", "f=Function", "(=Base", "1=Number", ")=Base"};
    QTest::newRow("name at the end") << "package main" << QStringList{"package=Keyword", "main=Variable"};
    QTest::newRow("slash at the end") << "a /" << QStringList{"a=Variable", "/=Base"};
    // Backquotes are plain Base characters here, and what stands between them is coloured as code.
    QTest::newRow("raw string is not one") << "`a`" << QStringList{"`=Base", "a=Variable", "`=Base"};
}

void tst_FerriteGolden::golden()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const QString path = Write(QStringLiteral("case.go"), text.toUtf8());
    const QVector<SFileRegions> files = RunDriver({path});
    // A failed run gives an empty list and stops the test here, so files[0] below is valid.
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0].path, path);
    QCOMPARE(files[0].errors, 0);
    QCOMPARE(Describe(text, files[0]), expected);
}

void tst_FerriteGolden::damagedInput_data()
{
    // The rows must provide a QByteArray column named "bytes", which damagedInput fetches.
    AddDamagedGoRows();
}

void tst_FerriteGolden::damagedInput()
{
    QFETCH(QByteArray, bytes);
    const QString path = Write(QStringLiteral("damaged.go"), bytes);
    const QVector<SFileRegions> files = RunDriver({path});
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0].errors, 0);
    // Regions must be missing exactly when the input is empty: any other input, however damaged,
    // has to give at least one.
    QCOMPARE(files[0].regions.isEmpty(), bytes.isEmpty());
    const QString unsound = Unsound(files[0]);
    QVERIFY2(unsound.isEmpty(), qPrintable(unsound));
}

// Without painting, and with the paths read from standard input, the driver prints the
// same.
void tst_FerriteGolden::unpaintedAndListedFilesGiveTheSame()
{
    QStringList files;
    for (int i = 0; i < 20; ++i) {
        QString text;
        // File i holds the functions f0 to fi, so the 20 files differ in length. Each function has
        // an escaped quote, a block comment over a line end and a line comment.
        for (int j = 0; j <= i; ++j)
            text += QStringLiteral("func f%1() { return \"x\\\"%1\" /* c\n */ // d\n}\n").arg(j);
        files << Write(QStringLiteral("many%1.go").arg(i), text.toUtf8());
    }
    const QByteArray painted = RunDriverRaw(files);
    // The first "F " has no line end before it, hence the + 1: 20 files give 19 matches. This also
    // rules out the empty output of a failed run before it serves as the reference below.
    QVERIFY(painted.count("\nF ") + 1 == 20);
    QCOMPARE(RunDriverRaw(QStringList{QStringLiteral("--unpainted")} + files), painted);
    QProcess listed;
    listed.start(Driver(), {QStringLiteral("--plugin"), Plugin(), QStringLiteral("-")});
    QVERIFY(listed.waitForStarted());
    listed.write(files.join(QLatin1Char('\n')).toUtf8() + "\n");
    // Closing the channel gives the driver its end of input; without it, a driver that reads paths
    // until the end would go on waiting.
    listed.closeWriteChannel();
    QVERIFY(listed.waitForFinished(240000));
    // Byte for byte the same, so the order of the files must match too.
    QCOMPARE(listed.readAllStandardOutput(), painted);
}

QTEST_GUILESS_MAIN(tst_FerriteGolden)
#include "tst_ferritegolden.moc"
