// The symbol records of an HTML page as the language keeper hands them out: one record
// for the document over elements, tags, tag names, attributes and their values with
// their kind numbers; the records around a position; one tree per pass.

#include "Outside/Parser/DocStructure.h"
#include "Outside/Parser/GRDocument.h"
#include "ParserTestText.h"

#include <QtTest>

using namespace TE::SyntaxParser;
using ParserTest::PointOf;
using TE::Base::CTextPoint;

namespace {

// The language is passed by name beside a fixed file name, so the tests that use this helper
// differ only in their text.
boost::shared_ptr<CGRDocument> Page(const QString &text)
{
    return ParserTest::ParsedDocument(text, L"page.html", QStringLiteral("HTML"));
}

// Prints line before column, the reverse of CTextPoint's constructor: CTextPoint(8, 0) comes out
// as "0:8".
QString Point(const CTextPoint &p)
{
    return QStringLiteral("%1:%2").arg(p.y).arg(p.x);
}

// Every record below the document's in pre-order: depth dots, kind, name and range.
QString Records(const CSymbolRecordTree &tree)
{
    QStringList out;
    // Indexed by record index. Pre-order reaches a parent before its children, so the parent's
    // depth is already filled in when a child reads it.
    std::vector<int> depth(size_t(tree.Size()), 0);
    const int top = tree.GetFirstChild(tree.Root());
    // Starting after the document's record leaves it out of the text; documentRecord() checks that
    // one on its own.
    for (int i = tree.Next(top); i != CSymbolRecordTree::npos; i = tree.Next(i)) {
        const int parent = tree.GetParent(i);
        // Children of the document's record get depth 0, so an element has no dots, its start tag
        // one and the tag's name two.
        depth[size_t(i)] = parent == top ? 0 : depth[size_t(parent)] + 1;
        const SHtmlSymbolRecord &record = tree[i];
        // The name and both points go in through one multi-argument arg() call, so a percent sign
        // in a name is not taken for a place marker.
        out << QString(depth[size_t(i)], QLatin1Char('.'))
                   + QStringLiteral("%1 %2 %3-%4")
                         .arg(record.GetKindNumber())
                         .arg(QString::fromStdWString(record.m_sName),
                              Point(record.m_start),
                              Point(record.m_end));
    }
    return out.join(QLatin1Char(','));
}

// The records around a position as "kind name", outermost first.
QString Around(CGRDocument &document, const CTextPoint &pos)
{
    std::vector<SEnclosingSymbol> list;
    // The list comes back without the document's record, so a position outside any element gives
    // an empty string.
    document.GetLanguageRanges()->GetSymbolsAt(list, L"HTML", pos);
    QStringList out;
    for (const SEnclosingSymbol &symbol : list)
        out << QStringLiteral("%1 %2")
                   .arg(symbol.GetKindNumber())
                   .arg(QString::fromStdWString(symbol.m_sName));
    return out.join(QLatin1Char(','));
}

} // namespace

// QtTest runs the private slots in the order they are declared and calls a _data slot to fill the
// rows of the test it is named after. The tests parse their own pages and share no members, so one
// can be changed or run alone.
class TestHtmlSymbols : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void documentRecord();
    void around_data();
    void around();
    void recordsHoldRanges();
    void oneTreePerPass();
    void badInput_data();
    void badInput();
};

