// A parsed document's structure: bracket pairs of the code languages (never in strings
// or comments), tags and elements of HTML and XML, the element path and the parts of a
// tag at a position, the semantic and region trees, bracket parsers of template
// languages, the pair painted at a caret, and text that is broken or nested very deep.

#include "Interface/IGRSemanticTree.h"
#include "Interface/IHighlightManager.h"
#include "Lib/GRBase/CodeArea.h"
#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/DocStructure.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/StructureModel.h"

#include <QRandomGenerator>

#include <future>
#include <map>
#include <thread>
#include <QtTest>

#include <thread>

#include <boost/make_shared.hpp>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

Q_DECLARE_METATYPE(TE::Base::CTextPoint)

namespace {

// A document of one built-in factory's languages ("PHP" for the web languages).
boost::shared_ptr<CGRDocument> Parsed(const QString &text, const QString &language = QStringLiteral("PHP"))
{
    auto document = boost::make_shared<CGRDocument>(nullptr, L"test");
    // Only the languages of the factory that fits are installed. A name that fits none leaves the
    // document without languages, and the text is then parsed without them.
    for (const SBuiltInLanguage &builtIn : BuiltInLanguages()) {
        if (language.toStdWString() == builtIn.language) {
            builtIn.install(document->GetDriver());
            break;
        }
    }
    // The languages have to be in the driver before Parse runs, as the pass reads the text with
    // what is installed by then.
    document->SetSourceText(text.toStdWString());
    document->Parse(1);
    return document;
}

QString Text(const QString &text, const CTextPoint &from, const CTextPoint &to)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    auto offset = [&](const CTextPoint &p) {
        int at = 0;
        for (int i = 0; i < p.y && i < lines.size(); ++i)
            at += lines[i].size() + 1;
        return at + p.x;
    };
    return text.mid(offset(from), offset(to) - offset(from));
}

// The position of a marker's character at offset.
CTextPoint At(const QString &text, const QString &marker, int offset = 0)
{
    // Finds the first occurrence, so a marker has to be long enough to be the first of its kind.
    // It also has to occur at all, because the -1 of a failed search would be counted on as an
    // offset.
    const int at = text.indexOf(marker) + offset;
    const int line = text.left(at).count(QLatin1Char('\n'));
    // The search starts one character before the position, so a newline at the position itself
    // still ends its own line. At offset 0 it is skipped, since a start of -1 would make Qt search
    // from the end of the text. For "d" in "ab\ncd" the line starts at 3 and the column is 1.
    const int lineStart = at > 0 ? text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1 : 0;
    return CTextPoint(at - lineStart, line);
}

// Writes the line before the column at both ends, unlike the points built in these tests, which
// name the column first.
QString Range(const SGRRange &range)
{
    return QStringLiteral("%1,%2-%3,%4").arg(range.start.y).arg(range.start.x).arg(range.end.y).arg(range.end.x);
}

// The pairs of a bracket tree in pre-order, each as its text from start to end, an
// unmatched one marked with "?", children in brackets after their parent.
QString Pairs(const QString &text, const CBracketTree &tree)
{
    QStringList out;
    // Depths are kept by node number, not by order of the walk. In pre-order a parent is met
    // before its children, so its depth is already there when theirs are worked out.
    std::vector<int> depth(size_t(tree.Size()), 0);
    for (int i = tree.Next(tree.Root()); i != CBracketTree::npos; i = tree.Next(i)) {
        const int parent = tree.GetParent(i);
        depth[size_t(i)] = parent == tree.Root() ? 0 : depth[size_t(parent)] + 1;
        const SBracketPair &pair = tree[i];
        const QString body = Text(text, pair.Start(), pair.End());
        // The dots give the depth. "{ ( ] }|.(?|..]?" reads as a matched brace, in it an unmatched
        // "(", and in that an unmatched "]".
        out << QString(depth[size_t(i)], QLatin1Char('.')) + (pair.IsMatched() ? body : body + QLatin1Char('?'));
    }
    return out.join(QLatin1Char('|'));
}

QString Tags(const CTagTree &tree)
{
    QStringList out;
    std::vector<int> depth(size_t(tree.Size()), 0);
    for (int i = tree.Next(tree.Root()); i != CTagTree::npos; i = tree.Next(i)) {
        const int parent = tree.GetParent(i);
        depth[size_t(i)] = parent == tree.Root() ? 0 : depth[size_t(parent)] + 1;
        // The number behind the name is the element's kind. As the rows of tags_data show, 3 has
        // both its tags, 1 has no end tag, 2 is an end tag without a start, and 8 closes itself.
        out << QString(depth[size_t(i)], QLatin1Char('.')) + QString::fromStdWString(tree[i].m_sName)
                   + QString::number(tree[i].m_nKind);
    }
    return out.join(QLatin1Char(' '));
}

QString Path(const std::vector<SPathElement> &path)
{
    QStringList out;
    // Elements come from the outermost to the innermost, so the last entry is what the position
    // itself is in.
    for (const SPathElement &element : path)
        out << QStringLiteral("%1:%2").arg(element.m_nKind).arg(QString::fromStdWString(element.m_sName));
    return out.join(QLatin1Char(' '));
}

