// A PHP document's own symbol tree: declarations with the ranges of their bodies,
// members under their class, and the classes and functions around a position as the
// language keeper lists them.

#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/DocStructure.h"
#include "Outside/Parser/GRDocument.h"
#include "ParserTestText.h"
#include "Outside/Parser/PhpSymbolTree.h"
#include "Outside/Parser/StatesRegistry.h"

#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

boost::shared_ptr<CGRDocument> Parsed(const QString &text)
{
    return ParserTest::ParsedDocument(text);
}

CTextPoint At(const QString &text, const QString &marker, int offset = 0)
{
    const int at = text.indexOf(marker) + offset;
    const int line = text.left(at).count(QLatin1Char('\n'));
    // The search starts one character before the position, so a marker that itself begins with a
    // line break still belongs to the line it ends. Position 0 is handled apart because
    // lastIndexOf takes -1 as "from the end". With no earlier line break lastIndexOf gives -1, and
    // the + 1 makes that 0.
    const int lineStart = at > 0 ? text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1 : 0;
    return CTextPoint(at - lineStart, line);
}

// The end point is exclusive: the character at to is not part of the result.
QString Slice(const QString &text, const CTextPoint &from, const CTextPoint &to)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    auto offset = [&](const CTextPoint &p) {
        int at = 0;
        // The + 1 stands for the line break that split() removed. The second condition keeps a
        // point below the last line from reading past the list; mid() then clips the result to the
        // text.
        for (int i = 0; i < p.y && i < lines.size(); ++i)
            at += lines[i].size() + 1;
        return at + p.x;
    };
    return text.mid(offset(from), offset(to) - offset(from));
}

// The declarations of the tree in pre-order (its variables and parameters are left
// out): depth dots, the name, and "{}" when the range runs from the name to a closing
// brace.
QString Outline(const QString &text, const CSymbolRecordTree &tree)
{
    QStringList out;
    // Indexed by node number, so the depth of a parent can be looked up directly.
    std::vector<int> depth(size_t(tree.Size()), 0);
    for (int i = tree.Next(tree.Root()); i != CSymbolRecordTree::npos; i = tree.Next(i)) {
        const int parent = tree.GetParent(i);
        // Works because pre-order reaches a parent before its children. The depth is stored before
        // variables and parameters are skipped, so a declaration below a skipped node would still
        // find its parent's depth.
        depth[size_t(i)] = parent == tree.Root() ? 0 : depth[size_t(parent)] + 1;
        const SHtmlSymbolRecord &record = tree[i];
        if (record.m_nNodeKind == SymbolNodeVariable || record.m_nNodeKind == SymbolNodeParameter)
            continue;
        const QString range = Slice(text, record.m_start, record.m_end);
        out << QString(depth[size_t(i)], QLatin1Char('.')) + QString::fromStdWString(record.m_sName)
                   + (range.endsWith(QLatin1Char('}')) ? QStringLiteral("{}") : QString());
    }
    return out.join(QLatin1Char(' '));
}

// Keeps the order of the list, so the expected strings also check that the outer symbol comes
// before the inner one, as in "N\A m".
QString Names(const std::vector<SEnclosingSymbol> &symbols)
{
    QStringList out;
    for (const SEnclosingSymbol &symbol : symbols)
        out << QString::fromStdWString(symbol.m_sName);
    return out.join(QLatin1Char(' '));
}

} // namespace

// Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once for each row
// added there; the slots without such a partner run once.
class TestPhpSymbols : public QObject
{
    Q_OBJECT

private slots:
    void tree_data();
    void tree();
    void enclosing_data();
    void enclosing();
    void kindsAndDetails();
    void followsEdits();
    void noPhpNoTree();
};

