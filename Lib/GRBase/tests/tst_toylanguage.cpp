// A language and an embedded template language written on the library as plug-ins
// write theirs, driven over real texts: the regions they make, the colours they give,
// and texts that must neither crash nor hang the lexer.

#include "LexDriver.h"
#include "ToyLanguage.h"

#include "Interface/IEditorBuffer.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace TestKit;

namespace {

// Parses with Toy, and with Tpl embedded in it when asked.
struct SToy
{
    // Toy goes to the driver first as the host and Tpl second, with embedFlag set only when there
    // is a template. Both pointers are kept so that tests can look at the states; SToy itself
    // never deletes them.
    explicit SToy(bool withTemplate)
    {
        driver.SetStatesSystem(toy = new CToyStatesSystem(regions));
        if (withTemplate) {
            driver.SetStatesSystem(tpl = new CTplStatesSystem(regions));
            driver.embedFlag = ToyEmbedFlag;
        }
    }
    QStringList Parse(const QString &text)
    {
        driver.Parse(text.toStdWString());
        return Describe(driver.regions);
    }

    // Declared before driver and so destroyed after it, because the states systems handed to the
    // driver are built over these region kinds.
    SToyRegions regions;
    CLexDriver driver;
    CToyStatesSystem *toy = nullptr;
    CTplStatesSystem *tpl = nullptr;
};

// Every region lies within the text, ends after it starts, and starts where the
// previous one ended or later: regions come in document order and never overlap.
QString RegionsFault(const std::vector<SRegion> &regions, const CTextPoint &textEnd)
{
    CTextPoint previousEnd(0, 0);
    for (const SRegion &region : regions) {
        // Only an end before the start is a fault, so an empty region passes. Likewise a region
        // may end exactly at textEnd, or start exactly where the previous one ended.
        if (region.m_ptEnd < region.m_ptStart)
            return QStringLiteral("reversed: ") + Describe(region);
        if (textEnd < region.m_ptEnd)
            return QStringLiteral("past the text: ") + Describe(region);
        if (region.m_ptStart < previousEnd)
            return QStringLiteral("overlapping: ") + Describe(region);
        if (!region.m_pKind)
            return QStringLiteral("no kind: ") + Describe(region);
        previousEnd = region.m_ptEnd;
    }
    // The null string means that no fault was found, and the tests compare against QString() so
    // that a failure prints the description of the first bad region.
    return QString();
}

// Gives the position just after the last character, x first. For "ab\ncd" the last break is at
// index 2, so x is 5 - 2 - 1 = 2 and y is 1. Without a break lastIndexOf gives -1, and x comes out
// as the whole length.
CTextPoint EndOf(const QString &text)
{
    const int lastBreak = text.lastIndexOf(QLatin1Char('\n'));
    return CTextPoint(text.size() - lastBreak - 1, text.count(QLatin1Char('\n')));
}

// The same length and seed give the same text, so a failing row can be repeated. Of ten picks, 0
// to 3 take a character that matters to the toy languages, 4 adds a NUL, and 5 to 9 add an
// arbitrary UTF-16 unit. Without the first group, strings, comments and tags would hardly ever
// open.
QString Binary(int length, quint32 seed)
{
    QRandomGenerator random(seed);
    QString text;
    text.reserve(length);
    const QString special = QStringLiteral("\"'\\/*#{}\n\t ");
    for (int i = 0; i < length; ++i) {
        const quint32 pick = random.bounded(10u);
        if (pick < 4)
            text += special.at(int(random.bounded(quint32(special.size()))));
        else if (pick < 5)
            text += QChar(ushort(0));
        else
            text += QChar(ushort(random.bounded(0x10000u))); // lone surrogates included
    }
    return text;
}

// Writes each call down as text. Colours and font styles share one list, so a comparison also
// checks the order in which they alternate. Recolor and ClearAll leave no trace, so a test cannot
// tell whether they were called.
class CRecordingColouring : public TE::Editor::IColouring
{
public:
    void SetColors(int sx, int sy, int ex, int ey, std::uint32_t color, std::uint32_t bk, int style) override
    {
        // Start and end come first, x before y, then text colour, background and style. Both
        // colours are padded to six hex digits, so 0x00AA00 reads 00aa00.
        calls << QStringLiteral("%1,%2-%3,%4 %5/%6/%7")
                     .arg(sx).arg(sy).arg(ex).arg(ey)
                     .arg(color, 6, 16, QLatin1Char('0'))
                     .arg(bk, 6, 16, QLatin1Char('0'))
                     .arg(style);
    }
    void SetFontStyle(int sx, int sy, int ex, int ey, int fontStyle) override
    {
        calls << QStringLiteral("%1,%2-%3,%4 font %5").arg(sx).arg(sy).arg(ex).arg(ey).arg(fontStyle);
    }
    void Recolor(int, int, int, int) override {}
    void ClearAll() override {}