// Items of a semantic tree in pre-order as "kind:name", children indented by dots.
QString Items(const CSemanticTree &tree, int only = -1)
{
    QStringList out;
    for (int i = tree.Next(tree.Root()); i != CSemanticTree::npos; i = tree.Next(i)) {
        if (only >= 0 && tree[i].m_nKind != only)
            continue;
        // The indent comes from the rank stored in the item, not from a walk up the parents, so a
        // wrong rank shows in the expected texts. Items directly under the root have rank 1 and no
        // dot.
        out << QString(tree[i].m_nRank - 1, QLatin1Char('.'))
                   + QStringLiteral("%1:%2").arg(tree[i].m_nKind).arg(QString::fromStdWString(tree[i].m_sName));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestStructure : public QObject
{
    Q_OBJECT

private slots:
    void handedOutTreesStayApart();
    void treeGrowsAfterFit();
    void bracketKeys();
    void bracketKeysOnManyThreads();
    void brackets_data();
    void brackets();
    void longTextReadInStretches();
    void pairSpanningLines();
    void tags_data();
    void tags();
    void elementPath_data();
    void elementPath();
    void tagParts_data();
    void tagParts();
    void htmlSemanticTree();
    void cssSemanticTree();
    void regionTrees();
    void bracketParser();
    void pairHighlights_data();
    void pairHighlights();
    void staleAfterEdit();
    void languageKeeper();
    void privateCopyOnAWorker();
    void badInput_data();
    void badInput();
};

void TestStructure::brackets_data()
{
    // "language" names the factory whose languages are installed, "structure" the one whose tree
    // is asked for. A page has several structures in one document. An empty "pairs" means that
    // there must be no tree at all.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("structure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pairs");
    // The braces in '{', in both comments and in "}{" are skipped. What remains is one pair for
    // the call, one for the condition, and the block with the inner call's empty pair as its
    // child.
    QTest::newRow("php: braces in strings and comments do not count")
        << "PHP" << "PHP" << "<?php f('{'); /* } */ # {\n// }\n$a = \"}{\"; if ($x) { g(); }"
        << "('{')|($x)|{ g(); }|.()";
    QTest::newRow("php: a heredoc hides its braces") << "PHP" << "PHP"
                                                     << "<?php $h = <<<E\n{ }\n}\nE;\n[1]" << "[1]";
    // The block opens in one PHP section and closes in another. The markup between belongs to its
    // text but takes no part in the pairing.
    QTest::newRow("php: blocks across php tags") << "PHP" << "PHP"
                                                 << "<?php if ($a) { ?><b>x</b><?php } ?>"
                                                 << "($a)|{ ?><b>x</b><?php }";
    // The "]" does not fit the open "(", so it stays alone inside it. The "}" still finds its "{"
    // past both of them, and an unclosed bracket therefore does not spoil the block around it.
    QTest::newRow("php: unclosed and stray") << "PHP" << "PHP" << "<?php { ( ] }"
                                             << "{ ( ] }|.(?|..]?";
    QTest::newRow("js in a page") << "PHP" << "JS" << "<script>if (a) { b = [1, '}']; }</script>"
                                  << "(a)|{ b = [1, '}']; }|.[1, '}']";
    QTest::newRow("js: comments hide brackets") << "JS" << "JS" << "f(/* ) */ 1); // {\n{}" << "(/* ) */ 1)|{}";
    // The brace in the quoted url and the one in the comment do not count, but the parentheses of
    // url() are a pair of their own inside the rule.
    QTest::newRow("css") << "CSS" << "CSS" << "a { b: url('}'); } /* { */ @media x { p {} }"
                         << "{ b: url('}'); }|.('}')|{ p {} }|.{}";
    QTest::newRow("scss") << "SCSS" << "SCSS" << "a { &:hover { c: d; } }" << "{ &:hover { c: d; } }|.{ c: d; }";
    QTest::newRow("less") << "LESS" << "LESS" << ".m() { x: y; }" << "()|{ x: y; }";
    QTest::newRow("json") << "JSON" << "JSON" << "{\"a\": [1, \"]\"], \"b\": {}}"
                          << "{\"a\": [1, \"]\"], \"b\": {}}|.[1, \"]\"]|.{}";
    // The angle brackets of the type argument are no pair, and the brace in the template string is
    // hidden, so only the object type and the call remain.
    QTest::newRow("ts") << "TS" << "TS" << "let a: {x: number} = f<T>(`}`);" << "{x: number}|(`}`)";
    // The factory does know CSS, but the text has none, and then GetBracketTree returns false and
    // leaves the tree without pairs.
    QTest::newRow("no such language") << "PHP" << "CSS" << "<?php {}" << "";
}

void TestStructure::brackets()
{
    QFETCH(QString, language);
    QFETCH(QString, structure);
    QFETCH(QString, text);
    QFETCH(QString, pairs);
    auto document = Parsed(text, language);
    CBracketTree tree;
    const bool found = document->GetStructureKeeper()->GetBracketTree(structure.toStdWString(), tree);
    // The return value has to agree with the tree: true exactly when there are pairs to show.
    QCOMPARE(found, !pairs.isEmpty());
    QCOMPARE(Pairs(text, tree), pairs);
}

void TestStructure::longTextReadInStretches()
{
    // A long text has its brackets read in stretches of lines side by side; the trees
    // are those of the reading on one thread, which a read in place (BeginRead) takes.
    // Comments, strings and style sheets reach over stretch ends; the style sheets'
    // kinds are shared, their brackets are CSS's where CSS is spoken.
    QString text;
    // Each round has a comment, a string, a style sheet and a script literal that run over line
    // ends, and brackets in them that must not count. Wherever a stretch of lines ends, it is thus
    // likely to cut through one of them.
    for (int i = 0; i < 12000; ++i) {
        text += QStringLiteral("<?php /* {\n( */ function f%1($a) { return [$a, (1)]; }\n"
                               "$s = \"{$a[0]}\n}\"; ?>\n<style>a { b: c }\np { q: r }</style>\n"
                               "<script>if (a) { b = [1, `}\n`]; }</script>\n<div>)</div>\n")
                    .arg(i);
    }
    QString sheet;
    for (int i = 0; i < 12000; ++i)
        sheet += QStringLiteral("a%1 { &:hover { c: d; }\n/* } */ e: f(1); }\n@media x { p {\n} }\n").arg(i);
    const struct
    {
        QString factory;
        const wchar_t *language;
        const QString &text;
    } cases[] = {{QStringLiteral("PHP"), L"PHP", text},
                 {QStringLiteral("PHP"), L"CSS", text},
                 {QStringLiteral("PHP"), L"JS", text},
                 {QStringLiteral("SCSS"), L"SCSS", sheet}};
    for (const auto &one : cases) {
        const wchar_t *language = one.language;
        const QString &text = one.text;
        auto stretched = Parsed(text, one.factory);
        // Makes sure that the parallel way is really taken, as the comparison would prove nothing
        // otherwise. A machine with one thread is let off, and so is one that reports 0 because it
        // does not know.
        QVERIFY(stretched->GetDriver().GetOrderStretches() > 1 || std::thread::hardware_concurrency() < 2);
        CBracketTree inStretches;
        QVERIFY(stretched->GetStructureKeeper()->GetBracketTree(language, inStretches));
        auto alone = Parsed(text, one.factory);
        // BeginRead has to come before the tree is asked for, because it is what puts this
        // document on the one-thread reading. The read is ended once the tree has been copied out.
        alone->GetSemanticTree()->BeginRead();
        CBracketTree onOneThread;
        QVERIFY(alone->GetStructureKeeper()->GetBracketTree(language, onOneThread));
        alone->GetSemanticTree()->EndRead();
        // A lower bound, so that two trees which are equal because both are nearly empty cannot
        // pass.
        QVERIFY2(inStretches.Size() > 12000, qPrintable(QString::fromWCharArray(language)));
        QCOMPARE(inStretches.Size(), onOneThread.Size());
        // Node 0 is the root and holds no pair. Nodes are compared by number, so the order in
        // which the pairs were added has to be the same, not just the set of pairs. The sizes were
        // compared first, which keeps the index valid in both trees.
        for (int i = 1; i < inStretches.Size(); ++i) {
            const SBracketPair &a = inStretches[i];
            const SBracketPair &b = onOneThread[i];
            const bool same = inStretches.GetParent(i) == onOneThread.GetParent(i) && a.m_sKey == b.m_sKey
                              && a.m_nPairFlag == b.m_nPairFlag && Range(a.m_open) == Range(b.m_open)
                              && Range(a.m_close) == Range(b.m_close) && a.Start() == b.Start()
                              && a.End() == b.End();
            if (!same)
                QFAIL(qPrintable(QStringLiteral("%1: pair %2 differs: %3 %4 against %5 %6")
                                     .arg(QString::fromWCharArray(language)).arg(i)
                                     .arg(Range(a.m_open), Range(a.m_close), Range(b.m_open), Range(b.m_close))));
        }
    }
}

void TestStructure::pairSpanningLines()
{
    // The collapsing finders read a pair from its start to its end for a "{" and make a
    // block of it.
    const QString text = QStringLiteral("<?php\nfunction f() {\n  a();\n  b();\n}\n");
    auto document = Parsed(text);
    CBracketTree tree;
    QVERIFY(document->GetStructureKeeper()->GetBracketTree(L"PHP", tree));
    int braces = 0;
    for (int i = tree.Next(tree.Root()); i != CBracketTree::npos; i = tree.Next(i)) {
        const SBracketPair &pair = tree[i];
        // Passes over the parentheses of f, a and b, since only the function's block is of
        // interest here.
        if (pair.m_sKey != L"{")
            continue;
        ++braces;
        QCOMPARE(pair.m_nPairFlag, 1);
        QVERIFY(Text(text, pair.Start(), pair.End()).contains(QLatin1Char('{')));
        QCOMPARE(pair.Start(), CTextPoint(13, 1));
        QCOMPARE(pair.End(), CTextPoint(1, 4));
        QCOMPARE(Range(pair.m_open), QStringLiteral("1,13-1,14"));
        QCOMPARE(Range(pair.m_close), QStringLiteral("4,0-4,1"));
    }
    QCOMPARE(braces, 1);
}

void TestStructure::tags_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tags");
    // Neither list item is closed, so the second one is nested in the first, and "</ul>" still
    // closes the list over both of them. No end tags are made up for the items.
    QTest::newRow("list items without ends") << "PHP" << "<ul><li>a<li>b</ul>" << "ul3 .li1 ..li1";
    // The br takes no children and does not stop "</p>" from closing the paragraph. Its kind is
    // the same 1 as that of an element whose end is missing.
    QTest::newRow("void element") << "PHP" << "<p>x<br>y</p>" << "p3 .br1";
    QTest::newRow("unclosed div") << "PHP" << "<div><span>a</span>" << "div1 .span3";
    QTest::newRow("siblings") << "PHP" << "<p>a</p><p>b</p>" << "p3 p3";
    // "</b>" finds no start and becomes an element of its own. "</C>" closes "<c>", since HTML
    // names are compared without regard to case, and the name kept is that of the start tag.
    QTest::newRow("self-closed and stray end") << "PHP" << "<a/></b><c></C>" << "a8 b2 c3";
    QTest::newRow("doctype and comment are no elements")
        << "PHP" << "<!DOCTYPE html><!-- <x> --><html></html>" << "html3";
    // The ">" in the quoted value must not end the start tag, else the paragraph would be read in
    // the wrong place.
    QTest::newRow("nested with attributes") << "PHP" << "<div id=\"a>b\"><p class=x>t</p></div>" << "div3 .p3";
    QTest::newRow("php inside") << "PHP" << "<div><?php echo '</div>'; ?></div>" << "div3";
    // The same difference of case that closes an element in HTML leaves "</B>" as a stray end
    // here. The later "</b>" closes the element, and the XML declaration is no element.
    QTest::newRow("xml is case sensitive") << "XML" << "<?xml version=\"1.0\"?><a><b></B></b></a>" << "a3 .b3 ..B2";
}

void TestStructure::tags()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, tags);
    auto document = Parsed(text, language);
    CTagTree tree;
    // Pages are read by the PHP factory, whose markup language is HTML. Only the XML row asks for
    // the tree named XML.
    const std::wstring markup = language == QLatin1String("XML") ? L"XML" : L"HTML";
    QVERIFY(document->GetStructureKeeper()->GetTagTree(markup, tree));
    QCOMPARE(Tags(tree), tags);
}

