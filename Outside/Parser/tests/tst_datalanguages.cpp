// JSON, XML and SQL as host languages of the parse driver: the regions each gives,
// incremental re-lexing that ends where a fresh parse ends, and inputs that must
// neither crash nor hang the parser.

#include "Outside/Parser/DataLanguages.h"
#include "Outside/Parser/ParseDriver.h"

#include <QtTest>

#include "ParserTestText.h"

#include <climits>
#include <random>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;
using namespace ParserTest;

namespace {

// The reference side of the incremental tests: the regions of text from a parse that has seen none
// of the edits. Any difference from the edited driver's list therefore comes from re-lexing.
QStringList Scratch(const QString &language, const QString &text)
{
    return ScratchRegions(InstallerOf(language), text);
}

// Puts each item on a line of its own, so item i sits on line i + 2 counted from zero. The names
// hold escaped quotes, and the final null takes the place after the last item's comma, which keeps
// the array valid. The needles of the edit tests are searched for in this text, so a change of
// wording here can move or lose them.
QString JsonDocument()
{
    QString text = QStringLiteral("{\n  \"items\": [\n");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("    {\"id\": %1, \"name\": \"item \\\"%1\\\"\", "
                               "\"tags\": [\"a\", \"b\"], \"ok\": true},\n")
                    .arg(i);
    text += QStringLiteral("    null\n  ],\n  \"total\": -4.5e+2\n}\n");
    return text;
}

// Every book takes five lines and holds an entity, a comment and a CDATA section whose "<", "{"
// and "(" must not be read as markup. The edit tests count occurrences, and since i starts at 0,
// the fourth title belongs to book 3.
QString XmlDocument()
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE catalog>\n<catalog>\n");
    for (int i = 0; i < 30; ++i) {
        text += QStringLiteral("  <book id=\"b%1\" lang='en'>\n    <!-- book %1 -->\n").arg(i);
        text += QStringLiteral("    <title>Title &amp; more %1</title>\n").arg(i);
        text += QStringLiteral("    <code><![CDATA[if (a < b) { x(); }]]></code>\n  </book>\n");
    }
    text += QStringLiteral("</catalog>\n");
    return text;
}

// Each round is five lines: a line comment, a block comment over two lines, then SELECT and WHERE
// lines. Between them they hold the three quote forms, the three comment forms and the variable
// forms, so a small edit can turn one kind of region into another.
QString SqlDocument()
{
    QString text;
    for (int i = 0; i < 30; ++i) {
        text += QStringLiteral("-- query %1\n/* block\n   comment */\n").arg(i);
        text += QStringLiteral("SELECT `id`, 'it''s', \"q\\\"x\" FROM t%1 # tail\n").arg(i);
        text += QStringLiteral("WHERE a >= @lim AND b = :name OR c = ? LIMIT %1;\n").arg(i);
    }
    return text;
}

// A name other than JSON or XML gets the SQL text, so a further language needs its own branch here
// before its edit tests mean anything.
QString DocumentOf(const QString &language)
{
    if (language == QLatin1String("JSON"))
        return JsonDocument();
    if (language == QLatin1String("XML"))
        return XmlDocument();
    return SqlDocument();
}

} // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once for each
// row it added, so the two must keep their column names and types in step with QFETCH.
class TestDataLanguages : public QObject
{
    Q_OBJECT

private slots:
    void regions_data();
    void regions();
    void localEditStaysLocal_data();
    void localEditStaysLocal();
    void scriptedEditsMatchScratch_data();
    void scriptedEditsMatchScratch();
    void randomEditsMatchScratch_data();
    void randomEditsMatchScratch();
    void badInput_data();
    void badInput();
};