    QStringList calls;
};

// The colouring is borrowed, not owned, and must outlive the target. Redraws and refreshes are
// kept apart from the colouring calls, so their order relative to those is not recorded.
class CRecordingTarget : public IColorTarget
{
public:
    explicit CRecordingTarget(CRecordingColouring *colouring)
        : m_pColouring(colouring)
    {}
    TE::Editor::IColouring *GetColouring() override { return m_pColouring; }
    void RedrawLines(int first, int last) override { redraws << QStringLiteral("%1-%2").arg(first).arg(last); }
    void Refresh() override { ++refreshes; }

    QStringList redraws;
    int refreshes = 0;

private:
    CRecordingColouring *m_pColouring;
};

// A language with nowhere to go: a base state that leaves to itself and hands tokens
// on to itself, and a state entered from it that has no parent.
class CLostStatesSystem : public CStatesSystemBase
{
public:
    // The orphan state is made first because the base state's enter rule needs its pointer. The
    // lambdas hold kinds by reference, so the caller has to keep it alive, while the local pointer
    // orphan is captured by value.
    explicit CLostStatesSystem(SKinds &kinds)
    {
        CTestState *orphan = AddState(new CTestState(this, [&kinds](CTestState *s, CRegionMaker *m) {
            s->AddEnterComparer(new CTokenComparer(Delimiter, L"("));
            // No parent is set in this state, so this rule and the next one have nowhere to leave
            // to. The lexer is expected to stay in the state and go on.
            s->AddRule((new COutRule(new CTokenComparer(Delimiter, L")"), s, m))->AddRegionId(&kinds.other), -1);
            s->AddRule((new CPhpOutRule(new CTokenComparer(LineEnd, L""), s, m))->AddRegionId(&kinds.other), -1);
            s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
        }));
        CTestState *base = AddState(new CTestState(this, [&kinds, orphan](CTestState *s, CRegionMaker *m) {
            // Being its own parent, the base state comes back to itself through every rule that
            // leaves to the parent.
            s->m_pParent = s;
            s->AddRule((new CEnterRule(orphan, s, m))->AddRegionId(&kinds.base), -1);
            s->AddRule((new CPhpOutRule(new CTokenComparer(Delimiter, L";"), s, m))->AddRegionId(&kinds.base), -1);
            s->AddRule((new CPhpOutToStateRuleWithEnter(new CTokenComparer(Delimiter, L"!"), s, s, m))
                           ->AddRegionId(&kinds.keyword),
                       -1);
            s->AddRule((new CComposeRuleOut(s, m))
                           ->AddRegionId(&kinds.comment)
                           ->AddRegionId(&kinds.comment)
                           ->AddComparer(new CTokenComparer(Delimiter, L"*"))
                           ->AddComparer(new CTokenComparer(Delimiter, L"/")),
                       -1);
            s->AddRule(new CSimpleRule(new CAllTokenComparer, s, m), -1);
        }));
        SetStartState(base);
    }
};

} // namespace

class TestToyLanguage : public QObject
{
    Q_OBJECT

private slots:
    void regions_data();
    void regions();
    void templateRegions_data();
    void templateRegions();
    void statesAskForIdentifiers();
    void templateReturnsToHostState();
    void colouringFollowsRegions();
    void nothingCrashesOrHangs_data();
    void nothingCrashesOrHangs();
    void longLines_data();
    void longLines();
    void statesWithNowhereToGo_data();
    void statesWithNowhereToGo();
};

