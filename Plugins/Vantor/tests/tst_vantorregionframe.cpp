// The base of the Vantor region parsers on the real parser and editor of the plug-in test
// kit: a small parser over the base keeps, for every "array(...)", its bounds and the start
// of every string inside it. Edits made in a real view reach it as the parser's change
// notices; the table checks when a pass rebuilds the records and how the records move
// when it does not. The reading helpers and the reader kept weakly are checked directly.

#include "App/tests/kit/PluginTestKit.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IApplication.h"
#include "Lib/GRBase/reader.h"
#include "Plugins/Vantor/Components/VantorRegionParser.h"

#include <boost/make_shared.hpp>

#include <QtTest>

using TE::Base::CTextPoint;
using TE::SyntaxParser::SDocChange;
using TE::SyntaxParser::SRegion;
using namespace TE::Vantor;

Q_DECLARE_METATYPE(CTextPoint)

namespace {

// Every "array(" ... ")" with the strings in it: start after "array", end at its ")".
class CArraysParser : public CVantorRegionParserBase
{
public:
    struct SRecord
    {
        CTextPoint start;
        CTextPoint end;
        std::vector<CTextPoint> strings;
    };

    CArraysParser(TE::SDK::IApplication *app, EReaderHold hold = EReaderHold::Shared)
        : CVantorRegionParserBase(app, L"CArraysParser", hold)
    {}

    bool Begin(const SDocChange &change,
               const boost::shared_ptr<TE::SyntaxParser::IReader> &reader) override
    {
        const bool whole = CVantorRegionParserBase::Begin(change, reader);
        // W: a whole pass, s: positions shifted.
        answers += whole ? QLatin1Char('W') : QLatin1Char('s');
        return whole;
    }

    int OnRegion(const SRegion &region) override
    {
        switch (m_nState) {
        case 0:
            if (IsKeyword(region, L"array")) {
                m_current = SRecord();
                m_current.start = region.m_ptEnd;
                m_nState = 1;
            }
            break;
        case 1:
            m_nState = IsOpen(region, L'(') ? 2 : 0;
            m_nNesting = 0;
            break;
        default:
            if (Is(region, TE::SyntaxParser::IRegionKinds::PhpString)) {
                m_current.strings.push_back(region.m_ptStart);
            } else if (IsOpen(region, L'(')) {
                ++m_nNesting;
            } else if (IsClose(region, L')')) {
                if (m_nNesting > 0) {
                    --m_nNesting;
                } else {
                    m_current.end = region.m_ptStart;
                    m_records.push_back(m_current);
                    m_nState = 0;
                }
            } else if (Is(region, TE::SyntaxParser::IRegionKinds::PhpStatementEnd)) {
                m_nState = 0;
            }
            break;
        }
        return 0;
    }

    std::size_t RecordCount() const override { return m_records.size(); }
    CTextPoint RecordStart(std::size_t index) const override { return m_records[index].start; }
    CTextPoint RecordEnd(std::size_t index) const override { return m_records[index].end; }
    void KeepRecords(const std::vector<bool> &keep) override { KeepFlagged(m_records, keep); }
    void VisitPositions(std::size_t index, const std::function<void(CTextPoint &)> &visit) override
    {
        SRecord &record = m_records[index];
        visit(record.start);
        visit(record.end);
        for (CTextPoint &point : record.strings)
            visit(point);
    }

    // "start-end:string,string | ..." with positions as column,line.
    QString Describe() const
    {
        auto point = [](const CTextPoint &p) { return QStringLiteral("%1,%2").arg(p.x).arg(p.y); };
        QStringList records;
        for (const SRecord &record : m_records) {
            QStringList strings;
            for (const CTextPoint &p : record.strings)
                strings << point(p);
            records << point(record.start) + QLatin1Char('-') + point(record.end) + QLatin1Char(':')
                           + strings.join(QLatin1Char(','));
        }
        return records.join(QStringLiteral(" | "));
    }

    // The reading helpers, for the direct checks.
    using CVantorRegionParserBase::IsTextNoCase;
    using CVantorRegionParserBase::LastCharOf;
    using CVantorRegionParserBase::TextOf;

    QString answers;

protected:
    void ResetState() override
    {
        m_records.clear();
        m_nState = 0;
        m_nNesting = 0;
    }

private:
    std::vector<SRecord> m_records;
    SRecord m_current;
    int m_nState = 0;
    int m_nNesting = 0;
};

// Every region's text and last character as the base reads them during a pass.
class CTextsParser : public CArraysParser
{
public:
    using CArraysParser::CArraysParser;