// The expected column lists the regions in text order as Kind[text], parted by one blank. A line
// end inside a region is written as a backslash and an n. Source text that lies in no region, such
// as blanks or unknown words, is simply absent from the list.
void TestDataLanguages::regions_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // JSON
    QTest::newRow("json keys, values and every kind")
        << "JSON" << "{\"a\": 1, \"b\": [true, false, null], \"c\": \"x\"}"
        << "Punctuation[{] Key[\"a\"] Punctuation[:] Number[1] Punctuation[,] Key[\"b\"] Punctuation[:] "
           "Punctuation[[] Keyword[true] Punctuation[,] Keyword[false] Punctuation[,] Keyword[null] "
           "Punctuation[]] Punctuation[,] Key[\"c\"] Punctuation[:] String[\"x\"] Punctuation[}]";
    // The same kind of quoted text is a key or a value by its container: "v" and "w" stand in
    // arrays, "k" and "m" in objects. "n" proves that the outer object's state comes back once the
    // nested array has closed.
    QTest::newRow("json keys only in objects")
        << "JSON" << "[\"v\", {\"k\": [\"w\", {\"m\": 1}], \"n\": \"x\"}, \"y\"]"
        << "Punctuation[[] String[\"v\"] Punctuation[,] Punctuation[{] Key[\"k\"] Punctuation[:] "
           "Punctuation[[] String[\"w\"] Punctuation[,] Punctuation[{] Key[\"m\"] Punctuation[:] Number[1] "
           "Punctuation[}] Punctuation[]] Punctuation[,] Key[\"n\"] Punctuation[:] String[\"x\"] "
           "Punctuation[}] Punctuation[,] String[\"y\"] Punctuation[]]";
    // In the second string the two backslashes pair up, so the quote after them closes it. Were
    // the last backslash to escape that quote, the third string would be read inside out.
    QTest::newRow("json escapes")
        << "JSON" << "[\"a\\\"b\", \"c\\\\\", \"d\\u00e9\"]"
        << "Punctuation[[] String[\"a\\\"b\"] Punctuation[,] String[\"c\\\\\"] Punctuation[,] "
           "String[\"d\\u00e9\"] Punctuation[]]";
    // The escape takes the blank and nothing more, so the next quote ends the string and 1 is
    // still a number.
    QTest::newRow("json backslash before a blank escapes the blank")
        << "JSON" << "[\"a\\ \", 1]"
        << "Punctuation[[] String[\"a\\ \"] Punctuation[,] Number[1] Punctuation[]]";
    QTest::newRow("json escaped quote in a key")
        << "JSON" << "{\"a\\\"b\": \"c\"}"
        << "Punctuation[{] Key[\"a\\\"b\"] Punctuation[:] String[\"c\"] Punctuation[}]";
    // The minus sign belongs to the number here, even before a bare 0, and the exponent may be
    // written with e or E and with or without a sign.
    QTest::newRow("json numbers")
        << "JSON" << "[-1.5e+3, 0, 12E-2, 7.25, 1e5, -0]"
        << "Punctuation[[] Number[-1.5e+3] Punctuation[,] Number[0] Punctuation[,] Number[12E-2] "
           "Punctuation[,] Number[7.25] Punctuation[,] Number[1e5] Punctuation[,] Number[-0] Punctuation[]]";
    // A key and its colon, or a colon and its value, may be parted by a line end, so what the
    // lexer expects next has to be carried from line to line.
    QTest::newRow("json over lines")
        << "JSON" << "{\n  \"a\":\n    \"b\",\n  \"c\"\n  : 2\n}"
        << "Punctuation[{] Key[\"a\"] Punctuation[:] String[\"b\"] Punctuation[,] Key[\"c\"] "
           "Punctuation[:] Number[2] Punctuation[}]";
    // A raw line end does not close the string: it runs on to the next quote, and the lexing after
    // it is back in step, as the 1 shows.
    QTest::newRow("json string over two lines")
        << "JSON" << "[\"a\nb\", 1]"
        << "Punctuation[[] String[\"a\\nb\"] Punctuation[,] Number[1] Punctuation[]]";
    // Words match exactly, case included, so "tru" and "True" give no region. The comma and the
    // key after them must still be recognised.
    QTest::newRow("json unknown words stay plain")
        << "JSON" << "{\"a\": tru, \"b\": True}"
        << "Punctuation[{] Key[\"a\"] Punctuation[:] Punctuation[,] Key[\"b\"] Punctuation[:] Punctuation[}]";

    // XML
    QTest::newRow("xml declaration, attributes, text and entities")
        << "XML" << "<?xml version=\"1.0\"?>\n<root a=\"1\" b='x &amp; y'>t &lt; u</root>"
        << "Processing instruction[<?xml version=\"1.0\"?>] Tag bracket[<] Tag name[root] "
           "Attribute name[a] Attribute value[\"1\"] Attribute name[b] Attribute value['x] Entity[&amp;] "
           "Attribute value[y'] Tag bracket[>] Text[t] Entity[&lt;] Text[u] Tag bracket[</] "
           "Tag name[root] Tag bracket[>]";
    // Colons, hyphens and dots stay inside a single name, and "/>" and "</" are each one bracket
    // region rather than two.
    QTest::newRow("xml nested with names of several parts")
        << "XML" << "<ns:a xml:lang=\"en\"><b-c d.e=\"f\"/><g/></ns:a>"
        << "Tag bracket[<] Tag name[ns:a] Attribute name[xml:lang] Attribute value[\"en\"] Tag bracket[>] "
           "Tag bracket[<] Tag name[b-c] Attribute name[d.e] Attribute value[\"f\"] Tag bracket[/>] "
           "Tag bracket[<] Tag name[g] Tag bracket[/>] Tag bracket[</] Tag name[ns:a] Tag bracket[>]";
    // Neither "]" nor "]>" ends the section. With "]]]>" the last two brackets and the ">" form
    // the end, so the scan must not give up on the match when it meets a third bracket.
    QTest::newRow("xml comment and cdata")
        << "XML" << "<a><!-- c <b> --><![CDATA[ <x> ] ]> ]]]></a>"
        << "Tag bracket[<] Tag name[a] Tag bracket[>] Comment[<!-- c <b> -->] "
           "CDATA[<![CDATA[ <x> ] ]> ]]]>] Tag bracket[</] Tag name[a] Tag bracket[>]";
    QTest::newRow("xml multi-line comment, cdata and tag")
        << "XML" << "<!-- a\nb -->\n<![CDATA[x\n]]>\n<a\n  b=\"1\"\n>"
        << "Comment[<!-- a\\nb -->] CDATA[<![CDATA[x\\n]]>] Tag bracket[<] Tag name[a] "
           "Attribute name[b] Attribute value[\"1\"] Tag bracket[>]";
    // Of the three ">" in the declaration, the first is inside quotes and the second inside the
    // square brackets. The third, after the closing bracket, is the one that ends the region.
    QTest::newRow("xml doctype with internal subset")
        << "XML" << "<!DOCTYPE n [<!ENTITY e \"a>b\">]>\n<n>&e;</n>"
        << "Doctype[<!DOCTYPE n [<!ENTITY e \"a>b\">]>] Tag bracket[<] Tag name[n] Tag bracket[>] "
           "Entity[&e;] Tag bracket[</] Tag name[n] Tag bracket[>]";
    // XML knows no backslash escape, unlike the JSON and SQL rows: the quote after "dir\" closes
    // the value. A quote of the other sort inside a value is plain content.
    QTest::newRow("xml value ends at its quote, backslash or not")
        << "XML" << "<a p=\"C:\\dir\\\" q='it\"s'>x</a>"
        << "Tag bracket[<] Tag name[a] Attribute name[p] Attribute value[\"C:\\dir\\\"] "
           "Attribute name[q] Attribute value['it\"s'] Tag bracket[>] Text[x] Tag bracket[</] "
           "Tag name[a] Tag bracket[>]";
    // A "<" followed by a blank opens no tag and "&&" starts no entity, so the whole of "a < b &&
    // c" is one text region. Decimal and hexadecimal references still cut the text.
    QTest::newRow("xml stray brackets and ampersands are text")
        << "XML" << "a < b && c &#x41; d &#65; e"
        << "Text[a < b && c] Entity[&#x41;] Text[d] Entity[&#65;] Text[e]";
    QTest::newRow("xml multi-line attribute value")
        << "XML" << "<a t=\"one\ntwo\">"
        << "Tag bracket[<] Tag name[a] Attribute name[t] Attribute value[\"one\\ntwo\"] Tag bracket[>]";

    // SQL
    QTest::newRow("sql select with every string form")
        << "SQL" << "SELECT a, `my``col` FROM t WHERE b = 'it''s' AND c <> \"q\\\"x\";"
        << "Keyword[SELECT] Identifier[`my``col`] Keyword[FROM] Keyword[WHERE] Operator[=] "
           "String['it''s'] Keyword[AND] Operator[<>] String[\"q\\\"x\"]";
    // Two dashes start a comment when a blank or the end of the text follows; in "--not" they are
    // an operator and the word after them is a keyword. Quotes inside comments must open no
    // string, or the lines below would be swallowed.
    QTest::newRow("sql three comment forms")
        << "SQL" << "-- line 'x\n# hash \"y\nSELECT /* block\n `z` */ 1 --not\n--"
        << "Comment[-- line 'x] Comment[# hash \"y] Keyword[SELECT] Comment[/* block\\n `z` */] "
           "Number[1] Operator[--] Keyword[not] Comment[--]";
    // A colon has two readings: ":=" is an operator, while ":name" is a variable. The dot in
    // "@@session.sql_mode" does not split the variable.
    QTest::newRow("sql variables")
        << "SQL" << "SET @a := @@session.sql_mode, @b = :name + ?"
        << "Keyword[SET] Variable[@a] Operator[:=] Variable[@@session.sql_mode] Variable[@b] "
           "Operator[=] Variable[:name] Operator[+] Variable[?]";
    // "1abc" is neither a number nor a keyword and gives no region. The minus in "2 - 3" is an
    // operator of its own, where JSON would take a sign into the number.
    QTest::newRow("sql numbers")
        << "SQL" << "SELECT 1.5e-3, .5, 0x1F, 1abc, 2 - 3"
        << "Keyword[SELECT] Number[1.5e-3] Number[.5] Number[0x1F] Number[2] Operator[-] Number[3]";
    // Whole words are matched, so "selected" is no keyword although it begins with one.
    QTest::newRow("sql keywords in any case")
        << "SQL" << "select Select SELECT selected"
        << "Keyword[select] Keyword[Select] Keyword[SELECT]";
    // Both ways of putting a quote into a string count. In 'd''' the second and third quotes are a
    // doubled pair and the fourth closes the string.
    QTest::newRow("sql escapes and doubled quotes")
        << "SQL" << "'a\\'b' 'c\\\\' 'd''' \"e\"\"f\""
        << "String['a\\'b'] String['c\\\\'] String['d'''] String[\"e\"\"f\"]";
    QTest::newRow("sql backslash before a blank escapes the blank")
        << "SQL" << "'a\\ ' 'b'"
        << "String['a\\ '] String['b']";
    QTest::newRow("sql string over lines")
        << "SQL" << "INSERT INTO t VALUES ('a\nb', 2)"
        << "Keyword[INSERT] Keyword[INTO] Keyword[VALUES] String['a\\nb'] Number[2]";
}

