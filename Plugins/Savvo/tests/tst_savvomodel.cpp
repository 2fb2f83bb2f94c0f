// The Savvo tag model on the document parse driver: the symbol, block and scope trees and
// the code area of each sort of tag, the passes that keep the model, and the pair the
// highlight handler answers around a position.

#include "SavvoHighlightHandler.h"
#include "SavvoRegions.h"
#include "SavvoSemanticParser.h"
#include "SavvoStatesSystem.h"

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"

#include <boost/make_shared.hpp>

#include <QtTest>

using namespace TE::SyntaxParser;
using namespace TE::Savvo;
using TE::Base::CTextPoint;

// Lets a CTextPoint be a column of the pairAtPosition table and come back through QFETCH. The
// macro has to stand outside every namespace.
Q_DECLARE_METATYPE(TE::Base::CTextPoint)

namespace {

// One set for the whole program, built on the first call. KindName() tells kinds apart by address,
// so the lexer, the semantic parser and KindName() must all draw their regions from this same set.
CSavvoRegionSet &Regions()
{
    static CSavvoRegionSet regions;
    return regions;
}

QString Point(const CTextPoint &p)
{
    // Column first, then line, both from zero: CTextPoint(0, 1) is the start of the second line
    // and prints as "0,1".
    return QStringLiteral("%1,%2").arg(p.x).arg(p.y);
}

// A driver with the web languages and Savvo, and the semantic parser among its handlers.
struct SModel
{
    SModel()
        : parser(boost::make_shared<CSavvoSemanticParser>(Regions()))
    {
        InstallWebLanguages(driver);
        driver.SetStatesSystem(new CSavvoStatesSystem(Regions(), nullptr));
        driver.AddRegionHandler(parser.get());
        // Connected before any text is set, so the first parse is counted too. The slot holds
        // this, so an SModel must stay where it was built and not be copied or moved.
        parser->sigChanged.connect([this](ISemanticParserBase *) { ++changes; });
    }
    // The driver was given a bare pointer. Members go in reverse order, the parser before the
    // driver, so the handler has to be taken out here while both still exist.
    ~SModel() { driver.RemoveRegionHandler(parser.get()); }

