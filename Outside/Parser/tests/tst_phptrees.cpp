// The calls and code blocks of a parsed PHP document: call records with their argument
// ranges, the calls tree descended by position, the brace blocks with their kinds; what
// strings, comments and declarations hide; the calls of every PHP file of a real code
// base (a Debian package) against php's own tokenizer (the script php_calls.php beside
// this test); broken and deeply nested text.

#include "Interface/IGRPhpTrees.h"
#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/GRDocument.h"
#include "ParserTestText.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

#include <set>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

boost::shared_ptr<CGRDocument> Parsed(const QString &text)
{
    return ParserTest::ParsedDocument(text);
}

int Offset(const QString &text, const CTextPoint &p)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int at = 0;
    for (int i = 0; i < p.y && i < lines.size(); ++i)
        at += lines[i].size() + 1;
    return at + p.x;
}

QString Text(const QString &text, const SGRRange &range)
{
    return text.mid(Offset(text, range.start), Offset(text, range.end) - Offset(text, range.start));
}

// The point of the "|" marker, and the text without it.
CTextPoint Marker(QString &text)
{
    // The first bar in the text is taken as the marker, so a row's text must not hold another one
    // before it. Removing it leaves the characters before it alone, so the line and column
    // computed afterwards hold for the cleaned text.
    const int at = text.indexOf(QLatin1Char('|'));
    text.remove(at, 1);
    const int line = text.left(at).count(QLatin1Char('\n'));
    const int lineStart = at > 0 ? text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1 : 0;
    return CTextPoint(at - lineStart, line);
}

// Calls in pre-order as "name:kind/arguments", children in braces after their parent.
QString Calls(const CCallRecordTree &tree)
{
    QString out;
    // A stack of the calls whose brace is open in the output, the innermost last.
    std::vector<int> closing;
    for (int i = tree.Next(tree.Root()); i != CCallRecordTree::npos; i = tree.Next(i)) {
        const int parent = tree.GetParent(i);
        // Closes braces until the parent of this call is on top. The root is not pushed, so a
        // top-level call empties the stack.
        while (!closing.empty() && closing.back() != parent) {
            out += QLatin1Char('}');
            closing.pop_back();
        }
        // Top-level calls and siblings are separated by a blank; the first child follows its "{"
        // directly.
        if (closing.empty() && !out.isEmpty())
            out += QLatin1Char(' ');
        else if (!closing.empty() && !out.endsWith(QLatin1Char('{')))
            out += QLatin1Char(' ');
        const SPhpCallRecord &record = tree[i];
        out += QStringLiteral("%1:%2/%3").arg(QString::fromStdWString(record.m_sName)).arg(record.m_nKind).arg(record.m_aArguments.size());
        // A call without children opens no brace and is not pushed, so it needs no closing later.
        if (tree.GetFirstChild(i) != CCallRecordTree::npos) {
            out += QLatin1Char('{');
            closing.push_back(i);
        }
    }
    out += QString(int(closing.size()), QLatin1Char('}'));
    return out;
}

// Same walk as in Calls, with round brackets and no separators. This is readable because the kinds
// in the rows are single digits: "0(2222)" is a block of kind 0 with four children of kind 2.
QString Blocks(const CCodeBlockTree &tree)
{
    QString out;
    std::vector<int> closing;
    for (int i = tree.Next(tree.Root()); i != CCodeBlockTree::npos; i = tree.Next(i)) {
        while (!closing.empty() && closing.back() != tree.GetParent(i)) {
            out += QLatin1Char(')');
            closing.pop_back();
        }
        out += QString::number(tree[i].m_nKind);
        if (tree.GetFirstChild(i) != CCodeBlockTree::npos) {
            out += QLatin1Char('(');
            closing.push_back(i);
        }
    }
    out += QString(int(closing.size()), QLatin1Char(')'));
    return out;
}

bool Before(const CTextPoint &a, const CTextPoint &b)
{
    return a < b;
}

// A block holds a position strictly inside; none of the PHP kinds holds its ends.
bool Holds(const SPhpCodeBlock &block, const CTextPoint &p)
{
    return Before(block.m_start, p) && Before(p, block.m_end);
}

} // namespace

class TestPhpTrees : public QObject
{
    Q_OBJECT

private slots:
    void calls_data();
    void calls();
    void ranges();
    void callsTreeAtPosition_data();
    void callsTreeAtPosition();
    void blocks_data();
    void blocks();
    void blockAtPosition_data();
    void blockAtPosition();
    void notPhp();
    void agreesWithPhpOnPackage();
    void badInput();
};