// The numbers in the paths are kinds: 1 an element, 9 an attribute's name, 11 its value, 5 a
// string in a script and 6 a string in PHP.
void TestStructure::elementPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("path");
    const QString img = QStringLiteral("<body><img src=\"a.png\" alt=x></body>");
    QTest::newRow("attribute value") << img << "a.png" << 2 << "1:body 1:img 9:src 11:a.png";
    // The place right behind the opening quote already belongs to the value.
    QTest::newRow("value's first character") << img << "a.png" << 0 << "1:body 1:img 9:src 11:a.png";
    QTest::newRow("attribute name") << img << "src" << 1 << "1:body 1:img 9:src";
    // The caret stands behind the x and before the ">". Without quotes the end of the value still
    // counts as inside, which is where the caret is while the value is being typed.
    QTest::newRow("unquoted value") << img << "x>" << 1 << "1:body 1:img 9:alt 11:x";
    QTest::newRow("text of an element") << QStringLiteral("<div><p>text</p></div>") << "ext" << 0 << "1:div 1:p";
    QTest::newRow("after an element") << QStringLiteral("<div><p>t</p> u</div>") << " u" << 1 << "1:div";
    const QString script = QStringLiteral("<div><script>var s = \"<img src='b.gif'>\";</script></div>");
    // The string is given whole and without its quotes, also when the position is deep inside. The
    // tag written in it is no element of the path.
    QTest::newRow("script string") << script << "b.gif" << 0 << "1:div 1:script 5:<img src='b.gif'>";
    const QString php = QStringLiteral("<p><?php $x = 'c.png'; ?></p>");
    QTest::newRow("php string") << php << "c.png" << 1 << "1:p 6:c.png";
    QTest::newRow("outside everything") << QStringLiteral("a <b>c</b>") << "a" << 0 << "";
}

void TestStructure::elementPath()
{
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(int, offset);
    QFETCH(QString, path);
    auto document = Parsed(text);
    QCOMPARE(Path(document->GetStructureKeeper()->GetElementPath(At(text, marker, offset))), path);
}

void TestStructure::tagParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("parts");
    const QString img = QStringLiteral("<img class=k  src='a.png' title=\"t");
    // The parts run from the tag's name up to the one at the position, and title after it is left
    // out. Kind 0 is the tag's name, 1 an attribute and 2 a value.
    QTest::newRow("src value") << img << "a.png" << 1 << "0:img 1:class 2:k 1:src 2:a.png";
    QTest::newRow("tag name") << img << "mg" << 0 << "0:img";
    // The marker has two blanks and the position lies between them, so it touches neither the
    // value before nor the name after it. Then nothing is given, not even the tag's name.
    QTest::newRow("between parts") << img << "  src" << 1 << "";
    // The quote of title is never closed. The value is still listed, but its valid flag is off,
    // which the test shows as "!".
    QTest::newRow("unclosed value is invalid") << img << "\"t" << 1 << "0:img 1:class 2:k 1:src 2:a.png 1:title 2:t!";
    QTest::newRow("end tag has no parts") << QStringLiteral("<a></a>") << "/a" << 1 << "";
}

