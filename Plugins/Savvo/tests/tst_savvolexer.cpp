// The Savvo lexer inside the web languages on the document parse driver: the regions of
// each sort of tag, the hand-over between host and template, incremental re-lexing
// against a fresh parse, and damaged input.

#include "SavvoRegions.h"
#include "SavvoStatesSystem.h"

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/tests/ParserTestText.h"
#include "Outside/Parser/WebLanguages.h"
#include "Lib/GRBase/RegionMaker.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/GRBase/State.h"
#include "Lib/GRBase/SynRegion.h"

#include <QtTest>

#include <map>
#include <random>

using namespace TE::SyntaxParser;
using namespace TE::Savvo;
using TE::Base::CTextPoint;
using ParserTest::Offset;

namespace {

// One set shared by every driver and states system in these tests. EntryNames looks kinds up by
// address, so regions made from a second set would not be found there and would be taken for host
// text.
CSavvoRegionSet &Regions()
{
    static CSavvoRegionSet regions;
    return regions;
}

// The entry name of every Savvo kind.
const std::map<const ISynRegion *, QString> &EntryNames()
{
    // Built on first use from the shared set and kept for the whole run, which is sound because
    // that set is static as well and its kinds keep their addresses.
    static const std::map<const ISynRegion *, QString> names = [] {
        std::map<const ISynRegion *, QString> out;
        const CSavvoRegionSet &r = Regions();
        const char *vars[] = {"GrateSign", "DollarSign", "VarName"};
        // The index is cast straight to the enum, here and in the two loops below, so each name
        // array must follow the order of its enum and the loop bound must equal its length.
        for (int i = 0; i < 3; ++i)
            out[r.Var(EVar(i))] = QString::fromLatin1(vars[i]);
        // Nineteen names for indices 0 to 18. The two Extra entries hold places 16 and 17, so that
        // TagArea lands on 18.
        const char *mains[] = {"TagText", "ParenOpen", "ParenClose", "QuoteOpen", "QuoteBody", "QuoteClose",
                               "CommaSign", "SemicolonSign", "CommentOpen", "CommentBody", "CommentClose",
                               "ArrowSign", "ModifierName", "BraceOpen", "BraceClose", "EqualsSign",
                               "Extra17", "Extra18", "TagArea"};
        for (int i = 0; i < 19; ++i)
            out[r.Main(EMain(i))] = QString::fromLatin1(mains[i]);
        const char *funcs[] = {"FunctionName", "ParamName", "ParamValue", "MethodCall"};
        for (int i = 0; i < 4; ++i)
            out[r.Func(EFunc(i))] = QString::fromLatin1(funcs[i]);
        return out;
    }();
    return names;
}

// The setup behind every parse driver in this file. The incrementally edited driver and the fresh
// one have to be configured alike, or comparing their regions would prove nothing.
void InstallSavvo(CParseDriver &driver)
{
    InstallWebLanguages(driver);
    driver.SetStatesSystem(new CSavvoStatesSystem(Regions(), nullptr));
}

std::vector<SRegion> Ordered(const CParseDriver &driver)
{
    // Sorts a copy, so the driver keeps its own order. The stable sort leaves regions with the
    // same start, such as an empty one and its neighbour, in the order the driver gave them.
    std::vector<SRegion> regions = driver.GetRegions();
    std::stable_sort(regions.begin(), regions.end(),
                     [](const SRegion &a, const SRegion &b) { return a.m_ptStart < b.m_ptStart; });
    return regions;
}

// "Entry[text]" for the Savvo regions in text order; "html" for one host region or
// more between them that holds text outside the template.
QString SavvoRegions(const CParseDriver &driver, const QString &text)
{
    QStringList out;
    // A negative start means that no run of host text is open. hostTo is read only while a run is
    // open, so it needs no reset.
    int hostFrom = -1;
    int hostTo = -1;
    auto piece = [&](int from, int to) {
        QString part = text.mid(from, to - from);
        // A line break becomes a visible \n, so each expected string in the data table stays on
        // one line.
        part.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return part;
    };
    auto flushHost = [&] {
        if (hostFrom >= 0)
            out << QStringLiteral("html[%1]").arg(piece(hostFrom, hostTo));
        hostFrom = -1;
    };
    for (const SRegion &region : Ordered(driver)) {
        if (!region.m_pKind)
            continue;
        const int from = Offset(text, region.m_ptStart);
        const int to = Offset(text, region.m_ptEnd);
        const auto named = EntryNames().find(region.m_pKind);
        if (named == EntryNames().end()) {
            // The first host region fixes the start and each later one only moves the end. The
            // several HTML regions of <a href=" therefore come out as a single html[<a href="],
            // including any gap between them.
            if (hostFrom < 0)
                hostFrom = from;
            hostTo = to;
            continue;
        }
        // Host text collected so far has to be written before the Savvo entry, or the output would
        // lose its text order.
        flushHost();
        out << QStringLiteral("%1[%2]").arg(named->second, piece(from, to));
    }
    // Host text after the last tag has no Savvo region behind it to flush it.
    flushHost();
    return out.join(QLatin1Char(' '));
}

// Every region as "x,y-x,y kind context", sorted.
QStringList AllRegions(const CParseDriver &driver)
{
    QStringList out;
    for (const SRegion &region : driver.GetRegions()) {
        const auto named = EntryNames().find(region.m_pKind);
        // Regions without a kind are kept here as "-", whereas SavvoRegions skips them. The
        // comparison of two parses must be complete, and for the same reason the context number is
        // part of each entry.
        const QString kind = !region.m_pKind ? QStringLiteral("-")
                             : named != EntryNames().end() ? named->second
                                                           : QString::fromStdWString(region.m_pKind->GetFullName());
        out << QStringLiteral("%1,%2-%3,%4 %5 %6")
                   .arg(region.m_ptStart.x)
                   .arg(region.m_ptStart.y)
                   .arg(region.m_ptEnd.x)
                   .arg(region.m_ptEnd.y)
                   .arg(kind)
                   .arg(region.m_nContext);
    }
    // The order is that of strings, so 10,0 comes before 2,0. That does no harm, as both lists in
    // a comparison are sorted the same way.
    out.sort();
    return out;
}

QStringList Fresh(const QString &text)
{
    // A new driver for each call, so nothing from an earlier text can influence the reference
    // result.
    CParseDriver fresh;
    InstallSavvo(fresh);
    fresh.SetText(text.toStdWString());
    return AllRegions(fresh);
}

// Regions that lie inside the text, in order, without overlaps.
QString Unsound(const CParseDriver &driver, const QString &text)
{
    // Returns a description of the first fault, or an empty string when there is none, so callers
    // compare with QString() and a failure prints the place.
    const std::vector<SRegion> regions = Ordered(driver);
    CTextPoint last(0, 0);
    // A text without a line break still has one line, so valid rows run from 0 to lines - 1.
    const int lines = text.count(QLatin1Char('\n')) + 1;
    for (const SRegion &region : regions) {
        if (!region.m_pKind)
            continue;
        if (region.m_ptEnd < region.m_ptStart)
            return QStringLiteral("reversed region at %1,%2").arg(region.m_ptStart.x).arg(region.m_ptStart.y);
        // Only a start before the previous end is an overlap. A region may begin exactly where the
        // last one stopped.
        if (region.m_ptStart < last)
            return QStringLiteral("overlap at %1,%2").arg(region.m_ptStart.x).arg(region.m_ptStart.y);
        if (region.m_ptEnd.y >= lines || region.m_ptStart.x < 0 || region.m_ptStart.y < 0)
            return QStringLiteral("region outside the text at %1,%2").arg(region.m_ptEnd.x).arg(region.m_ptEnd.y);
        last = region.m_ptEnd;
    }
    return QString();
}

} // namespace