// In the expected strings kind 1 is a plain function call, 2 a method call, 3 a static call and 4
// a new expression; the number after the slash counts the arguments.
void TestPhpTrees::calls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("calls");
    // array( is no call and makes no level of its own, so t hangs directly under theme, while the
    // whole array counts as one of theme's three arguments.
    QTest::newRow("nested arguments") << "<?php theme('item_list', array('a' => t('x')), $y);" << "theme:1/3{t:1/1}";
    // In a chain n is not inside the arguments of m, so the two are siblings. "?->" gives the same
    // kind as "->", and a qualified name keeps its backslashes.
    QTest::newRow("kinds") << "<?php $o->m(1)->n(); A::s(); new B(2); \\X\\f(); $o?->q();"
                           << "m:2/1 n:2/0 s:3/0 B:4/1 \\X\\f:1/0 q:2/0";
    // Conditions and bodies add no level: a call is nested only when it lies in the arguments of
    // another one.
    QTest::newRow("in conditions and bodies")
        << "<?php if (f()) { while (g()) {} }\nfunction h() {}\nclass C { function m() { k(); } }" << "f:1/0 g:1/0 k:1/0";
    // A method call interpolated in a string is not recorded, nor is j(), which stands in the HTML
    // between the two PHP blocks.
    QTest::newRow("strings and comments") << "<?php \"f()\"; // g()\n/* h() */ 'x(' . \"{$a->b()}\"; i(); ?>j()<?php l();"
                                          << "i:1/0 l:1/0";
    QTest::newRow("name and ( on two lines") << "<?php foo\n(1,\n 2);" << "foo:1/2";
    QTest::newRow("declarations are no calls") << "<?php function foo($a = null) {} $f = fn($x) => bar($x);"
                                               << "bar:1/1";
    // The constructs leave no record, but calls written inside or beside them do: e() within
    // array( ) comes out at the top level.
    QTest::newRow("constructs are no calls") << "<?php isset($a); empty($b); list($c) = d(); exit(1); array(e());"
                                             << "d:1/0 e:1/0";
    // The place after a comma counts as an argument even when nothing but a blank follows, hence
    // two.
    QTest::newRow("trailing comma") << "<?php f(1, );" << "f:1/2";
    // The body of the closure lies within the argument list of a, so its calls are nested there;
    // the comma after the body still splits the arguments of a in two.
    QTest::newRow("closure in arguments") << "<?php a(function () { b(c()); }, 2);" << "a:1/2{b:1/1{c:1/0}}";
    // After "->" the word list is a method name, unlike the list( ) construct in the row above.
    QTest::newRow("method named list") << "<?php $o->list(1);" << "list:2/1";
}

void TestPhpTrees::calls()
{
    QFETCH(QString, text);
    QFETCH(QString, calls);
    auto document = Parsed(text);
    IGRPhpTrees *trees = GetPhpTrees(document.get());
    QVERIFY(trees);
    CCallRecordTree tree;
    QVERIFY(trees->GetCallRecords(L"PHP", tree));
    QCOMPARE(Calls(tree), calls);
}

// m_range runs from the name through the closing parenthesis, m_args covers what lies between the
// parentheses, and m_aArguments splits that at the commas.
void TestPhpTrees::ranges()
{
    const QString text = QStringLiteral("<?php\n$x = theme('a',\n  t('b'), [1, 2]);\nf(");
    auto document = Parsed(text);
    CCallRecordTree tree;
    QVERIFY(GetPhpTrees(document.get())->GetCallRecords(L"PHP", tree));
    const int theme = tree.GetFirstChild(tree.Root());
    QCOMPARE(Text(text, tree[theme].m_range), QStringLiteral("theme('a',\n  t('b'), [1, 2])"));
    QCOMPARE(Text(text, tree[theme].m_args), QStringLiteral("'a',\n  t('b'), [1, 2]"));
    QStringList arguments;
    for (const SGRRange &range : tree[theme].m_aArguments)
        arguments << Text(text, range);
    // An argument starts right after the comma, so it keeps the line break and blanks before its
    // text. The comma inside [1, 2] belongs to the array and does not split.
    QCOMPARE(arguments, QStringList({"'a'", "\n  t('b')", " [1, 2]"}));
    const int t = tree.GetFirstChild(theme);
    QCOMPARE(Text(text, tree[t].m_range), QStringLiteral("t('b')"));
    // A call the text ends in runs to the end.
    const int f = tree.GetNextSibling(theme);
    QCOMPARE(Text(text, tree[f].m_range), QStringLiteral("f("));
    QVERIFY(tree[f].m_args.IsEmpty());
    QCOMPARE(tree[f].m_args.end, CTextPoint(2, 3));
}