    CParseDriver driver;
    boost::shared_ptr<CSavvoSemanticParser> parser;
    int changes = 0;
};

// Short names for the kinds the tables expect. A null kind, as the root of the symbol tree has,
// gives "-"; a kind not listed gives its full name, so a surprise can be read in the failure
// message.
QString KindName(const ISynRegion *kind)
{
    const CSavvoRegionSet &r = Regions();
    if (!kind)
        return QStringLiteral("-");
    if (kind == r.Main(EMain::Extra17))
        return QStringLiteral("Tag");
    if (kind == r.Main(EMain::Extra18))
        return QStringLiteral("Open");
    if (kind == r.Func(EFunc::FunctionName))
        return QStringLiteral("Function");
    if (kind == r.Func(EFunc::ParamName))
        return QStringLiteral("Param");
    if (kind == r.Func(EFunc::ParamValue))
        return QStringLiteral("Value");
    if (kind == r.Var(EVar::VarName))
        return QStringLiteral("Var");
    if (kind == r.Main(EMain::ModifierName))
        return QStringLiteral("Modifier");
    return QString::fromStdWString(kind->GetFullName());
}

// The symbol tree in pre-order: "name:kind(children)".
QString Symbols(const CSavvoSymbolTree &tree, int node = 0)
{
    const SSavvoSymbol &symbol = tree[node];
    QString out = QString::fromStdWString(symbol.name) + QLatin1Char(':') + KindName(symbol.kind);
    QStringList children;
    for (int child = tree.GetFirstChild(node); child != CSavvoSymbolTree::npos; child = tree.GetNextSibling(child))
        children << Symbols(tree, child);
    // A leaf gets no parentheses: a tag with just its function prints as "bar:Tag(bar:Function)".
    if (!children.isEmpty())
        out += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    return out;
}

// The block tree in pre-order: "[opener..closer]" or "?[...]" for an unpaired block.
QString Blocks(const CSavvoBlockTree &tree, int node = 0)
{
    QStringList children;
    for (int child = tree.GetFirstChild(node); child != CSavvoBlockTree::npos; child = tree.GetNextSibling(child))
        children << Blocks(tree, child);
    // Node 0 is the root and no block itself, so just its children are printed; a text without
    // blocks gives an empty string.
    if (node == 0)
        return children.join(QLatin1Char(' '));
    const SSavvoBlock &block = tree[node];
    // Start and end of the opener, a bar, start and end of the closer: "{$x}" would give
    // "0,0-1,0|3,0-4,0". The first arg() fills %1, the one with four strings then fills %2 to %5.
    QString out = QStringLiteral("%1%2-%3|%4-%5")
                      .arg(block.paired ? QString() : QStringLiteral("?"))
                      .arg(Point(block.openerStart), Point(block.openerEnd), Point(block.closerStart),
                           Point(block.closerEnd));
    if (!children.isEmpty())
        out += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    return out;
}

// Lists the direct children of the root as the name and where it starts, such as "if@4,0"; deeper
// scopes would not show.
QString Scopes(const CSavvoScopeTree &tree)
{
    QStringList out;
    for (int child = tree.GetFirstChild(0); child != CSavvoScopeTree::npos; child = tree.GetNextSibling(child))
        out << QString::fromStdWString(tree[child].name) + QLatin1Char('@') + Point(tree[child].nameStart);
    return out.join(QLatin1Char(' '));
}

// A range that was not closed gets "..." after its end, so a tag running to the end of the text
// differs from one that happens to close there.
QString Areas(const CCodeArea &area)
{
    QStringList out;
    for (const CCodeArea::SRange &range : area.m_aRanges)
        out << Point(range.m_ptStart) + QLatin1Char('-') + Point(range.m_ptEnd) + (range.m_nClosed ? QString() : QStringLiteral("..."));
    return out.join(QLatin1Char(' '));
}

QString Ranges(const std::vector<SGRRange> &ranges)
{
    QStringList out;
    for (const SGRRange &range : ranges)
        out << Point(range.start) + QLatin1Char('-') + Point(range.end);
    return out.join(QLatin1Char(' '));
}

} // namespace

// Each test builds its own SModel for each row, so nothing but the region set is carried from one
// row to the next.
class TestSavvoModel : public QObject
{
    Q_OBJECT

private slots:
    void model_data();
    void model();
    void typingKeepsModel_data();
    void typingKeepsModel();
    void pairAtPosition_data();
    void pairAtPosition();
    void deepNesting();
};

