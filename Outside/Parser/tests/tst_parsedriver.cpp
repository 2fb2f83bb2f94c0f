// The document parse driver with the built-in web languages: language areas, the
// incremental re-lexing after edits, PHP strings and comments against php's own
// tokenizer, and inputs that must neither crash nor hang the parser.

#include "CountingNew.h"
#include "Lib/GRBase/SynRegion.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/WebLanguages.h"
#include "ParserTestText.h"
#include "PhpOracle.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <random>
#include <stdexcept>
#include <tuple>

// Checks a document parse driver mostly by reaching one result in two ways: a driver that took
// edits against a new driver given the final text, document order against a plain sort, direct
// lexing against tokens. Each test builds its own drivers, installs the web languages before it
// sets a text, and where it edits, usually keeps a model string that gets the same edits. Points
// are column first, then line, both counted from zero. Memory tests read the CountingNew counters
// before and after a step. The declaration here lets the test tables carry text points.
Q_DECLARE_METATYPE(TE::Base::CTextPoint)

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;
using namespace ParserTest;

namespace {

struct SArea
{
    QString language;
    CTextPoint start;
    CTextPoint end;
};

QString Describe(const std::vector<SLanguageArea> &areas)
{
    QStringList parts;
    for (const SLanguageArea &area : areas)
        parts << QStringLiteral("%1 (%2,%3)-(%4,%5)")
                     .arg(QString::fromStdWString(area.language))
                     .arg(area.start.x)
                     .arg(area.start.y)
                     .arg(area.end.x)
                     .arg(area.end.y);
    return parts.join(QStringLiteral("; "));
}

// Whether two lists hold the same regions in any order: compared without making a text
// of each region, which the sanitizers make slow for large documents (the texts are made
// only to show a difference). The languages' region kinds are shared by every driver.
bool SameRegionSet(const std::vector<SRegion> &a, const std::vector<SRegion> &b)
{
    // Lists of different length differ at once, before a key is built. The sorted keys below keep
    // duplicates, so a region held twice on one side must be held twice on the other.
    if (a.size() != b.size())
        return false;
    auto sorted = [](const std::vector<SRegion> &list) {
        // A key leads with the line and then the column of the start, followed by the end, the
        // kind's address and the context: the same fields SameRegions compares. The kind counts by
        // its address, not by its name.
        std::vector<std::tuple<int, int, int, int, const ISynRegion *, int>> keys;
        keys.reserve(list.size());
        for (const SRegion &r : list)
            keys.emplace_back(
                r.m_ptStart.y, r.m_ptStart.x, r.m_ptEnd.y, r.m_ptEnd.x, r.m_pKind, r.m_nContext);
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    return sorted(a) == sorted(b);
}

// The regions of a fresh parse of the text.
QStringList ScratchRegions(const std::wstring &text)
{
    // A new driver has taken no edit, so nothing left from an earlier lexing can shape its answer.
    // The list handed back is text and outlives the driver.
    CParseDriver scratch;
    InstallWebLanguages(scratch);
    scratch.SetText(text);
    return RegionList(scratch);
}

// A document that mixes every language, with lines enough to see how far an edit
// reaches.
QString MixedDocument()
{
    QString text;
    for (int block = 0; block < 12; ++block) {
        text += QStringLiteral("<div class=\"b%1\" id='x'>\n").arg(block);
        text += QStringLiteral("<!-- note %1 -->\n").arg(block);
        text += QStringLiteral("<style>\n.b%1 { color: red; /* c */ content: \"q\"; }\n</style>\n")
                    .arg(block);
        text += QStringLiteral(
                    "<script>\nvar s = 'a' + \"b\"; // js\n/* block */ f(%1);\n</script>\n")
                    .arg(block);
        text += QStringLiteral("<?php\n$v%1 = 'one' . \"two\"; // c\n# hash\n/* multi\n line */\n")
                    .arg(block);
        text += QStringLiteral("$h = <<<EOT\nbody \"x\" 'y'\nEOT;\nif ($v%1) { echo 42; }\n?>\n")
                    .arg(block);
        text += QStringLiteral("<p>text <?= $v%1 ?> more</p>\n</div>\n").arg(block);
    }
    return text;
}

// The regions of a fresh parse of the text, in the order they closed.
std::vector<SRegion> ScratchDriverRegions(const std::wstring &text)
{
    // The regions returned carry plain pointers to their kinds while the driver is gone by then.
    // Comparing them with those of another driver works because the kinds are shared and not made
    // for each driver.
    CParseDriver scratch;
    InstallWebLanguages(scratch);
    scratch.SetText(text);
    return scratch.GetRegions();
}

// The regions in document order of a fresh parse of the text.
std::vector<SRegion> ScratchDriverOrdered(const std::wstring &text)
{
    CParseDriver scratch;
    InstallWebLanguages(scratch);
    scratch.SetText(text);
    // The filter takes every kind, and false as the last argument also keeps regions with no
    // extent, so the list can be set against a full sort of a driver's regions.
    return scratch.GetOrderedRegions([](const ISynRegion *) { return true; }, false);
}

// Mixed documents one after another, at least size characters.
QString MixedDocuments(int size)
{
    // Whole documents are added until the size is reached, so the result can run over it by up to
    // one document, and a place in the first document stays where it is whatever the size. Zero
    // gives an empty text.
    QString text;
    while (text.size() < size)
        text += MixedDocument();
    return text;
}

// The same regions in the same order (compared as they are: a long text has many).
bool SameRegions(const std::vector<SRegion> &a, const std::vector<SRegion> &b)
{
    // The form of std::equal with both ends also compares the lengths: a list that is only the
    // beginning of the other is not taken as equal, and neither range is read past its end.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const SRegion &x, const SRegion &y) {
            return x.m_ptStart == y.m_ptStart && x.m_ptEnd == y.m_ptEnd && x.m_pKind == y.m_pKind
                   && x.m_nContext == y.m_nContext;
        });
}

// The language areas worked out the plain way: every region, a stable sort by start,
// neighbours of one language joined.
std::vector<SLanguageArea> PlainAreas(const CParseDriver &driver)
{
    std::vector<SRegion> regions = driver.GetRegions();
    // The sort has to be stable. Regions that start at the same point stay in the order GetRegions
    // gave them, and that order is what the driver's own document order is held against.
    std::stable_sort(regions.begin(), regions.end(), [](const SRegion &a, const SRegion &b) {
        return a.m_ptStart < b.m_ptStart;
    });
    const std::vector<std::wstring> languages = driver.GetLanguages();
    // Style kinds need care only when no CSS language is installed. With the web languages
    // installed this is true and the loop over the shared kinds below does not run.
    const bool css = std::find(languages.begin(), languages.end(), L"CSS") != languages.end();
    IStatesRegistry &registry = CStatesRegistry::Get();
    std::vector<SLanguageArea> areas;
    for (const SRegion &region : regions) {
        // A region without a kind has no group to name a language, and one with no extent covers
        // no text: either would start an area that nothing on the page accounts for.
        if (!region.m_pKind || !(region.m_ptStart < region.m_ptEnd))
            continue;
        std::wstring language = region.m_pKind->GetGroup();
        bool shared = false;
        for (int k = 0; !css && k < IStatesRegistry::CssKindCount; ++k)
            shared = shared || registry.GetCssKind(IStatesRegistry::ECssKind(k)) == region.m_pKind;
        // A shared style kind says nothing of the language that used it, so the region goes to the
        // area before it. With no area yet it goes to the first installed language.
        if (shared && !languages.empty())
            language = areas.empty() ? languages.front() : areas.back().language;
        if (!areas.empty() && areas.back().language == language) {
            // The larger end is taken because the next region by start may lie inside the one
            // before. After a region from column 0 to 10, one from 2 to 5 must leave the end at
            // 10.
            areas.back().end = std::max(areas.back().end, region.m_ptEnd);
            continue;
        }
        areas.push_back({language, region.m_ptStart, region.m_ptEnd});
    }
    if (!areas.empty()) {
        // Blanks and line feeds at the end of the text may lie in no region, so the last area is
        // stretched to the end of the last line. For a text that ends with a line feed that is
        // column 0 of the empty line after it. With no areas there is nothing to stretch.
        const int last = driver.GetLinesCount() - 1;
        areas.back().end = std::max(areas.back().end, CTextPoint(driver.GetLineLength(last), last));
    }
    return areas;
}

// What the driver gives in document order against the plain way of getting it: all
// regions, those of one language, the areas, and texts and characters at positions.
void CheckDocumentOrder(const CParseDriver &driver, const QString &where)
{
    // A failed check here ends this helper only, since QFAIL returns from the function it stands
    // in: the calling test is marked as failed and goes on to its next statement. The where text
    // is thus what tells which step of a long run went wrong.
    std::vector<SRegion> sorted = driver.GetRegions();
    std::stable_sort(sorted.begin(), sorted.end(), [](const SRegion &a, const SRegion &b) {
        return a.m_ptStart < b.m_ptStart;
    });
    // False keeps regions with no extent, so the answer must match the whole sorted list. The PHP
    // query below passes true and is held against a list from which the empty ones were left out.
    const auto all = driver.GetOrderedRegions([](const ISynRegion *) { return true; }, false);
    if (!SameRegions(all, sorted))
        QFAIL(qPrintable(where + QStringLiteral(": regions out of document order")));
    std::vector<SRegion> php;
    for (const SRegion &region : sorted) {
        if (region.m_pKind && region.m_pKind->GetGroup() == L"PHP"
            && region.m_ptStart < region.m_ptEnd)
            php.push_back(region);
    }
    // The filter may be handed a null kind, so it tests the pointer before it asks for the group.
    const auto ownPhp = driver.GetOrderedRegions(
        [](const ISynRegion *kind) { return kind && kind->GetGroup() == L"PHP"; }, true);
    if (!SameRegions(ownPhp, php))
        QFAIL(qPrintable(where + QStringLiteral(": the PHP regions out of document order")));
    // Walked in stretches of lines side by side, one after the other they are the same.
    const size_t stretches = driver.GetOrderStretches();
    // One list for each stretch: the callback gets the stretch's number and appends only to that
    // list, so stretches read at the same time do not write to the same vector. Joined by number,
    // not by the time they finished, the lists must give document order.
    std::vector<std::vector<SRegion>> parts(stretches);
    driver.VisitOrderedRegionsInStretches(
        stretches,
        [](const ISynRegion *) { return true; },
        [&parts](size_t stretch, const SRegion &region) { parts[stretch].push_back(region); },
        false);
    std::vector<SRegion> joined;
    for (const std::vector<SRegion> &part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    if (!SameRegions(joined, sorted))
        QFAIL(qPrintable(where
                         + QStringLiteral(": regions walked in %1 stretches out of document order")
                               .arg(stretches)));
    if (Describe(driver.GetAreas()) != Describe(PlainAreas(driver)))
        QFAIL(qPrintable(where + QStringLiteral(": areas ") + Describe(driver.GetAreas())
                         + QStringLiteral(" against ") + Describe(PlainAreas(driver))));
    // Texts between region bounds, and the character at each start.
    const QString text = QString::fromStdWString(driver.GetText());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Entry n is the offset at which line n starts, each line adding its length and one for its
    // line feed. For "ab\ncd" the entries are 0, 3 and 6, so the point (1,1) is offset 3 + 1 = 4.
    // The last entry lies past the text and belongs to no line.
    std::vector<int> lineStarts(1, 0);
    for (const QString &line : lines)
        lineStarts.push_back(lineStarts.back() + line.size() + 1);
    auto offset = [&](const CTextPoint &p) { return lineStarts[size_t(p.y)] + p.x; };
    // Every seventh region is enough of a sample and keeps the check quick on large documents. The
    // bound is written as i + 1 < size because size - 1 would wrap round to a huge number for an
    // empty list.
    for (size_t i = 0; i + 1 < sorted.size(); i += 7) {
        const CTextPoint from = sorted[i].m_ptStart;
        // A range runs from the start of one region to the end of the next, so it often takes in
        // blanks or a line feed between the two. Taking the larger of the two points keeps the
        // range from running backwards.
        const CTextPoint to = std::max(from, sorted[i + 1].m_ptEnd);
        const QString expected = text.mid(offset(from), offset(to) - offset(from));
        if (QString::fromStdWString(driver.GetText(from, to)) != expected)
            QFAIL(qPrintable(where + QStringLiteral(": text of a range")));
        // The three are an opening brace, a line feed and the euro sign. The line feed is found
        // only when the range goes over a line end, and the euro sign is above 0xFF and stands in
        // none of the texts checked here, so the answer for it must be no.
        for (const QChar c : {QChar(0x7B), QChar(0x0A), QChar(0x20AC)}) {
            if (driver.Holds(from, to, wchar_t(c.unicode())) != expected.contains(c))
                QFAIL(qPrintable(where + QStringLiteral(": whether a range holds ") + c));
        }
        // A region may start at the very end of the text, where there is no character to read. The
        // null character is expected from the driver there.
        const QChar at = offset(from) < text.size() ? text[offset(from)] : QChar();
        if (driver.GetCharAt(from) != wchar_t(at.unicode()))
            QFAIL(qPrintable(where + QStringLiteral(": character at a start")));
    }
}

// Keeps what a driver reports to a handler so that a test can look at it afterwards. The change
// kinds, ends and completes add up over all passes, while the regions are those of the latest pass
// only, because Begin clears them.
class CRecordingHandler : public IStateRegionHandler
{
public:
    void SetReader(const boost::shared_ptr<IReader> &) override {}
    bool Begin(const SDocChange &change, const boost::shared_ptr<IReader> &) override
    {
        kinds.push_back(change.m_nKind);
        // Without this the regions of a second pass would pile up on those of the first, and their
        // number could no longer be compared with the driver's own list.
        regions.clear();
        return true;
    }
    void End() override { ++ends; }
    void Complete() override { ++completes; }
    int OnRegion(const SRegion &region) override
    {
        regions.push_back(region);
        return 0;
    }
    std::wstring GetName() override { return L"CRecordingHandler"; }
    // With this and the last point below as the changed range, the handler is expected to be given
    // the whole document's regions again after an edit: handlersSeeEveryRegionInOrder compares
    // their number with the driver's full list.
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }

    std::vector<int> kinds;
    std::vector<SRegion> regions;
    int ends = 0;
    int completes = 0;
};

// A template language "{ ... }" written the way a plug-in writes one, installed beside
// the host.
class CTplSystem : public CLangSystem
{
public:
    // Covers one tag from its opening to its closing brace. The state it was entered from is kept
    // in the language and not here, so there is one way back at a time: braces are not counted,
    // and in "{ {x} }" the first closing brace ends the tag.
    class CTagState : public CLangState
    {
    public:
        using CLangState::CLangState;
        bool CanEnter(const CToken &token) override { return token.m_sText == L"{"; }
        void OnEnter(CState *previous) override { m_pLang->m_pReturn = previous; }
        CState *Process(const CToken &token) override
        {
            // Each token is put under the same kind, the braces too, which is why the test reads
            // whole tags such as "{a}" and not the word between the braces.
            m_pLang->Put(token, m_pLang->Kind(L"Tag"));
            if (token.m_sText != L"}")
                return this;
            // The flush comes before the state is left, so that the tag's region ends with its
            // closing brace and what the host reads next does not join it.
            m_pLang->Flush();
            // Entered without a state before it, as when a document starts in this language, there
            // is nowhere to go back to and the state stays on.
            return m_pLang->m_pReturn ? m_pLang->m_pReturn : this;
        }
    };

    CTplSystem()
        : CLangSystem(L"Tpl")
    {
        tag = AddState(new CTagState(this));
        SetStartState(tag);
    }
    CState *GetEmbeddedState(CState *hostState, int flag) override
    {
        // Only flag 0 is answered, and only for a state of another language. Without the last test
        // a tag would offer itself inside its own text. Null tells the caller that nothing can be
        // embedded at that place.
        if (flag != 0 || !hostState || hostState->GetStatesSystem() == this)
            return nullptr;
        return tag;
    }

    CState *tag = nullptr;
};

} // namespace

