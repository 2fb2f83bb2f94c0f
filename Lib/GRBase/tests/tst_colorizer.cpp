// Syntax regions, the colouriser and code areas.

#include "LexDriver.h"
#include "ToyLanguage.h"

#include "Interface/IEditorBuffer.h"

#include <QtTest>

#include <stdexcept>

using namespace TestKit;

namespace {

SSynStyle Colors(int color, int background, int style)
{
    SSynStyle colors;
    colors.nFirst = color;
    colors.nSecond = background;
    colors.nFlags = style;
    return colors;
}

// Writes down every call the colouriser makes on the editor.
class CRecordingColouring : public TE::Editor::IColouring
{
public:
    void SetColors(int sx, int sy, int ex, int ey, std::uint32_t color, std::uint32_t bk, int style) override
    {
        // Thrown before anything is written down, so a failed call leaves no entry in calls.
        if (failColors)
            throw std::runtime_error("buffer gone");
        // Colours are written as six hex digits in lower case and the style in decimal: 0x0000FF
        // with style 2 ends in "0000ff" and "2", apart from the background between them.
        calls << QStringLiteral("colors %1,%2-%3,%4 %5 %6 %7")
                     .arg(sx).arg(sy).arg(ex).arg(ey)
                     .arg(color, 6, 16, QLatin1Char('0'))
                     .arg(bk, 6, 16, QLatin1Char('0'))
                     .arg(style);
    }
    void SetFontStyle(int sx, int sy, int ex, int ey, int fontStyle) override
    {
        calls << QStringLiteral("font %1,%2-%3,%4 %5").arg(sx).arg(sy).arg(ex).arg(ey).arg(fontStyle);
    }
    void Recolor(int, int, int, int) override { calls << QStringLiteral("recolor"); }
    void ClearAll() override { calls << QStringLiteral("clear"); }

    QStringList calls;
    bool failColors = false;
};

// Records the redraw ranges and refreshes the colouriser asks for. It does not own the colouring,
// which has to outlive it.
class CRecordingTarget : public IColorTarget
{
public:
    explicit CRecordingTarget(CRecordingColouring *colouring)
        : m_pColouring(colouring)
    {}
    TE::Editor::IColouring *GetColouring() override { return m_pColouring; }
    void RedrawLines(int first, int last) override
    {
        redraws << QStringLiteral("%1-%2").arg(first).arg(last);
    }
    void Refresh() override { ++refreshes; }

    QStringList redraws;
    int refreshes = 0;

private:
    CRecordingColouring *m_pColouring;
};

// Holds a colouriser wired to recording doubles. Its parser has no states system, so tests call
// Begin, OnRegion and End themselves.
struct SColorFixture
{
    SColorFixture()
        : parser(new CLexDriver)
    {
        auto owned = std::make_unique<CRecordingTarget>(&colouring);
        // The raw pointer is kept before ownership moves to the colouriser; it is valid as long as
        // the colouriser lives.
        target = owned.get();
        colorizer = std::make_unique<CColorizer>(parser, std::move(owned));
    }
    SRegion Region(int sx, int sy, int ex, int ey, ISynRegion *kind)
    {
        return SRegion(CTextPoint(sx, sy), CTextPoint(ex, ey), kind, 0);
    }

    // The colouriser is declared last and so destroyed first, while the parser and the colouring
    // it uses still exist.
    CRecordingColouring colouring;
    CRecordingTarget *target = nullptr;
    boost::shared_ptr<CLexDriver> parser;
    std::unique_ptr<CColorizer> colorizer;
};

} // namespace

class TestColorizer : public QObject
{
    Q_OBJECT

private slots:
    void regionNames_data();
    void regionNames();
    void stylesStartAsDefaults();
    void iconWithoutApplicationStays();
    void paintsRegionWithItsStyle();
    void passRedrawsChangedLines();
    void passWithoutRegionsRedrawsNothing();
    void regionWithoutKindWidensOnly();
    void paintingFailureIsSwallowed();
    void registersWithParserForItsLifetime();
    void answersItsNames();
    void documentTargetWithoutDocument();
    void codeAreaContains_data();
    void codeAreaContains();
    void codeAreaStyle();
    void codeAreaRanges();
};

