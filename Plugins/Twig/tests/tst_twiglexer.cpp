// The Twig lexer inside the web languages on the document parse driver: the regions of
// output tags, statements and comments, the hand-over between HTML and Twig, the keyword
// file, edits against a fresh parse, and damaged input.

#include "TwigRegions.h"
#include "TwigStates.h"

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"
#include "Outside/Parser/tests/ParserTestText.h"
#include "Lib/GRBase/SRegion.h"

#include <QtTest>

#include <random>

using namespace TE::SyntaxParser;
using namespace TE::Twig;
using namespace ParserTest;

namespace {

// Checks what the lexer makes of a text by turning the driver's regions into one readable line, or
// by holding an edited driver against a fresh parse of the same text. The drivers of all tests are
// set up through one function, which reads the path of the keyword file from a global at the
// moment of the call. The keyword test swaps that global and puts it back, so the order of those
// steps matters to the tests that run after it. The region set is built once and shared by the
// drivers, which lets regions of different drivers refer to the same kinds.
CTwigRegionSet &Regions()
{
    static CTwigRegionSet regions;
    return regions;
}

// Read again at each InstallTwig call, so a new path counts for drivers set up afterwards and not
// for those already made.
std::wstring g_keywordFile = QStringLiteral(TWIG_KEYWORDS).toStdWString();

// Its signature is the one ScratchRegions takes, so the edited driver and the fresh one it is
// compared with get the same setup.
void InstallTwig(CParseDriver &driver)
{
    InstallWebLanguages(driver);
    driver.SetStatesSystem(new CTwigStatesSystem(Regions(), g_keywordFile));
}

// The Twig regions only ("Twig Start[{{] Twig Varname[user] ..."), host regions left out.
QString TwigRegions(const QString &text)
{
    CParseDriver driver;
    InstallTwig(driver);
    driver.SetText(text.toStdWString());
    std::vector<SRegion> regions = driver.GetRegions();
    // Brings the regions into text order for the expected strings. The stable sort keeps regions
    // that start at the same point in the order the driver gave them, so the result does not vary.
    std::stable_sort(regions.begin(), regions.end(),
                     [](const SRegion &a, const SRegion &b) { return a.m_ptStart < b.m_ptStart; });
    QStringList out;
    for (const SRegion &region : regions) {
        // Host regions such as HTML, and regions without a kind, would clutter the expected
        // strings.
        if (!region.m_pKind || region.m_pKind->GetGroup() != L"Twig")
            continue;
        // Regions hold line and column points, while mid() needs an index and a length, so both
        // ends are converted. A region across a line break is cut out correctly this way.
        const int from = Offset(text, region.m_ptStart);
        QString piece = text.mid(from, Offset(text, region.m_ptEnd) - from);
        piece.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        out << QStringLiteral("%1[%2]").arg(QString::fromStdWString(region.m_pKind->GetName()), piece);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestTwigLexer : public QObject
{
    Q_OBJECT

private slots:
    void regions_data();
    void regions();
    void keywordFile();
    void editsMatchFreshParse();
    void damagedInput_data();
    void damagedInput();
};

void TestTwigLexer::regions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Blanks between the names yield no entry of their own, here or in the rows below.
    QTest::newRow("output with a filter")
        << "a {{ user.name|upper }} b"
        << "Twig Start[{{] Twig Varname[user] Twig Base[.] Twig Varname[name] Twig Base[|] Twig Filter[upper] "
           "Twig End[}}]";
    QTest::newRow("blank between the braces") << "a { { b" << "";
    QTest::newRow("empty braces") << "a {} b" << "";
    QTest::newRow("comment") << "{#c#}" << "Twig Comment[{] Twig Comment[#c] Twig Comment[#}]";
    // The pair "# }" with a blank in it does not close, so the comment text runs on to the real
    // "#}". The opener is split: "{" is one region and "#" already belongs to the next.
    QTest::newRow("comment not closed by a spaced pair")
        << "{# a # } b #}" << "Twig Comment[{] Twig Comment[# a # } b] Twig Comment[#}]";
    QTest::newRow("comment left open") << "{# a # } b" << "Twig Comment[{] Twig Comment[# a # } b]";
    // The backslash is an ordinary character, so the quote after it ends the string and b becomes
    // a variable. The last quote then opens a new string, which takes in the closing braces, and
    // no Twig End appears.
    QTest::newRow("no escape in strings")
        << "{{ 'a\\'b' }}"
        << "Twig Start[{{] Twig String['] Twig String[a\\] Twig String['] Twig Varname[b] Twig String['] "
           "Twig String[}}]";
    QTest::newRow("apostrophe inside a double-quoted string")
        << "{{ \"it's\" }}" << "Twig Start[{{] Twig String[\"] Twig String[it's] Twig String[\"] Twig End[}}]";
    QTest::newRow("percent sign inside an expression")
        << "{{ a % b }}" << "Twig Start[{{] Twig Varname[a] Twig Base[%] Twig Varname[b] Twig End[}}]";
    QTest::newRow("lone closing brace")
        << "{{ a } b }}" << "Twig Start[{{] Twig Varname[a] Twig Base[}] Twig Varname[b] Twig End[}}]";
    // Openers do not nest: inside a tag "{{" is two plain braces, and the first "}}" ends the tag.
    QTest::newRow("two openers inside code")
        << "{{ {{ }}" << "Twig Start[{{] Twig Base[{] Twig Base[{] Twig End[}}]";
    // A name followed by a parenthesis is a function even with blanks between, so the lexer has to
    // look past them before it settles the kind of f.
    QTest::newRow("function, blank before the parenthesis")
        << "{{ f (x) }}" << "Twig Start[{{] Twig Funcname[f] Twig Base[(] Twig Varname[x] Twig Base[)] Twig End[}}]";
    QTest::newRow("function") << "{{ f(x) }}"
                              << "Twig Start[{{] Twig Funcname[f] Twig Base[(] Twig Varname[x] Twig Base[)] Twig End[}}]";
    // Keywords are matched by case, so IF is a variable like any other name.
    QTest::newRow("keyword as written only")
        << "{% IF a %}" << "Twig Start[{%] Twig Varname[IF] Twig Varname[a] Twig End[%}]";
    QTest::newRow("statement with keywords and a number")
        << "{% if a > 5 %}x{% endif %}"
        << "Twig Start[{%] Twig KeyWord[if] Twig Varname[a] Twig Base[>] Twig Number[5] Twig End[%}] "
           "Twig Start[{%] Twig KeyWord[endif] Twig End[%}]";
    QTest::newRow("tag in an attribute value")
        << "<a href=\"{{ u }}\">x</a>" << "Twig Start[{{] Twig Varname[u] Twig End[}}]";
    // The braces of the style sheet must not leave a state behind that hides the tags after it.
    QTest::newRow("style braces before a tag")
        << "<style>p{color: red}</style><a href=\"{{ u }}\">{{ v }}</a>"
        << "Twig Start[{{] Twig Varname[u] Twig End[}}] Twig Start[{{] Twig Varname[v] Twig End[}}]";
    QTest::newRow("lone brace then a tag") << "a { {{ b }}" << "Twig Start[{{] Twig Varname[b] Twig End[}}]";
    // The line break inside the tag is a region of its own; TwigRegions writes it as a backslash
    // and n.
    QTest::newRow("tag across lines")
        << "<p>{{ a\n|upper }}</p>" << "Twig Start[{{] Twig Varname[a] Twig Base[\\n] Twig Base[|] Twig Filter[upper] Twig End[}}]";
}

void TestTwigLexer::regions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TwigRegions(text), expected);
}

