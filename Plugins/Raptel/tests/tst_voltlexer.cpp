// The Volt lexer inside the web languages on the document parse driver: the regions of
// output tags, statement tags, comments, strings, filters and brackets as the table's
// entries; the keywords of the data file in their exact case, and none without it; the
// hand-over back to the host; a Volt parser without a host.

#include "VoltRegions.h"
#include "VoltSemanticParser.h"
#include "VoltStatesSystem.h"

#include "Lib/GRBase/SRegion.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"
#include "Outside/Parser/tests/ParserTestText.h"

#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace TE::SyntaxParser;
using namespace TE::Raptel;
using TE::Base::CTextPoint;

namespace {

// The set is built on first use and stays the same object, so the region pointers that the drivers
// produce match the keys of EntryNames().
CVoltRegionSet &Regions()
{
    static CVoltRegionSet regions;
    return regions;
}

// Turns a region pointer into a short name for the expected strings. The map is filled once by the
// lambda, which pairs the name at position i with the region that EVolt(i) selects.
const std::map<const ISynRegion *, QString> &EntryNames()
{
    static const std::map<const ISynRegion *, QString> names = [] {
        // The order must follow EVolt, since nothing but the position links a name to its region.
        // The loop below runs to kVoltRegionCount, so a larger count with no name added here would
        // read past the array.
        const char *entries[] = {"Base",
                                 "Keyword",
                                 "Variable",
                                 "Function",
                                 "Number",
                                 "Filter",
                                 "Open",
                                 "Close",
                                 "Start",
                                 "End",
                                 "StringOpen",
                                 "StringBody",
                                 "StringClose",
                                 "CommentOpen",
                                 "CommentBody",
                                 "CommentClose",
                                 "Area"};
        std::map<const ISynRegion *, QString> out;
        for (size_t i = 0; i < kVoltRegionCount; ++i)
            out[Regions().At(EVolt(i))] = QString::fromLatin1(entries[i]);
        return out;
    }();
    return names;
}

QString KeywordFile()
{
    return QStringLiteral(TESSEL_BIN_DIR "/Plugins/RaptelData/volt_ac.xml");
}

// A driver with the web languages and Volt; the keywords read from the file when given.
void InstallVolt(CParseDriver &driver, const QString &keywords)
{
    InstallWebLanguages(driver);
    auto *volt = new CVoltStatesSystem(Regions(), nullptr);
    // An empty path skips the load and leaves the states system without keywords, which is how a
    // test asks for a lexer that has none.
    if (!keywords.isEmpty())
        volt->LoadKeywordFile(keywords.toStdWString(), Regions().At(EVolt::VoltKeyword));
    driver.SetStatesSystem(volt);
}

// Each call builds its own driver, so nothing carries over from one text to the next. The result
// lists only regions found in EntryNames(), each as name[text].
QString Lex(const QString &text, const QString &keywords = KeywordFile())
{
    CParseDriver driver;
    InstallVolt(driver, keywords);
    driver.SetText(text.toStdWString());
    return ParserTest::EntryRegions(driver, text, EntryNames());
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row.
class TestVoltLexer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void regions_data();
    void regions();
    void keywordsNeedTheirFile();
    void hostResumesAfterTheTag();
    void languageAtATag();
    void areaEnds_data();
    void areaEnds();
};

void TestVoltLexer::initTestCase()
{
    // A failure here stops the whole run, so a missing data file is reported by its path and not
    // as a series of wrong keyword regions.
    QVERIFY2(QFile::exists(KeywordFile()), qPrintable(KeywordFile()));
}

void TestVoltLexer::regions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("output tag") << "<p>{{ a }}</p>"
                                << "Start[{{] Variable[a] End[}}]";
    // A "}" followed by a blank is an ordinary closing bracket; only the adjacent pair ends the
    // tag.
    QTest::newRow("a blank between the closing braces") << "<p>{{ a } }}</p>"
                                                        << "Start[{{] Variable[a] Close[}] End[}}]";
    // The opening braces must be adjacent too, so here the text stays with the host and the
    // listing is empty.
    QTest::newRow("a blank between the opening braces") << "<p>{ { a }}</p>"
                                                        << "";
    // The "%" before a blank is an operator in base text, while the "%" directly before "}" ends
    // the tag.
    QTest::newRow("modulo inside a statement tag")
        << "{% if a % 2 %}"
        << "Start[{%] Keyword[if] Variable[a] Base[%] Number[2] End[%}]";
    QTest::newRow("filter") << "{{ name|upper }}"
                            << "Start[{{] Variable[name] Base[|] Filter[upper] End[}}]";
    // Unlike the row above, the blank after the bar makes "upper" a plain variable: a filter name
    // has to touch the bar.
    QTest::newRow("blanks around the bar")
        << "{{ name | upper }}"
        << "Start[{{] Variable[name] Base[|] Variable[upper] End[}}]";
    QTest::newRow("function call") << "{{ f(x) }}"
                                   << "Start[{{] Function[f] Open[(] Variable[x] Close[)] End[}}]";
    // The opening region holds the brace alone, and the "#" already belongs to the body. The blank
    // before "#}" is not part of the listed body.
    QTest::newRow("comment") << "a{# c #}b"
                             << "CommentOpen[{] CommentBody[# c] CommentClose[#}]";
    // The second quote closes the first string and the third opens another, so a doubled quote is
    // no escape.
    QTest::newRow("strings back to back") << "{{ 'a''b' }}"
                                          << "Start[{{] StringOpen['] StringBody[a] StringClose['] "
                                             "StringOpen['] StringBody[b] StringClose['] "
                                             "End[}}]";
    QTest::newRow("other case is no keyword") << "{% IF a %}"
                                              << "Start[{%] Variable[IF] Variable[a] End[%}]";
    // Inside a tag a single "{" is an opening bracket, and the "}" before "]" closes it without
    // ending the tag.
    QTest::newRow("square and curly brackets")
        << "{{ [a, {b}] }}"
        << "Start[{{] Open[[] Variable[a] Base[,] Open[{] Variable[b] Close[}] Close[]] End[}}]";
    QTest::newRow("unterminated output tag") << "{{ a"
                                             << "Start[{{] Variable[a]";
    // The "(" is enough to make "f" a function, even when the text stops right after it.
    QTest::newRow("call at the end of the text") << "{{ f("
                                                 << "Start[{{] Function[f] Open[(]";
    QTest::newRow("unterminated comment") << "{# c"
                                          << "CommentOpen[{] CommentBody[# c]";
}