// Qt Test calls the slot named with _data first to fill a table, then runs the slot of the same
// name once for each row; a slot without a table runs once. The class has no members, so tests
// hand nothing to one another and each can be run alone by its name. A new test needs its
// declaration among these slots as well as its body.
class TestParseDriver : public QObject
{
    Q_OBJECT

private slots:
    void areas_data();
    void areas();
    void languageAt();
    void languageAtTheEnd_data();
    void languageAtTheEnd();
    void readerInput();
    void templateOpensWhereTheEngineExpandsIt();
    void handlersSeeEveryRegionInOrder();
    void localEditRelexesFewLines_data();
    void localEditRelexesFewLines();
    void commentOpenedByEditReachesOn();
    void regionsOverManyLines_data();
    void regionsOverManyLines();
    void scriptedEditsMatchScratch();
    void randomEditsMatchScratch();
    void documentOrder_data();
    void documentOrder();
    void phpAgreesWithTokenGetAll_data();
    void phpAgreesWithTokenGetAll();
    void robustness_data();
    void robustness();
    void escapedBlankEndsNoString_data();
    void escapedBlankEndsNoString();
    void equalLineStartsShareOneSnapshot();
    void editInLongLineCopiesNoText();
    void lineBreakInLongLineCopiesNoText_data();
    void lineBreakInLongLineCopiesNoText();
    void smallerTextGivesRoomBack();
    void linesOfEveryLayoutReadBack();
    void passKeepsNoOrderAfter();
    void loadedTextHoldsLittleUntilEdited_data();
    void loadedTextHoldsLittleUntilEdited();
    void unusedWalkIndexGoes();
    void givenBackTextIsTakenAgain_data();
    void givenBackTextIsTakenAgain();
    void textChangedUntoldIsLexedAfresh();
    void regionsOfTextGivenBackReadTheSame_data();
    void regionsOfTextGivenBackReadTheSame();
    void largeTextIsKept();
    void linesBeyondTheirRecords_data();
    void linesBeyondTheirRecords();
    void readerGivesTextWithoutKeepingIt();
    void readerOverDriverReadsAsWalkingReader_data();
    void readerOverDriverReadsAsWalkingReader();
    void readerRangeCostsTheRange();
    void editsInOneLongLine_data();
    void editsInOneLongLine();
    void editsAcrossCharacterWidths();
    void columnsCountUtf16Units();
    void stretchPoolRunsEveryTaskOnce();
    void tokenizerJoinsText_data();
    void tokenizerJoinsText();
    void directLexingMatchesTokens_data();
    void directLexingMatchesTokens();
    void directLexingCoversCommonCode();
};

void TestParseDriver::areas_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString page
        = QStringLiteral("<html>\n<style>\nbody { color: red; }\n</style>\n<script>\n"
                         "var a = 1;\n</script>\n<p><?php echo $x; ?></p>\n</html>\n");
    QTest::newRow("style, script and php blocks")
        << page
        << Describe({{L"HTML", {0, 0}, PointOf(page, "<style>", 1, 7)},
                     {L"CSS", PointOf(page, "<style>", 1, 7), PointOf(page, "</style>")},
                     {L"HTML", PointOf(page, "</style>"), PointOf(page, "<script>", 1, 8)},
                     {L"JS", PointOf(page, "<script>", 1, 8), PointOf(page, "</script>")},
                     {L"HTML", PointOf(page, "</script>"), PointOf(page, "<?php")},
                     {L"PHP", PointOf(page, "<?php"), PointOf(page, "?>", 1, 2)},
                     {L"HTML", PointOf(page, "?>", 1, 2), EndOf(page)}});

    // The lines inside a block of one language only move its end.
    const QString rules = QStringLiteral("<style>\na { x: 1; }\nb { y: 2; }\n</style>\n<p>\n");
    QTest::newRow("style lines")
        << rules
        << Describe({{L"HTML", {0, 0}, PointOf(rules, "<style>", 1, 7)},
                     {L"CSS", PointOf(rules, "<style>", 1, 7), PointOf(rules, "</style>")},
                     {L"HTML", PointOf(rules, "</style>"), EndOf(rules)}});

    const QString inScript = QStringLiteral("<script>var a = <?php echo 1 ?>;</script>");
    // The first JS area ends right after the equals sign, at column 15, though "<?php" only starts
    // at 16: the blank between them lies in no region, and an area ends where its last region
    // does. Behind "?>" the script goes on as a second JS area.
    QTest::newRow("php inside a script")
        << inScript
        << Describe({{L"HTML", {0, 0}, PointOf(inScript, "var")},
                     {L"JS", PointOf(inScript, "var"), PointOf(inScript, "= <?php", 1, 1)},
                     {L"PHP", PointOf(inScript, "<?php"), PointOf(inScript, "?>", 1, 2)},
                     {L"JS", PointOf(inScript, "?>", 1, 2), PointOf(inScript, "</script")},
                     {L"HTML", PointOf(inScript, "</script"), EndOf(inScript)}});

    const QString unclosed = QStringLiteral("<p>a</p>\n<?php echo 1;\n$a = 'x';\n");
    QTest::newRow("unclosed php runs to the end")
        << unclosed
        << Describe({{L"HTML", {0, 0}, PointOf(unclosed, "<?php")},
                     {L"PHP", PointOf(unclosed, "<?php"), EndOf(unclosed)}});

    const QString phpFile = QStringLiteral("<?php\nfunction f() { return \"?>\"; }\n// done");
    // The closing mark inside the string does not end the PHP. One area must run over the whole
    // file, with the comment on a last line that has no line feed.
    QTest::newRow("php file without a closing tag")
        << phpFile << Describe({{L"PHP", {0, 0}, EndOf(phpFile)}});

    const QString shortEcho = QStringLiteral("<b><?= $t ?></b>");
    QTest::newRow("short echo tag")
        << shortEcho
        << Describe({{L"HTML", {0, 0}, PointOf(shortEcho, "<?=")},
                     {L"PHP", PointOf(shortEcho, "<?="), PointOf(shortEcho, "?>", 1, 2)},
                     {L"HTML", PointOf(shortEcho, "?>", 1, 2), EndOf(shortEcho)}});

    // "<" before a tag stays text, however many there are.
    const QString arrows = QStringLiteral("<<<script>a</script><<<<style>b</style>");
    // "<<<script>" is two signs of text and a tag of 8 characters, so the script's "a" stands at
    // column 10. After its end tag, "<<<<style>" starts at 20 and puts "b" at column 30.
    QTest::newRow("tags after runs of less-than signs")
        << arrows
        << Describe({{L"HTML", {0, 0}, PointOf(arrows, "a<")},
                     {L"JS", PointOf(arrows, "a<"), PointOf(arrows, "</script")},
                     {L"HTML", PointOf(arrows, "</script"), PointOf(arrows, "b<")},
                     {L"CSS", PointOf(arrows, "b<"), PointOf(arrows, "</style")},
                     {L"HTML", PointOf(arrows, "</style"), EndOf(arrows)}});

    const QString unclosedStyle = QStringLiteral("<style>\na { b: c }\n");
    // The style sheet starts at the line feed right after its tag, (7,0), and not at its first
    // rule. Unclosed, it reaches the empty line after the last line feed, (0,2).
    QTest::newRow("unclosed style runs to the end")
        << unclosedStyle
        << Describe({{L"HTML", {0, 0}, PointOf(unclosedStyle, "\n")},
                     {L"CSS", PointOf(unclosedStyle, "\n"), EndOf(unclosedStyle)}});
}

void TestParseDriver::areas()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text.toStdWString());
    QCOMPARE(Describe(driver.GetAreas()), expected);
    // A correct list of areas is not enough: the languages must also have gone through the text
    // without the driver counting an error in their states.
    QCOMPARE(driver.GetStatesErrors(), 0);
}

void TestParseDriver::languageAt()
{
    const QString page = QStringLiteral("<style>a{}</style><script>x()</script><?php $y ?>");
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(page.toStdWString());
    QCOMPARE(driver.GetLanguageAt(PointOf(page, "a{")), std::wstring(L"CSS"));
    QCOMPARE(driver.GetLanguageAt(PointOf(page, "x()")), std::wstring(L"JS"));
    QCOMPARE(driver.GetLanguageAt(PointOf(page, "$y")), std::wstring(L"PHP"));
    // The CSS area ends at the point where this HTML area starts. A point on such a border belongs
    // to the area that starts there.
    QCOMPARE(driver.GetLanguageAt(PointOf(page, "</style")), std::wstring(L"HTML"));
}

void TestParseDriver::languageAtTheEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("language");
    // The end of a text is where the next character would be typed, so each row asks which
    // language that character would belong to: code left open goes on, and a closed PHP tag gives
    // the place back to HTML.
    QTest::newRow("php left open") << "<?php\n$a = 1;\nstr_"
                                   << "PHP";
    QTest::newRow("php left open, then a line end") << "<?php\nstr_\n"
                                                    << "PHP";
    QTest::newRow("php in a line comment") << "<?php // c"
                                           << "PHP";
    QTest::newRow("php in a string") << "<?php $s = 'x"
                                     << "PHP";
    QTest::newRow("after a close tag") << "<p>\n<?php echo 1; ?>"
                                       << "HTML";
    QTest::newRow("after a close tag and a line end") << "<?php echo 1; ?>\n"
                                                      << "HTML";
    QTest::newRow("style left open") << "<style>\na { bor"
                                     << "CSS";
    QTest::newRow("script left open") << "<script>\nvar a"
                                      << "JS";
    QTest::newRow("html text") << "<p>text"
                               << "HTML";
    QTest::newRow("html in a tag") << "<p cla"
                                   << "HTML";
    // With no text there is no region to ask. The answer is HTML, as for a page before its first
    // character.
    QTest::newRow("empty") << ""
                           << "HTML";
}

void TestParseDriver::languageAtTheEnd()
{
    QFETCH(QString, text);
    QFETCH(QString, language);
    const std::wstring source = text.toStdWString();
    const std::wstring want = language.toStdWString();
    const CTextPoint end = EndOf(text);
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(source);
    QCOMPARE(driver.GetLanguageAt(end), want);
    // Past the end too.
    QCOMPARE(driver.GetLanguageAt(CTextPoint(end.x + 5, end.y)), want);
    // Typed a character at a time.
    CParseDriver typed;
    InstallWebLanguages(typed);
    typed.SetText(std::wstring());
    // A point far past the end is taken as the end, so each call appends one character. The end
    // state of every shorter text is thus carried on by an edit, which must lead to the same
    // answer as lexing the whole text at once.
    for (wchar_t c : source)
        typed.Replace(
            CTextPoint(INT_MAX, INT_MAX), CTextPoint(INT_MAX, INT_MAX), std::wstring(1, c));
    QCOMPARE(typed.GetLanguageAt(end), want);
    // An edit far before the end, after which the lexing is soon back in step, leaves
    // the answer as it was.
    std::wstring lines = L"<p>\n";
    // One line of "<p>" and 400 lines of bold text go in front, so line y of the source becomes
    // line y + 401. The edit turns the first "<b>" into "<ib>" and must be settled within 100
    // lines: the source's last line is then not lexed again, and the answer has to come from what
    // was kept for it.
    for (int i = 0; i < 400; ++i)
        lines += L"<b>x</b>\n";
    CParseDriver longer;
    InstallWebLanguages(longer);
    longer.SetText(lines + source);
    longer.Replace(CTextPoint(1, 1), CTextPoint(1, 1), L"i");
    QVERIFY2(longer.GetRelexedLines() < 100, qPrintable(QString::number(longer.GetRelexedLines())));
    const CTextPoint longerEnd(end.x, end.y + 401);
    QCOMPARE(longer.GetLanguageAt(longerEnd), want);
}

void TestParseDriver::readerInput()
{
    const std::wstring text = L"<p>\n<?php $a = 'x';\n";
    CSimpleReader reader(text);
    CParseDriver fromReader;
    InstallWebLanguages(fromReader);
    // The text comes in through a reader here and not as a string. Both ways must store the same
    // text and find the same regions.
    fromReader.SetText(reader);
    QCOMPARE(fromReader.GetText(), text);
    QCOMPARE(RegionList(fromReader), ScratchRegions(text));
}

void TestParseDriver::templateOpensWhereTheEngineExpandsIt()
{
    // Not in PHP's strings and comments (PHP runs after the engine), everywhere else.
    const QString page = QStringLiteral("<p>{a}</p><!-- {b} --><?php '{c}'; /* {d} */ {e} ?>"
                                        "<script>'{f}' {g}</script><style>/* {h} */</style>"
                                        "<style>{i}qq</style><script>{j}xx</script>");
    CParseDriver driver;
    InstallWebLanguages(driver);
    // The template language is set beside the web languages installed before it and is offered to
    // their states through GetEmbeddedState.
    driver.SetStatesSystem(new CTplSystem);
    driver.SetText(page.toStdWString());
    QStringList tags;
    for (const SRegion &region : driver.GetRegions()) {
        // The page is a single line, so a region's columns are also offsets into the page. On a
        // page of several lines this would cut out the wrong text.
        if (region.m_pKind && region.m_pKind->GetGroup() == L"Tpl")
            tags << page.mid(region.m_ptStart.x, region.m_ptEnd.x - region.m_ptStart.x);
    }
    // Regions come in the order they closed, which need not be the order on the page, so the tags
    // are sorted before the comparison. The tags {c} and {d}, in a PHP string and a PHP comment,
    // must be missing, while {e} in plain PHP code is found.
    tags.sort();
    QCOMPARE(tags, QStringList({"{a}", "{b}", "{e}", "{f}", "{g}", "{h}", "{i}", "{j}"}));
    QCOMPARE(driver.GetLanguageAt(PointOf(page, "{g}", 1, 1)), std::wstring(L"Tpl"));
    QCOMPARE(driver.GetLanguageAt(PointOf(page, "</script>")), std::wstring(L"HTML"));
    // Right after the start tag, and the element's language after the tag.
    QCOMPARE(driver.GetLanguageAt(PointOf(page, "qq</style>", 1, 1)), std::wstring(L"CSS"));
    QCOMPARE(driver.GetLanguageAt(PointOf(page, "xx</script>", 1, 1)), std::wstring(L"JS"));
    QCOMPARE(driver.GetLanguageAt(PointOf(page, "</script>", 2)), std::wstring(L"HTML"));
}

void TestParseDriver::handlersSeeEveryRegionInOrder()
{
    CParseDriver driver;
    InstallWebLanguages(driver);
    CRecordingHandler handler;
    driver.AddRegionHandler(&handler);
    driver.SetText(MixedDocument().toStdWString());
    driver.Replace(CTextPoint(3, 5), CTextPoint(3, 5), L"zz");
    QCOMPARE(handler.kinds, (std::vector<int>{SDocChange::WholeDocument, SDocChange::Insertion}));
    QCOMPARE(handler.ends, 2);
    QCOMPARE(handler.completes, 2);
    // The handler cleared its list when the second pass began. Equal numbers thus mean that the
    // pass for a small edit handed over the regions of the whole document and not only those lexed
    // again.
    QCOMPARE(handler.regions.size(), driver.GetRegions().size());
    // Only a step backwards is refused. Two regions may start at the same point, as when one holds
    // the other.
    for (size_t i = 1; i < handler.regions.size(); ++i)
        QVERIFY(!(handler.regions[i].m_ptStart < handler.regions[i - 1].m_ptStart));
    driver.RemoveRegionHandler(&handler);
    // An edit after the handler was taken out: the list of kinds must stay at two entries, one for
    // the text set and one for the first edit.
    driver.Replace(CTextPoint(0, 0), CTextPoint(0, 0), L" ");
    QCOMPARE(handler.kinds.size(), size_t(2));
}

void TestParseDriver::localEditRelexesFewLines_data()
{
    // The needle is a text that stands once in each block, the offset the place within it. "'one'"
    // with offset 2 and "xyz" becomes "'oxyzne'". None of the inserted texts opens or closes
    // anything, the quote included, since it goes into a comment.
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("insert");

    QTest::newRow("word in html text") << "<p>text" << 5 << "abc";
    QTest::newRow("word in a php string") << "'one'" << 2 << "xyz";
    QTest::newRow("quote inside a php comment") << "// c" << 3 << "'";
    QTest::newRow("css declaration") << "color: red" << 7 << "dark";
    QTest::newRow("js code") << "f(" << 2 << "1, ";
    QTest::newRow("new line in php code") << "if ($v" << 0 << "\n";
    QTest::newRow("heredoc body") << "body \"x\"" << 4 << " more";
}