// Three of the tests parse through a driver and look at the regions. embeddingAndRestart calls the
// states system directly, because it checks parent links and context numbers of single states.
class TestSavvoLexer : public QObject
{
    Q_OBJECT

private slots:
    void tagRegions_data();
    void tagRegions();
    void embeddingAndRestart();
    void editsMatchFreshParse();
    void damagedInput_data();
    void damagedInput();
};

void TestSavvoLexer::tagRegions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("function with a quoted parameter")
        << "{foo a=\"b\"}"
        << "BraceOpen[{] FunctionName[foo] ParamName[a] EqualsSign[=] QuoteOpen[\"] QuoteBody[b] QuoteClose[\"] "
           "BraceClose[}]";
    // The star after the brace belongs to the body, not to the opener, and the closer takes the
    // last star with the brace. Four characters are thus split 1, 1 and 2.
    QTest::newRow("empty comment") << "{**}" << "CommentOpen[{] CommentBody[*] CommentClose[*}]";
    QTest::newRow("comment with stars inside")
        << "{* a * b **}" << "CommentOpen[{] CommentBody[* a * b *] CommentClose[*}]";
    // A brace followed by a blank, a closing brace or a line end opens no tag, and the text stays
    // with the host. This row and the next two cover the three cases.
    QTest::newRow("blank after the brace") << "x { x} y" << "html[x { x} y]";
    QTest::newRow("empty braces") << "x {} y" << "html[x {} y]";
    QTest::newRow("brace at a line end") << "x {\n$a}" << "html[x {\\n$a}]";
    QTest::newRow("method call")
        << "{$u->m()}"
        << "BraceOpen[{] DollarSign[$] VarName[u] ArrowSign[->] MethodCall[m] ParenOpen[(] ParenClose[)] "
           "BraceClose[}]";
    // With a blank between them the two characters are plain tag text, and the m after them is
    // read as a parameter name instead of a method call.
    QTest::newRow("minus apart from the arrow")
        << "{$u- >m}" << "BraceOpen[{] DollarSign[$] VarName[u] TagText[-] TagText[>] ParamName[m] BraceClose[}]";
    QTest::newRow("config variable") << "{#c#}" << "BraceOpen[{] GrateSign[#] VarName[c] GrateSign[#] BraceClose[}]";
    QTest::newRow("config variable, blank before the closer")
        << "{#c #}" << "BraceOpen[{] GrateSign[#] TagText[c] GrateSign[#] BraceClose[}]";
    QTest::newRow("closing tag") << "{/if}" << "BraceOpen[{] FunctionName[/if] ParenClose[}]";
    QTest::newRow("modifier") << "{$a|upper}"
                              << "BraceOpen[{] DollarSign[$] VarName[a] TagText[|] ModifierName[upper] BraceClose[}]";
    // The modifier name must follow the bar directly. After a blank the same word counts as a
    // parameter name.
    QTest::newRow("blank after the bar")
        << "{$a| upper}" << "BraceOpen[{] DollarSign[$] VarName[a] TagText[|] ParamName[upper] BraceClose[}]";
    // The comparison gets no region of its own. The closer's region starts at the > and runs
    // through the brace, and the blank before it belongs to no region.
    QTest::newRow("condition") << "{if $a > 5}"
                               << "BraceOpen[{] FunctionName[if] DollarSign[$] VarName[a] BraceClose[> 5}]";
    QTest::newRow("value left pending") << "{foo bar=1}"
                                        << "BraceOpen[{] FunctionName[foo] ParamName[bar] EqualsSign[=] BraceClose[1}]";
    QTest::newRow("variable in an attribute")
        << "<a href=\"{$u}\">x</a>" << "html[<a href=\"] BraceOpen[{] DollarSign[$] VarName[u] BraceClose[}] html[\">x</a>]";
    // The round bracket is closed by a square one on purpose: the lexer gives each its kind
    // without matching them.
    QTest::newRow("commas, semicolons, brackets")
        << "{f (a, b; c]}"
        << "BraceOpen[{] FunctionName[f] ParenOpen[(] ParamName[a] CommaSign[,] ParamName[b] SemicolonSign[;] "
           "ParamName[c] ParenClose[]] BraceClose[}]";
    QTest::newRow("index and member")
        << "{$a[k].m}" << "BraceOpen[{] DollarSign[$] VarName[a] ParenOpen[[] VarName[k] ParenClose[]] TagText[.] VarName[m] BraceClose[}]";
    // An empty string has an opening and a closing quote but no QuoteBody region between them.
    QTest::newRow("single quotes, empty string")
        << "{f a='' b='x'}"
        << "BraceOpen[{] FunctionName[f] ParamName[a] EqualsSign[=] QuoteOpen['] QuoteClose['] ParamName[b] "
           "EqualsSign[=] QuoteOpen['] QuoteBody[x] QuoteClose['] BraceClose[}]";
    // A value that begins with a letter gets its own ParamValue region, unlike the digit in "value
    // left pending".
    QTest::newRow("parameter value name") << "{f a=b}"
                                          << "BraceOpen[{] FunctionName[f] ParamName[a] EqualsSign[=] ParamValue[b] BraceClose[}]";
    // Inside a tag a line break becomes a TagText region, while the blank after it leaves no
    // trace.
    QTest::newRow("tag across lines")
        << "<p>{foo\n a=$x}</p>"
        << "html[<p>] BraceOpen[{] FunctionName[foo] TagText[\\n] ParamName[a] EqualsSign[=] DollarSign[$] VarName[x] BraceClose[}] html[</p>]";
}