void TestVoltLexer::regions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Lex(text), expected);
}

void TestVoltLexer::keywordsNeedTheirFile()
{
    QCOMPARE(Lex(QStringLiteral("{% for x in y %}")),
             QStringLiteral("Start[{%] Keyword[for] Variable[x] Keyword[in] Variable[y] End[%}]"));
    QCOMPARE(
        Lex(QStringLiteral("{% for x in y %}"), QString()),
        QStringLiteral("Start[{%] Variable[for] Variable[x] Variable[in] Variable[y] End[%}]"));
    QCOMPARE(Lex(QStringLiteral("{% for %}"), QStringLiteral("/nonexistent/volt_ac.xml")),
             QStringLiteral("Start[{%] Variable[for] End[%}]"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile broken(dir.filePath(QStringLiteral("volt_ac.xml")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The file breaks off inside its second element. The first one is complete, yet "for" is still
    // expected as a variable: a file that cannot be parsed to its end yields no keywords at all.
    broken.write("<root><keyword name=\"for\"/><keyword name=");
    // Closing flushes the text to disk before the lexer opens the file by name.
    broken.close();
    QCOMPARE(Lex(QStringLiteral("{% for %}"), broken.fileName()),
             QStringLiteral("Start[{%] Variable[for] End[%}]"));
}

void TestVoltLexer::hostResumesAfterTheTag()
{
    // The tag ends in the host state it began in: the attribute goes on after it.
    const QString text = QStringLiteral("<a href=\"{{ u }}\" title=\"t\">x</a>{{ v }}");
    CParseDriver driver;
    InstallVolt(driver, KeywordFile());
    driver.SetText(text.toStdWString());
    QCOMPARE(ParserTest::EntryRegions(driver, text, EntryNames()),
             QStringLiteral("Start[{{] Variable[u] End[}}] Start[{{] Variable[v] End[}}]"));
    QCOMPARE(QString::fromStdWString(driver.GetLanguageAt(ParserTest::PointOf(text, "title"))),
             QStringLiteral("HTML"));
    // An empty fault text means the check of the driver's regions found nothing wrong.
    QCOMPARE(ParserTest::RegionFault(driver), QString());
}

void TestVoltLexer::languageAtATag()
{
    const QString text = QStringLiteral("<p>{{ x }}</p>");
    CParseDriver driver;
    InstallVolt(driver, KeywordFile());
    driver.SetText(text.toStdWString());
    QCOMPARE(QString::fromStdWString(driver.GetLanguageAt(ParserTest::PointOf(text, "x"))),
             QStringLiteral("Volt"));
    QCOMPARE(QString::fromStdWString(driver.GetLanguageAt(ParserTest::PointOf(text, "</p>", 1, 1))),
             QStringLiteral("HTML"));
}

void TestVoltLexer::areaEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ranges");
    // A range reads column,line-column,line/closed. In the first tag "{{" fills columns 0 and 1
    // and "}}" starts at 5, giving 2,0-5,0; the final 1 marks a closed range, and 0 one left open.
    QTest::newRow("output and statement tags") << "{{ a }}<b>{% if x %}"
                                               << "2,0-5,0/1 12,0-18,0/1";
    QTest::newRow("open at the end") << "<p>{{ a.b"
                                     << "5,0-9,0/0";
    QTest::newRow("no tag") << "<p>{ {</p>"
                            << "";
}

// The semantic parser over the regions of a parse: a range from after each opening
// delimiter to before its closing one; a tag the text ends in stays open up to its last
// region. A closing delimiter whose region ends at column 1 ends the range at column 0.
void TestVoltLexer::areaEnds()
{
    QFETCH(QString, text);
    QFETCH(QString, ranges);
    CParseDriver driver;
    InstallVolt(driver, KeywordFile());
    driver.SetText(text.toStdWString());
    CVoltSemanticParser parser(Regions());
    auto listing = [&parser] { return ParserTest::AreaRanges(parser.GetCodeArea()); };
    std::vector<SRegion> regions = driver.GetRegions();
    // The parser pairs an opening with the closing that follows it, so regions go in by start
    // position. The stable sort keeps the driver's order for regions that share a start.
    std::stable_sort(regions.begin(), regions.end(), [](const SRegion &a, const SRegion &b) {
        return a.m_ptStart < b.m_ptStart;
    });
    // Twice: every pass starts from an empty area.
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY(parser.Begin(SDocChange(), nullptr));
        for (const SRegion &region : regions)
            parser.OnRegion(region);
        parser.End();
        parser.Complete();
        QCOMPARE(listing(), ranges);
    }

    // This round feeds two handmade regions and reads the area without End() or Complete(): the
    // range is there as soon as its closing region arrives.
    QVERIFY(parser.Begin(SDocChange(), nullptr));
    SRegion start;
    start.m_ptStart = CTextPoint(0, 0);
    start.m_ptEnd = CTextPoint(2, 0);
    start.m_pKind = Regions().At(EVolt::VoltStart);
    SRegion end;
    end.m_ptStart = CTextPoint(4, 0);
    end.m_ptEnd = CTextPoint(1, 1);
    end.m_pKind = Regions().At(EVolt::VoltEnd);
    parser.OnRegion(start);
    parser.OnRegion(end);
    QCOMPARE(listing(), QStringLiteral("2,0-0,1/1"));
}

// The tests need no window system, so this main creates only a core application.
QTEST_GUILESS_MAIN(TestVoltLexer)
#include "tst_voltlexer.moc"