void TestPhpTrees::callsTreeAtPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("innermost");
    QTest::newRow("first argument") << "<?php theme('it|em', $v);" << "theme";
    QTest::newRow("after the last argument") << "<?php theme('item', $v|);" << "theme";
    QTest::newRow("in a nested call") << "<?php theme('item', t('a|b'));" << "t";
    QTest::newRow("on the name") << "<?php the|me('item');" << "";
    QTest::newRow("after the call") << "<?php theme('item')|;" << "";
    // Here the argument range starts and ends at the marker; the row passes because both ends
    // count as inside.
    QTest::newRow("empty list") << "<?php theme(|);" << "theme";
    QTest::newRow("no calls") << "<?php $a = 1|;" << "";
}

void TestPhpTrees::callsTreeAtPosition()
{
    QFETCH(QString, text);
    QFETCH(QString, innermost);
    // Has to come before the parse, since it also takes the marker out of the text that is parsed.
    const CTextPoint pos = Marker(text);
    auto document = Parsed(text);
    CCallsTree tree;
    QVERIFY(GetPhpTrees(document.get())->GetCallsTree(L"PHP", tree));
    // Descend from the first top-level node by the argument ranges, ends included.
    int node = tree.GetFirstChild(tree.Root());
    QVERIFY(node != CCallsTree::npos);
    QVERIFY(tree[node].m_sName.empty());
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (int child = tree.GetFirstChild(node); child != CCallsTree::npos; child = tree.GetNextSibling(child)) {
            const SGRRange &args = tree[child].m_args;
            // Means start <= pos <= end, written with the one operator "<". For t('a|b') the
            // position is column 24; theme's arguments span 12 to 27 and t's 22 to 26, so the
            // search goes through theme and stops at t.
            if (!(pos < args.start) && !(args.end < pos)) {
                node = child;
                deeper = true;
                break;
            }
        }
    }
    QCOMPARE(QString::fromStdWString(tree[node].m_sName), innermost);
}

// In these strings 0 is the whole document, 2 a class-like body, 3 a function, method or closure
// body and 4 the body of a statement.
void TestPhpTrees::blocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("blocks");
    QTest::newRow("class, method, statement")
        << "<?php\nclass A {\n function m() {\n  if ($x) { }\n }\n}\nfunction f(): int { $c = function () use ($d) { }; }"
        << "0(2(3(4))3(3))";
    // The four bodies have the same kind and are siblings; the type after "enum E:" does not hide
    // its brace.
    QTest::newRow("interface, trait, enum, anonymous class")
        << "<?php interface I { } trait T { } enum E: string { case A = 'a'; } $o = new class { };" << "0(2222)";
    // The word class after "::" must not turn the following brace into a class body; it belongs to
    // the if.
    QTest::newRow("::class is no header") << "<?php if ($a === Foo::class) { }" << "0(4)";
    // The braces of an interpolated variable open no block either, so the document block stays
    // without children.
    QTest::newRow("braces in strings and comments") << "<?php $s = '{'; // {\n /* } */ $t = \"{$x}\";" << "0";
    // The brace opened in one PHP block is closed in the next, and the HTML between them lies
    // inside a single statement block.
    QTest::newRow("template across PHP blocks") << "<?php foreach ($a as $b) { ?><li>x</li><?php } ?>" << "0(4)";
    QTest::newRow("unclosed") << "<?php function f() { if (1) {" << "0(3(4))";
    QTest::newRow("no PHP braces") << "<p>{}</p>" << "0";
}

void TestPhpTrees::blocks()
{
    QFETCH(QString, text);
    QFETCH(QString, blocks);
    auto document = Parsed(text);
    CCodeBlockTree tree;
    const bool known = GetPhpTrees(document.get())->GetCodeBlocks(L"PHP", tree);
    // Without a PHP part the call reports false and there is no tree to compare, so the expected
    // string of that row is not looked at.
    if (!text.contains(QLatin1String("<?php"))) {
        QVERIFY(!known);
        return;
    }
    QVERIFY(known);
    QCOMPARE(Blocks(tree), blocks);
    // The document block runs over the whole text.
    const SPhpCodeBlock &top = tree[tree.GetFirstChild(tree.Root())];
    QCOMPARE(top.m_start, CTextPoint(0, 0));
    // The end of the document block is exclusive: turned into an offset it equals the length of
    // the text.
    QCOMPARE(Offset(text, top.m_end), text.size());
}