void TestSavvoModel::model_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<QString>("scopes");
    QTest::addColumn<QString>("areas");
    // The twelve characters put "}" at column 11, and the area 0 to 12 takes in both braces. The
    // modifier is a sibling of the variable it is applied to, both below the value.
    QTest::newRow("function, parameter, variable, modifier")
        << "{foo a=$x|m}"
        << "SAVVO:-(foo:Tag(foo:Function a:Param(ParamValue:Value(x:Var m:Modifier))))"
        << "0,0-1,0|11,0-12,0" << "foo@1,0" << "0,0-12,0";
    // Positions count the HTML around the tag, hence the start at 3. A condition has no parameter
    // name, so its value hangs directly below the tag.
    QTest::newRow("condition") << "<p>{if $x}</p>"
                               << "SAVVO:-(if:Tag(if:Function ParamValue:Value(x:Var)))"
                               << "3,0-4,0|9,0-10,0" << "if@4,0" << "3,0-10,0";
    // With no opener to point at, the block keeps 0,0-0,0 for it. No tag was begun, so there is
    // neither a scope nor an area.
    QTest::newRow("stray closer") << "}" << "SAVVO:-" << "?0,0-0,0|0,0-1,0" << "" << "";
    QTest::newRow("parenthesis left open in a tag")
        << "{foo ( }" << "SAVVO:-(foo:Tag(foo:Function))" << "0,0-1,0|7,0-8,0(?5,0-6,0|0,0-0,0)" << "foo@1,0"
        << "0,0-8,0";
    // Unlike the stray "}", a ")" without a partner has its own range, 5 to 6, as the opener as
    // well as the closer.
    QTest::newRow("closing parenthesis meets the brace")
        << "{foo ) }" << "SAVVO:-(foo:Tag(foo:Function))" << "0,0-1,0|7,0-8,0(?5,0-6,0|5,0-6,0)" << "foo@1,0"
        << "0,0-8,0";
    // The literals and the ">" leave no symbols: bar's value is empty and the condition holds just
    // the variable.
    QTest::newRow("pending text before the closer")
        << "{foo bar=1}{if $a > 5}"
        << "SAVVO:-(foo:Tag(foo:Function bar:Param(ParamValue:Value)) if:Tag(if:Function ParamValue:Value(a:Var)))"
        << "0,0-1,0|10,0-11,0 11,0-12,0|21,0-22,0" << "foo@1,0 if@12,0" << "0,0-11,0 11,0-22,0";
    // Blocks pair braces, not tags: "{if}" and "{/if}" are two siblings with a pair each, and bar
    // is not nested in either.
    QTest::newRow("closing tag ends its tag")
        << "{if $a}x{/if}{bar}"
        << "SAVVO:-(if:Tag(if:Function ParamValue:Value(a:Var)) /if:Tag(/if:Function) bar:Tag(bar:Function))"
        << "0,0-1,0|6,0-7,0 8,0-9,0|12,0-13,0 13,0-14,0|17,0-18,0" << "if@1,0 /if@9,0 bar@14,0"
        << "0,0-7,0 8,0-13,0 13,0-18,0";
    QTest::newRow("unclosed tag") << "{foo a=1" << "SAVVO:-(foo:Tag(foo:Function a:Param(ParamValue:Value)))"
                                  << "?0,0-1,0|0,0-0,0" << "foo@1,0" << "0,0-8,0...";
    // A "{" followed by a blank begins no tag.
    QTest::newRow("no tag") << "<p>plain { text</p>" << "SAVVO:-" << "" << "" << "";
    // A tag that starts with a variable is an Open symbol named "{" and makes no scope. The method
    // name leaves no symbol, and its argument x stands beside u, not below it.
    QTest::newRow("two lines, method call")
        << "{$u->m(\n$x)}"
        << "SAVVO:-({:Open(u:Var x:Var))" << "0,0-1,0|3,1-4,1(6,0-7,0|2,1-3,1)" << "" << "0,0-4,1";
}

void TestSavvoModel::model()
{
    QFETCH(QString, text);
    QFETCH(QString, symbols);
    QFETCH(QString, blocks);
    QFETCH(QString, scopes);
    QFETCH(QString, areas);
    SModel model;
    // The trees are read right after this call, so the parse has to be finished when it returns.
    model.driver.SetText(text.toStdWString());
    QCOMPARE(Symbols(model.parser->GetSavvoSymbolTree()), symbols);
    QCOMPARE(Blocks(*model.parser->GetBlockTree()), blocks);
    QCOMPARE(Scopes(model.parser->GetScopeTree()), scopes);
    QCOMPARE(Areas(model.parser->GetTagArea()), areas);
    QVERIFY(model.changes > 0);
    // The layer's records mirror the tree.
    QCOMPARE(model.parser->GetSymbolTree()->Size(), model.parser->GetSavvoSymbolTree().Size());
}

void TestSavvoModel::typingKeepsModel_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QString>("area");
    const QString kept = QStringLiteral("SAVVO:-(foo:Tag(foo:Function a:Param(ParamValue:Value(x:Var))))");
    // A kept model still ends the tag where it ended before the typing.
    QTest::newRow("blank") << " " << kept << "3,0-13,0";
    QTest::newRow("tab") << "\t" << kept << "3,0-13,0";
    QTest::newRow("bar") << "|" << kept << "3,0-13,0";
    QTest::newRow("dot") << "." << kept << "3,0-13,0";
    // A letter changes the variable's name, so the model is built anew and the area's end moves
    // from 13 to 14.
    QTest::newRow("letter") << "x" << "SAVVO:-(foo:Tag(foo:Function a:Param(ParamValue:Value(xx:Var))))"
                            << "3,0-14,0";
    // Pasting two characters gives the same symbols, but the area follows the text, from 13 to 15;
    // compare the single blank, which leaves it at 13.
    QTest::newRow("two blanks pasted") << "  " << kept << "3,0-15,0";
}