void TestSavvoLexer::tagRegions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    CParseDriver driver;
    InstallSavvo(driver);
    driver.SetText(text.toStdWString());
    QCOMPARE(SavvoRegions(driver, text), expected);
    // Matching regions are not enough: the states must also have got through the text without
    // counting an error.
    QCOMPARE(driver.GetStatesErrors(), 0);
}

void TestSavvoLexer::embeddingAndRestart()
{
    CSavvoRegionSet &regions = Regions();
    // The host is a second Savvo system. It only has to supply a start state that can be told
    // apart from the states of the system under test.
    CSavvoStatesSystem host(regions, nullptr);
    CSavvoStatesSystem savvo(regions, nullptr);
    CRegionMaker maker;
    host.SetRegionMaker(&maker);
    savvo.SetRegionMaker(&maker);
    QVERIFY(savvo.GetKeywords().empty());
    QVERIFY(savvo.GetLowerKeywords().empty());
    CState *hostState = host.GetStartState();

    // Not allowed here: no answer, no parent changed.
    CState *tagParent = savvo.m_pTagState->m_pParent;
    QVERIFY(!savvo.GetEmbeddedState(hostState, 1));
    QCOMPARE(savvo.m_pTagState->m_pParent, tagParent);
    // On success the answer is the open-tag state, and both the tag state and the close-tag state
    // get the asking state as their parent.
    QCOMPARE(savvo.GetEmbeddedState(hostState, 0), savvo.m_pOpenTagState);
    QCOMPARE(savvo.m_pTagState->m_pParent, hostState);
    QCOMPARE(savvo.m_pCloseTagState->m_pParent, hostState);

    // A restart after a region of another language leaves parents and context alone.
    savvo.SetHostSystem(&host);
    CSynRegion other(L"HTML:Text", SSynStyle());
    // Known values are planted first, so that any write by Reset would show: no parent, and
    // context 3 against the region's 7.
    savvo.m_pTagState->m_pParent = nullptr;
    savvo.m_pVarNameState->m_nContext = 3;
    const SRegion html(CTextPoint(0, 0), CTextPoint(2, 0), &other, 7);
    savvo.Reset(savvo.m_pVarNameState, &html);
    QVERIFY(!savvo.m_pTagState->m_pParent);
    QCOMPARE(savvo.m_pVarNameState->m_nContext, 3);

    // Inside a tag: a host without a state for the context gives its start state.
    const SRegion inTag(CTextPoint(0, 0), CTextPoint(1, 0), regions.Main(EMain::BraceOpen), 7);
    // The same call as before, but the region's kind now comes from the Savvo set. This time the
    // parents are set and the context goes from 3 to 7.
    savvo.Reset(savvo.m_pVarNameState, &inTag);
    QCOMPARE(savvo.m_pTagState->m_pParent, hostState);
    QCOMPARE(savvo.m_pCloseTagState->m_pParent, hostState);
    QCOMPARE(savvo.m_pVarNameState->m_nContext, 7);
    QCOMPARE(savvo.ReservedQuery(), 1);
    // This class has no state for context 7. The host is of the same class, which is why its start
    // state was used as the parent above.
    QVERIFY(!savvo.GetContextState(7));
}