// Nothing is called between SetText and the comparison, so the language has to be installed first
// and the regions have to be ready when SetText returns. The error count catches a states system
// that went astray even where the regions happen to come out right.
void TestDataLanguages::regions()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    CParseDriver driver;
    InstallerOf(language)(driver);
    driver.SetText(text.toStdWString());
    QCOMPARE(NamedRegions(driver, text, language), expected);
    QCOMPARE(driver.GetStatesErrors(), 0);
    QCOMPARE(driver.GetLanguageAt(CTextPoint(0, 0)), language.toStdWString());
}

// The insert goes in front of the needle's last character: the id 20 becomes 270 with "7" and
// 2[1]0 with the bracket pair. In the attribute row the last character is the closing quote, so
// the inserted k=" ends the value early and the quotes pair up differently from there on. The SQL
// insert lands in the table name, t20 becoming t2abc0.
void TestDataLanguages::localEditStaysLocal_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("insert");
    QTest::newRow("json value") << "JSON" << "\"id\": 20" << "7";
    QTest::newRow("json bracket pair") << "JSON" << "\"id\": 20" << "[1]";
    QTest::newRow("xml text") << "XML" << "Title &amp; more 20" << "x";
    QTest::newRow("xml attribute") << "XML" << "id=\"b20\"" << " k=\"v\"";
    QTest::newRow("sql string") << "SQL" << "'it''s', \"q\\\"x\" FROM t20" << "abc";
}