    int OnRegion(const SRegion &region) override
    {
        regions.push_back(region);
        texts.push_back(TextOf(region));
        last.push_back(LastCharOf(region));
        return CArraysParser::OnRegion(region);
    }
    bool Begin(const SDocChange &change,
               const boost::shared_ptr<TE::SyntaxParser::IReader> &reader) override
    {
        regions.clear();
        texts.clear();
        last.clear();
        return CArraysParser::Begin(change, reader);
    }

    std::vector<SRegion> regions;
    std::vector<std::wstring> texts;
    std::vector<wchar_t> last;
};

// Two arrays: A on line 2 (start 10,2, end 19,2), B on line 3 (start 21,3, end 40,3).
const QString kFixture = QStringLiteral("<?php\n"
                                        "// two arrays\n"
                                        "$a = array('x' => 1);\n"
                                        "$z = f() ; $b = array('y' => 2, 'z' => 3);\n"
                                        "$c = 1;\n");
const QString kA = QStringLiteral("10,2-19,2:12,2");
const QString kB = QStringLiteral("21,3-40,3:23,3,33,3");

} // namespace

class tst_VantorRegionFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void editsMoveOrRebuild_data();
    void editsMoveOrRebuild();
    void editsSeenByTwoParsers_data() { editsMoveOrRebuild_data(); }
    void editsSeenByTwoParsers();
    void regionTextsAsTheReaderReadsThem();
    void farAlongALongLine_data();
    void farAlongALongLine();
    void manyRegions_data();
    void manyRegions();
    void deletionDropsTheRecordsItCuts();
    void wholePassRebuilds();
    void destroyedParserLeavesTheParser();
    void readingHelpers();
    void weakReaderGone();

private:
    // The fixture in a new document, with a parser attached that has seen its first pass.
    CTesselDoc *OpenFixture(boost::shared_ptr<CArraysParser> &parser);

    std::unique_ptr<CPluginTestKit> m_pKit;
    int m_nDocuments = 0;
};

void tst_VantorRegionFrame::initTestCase()
{
    m_pKit = std::make_unique<CPluginTestKit>();
    QVERIFY(m_pKit->IsValid());
}

void tst_VantorRegionFrame::cleanupTestCase()
{
    m_pKit.reset();
}

CTesselDoc *tst_VantorRegionFrame::OpenFixture(boost::shared_ptr<CArraysParser> &parser)
{
    CTesselDoc *document
        = m_pKit->Open(QStringLiteral("frame%1.php").arg(++m_nDocuments), kFixture);
    if (!document)
        return nullptr;
    parser = boost::make_shared<CArraysParser>(m_pKit->App());
    parser->AttachTo(m_pKit->Parsed(document).get());
    m_pKit->Parsed(document)->Parse(1);
    return document;
}

