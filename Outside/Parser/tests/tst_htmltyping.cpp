// The HTML records of a page typed into through the editor, pass after pass, against
// those of a fresh document of the same text: the tag tree, the semantic tree and the
// symbol records, whole, and the records around the caret. The edits put tags, quotes,
// attributes, comments, script and line feeds at random places, one or several before
// a pass, so that what one pass read is what a fresh read of its text gives.

#include "App/tests/kit/PluginTestKit.h"

#include "Interface/IGRSemanticTree.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Outside/Parser/GRDocument.h"
#include "ParserTestText.h"

#include <QtTest>

#include <random>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

// Line before column, so that a failure message reads like an editor position.
QString Point(const CTextPoint &p)
{
    return QStringLiteral("%1:%2").arg(p.y).arg(p.x);
}

// Every node in pre-order: depth, kind, name and range, a line each.
template<typename Tree, typename Show> QStringList Nodes(const Tree &tree, Show show)
{
    // One walk serves three tree types; show only turns a node into text. Unlike a walk below a
    // document record, this one begins at the root's first descendant and so compares the top node
    // too.
    QStringList out;
    std::vector<int> depth(size_t(tree.Size()), 0);
    for (int i = tree.Next(tree.Root()); i != Tree::npos; i = tree.Next(i)) {
        const int parent = tree.GetParent(i);
        // The parent's entry is ready because pre-order visits it first. The depth in the text
        // makes two trees with equal nodes but different nesting compare unequal.
        depth[size_t(i)] = parent == tree.Root() ? 0 : depth[size_t(parent)] + 1;
        out << QString::number(depth[size_t(i)]) + QLatin1Char(' ') + show(tree[i]);
    }
    return out;
}

// The page's records as the language keeper and the structure keeper hand them out.
QStringList Records(IGRDocument &document)
{
    // The three trees go into one list in a fixed order, and the leading word tells which tree a
    // line came from. A tree that is not there adds no lines, so having it in one document and not
    // in the other shows up as a difference.
    QStringList out;
    CTagTree tags;
    if (document.GetStructureKeeper()->GetTagTree(L"HTML", tags))
        out << Nodes(tags, [](const STagNode &node) {
            return QStringLiteral("tag %1 %2 %3-%4")
                .arg(node.m_nKind)
                .arg(QString::fromStdWString(node.m_sName),
                     Point(node.m_ptStart),
                     Point(node.m_ptEnd));
        });
    if (const CSemanticTree *items = document.GetSemanticTree()->GetLanguageTree(L"HTML"))
        out << Nodes(*items, [](const SSemanticItem &item) {
            // The rank is part of the line, so an item with the right range but another rank
            // counts as a difference.
            return QStringLiteral("item %1 %2 %3-%4 %5")
                .arg(item.m_nKind)
                .arg(QString::fromStdWString(item.m_sName),
                     Point(item.m_ptStart),
                     Point(item.m_ptEnd))
                .arg(item.m_nRank);
        });
    // Holding the shared pointer keeps the tree alive while its nodes are written out.
    if (const std::shared_ptr<const CSymbolRecordTree> records
        = document.GetLanguageRanges()->GetSharedSymbolTree(L"HTML"))
        out << Nodes(*records, [](const SHtmlSymbolRecord &record) {
            return QStringLiteral("record %1 %2 %3-%4 %5")
                .arg(record.GetKindNumber())
                .arg(QString::fromStdWString(record.m_sName),
                     Point(record.m_start),
                     Point(record.m_end))
                .arg(record.m_nRangeType);
        });
    return out;
}

QString Around(IGRDocument &document, const CTextPoint &pos)
{
    std::vector<SEnclosingSymbol> list;
    document.GetLanguageRanges()->GetSymbolsAt(list, L"HTML", pos);
    QStringList out;
    // The ranges are included, so a record that kept its name but has a stale start or end is
    // caught.
    for (const SEnclosingSymbol &symbol : list)
        out << QStringLiteral("%1 %2 %3-%4")
                   .arg(symbol.GetKindNumber())
                   .arg(QString::fromStdWString(symbol.m_sName),
                        Point(symbol.m_start),
                        Point(symbol.m_end));
    return out.join(QLatin1Char(','));
}