// An expected entry is dots for depth, kind number, name, start and end, with the end one past the
// last character. In these rows an element closed by its end tag is kind 3 and one without an end
// tag is kind 1; 6 is the start tag, 7 the tag name, 9 an attribute and 11 its value.
void TestHtmlSymbols::records_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("records");
    // The value's range 0:8-0:11 takes in both quotes although its name is the bare a, and the
    // attribute's range runs from its name at 5 to the value's end at 11.
    QTest::newRow("element with an attribute")
        << "<div id='a'>x</div>"
        << "3 div 0:0-0:19,.6 div 0:0-0:12,..7 div 0:1-0:4,..9 id 0:5-0:11,...11 a 0:8-0:11";
    QTest::newRow("void element") << "<br>"
                                  << "1 br 0:0-0:4,.6 br 0:0-0:4,..7 br 0:1-0:3";
    QTest::newRow("self-closed tag") << "<img/>"
                                     << "8 img 0:0-0:6,.6 img 0:0-0:6,..7 img 0:1-0:4";
    // Without a closing > there is no kind 6 record: the name and the attribute hang directly
    // below the kind 5 one, which runs to the text's end at 22, past the last blank.
    QTest::newRow("tag the text ends in")
        << "<div data-role='page' "
        << "5 div 0:0-0:22,.7 div 0:1-0:4,.9 data-role 0:5-0:21,..11 page 0:15-0:21";
    // Without a value there is no kind 11 record, and the attribute's range is that of its name.
    QTest::newRow("attribute without value")
        << "<input disabled>"
        << "1 input 0:0-0:16,.6 input 0:0-0:16,..7 input 0:1-0:6,..9 disabled 0:7-0:15";
    QTest::newRow("unquoted value")
        << "<p class=x>"
        << "1 p 0:0-0:11,.6 p 0:0-0:11,..7 p 0:1-0:2,..9 class 0:3-0:10,...11 x 0:9-0:10";
    // The inner li is a sibling of the ul's start tag, both one level below the ul; the li's own
    // start tag is one level deeper.
    QTest::newRow("nested elements over lines") << "<ul>\n<li>a</li>\n</ul>"
                                                << "3 ul 0:0-2:5,.6 ul 0:0-0:4,..7 ul 0:1-0:3,.3 "
                                                   "li 1:0-1:10,..6 li 1:0-1:4,...7 li 1:1-1:3";
    // The stray end tag leaves no record, but its four characters still count, so the i starts at
    // column 4.
    QTest::newRow("end tag without start tag") << "</b><i>"
                                               << "1 i 0:4-0:7,.6 i 0:4-0:7,..7 i 0:5-0:6";
    QTest::newRow("unclosed element holds the rest")
        << "<div><p>a"
        << "1 div 0:0-0:9,.6 div 0:0-0:5,..7 div 0:1-0:4,.1 p 0:5-0:9,..6 p 0:5-0:8,...7 p 0:6-0:7";
    // The p stops at column 9, where the end tag of its parent begins, and stays kind 1, while the
    // div reaches 15 as kind 3.
    QTest::newRow("element left open in a closed one")
        << "<div><p>a</div>"
        << "3 div 0:0-0:15,.6 div 0:0-0:5,..7 div 0:1-0:4,.1 p 0:5-0:9,..6 p 0:5-0:8,...7 p "
           "0:6-0:7";
    // The range stops at the tag's own end, 4, though the text runs to 5; an unclosed p would have
    // taken the a in.
    QTest::newRow("void element holds nothing after it")
        << "<br>a"
        << "1 br 0:0-0:4,.6 br 0:0-0:4,..7 br 0:1-0:3";
    QTest::newRow("a < without a name makes none") << "a < b <"
                                                   << "";
    QTest::newRow("comment makes none") << "<!-- <p> -->"
                                        << "";
}

void TestHtmlSymbols::records()
{
    QFETCH(QString, text);
    QFETCH(QString, records);
    auto page = Page(text);
    CSymbolRecordTree tree;
    // Must succeed even for the rows that expect no records, where the document's record stands
    // alone.
    QVERIFY(page->GetLanguageRanges()->GetSymbolTree(L"HTML", tree));
    QCOMPARE(Records(tree), records);
}

void TestHtmlSymbols::documentRecord()
{
    // One record of kind 0 for the whole text, nothing beside it.
    const QString text = QStringLiteral("<p>a</p>\n<p>b</p>\n");
    auto page = Page(text);
    CSymbolRecordTree tree;
    QVERIFY(page->GetLanguageRanges()->GetSymbolTree(L"HTML", tree));
    const int top = tree.GetFirstChild(tree.Root());
    QVERIFY(top != CSymbolRecordTree::npos);
    QCOMPARE(tree.GetNextSibling(top), CSymbolRecordTree::npos);
    QCOMPARE(tree[top].GetKindNumber(), 0);
    QCOMPARE(tree[top].m_start, CTextPoint(0, 0));
    QCOMPARE(tree[top].m_end, ParserTest::EndOf(text));
    int elements = 0;
    for (int child = tree.GetFirstChild(top); child != CSymbolRecordTree::npos;
         child = tree.GetNextSibling(child))
        ++elements;
    // Only siblings on the first level are counted, so the tags and names inside the two p
    // elements do not add to the sum.
    QCOMPARE(elements, 2);
}