void TestStructure::tagParts()
{
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(int, offset);
    QFETCH(QString, parts);
    auto document = Parsed(text);
    QStringList out;
    for (const STagPart &part : document->GetStructureKeeper()->GetTagPartsAt(At(text, marker, offset)))
        out << QStringLiteral("%1:%2%3").arg(int(part.m_eKind)).arg(QString::fromStdWString(part.m_sText))
                   .arg(part.m_bValid ? QString() : QStringLiteral("!"));
    QCOMPARE(out.join(QLatin1Char(' ')), parts);
}

void TestStructure::htmlSemanticTree()
{
    // Besides the usual nesting, the text has a stray "</b>" and a "<p" that is cut off by the end
    // tag. Both must get items of their own without breaking the html element around them.
    const QString text = QStringLiteral("<html><link rel=stylesheet href=\"s.css\"><ul><li>a</ul></b><p</html>");
    auto document = Parsed(text);
    IGRSemanticTree *semantic = document->GetSemanticTree();
    CSemanticTree tree;
    QVERIFY(semantic->CopyLanguageTree(L"HTML", tree));
    QCOMPARE(tree[tree.Root()].m_nKind, int(STN_EMPTY));
    // An element holds its start tag, that tag's name and its attributes, and as the last child
    // its end tag. The value of href has one level more than that of rel, the item that makes the
    // style sheet an include.
    QCOMPARE(Items(tree),
             QStringLiteral("3:html .6:html ..7:html "
                            ".1:link ..6:link ...7:link ...9:rel ....10:rel ....11:stylesheet "
                            "...9:href ....10:href ....11:s.css ....12:s.css "
                            ".3:ul ..6:ul ...7:ul ..1:li ...6:li ....7:li ..2:ul "
                            ".4:b .5:p ..7:p .2:html"));
    // Containment: the element ends after its end tag.
    const int html = tree.GetFirstChild(tree.Root());
    // The text is a single line, so the column behind "</html>" is the length of the text.
    QCOMPARE(tree[html].m_ptEnd, CTextPoint(text.size(), 0));
    std::vector<SSemanticItem> includes;
    semantic->GetLanguageItems(L"HTML", includes, 0, STN_INCLUDE);
    QCOMPARE(int(includes.size()), 1);
    QCOMPARE(QString::fromStdWString(includes[0].m_sName), QStringLiteral("s.css"));
    // Read in place between BeginRead and EndRead: a pass meanwhile keeps the tree.
    semantic->BeginRead();
    // This is the tree itself and not a copy, so the pointer may be used only until EndRead. The
    // copy made above serves as the measure for what it has to hold.
    const CSemanticTree *own = semantic->GetLanguageTree(L"HTML");
    QVERIFY(own);
    document->Parse(1);
    QCOMPARE(Items(*own), Items(tree));
    semantic->EndRead();
    QVERIFY(!semantic->GetLanguageTree(L"CSS"));
}

void TestStructure::cssSemanticTree()
{
    const QString text = QStringLiteral("<style>\n/* a { } */ @import 'x.css';\n.a, #b > p:hover { color: red; margin : 0 }\n"
                                        "@media screen { .c { top: 1px } }\n</style>");
    auto document = Parsed(text);
    IGRSemanticTree *semantic = document->GetSemanticTree();
    CSemanticTree tree;
    QVERIFY(semantic->CopyLanguageTree(L"CSS", tree));
    // A list of selectors is one rule with one item for each selector. The at-rules have no
    // selector items, and @media keeps its rules in its block. A declaration keeps its text as
    // written, such as "margin : 0", while name and value are items without the blanks. The rule
    // in the comment leaves no trace.
    QCOMPARE(Items(tree), QStringLiteral("1:@import 'x.css' "
                                         "1:.a, #b > p:hover .14:.a, #b > p:hover ..17:.a ..17:#b > p:hover "
                                         ".5: ..7:color: red ...9:color ...11:red ..7:margin : 0 ...9:margin ...11:0 "
                                         "1:@media screen .5: ..1:.c ...14:.c ....17:.c ...5: ....7:top: 1px "
                                         ".....9:top .....11:1px"));
    // Style rules carry the rule region, at-rules do not.
    ISynRegion *rule = CStructureModel::CssRuleRegion();
    QVERIFY(rule);
    QStringList rules;
    // Goes over the whole tree, so the rule inside the @media block has to be found and both
    // at-rules have to be missing from the list.
    for (int i = tree.Next(tree.Root()); i != CSemanticTree::npos; i = tree.Next(i)) {
        if (tree[i].m_pRegion == rule)
            rules << QString::fromStdWString(tree[i].m_sName);
    }
    QCOMPARE(rules, QStringList({QStringLiteral(".a, #b > p:hover"), QStringLiteral(".c")}));
    // The selector texts of the whole document, in order.
    std::vector<SSemanticItem> selectors;
    // Asks for one kind over the whole document without naming a language, and gets the nested .c
    // as well.
    semantic->GetItems(selectors, 0, CSS_SELECTOR_TEXT);
    QStringList names;
    for (const SSemanticItem &item : selectors)
        names << QString::fromStdWString(item.m_sName);
    QCOMPARE(names, QStringList({QStringLiteral(".a"), QStringLiteral("#b > p:hover"), QStringLiteral(".c")}));
    QCOMPARE(semantic->GetLanguageAt(At(text, "color")), std::wstring(L"CSS"));
}