void TestSavvoModel::typingKeepsModel()
{
    QFETCH(QString, typed);
    QFETCH(QString, symbols);
    QFETCH(QString, area);
    SModel model;
    model.driver.SetText(L"<p>{foo a=$x}</p>");
    QCOMPARE(Areas(model.parser->GetTagArea()), QStringLiteral("3,0-13,0"));
    // Taken after the first parse, so the next check sees just what the typing caused: exactly one
    // signal, also when the model is kept.
    const int changes = model.changes;
    // Typed right after "$x".
    model.driver.Replace(CTextPoint(12, 0), CTextPoint(12, 0), typed.toStdWString());
    QCOMPARE(model.changes, changes + 1);
    QCOMPARE(Symbols(model.parser->GetSavvoSymbolTree()), symbols);
    QCOMPARE(Areas(model.parser->GetTagArea()), area);
}

void TestSavvoModel::pairAtPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("pos");
    QTest::addColumn<QString>("ranges");
    // The braces lie at 2-3 and 5-6. A position belongs to the pair from the opener's end to the
    // closer's start, both included: 3 and 5 match, 2 and 6 do not.
    QTest::newRow("on the opener's start") << "a {$x} b" << CTextPoint(2, 0) << "";
    QTest::newRow("just after the opener") << "a {$x} b" << CTextPoint(3, 0) << "2,0-3,0 5,0-6,0";
    QTest::newRow("just before the closer") << "a {$x} b" << CTextPoint(5, 0) << "2,0-3,0 5,0-6,0";
    QTest::newRow("after the closer") << "a {$x} b" << CTextPoint(6, 0) << "";
    QTest::newRow("innermost pair wins") << "{f a=$b->m($c)}" << CTextPoint(11, 0) << "10,0-11,0 13,0-14,0";
    QTest::newRow("outer pair outside the inner one") << "{f a=$b->m($c)}" << CTextPoint(4, 0) << "0,0-1,0 14,0-15,0";
    // Position 6 is just behind the "(", whose block has no closer, so the search goes on to the
    // tag's own pair.
    QTest::newRow("unpaired inner block is crossed") << "{foo ( }" << CTextPoint(6, 0) << "0,0-1,0 7,0-8,0";
    QTest::newRow("unpaired tag") << "{foo" << CTextPoint(3, 0) << "";
    QTest::newRow("across lines") << "{foo\na=1}" << CTextPoint(0, 1) << "0,0-1,0 3,1-4,1";
}

void TestSavvoModel::pairAtPosition()
{
    QFETCH(QString, text);
    QFETCH(CTextPoint, pos);
    QFETCH(QString, ranges);
    SModel model;
    model.driver.SetText(text.toStdWString());
    CSavvoHighlightHandler handler(model.parser);
    QCOMPARE(Ranges(handler.GetHighlights(pos)), ranges);
}

void TestSavvoModel::deepNesting()
{
    // Ten thousand parentheses in one tag: every one an unpaired block inside the tag's
    // pair, which the closer still finds.
    const QString text = QStringLiteral("{f ") + QString(10000, QLatin1Char('(')) + QStringLiteral("}");
    SModel model;
    model.driver.SetText(text.toStdWString());
    const CSavvoBlockTree &tree = *model.parser->GetBlockTree();
    // The root, the tag and ten thousand parentheses.
    QCOMPARE(tree.Size(), 10002);
    const int tag = tree.GetFirstChild(0);
    QVERIFY(tree[tag].paired);
    CSavvoHighlightHandler handler(model.parser);
    // The parentheses fill columns 3 to 10002, which puts "}" at 10003. From column 5000 the
    // unpaired blocks are passed over until the tag's pair is reached.
    QCOMPARE(Ranges(handler.GetHighlights(CTextPoint(5000, 0))), QStringLiteral("0,0-1,0 10003,0-10004,0"));
}

QTEST_GUILESS_MAIN(TestSavvoModel)
#include "tst_savvomodel.moc"