void TestDataLanguages::localEditStaysLocal()
{
    QFETCH(QString, language);
    QFETCH(QString, needle);
    QFETCH(QString, insert);
    QString model = DocumentOf(language);
    CParseDriver driver;
    InstallerOf(language)(driver);
    driver.SetText(model.toStdWString());
    const int at = model.indexOf(needle) + needle.size() - 1;
    QVERIFY(at > 0);
    // Changes the driver and the model alike, which lets the model serve as the source of the
    // scratch parse below.
    Edit(driver, model, at, 0, insert);
    // The lexing restarts at the nearest line start before the edit that keeps a
    // checkpoint and stops at the first later one in step: they lie a few short lines
    // apart.
    QVERIFY2(driver.GetRelexedLines() <= 10, qPrintable(QString::number(driver.GetRelexedLines())));
    // Few lines lexed again is no merit by itself: the regions of the whole document must still
    // equal those of a fresh parse.
    QCOMPARE(RegionList(driver), Scratch(language, model));
}

// The steps of a row build on one another, so occurrences, counted from 1, refer to the text the
// earlier steps left. In the JSON row the first step splits the key of id 4, after which the fifth
// match of the opening quote with "name" is the one in id 5. A new step in the middle can thus
// shift the ones behind it. No field may hold "|", the separator.
void TestDataLanguages::scriptedEditsMatchScratch_data()
{
    QTest::addColumn<QString>("language");
    // Each step: "needle|occurrence|offset|remove|insert" (insert may hold \n).
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("json") << "JSON"
                          << QStringList{
                                 "\"name\"|5|1|0|\n",          // a key split over two lines
                                 "\"name|5|0|1|",              // a quote less: strings pair up anew
                                 "name\"|5|0|0|\"",
                                 "\"item|9|0|1|",              // a value string loses its quote
                                 "item \\\"8|1|0|0|\"",        // and gets it back
                                 "\"items\": [|1|9|1|{",      // an array becomes an object
                                 "\"items\": {|1|9|1|[",
                                 "\"tags\"|3|0|0|\"\\\n",      // a backslash at a line end inside a string
                                 "\"\\\n\"tags|1|0|3|",
                             };
    QTest::newRow("xml") << "XML"
                         << QStringList{
                                "<title>|4|0|0|<!-- open\n",     // a comment that runs to the next "-->"
                                "<!-- open|1|0|4|",              // and is no comment any more
                                "<![CDATA[|4|0|0|<![CDATA[\n",   // cdata over lines
                                "]]></code>|4|0|3|",             // that loses its end
                                "</code>|4|0|0|]]>",             // and finds it again
                                "<book id=\"b6\"|1|6|0|\n",      // a tag over two lines
                                "lang='en'>|7|6|0|\n",           // a value over two lines
                                "<title>|9|6|1|",                // a tag without its end
                                "<title|9|6|0|>",
                                "<!DOCTYPE catalog>|1|17|0| [\n<!ENTITY e \"x]>\"",
                                "\"x]>\"|1|5|0|]",               // the internal subset closes
                                "</catalog>\n|1|11|0|<![CDATA[\n>y]]", // the text ends on "]]"
                                ">y]]|1|4|0|z",                  // an edit on that line: ">" is no end
                            };
    // Once a step has damaged one place, the damaged text is unique: 'it's' with its single inner
    // quote exists just once, so the repair asks for occurrence 1 and not 6.
    QTest::newRow("sql") << "SQL"
                         << QStringList{
                                "/* block|4|0|0|/* opened ",     // a comment in a comment
                                "comment */|4|8|2|",             // the comment runs to the next "*/"
                                "comment|4|8|0|*/",              // and ends again
                                "'it''s'|6|3|1|",                // the doubled quote broken
                                "'it's'|1|3|0|'",                // and whole again
                                "\"q\\\"x\"|7|2|0|\n",           // a string split across lines
                                "-- query 9|1|0|1|",             // a line comment undone
                                "`id`|10|0|1|",                  // a backquote removed
                                "id`, 'it|10|0|0|`",
                            };
}