void TestStructure::regionTrees()
{
    const QString html = QStringLiteral("<!DOCTYPE html><DIV Class=a data-x><br/></DIV><foo bar>");
    auto document = Parsed(html);
    const CRegionTree *tree = document->GetSemanticTree()->GetRegionTree(L"HTML");
    QVERIFY(tree);
    QStringList out;
    for (int i = tree->Next(tree->Root()); i != CRegionTree::npos; i = tree->Next(i)) {
        const SRegionNode &node = (*tree)[i];
        // One dot marks a node below another one, however deep it is. That is enough here, where
        // attributes sit directly under their tag.
        out << QStringLiteral("%1%2:%3").arg(tree->GetParent(i) == tree->Root() ? "" : ".").arg(node.m_nKind)
                   .arg(QString::fromStdWString(node.m_sText));
        // The node's range has to cut exactly its name out of the source, with the case as it was
        // written.
        QCOMPARE(Text(html, node.m_ptStart, node.m_ptEnd), QString::fromStdWString(node.m_sText));
    }
    // Kind 7 is the name of a start tag and 9 that of an attribute. The doctype, the value of
    // Class and the end tag have no nodes.
    QCOMPARE(out.join(QLatin1Char(' ')), QStringLiteral("7:DIV .9:Class .9:data-x 7:br 7:foo .9:bar"));
    QVERIFY(!document->GetSemanticTree()->GetRegionTree(L"CSS"));

    // Style sheets: the names by the registry's kinds.
    IStatesRegistry &registry = CStatesRegistry::Get();
    struct SCase
    {
        const char *language;
        const char *text;
        const char *names;
    } cases[] = {
        {"CSS", "div:hover, P { color: red; -x-y: 0 }", "S:div P::hover S:P N:color N:-x-y"},
        {"QSS", "QPushButton::drop-down:pressed { qproperty-a: 1; }", "S:QPushButton C:::drop-down P::pressed N:qproperty-a"},
        {"PHP", "<p style=\"x\"></p><style>a { b: c }</style>", "S:a N:b"},
    };
    // Each name is written as a mark, a colon and its text. The colons of a pseudo state belong to
    // the text, so ":hover" reads "P::hover" and "::drop-down" reads "C:::drop-down". In the last
    // row the value of the style attribute adds nothing to the names of the style sheet.
    for (const SCase &c : cases) {
        auto sheet = Parsed(QString::fromLatin1(c.text), QString::fromLatin1(c.language));
        // The factories CSS and PHP both answer to the language CSS. Only QSS has a tree under its
        // own name.
        const std::wstring language = QString::fromLatin1(c.language) == QLatin1String("QSS") ? L"QSS" : L"CSS";
        const CRegionTree *names = sheet->GetSemanticTree()->GetRegionTree(language);
        QVERIFY2(names, c.text);
        QStringList found;
        for (int i = names->Next(names->Root()); i != CRegionTree::npos; i = names->Next(i)) {
            const ISynRegion *kind = (*names)[i].m_pRegion;
            const char *mark = kind == registry.GetCssKind(IStatesRegistry::PropertyName)  ? "N"
                               : kind == registry.GetCssKind(IStatesRegistry::SelectorTag) ? "S"
                               : kind == registry.GetCssKind(IStatesRegistry::PseudoState) ? "P"
                               : kind == registry.GetCssKind(IStatesRegistry::SubControl)  ? "C"
                                                                                            : "?";
            found << QStringLiteral("%1:%2").arg(QLatin1String(mark)).arg(QString::fromStdWString((*names)[i].m_sText));
        }
        QCOMPARE(found.join(QLatin1Char(' ')), QString::fromLatin1(c.names));
    }
}

void TestStructure::handedOutTreesStayApart()
{
    // The keeper hands out trees that share its nodes: changing one that was handed out
    // changes neither the keeper's nor another one handed out.
    const QString text = QStringLiteral("<?php f(a[1]) { g(); }");
    auto document = Parsed(text);
    IStructureKeeper *keeper = document->GetStructureKeeper();
    CBracketTree first;
    QVERIFY(keeper->GetBracketTree(L"PHP", first));
    const QString expected = Pairs(text, first);
    CBracketTree second = first;
    // Both kinds of change are tried on the copy, one in an existing node and one that adds a
    // node, as either could reach the shared nodes.
    second[second.Next(second.Root())].m_sKey = L"changed";
    second.Add(second.Root(), SBracketPair());
    QCOMPARE(Pairs(text, first), expected);
    // Asked for anew, so that a change which had reached the keeper through the copy would show.
    CBracketTree again;
    QVERIFY(keeper->GetBracketTree(L"PHP", again));
    QCOMPARE(Pairs(text, again), expected);
    QCOMPARE(again.Size(), first.Size());
    QCOMPARE(second.Size(), first.Size() + 1);
    QCOMPARE(second[second.Next(second.Root())].m_sKey, std::wstring(L"changed"));
    QCOMPARE(first[first.Next(first.Root())].m_sKey, std::wstring(L"("));
    // A tree cleared and filled again keeps nothing of before.
    second.Clear();
    // The root stays after Clear, so an empty tree has size 1.
    QCOMPARE(second.Size(), 1);
    QCOMPARE(Pairs(text, first), expected);
}

void TestStructure::treeGrowsAfterFit()
{
    // Fit() drops what adding nodes needs; nodes added after it (to any node, on a copy
    // sharing the nodes too) link as on a tree never fitted.
    auto shape = [](const CGRTree<int> &tree) {
        // Describes a tree completely: first each node's value, parent, first child and next
        // sibling by number, then the order in which Next visits them. Two trees with the same
        // text are linked alike.
        QStringList out;
        for (int i = 0; i < tree.Size(); ++i)
            out << QStringLiteral("%1:%2/%3/%4/%5")
                       .arg(i)
                       .arg(tree[i])
                       .arg(tree.GetParent(i))
                       .arg(tree.GetFirstChild(i))
                       .arg(tree.GetNextSibling(i));
        QStringList order;
        for (int i = tree.Next(tree.Root()); i != CGRTree<int>::npos; i = tree.Next(i))
            order << QString::number(i);
        return out.join(QLatin1Char(' ')) + QStringLiteral(" | ") + order.join(QLatin1Char(' '));
    };
    // The seed is fixed, so each run builds the same trees and a failure can be repeated.
    QRandomGenerator random(7);
    CGRTree<int> plain;
    CGRTree<int> fitted;
    fitted.Reserve(400);
    CGRTree<int> copy;
    for (int i = 1; i < 300; ++i) {
        // Takes any node there is so far, the root included. Old nodes therefore get children long
        // after others were added, which is where links lost by Fit would show.
        const int parent = int(random.bounded(quint32(plain.Size())));
        plain.Add(parent, i);
        fitted.Add(parent, i);
        // Fits about every tenth time, in the middle of growing. The other tree is never fitted
        // and serves as the measure.
        if (random.bounded(10) == 0)
            fitted.Fit();
        // Taken right after node 150 was added, so the copy has 151 nodes with the root.
        if (i == 150)
            copy = fitted;
    }
    QCOMPARE(shape(fitted), shape(plain));
    const QString before = shape(fitted);
    copy.Fit();
    CGRTree<int> grown = copy;
    // The first step adds node 151 beside node 150, the next one adds 152 beside 151, and so on.
    // Each step reads the parent of the node that the step before has added, and all 150 new ones
    // become siblings. 151 and 150 make the 301 nodes checked below.
    for (int i = 150; i < 300; ++i)
        grown.Add(grown.GetParent(i), i + 1000);
    // The copies began with the nodes of this tree, so their growth must not have reached it.
    QCOMPARE(shape(fitted), before);
    for (int i = 150; i < 300; ++i)
        copy.Add(copy.GetParent(i), i + 1000);
    QCOMPARE(shape(grown), shape(copy));
    QCOMPARE(grown.Size(), 301);
}