void tst_VantorRegionFrame::editsMoveOrRebuild_data()
{
    QTest::addColumn<CTextPoint>("from");
    QTest::addColumn<CTextPoint>("to");
    // Inserted at from when from equals to; else from..to is deleted.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("records");

    const QString both = kA + " | " + kB;
    // Only blanks and line breaks between regions, and letters in comments, only move
    // the records after them.
    QTest::newRow("a letter typed in the comment")
        << CTextPoint(5, 1) << CTextPoint(5, 1) << "x" << false << both;
    QTest::newRow("a blank typed before B on its line")
        << CTextPoint(10, 3) << CTextPoint(10, 3) << " " << false << kA + " | 22,3-41,3:24,3,34,3";
    QTest::newRow("a blank deleted before B on its line")
        << CTextPoint(8, 3) << CTextPoint(9, 3) << "" << false << kA + " | 20,3-39,3:22,3,32,3";
    QTest::newRow("a line break typed before B") << CTextPoint(10, 3) << CTextPoint(10, 3) << "\n"
                                                 << false << kA + " | 11,4-30,4:13,4,23,4";
    QTest::newRow("two lines inserted above the records")
        << CTextPoint(0, 1) << CTextPoint(0, 1) << "\n\n"
        << false << "10,4-19,4:12,4 | 21,5-40,5:23,5,33,5";
    QTest::newRow("B's line joined to A's")
        << CTextPoint(21, 2) << CTextPoint(0, 3) << "" << false << kA + " | 42,2-61,2:44,2,54,2";
    // Anything else outside the records may change what the code means: a whole pass.
    QTest::newRow("a '>' typed outside the records")
        << CTextPoint(2, 1) << CTextPoint(2, 1) << ">" << true << both;
    QTest::newRow("a letter typed outside the records")
        << CTextPoint(3, 4) << CTextPoint(3, 4) << "x" << true << both;
    QTest::newRow("'(' typed outside the records")
        << CTextPoint(5, 4) << CTextPoint(5, 4) << "(" << true << both;
    // Inside a record one character typed or deleted only moves what follows.
    QTest::newRow("a blank typed right before A's bracket")
        << CTextPoint(10, 2) << CTextPoint(10, 2) << " " << false << "11,2-20,2:13,2 | " + kB;
    QTest::newRow("one character typed inside A")
        << CTextPoint(13, 2) << CTextPoint(13, 2) << "q" << false << "10,2-20,2:12,2 | " + kB;
    QTest::newRow("A's opening bracket deleted drops A")
        << CTextPoint(10, 2) << CTextPoint(11, 2) << "" << false << kB;
    QTest::newRow("',' typed inside A")
        << CTextPoint(19, 2) << CTextPoint(19, 2) << "," << true << "10,2-20,2:12,2 | " + kB;
    QTest::newRow("an entry pasted inside B")
        << CTextPoint(22, 3) << CTextPoint(22, 3) << "'w' => 0, " << true
        << kA + " | 21,3-50,3:23,3,33,3,43,3";
    QTest::newRow("a deletion over A's start")
        << CTextPoint(3, 2) << CTextPoint(11, 2) << "" << true << kB;
    QTest::newRow("a line break and a letter before B")
        << CTextPoint(0, 3) << CTextPoint(0, 3) << "x\ny" << true << kA + " | 22,4-41,4:24,4,34,4";
    QTest::newRow("A's line joined to the comment")
        << CTextPoint(13, 1) << CTextPoint(0, 2) << "" << true << "21,2-40,2:23,2,33,2";
}

void tst_VantorRegionFrame::editsMoveOrRebuild()
{
    QFETCH(CTextPoint, from);
    QFETCH(CTextPoint, to);
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(QString, records);

    boost::shared_ptr<CArraysParser> parser;
    CTesselDoc *document = OpenFixture(parser);
    QVERIFY(document);
    QCOMPARE(parser->Describe(), kA + " | " + kB);
    QVERIFY(parser->answers.endsWith(QLatin1Char('W')));

    parser->answers.clear();
    m_pKit->Replace(document, from, to, text);
    m_pKit->RunPendingPass(document);
    QCOMPARE(parser->answers, QString(whole ? QLatin1Char('W') : QLatin1Char('s')));
    QCOMPARE(parser->Describe(), records);
    m_pKit->Close(document);
}

void tst_VantorRegionFrame::editsSeenByTwoParsers()
{
    QFETCH(CTextPoint, from);
    QFETCH(CTextPoint, to);
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(QString, records);

    // The second parser registers after the first one's pass: the regions of the last
    // pass serve both, whichever asks first.
    boost::shared_ptr<CArraysParser> first;
    CTesselDoc *document = OpenFixture(first);
    QVERIFY(document);
    auto second = boost::make_shared<CArraysParser>(m_pKit->App());
    second->AttachTo(m_pKit->Parsed(document).get());
    m_pKit->Parsed(document)->Parse(1);
    QCOMPARE(second->Describe(), kA + " | " + kB);

    first->answers.clear();
    second->answers.clear();
    m_pKit->Replace(document, from, to, text);
    m_pKit->RunPendingPass(document);
    for (CArraysParser *parser : {first.get(), second.get()}) {
        QCOMPARE(parser->answers, QString(whole ? QLatin1Char('W') : QLatin1Char('s')));
        QCOMPARE(parser->Describe(), records);
    }
    // One gone, the other goes on judging edits by the regions.
    first.reset();
    second->answers.clear();
    m_pKit->Replace(document, CTextPoint(0, 1), CTextPoint(0, 1), QStringLiteral("\n"));
    m_pKit->RunPendingPass(document);
    QCOMPARE(second->answers, QStringLiteral("s"));
    m_pKit->Close(document);
}