void TestSavvoLexer::editsMatchFreshParse()
{
    // Tags in the places where the host differs: an attribute, body text, a script string and an
    // HTML comment, plus a Savvo comment and a tag that run over a line end.
    const QString fixture = QStringLiteral(
        "<html><body class=\"{$cls}\">\n"
        "{* a comment\n   across lines *}\n"
        "<p>{foo a=\"b c\" d='e'\n  f=$g|upper}</p>\n"
        "<script>var u = \"{$url}\";</script>\n"
        "{if $a > 5}{$u->m($x)}{/if}\n"
        "<!-- {#conf#} -->\n"
        "</body></html>\n");
    // Pieces that can change the meaning of much text after them. An inserted {* for example can
    // turn everything up to the next *} into a comment.
    const QStringList pieces{"{", "}", "{*", "*}", "$", "#", "|", "\"", "'", "->", "(", ")", "[", "]",
                             "=", " ", "\n", "x", "if", "/", "<", ">", "<!--", "-->"};
    CParseDriver driver;
    InstallSavvo(driver);
    driver.SetText(fixture.toStdWString());
    QString text = fixture;
    // A fixed seed, so each run makes the same 500 edits and a failing round can be repeated.
    std::mt19937 random(20261220);
    for (int round = 0; round < 500; ++round) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        const int line = int(random() % unsigned(lines.size()));
        const int length = lines[line].size();
        // One more than the length, so the end of the line can be drawn too and an empty line
        // gives column 0.
        const int column = int(random() % unsigned(length + 1));
        const CTextPoint at(column, line);
        CTextPoint to = at;
        QString insert;
        // Removes one to three characters, but stops at the line end: at column 4 of 6, a draw of
        // 3 removes 2. Line breaks can thus be inserted but are not deleted.
        if (random() % 3 == 0 && column < length)
            to = CTextPoint(column + std::min(length - column, 1 + int(random() % 3)), line);
        else
            insert = pieces[int(random() % unsigned(pieces.size()))];
        driver.Replace(at, to, insert.toStdWString());
        // Both offsets must be taken from the text before the edit, since at and to are positions
        // in the old text.
        text = text.left(Offset(text, at)) + insert + text.mid(Offset(text, to));
        // Checked before the regions, so a difference found below cannot come from two texts that
        // have drifted apart.
        QCOMPARE(QString::fromStdWString(driver.GetText()), text);
        const QStringList fresh = Fresh(text);
        // The edited driver is never reset between rounds, so it has to stay equal to a fresh
        // parse after all the edits so far, not just after one.
        if (AllRegions(driver) != fresh)
            QFAIL(qPrintable(QStringLiteral("round %1, edit at %2,%3: regions differ from a fresh parse of\n%4")
                                 .arg(round)
                                 .arg(column)
                                 .arg(line)
                                 .arg(text)));
    }
}