void TestStructure::bracketKeys()
{
    // A key reads back its text, of any length and content; one text is one key.
    const std::vector<std::wstring> texts = {L"",
                                             L"{",
                                             L"(",
                                             L"[",
                                             L"}",
                                             L"{%",
                                             L"@foreach",
                                             std::wstring(300, L'b'),
                                             std::wstring(L"a\0b", 3),
                                             L"\U0001F600 \u00e9"};
    for (const std::wstring &text : texts) {
        const CBracketKey key(text);
        QVERIFY(key.Text() == text);
        QVERIFY(key == text && text == key && !(key != text));
        QVERIFY(key == CBracketKey(text));
        QCOMPARE(key.empty(), text.empty());
        for (const std::wstring &other : texts) {
            // The address tells an entry from itself. The texts all differ, so any two entries
            // have to give different keys.
            if (&other != &text)
                QVERIFY(key != CBracketKey(other));
        }
    }
    QVERIFY(CBracketKey() == std::wstring());
    CBracketKey assigned;
    assigned = std::wstring(300, L'b');
    QVERIFY(assigned == CBracketKey(std::wstring(300, L'b')));
    // The long key consists of the same character only, so it is the length that has to tell them
    // apart.
    QVERIFY(assigned != L"b");

    // A plug-in's opening regions of every length, read back as their texts: PHP's
    // variable names and semicolons stand in for them.
    const QString c40(40, QLatin1Char('c'));
    const QString d1000(1000, QLatin1Char('d'));
    const QString text = QStringLiteral("<?php $a; $bb; $%1; $%2;").arg(c40, d1000);
    auto document = Parsed(text);
    IStatesRegistry &registry = CStatesRegistry::Get();
    document->AddBracketParser({registry.GetPhpKind(IStatesRegistry::VariableName)},
                               {registry.GetPhpKind(IStatesRegistry::Semicolon)}, L"Tpl",
                               L"TplBracketParser");
    CBracketTree tree;
    QVERIFY(document->GetLanguageKeeper()->GetBracketTree(L"Tpl", tree));
    QStringList keys;
    for (int i = tree.Next(tree.Root()); i != CBracketTree::npos; i = tree.Next(i)) {
        const SBracketPair &pair = tree[i];
        QVERIFY(pair.IsMatched());
        // The key has to match the source text that the opening range covers, apart from blanks
        // around it.
        QCOMPARE(QString::fromStdWString(pair.m_sKey),
                 Text(text, pair.m_open.start, pair.m_open.end).trimmed());
        keys << QString::fromStdWString(pair.m_sKey);
    }
    QCOMPARE(keys.join(QLatin1Char(' ')), QStringLiteral("a bb %1 %2").arg(c40, d1000));
}

void TestStructure::bracketKeysOnManyThreads()
{
    // Threads making keys of new texts at once (the table growing meanwhile) get one key
    // a text, each reading back its own text.
    const int count = 3000;
    auto make = [count](int thread) {
        std::vector<std::pair<std::wstring, CBracketKey>> made;
        for (int i = 0; i < count; ++i) {
            // 7 has no common factor with 3000, so each thread goes through all 3000 numbers
            // exactly once. The second term lets them start apart, thread 1 at 1013, so the same
            // text is new to different threads at different moments.
            const int n = (i * 7 + thread * 1013) % count;
            const std::wstring text = L"threaded " + std::to_wstring(n);
            made.emplace_back(text, CBracketKey(text));
        }
        return made;
    };
    std::vector<std::future<std::vector<std::pair<std::wstring, CBracketKey>>>> runs;
    // The launch policy forces a thread for each run. Without it, a run could be put off until
    // get() and would then work alone.
    for (int thread = 0; thread < 8; ++thread)
        runs.push_back(std::async(std::launch::async, make, thread));
    std::map<std::wstring, CBracketKey> first;
    for (auto &run : runs) {
        for (const auto &one : run.get()) {
            QVERIFY(one.second.Text() == one.first);
            // emplace leaves an entry that is there already and returns it, so every key is
            // compared with the first one seen for its text.
            const auto known = first.emplace(one.first, one.second).first;
            QVERIFY(known->second == one.second);
        }
    }
    // Eight threads made 24000 keys of the same 3000 texts.
    QCOMPARE(int(first.size()), count);
}

void TestStructure::bracketParser()
{
    // A template language pairs its own region kinds: here PHP's bracket kinds stand in
    // for a plug-in's opening and closing regions.
    const QString text = QStringLiteral("<?php a(b[c]) ) ");
    auto document = Parsed(text);
    IStatesRegistry &registry = CStatesRegistry::Get();
    // This one kind stands for "(", "[" and "{" alike, so the pairing has to look at the text of
    // the bracket to tell the shapes apart.
    ISynRegion *open = registry.GetPhpKind(IStatesRegistry::Open);
    ISynRegion *close = registry.GetPhpKind(IStatesRegistry::Close);
    document->AddBracketParser({open}, {close}, L"Tpl", L"TplBracketParser");
    ILanguageKeeper *keeper = document->GetLanguageKeeper();
    CBracketTree tree;
    // The last ")" has no opener left and stands alone at the top, behind the finished pair.
    QVERIFY(keeper->GetBracketTree(L"Tpl", tree));
    // One opening and one closing kind for every shape of bracket.
    QCOMPARE(Pairs(text, tree), QStringLiteral("(b[c])|.[c]|)?"));
    SBracketPair pair;
    // The answer is the innermost pair around the position: "c" lies in both and gives "[", "b"
    // only in the "(", and "a" stands before them and gives nothing.
    QVERIFY(keeper->GetBracketPair(L"Tpl", At(text, "c"), pair));
    QCOMPARE(pair.m_sKey, std::wstring(L"["));
    QVERIFY(pair.IsMatched());
    QVERIFY(keeper->GetBracketPair(L"Tpl", At(text, "b"), pair));
    QCOMPARE(pair.m_sKey, std::wstring(L"("));
    QVERIFY(!keeper->GetBracketPair(L"Tpl", At(text, "a"), pair));
    // The same position has a pair under "Tpl", so it is the unknown language that makes this
    // fail.
    QVERIFY(!keeper->GetBracketPair(L"Nothing", At(text, "b"), pair));

    // A closer pairs only with an opener of its shape: ")" with "(" over the "[" it
    // passes, which stays alone like the "]" that found no "[".
    const QString shapes = QStringLiteral("<?php f(a] [b) {c}");
    auto mixed = Parsed(shapes);
    mixed->AddBracketParser({open}, {close}, L"Tpl", L"TplBracketParser");
    QVERIFY(mixed->GetLanguageKeeper()->GetBracketTree(L"Tpl", tree));
    QCOMPARE(Pairs(shapes, tree), QStringLiteral("(a] [b)|.]?|.[?|{c}"));
}