// The rows stand at the edges of blocks: a position right before "{" or right after "}" belongs to
// the surrounding block, which follows from the strict comparisons in Holds.
void TestPhpTrees::blockAtPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    const QString functions = QStringLiteral("<?php\nfunction a() {\n  x();\n}\n%1\nfunction b() { }\n");
    QTest::newRow("between two functions") << functions.arg("|") << int(PhpDocumentBlock);
    QTest::newRow("right after }") << QStringLiteral("<?php function a() { }| ") << int(PhpDocumentBlock);
    QTest::newRow("right before {") << QStringLiteral("<?php function a() |{ }") << int(PhpDocumentBlock);
    // The parentheses of a call form no block, so the innermost one is still the function body.
    QTest::newRow("in a function body") << QStringLiteral("<?php function a() {\n  x(|);\n}") << int(PhpFunctionBlock);
    QTest::newRow("in a class body") << QStringLiteral("<?php class A {\n|\n}") << int(PhpClassBlock);
    QTest::newRow("in a loop") << QStringLiteral("<?php while (1) { | }") << int(PhpStatementBlock);
}

void TestPhpTrees::blockAtPosition()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    const CTextPoint pos = Marker(text);
    auto document = Parsed(text);
    CCodeBlockTree tree;
    QVERIFY(GetPhpTrees(document.get())->GetCodeBlocks(L"PHP", tree));
    // The document block is the starting point and is not tested with Holds, so a position outside
    // the inner blocks yields PhpDocumentBlock.
    int node = tree.GetFirstChild(tree.Root());
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (int child = tree.GetFirstChild(node); child != CCodeBlockTree::npos; child = tree.GetNextSibling(child)) {
            if (Holds(tree[child], pos)) {
                node = child;
                deeper = true;
                break;
            }
        }
    }
    QCOMPARE(tree[node].m_nKind, kind);
}

// The document does hold PHP with a call in it, so it is the language name passed in that makes
// these functions report false and leave the trees empty.
void TestPhpTrees::notPhp()
{
    auto document = Parsed(QStringLiteral("<?php f(1);"));
    CCallRecordTree calls;
    CCodeBlockTree blocks;
    CCallsTree callsTree;
    QVERIFY(!GetPhpTrees(document.get())->GetCallRecords(L"JS", calls));
    QVERIFY(!GetPhpTrees(document.get())->GetCodeBlocks(L"HTML", blocks));
    QVERIFY(!GetPhpTrees(document.get())->GetCallsTree(L"CSS", callsTree));
    QVERIFY(calls.IsEmpty() && blocks.IsEmpty() && callsTree.IsEmpty());
}