void tst_VantorRegionFrame::regionTextsAsTheReaderReadsThem()
{
    // Characters beyond U+FFFF (two columns each, one character in the text read), line
    // ends of both kinds, a tab.
    const QString text = QStringLiteral("<?php\r\n$s = '\U0001F600x';\n\t$a = array('\u00E9' => "
                                        "\"\U0001F600\", 'k' => 1); // \U0001F600 end\r\n?>tail");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("texts.php"), text);
    QVERIFY(document);
    auto parser = boost::make_shared<CTextsParser>(m_pKit->App());
    parser->AttachTo(m_pKit->Parsed(document).get());
    m_pKit->Parsed(document)->Parse(1);
    QVERIFY(parser->regions.size() > 10);
    const boost::shared_ptr<TE::SyntaxParser::IReader> reader
        = m_pKit->Parsed(document)->GetReader();
    QVERIFY(reader);
    bool astral = false;
    for (std::size_t i = 0; i < parser->regions.size(); ++i) {
        const SRegion &region = parser->regions[i];
        const std::wstring expected = reader->GetText(region.m_ptStart, region.m_ptEnd);
        QCOMPARE(QString::fromStdWString(parser->texts[i]), QString::fromStdWString(expected));
        const std::wstring last = reader->GetText(Before(region.m_ptEnd), region.m_ptEnd);
        QCOMPARE(parser->last[i], last.empty() ? L'\0' : last[0]);
        QCOMPARE(parser->texts[i], expected);
        astral = astral || expected.find(wchar_t(0x1F600)) != std::wstring::npos;
    }
    QVERIFY(astral);
    QCOMPARE(parser->Describe(), QStringLiteral("11,2-33,2:13,2,20,2,26,2"));
    m_pKit->Close(document);
}

void tst_VantorRegionFrame::farAlongALongLine_data()
{
    QTest::addColumn<CTextPoint>("from");
    QTest::addColumn<CTextPoint>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");

    // Line 3: "$p = '" and 70000 letters, "'; $b = array('y' => 2);".
    const int quote = 6 + 70000;
    QTest::newRow("a blank typed before B")
        << CTextPoint(quote + 2, 3) << CTextPoint(quote + 2, 3) << " " << false;
    QTest::newRow("a blank typed after the long string")
        << CTextPoint(quote + 1, 3) << CTextPoint(quote + 1, 3) << " " << false;
    QTest::newRow("a letter typed in the long string")
        << CTextPoint(50000, 3) << CTextPoint(50000, 3) << "x" << true;
    QTest::newRow("a letter typed in the comment over two lines")
        << CTextPoint(1, 2) << CTextPoint(1, 2) << "x" << false;
    QTest::newRow("a letter typed after the comment")
        << CTextPoint(8, 2) << CTextPoint(8, 2) << "x" << true;
    QTest::newRow("a blank deleted inside B")
        << CTextPoint(quote + 18, 3) << CTextPoint(quote + 19, 3) << "" << false;
}

void tst_VantorRegionFrame::farAlongALongLine()
{
    QFETCH(CTextPoint, from);
    QFETCH(CTextPoint, to);
    QFETCH(QString, text);
    QFETCH(bool, whole);

    const QString fixture = QStringLiteral("<?php\n/* one\ntwo */ $x = 1;\n$p = '")
                            + QString(70000, QLatin1Char('a'))
                            + QStringLiteral("'; $b = array('y' => 2);\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("long%1.php").arg(++m_nDocuments), fixture);
    QVERIFY(document);
    auto parser = boost::make_shared<CArraysParser>(m_pKit->App());
    parser->AttachTo(m_pKit->Parsed(document).get());
    m_pKit->Parsed(document)->Parse(1);
    QCOMPARE(parser->Describe(), QStringLiteral("70019,3-70028,3:70021,3"));

    parser->answers.clear();
    m_pKit->Replace(document, from, to, text);
    m_pKit->RunPendingPass(document);
    QCOMPARE(parser->answers, QString(whole ? QLatin1Char('W') : QLatin1Char('s')));
    // What the pass kept is what a whole pass finds.
    const QString kept = parser->Describe();
    m_pKit->Parsed(document)->Parse(1);
    QCOMPARE(kept, parser->Describe());
    m_pKit->Close(document);
}

void tst_VantorRegionFrame::manyRegions_data()
{
    QTest::addColumn<bool>("oneLine");
    QTest::addColumn<int>("statement");
    // 0 a letter typed in the statement's comment, 1 a blank typed before its ";", 2 a
    // blank typed inside its string after the opening quote, 3 before the closing one, 4
    // a letter typed right before the comment, 5 right after it. A span read one column
    // off changes the answer of one of them.
    QTest::addColumn<int>("edit");
    QTest::addColumn<bool>("whole");

    const char *const edits[] = {"comment",
                                 "before the semicolon",
                                 "after the opening quote",
                                 "before the closing quote",
                                 "before the comment",
                                 "after the comment"};
    for (const bool oneLine : {true, false}) {
        for (const int statement : {0, 5, 7, 31, 32, 33, 50, 64, 95, 119}) {
            for (int edit = 0; edit < 6; ++edit)
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, statement %2, %3")
                        .arg(oneLine ? QStringLiteral("one line") : QStringLiteral("a line each"))
                        .arg(statement)
                        .arg(QLatin1String(edits[edit]))))
                    << oneLine << statement << edit << (edit >= 2);
        }
    }
}