// The part before the first colon is the group and the rest the name. Without a colon the full
// text serves as both, and a colon at the end leaves the name empty.
void TestColorizer::regionNames_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sql");

    QTest::newRow("group and name") << "Ferrite:Ferrite String" << "Ferrite" << "Ferrite String" << false;
    QTest::newRow("no colon") << "Plain" << "Plain" << "Plain" << false;
    QTest::newRow("split at the first colon") << "Blade:a:b" << "Blade" << "a:b" << false;
    QTest::newRow("empty name") << "Volt:" << "Volt" << "" << false;
    // The check for SQL looks at the group and respects case: "SQL:Keyword" passes, "sql:Keyword"
    // and "Savvo:SQL" do not.
    QTest::newRow("SQL group") << "SQL:Keyword" << "SQL" << "Keyword" << true;
    QTest::newRow("sql is another group") << "sql:Keyword" << "sql" << "Keyword" << false;
    QTest::newRow("SQL only in the name") << "Savvo:SQL" << "Savvo" << "SQL" << false;
}

void TestColorizer::regionNames()
{
    QFETCH(QString, fullName);
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(bool, sql);

    const CSynRegion region(fullName.toStdWString(), Colors(1, 2, 3));
    QCOMPARE(QString::fromStdWString(region.GetGroup()), group);
    QCOMPARE(QString::fromStdWString(region.GetName()), name);
    QCOMPARE(QString::fromStdWString(region.GetFullName()), fullName);
    QCOMPARE(region.IsSql(), sql);
    // No id was passed to the constructor, and -1 stands for that.
    QCOMPARE(region.GetId(), -1);
}

void TestColorizer::stylesStartAsDefaults()
{
    CSynRegion region(L"Ferrite:Ferrite Comment", Colors(0x008000, 0xFFFFFF, 2));
    QCOMPARE(region.GetStyle(), Colors(0x008000, 0xFFFFFF, 2));
    QCOMPARE(region.GetFontStyle(), 0);
    region.SetTextColor(0x00FF00);
    region.SetBackColor(0x101010);
    // Setting one colour keeps the rest: both colours have changed, the flags are still 2.
    QCOMPARE(region.GetStyle(), Colors(0x00FF00, 0x101010, 2));
    region.SetStyle(1, 2, 0);
    QCOMPARE(region.GetStyle(), Colors(1, 2, 0));
    // The style given to the constructor survives all the setters, so a changed region can still
    // report its default.
    QCOMPARE(region.GetDefaultStyle(), Colors(0x008000, 0xFFFFFF, 2));
}

void TestColorizer::iconWithoutApplicationStays()
{
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    CSynRegion region(L"Ruby:Ruby Class", Colors(0, 0, 0), QIcon(pixmap), 7);
    // Giving the icon a name must not drop the icon passed to the constructor.
    region.SetIconName(L"class");
    QCOMPARE(QString::fromStdWString(region.GetIconName()), QStringLiteral("class"));
    QVERIFY(!region.GetIcon().isNull());
    QCOMPARE(region.GetId(), 7);
}

void TestColorizer::paintsRegionWithItsStyle()
{
    SColorFixture f;
    CSynRegion keyword(L"Toy:Keyword", Colors(0x0000FF, 0xFFFFFF, 2));
    keyword.SetFontStyle(TE::Editor::FontBold | TE::Editor::FontItalic);
    f.colorizer->Begin(SDocChange(), nullptr);
    QCOMPARE(f.colorizer->OnRegion(f.Region(3, 1, 7, 1, &keyword)), 0);
    // A region leads to two calls, colours first and then font. The final 3 is bold and italic
    // combined.
    QCOMPARE(f.colouring.calls,
             (QStringList{"colors 3,1-7,1 0000ff ffffff 2", "font 3,1-7,1 3"}));
}