// A few KB of page: nested elements with quoted and bare attributes, void elements, a
// comment, a style and a script.
QString MakePage()
{
    QString page = QStringLiteral("<!DOCTYPE html>\n<html>\n<head><title>t</title>\n"
                                  "<style>p { color: red; }</style>\n</head>\n<body>\n");
    // arg() replaces each %1 in the block with the same number, so block 4 has class r4, id p4,
    // link #x4 and name n4, and a record taken from a neighbouring block does not compare equal.
    for (int i = 0; i < 30; ++i)
        page += QStringLiteral("<div class=\"row r%1\" data-role='page' hidden>\n"
                               "  <p id=p%1>text <b>%1</b> <a href=\"#x%1\">link</a></p><br/>\n"
                               "  <input type=\"text\" name=\"n%1\"><!-- note %1 -->\n</div>\n")
                    .arg(i);
    // The '<b>' is script text and not markup; an edit that breaks the script tag can turn it into
    // a tag.
    return page + QStringLiteral("<script>var a = '<b>';</script>\n</body>\n</html>\n");
}

// Where the offset is in the text.
CTextPoint PointAt(const QString &text, int offset)
{
    return ParserTest::EndOf(text.left(offset));
}

} // namespace

class tst_HtmlTyping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void editsKeepRecordsFresh_data();
    void editsKeepRecordsFresh();

private:
    // Made once in initTestCase() and used by all rows; a row opens a document of its own in it.
    std::unique_ptr<CPluginTestKit> m_pKit;
};

void tst_HtmlTyping::initTestCase()
{
    m_pKit = std::make_unique<CPluginTestKit>();
}

void tst_HtmlTyping::cleanupTestCase()
{
    // Ends the kit within the test run instead of leaving it to the destruction of the test
    // object.
    m_pKit.reset();
}

void tst_HtmlTyping::editsKeepRecordsFresh_data()
{
    // The seed decides both the edits and the name of the opened file, so it has to differ from
    // row to row.
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("editsPerPass");
    // Passes with no question between: the next question reads on over all of them.
    QTest::addColumn<int>("passesPerQuestion");
    // A PHP page: its HTML between PHP blocks.
    QTest::addColumn<bool>("php");
    QTest::newRow("a pass after each edit") << 1u << 1 << 1 << false;
    QTest::newRow("a pass after each edit, other places") << 7u << 1 << 1 << false;
    QTest::newRow("several edits before a pass") << 3u << 4 << 1 << false;
    QTest::newRow("several passes before a question") << 5u << 1 << 3 << false;
    // Up to 3 edits in each of 120 passes, with a question after every second pass, so 60
    // comparisons over as many as six edits each.
    QTest::newRow("several edits and passes before a question") << 11u << 3 << 2 << false;
    QTest::newRow("PHP page") << 13u << 1 << 1 << true;
    QTest::newRow("PHP page, several edits and passes") << 17u << 2 << 2 << true;
}