// A name in both lists is a keyword; without a keyword file no keyword or filter shows
// and the rest is as before.
void TestTwigLexer::keywordFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString both = dir.filePath(QStringLiteral("both.xml"));
    QFile file(both);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Here "if" stands in both lists, with the filter entry first, so the keyword does not win
    // merely by its place in the file.
    file.write("<root><filter name=\"if\"/><keyword name=\"if\"/><filter name=\"upper\"/></root>");
    file.close();
    const std::wstring saved = g_keywordFile;
    g_keywordFile = both.toStdWString();
    QCOMPARE(TwigRegions(QStringLiteral("{% if a|upper %}")),
             QStringLiteral("Twig Start[{%] Twig KeyWord[if] Twig Varname[a] Twig Base[|] Twig Filter[upper] "
                            "Twig End[%}]"));
    // The three files differ in how they fail to give names: a root without entries, no file at
    // all, and XML cut off inside a tag.
    for (const QString &name : {QStringLiteral("empty.xml"), QStringLiteral("missing.xml"), QStringLiteral("broken.xml")}) {
        const QString path = dir.filePath(name);
        // The missing file is left uncreated on purpose; the path alone is handed over.
        if (name != QLatin1String("missing.xml")) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(name == QLatin1String("broken.xml") ? "<root><keyword name=" : "<root/>");
        }
        g_keywordFile = path.toStdWString();
        // Without the lists "if" falls back to a variable, and "upper" becomes a function because
        // a parenthesis follows it.
        QCOMPARE(TwigRegions(QStringLiteral("{% if a|upper(1) %}")),
                 QStringLiteral("Twig Start[{%] Twig Varname[if] Twig Varname[a] Twig Base[|] Twig Funcname[upper] "
                                "Twig Base[(] Twig Number[1] Twig Base[)] Twig End[%}]"));
    }
    // The tests after this one set up their drivers from the same global and need the real file.
    g_keywordFile = saved;
}