void TestPhpSymbols::tree_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("outline");
    QTest::newRow("class with members") << "<?php class A { const K = 1; function m() { } }"
                                        << "A{} .K .m{}";
    QTest::newRow("abstract method has no body")
        << "<?php abstract class A { abstract function a(); function b() { } }" << "A{} .a .b{}";
    QTest::newRow("interface methods") << "<?php interface I { function a(); function b(); }" << "I{} .a .b";
    // The method without a body must not take the brace of class C as its own: a stays unmarked,
    // and C is a sibling of I.
    QTest::newRow("bodiless method before a class")
        << "<?php interface I { function a(); } class C { function b() {} }" << "I{} .a C{} .b{}";
    // If the quoted brace counted, it would close a, the next one would close A, and b would come
    // out without its dot.
    QTest::newRow("brace in a string") << "<?php class A { function a() { $s = \"}\"; } function b() {} }"
                                       << "A{} .a{} .b{}";
    QTest::newRow("brace in a comment") << "<?php class A { function a() { /* } */ } function b() {} }"
                                        << "A{} .a{} .b{}";
    // A semicolon ends a declaration without a body, but not one inside a quoted default value: f
    // must still get its braces.
    QTest::newRow("default value with a semicolon")
        << "<?php function f($a = ';') { } function g() {}" << "f{} g{}";
    QTest::newRow("return type") << "<?php function f(): ?int { return 1; }" << "f{}";
    // A namespace has no entry of its own and adds no depth. Its name becomes a prefix of the
    // class name, and the unnamed namespace adds none.
    QTest::newRow("namespaces") << "<?php namespace A { class B {} } namespace { class C {} }" << "A\\B{} C{}";
    QTest::newRow("enum") << "<?php enum Suit: string { case H = 'h'; const W = self::H; }" << "Suit{} .H .W";
    QTest::newRow("conditional function") << "<?php if (!function_exists('f')) { function f() {} }" << "f{}";
    QTest::newRow("function inside a function") << "<?php function f() { function g() {} }" << "f{} .g{}";
    // Neither the anonymous class nor its method m is expected in the outline; f after it stays at
    // the top level.
    QTest::newRow("anonymous class") << "<?php $x = new class { function m() {} }; function f() {}" << "f{}";
    QTest::newRow("closure in a method")
        << "<?php class A { function a() { $f = function () { }; } function b() {} }" << "A{} .a{} .b{}";
    QTest::newRow("after HTML") << "<p>{</p><?php class A {} ?><p>}</p>" << "A{}";
    // Ranges still open at the end of the text do not end in "}", so both names come without the
    // mark but keep their nesting.
    QTest::newRow("unclosed class") << "<?php class A { function m() {" << "A .m";
    // A constant made by define() is listed under the text of its first argument, next to those
    // made by const.
    QTest::newRow("top-level constants") << "<?php const X = 1, Y = 2; define('Z', 3);" << "X Y Z";
}

void TestPhpSymbols::tree()
{
    QFETCH(QString, text);
    QFETCH(QString, outline);
    auto document = Parsed(text);
    CSymbolRecordTree tree;
    QVERIFY(document->GetLanguageRanges()->GetSymbolTree(L"PHP", tree));
    QCOMPARE(Outline(text, tree), outline);
}

void TestPhpSymbols::enclosing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("names");
    const QString code = QStringLiteral("<?php\nnamespace N;\nclass A {\n  const K = 1;\n  function m($p) {\n"
                                        "    $x = 1;\n  }\n  function n() { $y = 2; }\n}\nfunction f() { $z; }\n$top;\n");
    QTest::newRow("in a method") << code << "$x" << "N\\A m";
    QTest::newRow("in the other method") << code << "$y" << "N\\A n";
    QTest::newRow("in a parameter list") << code << "$p" << "N\\A m";
    QTest::newRow("in the class, between members") << code << "const" << "N\\A";
    QTest::newRow("in a function") << code << "$z" << "N\\f";
    // The namespace statement is still in force here, yet a namespace is not listed as an
    // enclosing symbol.
    QTest::newRow("at the top") << code << "$top" << "";
    // A body's symbol holds neither its name's first character nor the place after "}".
    QTest::newRow("at the class name's start") << code << "A {" << "";
    QTest::newRow("at the class name's end") << code << " {\n  const" << "N\\A";
    QTest::newRow("after the class") << code << "\nfunction f" << "";
    // A character beyond U+FFFF before them counts two columns, as the caret's do.
    const QString emoji = QString::fromUtf8("\U0001F600");
    // Both %1 are replaced, so two characters take four UTF-16 units and the class name starts at
    // column 23. If they counted one column each, the name would be placed at 21 and the row for
    // the name's start would wrongly find A.
    const QString wide = QStringLiteral("<?php /* %1%1 */ class A { function m() { $x; } }").arg(emoji);
    QTest::newRow("name's start after characters beyond U+FFFF") << wide << "A {" << "";
    QTest::newRow("name's end after characters beyond U+FFFF") << wide << " { function" << "A";
    QTest::newRow("in a method after characters beyond U+FFFF") << wide << "$x" << "A m";
    QTest::newRow("after a string brace") << "<?php class A { function a() { '}'; } function b() { $q; } }"
                                          << "$q" << "A b";
}