// Keeps a plain string beside the editor's document and applies the same edits to both. After a
// number of passes it compares what the long-lived document gives with a document parsed from that
// string alone.
void tst_HtmlTyping::editsKeepRecordsFresh()
{
    QFETCH(uint, seed);
    QFETCH(int, editsPerPass);
    QFETCH(int, passesPerQuestion);
    QFETCH(bool, php);
    // Many pieces are halves, such as a lone quote, a comment start or an open script tag. One of
    // them can change how the text far behind it is read, and a later piece can change it back.
    static const QString pieces[] = {QStringLiteral("<div class=\"a\">"),
                                     QStringLiteral("</div>"),
                                     QStringLiteral("<p>"),
                                     QStringLiteral("</p>"),
                                     QStringLiteral("\""),
                                     QStringLiteral("'"),
                                     QStringLiteral(" id=x"),
                                     QStringLiteral(" title=\"t\""),
                                     QStringLiteral("="),
                                     QStringLiteral("\n"),
                                     QStringLiteral("\n\n"),
                                     QStringLiteral("<"),
                                     QStringLiteral(">"),
                                     QStringLiteral("/>"),
                                     QStringLiteral("<!-- "),
                                     QStringLiteral(" -->"),
                                     QStringLiteral("<script>"),
                                     QStringLiteral("</script>"),
                                     QStringLiteral("<br>"),
                                     QStringLiteral("x"),
                                     QStringLiteral(" "),
                                     QStringLiteral("<img src='i.png'\n alt=a>"),
                                     QStringLiteral("</b>"),
                                     QStringLiteral("<style>"),
                                     QStringLiteral("<?php echo 1; ?>"),
                                     QStringLiteral("<?php\n")};
    QString text = MakePage();
    // All 30 links get a PHP block in their text, so the HTML is split into many stretches.
    if (php)
        text.replace(QStringLiteral("link</a>"), QStringLiteral("<?php echo $link; ?></a>"));
    const QString suffix = php ? QStringLiteral("php") : QStringLiteral("html");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("typed%1.").arg(seed) + suffix, text);
    QVERIFY(document);
    const GRDocumentPtr parsed = m_pKit->Parsed(document);
    QVERIFY(parsed);
    // The first pass has to be over before the records are asked for.
    m_pKit->RunPendingPass(document);
    // The records asked before the first edit, as a page being worked on has them.
    QVERIFY(!Records(*parsed).isEmpty());

    // The sequence of mt19937 is fixed by the C++ standard, and plain remainders keep the draws
    // the same across libraries, so a failing row repeats with the same edits.
    std::mt19937 random(seed);
    QStringList done;
    for (int pass = 0; pass < 120; ++pass) {
        for (int edit = 0; edit < editsPerPass; ++edit) {
            // The + 1 lets an edit land at the very end and keeps the divisor above zero if the
            // text becomes empty.
            const int at = int(random() % uint(text.size() + 1));
            // About a third of the edits also remove 0 to 6 characters; the next line cuts that
            // off at the text's end.
            const int remove = random() % 3 == 0 ? int(random() % 7) : 0;
            const int removeEnd = std::min(at + remove, int(text.size()));
            const QString insert
                = random() % 4 == 0 ? QString() : pieces[random() % std::size(pieces)];
            // Nothing to insert and nothing to remove: no edit is sent and none is logged.
            if (insert.isEmpty() && removeEnd == at)
                continue;
            // Both points are worked out from the string as it was before this edit, so the string
            // may only be changed afterwards.
            m_pKit->Replace(document, PointAt(text, at), PointAt(text, removeEnd), insert);
            text.replace(at, removeEnd - at, insert);
            done << QStringLiteral("\"%1\" at %2 over %3").arg(insert).arg(at).arg(removeEnd - at);
        }
        // If the two texts had drifted apart, later differences in the records would say nothing
        // about the parser.
        QCOMPARE(m_pKit->Text(document), text);
        m_pKit->RunPendingPass(document);
        // With 3 passes per question the records are asked at pass 2, 5 and so on. 120 divides by
        // 1, 2 and 3, so the last pass is always checked.
        if ((pass + 1) % passesPerQuestion)
            continue;
        const CTextPoint caret = PointAt(text, int(random() % uint(text.size() + 1)));
        // Asked before the whole trees, so this lookup is the first question after the passes.
        const QString around = Around(*parsed, caret);
        const QStringList records = Records(*parsed);
        const auto fresh
            = ParserTest::ParsedDocument(text,
                                         L"fresh." + suffix.toStdWString(),
                                         php ? QStringLiteral("PHP") : QStringLiteral("HTML"));
        const QStringList expected = Records(*fresh);
        if (records != expected) {
            int first = 0;
            while (first < records.size() && first < expected.size()
                   && records[first] == expected[first])
                ++first;
            // value() gives an empty string past the end of the shorter list, so a missing or
            // extra record at the end can be shown as well. The logged edits give the way to the
            // failing text.
            QFAIL(qPrintable(
                QStringLiteral("after %1: record %2 is \"%3\", a fresh read gives \"%4\"")
                    .arg(done.join(QStringLiteral(", ")))
                    .arg(first)
                    .arg(records.value(first), expected.value(first))));
        }
        // Reached only when the trees agree, so a difference here lies in the lookup around the
        // caret.
        QCOMPARE(around, Around(*fresh, caret));
    }
    m_pKit->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_HtmlTyping)
#include "tst_htmltyping.moc"