void TestParseDriver::localEditRelexesFewLines()
{
    QFETCH(QString, needle);
    QFETCH(int, offset);
    QFETCH(QString, insert);
    const QString text = MixedDocument();
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text.toStdWString());
    // The first parse must report nearly all of the document's 252 lines. Otherwise the small
    // number checked after the edit would prove nothing.
    QVERIFY(driver.GetRelexedLines() > 200);
    // An occurrence in the middle of the document.
    const CTextPoint at = PointOf(text, needle, 6, offset);
    QVERIFY(at.y > 0);
    driver.Replace(at, at, insert.toStdWString());
    // The lexing restarts at the nearest line start before the edit that keeps a
    // checkpoint and stops at the first later one in step: they lie a few short lines
    // apart.
    QVERIFY2(driver.GetRelexedLines() <= 10, qPrintable(QString::number(driver.GetRelexedLines())));
    QCOMPARE(RegionList(driver), ScratchRegions(driver.GetText()));
}

void TestParseDriver::commentOpenedByEditReachesOn()
{
    const QString text = MixedDocument();
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text.toStdWString());
    const CTextPoint at = PointOf(text, "# hash", 3);
    driver.Replace(at, at, L"/*");
    // The comment now runs to the next "*/", several lines on.
    QVERIFY(driver.GetRelexedLines() >= 3);
    QCOMPARE(RegionList(driver), ScratchRegions(driver.GetText()));
    QCOMPARE(driver.GetLanguageAt(CTextPoint(at.x + 3, at.y + 1)), std::wstring(L"PHP"));
}

void TestParseDriver::regionsOverManyLines_data()
{
    QTest::addColumn<QString>("text");
    // 40000 lines make one comment, one statement or one tag reach far past what most documents
    // hold. In the rows with blank lines the two parts of a statement or a tag stand 40000 line
    // feeds apart.
    const QString lines = QStringLiteral("x\n").repeated(40000);
    const QString blank = QStringLiteral("\n").repeated(40000);
    QTest::newRow("comment open to the end") << QStringLiteral("<?php\n/* ") + lines;
    QTest::newRow("comment closed at the end")
        << QStringLiteral("<?php\n/* ") + lines + QStringLiteral("*/ $a;\n");
    QTest::newRow("statement over blank lines")
        << QStringLiteral("<?php\n$a") + blank + QStringLiteral("= 1;\n");
    QTest::newRow("html over blank lines")
        << QStringLiteral("<p class") + blank + QStringLiteral("=\"a\">text\n");
}

void TestParseDriver::regionsOverManyLines()
{
    // Regions that reach over more lines than a line's record counts in its own.
    QFETCH(QString, text);
    std::wstring model = text.toStdWString();
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(model);
    QCOMPARE(RegionList(driver), ScratchRegions(model));
    struct SEdit
    {
        int line;
        std::wstring text;
        int removed;
    };
    for (const SEdit &edit : {SEdit{20000, L"*/", 0},
                              SEdit{20000, std::wstring(), 2},
                              SEdit{39000, L"y", 0},
                              SEdit{1, L"\n", 0},
                              SEdit{35000, L"\n\n", 0},
                              SEdit{2, std::wstring(), 1}}) {
        const CTextPoint at(0, edit.line);
        const CTextPoint to = edit.removed ? CTextPoint(edit.removed, edit.line) : at;
        std::wstring before = driver.GetText();
        size_t offset = 0;
        for (int y = 0; y < edit.line; ++y)
            offset = before.find(L'\n', offset) + 1;
        // On the last line there is no line feed to find, and the search gives a value larger than
        // any size. The smaller of the two is then the end of the text.
        const size_t lineEnd = std::min(before.find(L'\n', offset), before.size());
        if (offset + size_t(edit.removed) > lineEnd)
            continue;
        driver.Replace(at, to, edit.text);
        model = before.replace(offset, size_t(edit.removed), edit.text);
        QCOMPARE(driver.GetText(), model);
        QCOMPARE(RegionList(driver), ScratchRegions(model));
    }
}

void TestParseDriver::scriptedEditsMatchScratch()
{
    const QString start = MixedDocument();
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(start.toStdWString());
    QString model = start;

    struct SEdit
    {
        const char *needle;
        int occurrence;
        int offset;
        int remove;
        const char *insert;
    };
    // Each edit works on the text the edits before it left, and occurrences are counted in that
    // text, so the order matters. Most come in pairs that do and undo: the seventh "</script>"
    // belongs to the block with "f(6);", and the next edit puts an end tag back after that call.
    // The offset -3 reaches back over the three line feeds put in just before. The 40 characters
    // taken out are two whole lines, 24 and 16 with their line feeds.
    const SEdit edits[] = {
        {"<?php", 2, 0, 0, "/* "}, // a comment that swallows the opening tag
        {"/* <?php", 1, 0, 3, ""}, // and gone again
        {"'one'", 3, 1, 0, "'"},   // a string closed early
        {"'one'", 3, 1, 1, ""},
        {"EOT;", 4, 0, 4, "EOX;"}, // a heredoc that no longer ends
        {"EOX;", 1, 0, 4, "EOT;"},
        {"<style>", 5, 0, 8, ""}, // css becomes html text
        {".b4 {", 1, 0, 0, "<style>\n"},
        {"</script>", 7, 0, 9, ""}, // script runs on
        {"f(6);", 1, 5, 0, "\n</script>"},
        {"?>\n<p>", 2, 0, 2, ""}, // php runs on into html
        {"if ($v2)", 1, 0, 0, "?>"},
        {"<!-- note 8", 1, 0, 0, "\n\n\n"}, // lines in and out
        {"<!-- note 8", 1, -3, 3, ""},
        {"<div class=\"b9\"", 1, 0, 40, ""}, // a delete across lines
        {"<div class=\"b10\"", 1, 0, 0, "<?php 'x\ny' ?>\n"},
    };
    for (const SEdit &edit : edits) {
        const CTextPoint from
            = PointOf(model, QString::fromLatin1(edit.needle), edit.occurrence, edit.offset);
        // A needle that is not in the text gives a negative line. That means an earlier edit or
        // the mixed document no longer leaves what this edit looks for.
        QVERIFY2(from.y >= 0, edit.needle);
        const int at = Offset(model, from);
        // The end is worked out from the text up to the last character removed, which gives the
        // right line and column also when the removal goes over line feeds. It must be done before
        // the model changes in the next statement.
        const CTextPoint to = EndOf(model.left(at + edit.remove));
        model.replace(at, edit.remove, QString::fromLatin1(edit.insert));
        driver.Replace(from, to, QString::fromLatin1(edit.insert).toStdWString());
        QCOMPARE(QString::fromStdWString(driver.GetText()), model);
        QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));
    }
}

void TestParseDriver::randomEditsMatchScratch()
{
    // A fixed seed gives the same edits in every run, so a failure named by its step can be
    // repeated. Changing the seed or the list of pieces changes all steps after it.
    std::mt19937 random(20261217);
    // Nearly all of the pieces open or close something: strings, comments, heredocs, tags and
    // languages. One insertion can thus change the meaning of all the text after it, which is
    // where lexing only a part goes wrong most easily.
    const QString pieces[]
        = {"'",   "\"",       "/*",       "*/",      "//",         "#",        "<?php ",    "?>",
           "\n",  "<<<EOT\n", "\nEOT;\n", "<style>", "</style>",   "<script>", "</script>", "<!--",
           "-->", "\\",       "x",        " ",       "<a href=\"", ">",        "$v"};
    CParseDriver driver;
    InstallWebLanguages(driver);
    // The cut falls wherever 1500 characters end, perhaps inside a string or a tag. The text is
    // kept short because each of the 300 steps also parses it from scratch.
    QString model = MixedDocument().left(1500);
    driver.SetText(model.toStdWString());
    for (int step = 0; step < 300; ++step) {
        const QString edit = RandomEdit(random, pieces, model, driver);
        QCOMPARE(QString::fromStdWString(driver.GetText()), model);
        const QStringList incremental = RegionList(driver);
        const QStringList scratch = ScratchRegions(model.toStdWString());
        if (incremental != scratch)
            QFAIL(qPrintable(QStringLiteral("step %1: %2").arg(step).arg(edit)));
        CheckDocumentOrder(driver, QStringLiteral("step %1: %2").arg(step).arg(edit));
    }
}

void TestParseDriver::documentOrder_data()
{
    QTest::addColumn<QString>("text");
    // The rows after this one each aim at one thing the walk in document order has to get right: a
    // region inside another, a start on a far column, regions without an end, and languages that
    // change within or between lines.
    QTest::newRow("every language") << MixedDocument();
    // Regions over many lines, and strings that close around what they hold.
    QTest::newRow("nesting and long regions")
        << QStringLiteral("<?php\n/* a\nlong\ncomment */ $s = \"x {$a['k']} ${b} $c->d\";\n$h = "
                          "<<<EOT\n{$x}\n\nEOT;\n?>\n"
                          "<div title=\"<?= $t ?>\" style=\"color: red\">\n<script>var a = `x ${b} "
                          "y`;\n</script></div>\n");
    QTest::newRow("a token past 65535 columns") << QStringLiteral("<?php $a = '")
                                                       + QStringLiteral("x").repeated(70000)
                                                       + QStringLiteral("'; $b = [1, 2];\n");
    QTest::newRow("unclosed at the end") << QStringLiteral("<p>a</p>\n<?php /* open\ncomment\n");
    // Languages taking turns line by line; in PHP code no region reaches over a line end,
    // so whole lines of one language are passed over.
    QTest::newRow("a language a line")
        << QStringLiteral("<p>a</p>\n<p>b</p>\n<?php $a = 1; ?>\n<p>c</p>\n<script>var x = "
                          "1;</script>\n<style>a { b: c }</style>\n"
                          "<?php $b = [2]; ?>\n<?php $c = 3; ?>\n<p>d</p>\n");
    QTest::newRow("markup inside php lines")
        << QStringLiteral("<?php\n$a = 1;\n$b = 2; ?><b>x</b><?php $c = 3;\n$d = 4;\n$e = 5; "
                          "?><i>y</i><?php\n$f = 6;\n");
    QTest::newRow("empty") << QString();
    // Long enough to be read in stretches of lines side by side, with comments and
    // strings over the stretches' ends.
    QString stretches;
    // Each round adds 9 lines, 45000 in all. The comment, the PHP string, the style sheet and the
    // template string each go over a line end, so wherever the text is divided into stretches a
    // region is likely to reach over the border.
    for (int i = 0; i < 5000; ++i)
        stretches += QStringLiteral(
            "<?php /* a\nb */ $a = [1, (2)];\n$s = \"x\n{$a[0]}\"; ?>\n<div>\n"
            "<style>a { b: c }\n</style><script>var x = `a\nb`;</script>\n</div>\n");
    QTest::newRow("long enough for stretches") << stretches;
}

void TestParseDriver::documentOrder()
{
    QFETCH(QString, text);
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text.toStdWString());
    CheckDocumentOrder(driver, QStringLiteral("as parsed"));
    // After edits the lines keep regions that the edit moved.
    driver.Replace(CTextPoint(0, 0), CTextPoint(0, 0), L"<b>x</b>\n");
    CheckDocumentOrder(driver, QStringLiteral("after an insertion"));
    const int last = driver.GetLinesCount() - 1;
    driver.Replace(CTextPoint(0, std::max(0, last / 2)), CTextPoint(0, last), L"<?php /* cut");
    CheckDocumentOrder(driver, QStringLiteral("after a removal"));
}

void TestParseDriver::phpAgreesWithTokenGetAll_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("strings") << QStringLiteral(
        "<?php\n$a = 'it\\'s';\n$b = \"say \\\"hi\\\" \\\\\";\n$c = 'back\\\\';\n"
        "$d = \"a $b {$c} \\n\";\n$e = '// not a comment';\n$f = \"# nor /* this */\";\n"
        "$g = 'multi\nline';\necho $a . $b;\n");
    QTest::newRow("comments") << QStringLiteral(
        "<?php\n// line comment 'with quote\n# hash comment \"x\n/* block\n   comment ' \" */\n"
        "$x = 1; /** doc */ $y = 2;\n#[Attribute]\nfunction f() { return 1; } // tail\n");
    // The label followed by more letters, "EOTX", is text and does not end the heredoc. The nowdoc
    // keeps its variable as plain text, and the last closing label is indented, so the php that is
    // asked must accept that form.
    QTest::newRow("heredoc and nowdoc") << QStringLiteral(
        "<?php\n$h = <<<EOT\nHello \"world\" it's\nEOTX is not the end\nEOT;\n"
        "$n = <<<'NOW'\nraw $x \\n 'q'\nNOW;\n$i = <<<\"DQ\"\n  indented // no comment\n  DQ;\n"
        "$z = 'after';\n");
    // A closing mark ends the PHP inside a line comment, but not inside a block comment or a
    // string. All three cases stand in this one text.
    QTest::newRow("close and reopen") << QStringLiteral(
        "<p>html 'quote</p>\n<?php echo 'a'; // comment ?> <b>\"not php\"</b>\n<?php\n"
        "/* multi\n?> still comment */\necho \"x?>y\";\n?>\ntail # not a comment\n");
    // Comments and strings are read a stretch of text at a time: the stretches must
    // stop where a closing mark starts, also one that overlaps an opening one.
    QTest::newRow("text read in stretches") << QStringLiteral(
        "<?php\n/* one /*/ $a = 'x'; /* two * / still ** */ $b = 1;\n// trailing blanks   \n"
        "$s = \"many words {$a} and $a and ${a} \\\" end\";\n$t = 'many words \\' here';\n"
        "/***/ $v = 2;\n# say <?= not ?> after\n");
    QTest::newRow("short echo and hash ending at the tag")
        << QStringLiteral("<?= $a # c ?>\n<?php $b = \"q\\\\\"; # x ' y\n$c = '\\\\'; ?>");
    QTest::newRow("interpolated binary string")
        << QStringLiteral("<?php\n$a = b\"x $y\"; $b = 'z'; // c\n");
    // Tokens longer than 65535 characters, and tokens that start past that column.
    const QString longRun = QStringLiteral("x").repeated(70000);
    QTest::newRow("long tokens on a long line")
        << QStringLiteral("<?php\n$a = '") + longRun + QStringLiteral("'; /* ") + longRun
               + QStringLiteral(" */ $b = \"") + longRun + QStringLiteral(" $a\";")
               + QStringLiteral(" ").repeated(70000) + QStringLiteral("$c = 1;\n");
}