void TestPhpSymbols::enclosing()
{
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(QString, names);
    auto document = Parsed(text);
    std::vector<SEnclosingSymbol> list;
    document->GetLanguageRanges()->GetSymbolsAt(list, L"PHP", At(text, marker));
    QCOMPARE(Names(list), names);
}

// Checks the record fields that the outline does not show: kinds, bases, parameters, return type
// and exact positions.
void TestPhpSymbols::kindsAndDetails()
{
    const QString text = QStringLiteral("<?php\nclass B extends A implements I {\n"
                                        "  public static function make(int $a, $b = 2): self { }\n}\n");
    auto document = Parsed(text);
    CSymbolRecordTree tree;
    QVERIFY(document->GetLanguageKeeper()->GetSymbolTree(L"PHP", tree));
    IStatesRegistry &registry = CStatesRegistry::Get();
    const int cls = tree.GetFirstChild(tree.Root());
    QVERIFY(cls != CSymbolRecordTree::npos);
    QCOMPARE(tree[cls].m_pKind, registry.GetPhpKind(IStatesRegistry::ClassName));
    // The extended class and the implemented interface share one list, in the order of the source.
    QCOMPARE(tree[cls].m_info.GetBases(), (std::vector<std::wstring>{L"A", L"I"}));
    QCOMPARE(tree[cls].m_start, At(text, "B extends"));
    QCOMPARE(tree[cls].m_end, At(text, "}\n}", 3));
    const int method = tree.GetFirstChild(cls);
    QCOMPARE(tree[method].m_sName, std::wstring(L"make"));
    QCOMPARE(tree[method].m_pKind, registry.GetPhpKind(IStatesRegistry::FunctionName));
    QCOMPARE(tree[method].m_info.GetParameters().size(), size_t(2));
    QCOMPARE(tree[method].m_info.GetTypeName(), std::wstring(L"self"));
    // The position is that of the name, not of the modifiers or the function keyword before it.
    QCOMPARE(tree[method].m_info.GetPos(), At(text, "make"));
}

void TestPhpSymbols::followsEdits()
{
    // A renamed class shows in the tree after the next pass.
    const QString before = QStringLiteral("<?php class Old { function m() {} }");
    auto document = Parsed(before);
    CSymbolRecordTree tree;
    QVERIFY(document->GetLanguageKeeper()->GetSymbolTree(L"PHP", tree));
    QCOMPARE(Outline(before, tree), QStringLiteral("Old{} .m{}"));
    const QString after = QStringLiteral("<?php class Renamed { function m() {} }");
    document->SetSourceText(after.toStdWString());
    document->Parse(1);
    // The same tree object is filled a second time, so the outline below also checks that nothing
    // of the first pass stays in it.
    QVERIFY(document->GetLanguageKeeper()->GetSymbolTree(L"PHP", tree));
    QCOMPARE(Outline(after, tree), QStringLiteral("Renamed{} .m{}"));
}

void TestPhpSymbols::noPhpNoTree()
{
    auto document = Parsed(QStringLiteral("<p>class A {}</p>"));
    CSymbolRecordTree tree;
    QVERIFY(!document->GetLanguageKeeper()->GetSymbolTree(L"PHP", tree));
    QVERIFY(tree.IsEmpty());
    // Column 5 lies within the word "class", which is plain HTML text here and opens no symbol.
    QVERIFY(document->GetLanguageKeeper()->GetEnclosingSymbols(L"PHP", CTextPoint(5, 0)).empty());
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestPhpSymbols)
#include "tst_phpsymbols.moc"