void TestStructure::pairHighlights_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("ranges");
    const QString php = QStringLiteral("<?php\nif ($a) {\n  f('}');\n}\n");
    QTest::newRow("after the closing brace") << "PHP" << php << "}\n" << 1 << "1,8-1,9 3,0-3,1";
    QTest::newRow("before the closing brace") << "PHP" << php << "}\n" << 0 << "1,8-1,9 3,0-3,1";
    QTest::newRow("after the opening brace") << "PHP" << php << "{\n" << 1 << "1,8-1,9 3,0-3,1";
    // The caret is at column 7, directly behind the ")". The pair is that of the condition,
    // columns 3 and 6.
    QTest::newRow("after a parenthesis wins over a brace after it")
        << "PHP" << php << ") {" << 1 << "1,3-1,4 1,6-1,7";
    QTest::newRow("inside a string") << "PHP" << php << "}')" << 1 << "";
    // The caret stands before the f, so a bracket one character away does not count. It has to
    // touch the caret.
    QTest::newRow("nowhere near a bracket") << "PHP" << php << "f(" << 0 << "";
    // An open bracket without a partner paints nothing, not even itself.
    QTest::newRow("unmatched bracket") << "PHP" << QStringLiteral("<?php ( [ ]") << "(" << 1 << "";
    const QString html = QStringLiteral("<div id=a>\n<p>x</p>\n</div><br>");
    QTest::newRow("on a start tag") << "PHP" << html << "id" << 0 << "0,0-0,10 2,0-2,6";
    QTest::newRow("on an end tag") << "PHP" << html << "/p" << 1 << "1,0-1,3 1,4-1,8";
    QTest::newRow("a void element has no pair") << "PHP" << html << "br" << 0 << "";
    QTest::newRow("css braces") << "CSS" << QStringLiteral("a { b: c; }") << "}" << 1 << "0,2-0,3 0,10-0,11";
    // The first question after a pass decides from the caret's line alone whether a
    // bracket may be there: regions over several lines count on each of them.
    QTest::newRow("js across lines") << "JS" << QStringLiteral("if (a) {\n  b();\n\n}") << "}" << 1 << "0,7-0,8 3,0-3,1";
    QTest::newRow("css across lines") << "CSS" << QStringLiteral("a {\n  b: c;\n}") << "}" << 0 << "0,2-0,3 2,0-2,1";
    QTest::newRow("json across lines") << "JSON" << QStringLiteral("[\n1,\n\n2]") << "2]" << 2 << "0,0-0,1 3,1-3,2";
    // The start tag goes over three lines and the caret is in the middle one, where neither "<"
    // nor ">" can be seen. The range still goes from 0,0 to 2,1.
    QTest::newRow("tag across lines") << "PHP" << QStringLiteral("<div\n  id=a\n>x</div>") << "id" << 0 << "0,0-2,1 2,2-2,8";
}

void TestStructure::pairHighlights()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(int, offset);
    QFETCH(QString, ranges);
    auto document = Parsed(text, language);
    auto *manager = dynamic_cast<IHighlightManager *>(document->GetComponent(L"IHighlightManager").get());
    QVERIFY(manager);
    std::vector<SGRRange> found;
    TE::SDK::SPrefColor colors;
    int font = 0;
    // The return value must be true exactly when ranges are expected, so it cannot disagree with
    // the list.
    QCOMPARE(manager->FindHighlights(At(text, marker, offset), found, colors, font), !ranges.isEmpty());
    QStringList out;
    for (const SGRRange &range : found)
        out << Range(range);
    QCOMPARE(out.join(QLatin1Char(' ')), ranges);
    if (!ranges.isEmpty()) {
        // Without a running program: the default colours of "Editor:Pair highlighting".
        QCOMPARE(colors.nSecond, 0xD8ECD8);
        QCOMPARE(font, 1);
    }
}

void TestStructure::staleAfterEdit()
{
    // A plug-in's handler answers after the layer's own one; the trees follow the text.
    const QString text = QStringLiteral("<?php { }");
    auto document = Parsed(text);
    // Answers at every position with one range and with colours and a font style of its own, by
    // which the test can tell whose answer won.
    struct CFixed final : IHighlightHandler
    {
        std::vector<SGRRange> GetHighlights(const CTextPoint &) override { return {{{0, 0}, {1, 0}}}; }
        TE::SDK::SPrefColor GetColors() override { return {1, 2, 0}; }
        int GetFontStyle() override { return 4; }
    };
    auto *manager = dynamic_cast<IHighlightManager *>(document->GetComponent(L"IHighlightManager").get());
    auto fixed = boost::make_shared<CFixed>();
    manager->AddHandler(fixed);
    std::vector<SGRRange> found;
    TE::SDK::SPrefColor colors;
    int font = 0;
    QVERIFY(manager->FindHighlights(At(text, "}", 1), found, colors, font));
    // Two ranges are the brackets of the pair and the third is the plug-in's. The ranges of both
    // handlers are gathered, but the colours are those of the first one that answered.
    QCOMPARE(int(found.size()), 3);
    QCOMPARE(colors.nSecond, 0xD8ECD8);
    // Emptied before each question, so that the counts are those of one call.
    found.clear();
    // No bracket touches column 2, so only the plug-in's handler answers and its font style comes
    // through.
    QVERIFY(manager->FindHighlights(CTextPoint(2, 0), found, colors, font));
    QCOMPARE(int(found.size()), 1);
    QCOMPARE(font, 4);
    manager->RemoveHandler(fixed);
    found.clear();
    QVERIFY(!manager->FindHighlights(CTextPoint(2, 0), found, colors, font));

    // The same document after a new text: the old pair is gone.
    document->SetSourceText(L"<?php ( ]");
    document->Parse(1);
    CBracketTree tree;
    QVERIFY(document->GetStructureKeeper()->GetBracketTree(L"PHP", tree));
    // A pair left over from "{ }" would show up here. The new brackets differ in shape and both
    // stay unmatched.
    QCOMPARE(Pairs(QStringLiteral("<?php ( ]"), tree), QStringLiteral("(?|.]?"));
}

void TestStructure::languageKeeper()
{
    // A template plug-in publishes its code area: the language there is its own.
    const QString text = QStringLiteral("<p>{{ a }}</p>");
    auto document = Parsed(text);
    ILanguageKeeper *keeper = document->GetLanguageRanges();
    QCOMPARE(keeper->GetLanguageAt(At(text, "a")), std::wstring(L"HTML"));
    CCodeArea area;
    // The area goes from just behind "{{" to just before "}}", so the braces themselves are not in
    // the template's language.
    area.OpenRange(At(text, "{{", 2), At(text, "{{", 2));
    area.CloseRange(At(text, "}}"));
    keeper->RegisterLanguage(L"Tpl");
    keeper->PublishCodeArea(L"Tpl", &area);
    // The keeper gives back the very object that was published, not a copy. The area is a local of
    // this test, so whoever publishes one must keep it alive until it is withdrawn.
    QCOMPARE(keeper->GetCodeArea(L"Tpl"), static_cast<ICodeArea *>(&area));
    QCOMPARE(keeper->GetLanguageAt(At(text, "a")), std::wstring(L"Tpl"));
    QCOMPARE(keeper->GetLanguageAt(At(text, "p>")), std::wstring(L"HTML"));
    // A null pointer withdraws the area, and the position falls back to the language beneath it.
    // It also ends the keeper's use of the local object before that goes.
    keeper->PublishCodeArea(L"Tpl", nullptr);
    QCOMPARE(keeper->GetLanguageAt(At(text, "a")), std::wstring(L"HTML"));
    // The text has no PHP, and asking for symbols there gives an empty list instead of failing.
    QVERIFY(keeper->GetEnclosingSymbols(L"PHP", At(text, "a")).empty());
    QCOMPARE(document->GetStructureKeeper()->GetCodeAreaAt(At(text, "a")).GetLanguage(), std::wstring(L"HTML"));
}