void TestParseDriver::phpAgreesWithTokenGetAll()
{
    QFETCH(QString, source);
    // The expected answer comes from the php program itself, so without one on the path there is
    // nothing to compare with and the row is skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty())
        QSKIP("php is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PhpOracle::SFile file;
    file.path = dir.filePath(QStringLiteral("fixture.php"));
    file.name = QStringLiteral("fixture.php");
    file.bytes = source.toUtf8();
    file.text = source.toStdWString();
    QFile fixture(file.path);
    QVERIFY(fixture.open(QIODevice::WriteOnly));
    fixture.write(file.bytes);
    // Closed before php is started: what was written may still be waiting in the file's buffer,
    // and php would read a text that is cut short.
    fixture.close();
    QString error;
    const QList<QByteArray> perFile = PhpOracle::PhpClasses({file.path}, false, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QByteArray wanted = PhpOracle::PerCharacter(perFile.front(), file);
    // There is one class for each character of the wide text, not for each byte of the file. A
    // difference in length would shift every comparison after the first character that takes more
    // than one byte.
    QCOMPARE(size_t(wanted.size()), file.text.size());

    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(file.text);
    const QByteArray got = PhpOracle::OurClasses(driver, file.text);
    std::map<char, PhpOracle::STally> tally;
    QStringList disagreements;
    PhpOracle::Compare(file, wanted, got, tally, disagreements);
    QVERIFY2(disagreements.isEmpty(),
             qPrintable(disagreements.join(QLatin1Char('\n')) + QStringLiteral("\nphp:  ")
                        + QString::fromLatin1(wanted) + QStringLiteral("\nours: ")
                        + QString::fromLatin1(got)));
}

void TestParseDriver::robustness_data()
{
    QTest::addColumn<QString>("text");
    QString binary;
    // Seeded with a constant, so both random texts are the same in each run. The second goes on
    // where the first stopped: it too changes when the number of bytes drawn here is changed.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i)
        binary += QChar(ushort(random() % 256));
    QTest::newRow("binary bytes") << binary;
    QString wide;
    for (int i = 0; i < 5000; ++i)
        wide += QChar(ushort(random() % 0xFFFF + 1));
    QTest::newRow("any utf-16 units") << wide;
    // The length is given because the text holds null characters: read as a plain C string it
    // would end at the first of them, right after the variable.
    QTest::newRow("nul bytes") << QString::fromLatin1("<?php $a\0 = '\0';\0?>\0<p\0>", 22);
    // This and the long lines after it repeat one character 50000 times. If a step went back over
    // the run for each character, that would be more than a billion steps, and the test would hang
    // where it should take a moment.
    QTest::newRow("long word line") << QString(50000, QLatin1Char('a'));
    QTest::newRow("long delimiter line") << QString(50000, QLatin1Char('('));
    QTest::newRow("long quote line")
        << QStringLiteral("<?php ") + QString(50000, QLatin1Char('\''));
    QTest::newRow("long tag line") << QString(50000, QLatin1Char('<'));
    QTest::newRow("long escape line")
        << QStringLiteral("<?php \"") + QString(50000, QLatin1Char('\\'));
    QTest::newRow("unclosed comment") << QStringLiteral("<!-- a\nb");
    QTest::newRow("unclosed php comment") << QStringLiteral("<?php /* a\nb");
    QTest::newRow("unclosed php string") << QStringLiteral("<?php 'a\nb\\");
    QTest::newRow("unclosed heredoc") << QStringLiteral("<?php <<<EOT\nx\n");
    QTest::newRow("heredoc without label") << QStringLiteral("<?php <<<\n'x");
    QTest::newRow("unclosed tag and value") << QStringLiteral("<a href=\"x\n<b");
    QTest::newRow("unclosed script") << QStringLiteral("<script>'a\n/* b");
    QTest::newRow("unclosed style") << QStringLiteral("<style>\"a\n/* b");
    QTest::newRow("empty") << QString();
    QTest::newRow("only line ends") << QString(1000, QLatin1Char('\n'));
    QTest::newRow("carriage returns") << QStringLiteral("<?php\r\n$a = 'x';\r\n?>\r\n<p>\r");
    QTest::newRow("lone surrogates")
        << (QStringLiteral("<?php $") + QChar(0xD800) + QStringLiteral(" '") + QChar(0xDC00)
            + QStringLiteral("' ?>"));
}

void TestParseDriver::robustness()
{
    QFETCH(QString, text);
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text.toStdWString());
    // Lone surrogates do not survive the trip to a wide string; the rest must.
    QCOMPARE(QString::fromStdWString(driver.GetText()),
             QString::fromStdWString(text.toStdWString()));
    // Edits at both ends and in the middle of the same text.
    const QString fault = EditsKeepRegionsSound(driver, L"<?php '", L"\n*/\n", L"?>");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(RegionList(driver), ScratchRegions(driver.GetText()));
}

void TestParseDriver::equalLineStartsShareOneSnapshot()
{
    // Heredocs with long labels nested through interpolations, then lines that go
    // round three line starts (in a further heredoc, in a string, back) under them.
    auto label = [](int level) {
        return QStringLiteral("L%1_").arg(level) + QString(200, QLatin1Char('a'));
    };
    QString text
        = QStringLiteral("<?php\n$f = 'strtoupper';\n$s = <<<") + label(0) + QStringLiteral("\n");
    for (int level = 1; level < 7; ++level)
        text += QStringLiteral("t {$f(<<<") + label(level) + QStringLiteral("\n");
    // Each cycle has three lines: one ends inside a new heredoc, one inside a string, and the last
    // is back where the cycle began. That makes 6000 line starts with only three different states.
    for (int cycle = 0; cycle < 2000; ++cycle)
        text += QStringLiteral("a {$f(<<<X\nX)} {$f(\"b\nc\")} d\n");
    // The heredocs are closed from the innermost out, each label followed by the bracket and the
    // brace that end its interpolation. Closed in another order the labels would be plain text and
    // the document would never come back to plain code.
    for (int level = 6; level >= 1; --level)
        text += label(level) + QStringLiteral(")} u\n");
    text += label(0) + QStringLiteral(";\n");
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text.toStdWString());
    QCOMPARE(driver.GetStatesErrors(), 0);
    QVERIFY(driver.GetLinesCount() > 6000);
    // One snapshot per distinct line start: the levels going in and out and the three
    // of the cycle.
    QVERIFY2(driver.GetLanguageSetCount() <= 24,
             qPrintable(QString::number(driver.GetLanguageSetCount())));
    // Edits that change what the later line starts carry, and back.
    const std::wstring edits[] = {L"\"", L"{$f(<<<Y\n", L""};
    QString model = text;
    for (const std::wstring &edit : edits) {
        const int line = driver.GetLinesCount() / 2;
        const CTextPoint at(0, line);
        const int offset = Offset(model, at);
        // An empty text in the list stands for a removal: it takes out one character at the start
        // of the middle line. The other two only insert.
        const int remove = edit.empty() ? 1 : 0;
        model.replace(offset, remove, QString::fromStdWString(edit));
        driver.Replace(at, CTextPoint(remove, line), edit);
        QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));
    }
    // Edits may add states, and those no longer used need not go at once, so the limit is wider
    // than after the first parse. It is still far below the 6000 lines that each edit lets the
    // change run through.
    QVERIFY2(driver.GetLanguageSetCount() <= 300,
             qPrintable(QString::number(driver.GetLanguageSetCount())));
}

void TestParseDriver::editInLongLineCopiesNoText()
{
    QString line = QStringLiteral("<?php ");
    while (line.size() < 400000)
        line += QStringLiteral("$a = f('s', \"t $b\") + 1; /* c */ ");
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(line.toStdWString());
    const long long textBytes = (long long)line.size() * (long long)sizeof(wchar_t);
    QString model = line;
    for (int k = 0; k < 6; ++k) {
        // The place moves by 37 characters each round, so the edits fall on different tokens of
        // the repeated code. Six rounds do each of the three kinds of edit twice.
        const int at = line.size() / 2 + k * 37;
        // Typing, a deletion, and a replacement by a longer text.
        const QString insert = k % 3 == 0   ? QStringLiteral("x")
                               : k % 3 == 1 ? QString()
                                            : QStringLiteral("'q' . ");
        const int remove = k % 3 == 0 ? 0 : 1;
        const long long before = CountingNew::g_nBytes;
        driver.Replace(CTextPoint(at, 0), CTextPoint(at + remove, 0), insert.toStdWString());
        const long long allocated = CountingNew::g_nBytes - before;
        model.replace(at, remove, insert);
        QCOMPARE(driver.GetRelexedLines(), 1);
        // Neither the text nor its regions are copied for the edit.
        QVERIFY2(allocated < textBytes / 8, qPrintable(QStringLiteral("%1 bytes").arg(allocated)));
    }
    QCOMPARE(QString::fromStdWString(driver.GetText()), model);
    QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));
}

void TestParseDriver::lineBreakInLongLineCopiesNoText_data()
{
    QTest::addColumn<QString>("breaks");
    QTest::newRow("a line break") << QStringLiteral("\n");
    QTest::newRow("an empty line") << QStringLiteral("\n\n");
    QTest::newRow("lines between") << QStringLiteral("\n$c = 3;\n  \n");
    QTest::newRow("a line break after text") << QStringLiteral(";\n");
    QTest::newRow("text after a line break") << QStringLiteral("\n  ");
}

void TestParseDriver::lineBreakInLongLineCopiesNoText()
{
    QFETCH(QString, breaks);
    // Few regions for much text: what the edit costs is its text's.
    QString line = QStringLiteral("<?php ");
    while (line.size() < 400000)
        line += QStringLiteral("$a = '%1'; /* %1 */ ").arg(QString(100, QLatin1Char('s')));
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(line.toStdWString());
    const long long textBytes = (long long)line.size() * (long long)sizeof(wchar_t);
    const int lines = int(breaks.count(QLatin1Char('\n')));
    const int at = line.indexOf(QStringLiteral("$a"), line.size() / 2);
    const CTextPoint where(at, 0);
    QString model = line;
    // Broken and joined again, then broken, typed into on both sides and joined.
    auto breakLine = [&]() {
        // The return value is what the edit allocated, along with the small cost of making the
        // strings and changing the model. The model insertion may itself grow its buffer, which
        // the limits at the end leave room for.
        const long long before = CountingNew::g_nBytes;
        driver.Replace(where, where, breaks.toStdWString());
        model.insert(at, breaks);
        return CountingNew::g_nBytes - before;
    };
    // From the end of the first line to the start of the last: the line feeds and the
    // lines between go, what was typed before and after them stays.
    auto join = [&]() {
        const long long before = CountingNew::g_nBytes;
        driver.Replace(
            CTextPoint(driver.GetLineLength(0), 0), CTextPoint(0, lines), std::wstring());
        return CountingNew::g_nBytes - before;
    };
    const QString headText = breaks.left(breaks.indexOf(QLatin1Char('\n')));
    const QString tailText = breaks.mid(breaks.lastIndexOf(QLatin1Char('\n')) + 1);
    const long long broken = breakLine();
    QCOMPARE(QString::fromStdWString(driver.GetText()), model);
    QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));
    const long long joined = join();
    model = line;
    // What stood before the first line feed and after the last is not removed by the join. The row
    // ";\n" leaves its semicolon in the line and the row "\n  " its two blanks, while the rows
    // that start and end with a line feed give back the line as it was.
    model.insert(at, headText + tailText);
    QCOMPARE(QString::fromStdWString(driver.GetText()), model);
    QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));
    driver.SetText(line.toStdWString());
    model = line;
    breakLine();
    // One character goes to the end of the first part and one to the start of the last. Joined,
    // they must stand side by side as "12", between what the break left before and after them.
    const CTextPoint headEnd(driver.GetLineLength(0), 0);
    driver.Replace(headEnd, headEnd, L"1");
    driver.Replace(CTextPoint(0, lines), CTextPoint(0, lines), L"2");
    const long long joinedAfterTyping = join();
    model = line;
    model.insert(at, headText + QStringLiteral("12") + tailText);
    QCOMPARE(QString::fromStdWString(driver.GetText()), model);
    QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));
    // Neither the line nor the store is copied for a line break or for taking it out;
    // lines between make room for their text, text added to the pieces moves one.
    const bool lineBreak = breaks == QStringLiteral("\n");
    const bool pieces = breaks.startsWith(QLatin1Char('\n')) && breaks.endsWith(QLatin1Char('\n'));
    // Only the single line break is held to half the text. The other rows bring text of their own
    // that needs room, so they may allocate up to twice the text, which still rules out copying it
    // again and again.
    QVERIFY2(broken < (lineBreak ? textBytes / 2 : 2 * textBytes),
             qPrintable(QStringLiteral("%1 bytes for %2").arg(broken).arg(textBytes)));
    QVERIFY2(joined < (pieces ? textBytes / 2 : 3 * textBytes),
             qPrintable(QStringLiteral("%1 bytes for %2").arg(joined).arg(textBytes)));
    QVERIFY2(joinedAfterTyping < 3 * textBytes,
             qPrintable(QStringLiteral("%1 bytes for %2").arg(joinedAfterTyping).arg(textBytes)));
}

void TestParseDriver::loadedTextHoldsLittleUntilEdited_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("first");
    QTest::addColumn<CTextPoint>("second");
    QTest::addColumn<QString>("inserted");
    const QString mixed = MixedDocuments(300000);
    // A line too long for its regions to be packed, among short ones.
    QString longLine = MixedDocuments(100000);
    longLine.insert(longLine.indexOf(QStringLiteral("<?php\n")) + 6,
                    QStringLiteral("$a = 'x' . \"y\"; ").repeated(2000) + QLatin1Char('\n'));
    // Tokens longer than a packed word holds, and a comment over many lines.
    QString longTokens = MixedDocuments(100000);
    longTokens.insert(longTokens.indexOf(QStringLiteral("<?php\n")) + 6,
                      QStringLiteral("$s = '%1'; /* %2 */\n/* open\n%3\n*/\n")
                          .arg(QString(3000, QLatin1Char('s')),
                               QString(2000, QLatin1Char('c')),
                               QStringLiteral("line\n").repeated(50)));
    QCOMPARE(longLine.section(QLatin1Char('\n'), 9, 9), QStringLiteral("<?php"));
    QVERIFY(longLine.section(QLatin1Char('\n'), 10, 10).size() > 30000);
    QVERIFY(longTokens.section(QLatin1Char('\n'), 10, 10).size() > 5000);
    // Lines enough to be packed in stretches side by side, lines of records among them.
    QString stretches;
    // 220 documents of 252 lines and 11 added ones make about 55000 lines. The long string in each
    // added line stands four columns further right than in the one before, as it follows 0 to 10
    // copies of "1 + ".
    for (int block = 0; block < 220; ++block) {
        stretches += MixedDocument();
        if (block % 20 == 0)
            stretches += QStringLiteral("<?php $s = %1'%2'; ?>\n")
                             .arg(QStringLiteral("1 + ").repeated(block / 20),
                                  QString(2000, QLatin1Char('s')));
    }
    QVERIFY(stretches.count(QLatin1Char('\n')) > 40000);
    QTest::newRow("character typed")
        << mixed << CTextPoint(3, 900) << CTextPoint(3, 900) << QStringLiteral("x");
    QTest::newRow("comment opened at the start")
        << mixed << CTextPoint(0, 0) << CTextPoint(0, 0) << QStringLiteral("<!-- ");
    QTest::newRow("lines taken out")
        << mixed << CTextPoint(2, 400) << CTextPoint(5, 460) << QString();
    // The line lies far past the end of this text, so the point is taken as the end and the row
    // appends to the document.
    QTest::newRow("line break at the end")
        << mixed << CTextPoint(0, 100000) << CTextPoint(0, 100000) << QStringLiteral("\n<p>");
    QTest::newRow("in the long line")
        << longLine << CTextPoint(30000, 10) << CTextPoint(30000, 10) << QStringLiteral("1");
    QTest::newRow("comment over the long line")
        << longLine << CTextPoint(5, 9) << CTextPoint(5, 9) << QStringLiteral(" /*");
    QTest::newRow("in a long token")
        << longTokens << CTextPoint(1000, 10) << CTextPoint(1000, 10) << QStringLiteral("'");
    QTest::newRow("large text, late stretch")
        << stretches << CTextPoint(3, 40000) << CTextPoint(3, 40000) << QStringLiteral("x");
    QTest::newRow("large text, line break early")
        << stretches << CTextPoint(0, 300) << CTextPoint(0, 300) << QStringLiteral("\n");
    QTest::newRow("comment closed early")
        << longTokens << CTextPoint(0, 14) << CTextPoint(0, 14) << QStringLiteral("*/");
}