// A region is written as its kind, then start and end as column,line, with the end exclusive. In
// "if x" the keyword covers columns 0 and 1, and the space at column 2 between the two regions
// belongs to neither.
void TestToyLanguage::regions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("regions");

    QTest::newRow("keyword and name") << "if x" << QStringList{"Toy Keyword 0,0-2,0", "Toy Base 3,0-4,0"};
    // "if1" is read as one identifier, so the keyword lookup sees the whole name and does not find
    // "if" in it.
    QTest::newRow("keyword needs the whole word")
        << "if1 while" << QStringList{"Toy Base 0,0-3,0", "Toy Keyword 4,0-9,0"};
    QTest::newRow("string between base text and a number")
        << "x = \"a b\" + 1"
        << QStringList{"Toy Base 0,0-3,0", "Toy String 4,0-9,0", "Toy Base 10,0-11,0", "Toy Number 12,0-13,0"};
    QTest::newRow("escaped quote stays in the string")
        << "\"a\\\"b\" c" << QStringList{"Toy String 0,0-6,0", "Toy Base 7,0-8,0"};
    // The second backslash is used up as the escaped character, so the quote after it is a real
    // one and closes the string at column 5.
    QTest::newRow("escaped backslash ends before the quote")
        << "\"a\\\\\" c" << QStringList{"Toy String 0,0-5,0", "Toy Base 6,0-7,0"};
    QTest::newRow("string closes on its own quote")
        << "'say \"hi\"' x" << QStringList{"Toy String 0,0-10,0", "Toy Base 11,0-12,0"};
    QTest::newRow("string over a line end")
        << "\"a\nb\" c" << QStringList{"Toy String 0,0-2,1", "Toy Base 3,1-4,1"};
    // The comment stops before the line feed and hands it back to the base state, which makes the
    // region 8,0-0,1 from the line feed alone.
    QTest::newRow("line comment leaves on the line end")
        << "a # note\nb"
        << QStringList{"Toy Base 0,0-1,0", "Toy Comment 2,0-8,0", "Toy Base 8,0-0,1", "Toy Base 0,1-1,1"};
    // The second line has stars at columns 3 and 4 and the slash at 5. The first star turns out
    // not to start the close and stays in the comment's text, which ends at column 4; the star and
    // slash that close it form the region 4,1-6,1.
    QTest::newRow("block comment over lines, closed by a repeated star")
        << "x /* a\n b **/ y"
        << QStringList{"Toy Base 0,0-1,0", "Toy Comment 2,0-4,1", "Toy Comment 4,1-6,1", "Toy Base 7,1-8,1"};
    QTest::newRow("star slash apart does not close")
        << "/* * / */" << QStringList{"Toy Comment 0,0-6,0", "Toy Comment 7,0-9,0"};
    QTest::newRow("slash as an operator")
        << "a / b" << QStringList{"Toy Base 0,0-1,0", "Toy Operator 2,0-3,0", "Toy Base 4,0-5,0"};
    QTest::newRow("spaced star is no comment")
        << "a / *b" << QStringList{"Toy Base 0,0-1,0", "Toy Operator 2,0-3,0", "Toy Base 4,0-6,0"};
    // The character beyond the basic plane takes two units, so the string is quote, two halves,
    // quote, which ends at column 4. The Cyrillic letter takes one.
    QTest::newRow("positions count UTF-16 units")
        << QString::fromUcs4(U"\"\U0001F600\" \u0436x")
        << QStringList{"Toy String 0,0-4,0", "Toy Base 5,0-7,0"};
    // The line feed belongs to the base region it closes, so each region ends at column 0 of the
    // next line, and nothing is left over after the last one.
    QTest::newRow("line ends close base text")
        << "a\nb\n" << QStringList{"Toy Base 0,0-0,1", "Toy Base 0,1-0,2"};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("unclosed string at the end")
        << "x \"abc" << QStringList{"Toy Base 0,0-1,0", "Toy String 2,0-6,0"};
    QTest::newRow("text ends after a backslash in a string") << "\"ab\\" << QStringList{"Toy String 0,0-4,0"};
    QTest::newRow("unclosed block comment") << "/* x" << QStringList{"Toy Comment 0,0-4,0"};
    // The last star might have begun the closing pair, so it gets a region of its own when the
    // text ends before a slash can follow.
    QTest::newRow("block comment ends in a star")
        << "/* x *" << QStringList{"Toy Comment 0,0-4,0", "Toy Comment 5,0-6,0"};
    QTest::newRow("text ends with a slash") << "a /" << QStringList{"Toy Base 0,0-1,0", "Toy Operator 2,0-3,0"};
    QTest::newRow("line comment at the end") << "# c" << QStringList{"Toy Comment 0,0-3,0"};
}