void TestStructure::privateCopyOnAWorker()
{
    // The code analyzer's copies are made, parsed and read on its worker threads.
    auto names = std::async(std::launch::async, []() {
        // The document is made, read and dropped inside the worker, and only a finished string
        // leaves it, so nothing of the document is shared between threads.
        auto copy = Parsed(QStringLiteral("<p class=a><style>b { c: d }</style>"));
        IGRSemanticTree *semantic = copy->GetSemanticTree();
        QStringList out;
        semantic->BeginRead();
        for (const wchar_t *language : {L"HTML", L"CSS"}) {
            const CRegionTree *tree = semantic->GetRegionTree(language);
            // A language without a tree is passed over by starting at the end mark, and its names
            // would then be missing from the result.
            for (int i = tree ? tree->Next(tree->Root()) : CRegionTree::npos; i != CRegionTree::npos; i = tree->Next(i))
                out << QString::fromStdWString((*tree)[i].m_sText);
        }
        semantic->EndRead();
        return out.join(QLatin1Char(' '));
    });
    QCOMPARE(names.get(), QStringLiteral("p class style b c"));
}

void TestStructure::badInput_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    // The tree whose depth is known: a bracket language, or "HTML" for elements.
    QTest::addColumn<QString>("structure");
    QTest::addColumn<int>("depth");
    // Deep enough that work which calls itself once for each level is at risk of using up the
    // stack, which on a worker or main thread is limited.
    const int deep = 10000;
    QTest::newRow("php braces 10 000 deep")
        << "PHP" << QStringLiteral("<?php ") + QString(deep, QLatin1Char('{')) + QString(deep, QLatin1Char('}'))
        << "PHP" << deep;
    QTest::newRow("divs 10 000 deep") << "PHP"
                                      << QStringLiteral("<div>").repeated(deep) + QStringLiteral("</div>").repeated(deep)
                                      << "HTML" << deep;
    QTest::newRow("json 10 000 deep") << "JSON" << QString(deep, QLatin1Char('[')) + QString(deep, QLatin1Char(']'))
                                      << "JSON" << deep;
    QTest::newRow("scss 10 000 deep") << "SCSS" << QStringLiteral("a {").repeated(deep) + QString(deep, QLatin1Char('}'))
                                      << "SCSS" << deep;
    // Openers that are never closed lie inside one another, so the depth is as great as with
    // closed ones. Stray closers, in the next row, open nothing and all stand side by side at
    // depth 1.
    QTest::newRow("unclosed openers") << "PHP" << QStringLiteral("<?php ") + QString(deep, QLatin1Char('('))
                                      << "PHP" << deep;
    QTest::newRow("stray closers") << "PHP" << QStringLiteral("<?php ") + QString(deep, QLatin1Char(')')) << "PHP" << 1;
    QTest::newRow("unclosed divs") << "PHP" << QStringLiteral("<div>").repeated(deep) << "HTML" << deep;
    QTest::newRow("stray end tags") << "PHP" << QStringLiteral("</div>").repeated(deep) << "HTML" << 1;
    // Tag soup: pieces of tags, quotes, brackets and PHP in random order.
    QString soup;
    // The seed is fixed, so the soup is the same in each run and a failure can be repeated.
    QRandomGenerator random(32);
    const QStringList pieces = {"<", ">", "</", "/>", "<div", "<p ", "a=", "\"", "'", "{", "}", "(", "]",
                                "<?php ", "?>", "<!--", "-->", "<script>", "</script>", "<style>", "x:y;", "\n", " "};
    for (int i = 0; i < 20000; ++i)
        soup += pieces[int(random.bounded(pieces.size()))];
    // No depth can be foretold for this one. The empty structure skips that check, and the row
    // only has to get through all the questions.
    QTest::newRow("tag soup") << "PHP" << soup << "" << 0;
}

namespace {

template<typename Tree>
int Depth(const Tree &tree)
{
    // Parents come before their children: one pass gives every depth.
    std::vector<int> depth(size_t(tree.Size()), 0);
    // The root has depth 0, so one level of brackets gives 1, and a tree without pairs gives 0.
    // The loop goes by node number and does not call itself, so the helper holds up at any depth.
    int deepest = 0;
    for (int i = 1; i < tree.Size(); ++i) {
        depth[size_t(i)] = depth[size_t(tree.GetParent(i))] + 1;
        deepest = std::max(deepest, depth[size_t(i)]);
    }
    return deepest;
}

} // namespace

void TestStructure::badInput()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, structure);
    QFETCH(int, depth);
    auto document = Parsed(text, language);
    IStructureKeeper *keeper = document->GetStructureKeeper();
    IGRSemanticTree *semantic = document->GetSemanticTree();
    CBracketTree brackets;
    CTagTree tags;
    // Elements are in the tag tree and brackets in the bracket tree, so the structure decides
    // which of the two has its depth checked.
    if (structure == QLatin1String("HTML")) {
        QVERIFY(keeper->GetTagTree(L"HTML", tags));
        QCOMPARE(Depth(tags), depth);
    } else if (!structure.isEmpty()) {
        QVERIFY(keeper->GetBracketTree(structure.toStdWString(), brackets));
        QCOMPARE(Depth(brackets), depth);
    }
    // Every question, at positions all over the text.
    for (const wchar_t *name : {L"PHP", L"JS", L"CSS", L"SCSS", L"JSON"})
        keeper->GetBracketTree(name, brackets);
    // The answers from here on are not looked at. What counts is that each question returns, also
    // for languages that the text does not have.
    keeper->GetTagTree(L"HTML", tags);
    CSemanticTree items;
    semantic->CopyLanguageTree(L"HTML", items);
    semantic->CopyLanguageTree(L"CSS", items);
    semantic->CopyLanguageTree(L"SCSS", items);
    semantic->GetRegionTree(L"HTML");
    semantic->GetRegionTree(L"CSS");
    auto *manager = dynamic_cast<IHighlightManager *>(document->GetComponent(L"IHighlightManager").get());
    const int lines = document->GetDriver().GetLinesCount();
    for (int step = 0; step < 50; ++step) {
        // The steps of 397 columns reach 19453 at the last one, near the end of the long one-line
        // texts. In texts of many lines the column may lie far behind the end of its line, which
        // the questions have to bear as well. The lower limit of 1 keeps the remainder from
        // dividing by zero.
        const CTextPoint pos(step * 397 % std::max(1, text.size()), step % std::max(1, lines));
        keeper->GetElementPath(pos);
        keeper->GetTagPartsAt(pos);
        std::vector<SGRRange> found;
        TE::SDK::SPrefColor colors;
        int font = 0;
        manager->FindHighlights(pos, found, colors, font);
    }
}

// Nothing here makes a widget, so the main without a user interface will do and the test needs no
// display.
QTEST_GUILESS_MAIN(TestStructure)
#include "tst_structure.moc"