void TestDataLanguages::scriptedEditsMatchScratch()
{
    QFETCH(QString, language);
    QFETCH(QStringList, steps);
    QString model = DocumentOf(language);
    CParseDriver driver;
    InstallerOf(language)(driver);
    driver.SetText(model.toStdWString());
    for (const QString &step : steps) {
        // Empty fields are kept by the split, so a step that inserts nothing ends in "|" and still
        // gives five parts.
        const QStringList parts = step.split(QLatin1Char('|'));
        QCOMPARE(parts.size(), 5);
        // Starting from -1 makes the first search begin at 0. Later searches begin one character
        // after the last match, and a needle that runs out fails the test with the step's own
        // text.
        int at = -1;
        for (int i = 0; i < parts[1].toInt(); ++i) {
            at = model.indexOf(parts[0], at + 1);
            QVERIFY2(at >= 0, qPrintable(step));
        }
        at += parts[2].toInt();
        Edit(driver, model, at, parts[3].toInt(), parts[4]);
        // The text is compared before the regions, so a slip in applying the edit is not mistaken
        // for a lexing error.
        QCOMPARE(QString::fromStdWString(driver.GetText()), model);
        const QStringList incremental = RegionList(driver);
        const QStringList scratch = Scratch(language, model);
        if (incremental != scratch)
            QFAIL(qPrintable(QStringLiteral("after \"%1\"").arg(step)));
    }
    QCOMPARE(driver.GetStatesErrors(), 0);
}