void TestParseDriver::loadedTextHoldsLittleUntilEdited()
{
    QFETCH(QString, text);
    QFETCH(CTextPoint, first);
    QFETCH(CTextPoint, second);
    QFETCH(QString, inserted);
    const std::wstring loaded = text.toStdWString();
    const long long before = CountingNew::g_nLive;
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.LoadText(loaded);
    // Measured before anything is read from the driver: a read may build and keep something of its
    // own, and that would be counted as part of what loading holds.
    const long long held = CountingNew::g_nLive - before;
    // The same text once edited (a character typed and taken out): its stores are
    // the ones edits use.
    const long long editedBefore = CountingNew::g_nLive;
    CParseDriver edited;
    InstallWebLanguages(edited);
    edited.LoadText(loaded);
    // The two calls leave the text as it was, but the driver has been edited once, which is what
    // makes it set up its stores for edits. Its memory is measured before the third driver is
    // built, so that one is not counted.
    edited.ReplaceText(CTextPoint(0, 0), CTextPoint(0, 0), L"x");
    edited.ReplaceText(CTextPoint(0, 0), CTextPoint(1, 0), std::wstring());
    const long long editedHeld = CountingNew::g_nLive - editedBefore;
    QCOMPARE(edited.GetText(), loaded);
    // The text typed into an empty driver: lexed as edits are, never kept for reading.
    CParseDriver typed;
    InstallWebLanguages(typed);
    typed.ReplaceText(CTextPoint(0, 0), CTextPoint(0, 0), loaded);
    QCOMPARE(typed.GetText(), loaded);
    // Read before any edit, the loaded text answers as the edited and the typed do.
    if (!SameRegionSet(driver.GetRegions(), typed.GetRegions()))
        QCOMPARE(RegionList(driver), RegionList(typed));
    if (!SameRegionSet(driver.GetRegions(), edited.GetRegions()))
        QCOMPARE(RegionList(driver), RegionList(edited));
    const auto all = [](const ISynRegion *) { return true; };
    QVERIFY(SameRegions(driver.GetOrderedRegions(all, true), edited.GetOrderedRegions(all, true)));
    // The two numbers limit the walk to a range of lines. A part of a loaded text must read the
    // same as that part of an edited one.
    QVERIFY(SameRegions(driver.GetOrderedRegions(all, false, 5, 40),
                        edited.GetOrderedRegions(all, false, 5, 40)));
    QCOMPARE(Describe(driver.GetAreas()), Describe(edited.GetAreas()));
    for (int line : {0, 10, 11, 14, driver.GetLinesCount() / 2, driver.GetLinesCount() - 1}) {
        if (!SameRegionSet(driver.GetLineRegions(line), edited.GetLineRegions(line)))
            QCOMPARE(RegionList(driver.GetLineRegions(line)),
                     RegionList(edited.GetLineRegions(line)));
        const CTextPoint pos(1, line);
        QCOMPARE(driver.GetLanguageAt(pos), edited.GetLanguageAt(pos));
    }
    // Held before any edit: well under what the edited one holds (its stores are made
    // for edits on the first one).
    QVERIFY2(held * 6 < editedHeld * 5,
             qPrintable(QStringLiteral("%1 bytes held, %2 once edited, for %3 characters")
                            .arg(held)
                            .arg(editedHeld)
                            .arg(loaded.size())));
    // The first edit re-lexes as a fresh parse of the edited text lexes it.
    driver.ReplaceText(first, second, inserted.toStdWString());
    edited.ReplaceText(first, second, inserted.toStdWString());
    typed.ReplaceText(first, second, inserted.toStdWString());
    const std::wstring model = driver.GetText();
    QCOMPARE(edited.GetText(), model);
    if (!SameRegionSet(driver.GetRegions(), typed.GetRegions()))
        QCOMPARE(RegionList(driver), RegionList(typed));
    CParseDriver scratch;
    InstallWebLanguages(scratch);
    scratch.SetText(model);
    if (!SameRegionSet(driver.GetRegions(), scratch.GetRegions()))
        QCOMPARE(RegionList(driver), RegionList(scratch));
    if (!SameRegionSet(driver.GetRegions(), edited.GetRegions()))
        QCOMPARE(RegionList(driver), RegionList(edited));
    QVERIFY(SameRegions(driver.GetOrderedRegions(all, false), ScratchDriverOrdered(model)));
    // Equal regions alone would let the loaded driver lex the whole text again on its first edit.
    // The lines lexed and the lines reported as changed must be the same as for the driver that
    // was ready for edits.
    QCOMPARE(driver.GetRelexedLines(), edited.GetRelexedLines());
    int changedFirst = 0, changedLast = 0, editedFirst = 0, editedLast = 0;
    QCOMPARE(driver.GetChangedLines(changedFirst, changedLast),
             edited.GetChangedLines(editedFirst, editedLast));
    QCOMPARE(changedFirst, editedFirst);
    QCOMPARE(changedLast, editedLast);
    // And lexed whole again, as it stands.
    driver.Reparse();
    if (!SameRegionSet(driver.GetRegions(), typed.GetRegions()))
        QCOMPARE(RegionList(driver), RegionList(typed));
}

void TestParseDriver::passKeepsNoOrderAfter()
{
    const QString text = MixedDocuments(400000);
    CParseDriver driver;
    InstallWebLanguages(driver);
    // Counts what a pass gives it, keeping nothing.
    class CCounting : public IStateRegionHandler
    {
    public:
        void SetReader(const boost::shared_ptr<IReader> &) override {}
        bool Begin(const SDocChange &, const boost::shared_ptr<IReader> &) override { return true; }
        void End() override {}
        void Complete() override {}
        // Adds one to the count and answers 0 by way of the comma operator. Storing nothing
        // matters here: a handler that kept regions would add to the memory the test measures.
        int OnRegion(const SRegion &) override { return ++regions, 0; }
        std::wstring GetName() override { return L"counting"; }
        CTextPoint GetFirstChanged() override { return CTextPoint(0, 0); }
        CTextPoint GetLastChanged() override { return CTextPoint(0, 0); }
        long long regions = 0;
    } handler;
    driver.AddRegionHandler(&handler);
    driver.SetText(text.toStdWString());
    QVERIFY(handler.regions > 1000);
    // The first edit makes the stores edits need again: what the walk keeps is
    // counted after it.
    driver.Replace(CTextPoint(0, 0), CTextPoint(0, 0), L" ");
    const long long afterPass = CountingNew::g_nLive;
    const long long lineBytes = 8LL * driver.GetLinesCount();
    // Asked again at the same revision: what the walk needs is made again and kept.
    const std::vector<SRegion> ordered
        = driver.GetOrderedRegions([](const ISynRegion *) { return true; }, false);
    // The list belongs to the test and not to the driver, so its memory is taken off. Capacity
    // counts and not size, because that is what the vector allocated.
    const long long orderBytes
        = CountingNew::g_nLive - afterPass - (long long)(ordered.capacity() * sizeof(SRegion));
    // At least 8 bytes for each line must stay held after the walk. That shows that the index was
    // in fact made and kept, without which the check after the next edit would pass for the wrong
    // reason.
    QVERIFY2(
        orderBytes >= lineBytes,
        qPrintable(
            QStringLiteral("%1 bytes for %2 lines").arg(orderBytes).arg(driver.GetLinesCount())));
    // A pass after an edit lets it go (the stores keep a little room the edit made).
    driver.Replace(CTextPoint(0, 1), CTextPoint(0, 1), L"<b>x</b>\n");
    // The list from the first walk still lives, so its memory is taken off once more. What is left
    // must be less than a third of the index: the pass has let it go, and only a little room from
    // the edit remains.
    const long long heldAfterEdit
        = CountingNew::g_nLive - afterPass - (long long)(ordered.capacity() * sizeof(SRegion));
    QVERIFY2(
        heldAfterEdit < orderBytes / 3,
        qPrintable(
            QStringLiteral("%1 bytes held, the walk's %2").arg(heldAfterEdit).arg(orderBytes)));
    QVERIFY(SameRegions(driver.GetOrderedRegions([](const ISynRegion *) { return true; }, false),
                        ScratchDriverOrdered(driver.GetText())));
    // The handler is declared after the driver and so is destroyed before it. It is taken out
    // while both still live, or the driver would be left with a pointer to it.
    driver.RemoveRegionHandler(&handler);
}

void TestParseDriver::unusedWalkIndexGoes()
{
    const QString text = MixedDocuments(200000);
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text.toStdWString());
    int made = 0;
    driver.SetOnWalkIndexMade([&made]() { ++made; });
    const auto all = [](const ISynRegion *) { return true; };
    const std::vector<SRegion> first = driver.GetOrderedRegions(all, false);
    QCOMPARE(made, 1);
    const long long held = CountingNew::g_nLive;
    // Asked since the last look: kept; then unasked: let go, and made again when asked.
    QVERIFY(!driver.ReleaseUnusedWalkIndex());
    QVERIFY(driver.GetLanguageAt(CTextPoint(0, 3)) == driver.GetLanguageAt(CTextPoint(0, 3)));
    QVERIFY(!driver.ReleaseUnusedWalkIndex());
    QVERIFY(driver.ReleaseUnusedWalkIndex());
    // More than 8 bytes for each line must have been freed, so the answer true stands for memory
    // really given back.
    QVERIFY2(held - CountingNew::g_nLive > 8LL * driver.GetLinesCount(),
             qPrintable(QStringLiteral("%1 bytes let go").arg(held - CountingNew::g_nLive)));
    // With the index already gone the answer is still true: it tells that none is held, not that
    // this call freed one. The walk after it makes the index a second time and must give the same
    // regions.
    QVERIFY(driver.ReleaseUnusedWalkIndex());
    QVERIFY(SameRegions(driver.GetOrderedRegions(all, false), first));
    QCOMPARE(made, 2);
    driver.SetOnWalkIndexMade(nullptr);
}

void TestParseDriver::givenBackTextIsTakenAgain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("from");
    QTest::addColumn<CTextPoint>("to");
    QTest::addColumn<QString>("inserted");
    // Whether the owner tells of the edit before it changes its text (as an editor
    // does), or the edit comes to the driver first.
    QTest::addColumn<bool>("told");
    const QString mixed = MixedDocument();
    QTest::newRow("typed into a comment, told")
        << mixed << CTextPoint(8, 1) << CTextPoint(8, 1) << QStringLiteral("*/ x") << true;
    QTest::newRow("lines joined") << mixed << CTextPoint(3, 11) << CTextPoint(2, 13) << QString()
                                  << false;
    QTest::newRow("lines broken, told")
        << mixed << CTextPoint(5, 12) << CTextPoint(8, 12) << QStringLiteral("\n'\n\n") << true;
    // Lines of bytes, of wider characters, beyond U+FFFF and a long line kept as
    // characters.
    const QString widths
        = QStringLiteral("<?php\n$a = 'caf\u00e9';\n$b = '\u4e2d \U0001F600';\n$c = '")
          + QString(70000, QLatin1Char('x')) + QStringLiteral("';\n?>\n<p>\u00ff</p>");
    QTest::newRow("wider character into a byte line, told")
        << widths << CTextPoint(5, 1) << CTextPoint(6, 1) << QStringLiteral("\u03a9") << true;
    // The character beyond U+FFFF takes columns 8 and 9 of its line and the closing quote column
    // 10. Column 11 is thus right behind the string; counted by whole characters it would already
    // be behind the semicolon.
    QTest::newRow("after a character beyond U+FFFF")
        << widths << CTextPoint(11, 2) << CTextPoint(11, 2) << QStringLiteral("'; /*") << false;
    QTest::newRow("in the long line, told")
        << widths << CTextPoint(40000, 3) << CTextPoint(40002, 3) << QStringLiteral("' . \"")
        << true;
}

void TestParseDriver::givenBackTextIsTakenAgain()
{
    QFETCH(QString, text);
    QFETCH(CTextPoint, from);
    QFETCH(CTextPoint, to);
    QFETCH(QString, inserted);
    QFETCH(bool, told);
    // What the owner holds: the text a character a wchar_t.
    std::wstring owner = text.toStdWString();
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(owner);
    int taken = 0;
    // The source is asked whenever the driver needs its text again, and must then give the text
    // that was handed over. It refers to the owner's string, so the driver sees whatever that
    // string holds at that moment.
    driver.SetTextSource([&owner]() { return owner; });
    driver.SetOnTextTaken([&taken]() { ++taken; });
    const QStringList before = RegionList(driver);
    // A text other than the one held is not given back for it.
    QVERIFY(!driver.GiveBackText(owner + L"x"));
    QVERIFY(driver.HoldsText());
    const long long held = CountingNew::g_nLive;
    QVERIFY(driver.GiveBackText(owner));
    QVERIFY(!driver.HoldsText());
    QVERIFY2(held - CountingNew::g_nLive >= (long long)(text.size()) / 2,
             qPrintable(QStringLiteral("%1 bytes let go").arg(held - CountingNew::g_nLive)));
    // Lines and regions stay; reading takes the text back as it was.
    QCOMPARE(RegionList(driver), before);
    QCOMPARE(taken, 0);
    QVERIFY(driver.GetText() == owner);
    QCOMPARE(taken, 1);
    // Taken back since the last give-back: kept once, then given again.
    QVERIFY(!driver.GiveBackText(owner));
    QVERIFY(driver.GiveBackText(owner));
    QCOMPARE(driver.GetCharAt(CTextPoint(1, 0)), owner[1]);
    QCOMPARE(taken, 2);
    QVERIFY(!driver.GiveBackText(owner));
    QVERIFY(driver.GiveBackText(owner));

    // The edit, at the columns the driver counts (UTF-16 units).
    const std::wstring units = QString::fromStdWString(owner).toStdWString();
    // Columns are UTF-16 units, while the owner's string may hold a character beyond U+FFFF as one
    // wchar_t. Going by way of a QString makes the offset fit the columns.
    auto offsetOf = [&](const CTextPoint &at) {
        const QString model = QString::fromStdWString(owner);
        int offset = 0;
        for (int line = 0; line < at.y; ++line)
            offset = model.indexOf(QLatin1Char('\n'), offset) + 1;
        return offset + at.x;
    };
    QString edited = QString::fromStdWString(owner);
    const int a = offsetOf(from);
    edited.replace(a, offsetOf(to) - a, inserted);
    if (told) {
        // The text is taken back while the owner still holds the old one, and only then does the
        // owner change. In the other order the driver would get the new text and apply the edit to
        // it a second time.
        driver.TakeTextBack();
        owner = edited.toStdWString();
        driver.Replace(from, to, inserted.toStdWString());
    } else {
        // Without a warning the edit itself makes the driver fetch the text, so the owner's string
        // may change only after the call.
        driver.Replace(from, to, inserted.toStdWString());
        owner = edited.toStdWString();
    }
    QCOMPARE(QString::fromStdWString(driver.GetText()), edited);
    QCOMPARE(RegionList(driver), ScratchRegions(owner));
    // Two texts were taken before the edit. The third is the one for the edit, whether it was
    // asked for in advance or fetched by the edit, and reading the result afterwards takes no
    // further one.
    QCOMPARE(taken, 3);
    QVERIFY(RegionFault(driver).isEmpty());
    Q_UNUSED(units);
}

void TestParseDriver::textChangedUntoldIsLexedAfresh()
{
    // An owner that changes its text without telling gets the driver's regions of the
    // text it has, never the old ones over the new text.
    std::wstring owner = MixedDocument().toStdWString();
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(owner);
    driver.SetTextSource([&owner]() { return owner; });
    QVERIFY(driver.GiveBackText(owner));
    // Of the same line lengths, and of others.
    for (const std::wstring &changed :
         {std::wstring(L"<?php /* open"), std::wstring(L"<?php\n\n")}) {
        // The new text overwrites as many characters as it has. The first one stays within the
        // first line, so all line lengths remain. The second puts line feeds where there were none
        // and so changes the lines.
        owner.replace(0, changed.size(), changed);
        QVERIFY(!driver.HoldsText());
        // Lines that fit take the text as it comes; others are lexed again with it.
        QVERIFY(driver.GetText() == owner);
        // Only the changed lines force a new lexing by themselves. With lines that still fit, the
        // regions are right again only after the Reparse below, so they are not compared before
        // it.
        if (changed.find(L'\n') != std::wstring::npos)
            QCOMPARE(RegionList(driver), ScratchRegions(owner));
        driver.Reparse();
        QCOMPARE(RegionList(driver), ScratchRegions(owner));
        // Reading has just taken the text back, so the first request is refused. The second is
        // granted, which gives the next round a driver without its text.
        QVERIFY(!driver.GiveBackText(owner));
        QVERIFY(driver.GiveBackText(owner));
    }
    // Taking the source away must first bring the text back into the driver, since afterwards
    // there is nobody left to ask for it.
    driver.SetTextSource(nullptr);
    QVERIFY(driver.HoldsText());
    QVERIFY(driver.GetText() == owner);
}

void TestParseDriver::regionsOfTextGivenBackReadTheSame_data()
{
    QTest::addColumn<QString>("text");
    // A line for each way a region is kept once the text is given back: near the one
    // before and short, further off or longer, too far or too long for that, a line of
    // very many regions, regions over lines, columns beyond what a word holds.
    const QString php = QStringLiteral("<?php\n");
    QTest::newRow("short tokens") << php
                                         + QStringLiteral(
                                             "$a=1; $b = $a + 2;\tif ($b) { f($a,$b); }\n");
    QTest::newRow("gaps up to 127 and from 128")
        << php + QStringLiteral("$a") + QString(4, QLatin1Char(' ')) + QStringLiteral("=")
               + QString(127, QLatin1Char(' ')) + QStringLiteral("1;\n$b")
               + QString(128, QLatin1Char(' ')) + QStringLiteral("= 2;\n");
    // The quotes count as well: 30 characters make a string 32 long, 253 make one of 255, and 254
    // make one of 256. The last two stand on either side of the border.
    QTest::newRow("lengths up to 255 and from 256")
        << php + QStringLiteral("$a = '") + QString(30, QLatin1Char('x'))
               + QStringLiteral("'; $b = '") + QString(253, QLatin1Char('y'))
               + QStringLiteral("';\n$c = '") + QString(254, QLatin1Char('z'))
               + QStringLiteral("'; $d = 1;\n");
    QString many = php;
    // Each round adds a variable and an operator, which is 600 tokens on one line. The short line
    // after it shows that reading finds its way past such a line.
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("$a+");
    many += QStringLiteral("1;\n$b = 2;\n");
    QTest::newRow("very many regions on a line") << many;
    QTest::newRow("regions over lines")
        << php
               + QStringLiteral("$a = 1; /* one\ntwo */ $b = \"x\n y\"; $c = "
                                "<<<EOT\nz\nEOT;\n?>\n<p class=\"c\"\n id=x>t</p>\n");
    QTest::newRow("columns beyond a word's")
        << php + QString(20000, QLatin1Char(' ')) + QStringLiteral("$a = 1; $b = 2;\n$c = 3;\n");
    QTest::newRow("a region longer than a word holds") << php + QStringLiteral("$a = 1; $b = '")
                                                              + QString(2000, QLatin1Char('x'))
                                                              + QStringLiteral("'; $c = 2;\n");
    // The string is 70002 characters long and the regions after it start beyond column 65535,
    // among them one string with variables inside. The next line is an ordinary one and must not
    // be disturbed by it.
    QTest::newRow("a region over more columns than a record holds")
        << php + QStringLiteral("$a = 1; $b = '") + QString(70000, QLatin1Char('x'))
               + QStringLiteral("'; $c = \"{$a} $b\"; $d = 2;\n$e = 3;\n");
    QTest::newRow("columns beyond two bytes")
        << php + QString(70000, QLatin1Char(' ')) + QStringLiteral("$a = 1;\n$b = 2;\n");
    QTest::newRow("every language") << MixedDocument();
}