// The caret is given as a marker in the text plus an offset in characters, where a negative one
// lies before the marker. The symbols are listed outermost first.
void TestHtmlSymbols::around_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("symbols");
    const QString page = QStringLiteral(
        "<body>\n<div data-role='page' class=\"a b\">\n<p>text</p>\n</div>\n</body>");
    QTest::newRow("in the text of an element") << page << "text" << 2 << "3 body,3 div,3 p";
    // A caret right before an attribute's first character is not yet in the attribute, unlike one
    // at the start of a tag name, which the later rows count as in the name.
    QTest::newRow("before an attribute name") << page << "class=" << 0 << "3 body,3 div,6 div";
    // This caret is also the end of the tag name, column 4 of its line, so the name is still
    // around it.
    QTest::newRow("blank after the tag name")
        << page << "data-role" << -1 << "3 body,3 div,6 div,7 div";
    QTest::newRow("in an attribute name")
        << page << "data-role" << 3 << "3 body,3 div,6 div,9 data-role";
    QTest::newRow("in an attribute value")
        << page << "page'" << 2 << "3 body,3 div,6 div,9 data-role,11 page";
    QTest::newRow("at the tag name's start")
        << page << "div data" << 0 << "3 body,3 div,6 div,7 div";
    QTest::newRow("at the tag name's end") << page << "div data" << 3 << "3 body,3 div,6 div,7 div";
    QTest::newRow("between the elements") << page << "</div>" << -1 << "3 body,3 div";
    // Offset 6 is the length of the marker, which puts the caret at the very end of the text. The
    // open tag still holds it there, but the finished attribute does not.
    QTest::newRow("tag the text ends in") << "<p>\n<div data-role='page' "
                                          << "page' " << 6 << "1 p,5 div";
    // The quote is never closed, so the value runs to the text's end and a caret there is still in
    // it.
    QTest::newRow("in the value of a tag the text ends in")
        << "<div data-rel='dia"
        << "dia" << 3 << "5 div,9 data-rel,11 dia";
    QTest::newRow("before the first tag") << "  <p>"
                                          << "<p>" << -1 << "";
    QTest::newRow("in the text of an element left open") << "<div><p>ab</div>"
                                                         << "b" << 0 << "3 div,1 p";
}

void TestHtmlSymbols::around()
{
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(int, offset);
    QFETCH(QString, symbols);
    auto page = Page(text);
    const CTextPoint pos = PointOf(text, marker, 1, offset);
    QCOMPARE(Around(*page, pos), symbols);
    // The same chain as the tree's records give below the document's.
    const std::shared_ptr<const CSymbolRecordTree> tree
        = page->GetLanguageRanges()->GetSharedSymbolTree(L"HTML");
    QVERIFY(tree);
    QStringList chain;
    for (int at : SymbolChainAt(*tree, pos)) {
        // SymbolChainAt() can include the document's record, which GetSymbolsAt() leaves out, so
        // it is skipped before the two chains are compared.
        if (at != tree->GetFirstChild(tree->Root()))
            chain << QStringLiteral("%1 %2")
                         .arg((*tree)[at].GetKindNumber())
                         .arg(QString::fromStdWString((*tree)[at].m_sName));
    }
    QCOMPARE(chain.join(QLatin1Char(',')), symbols);
}

void TestHtmlSymbols::recordsHoldRanges()
{
    // The records around a position carry the ranges of the tree's records.
    const QString text = QStringLiteral("<div id='a'>x</div>");
    auto page = Page(text);
    std::vector<SEnclosingSymbol> list;
    page->GetLanguageRanges()->GetSymbolsAt(list, L"HTML", PointOf(text, "a'"));
    // The caret is at column 9, inside the value: element, start tag, attribute and value are
    // around it, and the tag name, which ended at 4, is not.
    QCOMPARE(int(list.size()), 4);
    QCOMPARE(list.back().GetKindNumber(), int(STN_TAG_ATTR_VALUE));
    QCOMPARE(list.back().GetStart(), CTextPoint(8, 0));
    QCOMPARE(list.back().GetEnd(), CTextPoint(11, 0));
    QCOMPARE(list.front().GetStart(), CTextPoint(0, 0));
    QCOMPARE(list.front().GetEnd(), CTextPoint(19, 0));
}