void TestColorizer::passRedrawsChangedLines()
{
    SColorFixture f;
    CSynRegion kind(L"Toy:Text", Colors(0, 0xFFFFFF, 0));
    QVERIFY(f.colorizer->Begin(SDocChange(), nullptr));
    f.colorizer->OnRegion(f.Region(0, 4, 5, 4, &kind));
    // Regions may span lines. The pass keeps the smallest start line and the largest end line:
    // 4-4, 4-7 and 7-9 together give 4-9.
    f.colorizer->OnRegion(f.Region(5, 4, 2, 7, &kind));
    f.colorizer->OnRegion(f.Region(2, 7, 0, 9, &kind));
    f.colorizer->End();
    f.colorizer->Complete();
    // Three regions lead to one redraw, so redrawing is gathered for the pass and not done per
    // region.
    QCOMPARE(f.target->redraws, QStringList{"4-9"});
    QCOMPARE(f.target->refreshes, 1);

    // The next pass starts its range afresh.
    f.colorizer->Begin(SDocChange(), nullptr);
    f.colorizer->OnRegion(f.Region(0, 1, 1, 1, &kind));
    f.colorizer->End();
    QCOMPARE(f.target->redraws, (QStringList{"4-9", "1-1"}));
}

// With no region there is no line range, and the pass must not ask for a redraw of a made-up one.
void TestColorizer::passWithoutRegionsRedrawsNothing()
{
    SColorFixture f;
    f.colorizer->Begin(SDocChange(), nullptr);
    f.colorizer->End();
    QVERIFY(f.target->redraws.isEmpty());
    QVERIFY(f.colouring.calls.isEmpty());
}

void TestColorizer::regionWithoutKindWidensOnly()
{
    SColorFixture f;
    CSynRegion kind(L"Toy:Text", Colors(0, 0xFFFFFF, 0));
    f.colorizer->Begin(SDocChange(), nullptr);
    f.colorizer->OnRegion(f.Region(0, 2, 3, 2, &kind));
    // A region without a kind has no style to paint with, yet its lines count as changed and
    // stretch the range from 2-2 to 2-6.
    f.colorizer->OnRegion(f.Region(0, 3, 4, 6, nullptr));
    f.colorizer->End();
    QCOMPARE(f.colouring.calls.size(), 2); // the first region's colours and font only
    QCOMPARE(f.target->redraws, QStringList{"2-6"});
}

void TestColorizer::paintingFailureIsSwallowed()
{
    SColorFixture f;
    CSynRegion kind(L"Toy:Text", Colors(0, 0xFFFFFF, 0));
    f.colouring.failColors = true;
    f.colorizer->Begin(SDocChange(), nullptr);
    // OnRegion still answers 0 when painting throws, so the exception does not reach the parser
    // and the pass can go on.
    QCOMPARE(f.colorizer->OnRegion(f.Region(0, 0, 1, 0, &kind)), 0);
    f.colouring.failColors = false;
    f.colorizer->OnRegion(f.Region(1, 0, 2, 0, &kind));
    f.colorizer->End();
    // The failed region left no font call either, because the exception came before it. The second
    // region is painted as usual, which shows that one failure does not switch painting off.
    QCOMPARE(f.colouring.calls, (QStringList{"colors 1,0-2,0 000000 ffffff 0", "font 1,0-2,0 0"}));
    QCOMPARE(f.target->redraws, QStringList{"0-0"});
}

void TestColorizer::registersWithParserForItsLifetime()
{
    // Declared before the parser so that it is destroyed after it: the states system owned by the
    // parser refers to these regions.
    SToyRegions regions;
    boost::shared_ptr<CLexDriver> parser(new CLexDriver);
    parser->SetStatesSystem(new CToyStatesSystem(regions));
    CRecordingColouring colouring;
    // Nothing here registers the colouriser by hand; its constructor has to do that with the
    // parser it is given.
    auto colorizer = std::make_unique<CColorizer>(parser, std::make_unique<CRecordingTarget>(&colouring));
    parser->Parse(L"if x");
    // "if" closes as a keyword when it is read, and the rest closes as base text when Parse
    // finishes the last state. Two regions with two calls each make 4.
    QCOMPARE(colouring.calls.size(), 4); // keyword and base text: colours and font each
    // The driver keeps plain pointers to its handlers, so the colouriser must unregister when
    // destroyed or the next Parse would call a dead object.
    colorizer.reset();
    // Emptied so that the check below speaks for the second pass alone.
    colouring.calls.clear();
    parser->Parse(L"if x");
    QVERIFY(colouring.calls.isEmpty());
}