void TestParseDriver::regionsOfTextGivenBackReadTheSame()
{
    QFETCH(QString, text);
    std::wstring owner = text.toStdWString();
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(owner);
    driver.SetTextSource([&owner]() { return owner; });
    const auto all = [](const ISynRegion *) { return true; };
    const std::vector<SRegion> regions = driver.GetRegions();
    std::vector<std::vector<SRegion>> lines;
    for (int line = 0; line < driver.GetLinesCount(); ++line)
        lines.push_back(driver.GetLineRegions(line));
    const std::vector<SRegion> ordered = driver.GetOrderedRegions(all, false);
    const QString areas = Describe(driver.GetAreas());
    // Called twice because the first call only notes that the index was in use and the second lets
    // it go. The ordered walk after the give-back then has to build its index from the regions in
    // their packed form.
    driver.ReleaseUnusedWalkIndex();
    driver.ReleaseUnusedWalkIndex();
    QVERIFY(driver.GiveBackText(owner));
    // Read as they were, line by line, whole, and in document order.
    QVERIFY(SameRegions(driver.GetRegions(), regions));
    for (int line = 0; line < driver.GetLinesCount(); ++line)
        QVERIFY2(SameRegions(driver.GetLineRegions(line), lines[size_t(line)]),
                 qPrintable(QString::number(line)));
    QVERIFY(SameRegions(driver.GetOrderedRegions(all, false), ordered));
    QCOMPARE(Describe(driver.GetAreas()), areas);
    // Brings the text back, so the regions compared in the next line are read with the text held
    // again. They must be the same list in the same order.
    QVERIFY(driver.GetText() == owner);
    QVERIFY(SameRegions(driver.GetRegions(), regions));
    // An edit on any line after the first: the lines' regions are made again from those
    // kept, and the lexing starts from what the line before ended with.
    for (int line = 1; line < driver.GetLinesCount(); ++line) {
        std::wstring edited = text.toStdWString();
        // A new driver for each line, since an edit makes the regions of its line anew and leaves
        // the driver holding its text. With a shared one only the first round would start from a
        // text given back.
        CParseDriver again;
        InstallWebLanguages(again);
        again.SetText(edited);
        again.SetTextSource([&edited]() { return edited; });
        QVERIFY(again.GiveBackText(edited));
        // Comes before the owner's string is changed below. The source would otherwise hand over a
        // text that already has the blank in it.
        again.TakeTextBack();
        size_t at = 0;
        for (int y = 0; y < line; ++y)
            at = edited.find(L'\n', at) + 1;
        edited.insert(at, L" ");
        again.Replace(CTextPoint(0, line), CTextPoint(0, line), L" ");
        QVERIFY(again.GetText() == edited);
        QVERIFY2(RegionList(again) == ScratchRegions(edited), qPrintable(QString::number(line)));
        QVERIFY(RegionFault(again).isEmpty());
    }
}

void TestParseDriver::largeTextIsKept()
{
    // Taken again at the first keystroke, a text this large would make it wait.
    std::wstring line(999, L'x');
    line += L'\n';
    std::wstring owner;
    // Line feeds are not stored.
    while (owner.size() / line.size() * (line.size() - 1) <= CParseDriver::kMostGivenBack)
        owner += line;
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(owner);
    driver.SetTextSource([&owner]() { return owner; });
    QVERIFY(!driver.CanGiveBackText());
    QVERIFY(!driver.GiveBackText(owner));
    QVERIFY(driver.HoldsText());
    // Half the text is below the limit, and the same driver must now agree to give it back: the
    // refusal hangs on the text it holds at the time and not on what it held before.
    owner.resize(owner.size() / 2);
    driver.SetText(owner);
    QVERIFY(driver.GiveBackText(owner));
}

void TestParseDriver::linesBeyondTheirRecords_data()
{
    QTest::addColumn<QString>("line");
    // A line record holds a length below 2^21 and fewer than 255 regions itself.
    QTest::newRow("long") << QStringLiteral("$s = '") + QString(2200000, QLatin1Char('x'))
                                 + QStringLiteral("';");
    QTest::newRow("many regions") << QStringLiteral("$a = 1;").repeated(300);
    QTest::newRow("both") << QStringLiteral("$a;").repeated(750000);
    QTest::newRow("just below") << QStringLiteral("$a;").repeated(84) + QStringLiteral("$");
}

void TestParseDriver::linesBeyondTheirRecords()
{
    QFETCH(QString, line);
    std::wstring model = L"<?php\n" + line.toStdWString() + L"\n$b = 2;\n";
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(model);
    QCOMPARE(driver.GetLineLength(1), line.size());
    QVERIFY(driver.GetText() == model);
    QVERIFY(SameRegionSet(driver.GetRegions(), ScratchDriverRegions(model)));
    // The last character lies past what a record can count, so a length cut short would show here.
    // One column further is the line feed, which the driver must answer although it is not part of
    // the line's length.
    QCOMPARE(driver.GetCharAt(CTextPoint(line.size() - 1, 1)), wchar_t(line.back().unicode()));
    QCOMPARE(driver.GetCharAt(CTextPoint(line.size(), 1)), L'\n');
    // Edits that keep the line beyond, bring it within and take it beyond again.
    const int half = line.size() / 2;
    struct SEdit
    {
        CTextPoint from;
        CTextPoint to;
        std::wstring text;
    };
    // The line is broken in the middle and joined again. Then a comment opens two columns before
    // the middle and closes two after it: the mark itself takes those two columns, so only two
    // characters stand between the marks. At last the first half goes and the whole line comes
    // back in front of the rest.
    const SEdit edits[] = {
        {{half, 1}, {half, 1}, L"$c;"},
        {{half, 1}, {half, 1}, L"\n"},
        {{half, 1}, {0, 2}, L""},
        {{half - 2, 1}, {half - 2, 1}, L"/*"},
        {{half + 2, 1}, {half + 2, 1}, L"*/"},
        {{0, 1}, {half, 1}, L""},
        {{0, 1}, {0, 1}, line.toStdWString()},
    };
    auto offsetOf = [&model](const CTextPoint &at) {
        size_t offset = 0;
        for (int y = 0; y < at.y; ++y)
            offset = model.find(L'\n', offset) + 1;
        return offset + size_t(at.x);
    };
    for (const SEdit &edit : edits) {
        const size_t from = offsetOf(edit.from);
        model.replace(from, offsetOf(edit.to) - from, edit.text);
        driver.Replace(edit.from, edit.to, edit.text);
        // Verified as a whole and not with QCOMPARE, which would turn texts of millions of
        // characters into a message if they differed.
        QVERIFY(driver.GetText() == model);
        QVERIFY(SameRegionSet(driver.GetRegions(), ScratchDriverRegions(model)));
        QVERIFY(RegionFault(driver).isEmpty());
    }
}

void TestParseDriver::linesOfEveryLayoutReadBack()
{
    // The text is split sixteen characters a step: line feeds at every place of a step
    // and several in one, characters above 0xFF (and values no character has) right
    // after a line feed of the step, lines about as long as those kept as characters.
    std::wstring lengths;
    // The line feeds fall at offsets 0, 2, 5, 9, 14, 20 and so on, one character more apart each
    // time. Over these 41 lines they reach each of the sixteen places of a step, and the first
    // step alone holds five of them.
    for (size_t length = 0; length <= 40; ++length)
        lengths += std::wstring(length, wchar_t(L'a' + length % 26)) + L"\n";
    std::wstring wideAfterFeed;
    for (int i = 0; i < 12; ++i)
        wideAfterFeed += L"ab\n\u4e2dc\n\u00ff\u00e9d\n";
    std::wstring noCharacter = L"<?php\n$a = 1;\n";
    noCharacter += wchar_t(-1);
    noCharacter += L"\n";
    noCharacter += wchar_t(0x7FFFFFFF);
    noCharacter += L"x;\n$b = 2; $c = 3; $d = 4;\n";
    std::wstring longLines = L"<?php\n";
    for (size_t length : {65536 - 17, 65536 - 1, 65536, 65536 + 1, 65536 + 16})
        longLines += L"$a = '" + std::wstring(length - 8, L'x') + L"';\n$b = 1;\n";
    const struct
    {
        const char *name;
        std::wstring text;
    } cases[] = {
        {"lines of every length", lengths},
        {"lines of every length, no last line feed", lengths + L"$a = 1; $b = 2; $c"},
        {"empty lines", std::wstring(50, L'\n')},
        {"wide characters after a line feed", wideAfterFeed},
        {"values no character has", noCharacter},
        {"lines about the long line's length", longLines},
    };
    for (const auto &row : cases) {
        CParseDriver driver;
        InstallWebLanguages(driver);
        driver.SetText(row.text);
        size_t from = 0;
        int line = 0;
        for (;; ++line) {
            // Without a further line feed the search result is larger than any size, and the end
            // of the text is taken. That line is the last one, so the loop stops after it has been
            // checked, and an empty last line is checked too.
            const size_t lf = std::min(row.text.find(L'\n', from), row.text.size());
            QVERIFY2(driver.GetLineLength(line) == int(lf - from),
                     qPrintable(QStringLiteral("%1: line %2").arg(row.name).arg(line)));
            if (lf == row.text.size())
                break;
            from = lf + 1;
        }
        QVERIFY2(driver.GetLinesCount() == line + 1, row.name);
        QVERIFY2(driver.GetText() == row.text, row.name);
    }
}

void TestParseDriver::smallerTextGivesRoomBack()
{
    QString large;
    while (large.size() < 400000)
        large += MixedDocument();
    const std::wstring small = L"<?php $a = 1; ?>\n<p>x</p>\n";
    // What a driver holds for the small text alone.
    long long fresh = 0;
    {
        const long long before = CountingNew::g_nLive;
        CParseDriver driver;
        InstallWebLanguages(driver);
        driver.SetText(small);
        fresh = CountingNew::g_nLive - before;
    }
    const long long before = CountingNew::g_nLive;
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(large.toStdWString());
    const long long heldLarge = CountingNew::g_nLive - before;
    // An emptied copy, a file reloaded much shorter: the large text's room goes.
    for (const std::wstring &text : {small, std::wstring()}) {
        driver.SetText(text);
        const long long held = CountingNew::g_nLive - before;
        QVERIFY2(held < fresh + 64 * 1024,
                 qPrintable(QStringLiteral("%1 bytes held after %2 for %3")
                                .arg(held)
                                .arg(heldLarge)
                                .arg(fresh)));
        QCOMPARE(driver.GetText(), text);
        QCOMPARE(RegionList(driver), ScratchRegions(text));
    }
    // And it is whole again with the large text and its edits.
    driver.SetText(large.toStdWString());
    QCOMPARE(RegionList(driver), ScratchRegions(large.toStdWString()));
    QString model = large;
    const int at = model.indexOf(QStringLiteral("<?php"), model.size() / 2);
    QVERIFY(at > 0);
    // The end of the text before the tag is the tag's own position, which turns an offset into a
    // line and a column. The comment mark goes in front of "<?php", so it is plain text in the
    // page.
    driver.Replace(EndOf(model.left(at)), EndOf(model.left(at)), L"/* ");
    model.insert(at, QStringLiteral("/* "));
    QCOMPARE(QString::fromStdWString(driver.GetText()), model);
    QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));
}

void TestParseDriver::readerGivesTextWithoutKeepingIt()
{
    // Carriage returns go, as the walking reader drops them.
    std::wstring text;
    while (text.size() < 200000)
        text += L"<?php $a = 'x';\r\n// line\r\n$b = 2;\n";
    std::wstring expected = text;
    expected.erase(std::remove(expected.begin(), expected.end(), L'\r'), expected.end());
    int reads = 0;
    // The reader does not hold a text but a function that gives one, and the count tells how often
    // it was asked. The function returns the variable as it is at the time, which is how the new
    // text gets in further down.
    CDocReader reader([&]() {
        ++reads;
        return text;
    });
    const long long before = CountingNew::g_nLive;
    // Asked twice so that a copy kept for the second time would be seen in the memory check that
    // follows.
    QVERIFY(reader.GetWholeText() == expected);
    QVERIFY(reader.GetWholeText() == expected);
    // Nothing of the text stays for a reader that only wanted it whole.
    QVERIFY2(CountingNew::g_nLive - before < 4096,
             qPrintable(QStringLiteral("%1 bytes held").arg(CountingNew::g_nLive - before)));
    // A walk reads the same text.
    {
        // Reading character by character needs a text to walk through, so from here on the reader
        // may hold a copy. It must have the carriage returns taken out just as the whole text has.
        reader.Reset();
        std::wstring walked;
        while (reader.Next())
            walked += reader.GetChar();
        QVERIFY(walked == expected);
    }
    QVERIFY(reader.GetWholeText() == expected);
    // The lines are one more than the line feeds, since the text after the last one counts as a
    // line even when it is empty.
    QCOMPARE(reader.GetLinesCount(), int(std::count(expected.begin(), expected.end(), L'\n')) + 1);
    // A change lets the walking copy go; the next read takes the new text.
    reader.Invalidate();
    QVERIFY2(
        CountingNew::g_nLive - before < 4096,
        qPrintable(
            QStringLiteral("%1 bytes held after the change").arg(CountingNew::g_nLive - before)));
    text = L"<?php\r\n";
    QVERIFY(reader.GetWholeText() == L"<?php\n");
    reader.Reset();
    QVERIFY(reader.Next());
    QCOMPARE(reader.GetChar(), L'<');
    // The whole text before the change, the walk and the new text cannot all come from a single
    // read. Only a lower limit is set, so the reader remains free to ask more often.
    QVERIFY(reads >= 3);
}

namespace {

// Everything a reader tells of its text, read through every call.
QStringList ReadAll(IReader &reader)
{
    // The answers go into one list of texts, so two readers can be compared in one go and the
    // first entry that differs names the call and the place. What the right answer is does not
    // matter here, only that both give the same.
    QStringList seen;
    const int lines = reader.GetLinesCount();
    const CTextPoint end = reader.GetEndPos();
    seen << QStringLiteral("lines %1, end (%2,%3)").arg(lines).arg(end.x).arg(end.y);
    seen << QStringLiteral("first text line [%1]")
                .arg(QString::fromStdWString(reader.GetFirstTextLine()));
    seen << QStringLiteral("whole [%1]")
                .arg(QString::fromStdWString(reader.GetText(CTextPoint(0, 0), end)));
    for (int y = 0; y < lines; ++y) {
        // The reader's length takes in the line feed, so the text up to that column includes it.
        // The second text starts in the middle of the line and runs to the end of the document.
        const int length = reader.GetLineLength(y);
        seen << QStringLiteral("line %1: %2 [%3] [%4]")
                    .arg(y)
                    .arg(length)
                    .arg(QString::fromStdWString(
                        reader.GetText(CTextPoint(0, y), CTextPoint(length, y))))
                    .arg(QString::fromStdWString(reader.GetText(CTextPoint(length / 2, y), end)));
    }
    // Forwards from the start, then back from where that ended.
    const auto walk = [&reader](bool forwards) {
        QString walked;
        // One lambda for both directions: each step moves first and then notes the character and
        // the position it led to. It ends when the reader cannot move further.
        while (forwards ? reader.Next() : reader.Prev())
            walked += QStringLiteral("%1@%2,%3 ")
                          .arg(int(reader.GetChar()))
                          .arg(reader.GetPos().x)
                          .arg(reader.GetPos().y);
        return walked;
    };
    reader.Reset();
    seen << walk(true);
    seen << walk(false);
    for (int y = 0; y < lines; ++y) {
        // Every second column is tried, up to the one after the last character. At the end of the
        // text Next has nothing to give and -1 is noted.
        for (int x = 0; x <= reader.GetLineLength(y); x += 2) {
            reader.SetPos(CTextPoint(x, y));
            seen << QStringLiteral("at (%1,%2): %3")
                        .arg(x)
                        .arg(y)
                        .arg(reader.Next() ? int(reader.GetChar()) : -1);
        }
    }
    // Places outside the text are refused alike.
    for (const CTextPoint &bad :
         {CTextPoint(0, lines), CTextPoint(-1, 0), CTextPoint(reader.GetLineLength(0) + 1, 0)}) {
        try {
            reader.GetText(CTextPoint(0, 0), bad);
            seen << QStringLiteral("read to (%1,%2)").arg(bad.x).arg(bad.y);
        } catch (...) {
            seen << QStringLiteral("refused (%1,%2)").arg(bad.x).arg(bad.y);
        }
    }
    // A line that does not exist must raise the same error with the same message. If only one of
    // the readers raises it, its list is longer by one entry.
    try {
        reader.GetLineLength(lines);
    } catch (const CCriticalError &error) {
        seen << QString::fromStdWString(error.GetMessage());
    }
    return seen;
}

} // namespace