void TestHtmlSymbols::oneTreePerPass()
{
    const QString text = QStringLiteral("<div>\n<p>a</p>\n</div>");
    auto page = Page(text);
    ILanguageRanges *ranges = page->GetLanguageRanges();
    const std::shared_ptr<const CSymbolRecordTree> first = ranges->GetSharedSymbolTree(L"HTML");
    QVERIFY(first);
    std::vector<SEnclosingSymbol> list;
    ranges->GetSymbolsAt(list, L"HTML", PointOf(text, "a"));
    // Asking for the records around a position must not rebuild the tree: the same pointer comes
    // back after it.
    QCOMPARE(ranges->GetSharedSymbolTree(L"HTML").get(), first.get());
    // A copy shares the pass's records.
    CSymbolRecordTree copy;
    QVERIFY(ranges->GetSymbolTree(L"HTML", copy));
    // The cast picks the const operator[], as first uses, and equal addresses show that the record
    // itself was not duplicated.
    QCOMPARE(&static_cast<const CSymbolRecordTree &>(copy)[1], &(*first)[1]);

    // After an edit the next pass makes a new tree; the one held stays as it was.
    const QString edited = QStringLiteral("<div>\n<p>a</p><b>c</b>\n</div>");
    page->SetSourceText(edited.toStdWString());
    page->Parse(1);
    const std::shared_ptr<const CSymbolRecordTree> second = ranges->GetSharedSymbolTree(L"HTML");
    QVERIFY(second);
    QVERIFY(second.get() != first.get());
    QVERIFY(Records(*second).contains(QStringLiteral("3 b 1:8-1:16")));
    // The blanks around the b make it match a record's name only, not a letter within another one.
    QVERIFY(!Records(*first).contains(QStringLiteral(" b ")));
    QCOMPARE(Around(*page, PointOf(edited, "c")), QStringLiteral("3 div,3 b"));
}

void TestHtmlSymbols::badInput_data()
{
    QTest::addColumn<QString>("text");
    const QString longLine
        = QStringLiteral("<p class='") + QString(50000, QLatin1Char('x')) + QStringLiteral("'>");
    // The second line is a tag with one 50,000-character attribute name and no end, so both a long
    // value and a long name are read.
    QTest::newRow("50,000-character line")
        << longLine + QStringLiteral("\n<b ") + QString(50000, QLatin1Char('y'));
    QTest::newRow("unclosed tags") << "<div><p><span a='b' <i c=";
    QTest::newRow("unclosed quote") << "<a href=\"x>\n<b>";
    QTest::newRow("empty") << "";
    QTest::newRow("only <") << "<";
}

void TestHtmlSymbols::badInput()
{
    // Carets at the text's start and end, past a line's end and past the last line give
    // records (or none) and no crash.
    QFETCH(QString, text);
    auto page = Page(text);
    CSymbolRecordTree tree;
    // Only the empty text may come back without a tree; the lookups below are still made on it.
    QVERIFY(page->GetLanguageRanges()->GetSymbolTree(L"HTML", tree) || text.isEmpty());
    const CTextPoint end = ParserTest::EndOf(text);
    for (const CTextPoint &pos : {CTextPoint(0, 0),
                                  end,
                                  CTextPoint(end.x + 5, end.y),
                                  CTextPoint(3, end.y + 4),
                                  CTextPoint(60000, 0),
                                  CTextPoint(-1, -1)}) {
        std::vector<SEnclosingSymbol> list;
        page->GetLanguageRanges()->GetSymbolsAt(list, L"HTML", pos);
        // Kind 0 is the document's record, which must not appear in the list even for positions
        // outside the text.
        for (const SEnclosingSymbol &symbol : list)
            QVERIFY(symbol.GetKindNumber() > 0);
    }
    if (text.startsWith(QLatin1String("<p class"))) {
        std::vector<SEnclosingSymbol> list;
        // Column 30000 lies within the x's, which fill columns 10 to 50009, so the same four
        // levels are around it as in a short tag.
        page->GetLanguageRanges()->GetSymbolsAt(list, L"HTML", CTextPoint(30000, 0));
        QCOMPARE(int(list.size()), 4);
        QCOMPARE(list.back().GetKindNumber(), int(STN_TAG_ATTR_VALUE));
    }
}

QTEST_GUILESS_MAIN(TestHtmlSymbols)

#include "tst_htmlsymbols.moc"