void TestColorizer::answersItsNames()
{
    SColorFixture f;
    QCOMPARE(QString::fromStdWString(f.colorizer->GetName()), QStringLiteral("CColorizer"));
    QCOMPARE(QString::fromStdWString(f.colorizer->GetComponentName()), QStringLiteral("CColorizer"));
    // The two bounds enclose any text position, so without a pass the colouriser counts the whole
    // document as its range.
    QCOMPARE(f.colorizer->GetFirstChanged(), CTextPoint(-1, -1));
    QCOMPARE(f.colorizer->GetLastChanged(), CTextPoint(INT_MAX, INT_MAX));
}

void TestColorizer::documentTargetWithoutDocument()
{
    // The cast selects the constructor that takes a document. Both parser and document are null
    // here, and a whole pass has to run through regardless.
    CColorizer colorizer(boost::shared_ptr<IParser>(), static_cast<TE::SDK::IStandartDocument *>(nullptr));
    CSynRegion kind(L"Toy:Text", Colors(0, 0xFFFFFF, 0));
    colorizer.Begin(SDocChange(), nullptr);
    colorizer.OnRegion(SRegion(CTextPoint(0, 0), CTextPoint(1, 0), &kind, 0));
    colorizer.End();
    // There is nothing to compare; the test passes if none of these calls crashes or throws.
    colorizer.Complete();
}

void TestColorizer::codeAreaContains_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("contains");

    // The area (2,1)-(10,3), and (0,5)-(0,6) after it.
    QTest::newRow("start") << 2 << 1 << true;
    QTest::newRow("end") << 10 << 3 << true;
    QTest::newRow("before start") << 1 << 1 << false;
    QTest::newRow("after end") << 11 << 3 << false;
    QTest::newRow("middle line, any column") << 500 << 2 << true;
    QTest::newRow("first line, far right") << 99 << 1 << true;
    QTest::newRow("between areas") << 0 << 4 << false;
    QTest::newRow("second area") << 40 << 5 << true;
}

void TestColorizer::codeAreaContains()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, contains);

    CCodeArea area;
    area.OpenRange(CTextPoint(2, 1));
    area.CloseRange(CTextPoint(10, 3));
    area.OpenRange(CTextPoint(0, 5));
    area.CloseRange(CTextPoint(0, 6));
    QCOMPARE(area.Contains(x, y), contains);
}

void TestColorizer::codeAreaStyle()
{
    CCodeArea area;
    // An area without a style source answers with a built-in default.
    QCOMPARE(area.GetStyle(), Colors(0, 0xFFFFFF, 2));
    CSynRegion source(L"Volt:Volt Area", Colors(0x112233, 0x445566, 0));
    area.SetStyleSource(&source);
    // Changed after the source was set, yet the area shows the new colour: it reads the source on
    // each call and keeps no copy. The source therefore has to live as long as the area uses it.
    source.SetTextColor(0x778899);
    QCOMPARE(area.GetStyle(), Colors(0x778899, 0x445566, 0));
}

void TestColorizer::codeAreaRanges()
{
    CCodeArea area;
    area.CloseRange(CTextPoint(1, 1)); // nothing open: nothing to close
    QVERIFY(area.GetRanges().empty());
    area.SetName(L"Volt");
    area.OpenRange(CTextPoint(3, 0));
    // An area still open at the end of the text reaches to the end.
    QVERIFY(area.Contains(0, 100000));
    // Closes the range opened at (3,0) in place instead of adding another, which is why two ranges
    // are expected below.
    area.CloseRange(CTextPoint(5, 2));
    // A range opened with a known end still counts as open: its m_nClosed stays 0 until CloseRange
    // is called, while the first range has 1.
    area.OpenRange(CTextPoint(0, 4), CTextPoint(0, 4));
    const auto ranges = area.GetRanges();
    QCOMPARE(ranges.size(), size_t(2));
    QCOMPARE(ranges[0].m_ptStart, CTextPoint(3, 0));
    QCOMPARE(ranges[0].m_ptEnd, CTextPoint(5, 2));
    QCOMPARE(area.m_aRanges[0].m_nClosed, 1);
    QCOMPARE(area.m_aRanges[1].m_nClosed, 0);
    QCOMPARE(QString::fromStdWString(area.GetName()), QStringLiteral("Volt"));
}

// Supplies main with an application object, which the QPixmap in the icon test needs.
QTEST_MAIN(TestColorizer)
#include "tst_colorizer.moc"