// After each of 500 seeded random edits the regions are those of a fresh parse.
void TestTwigLexer::editsMatchFreshParse()
{
    // Most of these are delimiters and quotes, so a single insertion can change the meaning of all
    // the text behind it, which is where an incremental parse may stop too early.
    const QString pieces[] = {QStringLiteral("{{"), QStringLiteral("}}"), QStringLiteral("{%"), QStringLiteral("%}"),
                              QStringLiteral("{#"), QStringLiteral("#}"), QStringLiteral("'"), QStringLiteral("\""),
                              QStringLiteral("("), QStringLiteral(")"), QStringLiteral(" a|upper "),
                              QStringLiteral("\n"), QStringLiteral("<p>"), QStringLiteral("if"), QStringLiteral("x")};
    QString model = QStringLiteral("<ul>\n{% for u in users %}\n<li>{{ u.name|upper }}</li>\n{% endfor %}\n</ul>\n"
                                   "{# done #}\n<a href=\"{{ path('x') }}\">y</a>\n");
    CParseDriver driver;
    InstallTwig(driver);
    driver.SetText(model.toStdWString());
    // The fixed seed repeats the same edits on each run, so a failure can be reproduced by its
    // edit number.
    std::mt19937 random(93);
    for (int i = 0; i < 500; ++i) {
        // Changes the model text and the driver alike; the comparison below depends on the two
        // staying in step.
        const QString edit = RandomEdit(random, pieces, model, driver);
        const QStringList fresh = ScratchRegions(&InstallTwig, model);
        if (RegionList(driver) != fresh)
            QFAIL(qPrintable(QStringLiteral("edit %1 (%2) on\n%3").arg(i).arg(edit, model)));
    }
}

void TestTwigLexer::damagedInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("unterminated tag") << "<p>{{ a.b(";
    QTest::newRow("unterminated string") << "{{ 'abc";
    QTest::newRow("unterminated comment") << "{# abc";
    QTest::newRow("four openers") << "{{{{";
    QTest::newRow("deep parentheses") << "{{ " + QString(10000, QLatin1Char('(')) + " }}";
    QString binary;
    // Starts at 1, so the null character is left out. The row places the same characters inside a
    // tag and again behind it.
    for (int i = 1; i < 256; ++i)
        binary += QChar(i);
    QTest::newRow("binary") << "{{ " + binary + " }}" + binary;
}

void TestTwigLexer::damagedInput()
{
    QFETCH(QString, text);
    CParseDriver driver;
    InstallTwig(driver);
    driver.SetText(text.toStdWString());
    QCOMPARE(driver.GetStatesErrors(), 0);
    // The strings inserted open a tag, close one and start a statement with an open quote, and
    // open a comment. An empty answer means no complaint about the regions.
    QCOMPARE(EditsKeepRegionsSound(driver, L"{{ ", L"}} {% '", L"{#"), QString());
}

QTEST_GUILESS_MAIN(TestTwigLexer)
#include "tst_twiglexer.moc"