void tst_VantorRegionFrame::manyRegions()
{
    QFETCH(bool, oneLine);
    QFETCH(int, statement);
    QFETCH(int, edit);
    QFETCH(bool, whole);

    // 120 statements of four regions and a comment; among them long strings, a string
    // over two lines, a gap of some columns and a wide one, so that regions are told in
    // every form.
    QString fixture = QStringLiteral("<?php\n");
    CTextPoint at;
    for (int i = 0; i < 120; ++i) {
        if (i % 10 == 5)
            fixture += QStringLiteral("$w = '%1'; ").arg(QString(200, QLatin1Char('w')));
        if (i == 50)
            fixture += QStringLiteral("$m = 'over\ntwo'; ") + QString(300, QLatin1Char(' '));
        if (i == 60)
            fixture += QString(40, QLatin1Char(' '));
        const QString code = QStringLiteral("$v%1 = 's %1'; /*c%1*/").arg(i);
        if (i == statement) {
            const int lineStart = fixture.lastIndexOf(QLatin1Char('\n')) + 1;
            const int line = fixture.count(QLatin1Char('\n'));
            const int column = fixture.size() - lineStart;
            const int offsets[] = {int(code.indexOf(QLatin1String("/*c"))) + 3,
                                   int(code.indexOf(QLatin1Char(';'))),
                                   int(code.indexOf(QLatin1String("'s"))) + 1,
                                   int(code.indexOf(QLatin1Char(';'))) - 1,
                                   int(code.indexOf(QLatin1String("/*c"))),
                                   int(code.size())};
            at = CTextPoint(column + offsets[edit], line);
        }
        fixture += code + (oneLine ? QLatin1Char(' ') : QLatin1Char('\n'));
    }
    CTesselDoc *document = m_pKit->Open(QStringLiteral("many%1.php").arg(++m_nDocuments), fixture);
    QVERIFY(document);
    auto parser = boost::make_shared<CArraysParser>(m_pKit->App());
    parser->AttachTo(m_pKit->Parsed(document).get());
    m_pKit->Parsed(document)->Parse(1);

    parser->answers.clear();
    const bool letter = edit == 0 || edit >= 4;
    m_pKit->Replace(document, at, at, letter ? QStringLiteral("x") : QStringLiteral(" "));
    m_pKit->RunPendingPass(document);
    QCOMPARE(parser->answers, QString(whole ? QLatin1Char('W') : QLatin1Char('s')));
    m_pKit->Close(document);
}

void tst_VantorRegionFrame::deletionDropsTheRecordsItCuts()
{
    boost::shared_ptr<CArraysParser> parser;
    CTesselDoc *document = OpenFixture(parser);
    QVERIFY(document);
    QCOMPARE(parser->Describe(), kA + " | " + kB);
    SDocChange change;
    change.m_nKind = SDocChange::Deletion;
    // Over A's start but not its end: A goes, B moves.
    change.m_ptFirst = CTextPoint(3, 2);
    change.m_ptSecond = CTextPoint(11, 2);
    parser->AdjustPositions(change);
    QCOMPARE(parser->Describe(), kB);
    // Over B's end only, from its last string on: B goes too.
    change.m_ptFirst = CTextPoint(35, 3);
    change.m_ptSecond = CTextPoint(0, 4);
    parser->AdjustPositions(change);
    QCOMPARE(parser->Describe(), QString());
    m_pKit->Close(document);
}

void tst_VantorRegionFrame::wholePassRebuilds()
{
    boost::shared_ptr<CArraysParser> parser;
    CTesselDoc *document = OpenFixture(parser);
    QVERIFY(document);
    // Two edits in one pass tell no single change: the pass is a whole one.
    m_pKit->Replace(document, CTextPoint(5, 1), CTextPoint(5, 1), QStringLiteral("x"));
    m_pKit->Replace(document, CTextPoint(22, 3), CTextPoint(22, 3), QStringLiteral("'w' => 0, "));
    parser->answers.clear();
    m_pKit->RunPendingPass(document);
    QCOMPARE(parser->answers, QStringLiteral("W"));
    QCOMPARE(parser->Describe(), kA + " | 21,3-50,3:23,3,33,3,43,3");
    m_pKit->Close(document);
}