void TestParseDriver::readerOverDriverReadsAsWalkingReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("php over lines")
        << QStringLiteral("<?php\n  $a = 'x';\n\techo $a;\n?>\n<p>\n") << true;
    QTest::newRow("no last line feed") << QStringLiteral("<p>a</p>\n<b>") << true;
    QTest::newRow("blank lines first") << QStringLiteral("\n  \n\t\n<?php $a;") << true;
    QTest::newRow("only blanks") << QStringLiteral("  \n\t \n") << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("beyond U+FFFF")
        << QStringLiteral("<p>\U0001F600 x</p>\n<?php '\U0001F600';\n") << true;
    // With carriage returns the reader cannot go by the driver's own lines: it drops these
    // characters, so its columns and lengths differ from the driver's. In these rows it is
    // expected to work on a copy.
    QTest::newRow("carriage returns with line feeds")
        << QStringLiteral("<?php\r\n$a = 1;\r\n") << false;
    QTest::newRow("lone carriage returns") << QStringLiteral("<p>\r<b>\r\r</b>\n") << false;
}

void TestParseDriver::readerOverDriverReadsAsWalkingReader()
{
    QFETCH(QString, text);
    QFETCH(bool, inPlace);
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text.toStdWString());
    const boost::shared_ptr<IReader> reader = driver.GetReader();
    // Given the text in UTF-16 units, so that its columns are counted as the driver counts them.
    // From the plain text a character beyond U+FFFF would take one column in one reader and two in
    // the other.
    CSimpleReader walking(driver.GetUnits());
    QCOMPARE(ReadAll(*reader), ReadAll(walking));
    QCOMPARE(boost::dynamic_pointer_cast<CDocReader>(reader)->HoldsCopy(), !inPlace);
    // An edit is read at once.
    driver.Replace(CTextPoint(0, 0), CTextPoint(0, 0), L"<i>\n");
    // The reader over the driver is the one made before the edit, while the walking one is made
    // anew from the changed text. The old reader must already show the new line.
    CSimpleReader edited(driver.GetUnits());
    QCOMPARE(ReadAll(*reader), ReadAll(edited));
}

void TestParseDriver::readerRangeCostsTheRange()
{
    std::wstring text;
    while (text.size() < 2000000)
        text += L"<?php $a = 'x'; // line\n$b = f($a, 2);\n?>\n<p class=\"c\">text</p>\n";
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text);
    const boost::shared_ptr<IReader> reader = driver.GetReader();
    const int middle = driver.GetLinesCount() / 2;
    const long long bytes = CountingNew::g_nBytes;
    const long long live = CountingNew::g_nLive;
    const std::wstring range = reader->GetText(CTextPoint(2, middle), CTextPoint(5, middle + 3));
    // The reader counts the line feed as part of the line and the driver does not, hence the one
    // added. It holds for this line because others follow it.
    QCOMPARE(reader->GetLineLength(middle), driver.GetLineLength(middle) + 1);
    QCOMPARE(reader->GetLinesCount(), driver.GetLinesCount());
    reader->SetPos(CTextPoint(0, middle));
    QVERIFY(reader->Next());
    QCOMPARE(reader->GetChar(), driver.GetCharAt(CTextPoint(0, middle)));
    // A few lines' worth, not the text's megabytes.
    QVERIFY2(CountingNew::g_nBytes - bytes < 4096,
             qPrintable(QStringLiteral("%1 bytes allocated for a range of %2 characters")
                            .arg(CountingNew::g_nBytes - bytes)
                            .arg(range.size())));
    QVERIFY2(CountingNew::g_nLive - live < 1024,
             qPrintable(QStringLiteral("%1 bytes held").arg(CountingNew::g_nLive - live)));
    QVERIFY(range == driver.GetText(CTextPoint(2, middle), CTextPoint(5, middle + 3)));
}

void TestParseDriver::editsInOneLongLine_data()
{
    QTest::addColumn<QString>("line");
    // A benign edit (a letter typed into a word) in the middle: the text before that
    // word, found from the middle on.
    QTest::addColumn<QString>("word");

    // Units are added until the line has 40000 characters, with no line feed in any of them. The
    // same code comes round again and again, so the word searched from the middle on is sure to be
    // found.
    auto repeated = [](const QString &start, const QString &unit) {
        QString line = start;
        while (line.size() < 40000)
            line += unit;
        return line;
    };
    QTest::newRow("php code") << repeated(
        QStringLiteral("<?php "),
        QStringLiteral(
            "$a = f('s', \"t $b {$c['k']} ${d}\") + 1.5e3; /* c */ $o?->m(\\Foo\\Bar::X); "
            "#[Attr(1)] function g(int $i): ?int { return `ls $i` . 0x1F; } "))
                              << QStringLiteral("function g");
    // Names whose kind the word before them tells, at nearly every stop.
    QTest::newRow("php declarations") << repeated(
        QStringLiteral("<?php "),
        QStringLiteral(
            "function f() {} class C {} interface I {} enum E {} trait T {} const K = 1; "
            "$o->p; $q?->r; use A\\B as D; namespace N; "))
                                      << QStringLiteral("enum E");
    QTest::newRow("html with style, script and php") << repeated(
        QStringLiteral("<html>"),
        QStringLiteral(
            "<p class=\"a\" id='b'>text &amp; <b>bold</b></p><!-- c --><style>p { color: red; } "
            "a:hover { x: url(//y); } @media (x) { q { z: 1 } }</style><script>var s = \"a\" + "
            "'b'; "
            "/* c */ if (a < b) { f(`t`); }</script><?php echo $x; ?> "))
                                                     << QStringLiteral("<b>bold");
    // Names the tokens cut in pieces, in one style sheet.
    QTest::newRow("css") << repeated(
        QStringLiteral("<style>"),
        QStringLiteral(".a-b-c { border-top-width: 1.5em; margin: 2.25% 0.5px; -webkit-box-x: "
                       "calc(1px - 2px); } "
                       "#id-x::before, a:not(.b-c) > p-q { font-family: a-b, \"c d\"; } "))
                         << QStringLiteral("#id-x");
    QTest::newRow("php inside a script") << repeated(
        QStringLiteral("<p>"),
        QStringLiteral(
            "<script>var a = <?php echo 1 ?>; var b = \"<?= $c ?>\"; // n\u2028 x</script>"
            "<?php $s = 'it''s'; ?><i>\u00e9t\u00e9</i> "))
                                         << QStringLiteral("var b");
}

void TestParseDriver::editsInOneLongLine()
{
    QFETCH(QString, line);
    QFETCH(QString, word);
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(line.toStdWString());
    QString model = line;

    auto relexed = [&]() {
        return QStringLiteral("%1 of %2 characters re-lexed")
            .arg(driver.GetRelexedChars())
            .arg(model.size());
    };
    // Typing into a word in the middle re-lexes a stretch around it only.
    const int at = model.indexOf(word, model.size() / 2) + 1;
    QVERIFY(at > 0);
    Edit(driver, model, at, 0, QStringLiteral("x"));
    QCOMPARE(driver.GetRelexedLines(), 1);
    // A quarter of the line, about 10000 of 40000 characters, is the most that may be lexed again.
    // With one line in the document only the number of characters can show this, as the lines
    // lexed are 1 in any case.
    QVERIFY2(driver.GetRelexedChars() < size_t(model.size() / 4), qPrintable(relexed()));
    QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));
    // So does a line break typed there: the line's two parts are lexed around it only.
    Edit(driver, model, at, 0, QStringLiteral("\n"));
    QCOMPARE(driver.GetLinesCount(), 2);
    QVERIFY2(driver.GetRelexedChars() < size_t(model.size() / 4), qPrintable(relexed()));
    QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));
    // And taking it out again.
    Edit(driver, model, at, 1, QString());
    QCOMPARE(driver.GetLinesCount(), 1);
    QVERIFY2(driver.GetRelexedChars() < size_t(model.size() / 4), qPrintable(relexed()));
    QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));

    // Edits that open and close strings, comments, tags and languages, and line breaks,
    // anywhere: after each the regions are those of the edited text parsed from scratch.
    const QStringList inserts
        = {QStringLiteral("x"),         QStringLiteral("'"),    QStringLiteral("\""),
           QStringLiteral("/*"),        QStringLiteral("*/"),   QStringLiteral("?>"),
           QStringLiteral("<?php "),    QStringLiteral("{"),    QStringLiteral("}"),
           QStringLiteral("$"),         QStringLiteral("\\"),   QStringLiteral("<script>"),
           QStringLiteral("</script>"), QStringLiteral("<!--"), QStringLiteral("-->"),
           QStringLiteral("<style>"),   QStringLiteral("`"),    QStringLiteral(" "),
           QStringLiteral("#["),        QStringLiteral("]"),    QStringLiteral("<<<A"),
           QStringLiteral("\u00e9"),    QStringLiteral("\n"),   QStringLiteral("a\nb\n"),
           QStringLiteral("\r\n")};
    auto sameAsScratch = [&]() {
        CParseDriver scratch;
        InstallWebLanguages(scratch);
        scratch.SetText(model.toStdWString());
        const std::vector<SRegion> regions = driver.GetRegions();
        const std::vector<SRegion> expected = scratch.GetRegions();
        // The lists are compared in the order the regions closed, without making texts of them, as
        // this runs up to twice a round on a long line. Only a difference leads to the full
        // comparison by the caller.
        const bool same = std::equal(regions.begin(),
                                     regions.end(),
                                     expected.begin(),
                                     expected.end(),
                                     [](const SRegion &a, const SRegion &b) {
                                         return a.m_ptStart == b.m_ptStart && a.m_ptEnd == b.m_ptEnd
                                                && a.m_pKind == b.m_pKind
                                                && a.m_nContext == b.m_nContext;
                                     });
        // Told apart region by region when they differ.
        return same ? QStringList() : RegionList(regions);
    };
    std::mt19937 random(60);
    for (int round = 0; round < 60; ++round) {
        // The edits come from a fixed seed. One round in three takes out up to five characters and
        // one in five inserts nothing, so some rounds, such as round 4, change nothing at all and
        // must leave the regions as they are.
        const int from = int(random() % uint32_t(model.size()));
        const int length = round % 3 == 0 ? int(random() % 6) : 0;
        const QString insert
            = round % 5 == 4 ? QString() : inserts[int(random() % uint32_t(inserts.size()))];
        // The number removed is cut to what is left of the text, since a place close to the end
        // may have fewer characters after it.
        Edit(driver, model, from, std::min(length, int(model.size()) - from), insert);
        QCOMPARE(driver.GetLinesCount(), int(model.count(QLatin1Char('\n'))) + 1);
        if (!sameAsScratch().isEmpty())
            QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));
        // The insertion taken out again half of the time: the lexing comes back in
        // step with what it was before.
        if (round % 2 == 1) {
            // Only the insertion is undone. Characters the same round took out stay out, so the
            // text drifts away from where it began, and each round works on what the ones before
            // have left.
            Edit(driver, model, from, int(insert.size()), QString());
            if (!sameAsScratch().isEmpty())
                QCOMPARE(RegionList(driver), ScratchRegions(model.toStdWString()));
        }
    }
    QCOMPARE(QString::fromStdWString(driver.GetText()), model);
}

void TestParseDriver::stretchPoolRunsEveryTaskOnce()
{
    CStretchPool &pool = CStretchPool::Get();
    std::vector<std::atomic<int>> runs(64);
    std::atomic<int> nested{0};
    pool.Run(runs.size(), [&](size_t i) {
        ++runs[i];
        // A run from inside a task is done there, on its own.
        if (i == 3)
            pool.Run(5, [&](size_t) { ++nested; });
    });
    for (const std::atomic<int> &count : runs)
        QCOMPARE(count.load(), 1);
    QCOMPARE(nested.load(), 5);
    // A task that throws: every other task still runs, the caller gets the exception,
    // and the pool serves the next run.
    for (std::atomic<int> &count : runs)
        count = 0;
    bool thrown = false;
    try {
        pool.Run(runs.size(), [&](size_t i) {
            // Counted before the exception is thrown, so the tenth task too must show exactly one
            // run. A count of zero anywhere means that the exception kept other tasks from
            // running.
            ++runs[i];
            if (i == 10)
                throw std::runtime_error("task failed");
        });
    } catch (const std::runtime_error &error) {
        thrown = QByteArray(error.what()) == "task failed";
    }
    QVERIFY(thrown);
    for (const std::atomic<int> &count : runs)
        QCOMPARE(count.load(), 1);
    std::atomic<int> after{0};
    // The pool is used once more after the failure. An exception or a count left over from the run
    // before would show up here.
    pool.Run(16, [&](size_t) { ++after; });
    QCOMPARE(after.load(), 16);
}