void TestToyLanguage::regions()
{
    QFETCH(QString, text);
    QFETCH(QStringList, regions);
    SToy toy(false);
    QCOMPARE(toy.Parse(text), regions);
    // The expected list already fixes the positions; this check also holds the list itself to the
    // general rules, so a wrongly written row is noticed.
    QCOMPARE(RegionsFault(toy.driver.regions, EndOf(text)), QString());
    QCOMPARE(toy.driver.statesErrors, 0);
}

void TestToyLanguage::templateRegions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("regions");

    QTest::newRow("tag with keyword and string")
        << "a {for 'x'} b"
        << QStringList{"Toy Base 0,0-1,0", "Tpl Delimiter 2,0-3,0", "Tpl Keyword 3,0-6,0", "Tpl String 7,0-10,0",
                       "Tpl Delimiter 10,0-11,0", "Toy Base 12,0-13,0"};
    // The region runs from the first to the last token of the tag text, so the space between x and
    // y lies inside it.
    QTest::newRow("tag text before the close")
        << "{x y}" << QStringList{"Tpl Delimiter 0,0-1,0", "Tpl Text 1,0-4,0", "Tpl Delimiter 4,0-5,0"};
    // Tags open in base text only. Inside a string or a comment the braces are plain characters,
    // so each text stays one region.
    QTest::newRow("no tags in strings and comments")
        << "\"{x}\" # {y}" << QStringList{"Toy String 0,0-5,0", "Toy Comment 6,0-11,0"};
    // The double quote sits in the tag's own string. Were the host to see it, a host string would
    // open there and swallow the rest of the line.
    QTest::newRow("tag quote is no host string")
        << "{'\"'} \"s\"" << QStringList{"Tpl Delimiter 0,0-1,0", "Tpl String 1,0-4,0", "Tpl Delimiter 4,0-5,0",
                                        "Toy String 6,0-9,0"};
    QTest::newRow("unclosed tag")
        << "{for x" << QStringList{"Tpl Delimiter 0,0-1,0", "Tpl Keyword 1,0-4,0", "Tpl Text 5,0-6,0"};
    QTest::newRow("unclosed tag string") << "{'a" << QStringList{"Tpl Delimiter 0,0-1,0", "Tpl String 1,0-3,0"};
    // After the first tag the host picks up again: it takes the line feed as base text and still
    // recognizes its keyword on the next line.
    QTest::newRow("tags on two lines")
        << "{a}\nif {b}"
        << QStringList{"Tpl Delimiter 0,0-1,0", "Tpl Text 1,0-2,0", "Tpl Delimiter 2,0-3,0", "Toy Base 3,0-0,1",
                       "Toy Keyword 0,1-2,1", "Tpl Delimiter 3,1-4,1", "Tpl Text 4,1-5,1", "Tpl Delimiter 5,1-6,1"};
}

void TestToyLanguage::templateRegions()
{
    QFETCH(QString, text);
    QFETCH(QStringList, regions);
    SToy toy(true);
    QCOMPARE(toy.Parse(text), regions);
    QCOMPARE(RegionsFault(toy.driver.regions, EndOf(text)), QString());
}

void TestToyLanguage::statesAskForIdentifiers()
{
    // The space is no token of its own, so "if x" makes two tokens, and 1 + 2 gives the 3 expected
    // below.
    SToy toy(false);
    toy.Parse(QStringLiteral("if x"));
    // One recognizer for the start state and one per token processed.
    QCOMPARE(toy.driver.tokenizer.recognizersOffered, 3);
}

