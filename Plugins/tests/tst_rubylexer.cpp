// The Ruby plug-in's colouring, as the language driver prints it: the plug-in loaded
// as the program loads it, each text parsed as the program parses a file.

#include "LexListings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace LexTests;

namespace {

// One line of the table in golden(): a text and the regions it must give. Regions of the base kind
// need listing only where the row is about them.
struct SRow
{
    const char *name;
    const char *text;
    // "l:c-l:c Full name" lines that must be there, in this order; every region of a
    // kind other than "Ruby:Ruby Base" must be among them.
    QStringList regions;
};

// The one kind golden() lets pass unlisted.
const QString kBase = QStringLiteral("Ruby:Ruby Base");

} // namespace

class TestRubyLexer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void golden();

private:
    // Gives the driver's regions for the texts, or an empty listing when a file cannot be written.
    // File names start at t0.rb on every call, so a second call overwrites the files of the first.
    CListing Run(const QStringList &texts);

    QTemporaryDir m_dir;
};

void TestRubyLexer::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

CListing TestRubyLexer::Run(const QStringList &texts)
{
    QStringList files;
    for (int i = 0; i < texts.size(); ++i) {
        const QString path = m_dir.filePath(QStringLiteral("t%1.rb").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // Closed at the end of each turn, so the text is on disk before the driver starts.
        file.write(texts[i].toUtf8());
        files << path;
    }
    QString output, error;
    // A failed run only warns here. Whatever output there is still gets read, and the size check
    // in golden() catches files that are missing from it.
    if (!RunDriver(files, output, error))
        qWarning("%s", qPrintable(error));
    return ReadDriverListing(output);
}

void TestRubyLexer::golden()
{
    // Lines and columns count from 0 and the end is exclusive: in "@@c x" the variable is 0:0-0:3
    // and x is 0:4-0:5. A closed string gives its opening quote, its content and its closing quote
    // as separate regions; an empty one has no content region, and an open one runs to the end of
    // the text, so "'abc\nd\n" ends at 2:0. An escaped quote stays in the content: in "a\"b" the
    // content is 0:1-0:5 and the closing quote 0:5-0:6.
    const QVector<SRow> rows = {
        {"class var, then a name", "@@c x\n", {"0:0-0:3 Ruby:Class Var", "0:4-0:5 Ruby:Local Var"}},
        {"instance var", "@i\n", {"0:0-0:2 Ruby:Instance Var"}},
        {"global var", "$g\n", {"0:0-0:2 Ruby:Global Var"}},
        {"dollar without a name", "$(\n", {"0:0-0:1 Ruby:Ruby Base"}},
        {"constant before an operator", "Foo +\n", {"0:0-0:3 Ruby:Constant"}},
        {"call", "foo(\n", {"0:0-0:3 Ruby:Method Name", "0:3-0:4 Ruby:Ruby Base"}},
        {"call after a blank", "foo (\n", {"0:0-0:3 Ruby:Method Name", "0:4-0:5 Ruby:Ruby Base"}},
        {"class header", "class Foo\n", {"0:0-0:5 Ruby:Ruby Keyword", "0:6-0:9 Ruby:Class Name"}},
        {"class, then no name", "class <\n", {"0:0-0:5 Ruby:Ruby Keyword"}},
        {"def header", "def m\n", {"0:0-0:3 Ruby:Ruby Keyword", "0:4-0:5 Ruby:Method Name"}},
        {"def, then a keyword", "def self.m\n",
         {"0:0-0:3 Ruby:Ruby Keyword", "0:4-0:8 Ruby:Ruby Keyword", "0:9-0:10 Ruby:Local Var"}},
        {"double quote with a single inside", "\"a'b\"\n",
         {"0:0-0:1 Ruby:Ruby String", "0:1-0:4 Ruby:Ruby String", "0:4-0:5 Ruby:Ruby String"}},
        {"empty string", "''\n", {"0:0-0:1 Ruby:Ruby String", "0:1-0:2 Ruby:Ruby String"}},
        {"capital keyword", "IF\n", {"0:0-0:2 Ruby:Constant"}},
        {"keyword", "nil end\n", {"0:0-0:3 Ruby:Ruby Keyword", "0:4-0:7 Ruby:Ruby Keyword"}},
        {"file keyword", "__FILE__\n", {"0:0-0:8 Ruby:Ruby Keyword"}},
        {"hash in a string", "\"#x\" y\n",
         {"0:0-0:1 Ruby:Ruby String", "0:1-0:3 Ruby:Ruby String", "0:3-0:4 Ruby:Ruby String",
          "0:5-0:6 Ruby:Local Var"}},
        {"backtick", "`x`\n", {"0:1-0:2 Ruby:Local Var"}},
        {"escaped quote", "\"a\\\"b\" c\n",
         {"0:0-0:1 Ruby:Ruby String", "0:1-0:5 Ruby:Ruby String", "0:5-0:6 Ruby:Ruby String",
          "0:7-0:8 Ruby:Local Var"}},
        {"escaped backslash", "'a\\\\' c\n",
         {"0:0-0:1 Ruby:Ruby String", "0:1-0:4 Ruby:Ruby String", "0:4-0:5 Ruby:Ruby String",
          "0:6-0:7 Ruby:Local Var"}},
        {"comment", "x # note\ny\n",
         {"0:0-0:1 Ruby:Local Var", "0:2-0:8 Ruby:Ruby Comment", "1:0-1:1 Ruby:Local Var"}},
        {"number", "x = 42\n", {"0:0-0:1 Ruby:Local Var", "0:4-0:6 Ruby:Ruby Number"}},
        {"symbol", ":foo\n", {"0:1-0:4 Ruby:Local Var"}},
        {"name at the end of the text", "x = foo", {"0:0-0:1 Ruby:Local Var", "0:4-0:7 Ruby:Local Var"}},
        {"sigil at the end of the text", "x $", {"0:0-0:1 Ruby:Local Var"}},
        {"at sign at the end of the text", "x @@", {"0:0-0:1 Ruby:Local Var"}},
        {"unterminated string", "'abc\nd\n", {"0:0-0:1 Ruby:Ruby String", "0:1-2:0 Ruby:Ruby String"}},
        {"string over two lines", "\"a\nb\" c\n",
         {"0:0-0:1 Ruby:Ruby String", "0:1-1:1 Ruby:Ruby String", "1:1-1:2 Ruby:Ruby String",
          "1:3-1:4 Ruby:Local Var"}},
    };
    // All the texts go through a single run of the driver.
    QStringList texts;
    for (const SRow &row : rows)
        texts << QString::fromUtf8(row.text);
    const CListing listing = Run(texts);
    // Rows and listing entries are matched by position, so the sizes must agree before the loop
    // indexes the listing.
    QCOMPARE(int(listing.size()), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const SRow &row = rows[i];
        const SFileListing &file = listing[size_t(i)].second;
        // got takes every region, for the ordered search and the failure text; others takes those
        // the row does not account for.
        QStringList got, others;
        for (const SSpan &region : file.items) {
            const QString line = QStringLiteral("%1:%2-%3:%4 %5")
                                     .arg(region.start.line)
                                     .arg(region.start.col)
                                     .arg(region.end.line)
                                     .arg(region.end.col)
                                     .arg(region.kind);
            got << line;
            // This test ignores order and repeats; order is left to the search below.
            if (region.kind != kBase && !row.regions.contains(line))
                others << line;
        }
        // The search for each wanted line starts just after the previous match. For "foo (" the
        // name is found first, and the bracket must then come later in got; regions in between,
        // such as a base one, are skipped. A line wanted twice would need two regions.
        int at = 0;
        for (const QString &wanted : row.regions) {
            const int found = got.indexOf(wanted, at);
            if (found < 0)
                QFAIL(qPrintable(QStringLiteral("%1: no \"%2\" (in order) in:\n%3")
                                     .arg(QLatin1String(row.name), wanted, got.join(QLatin1Char('\n')))));
            at = found + 1;
        }
        // Checked after the wanted lines, so a region of the wrong kind is reported first as the
        // missing one, with the full list beside it. The first row to fail ends the test, and
        // later rows are not looked at.
        if (!others.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1: unexpected %2").arg(QLatin1String(row.name), others.join(", "))));
        // Must be exactly 0, so a negative count fails the row as well.
        QCOMPARE(file.errors, 0);
    }
}

QTEST_GUILESS_MAIN(TestRubyLexer)
#include "tst_rubylexer.moc"