void TestParseDriver::editsAcrossCharacterWidths()
{
    // Lines of plain ASCII, of characters up to 0xFF, of wider ones and of values no
    // character has; a line just short of where long lines are kept apart.
    std::wstring text = L"<?php\n$a = 'plain'; // ascii\n$b = \"caf\u00e9 \u00ff\"; # latin\n";
    text += L"$c = '\u03a9 \u4e2d'; /* wide */\n$d = '";
    text += wchar_t(-1);
    text += wchar_t(0x7FFFFFFF);
    text += wchar_t(0xD800);
    // The code round the string adds 8 characters to 65520, which makes 65528. The 40 characters
    // typed further down take the line past 65536.
    text += L"';\n$e = '" + std::wstring(65520, L'x') + L"';\n?>\n<p>\u00e9</p>\n";
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text);
    QVERIFY(driver.GetText() == text);
    auto offsetOf = [](const std::wstring &model, const CTextPoint &at) {
        size_t offset = 0;
        for (int line = 0; line < at.y; ++line)
            offset = model.find(L'\n', offset) + 1;
        // The column is added straight to the start of the line. This fits because none of the
        // edits below stands behind a character that takes two columns.
        return offset + size_t(at.x);
    };
    struct SEdit
    {
        CTextPoint from;
        CTextPoint to;
        std::wstring text;
    };
    const SEdit edits[] = {
        {{6, 1}, {6, 1}, L"\u03a9"}, // a wide character into an ASCII line
        {{7, 1}, {7, 1}, L"\u00e9"}, // and one up to 0xFF next to it
        {{6, 1}, {7, 1}, L""},       // the wide one gone again
        {{6, 2}, {10, 2}, L"x"},     // the latin line loses its wider ones
        {{6, 3}, {6, 3}, std::wstring(1, wchar_t(-2))},
        {{3, 2}, {5, 3}, L"'\n\u4e2d\n'"},          // across lines, with a wide line between
        {{10, 6}, {10, 6}, std::wstring(40, L'y')}, // the line grows past long
        {{20, 6}, {25, 6}, L""},
        {{0, 0}, {0, 0}, L"\u00ff\n"},
    };
    std::wstring model = text;
    for (const SEdit &edit : edits) {
        const size_t from = offsetOf(model, edit.from);
        const size_t to = offsetOf(model, edit.to);
        model.replace(from, to - from, edit.text);
        driver.Replace(edit.from, edit.to, edit.text);
        QVERIFY(driver.GetText() == model);
        QCOMPARE(RegionList(driver), ScratchRegions(model));
        const QString fault = RegionFault(driver);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

// The editor counts a character beyond U+FFFF as two columns; the driver's positions
// count the same, while its texts keep such a character one wchar_t.
void TestParseDriver::columnsCountUtf16Units()
{
    const QString emoji = QString::fromUtf8("\U0001F600");
    QString text = QStringLiteral("<?php $a = '%1'; return 1; // %1 note\n$b = 2;\n").arg(emoji);
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text.toStdWString());
    QVERIFY(driver.GetText() == text.toStdWString());
    QCOMPARE(driver.GetLineLength(0), text.indexOf(QLatin1Char('\n')));
    QCOMPARE(QString::fromStdWString(driver.GetUnits()), text);
    // The number of units is the length of the QString. The plain text above may be shorter, as it
    // keeps the character beyond U+FFFF in one place where wchar_t is wide enough.
    QCOMPARE(driver.GetUnits().size(), size_t(text.size()));
    auto kindAt = [&driver](const CTextPoint &at) {
        // Looks for a region that starts exactly at the point and gives its kind's name, or an
        // empty text when there is none. A start that is off by one column because of the
        // character before it is therefore found.
        for (const SRegion &region : driver.GetRegions()) {
            if (region.m_ptStart == at && region.m_pKind)
                return QString::fromStdWString(region.m_pKind->GetName());
        }
        return QString();
    };
    QCOMPARE(kindAt(PointOf(text, QStringLiteral("return"))),
             QStringLiteral("LanguageConstructKeyword"));
    // Texts between positions span as many units as columns.
    const CTextPoint quote = PointOf(text, QStringLiteral("'"));
    const std::wstring quoted = driver.GetText(quote, PointOf(text, QStringLiteral(";")));
    QCOMPARE(QString::fromStdWString(quoted), QStringLiteral("'%1'").arg(emoji));
    // Two quotes and the two units of the character between them. A text for a range follows the
    // columns, unlike the text of the whole document.
    QCOMPARE(quoted.size(), size_t(4));
    QCOMPARE(driver.GetCharAt(PointOf(text, QStringLiteral("return"))), wchar_t(L'r'));

    // Edits at the editor's columns after the character: a comment opened and closed
    // around a second one, a line broken after them, one typed in before a line.
    struct SEdit
    {
        QString needle;
        int remove;
        QString insert;
    };
    // The edits build on one another: "return" is put into a comment, which is closed in front of
    // the number together with a second such character, and the third edit takes the opening mark
    // away again. Each needle is looked up in the text as it is by then.
    const SEdit edits[] = {
        {QStringLiteral("return"), 0, QStringLiteral("/* ")},
        {QStringLiteral("1; //"), 0, QStringLiteral("*/ %1").arg(emoji)},
        {QStringLiteral("/* "), 3, QString()},
        {QStringLiteral("note"), 0, QStringLiteral("\n")},
        {QStringLiteral("$b"), 0, emoji + QStringLiteral(" ?>")},
    };
    for (const SEdit &edit : edits) {
        const CTextPoint from = PointOf(text, edit.needle);
        QVERIFY2(from.y >= 0, qPrintable(edit.needle));
        const int at = Offset(text, from);
        // The end is on the same line, which holds because no removal here goes over a line feed.
        const CTextPoint to(from.x + edit.remove, from.y);
        text.replace(at, edit.remove, edit.insert);
        driver.Replace(from, to, edit.insert.toStdWString());
        QCOMPARE(QString::fromStdWString(driver.GetText()), text);
        QCOMPARE(RegionList(driver), ScratchRegions(text.toStdWString()));
        const QString fault = RegionFault(driver);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    // With the opening mark gone the word is code again and must have its keyword region back, at
    // a column that lies behind the character of two units.
    QCOMPARE(kindAt(PointOf(text, QStringLiteral("return"))),
             QStringLiteral("LanguageConstructKeyword"));
}

void TestParseDriver::escapedBlankEndsNoString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stringKind");

    QTest::newRow("css") << QStringLiteral("<style>a { content: \"x\\ \"; color: red }</style>")
                         << QStringLiteral("CSS:String");
    QTest::newRow("js") << QStringLiteral("<script>var s = 'a\\ '; var red = 1;</script>")
                        << QStringLiteral("JS:String");
    QTest::newRow("php") << QStringLiteral("<?php $s = \"a\\ \"; $red = 1; ?>")
                         << QStringLiteral("PHP:String");
}

// A backslash before a blank escapes only the blank: the quote after it ends the
// string, so the code after it is no string.
void TestParseDriver::escapedBlankEndsNoString()
{
    QFETCH(QString, text);
    QFETCH(QString, stringKind);
    CParseDriver driver;
    InstallWebLanguages(driver);
    driver.SetText(text.toStdWString());
    const CTextPoint red = PointOf(text, QStringLiteral("red"));
    bool stringSeen = false;
    for (const SRegion &region : driver.GetRegions()) {
        const QString kind
            = region.m_pKind ? QString::fromStdWString(region.m_pKind->GetFullName()) : QString();
        if (kind != stringKind)
            continue;
        stringSeen = true;
        // The end of a region is the first point after it, so a start equal to that end counts as
        // outside. If the escape had swallowed the quote, the string would run on and hold the
        // word "red".
        QVERIFY2(red < region.m_ptStart || !(red < region.m_ptEnd),
                 qPrintable(QStringLiteral("string %1,%2-%3,%4")
                                .arg(region.m_ptStart.x)
                                .arg(region.m_ptStart.y)
                                .arg(region.m_ptEnd.x)
                                .arg(region.m_ptEnd.y)));
    }
    // Without a string region of the expected kind the loop would check nothing and the test would
    // pass. A kind that was renamed is caught here.
    QVERIFY(stringSeen);
}

void TestParseDriver::tokenizerJoinsText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("stops");
    QTest::addColumn<bool>("lineEnd");
    // Each token as text@column, and "|run" for a stretch of text.
    QTest::addColumn<QStringList>("tokens");

    QTest::newRow("no stops: words and marks") << QStringLiteral("a  /* b") << QString() << false
                                               << QStringList{"a@0", "/*@3", "b@6", "\n@7"};
    QTest::newRow("text up to a stop, blanks before it left out")
        << QStringLiteral("  one two  */ x") << QStringLiteral("*") << false
        << QStringList{"one two@2|run", "*/@11", "x@14|run", "\n@15"};
    QTest::newRow("a stop first is an ordinary token")
        << QStringLiteral("*/") << QStringLiteral("*") << false << QStringList{"*/@0", "\n@2"};
    // Here the run may take the line end along, so the two blanks before it are inside the run and
    // are kept, unlike those before a stop. The whole of it starts at column 2 and ends on the
    // next line.
    QTest::newRow("the line end joins the text before it")
        << QStringLiteral("a = 1;  ") << QStringLiteral("a") << true
        << QStringList{"a@0", "= 1;  \n@2|run"};
    // The line end joins only a run that is already under way. After the stop "a" there is none,
    // so it comes as a token of its own.
    QTest::newRow("not after a stop") << QStringLiteral("x a") << QStringLiteral("a") << true
                                      << QStringList{"x@0|run", "a@2", "\n@3"};
}

// A state that takes text as it comes gets the text between the characters that mean
// something to it as one token; positions and blanks stay those of the plain tokens.
void TestParseDriver::tokenizerJoinsText()
{
    QFETCH(QString, line);
    QFETCH(QString, stops);
    QFETCH(bool, lineEnd);
    QFETCH(QStringList, tokens);
    SRunStops run(stops.toStdWString().c_str());
    run.lineEnd = lineEnd;
    // A row without stops asks for plain tokens, which is done by passing no stops at all and not
    // an empty set.
    const bool plain = stops.isEmpty();
    const std::wstring text = line.toStdWString();
    const std::wstring feed(L"\n");
    CParseTokenizer tokenizer;
    tokenizer.SetLine(text.data(), text.size(), 3, feed);
    QStringList got;
    while (const CToken *token = tokenizer.Next(plain ? nullptr : &run)) {
        QCOMPARE(token->m_ptStart.y, 3);
        QString entry = QString::fromStdWString(token->m_sText) + QLatin1Char('@')
                        + QString::number(token->m_ptStart.x);
        if (token->GetType() == TextRun)
            entry += QStringLiteral("|run");
        got << entry;
        const CTextPoint end = token->GetEndPos();
        if (token->m_sText.back() == L'\n')
            QCOMPARE(end, CTextPoint(0, 4));
        else
            QCOMPARE(end, CTextPoint(token->m_ptStart.x + int(token->m_sText.size()), 3));
    }
    QCOMPARE(got, tokens);
}

namespace {

// The regions and what the lexing kept (line starts, points in long lines, the end
// state) of the text lexed by the driver, with or without the languages' direct
// lexing.
std::pair<QStringList, QString> LexedBy(CParseDriver &driver, const std::wstring &text, bool direct)
{
    driver.SetDirectLexing(direct);
    // Emptied in between, so that both ways of lexing start from the same state, whichever text or
    // setting the driver had before. The switch is set first and so applies to the whole text.
    driver.SetText(std::wstring());
    driver.SetText(text);
    return {RegionList(driver), QString::fromStdWString(driver.DescribeLexing())};
}

} // namespace

void TestParseDriver::directLexingMatchesTokens_data()
{
    QTest::addColumn<QString>("text");
    // Each row holds one kind of code the direct lexing may read by itself, along with forms close
    // to it that it must read the same way as the tokens do or leave to them.
    QTest::newRow("names and declarations") << QStringLiteral(
        "<?php\nnamespace App;\nuse Foo\\Bar as Baz;\nabstract class A extends B implements C, D "
        "{\n"
        "  const int X = 1, Y = 2;\n  public static function &f(array $a): ?int { return 1; }\n"
        "  enum E: string { case One = 'a'; case Two; }\n}\nfn($x) => $x;\nFOO(); Foo::bar(); "
        "$o->list(); $o?->m;\n$o->\nnext; namespace\\f(); \\strlen('x');\n");
    QTest::newRow("variables") << QStringLiteral(
        "<?php $a = $b1 + $_c; $ $1 $$d ${e} $f\u00e9 $\u00e9 $g\\h $i;\n$");
    QTest::newRow("numbers") << QStringLiteral(
        "<?php 1 1.5 .5 1e-5 1E+5 0x1F 0b101 0o17 1_000 123abc 1\u00e9 1. 1..2 3.e4;");
    // The backslash in "?\?=" keeps the compiler from reading a trigraph: the text itself holds
    // the plain operator. The row also has operators that run together, where taking one character
    // too many or too few changes everything after it.
    QTest::newRow("operators") << QStringLiteral(
        "<?php $a === $b !== $c <=> $d ?? $e ?\?= 1 ** 2 **= 3 *** 4 <<= 5 >>= 6 -> 7 --> 8;\n"
        "$a--; --$b; $c->d?->e::f => g... (int) $h ( string )$i (float)$j @k & l | m ^ ~n;\n"
        "a</b; a <? b; x<<<<EOT; */ y;\n");
    QTest::newRow("strings") << QStringLiteral(
        "<?php 'a' '' 'a\\'b' 'a\\ ' ' x ' 'a\\\\' '\\<?php ' \"a\\\"b\" \"\" \"x\\ty\" "
        "\"$x\" \"{$x}\" \"a\\$b\" \"\\{$c}\" `ls` b'x' B\"y\" 'tab\tin\f';\n"
        "'open\nline' . \"open\nline\" . 'a\\\nb';\n'\u00e9\\\u00e9';\n'ends");
    // Line starts keep their state every so many characters: long comments keep some.
    const QString longer
        = QStringLiteral(" * ") + QString(150, QLatin1Char('x')) + QStringLiteral("\n");
    QTest::newRow("comments")
        << QStringLiteral("<?php // c\n# h\n#[Attr(1, 'x')] function f() {} // tail ? x\n// stops "
                          "?> <b>\n<?php "
                          "/* a */ /** doc\n * line\n *\n\n */ /*\nx*/ $a; // ends\n/**\n")
               + longer + longer + QStringLiteral(" */\n/*\n") + longer + longer
               + QStringLiteral("*/ $b;\n// ") + longer + QStringLiteral("# ") + longer;
    QTest::newRow("attribute") << QStringLiteral(
        "<?php #[A(1), B([2, 3])]\n#[C(\n  'x', // c\n  \"y\"\n)] class D {}\n");
    QTest::newRow("halt and heredoc")
        << QStringLiteral("<?php $h = <<<EOT\n  $a {$b} x\n  EOT;\n$n = "
                          "<<<'N'\nraw\nN;\n__halt_compiler(); data 'x' \"y\"\n");
    QTest::newRow("html between") << QStringLiteral(
        "<p class=\"a\">x <?= $y ?> z</p>\n<?php if ($a): ?>\n<li><?php echo 'b'; ?></li>\n"
        "<?php endif; ?>\n<script>var s = 'q'; // js\n</script><style>a { b: c } /* d */</style>");
    // Carriage returns stand before line feeds, inside a string and alone, next to a form feed, a
    // vertical tab and a tab. Blanks of this kind are easily treated in one way by the tokens and
    // in another by direct reading.
    QTest::newRow("line breaks") << QStringLiteral(
        "<?php\r\n$a = 1; // c\r\n/**\r\n * d\r\n */\r\n$b = 'x\r';\r$c\f=\v2;\t\r\n");
    QTest::newRow("last line without a break") << QStringLiteral("<?php /* open\n still");
    // What short lines leave in the language is kept at the points within a long line.
    QString longLine = QStringLiteral("<?php 'a\\'b'; $c = 1.5 + $d;\n$e->");
    while (longLine.size() < 20000)
        longLine += QStringLiteral("$a = f('s', \"t\", 1.5) + $b->c; /* d */ ");
    longLine += QStringLiteral("\n$z = 1;\n");
    QTest::newRow("long line") << longLine;
}

void TestParseDriver::directLexingMatchesTokens()
{
    QFETCH(QString, text);
    const std::wstring wide = text.toStdWString();
    CParseDriver driver;
    InstallWebLanguages(driver);
    const auto tokens = LexedBy(driver, wide, false);
    const auto direct = LexedBy(driver, wide, true);
    QCOMPARE(direct.first, tokens.first);
    // Equal regions could still hide a different state at a line start, which would show only
    // after a later edit. The description of what the lexing kept is therefore compared as well.
    QCOMPARE(direct.second, tokens.second);
    QCOMPARE(driver.GetStatesErrors(), 0);
    // An edit at every line start and in the middle of every line re-lexes to what a
    // lexing from scratch gives.
    for (int line = 0; line < driver.GetLinesCount(); ++line) {
        // A quote at the start and in the middle of each line opens or closes a string there, so
        // the lexing has to go on from the states kept before the edit and find its way back into
        // step.
        for (int x : {0, driver.GetLineLength(line) / 2}) {
            CParseDriver edited;
            InstallWebLanguages(edited);
            edited.SetText(wide);
            edited.Replace(CTextPoint(x, line), CTextPoint(x, line), L"'");
            const std::wstring changed = edited.GetText();
            CParseDriver scratch;
            InstallWebLanguages(scratch);
            // The edited driver is left at its own setting, while the new one lexes by tokens
            // only. This checks the edit and the way of lexing in one comparison.
            QCOMPARE(RegionList(edited), LexedBy(scratch, changed, false).first);
        }
    }
}

void TestParseDriver::directLexingCoversCommonCode()
{
    // Code as it mostly is, in every language.
    const std::wstring text
        = MixedDocument().toStdWString()
          + L"<?php\n/**\n * Doc.\n *\n * @param int $a\n */\nfunction f($a, $b = [1, 2]) {\n"
            L"    return $a->b('c') . \"d\" ?? -1.5; // e\n}\n";
    CParseDriver driver;
    InstallWebLanguages(driver);
    const auto tokens = LexedBy(driver, text, false);
    const auto direct = LexedBy(driver, text, true);
    QCOMPARE(direct.first, tokens.first);
    QCOMPARE(direct.second, tokens.second);
    // Two empty lists would be equal too. More than 500 regions show that the text was really
    // lexed in both ways.
    QVERIFY(tokens.first.size() > 500);
}

// Makes a main function with an application object but no graphical one, so the tests also run
// where there is no display. The generated file is included after it because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestParseDriver)
#include "tst_parsedriver.moc"