void TestToyLanguage::templateReturnsToHostState()
{
    SToy toy(true);
    toy.toy->base->m_nContext = 0;
    toy.Parse(QStringLiteral("x {y"));
    // The text ends inside the tag, so the lexer is still in the tag state, and that state's
    // parent is the host state it was entered from. The second parse closes the tag and has to end
    // in that host state.
    QCOMPARE(toy.driver.lastState, toy.tpl->tag);
    QCOMPARE(toy.tpl->tag->GetParent(), toy.toy->base);
    toy.Parse(QStringLiteral("x {y} z"));
    QCOMPARE(toy.driver.lastState, toy.toy->base);
}

void TestToyLanguage::colouringFollowsRegions()
{
    SToyRegions regions;
    boost::shared_ptr<CLexDriver> driver(new CLexDriver);
    driver->SetStatesSystem(new CToyStatesSystem(regions));
    // Declared before colorizer so that it is still alive when the target inside the colorizer,
    // which only borrows it, is destroyed.
    CRecordingColouring colouring;
    auto target = std::make_unique<CRecordingTarget>(&colouring);
    // The plain pointer has to be taken before the move, because target is null afterwards. It is
    // usable only as long as the colorizer keeps the target.
    CRecordingTarget *recorded = target.get();
    CColorizer colorizer(driver, std::move(target));

    // The style changes after the states system was built and before the parse. The expected calls
    // show the new colours, so colouring must read them from the region kind when it runs rather
    // than keep a copy from construction.
    regions.comment.SetStyle(0x00AA00, 0xEEEEEE, 0); // as after the user saved new colours
    driver->Parse(L"x\n\nif # c");
    // Each region gives a SetColors call followed by a SetFontStyle call over the same range. The
    // empty second line counts too, as the base region 0,1-0,2.
    QCOMPARE(colouring.calls,
             (QStringList{"0,0-0,1 000000/ffffff/2", "0,0-0,1 font 0",
                          "0,1-0,2 000000/ffffff/2", "0,1-0,2 font 0",
                          "0,2-2,2 0000ff/ffffff/2", "0,2-2,2 font 1",
                          "3,2-6,2 00aa00/eeeeee/0", "3,2-6,2 font 2"}));
    QCOMPARE(recorded->redraws, QStringList{"0-2"});
    QCOMPARE(recorded->refreshes, 1);
}

void TestToyLanguage::nothingCrashesOrHangs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withTemplate");

    // Joined in as a QString because a string literal would be cut at its first NUL.
    const QString nul(QChar(ushort(0)));
    QTest::newRow("NUL bytes") << "a" + nul + "b \"x" + nul + "y\" " + nul + "# " + nul << false;
    QTest::newRow("NUL bytes with template") << "{" + nul + "}" + nul + "{'" + nul << true;
    QTest::newRow("only NUL bytes") << QString(300, QChar(ushort(0))) << true;
    QTest::newRow("unclosed everything")
        << "\"a\n'b\n/* c\n# d\n{e '\n\\" << true;
    // A high half and a low half with a quote between them, so neither forms a pair.
    QTest::newRow("lone surrogates") << QString(QChar(ushort(0xD800))) + "\"" + QChar(ushort(0xDC00)) << false;
    QTest::newRow("binary, seed 1") << Binary(20000, 1) << false;
    QTest::newRow("binary, seed 2") << Binary(20000, 2) << true;
    QTest::newRow("binary, seed 3") << Binary(20000, 3) << true;
    // With the carriage returns dropped the text read is empty and ends at 0,0, so a region
    // reaching any further would be reported as past the text.
    QTest::newRow("carriage returns only") << QString(100, QLatin1Char('\r')) << true;
}