void tst_VantorRegionFrame::destroyedParserLeavesTheParser()
{
    boost::shared_ptr<CArraysParser> parser;
    CTesselDoc *document = OpenFixture(parser);
    QVERIFY(document);
    QCOMPARE(parser->Describe(), kA + " | " + kB);
    parser.reset();
    // The next passes run without it.
    m_pKit->Replace(document, CTextPoint(5, 1), CTextPoint(5, 1), QStringLiteral("("));
    m_pKit->RunPendingPass(document);
    m_pKit->Parsed(document)->Parse(1);
    QCOMPARE(m_pKit->Text(document).left(9), QStringLiteral("<?php\n// "));
    m_pKit->Close(document);
}

void tst_VantorRegionFrame::readingHelpers()
{
    CArraysParser parser(m_pKit->App());
    auto reader = boost::make_shared<TE::SyntaxParser::CSimpleReader>(L"$x = ARRAY(\n'k')");
    parser.SetReader(reader);
    const SRegion keyword(CTextPoint(5, 0), CTextPoint(10, 0), nullptr, 0);
    QCOMPARE(QString::fromStdWString(parser.TextOf(keyword)), QStringLiteral("ARRAY"));
    QCOMPARE(parser.LastCharOf(keyword), L'Y');
    QVERIFY(parser.IsTextNoCase(keyword, L"array"));
    QVERIFY(!parser.IsTextNoCase(keyword, L"ARRAY"));
    const SRegion quote(CTextPoint(0, 1), CTextPoint(1, 1), nullptr, 0);
    QCOMPARE(parser.LastCharOf(quote), L'\'');
    // An empty region at a line's start has no last character.
    const SRegion empty(CTextPoint(0, 1), CTextPoint(0, 1), nullptr, 0);
    QCOMPARE(parser.LastCharOf(empty), L'\0');
    // Out of the text: nothing, no throw.
    const SRegion outside(CTextPoint(0, 5), CTextPoint(3, 5), nullptr, 0);
    QCOMPARE(QString::fromStdWString(parser.TextOf(outside)), QString());
    QCOMPARE(parser.LastCharOf(outside), L'\0');
    // Kinds are asked of the table: a region without a kind plays no role.
    QVERIFY(parser.GetKinds());
    QCOMPARE(QString::fromStdWString(parser.GetName()), QStringLiteral("CArraysParser"));
    QCOMPARE(QString::fromStdWString(parser.GetComponentName()), QStringLiteral("CArraysParser"));
    QCOMPARE(parser.GetFirstChanged(), CTextPoint(-1, -1));
    QCOMPARE(parser.GetLastChanged(), CTextPoint(INT_MAX, INT_MAX));
}

void tst_VantorRegionFrame::weakReaderGone()
{
    CArraysParser shared(m_pKit->App());
    CArraysParser weak(m_pKit->App(), CVantorRegionParserBase::EReaderHold::Weak);
    auto reader = boost::make_shared<TE::SyntaxParser::CSimpleReader>(L"array");
    shared.SetReader(reader);
    weak.SetReader(reader);
    const SRegion word(CTextPoint(0, 0), CTextPoint(5, 0), nullptr, 0);
    QCOMPARE(QString::fromStdWString(weak.TextOf(word)), QStringLiteral("array"));
    reader.reset();
    // The shared hold keeps it; the weak one throws once it is gone.
    QCOMPARE(QString::fromStdWString(shared.TextOf(word)), QStringLiteral("array"));
    CArraysParser weakOnly(m_pKit->App(), CVantorRegionParserBase::EReaderHold::Weak);
    {
        auto gone = boost::make_shared<TE::SyntaxParser::CSimpleReader>(L"array");
        weakOnly.SetReader(gone);
    }
    QVERIFY(!weakOnly.GetReader());
    try {
        weakOnly.TextOf(word);
        QFAIL("no throw");
    } catch (const TE::Base::CCriticalError &error) {
        QVERIFY(QString::fromStdString(error.GetMessage())
                    .endsWith(QStringLiteral("Bad sweak pointer")));
    }
}

TESSEL_PLUGIN_KIT_MAIN(tst_VantorRegionFrame)
#include "tst_vantorregionframe.moc"