// The pieces are mostly the marks that open, close or escape a region, since inserting one of
// these can change the meaning of much of what follows. The blank and the "x" add plain text
// between them.
void TestDataLanguages::randomEditsMatchScratch_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("json") << "JSON"
                          << QStringList{"\"", "\\", "{", "}", "[", "]", ":", ",", "\n", "-1.5e3", "true",
                                         " ", "x"};
    QTest::newRow("xml") << "XML"
                         << QStringList{"<", ">", "/>", "</", "<!--", "-->", "<![CDATA[", "]]>", "\"", "'",
                                        "&amp;", "&", "=", "\n", "<?", "?>", "<!DOCTYPE", "[", "]", " ", "x"};
    QTest::newRow("sql") << "SQL"
                         << QStringList{"'", "\"", "`", "\\", "''", "/*", "*/", "-- ", "#", "\n", "@", "@@",
                                        ":", "?", "1.5", "SELECT", " ", "x"};
}

void TestDataLanguages::randomEditsMatchScratch()
{
    QFETCH(QString, language);
    QFETCH(QStringList, pieces);
    // With a fixed seed the generator gives the same numbers on each run, so a failing step can be
    // met again. A change to the pieces, or to the number or order of the draws below, makes a
    // different series of edits.
    std::mt19937 random(20261217);
    // The cut falls wherever 1200 characters end, possibly inside a region. It also bounds the
    // cost, as each of the 300 steps parses the whole text afresh.
    QString model = DocumentOf(language).left(1200);
    CParseDriver driver;
    InstallerOf(language)(driver);
    driver.SetText(model.toStdWString());
    for (int step = 0; step < 300; ++step) {
        // The extra one lets an edit fall at the very end, and keeps the divisor from being zero
        // if the text has become empty.
        const int at = int(random() % uint(model.size() + 1));
        // One step in three or so removes up to five characters, cut to what is left after the
        // position: two before the end, a draw of 5 removes 2.
        const int remove = random() % 3 == 0 ? std::min(int(random() % 6), int(model.size()) - at) : 0;
        // About a quarter of the steps insert nothing, and together with no removal that is an
        // edit which changes nothing; this too must leave the regions as they were.
        const QString insert = random() % 4 == 0 ? QString() : pieces[int(random() % uint(pieces.size()))];
        Edit(driver, model, at, remove, insert);
        QCOMPARE(QString::fromStdWString(driver.GetText()), model);
        if (RegionList(driver) != Scratch(language, model))
            QFAIL(qPrintable(QStringLiteral("step %1: \"%2\" at %3").arg(step).arg(insert).arg(at)));
    }
}