// No expected regions are listed, since only the general rules can be checked on random text. A
// hang has no check of its own: it shows as a test that does not finish.
void TestToyLanguage::nothingCrashesOrHangs()
{
    QFETCH(QString, text);
    QFETCH(bool, withTemplate);
    SToy toy(withTemplate);
    toy.Parse(text);
    QCOMPARE(toy.driver.statesErrors, 0);
    // The reader drops carriage returns; regions count the text it reads.
    QString read = text;
    read.remove(QLatin1Char('\r'));
    QCOMPARE(RegionsFault(toy.driver.regions, EndOf(read)), QString());
}

void TestToyLanguage::longLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("regions");

    const int n = 50000;
    QTest::newRow("one long name") << QString(n, QLatin1Char('a')) << QStringList{"Toy Base 0,0-50000,0"};
    QTest::newRow("unclosed long string")
        << "\"" + QString(n - 1, QLatin1Char('x')) << QStringList{"Toy String 0,0-50000,0"};
    // The text is 2 + 50000 + 1 = 50003 long. Only the last star, at column 50001, is followed by
    // the slash, so each star before it has to be given up as a possible close and put back into
    // the comment.
    QTest::newRow("comment closed by many stars")
        << "/*" + QString(n, QLatin1Char('*')) + "/"
        << QStringList{"Toy Comment 0,0-50001,0", "Toy Comment 50001,0-50003,0"};
    // The number of backslashes is even, so they pair off and the final quote is not escaped. The
    // string is 1 + 50000 + 1 = 50002 long.
    QTest::newRow("many escapes")
        << "\"" + QString(n, QLatin1Char('\\')) + "\"" << QStringList{"Toy String 0,0-50002,0"};
    // The 25000 semicolons merge into one base region. After a space come 24990 digits, from 25001
    // to 49991, and after another space the keyword starts at 49992.
    QTest::newRow("many small tokens, then a keyword")
        << QString(n / 2, QLatin1Char(';')) + " " + QString(n / 2 - 10, QLatin1Char('1')) + " while"
        << QStringList{"Toy Base 0,0-25000,0", "Toy Number 25001,0-49991,0", "Toy Keyword 49992,0-49997,0"};
}

void TestToyLanguage::longLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, regions);
    // The template is embedded although no row contains a brace, so the long texts also run
    // through the lexer with two languages set up.
    SToy toy(true);
    QCOMPARE(toy.Parse(text), regions);
}

void TestToyLanguage::statesWithNowhereToGo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("regions");

    QTest::newRow("hands a token on to itself")
        << "a;b" << QStringList{"Base 0,0-1,0", "Base 2,0-3,0"};
    // The closing bracket at column 3 ends the region before it and lies in no region itself. That
    // the last region is Other and takes in the semicolon shows that the state was never left.
    QTest::newRow("leaves to no parent")
        << "a(b)c;" << QStringList{"Base 0,0-1,0", "Other 1,0-3,0", "Other 4,0-6,0"};
    QTest::newRow("hands a token on to no parent")
        << "(b\nc" << QStringList{"Other 0,0-2,0", "Other 0,1-1,1"};
    QTest::newRow("hands a token on to itself with enter") << "x!y" << QStringList{"Keyword 0,0-1,0", "Base 2,0-3,0"};
    // Here the matched tokens do get a region, 1 to 3, unlike the single tokens handed on in the
    // rows above.
    QTest::newRow("sequence leaves to itself") << "x*/y" << QStringList{"Comment 0,0-1,0", "Comment 1,0-3,0", "Base 3,0-4,0"};
}

void TestToyLanguage::statesWithNowhereToGo()
{
    QFETCH(QString, text);
    QFETCH(QStringList, regions);
    // Declared before driver because the states system refers to these kinds, so they have to
    // outlive it.
    SKinds kinds;
    CLexDriver driver;
    driver.SetStatesSystem(new CLostStatesSystem(kinds));
    driver.Parse(text.toStdWString());
    QCOMPARE(Describe(driver.regions), regions);
    QCOMPARE(driver.statesErrors, 0);

    // The second parse reuses the same driver and states on random text. Its regions are not
    // compared, as there is no list to hold them against; it has to finish without a states error.
    driver.Parse(Binary(5000, 7).toStdWString());
    QCOMPARE(driver.statesErrors, 0);
}

QTEST_GUILESS_MAIN(TestToyLanguage)
#include "tst_toylanguage.moc"
