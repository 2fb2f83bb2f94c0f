// The web languages on a real PHP code base (a Debian package, unpacked by
// scripts/fetch-php-corpus.sh): a fixed sample of its files parses without a fault,
// its PHP strings, comments and areas agree with php's own token_get_all, edits on those
// files re-lex to what a parse from scratch gives, and damaged or hostile input
// neither crashes nor hangs the parser.

#include "ParserTestText.h"
#include "PhpOracle.h"

#include <QDirIterator>
#include <QtTest>

#include <algorithm>
#include <random>

using namespace TE::SyntaxParser;
using namespace PhpOracle;
using TE::Base::CTextPoint;

namespace {

// Used in messages alone: the failure text of initTestCase and its summary line. The folder that
// is read comes from TESSEL_PHP_CORPUS, so changing this name does not change the files under
// test.
const char kPackage[] = "phpmyadmin";
// Every n-th file of the sorted list makes the sample.
constexpr int kEvery = 2;

std::wstring Repeat(const std::wstring &piece, int times)
{
    std::wstring out;
    // Room for the whole result is taken at once, so the appends below do not reallocate. times
    // must not be negative, since size_t(times) would turn it into a huge count; zero gives an
    // empty text.
    out.reserve(piece.size() * size_t(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// Qt Test calls initTestCase before the other slots and runs none of them when it fails, so they
// may rely on m_sRoot and a filled m_aSample. They only read both, which keeps each test
// independent of the ones before it. A slot named with _data supplies the rows of the slot it is
// named after.
class TestPhpCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sampleParsesSoundly();
    void stringsAndCommentsAgreeWithPhp();
    void editsOnRealFilesMatchScratch();
    void directLexingMatchesTokens();
    void edgeConstructsAgreeWithPhp_data();
    void edgeConstructsAgreeWithPhp();
    void badInput_data();
    void badInput();

private:
    // php's classes for each file, one line each; empty on failure (with a QFAIL).
    QList<QByteArray> PhpClasses(const std::vector<SFile> &files);

    // Kept after the sample is read because badInput searches the folder again, for file types
    // other than PHP.
    QString m_sRoot;
    std::vector<SFile> m_aSample;
};

void TestPhpCorpus::initTestCase()
{
    m_sRoot = qEnvironmentVariable("TESSEL_PHP_CORPUS");
    // The folder alone is not enough: without its .complete marker it counts as missing. QFAIL
    // leaves the function here, so no test runs on an incomplete sample.
    if (m_sRoot.isEmpty() || !QFile::exists(m_sRoot + QStringLiteral("/.complete"))) {
        QFAIL(qPrintable(QStringLiteral("The PHP corpus is missing: the Debian package '%1' was not "
                                        "downloaded (run scripts/fetch-php-corpus.sh <folder> and "
                                        "set TESSEL_PHP_CORPUS to that folder; it needs apt-get "
                                        "and the network)")
                             .arg(QLatin1String(kPackage))));
    }
    // QDirIterator promises no order, so the names are sorted before the sample is drawn;
    // otherwise two machines could test different files of the same package. Paths relative to the
    // root keep the folder's own place out of messages.
    QStringList names;
    QDirIterator it(m_sRoot, {QStringLiteral("*.php")}, QDir::Files | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    const QDir root(m_sRoot);
    while (it.hasNext())
        names << root.relativeFilePath(it.next());
    names.sort();
    // Takes the names at 0, 2, 4 and so on. A list of 401 files gives a sample of 201.
    for (int i = 0; i < names.size(); i += kEvery)
        m_aSample.push_back(ReadFile(root.filePath(names[i]), names[i]));
    qInfo("%s: %d PHP files, sample of %d", kPackage, int(names.size()), int(m_aSample.size()));
    // With kEvery at 2, a sample of 200 needs at least 399 PHP files in the package. Raising
    // kEvery raises that number too.
    QVERIFY2(m_aSample.size() >= 200, "the package holds too few PHP files for the sample");
}

void TestPhpCorpus::sampleParsesSoundly()
{
    qint64 bytes = 0;
    for (const SFile &file : m_aSample) {
        // A new driver for each file, so no text or parse state of one file can hide or cause a
        // fault in the next.
        CParseDriver driver;
        InstallWebLanguages(driver);
        driver.SetText(file.text);
        bytes += file.bytes.size();
        QVERIFY2(driver.GetText() == file.text, qPrintable(file.name + QStringLiteral(": text changed")));
        const QString unsound = FirstUnsoundRegion(driver, file.text);
        QVERIFY2(unsound.isEmpty(), qPrintable(file.name + QStringLiteral(": ") + unsound));
        QCOMPARE(driver.GetStatesErrors(), 0);
        // A file that opens PHP has a PHP area.
        const auto areas = driver.GetAreas();
        // The excuse is looked up in the raw bytes: a file without "<?", such as a plain HTML
        // template, passes with no PHP area. The check goes one way only and does not say how many
        // areas there must be.
        QVERIFY2(std::any_of(areas.begin(), areas.end(),
                             [](const SLanguageArea &area) { return area.language == L"PHP"; })
                     || file.bytes.indexOf("<?") < 0,
                 qPrintable(file.name + QStringLiteral(": no PHP area")));
    }
    qInfo("parsed %d files, %lld bytes", int(m_aSample.size()), bytes);
}

void TestPhpCorpus::stringsAndCommentsAgreeWithPhp()
{
    const QList<QByteArray> perFile = PhpClasses(m_aSample);
    // The check inside PhpClasses cannot leave this function, so the failure is asked for here.
    // Going on would index perFile by file number although php may have returned fewer entries.
    if (QTest::currentTestFailed())
        return;

    std::map<char, STally> tally;
    QStringList examples;
    qint64 compared = 0;
    qint64 phpStrings = 0;
    qint64 phpComments = 0;
    for (size_t k = 0; k < m_aSample.size(); ++k) {
        const SFile &file = m_aSample[k];
        // php's answer holds one class letter per byte, while the parser works on characters.
        // PerCharacter folds the one into the other: "ü" is two bytes in UTF-8, so two letters
        // become one. Both lengths are compared because a single letter too many would shift all
        // the later ones and show up as false disagreements.
        QCOMPARE(perFile[int(k)].size(), file.bytes.size());
        const QByteArray wanted = PerCharacter(perFile[int(k)], file);
        QCOMPARE(size_t(wanted.size()), file.text.size());
        phpStrings += wanted.count('s');
        phpComments += wanted.count('c');
        CParseDriver driver;
        InstallWebLanguages(driver);
        driver.SetText(file.text);
        // Tally and examples are handed on from file to file, so the figures below are sums over
        // the whole sample, not those of the last file.
        Compare(file, wanted, OurClasses(driver, file.text), tally, examples);
        compared += qint64(file.text.size());
    }
    qInfo("compared %lld characters of %d files with token_get_all: %lld in strings, %lld in "
          "comments",
          compared, int(m_aSample.size()), phpStrings, phpComments);
    // A sample without strings or comments would prove nothing.
    QVERIFY(phpStrings > compared / 50 && phpComments > compared / 50);
    // Reading a class that never disagreed creates a zeroed entry in the map, so it counts as 0
    // runs. The classes 'h' and 'd' are printed as one sum but checked apart below.
    qInfo("disagreements: strings %d (%d characters), comments %d (%d characters), areas %d (%d "
          "characters)",
          tally['s'].runs, tally['s'].chars, tally['c'].runs, tally['c'].chars, tally['h'].runs + tally['d'].runs,
          tally['h'].chars + tally['d'].chars);
    // Printed before the checks, because the first QCOMPARE that fails returns and the examples
    // would be lost.
    for (const QString &example : examples)
        qInfo("  %s", qPrintable(example));
    QCOMPARE(tally['s'].runs, 0);
    QCOMPARE(tally['c'].runs, 0);
    QCOMPARE(tally['h'].runs, 0);
    QCOMPARE(tally['d'].runs, 0);
}

// One php process classifies every file.
QList<QByteArray> TestPhpCorpus::PhpClasses(const std::vector<SFile> &files)
{
    QStringList paths;
    for (const SFile &file : files)
        paths << file.path;
    QString error;
    // The namespace has to be written out: inside the class, the plain name finds this member
    // function first.
    const QList<QByteArray> perFile = PhpOracle::PhpClasses(paths, false, error);
    // QVERIFY2 leaves with a plain return, which does not compile in a function that returns a
    // list. The lambda takes that return instead. The failure is recorded, but the function goes
    // on, so callers must ask QTest::currentTestFailed() before they use the result.
    [&]() { QVERIFY2(error.isEmpty(), qPrintable(error)); }();
    return perFile;
}

void TestPhpCorpus::edgeConstructsAgreeWithPhp_data()
{
    // Many rows end in a further short string or comment. If the construct before it is closed too
    // early or too late, that tail gets the wrong class as well, which makes the slip visible.
    QTest::addColumn<QString>("source");
    // Quotes inside an expression of a string do not end the string.
    QTest::newRow("quoted key in braces") << QStringLiteral("<?php\n$a = \"x {$b[\"k\"]} y\";\n$c = 'd';\n");
    QTest::newRow("call with a string in braces")
        << QStringLiteral("<?php\n$a = \"x ${b} y {$c->d(\"q\")} z\";\n$e = \"it\\\"s\";\n");
    // Three levels of double quotes: the outer string, the one inside its expression, and the key
    // "x" inside that one's expression. The apostrophe after the last brace is again plain text of
    // the outer string.
    QTest::newRow("nested braces and strings")
        << QStringLiteral("<?php\n$a = \"{$f(['a' => \"{$g[\"x\"]}\"])} '\";\n$b = 'c';\n");
    // None of the three may wait for a closing brace. The last, {\$d, has no closing brace at all,
    // so a parser taking it for an expression would run on past the end of the string.
    QTest::newRow("escaped brace is no expression")
        << QStringLiteral("<?php\n$a = \"\\{$b} \\${c} {\\$d\";\n$e = 'f';\n");
    // Backticks are strings: a quote inside them opens nothing.
    QTest::newRow("backtick string") << QStringLiteral("<?php\n$a = `ls '$dir`;\n$b = 'x';\n");
    QTest::newRow("binary strings") << QStringLiteral("<?php\n$a = b'bin' . B\"x\" . b<<<EOT\ny\nEOT;\n$b = 1;\n");
    // php gives an interpolated binary string's opening as one token, b".
    QTest::newRow("interpolated binary strings")
        << QStringLiteral("<?php\n$a = b\"x $y\" . 'z';\n$b = B\"{$c['d']}\" . `e $f`;\n$g = 'h'; // i\n");
    QTest::newRow("heredoc with a blank before the label")
        << QStringLiteral("<?php\n$a = <<< EOT\n body\n EOT;\n$b = 's';\n");
    QTest::newRow("label in an expression of a heredoc")
        << QStringLiteral("<?php\n$a = <<<EOT\nx {$b[\"EOT\"]} y\nEOT;\n$c = \"q\";\n");
    // The closing label has two blanks before it and a comma after it, so neither the line start
    // nor a semicolon may be required to recognise it.
    QTest::newRow("indented closing label and more on its line")
        << QStringLiteral("<?php\n$a = [<<<EOT\n  a\n  EOT, 'b'];\n");
    QTest::newRow("heredoc inside an expression of a string")
        << QStringLiteral("<?php\n$a = \"{$f(<<<EOT\nin \"x\"\nEOT)}\";\n$b = 'c';\n");
    // The first body line starts with a lower-case n, which is not the label N, since labels are
    // compared with their case. The quotes, the brace and the backslash before the line end are
    // plain text in a nowdoc.
    QTest::newRow("nowdoc is raw") << QStringLiteral("<?php\n$n = <<<'N'\nn {$x[\"\n\"]} \\\nN;\n$b = 'c';\n");
    // "$" and "{" stand on two lines here, so together they are not the "${" that opens an
    // expression.
    QTest::newRow("dollar at a heredoc line end")
        << QStringLiteral("<?php\n$a = <<<EOT\nx $\n{y} '\nEOT;\n$b = 'c';\n");
    QTest::newRow("labels that only begin like the label")
        << QStringLiteral("<?php\n$a = <<<EOT\nEOTX\n EOT_\nEOT;\n$b = 'c';\n");
    QTest::newRow("empty heredoc") << QStringLiteral("<?php\n$a = <<<EOT\nEOT;\n$b = \"x\";\n");
    QTest::newRow("carriage returns")
        << QStringLiteral("<?php\r\n$a = <<<EOT\r\nbody\r\nEOT;\r\n$b = \"x\"; // c\r\n");
    QTest::newRow("comment marks inside strings and strings inside comments")
        << QStringLiteral("<?php\n// a /* b '\n$c = \"d\"; /* e // f ' */ $g = '#';\n/** ?> */ $h = \"/*\";\n");
    // Between the two PHP parts the apostrophe of "html 'q" is page text and opens no string.
    QTest::newRow("close tag ends a line comment, not a string")
        << QStringLiteral("<?php\n# c ?>\nhtml 'q\n<?php $x = \"?>\"; // ?>\n");
    QTest::newRow("attribute is no comment") << QStringLiteral("<?php\n#[Attr(\"x\")]\n#comment '\n$a = 1;\n");
    QTest::newRow("multi-line double-quoted string")
        << QStringLiteral("<?php\n$a = \"line1 '\nline2 $x[0] $y->z\nline3\";\n$b = 'c';\n");
    // The last character takes four bytes in UTF-8, and one or two wchar_t depending on the
    // platform. The row thus also tests that the folding from bytes to characters counts as the
    // text does.
    QTest::newRow("non-ascii text") << QStringLiteral("<?php\n$\u00e9 = \"\u00fc'\"; // \u00e7\n$b = '\U0001D11E';\n");
    // A backslash before a blank escapes only the blank; the quote after it still ends.
    QTest::newRow("backslash before a blank")
        << QStringLiteral("<?php\n$a = 'a\\ ';\n$b = \"c\\ \";\n$c = 'd\\\t';\n$e = 1; // x\n");
}

void TestPhpCorpus::edgeConstructsAgreeWithPhp()
{
    QFETCH(QString, source);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // php reads files by path, so the snippet goes through a real one. The parser's text is read
    // back from the same file, which makes both sides judge the same bytes.
    const QString path = dir.filePath(QStringLiteral("edge.php"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(source.toUtf8());
    // Closing writes out what is still buffered; without it ReadFile and php could see a shorter
    // file.
    out.close();
    const SFile file = ReadFile(path, QStringLiteral("edge.php"));
    const QList<QByteArray> perFile = PhpClasses({file});
    if (QTest::currentTestFailed())
        return;
    const QByteArray wanted = PerCharacter(perFile.front(), file);
    QCOMPARE(size_t(wanted.size()), file.text.size());
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(file.text);
    const QByteArray got = OurClasses(driver, file.text);
    std::map<char, STally> tally;
    QStringList examples;
    Compare(file, wanted, got, tally, examples);
    // Any example means a disagreement. The two class strings are printed under labels of equal
    // width, one letter per character, so the column of the first difference is also the place in
    // the text.
    QVERIFY2(examples.isEmpty(), qPrintable(examples.join(QLatin1Char('\n')) + QStringLiteral("\nphp:  ")
                                            + QString::fromLatin1(wanted) + QStringLiteral("\nours: ")
                                            + QString::fromLatin1(got)));
    // Typing the text from its start, a line at a time, ends where a fresh parse does.
    CParseDriver typed;
    InstallWebLanguages(typed);
    typed.SetText(std::wstring());
    int line = 0;
    // Splitting "a\nb\n" gives "a", "b" and an empty piece, and each gets a line end again. The
    // typed text therefore has one line end more than the source, which is why it is compared with
    // file.text plus "\n". CTextPoint takes the column first, then the line.
    for (const QString &piece : source.split(QLatin1Char('\n'))) {
        typed.Replace(CTextPoint(0, line), CTextPoint(0, line), piece.toStdWString() + L"\n");
        ++line;
    }
    QCOMPARE(typed.GetText(), file.text + L"\n");
    QCOMPARE(DiffersFromScratch(typed), QString());
}

void TestPhpCorpus::editsOnRealFilesMatchScratch()
{
    // Edits that open and close strings and comments far from their end, and their undo.
    const std::wstring openers[] = {L"/*", L"'", L"\"", L"<<<EOT\n", L"?>", L"#", L"*/"};
    int checked = 0;
    // Every sixteenth file of the sample: 200 files give 13, and with seven openers each that
    // makes 91 edits to check.
    for (size_t k = 0; k < m_aSample.size(); k += 16) {
        const SFile &file = m_aSample[k];
        CParseDriver driver;
        InstallWebLanguages(driver);
        driver.SetText(file.text);
        // The regions before any edit. One driver serves all openers of a file, so each removal
        // has to bring back exactly this state before the next opener goes in.
        const std::vector<RegionKey> original = Keys(driver);
        // A third of the way down, so the effect of an opener has some two thirds of the file to
        // spread over.
        const int line = driver.GetLinesCount() / 3;
        for (const std::wstring &opener : openers) {
            driver.Replace(CTextPoint(0, line), CTextPoint(0, line), opener);
            QString diff = DiffersFromScratch(driver);
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1 after inserting %2 at line %3: %4")
                                                    .arg(file.name, QString::fromStdWString(opener))
                                                    .arg(line + 1)
                                                    .arg(diff)));
            const int lines = int(std::count(opener.begin(), opener.end(), L'\n'));
            const CTextPoint end = lines ? CTextPoint(0, line + lines) : CTextPoint(int(opener.size()), line);
            driver.Replace(CTextPoint(0, line), end, std::wstring());
            QVERIFY2(driver.GetText() == file.text, qPrintable(file.name));
            QVERIFY2(Keys(driver) == original,
                     qPrintable(QStringLiteral("%1 after removing %2 again: %3")
                                    .arg(file.name, QString::fromStdWString(opener), DiffersFromScratch(driver))));
            ++checked;
        }
    }
    QVERIFY(checked > 0);
}

void TestPhpCorpus::directLexingMatchesTokens()
{
    // The languages' direct lexing of common code gives every region and line state the
    // tokens give.
    for (const SFile &file : m_aSample) {
        CParseDriver driver;
        InstallWebLanguages(driver);
        driver.SetDirectLexing(false);
        driver.SetText(file.text);
        // The result of lexing by tokens alone is the reference. It is kept as plain lists and
        // text, since the same driver is then used for the second parse.
        const QStringList tokens = ParserTest::RegionList(driver);
        const std::wstring tokensKept = driver.DescribeLexing();
        driver.SetDirectLexing(true);
        // Emptied in between, so the second SetText is not given the text the driver already
        // holds.
        driver.SetText(std::wstring());
        driver.SetText(file.text);
        QVERIFY2(ParserTest::RegionList(driver) == tokens,
                 qPrintable(file.name + QStringLiteral(": other regions")));
        QVERIFY2(driver.DescribeLexing() == tokensKept,
                 qPrintable(file.name + QStringLiteral(": other line states")));
    }
}

void TestPhpCorpus::badInput_data()
{
    // A row with a file pattern reads matching files from the package folder; a row with an empty
    // source works on the PHP sample. Modes 0 and 1 go with a pattern, modes 2 to 5 with the
    // sample.
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("mode");
    // Modes: 0 the file as it is; 1 binary read one character a byte; 2 every file
    // of the sample cut in the middle; 3 quotes and comment marks dropped at random;
    // 4 NUL bytes sprinkled in; 5 the file as one line.
    QTest::newRow("png image, bytes as characters") << QStringLiteral("*.png") << 1;
    QTest::newRow("gzip data, bytes as characters") << QStringLiteral("*.gz") << 1;
    QTest::newRow("message catalogue, bytes as characters") << QStringLiteral("*.mo") << 1;
    QTest::newRow("every sample file cut in half") << QString() << 2;
    QTest::newRow("quotes and comment marks dropped") << QString() << 3;
    QTest::newRow("nul bytes in php") << QString() << 4;
    QTest::newRow("a file as one line") << QString() << 5;
    QTest::newRow("html pages of the package") << QStringLiteral("*.html") << 0;
    QTest::newRow("javascript of the package") << QStringLiteral("*.js") << 0;
}

void TestPhpCorpus::badInput()
{
    QFETCH(QString, source);
    QFETCH(int, mode);
    std::vector<std::wstring> texts;
    if (!source.isEmpty()) {
        QStringList names;
        QDirIterator it(m_sRoot, {source}, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next();
        names.sort();
        QVERIFY2(!names.isEmpty(), qPrintable(source + QStringLiteral(": none in the package")));
        // A few of each, spread over the list.
        const int step = std::max(1, int(names.size()) / 6);
        // The step is a sixth of the list, so 100 files give a step of 16 and seven texts, while
        // 11 files give a step of 1 and are all used. The lower bound of 1 keeps the loop moving
        // when there are fewer than six.
        for (int i = 0; i < names.size(); i += step) {
            SFile file = ReadFile(names[i], names[i]);
            if (mode == 1) {
                std::wstring bytes;
                // The cast to unsigned char keeps bytes from 0x80 up in the range to 0xFF. Where
                // char is signed, a PNG's first byte 0x89 would otherwise become a negative value.
                for (char c : file.bytes)
                    bytes.push_back(wchar_t(static_cast<unsigned char>(c)));
                texts.push_back(bytes);
            } else {
                texts.push_back(file.text);
            }
        }
    } else {
        // The seed is fixed and the standard fixes the numbers this generator gives, so a failing
        // text comes back the same in the next run. The files of a row share the generator, so the
        // order of the loop matters too.
        std::mt19937 random(11);
        for (size_t k = 0; k < m_aSample.size(); ++k) {
            std::wstring text = m_aSample[k].text;
            if (mode == 2) {
                texts.push_back(text.substr(0, text.size() / 2));
                continue;
            }
            // The modes after 2 take every eighth file only: 25 out of 200.
            if (k % 8 != 0)
                continue;
            if (mode == 3) {
                std::wstring damaged;
                for (size_t i = 0; i < text.size(); ++i) {
                    const wchar_t c = text[i];
                    const bool mark = c == L'\'' || c == L'"' || c == L'*' || c == L'/' || c == L'<'
                                      || c == L'?' || c == L'>';
                    // A number is drawn only for a mark, because the test stops at !mark for other
                    // characters. Each mark is dropped with a chance of about one in five.
                    if (!mark || random() % 5 != 0)
                        damaged.push_back(c);
                }
                texts.push_back(damaged);
            } else if (mode == 4) {
                // Starts somewhere in the first 97 characters and goes on in steps of 97. In a
                // text of 1000 characters a start at 50 puts ten NULs in, the last at 923. The
                // later comparison with GetText() covers what follows them too.
                for (size_t i = random() % 97; i < text.size(); i += 97)
                    text[i] = L'\0';
                texts.push_back(text);
            } else if (mode == 5) {
                std::replace(text.begin(), text.end(), L'\n', L' ');
                // Doubling an empty text would never reach the length asked for below.
                if (text.empty())
                    continue;
                // Doubles the text: 20 000 characters become 40 000, then 80 000.
                while (text.size() < 50000)
                    text += text;
                texts.push_back(text);
            }
        }
    }
    QVERIFY(!texts.empty());
    // Hostile openers, each unclosed, on a 50 000-line text.
    if (mode == 2) {
        texts.push_back(Repeat(L"<script>/*<?php '<<<A\n\"<!--<style>${\n`<a href=\"\n#[\n", 50000 / 5));
        texts.push_back(std::wstring(50000, L'\\'));
    }

    int index = 0;
    for (const std::wstring &text : texts) {
        const QString what = QStringLiteral("%1 #%2").arg(QString::fromLatin1(QTest::currentDataTag())).arg(index++);
        CParseDriver driver;
        InstallWebLanguages(driver);
        driver.SetText(text);
        QVERIFY2(driver.GetText() == text, qPrintable(what + QStringLiteral(": text changed")));
        QString unsound = FirstUnsoundRegion(driver, text);
        QVERIFY2(unsound.isEmpty(), qPrintable(what + QStringLiteral(": ") + unsound));
        // The editor stays usable: edits at the start, the middle and the end re-lex to
        // what a fresh parse gives.
        const int middle = driver.GetLinesCount() / 2;
        // Leaves a comment open from the very start, so the meaning of the whole text below may
        // change. It adds no line, so middle, taken before, still names the same line for the next
        // edit.
        driver.Replace(CTextPoint(0, 0), CTextPoint(0, 0), L"<?php /* '");
        driver.Replace(CTextPoint(1, middle), CTextPoint(4, middle), L"*/ \"\n");
        driver.Replace(CTextPoint(INT_MAX, INT_MAX), CTextPoint(INT_MAX, INT_MAX), L"\n?>");
        // Taken from the driver rather than put together here, because the positions used above
        // may lie beyond the end of a line or of the text.
        const std::wstring edited = driver.GetText();
        unsound = FirstUnsoundRegion(driver, edited);
        QVERIFY2(unsound.isEmpty(), qPrintable(what + QStringLiteral(" after edits: ") + unsound));
        const QString diff = DiffersFromScratch(driver);
        QVERIFY2(diff.isEmpty(), qPrintable(what + QStringLiteral(" after edits: ") + diff));
    }
}

QTEST_GUILESS_MAIN(TestPhpCorpus)
#include "tst_phpcorpus.moc"