void TestDataLanguages::badInput_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    std::mt19937 random(7);
    QString binary;
    // Values from 0 to 255, so the text holds control characters and NULs besides the marks of the
    // languages.
    for (int i = 0; i < 20000; ++i)
        binary += QChar(ushort(random() % 256));
    QString wide;
    // The draw gives 1 to 65535: NUL is left to its own row, while unpaired surrogates do occur.
    for (int i = 0; i < 5000; ++i)
        wide += QChar(ushort(random() % 0xFFFF + 1));
    const char nulBytes[] = "{\"a\0\": \0 <a\0 b='\0'> 'x\0' -- \0\n/*\0";
    // The length is passed because the text has NULs inside, at which a length-less conversion
    // would stop. The one subtracted is the terminator the compiler adds to the literal.
    const QString nul = QString::fromLatin1(nulBytes, int(sizeof(nulBytes)) - 1);
    // Each language gets the whole set, including text written for the other two, as a lexer has
    // to cope with input that is not its own.
    for (const char *language : {"JSON", "XML", "SQL"}) {
        // Fills the language column and hands the row back for the text. The columns are filled in
        // the order they were added, so the language has to go in first.
        auto row = [language](const char *name) -> QTestData & {
            QTestData &data = QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(language), QLatin1String(name))));
            data << QString::fromLatin1(language);
            return data;
        };
        row("binary bytes") << binary;
        row("any utf-16 units") << wide;
        row("nul characters") << nul;
        // Lines of 50000 characters and more make work that grows with the square of the line's
        // length show up as a stall, which short samples would hide.
        row("long word line") << QString(50000, QLatin1Char('a'));
        row("long quote line") << QString(50000, QLatin1Char('"'));
        row("long single quote line") << QString(50000, QLatin1Char('\''));
        // An even number of backslashes after the quote pairs up completely, so the string is
        // still open when the text ends.
        row("long backslash line") << QStringLiteral("\"") + QString(50000, QLatin1Char('\\'));
        row("long bracket line") << QString(50000, QLatin1Char('['));
        row("long tag line") << QString(50000, QLatin1Char('<'));
        row("long number line") << QString(50000, QLatin1Char('1')) + QStringLiteral(".5e");
        row("long mixed line") << QStringLiteral("{\"a\":[1,'x',<b c=\"d\">&amp;]} -- ").repeated(2000);
        // The text ends on a backslash, an escape with no character left to take.
        row("unclosed string") << QStringLiteral("[\"a\nb\\");
        row("unclosed comment") << QStringLiteral("<!-- a\nb /* c\nd");
        row("unclosed tag") << QStringLiteral("<a b=\"x\n<c d='");
        row("unclosed cdata") << QStringLiteral("<![CDATA[ a\n]]");
        row("unclosed doctype") << QStringLiteral("<!DOCTYPE a [ <!-- \"");
        // The doubled backquote at the end is content, so the identifier is still open there.
        row("unclosed identifier") << QStringLiteral("SELECT `a\n``");
        row("empty") << QString();
        row("only line ends") << QString(1000, QLatin1Char('\n'));
        row("carriage returns") << QStringLiteral("{\"a\":\r\n 1}\r\n<a>\r\n-- x\r\n");
        // Every line opens an array and an object, which leaves 800 levels open at the end and has
        // them carried over 400 line ends.
        row("deep nesting over lines") << QStringLiteral("[{\"a\":\n").repeated(400);
    }
}

void TestDataLanguages::badInput()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    CParseDriver driver;
    InstallerOf(language)(driver);
    driver.SetText(text.toStdWString());
    // Lone surrogates do not survive the trip to a wide string; the rest must.
    QCOMPARE(QString::fromStdWString(driver.GetText()), QString::fromStdWString(text.toStdWString()));
    // The three strings hold openers and closers of the languages' quotes, comments and CDATA, so
    // edits made with them can open and shut regions in what is already broken text. An empty
    // answer means no fault was found.
    const QString fault = EditsKeepRegionsSound(driver, L"\"<!--/*", L"\n*/-->\"'`\n", L"]]>");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The text is read back from the driver rather than taken from the row, so both sides describe
    // what the driver holds now.
    QCOMPARE(RegionList(driver), Scratch(language, QString::fromStdWString(driver.GetText())));
    QCOMPARE(driver.GetStatesErrors(), 0);
}

// Runs without a GUI application, as the parse driver is used here without a window. The moc
// output is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDataLanguages)
#include "tst_datalanguages.moc"