void TestSavvoLexer::damagedInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("brace at the end") << "<p>x {";
    QTest::newRow("brace and name at the end") << "{foo";
    QTest::newRow("open comment") << "{* never closed\nstill";
    QTest::newRow("open string") << "{f a=\"never";
    // Ten thousand open brackets and a single closer test that depth alone does not upset the
    // lexer.
    QTest::newRow("nested parentheses") << QStringLiteral("{f ") + QString(10000, QLatin1Char('(')) + QStringLiteral("}");
    QTest::newRow("nested braces") << QString(3000, QLatin1Char('{')) + QStringLiteral("$a") + QString(3000, QLatin1Char('}'));
    QString hostile;
    std::mt19937 random(85);
    const QString alphabet = QStringLiteral("{}$#|*'\"-.>[]()=,;/ \n\t<!x\\");
    for (int i = 0; i < 20000; ++i)
        hostile += i % 97 == 0 ? QChar(ushort(random() % 0xD7FF + 1)) : alphabet[int(random() % unsigned(alphabet.size()))];
    QTest::newRow("hostile text") << hostile;
    // The text contains a zero character, so the length is passed explicitly below, less one for
    // the terminator. The 0xD800 added there is half of a surrogate pair without its partner.
    const char16_t controls[] = u"{\u0000$\u0001a|\u0002}{\uFFFF}\r\n{$\u00e9";
    QTest::newRow("nul and controls") << QString::fromUtf16(controls, int(std::size(controls)) - 1) + QChar(0xD800)
                                                + QStringLiteral("}");
}

void TestSavvoLexer::damagedInput()
{
    QFETCH(QString, text);
    CParseDriver driver;
    InstallSavvo(driver);
    driver.SetText(text.toStdWString());
    // No particular regions are expected of broken text, only that they are ordered, free of
    // overlaps and inside it.
    QCOMPARE(Unsound(driver, text), QString());
    // Cut at every tenth of the text and again: sound each time.
    for (int part = 1; part < 10; ++part) {
        // Integer division rounds down, so a text of 6 characters is cut to 0 for the first part,
        // which covers the empty text as well. The same driver takes every cut in turn.
        const QString head = text.left(text.size() * part / 10);
        driver.SetText(head.toStdWString());
        QCOMPARE(Unsound(driver, head), QString());
    }
}

QTEST_GUILESS_MAIN(TestSavvoLexer)
#include "tst_savvolexer.moc"