void TestPhpTrees::agreesWithPhpOnPackage()
{
    const QString root = qEnvironmentVariable("TESSEL_PHP_CORPUS");
    // Without the variable the test is skipped. Once it is set, a missing php executable is a
    // failure and no longer a skip.
    if (root.isEmpty())
        QSKIP("TESSEL_PHP_CORPUS is not set");
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    QVERIFY2(!php.isEmpty(), "php-cli is needed as the judge");
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.php")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Fixes the order, which the iterator does not promise. The position in this list is also the
    // key by which the script's output is matched to a file.
    files.sort();
    // Guards against a wrong directory, where a comparison of few or no files would pass without
    // proving much.
    QVERIFY2(files.size() > 100, qPrintable(QStringLiteral("too few PHP files under ") + root));

    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("files.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(files.join(QLatin1Char('\n')).toUtf8() + '\n');
    // Closing writes out the buffered data before the other process reads the file.
    list.close();
    QProcess process;
    process.start(php, {QStringLiteral("-d"), QStringLiteral("memory_limit=1G"),
                        qEnvironmentVariable("TESSEL_SOURCE_DIR") + QStringLiteral("/Outside/Parser/tests/php_calls.php"),
                        list.fileName()});
    // The limit is in milliseconds, that is four minutes for the whole list.
    QVERIFY(process.waitForFinished(240000));
    QCOMPARE(process.exitCode(), 0);

    // "name line" per call, as a multiset per file.
    std::vector<std::multiset<QString>> expected(size_t(files.size()));
    std::vector<bool> broken(size_t(files.size()), false);
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        // A line is either index, tab, "error" or index, tab, name, tab, line number. The empty
        // piece after the last line break has a single part and is skipped.
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() < 2)
            continue;
        const size_t index = size_t(parts[0].toInt());
        if (parts[1] == "error")
            broken[index] = true;
        else if (parts.size() == 3)
            expected[index].insert(QString::fromUtf8(parts[1] + ' ' + parts[2]));
    }

    int compared = 0;
    int calls = 0;
    QStringList faults;
    for (int i = 0; i < files.size(); ++i) {
        // A file reported with an error has no list to compare with, so it is left out and not
        // counted as compared.
        if (broken[size_t(i)])
            continue;
        QFile file(files[i]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto document = Parsed(QString::fromUtf8(file.readAll()));
        CCallRecordTree tree;
        // The result is not checked here; a tree left empty shows up as missing calls wherever php
        // listed some.
        GetPhpTrees(document.get())->GetCallRecords(L"PHP", tree);
        std::multiset<QString> got;
        // Builds the same "name line" keys as the script's output. Positions count lines from 0
        // and the script from 1, hence the + 1.
        for (int node = tree.Next(tree.Root()); node != CCallRecordTree::npos; node = tree.Next(node))
            got.insert(QString::fromStdWString(tree[node].m_sName) + QLatin1Char(' ')
                       + QString::number(tree[node].m_range.start.y + 1));
        ++compared;
        calls += int(got.size());
        std::vector<QString> missing;
        std::vector<QString> extra;
        // Both inputs must be sorted, which a multiset guarantees. Repeats are counted: a key
        // expected twice and found once is reported missing once.
        std::set_difference(expected[size_t(i)].begin(), expected[size_t(i)].end(), got.begin(), got.end(),
                            std::back_inserter(missing));
        std::set_difference(got.begin(), got.end(), expected[size_t(i)].begin(), expected[size_t(i)].end(),
                            std::back_inserter(extra));
        for (const QString &call : missing)
            faults << files[i] + QStringLiteral(": missing ") + call;
        for (const QString &call : extra)
            faults << files[i] + QStringLiteral(": extra ") + call;
    }
    qInfo("%d files, %d calls compared", compared, calls);
    // These two checks keep the test from passing on nothing, as when most files are reported
    // broken or hardly a call is found.
    QVERIFY(compared > files.size() / 2);
    QVERIFY(calls > 1000);
    // Reports the full number of differences but prints no more than the first 30.
    QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" differences:\n")
                                          + faults.mid(0, 30).join(QLatin1Char('\n'))));
}

void TestPhpTrees::badInput()
{
    // 10 000 nested calls and blocks, unbalanced closers, a soup of brackets.
    const int depth = 10000;
    QString deep = QStringLiteral("<?php ");
    // One round opens a call and, within its arguments, a closure body, so calls and blocks nest
    // in turn. None of them is closed before the brackets appended below.
    for (int i = 0; i < depth; ++i)
        deep += QStringLiteral("f(function () { ");
    auto document = Parsed(deep + QStringLiteral(") ] } ) ) {[( ,,, )"));
    CCallRecordTree calls;
    CCodeBlockTree blocks;
    CCallsTree callsTree;
    QVERIFY(GetPhpTrees(document.get())->GetCallRecords(L"PHP", calls));
    QVERIFY(GetPhpTrees(document.get())->GetCodeBlocks(L"PHP", blocks));
    QVERIFY(GetPhpTrees(document.get())->GetCallsTree(L"PHP", callsTree));
    // One node for each f( plus the root.
    QCOMPARE(calls.Size(), depth + 1);
    // One more than in the record tree, for the unnamed node above the top-level calls.
    QCOMPARE(callsTree.Size(), depth + 2);
    // A lower bound is enough here, since the document block and the stray braces at the end can
    // add nodes.
    QVERIFY(blocks.Size() >= depth);
    // Every node lies within its parent.
    for (int i = calls.Next(calls.Root()); i != CCallRecordTree::npos; i = calls.Next(i)) {
        const int parent = calls.GetParent(i);
        QVERIFY(!(calls[i].m_range.end < calls[i].m_range.start));
        // The root stands for no call and has no range to compare with. Equal ends are allowed,
        // because calls still open at the end of the text run to that same point.
        if (parent != calls.Root())
            QVERIFY(!(calls[parent].m_range.end < calls[i].m_range.end));
    }
}

QTEST_GUILESS_MAIN(TestPhpTrees)
#include "tst_phptrees.moc"
