// The semantic parsers of parsed documents on the real parser: PHP's live symbol tree
// (variables and parameters under their function, range types, the containment rule of
// the symbols around a position), a type a region handler writes at the end of a pass
// and the member completion that uses it until the next pass, the alias and language
// questions plug-ins answer, the group and type texts of items in the list, and the
// names plug-ins call the layer's operations by.

#include "Interface/IACManager.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/IScopes.h"
#include "Interface/ISemanticParser.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/IStateRegionHandler.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/GRBase/reader.h"
#include "Outside/Editor/CompletionList.h"
#include "Outside/Parser/ACItems.h"
#include "Outside/Parser/ACManager.h"
#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/ParserComponent.h"
#include "Outside/Parser/PhpDeclScanner.h"
#include "Outside/Parser/SymbolIndex.h"
#include "ParserTestText.h"

#include <QLabel>
#include <QtTest>

#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The two helpers differ only in the offset they hand to PointOf. At takes it from the caller, 0
// being the marker's first character. After uses the marker's own length, so that "$v->" gives the
// caret just behind the arrow.
CTextPoint At(const QString &text, const QString &marker, int offset = 0)
{
    return ParserTest::PointOf(text, marker, 1, offset);
}

CTextPoint After(const QString &text, const QString &marker)
{
    return ParserTest::PointOf(text, marker, 1, marker.size());
}

// Writes the line before the column, the reverse of the order in which a CTextPoint is built. Both
// count from zero: "1:4" is the fifth column of the second line.
QString Point(const CTextPoint &pos)
{
    return QStringLiteral("%1:%2").arg(pos.y).arg(pos.x);
}

QString NodeKindName(int kind)
{
    switch (kind) {
    case SymbolNodeClass:
        return QStringLiteral("class");
    case SymbolNodeFunction:
        return QStringLiteral("function");
    case SymbolNodeMethod:
        return QStringLiteral("method");
    case SymbolNodeProperty:
        return QStringLiteral("property");
    case SymbolNodeConstant:
        return QStringLiteral("constant");
    case SymbolNodeVariable:
        return QStringLiteral("variable");
    case SymbolNodeParameter:
        return QStringLiteral("parameter");
    // A kind outside the list shows up as "none" in a row, so a comparison of rows fails with a
    // readable difference instead of hiding it.
    default:
        return QStringLiteral("none");
    }
}

// Each symbol in pre-order: indented by its depth, its name, node kind, range type and
// range.
QStringList Rows(const CSymbolRecordTree &tree)
{
    QStringList rows;
    // The walk starts behind the root, which holds no symbol, so an empty tree gives an empty
    // list.
    for (int at = tree.Next(tree.Root()); at != CSymbolRecordTree::npos; at = tree.Next(at)) {
        int depth = 0;
        // Counts the parents below the root. A top-level symbol therefore has depth 0 and no
        // indent, and a parameter of a method in a class has depth 2 and four blanks.
        for (int parent = tree.GetParent(at); parent != tree.Root(); parent = tree.GetParent(parent))
            ++depth;
        const SHtmlSymbolRecord &record = tree[at];
        rows << QStringLiteral("%1%2 %3 %4 %5-%6")
                    .arg(QString(depth * 2, QLatin1Char(' ')), Q(record.m_sName), NodeKindName(record.m_nNodeKind))
                    .arg(record.m_nRangeType)
                    .arg(Point(record.m_start), Point(record.m_end));
    }
    return rows;
}

QStringList Texts(const ACItems &items)
{
    QStringList texts;
    for (const ACItemPtr &item : items)
        texts << Q(item->GetText());
    return texts;
}

// A region handler as plug-ins write them: it notes where "$name = " assigns and, at the
// end of the pass, writes the type into the variable's symbol of the innermost symbol
// holding that place (the symbol itself when it is the variable).
class CTypeWriter final : public IStateRegionHandler
{
public:
    // The two region kinds are looked up once here, so OnRegion can compare pointers instead of
    // texts. The registry is kept by reference and must outlive the handler, while the parser is
    // held by a shared pointer.
    CTypeWriter(IStatesRegistry &registry, IRegionKinds &kinds, const SemanticParserPtr &parser,
                const std::wstring &variable)
        : m_registry(registry)
        , m_pVariableKind(kinds.GetPhpRole(IRegionKinds::PhpVariableName))
        , m_pAssignKind(kinds.GetPhpRole(IRegionKinds::PhpAssignment))
        , m_pParser(parser)
        , m_sVariable(variable)
    {}

    void SetReader(const boost::shared_ptr<IReader> &reader) override { m_pReader = reader; }
    // Forgets the places of the pass before, which may no longer fit the text. The type to write
    // and the count of passes are left alone, because the test sets one and reads the other
    // between passes.
    bool Begin(const SDocChange &, const boost::shared_ptr<IReader> &reader) override
    {
        m_pReader = reader;
        m_places.clear();
        m_bSeen = false;
        return true;
    }
    // Follows the regions with one flag. A variable name sets it when its text matches, an
    // assignment that meets it set records the name's start, and other regions clear it. For "$v =
    // make();" the name sets the flag and "=" stores the place. In "$v->" the arrow comes in
    // between, so a later "=" records nothing.
    int OnRegion(const SRegion &region) override
    {
        if (region.m_pKind == m_pVariableKind) {
            // The name is compared without its dollar sign, which is no part of the region, so the
            // handler has to be made with "v" and not "$v". Another variable's name sets the flag
            // back to false here.
            m_bSeen = m_pReader->GetText(region.m_ptStart, region.m_ptEnd) == m_sVariable;
            m_seenAt = region.m_ptStart;
        } else if (region.m_pKind == m_pAssignKind && m_bSeen) {
            m_places.push_back(m_seenAt);
            m_bSeen = false;
        } else if (region.m_pKind && !m_registry.IsIgnorable(region.m_pKind)) {
            m_bSeen = false;
        }
        return 0;
    }
    // Writes straight into the parser's live tree, which is why member completion sees the type
    // without being told of it. The call is counted before the early return, so passes in which
    // nothing is written count too.
    void End() override
    {
        ++m_nEnds;
        if (m_sType.empty())
            return;
        CSymbolRecordTree *tree = m_pParser->GetSymbolTree();
        for (const CTextPoint &place : m_places) {
            const int inner = InnermostSymbolAt(*tree, place);
            if (inner == CSymbolRecordTree::npos)
                continue;
            if ((*tree)[inner].m_pKind == m_pVariableKind) {
                (*tree)[inner].SetTypeName(m_sType);
                continue;
            }
            // Looks at direct children only, so a variable of the same name in a nested function
            // keeps its own type. Parameters carry the variable kind as well and are written to
            // when the name fits.
            for (int child = tree->GetFirstChild(inner); child != CSymbolRecordTree::npos;
                 child = tree->GetNextSibling(child)) {
                if ((*tree)[child].m_pKind == m_pVariableKind && (*tree)[child].m_sName == m_sVariable)
                    (*tree)[child].SetTypeName(m_sType);
            }
        }
    }
    void Complete() override {}
    std::wstring GetName() override { return L"CTypeWriter"; }
    // Names the widest possible range as changed instead of working out the places that End wrote
    // to.
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }

    // What End writes; nothing while empty.
    std::wstring m_sType;
    // Runs on over the life of the handler, since Begin does not reset it. writtenTypes reads 1, 2
    // and 4 from it to prove that each pass it asked for took place.
    int m_nEnds = 0;

private:
    IStatesRegistry &m_registry;
    ISynRegion *m_pVariableKind;
    ISynRegion *m_pAssignKind;
    SemanticParserPtr m_pParser;
    std::wstring m_sVariable;
    // OnRegion uses the reader without testing it, so SetReader or Begin has to come first.
    boost::shared_ptr<IReader> m_pReader;
    // The starts of the variable names that were assigned to, not the places of the "=" signs,
    // because a symbol's range is found by the name.
    std::vector<CTextPoint> m_places;
    // Set for each variable name that goes by, also one that does not match, so it means something
    // only while m_bSeen is true.
    CTextPoint m_seenAt;
    bool m_bSeen = false;
};

// A completion handler with one item of a group and a type.
class CGroupHandler final : public IACHandler
{
public:
    bool IsTriggerChar(const wchar_t *) override { return false; }
    bool IsMyItem(const ACItemPtr &) override { return false; }
    bool FillItems(int, int) override { return true; }
    // The item depends neither on the position nor on the typed character, so both ways of asking
    // give the same list, and the zeros passed on are never looked at.
    void GetItemsForChar(ACItems &items, const CTextPoint &, wchar_t) override { GetItems(items, 0, 0); }
    void GetItems(ACItems &items, int, int) override
    {
        // The third text is the tooltip, which groupAndType finds again as the second line of the
        // pane. Group and type are set separately and form the pane's first line.
        auto item = boost::make_shared<CACTextItem>(L"vantor_hook", QIcon(), L"vantor_hook($name)");
        item->SetGroup(L"Vantor");
        item->SetType(L"Hook");
        items.push_back(item);
    }
    void GetItemsFor(ACItems &, int, int, const ACItemPtr &) override {}
    std::wstring GetName() override { return L"CGroupHandler"; }
};

// A plug-in's semantic parser, a component of the document.
class CTemplateParser final : public ISemanticParserBase
{
public:
    void InitComponent(IGRDocument *) override {}
    // This is the name RemoveComponent is given in the test. GetSemanticParser goes by the
    // language "Tpl" instead, so the two texts are not interchangeable.
    std::wstring GetComponentName() override { return L"CTplSemanticParser"; }
    CSymbolRecordTree *GetSymbolTree() override { return &m_tree; }
    std::wstring GetLanguage() override { return L"Tpl"; }

private:
    CSymbolRecordTree m_tree;
};

} // namespace

class TestSemanticParsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void symbolTree();
    void enclosingSymbols_data();
    void enclosingSymbols();
    void semanticParsers();
    void writtenTypes_data();
    void writtenTypes();
    void resolveAlias();
    void languageQuery();
    void groupAndType();
    void partsNames();

private:
    // With index true the declarations of the text also go into the project index of the shared
    // parser component, under the given path. Nothing takes them out again here, so they stay for
    // the tests that run later. Tests that look only at the document's own tree pass false.
    boost::shared_ptr<CGRDocument> Parsed(const QString &text, const std::wstring &path, bool index = true);
    // Gives null when the document has no such component or it is of another type. The pointer is
    // a bare one that relies on the document holding the component, so it must not be used after
    // the document is gone.
    IACManager *Manager(IGRDocument &document)
    {
        return dynamic_cast<IACManager *>(document.GetComponent(L"IACManager").get());
    }

    // Made once in initTestCase and shared by all tests, so its index, its signals and what is
    // connected to them carry over from one test to the next. Connections are therefore scoped to
    // the test that makes them.
    std::unique_ptr<CParserComponent> m_pParser;
};

// Functions with parameters and variables, a class with members, a method without body,
// a static property (no variable) and a function the text ends in.
const char *const kFixture = "<?php\n"
                             "$top = 1;\n"
                             "class Foo extends Base implements I {\n"
                             "    public $prop;\n"
                             "    const LIMIT = 2;\n"
                             "    function bar(Foo $a, $b = 2) {\n"
                             "        $c = $a;\n"
                             "        $c = self::$count;\n"
                             "    }\n"
                             "    abstract function nobody($z);\n"
                             "}\n"
                             "function f(&$p) {\n"
                             "    $q = $p . $top;\n"
                             "}\n"
                             "function open() {\n"
                             "    $w = 1;";

void TestSemanticParsers::initTestCase()
{
    m_pParser = std::make_unique<CParserComponent>();
}

boost::shared_ptr<CGRDocument> TestSemanticParsers::Parsed(const QString &text, const std::wstring &path, bool index)
{
    auto document = ParserTest::ParsedDocument(text, path);
    // The scanner reads the string's UTF-16 units in place. QString::size counts the same units,
    // not characters, so the pointer and the length agree for any text.
    if (index)
        m_pParser->GetSymbolIndex().SetFile(
            path, ScanPhpDeclarations(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())));
    return document;
}

void TestSemanticParsers::symbolTree()
{
    auto document = Parsed(QString::fromLatin1(kFixture), L"/tmp/tree.php", false);
    const SemanticParserPtr php = document->GetSemanticParser(L"PHP");
    QVERIFY(php);
    CSymbolRecordTree *tree = php->GetSymbolTree();
    QVERIFY(tree);
    // A range begins at the name, behind "$" or the keyword, and ends behind the last character.
    // The class runs from 2:6 to 10:1, just after its brace. A method without body ends with its
    // name, at 9:28, and its parameter $z gives no symbol. The function that the text breaks off
    // in has range type 5 and ends where the text does, at 15:11. The second assignment to $c adds
    // no second symbol.
    QCOMPARE(Rows(*tree).join(QLatin1Char('\n')), (QStringList{
                              "top variable 7 1:1-1:4",
                              "Foo class 3 2:6-10:1",
                              "  prop property 1 3:12-3:16",
                              "  LIMIT constant 1 4:10-4:15",
                              "  bar method 3 5:13-8:5",
                              "    a parameter 7 5:22-5:23",
                              "    b parameter 7 5:26-5:27",
                              "    c variable 7 6:9-6:10",
                              "  nobody method 1 9:22-9:28",
                              "f function 3 11:9-13:1",
                              "  p parameter 7 11:13-11:14",
                              "  q variable 7 12:5-12:6",
                              // The file's $top is not f's.
                              "  top variable 7 12:15-12:18",
                              "open function 5 14:9-15:11",
                              "  w variable 7 15:5-15:6",
                          }).join(QLatin1Char('\n')));
    // Variables and parameters carry the variable kind; classes their parents.
    ISynRegion *variable = m_pParser->GetRegionKinds()->GetPhpRole(IRegionKinds::PhpVariableName);
    // Both lists are gathered over the whole tree, so they also show what must not be there: no
    // class, function or constant among the variables, and no parents on any symbol but Foo.
    QStringList variables;
    QStringList parents;
    for (int at = tree->Next(tree->Root()); at != CSymbolRecordTree::npos; at = tree->Next(at)) {
        if ((*tree)[at].GetTokenKind() == variable)
            variables << Q((*tree)[at].GetName());
        for (const std::wstring &parent : (*tree)[at].GetParents())
            parents << Q(parent);
    }
    // The property prop is in this list although its node kind is property, so the token kind
    // alone does not tell a property from a variable. The name top comes twice, once for the file
    // and once for f.
    QCOMPARE(variables, (QStringList{"top", "prop", "a", "b", "c", "p", "q", "top", "w"}));
    // The class named after "extends" comes first, then the interface, with nothing that tells the
    // two apart.
    QCOMPARE(parents, (QStringList{"Base", "I"}));
    // The language keeper's tree is the same tree.
    CSymbolRecordTree copy;
    QVERIFY(document->GetLanguageKeeper()->GetSymbolTree(L"PHP", copy));
    QCOMPARE(Rows(copy), Rows(*tree));
}

// The offset counts from the marker's first character, and the chain runs from the outermost
// symbol to the innermost. An empty chain means that the position is in no symbol.
void TestSemanticParsers::enclosingSymbols_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QStringList>("chain");

    // Range type 3: neither the name's first character nor the place after "}".
    QTest::newRow("class name start") << "Foo extends" << 0 << QStringList();
    QTest::newRow("class name") << "Foo extends" << 1 << QStringList{"Foo"};
    // The marker takes in the start of the next line so that it finds the brace that closes the
    // class, not the one that ends bar. Offset 1 is the place 10:1 behind that brace, offset 0 the
    // place 10:0 before it.
    QTest::newRow("after class brace") << "}\nfunction f" << 1 << QStringList();
    QTest::newRow("before class brace") << "}\nfunction f" << 0 << QStringList{"Foo"};
    // Range type 7: a variable from its first character to its end.
    QTest::newRow("variable start") << "c = $a" << 0 << QStringList{"Foo", "bar", "c"};
    QTest::newRow("variable end") << "c = $a" << 1 << QStringList{"Foo", "bar", "c"};
    // One column past the end of c, at 6:11, the variable drops out, and the method and the class
    // around it remain.
    QTest::newRow("after variable") << "c = $a" << 2 << QStringList{"Foo", "bar"};
    // Range type 1: the end counts, the start does not.
    QTest::newRow("constant end") << "LIMIT = 2" << 5 << QStringList{"Foo", "LIMIT"};
    QTest::newRow("constant start") << "LIMIT = 2" << 0 << QStringList{"Foo"};
    // Range type 5: the end of the text is inside.
    QTest::newRow("end of text") << "$w = 1;" << 7 << QStringList{"open"};
    QTest::newRow("file variable") << "top = 1" << 1 << QStringList{"top"};
}

// Asks for the chain in two ways, through the language keeper and by walking the live tree, and
// holds both to the same expected names, so the two cannot drift apart unnoticed.
void TestSemanticParsers::enclosingSymbols()
{
    QFETCH(QString, marker);
    QFETCH(int, offset);
    QFETCH(QStringList, chain);

    const QString text = QString::fromLatin1(kFixture);
    auto document = Parsed(text, L"/tmp/enclosing.php", false);
    const CTextPoint pos = At(text, marker, offset);
    QStringList names;
    for (const SEnclosingSymbol &symbol : document->GetLanguageKeeper()->GetEnclosingSymbols(L"PHP", pos))
        names << Q(symbol.m_sName);
    QCOMPARE(names, chain);
    // The SDK's own walk over the live tree agrees.
    QStringList walked;
    const CSymbolRecordTree *tree = document->GetSemanticParser(L"PHP")->GetSymbolTree();
    for (int at : SymbolChainAt(*tree, pos))
        walked << Q((*tree)[at].m_sName);
    QCOMPARE(walked, chain);
}

void TestSemanticParsers::semanticParsers()
{
    // "<p>x</p>" takes columns 0 to 7 and "<?php " columns 8 to 13, so the dollar sign is at 14
    // and the variable's range is 0:15-0:16. Script and markup on the same line must add nothing
    // to PHP's tree.
    const QString text = QStringLiteral("<p>x</p><?php $a = 1; ?><script>var b;</script>");
    auto document = Parsed(text, L"/tmp/page.php", false);
    QStringList languages;
    for (const SemanticParserPtr &parser : document->GetSemanticParsers()) {
        languages << Q(parser->GetLanguage());
        QVERIFY(parser->GetSymbolTree());
        QCOMPARE(parser->m_nValid, int(TE::Base::IBase::Alive));
    }
    QVERIFY2(languages.contains(QStringLiteral("PHP")) && languages.contains(QStringLiteral("HTML")),
             qPrintable(languages.join(QLatin1Char(','))));
    QCOMPARE(Q(document->GetSemanticParser(L"PHP")->GetLanguage()), QStringLiteral("PHP"));
    // A language without a parser gives a null pointer, so callers have to test the result before
    // they use it.
    QVERIFY(!document->GetSemanticParser(L"Ruby"));
    QCOMPARE(Rows(*document->GetSemanticParser(L"PHP")->GetSymbolTree()).join(QLatin1Char(',')),
             QStringLiteral("a variable 7 0:15-0:16"));
    // Other languages keep no symbols.
    QVERIFY(document->GetSemanticParser(L"HTML")->GetSymbolTree()->IsEmpty());
    // A plug-in's parser added to the document is listed after the document's own.
    auto own = boost::make_shared<CTemplateParser>();
    document->AddComponent(own);
    // The added parser has to be last in the list and also be found by its language, as the same
    // object and not as a copy.
    QCOMPARE(document->GetLanguageParts().back(), SemanticParserPtr(own));
    QCOMPARE(document->GetSemanticParser(L"Tpl"), SemanticParserPtr(own));
    // Removal goes by the component name, after which the lookup by language finds nothing,
    // although the test still holds the parser itself.
    document->RemoveComponent(L"CTplSemanticParser");
    QVERIFY(!document->GetSemanticParser(L"Tpl"));
    // A parser kept after its document went keeps its last tree.
    const SemanticParserPtr kept = document->GetSemanticParser(L"PHP");
    // Drops the test's hold on the document while the parser is still held through the shared
    // pointer fetched before.
    document.reset();
    QCOMPARE(Rows(*kept->GetSymbolTree()).join(QLatin1Char(',')), QStringLiteral("a variable 7 0:15-0:16"));
}

void TestSemanticParsers::writtenTypes_data()
{
    // The same steps have to work whether Foo is declared in the text being edited or in another
    // file that is known only through the index.
    QTest::addColumn<bool>("fooInDocument");
    QTest::newRow("class in the document") << true;
    QTest::newRow("class in the project index") << false;
}

// Runs a chain of passes over one document with the type writer attached. Completion behind "$v->"
// must offer Foo's members exactly after those passes in which the writer had a type to write, and
// nothing after the others.
void TestSemanticParsers::writtenTypes()
{
    QFETCH(bool, fooInDocument);

    const QString library = QStringLiteral("<?php\nclass Foo { function fooMethod() {} public $fooProp; }\n");
    // The %1 is replaced by the class or by nothing, so line numbers differ between the two rows.
    // For that reason the positions below are searched by marker instead of being written as
    // numbers. The unfinished "$v->" is the state of a text while someone types.
    const QString code = QStringLiteral("<?php\n%1function g() {\n    $v = make();\n    $v->\n}\n")
                             .arg(fooInDocument ? QStringLiteral("class Foo { function fooMethod() {} public $fooProp; }\n")
                                                : QString());
    if (!fooInDocument)
        m_pParser->GetSymbolIndex().SetFile(
            L"/tmp/lib.php", ScanPhpDeclarations(reinterpret_cast<const char16_t *>(library.utf16()), size_t(library.size())));
    auto document = Parsed(code, L"/tmp/typed.php", fooInDocument);
    auto writer = boost::make_shared<CTypeWriter>(*m_pParser->GetStatesRegistry(), *m_pParser->GetRegionKinds(), document->GetSemanticParser(L"PHP"),
                                                  L"v");
    auto parser = boost::dynamic_pointer_cast<IParser>(document->GetComponent(L"IParser"));
    QVERIFY(parser);
    // The parser gets a bare pointer, so the local writer must stay alive for as long as it is
    // registered. RemoveRegionHandler at the end of the test ends that.
    parser->AddRegionHandler(writer.get());
    const CTextPoint caret = After(code, QStringLiteral("$v->"));
    IACManager *manager = Manager(*document);
    QVERIFY(manager);

    // Nothing is known of $v before the handler writes.
    QVERIFY(Texts(manager->CollectItems(caret, nullptr)).isEmpty());

    writer->m_sType = L"Foo";
    document->Parse(1);
    // One call and not two: the document had its first pass inside Parsed, before the writer was
    // added.
    QCOMPARE(writer->m_nEnds, 1);
    const CSymbolRecordTree *tree = document->GetSemanticParser(L"PHP")->GetSymbolTree();
    // The marker begins at the variable's first character, which range type 7 counts as inside, so
    // the innermost symbol is $v itself and not the function g.
    const int v = InnermostSymbolAt(*tree, At(code, QStringLiteral("v = make")));
    QVERIFY(v != CSymbolRecordTree::npos);
    QCOMPARE(Q((*tree)[v].GetTypeName()), QStringLiteral("Foo"));
    QStringList members = Texts(manager->CollectItems(caret, nullptr));
    // Sorted because the order of the members is not what is being tested here.
    members.sort();
    QCOMPARE(members, (QStringList{"fooMethod", "fooProp"}));
    // Typing "->" asks too.
    QVERIFY(Texts(manager->CollectItems(caret, L">")).contains(QStringLiteral("fooMethod")));

    // The next pass builds the tree anew, also one over an unchanged text: without the
    // handler's writing the type is gone.
    writer->m_sType.clear();
    // Marks the PHP part as changed so that Refresh runs a pass though the text is the same. The
    // count of 2 below proves that it ran.
    document->GetLanguagePart(L"PHP")->SetChanged(true);
    document->Refresh(false);
    QCOMPARE(writer->m_nEnds, 2);
    QVERIFY(Texts(manager->CollectItems(caret, nullptr)).isEmpty());
    // Written again, the type stays until a pass that re-reads the text.
    writer->m_sType = L"Foo";
    document->Parse(1);
    QVERIFY(Texts(manager->CollectItems(caret, nullptr)).contains(QStringLiteral("fooMethod")));
    writer->m_sType.clear();
    document->Parse(1);
    // Two more passes since the count of 2: the third wrote the type and the fourth, with an empty
    // type, did not.
    QCOMPARE(writer->m_nEnds, 4);
    QVERIFY(Texts(manager->CollectItems(caret, nullptr)).isEmpty());
    parser->RemoveRegionHandler(writer.get());
    if (!fooInDocument)
        m_pParser->GetSymbolIndex().RemoveFile(L"/tmp/lib.php");
}

// Alias is declared nowhere, so completion has nothing to offer until a plug-in answers that the
// name stands for Real. Then the members of Real appear for $x.
void TestSemanticParsers::resolveAlias()
{
    const QString code = QStringLiteral("<?php\nclass Real { function realMethod() {} }\n$x = new Alias();\n$x->");
    auto document = Parsed(code, L"/tmp/alias.php");
    IACManager *manager = Manager(*document);
    const CTextPoint caret = After(code, QStringLiteral("$x->"));
    QVERIFY(Texts(manager->CollectItems(caret, nullptr)).isEmpty());
    QStringList asked;
    // The connection is declared after the list that its function writes to, so it is cut before
    // the list goes. A plain connection would stay on the shared component and later write to a
    // dead list.
    boost::signals2::scoped_connection answer = m_pParser->GetProjectCache()->sigResolveAlias.connect(
        [&asked](const std::wstring &written) {
            asked << Q(written);
            return written == L"Alias" ? std::wstring(L"Real") : std::wstring();
        });
    // A handler that knows nothing does not stand in the way.
    boost::signals2::scoped_connection nothing
        = m_pParser->GetProjectCache()->sigResolveAlias.connect([](const std::wstring &) { return std::wstring(); });
    QCOMPARE(Texts(manager->CollectItems(caret, nullptr)), QStringList{"realMethod"});
    // One completion asks once, with the name as it is written in the text.
    QCOMPARE(asked, QStringList{"Alias"});
}

void TestSemanticParsers::languageQuery()
{
    const QString code = QStringLiteral("<?php\nclass Qux { function quxMethod() {} }\n$f = new Qux();\n$f->");
    auto document = Parsed(code, L"/tmp/query.php");
    IACManager *manager = Manager(*document);
    manager->AddHandler(boost::make_shared<CGroupHandler>());
    const CTextPoint caret = After(code, QStringLiteral("$f->"));
    // The handler's item stands before the layer's own, an order that the joined text checks too.
    QCOMPARE(Texts(manager->CollectItems(caret, nullptr)).join(QLatin1Char(',')), QStringLiteral("vantor_hook,quxMethod"));

    QStringList asked;
    // The handler reads this by reference, so the test can change its answer later without
    // connecting again.
    bool standBack = true;
    boost::signals2::scoped_connection query = m_pParser->sigLanguageQuery.connect(
        [&](const std::wstring &language, const CTextPoint &pos) {
            asked << Q(language) + QLatin1Char('@') + Point(pos);
            return standBack;
        });
    boost::signals2::scoped_connection other
        = m_pParser->sigLanguageQuery.connect([](const std::wstring &, const CTextPoint &) { return false; });
    // True from one handler: the layer's own items stand back, the handlers' remain.
    QCOMPARE(Texts(manager->CollectItems(caret, nullptr)), QStringList{"vantor_hook"});
    // The question carries the language and the caret, here "PHP@3:4", the place behind "$f->" in
    // the last line, and it is put once for a completion.
    QCOMPARE(asked, QStringList{QStringLiteral("PHP@") + Point(caret)});
    // The names of the catalogue and the index stand back too.
    const QString names = QStringLiteral("<?php\nQu");
    auto plain = Parsed(names, L"/tmp/query-names.php");
    Manager(*plain)->AddHandler(boost::make_shared<CGroupHandler>());
    QCOMPARE(Texts(Manager(*plain)->CollectItems(After(names, QStringLiteral("Qu")), nullptr)), QStringList{"vantor_hook"});
    standBack = false;
    QCOMPARE(Texts(manager->CollectItems(caret, nullptr)), (QStringList{"vantor_hook", "quxMethod"}));
    // The project cache's question counts as well.
    {
        // The inner block ends this connection at its closing brace. The check after it shows that
        // the names come back as soon as no handler answers true.
        boost::signals2::scoped_connection cached = m_pParser->GetProjectCache()->sigLanguageQuery.connect(
            [](const std::wstring &language, const CTextPoint &) { return language == L"PHP"; });
        QCOMPARE(Texts(manager->CollectItems(caret, nullptr)), QStringList{"vantor_hook"});
    }
    QVERIFY(Texts(Manager(*plain)->CollectItems(After(names, QStringLiteral("Qu")), nullptr)).contains(QStringLiteral("Qux")));
}

void TestSemanticParsers::groupAndType()
{
    const QString code = QStringLiteral("<?php\nvan");
    auto document = Parsed(code, L"/tmp/group.php");
    IACManager *manager = Manager(*document);
    manager->AddHandler(boost::make_shared<CGroupHandler>());
    // Filter goes by the prefix it is given, not by the "van" in the text. With "vantor_h" the
    // handler's item alone remains of all that was collected.
    const ACItems items
        = CACManager::Filter(manager->CollectItems(After(code, QStringLiteral("van")), nullptr), L"vantor_h");
    QCOMPARE(Texts(items), QStringList{"vantor_hook"});
    QCOMPARE(Q(items.front()->GetGroup()), QStringLiteral("Vantor"));
    QCOMPARE(Q(items.front()->GetType()), QStringLiteral("Hook"));

    // What the list gets of the item, and what its pane shows beside it.
    const TE::Editor::CCompletionList::SEntry entry = CACManager::EntryOf(items.front());
    QCOMPARE(entry.group, QStringLiteral("Vantor"));
    QCOMPARE(entry.type, QStringLiteral("Hook"));
    TE::Editor::CCompletionList list;
    // The second entry has a text only. The selection moves on to it below to show that the pane
    // goes away when there is nothing to put in it.
    list.SetEntries({entry, TE::Editor::CCompletionList::SEntry{QIcon(), QStringLiteral("plain"), QString(), {}, {}}});
    list.ShowAt(QPoint(10, 10), 16);
    QLabel *pane = nullptr;
    // The pane is a window of its own, so it is looked for among the application's top-level
    // windows by its object name. The cast relies on that name belonging to a QLabel.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("CompletionTip"))
            pane = static_cast<QLabel *>(window);
    }
    QVERIFY(pane);
    // Waits while events are handled, since the pane need not be visible the moment ShowAt
    // returns.
    QTRY_VERIFY(pane->isVisible());
    QCOMPARE(pane->text(), QStringLiteral("Vantor \u00B7 Hook\nvantor_hook($name)"));
    // An entry without group, type and tooltip has no pane.
    list.MoveSelection(1);
    QTRY_VERIFY(!pane->isVisible());
    TE::Editor::CCompletionList::SEntry typeOnly;
    typeOnly.type = QStringLiteral("Theme");
    // With the group empty, the type stands alone, without the dot that joins the two above.
    QCOMPARE(TE::Editor::CCompletionList::PaneText(typeOnly), QStringLiteral("Theme"));
    list.HideAll();
}

// The operations under the names plug-ins call them by.
void TestSemanticParsers::partsNames()
{
    const QString code = QStringLiteral("<?php\nclass Named { function namedMethod() {} }\n$f = 1;\n");
    auto document = Parsed(code, L"/tmp/names.php");
    IGRDocument *parsed = document.get();
    const CTextPoint inFoo = After(code, QStringLiteral("namedMe"));
    QCOMPARE(Q(parsed->GetLanguageService()->GetLanguageAt(inFoo.x, inFoo.y)), QStringLiteral("PHP"));
    ILanguageZones *zones = parsed->GetLanguageZones();
    QCOMPARE(Q(zones->GetLanguageAt(0, 0)), QStringLiteral("PHP"));
    ILanguageRanges *ranges = parsed->GetLanguageRanges();
    std::vector<SEnclosingSymbol> around;
    ranges->GetSymbolsAt(around, L"PHP", inFoo);
    // The caret is inside the method's name, so the class Named and the method namedMethod hold
    // it, and $f in the next line does not.
    QCOMPARE(int(around.size()), 2);
    IGRLanguageService *service = parsed->GetLanguageService();
    CSymbolRecordTree tree;
    QVERIFY(service->GetSymbolTree(L"PHP", tree));
    const std::vector<SemanticParserPtr> parts = parsed->GetLanguageParts();
    QVERIFY(std::find(parts.begin(), parts.end(), parsed->GetSemanticParser(L"PHP")) != parts.end());

    IGRItemMaker *maker = m_pParser->GetItemMaker();
    // The list starts with one made item, and both ways of adding members append to it. Neither
    // removes doubles, so namedMethod is there twice at the end.
    ACItems items{maker->CreateIconItem(L"made", QIcon())};
    IGRClassMemberProvider *members = m_pParser->GetPhpServices()->GetClassMemberProvider();
    members->AddClassMembers(items, L"Named", 4, nullptr);
    m_pParser->GetProjectCache()->GetSymbolIndex()->AddClassMembers(items, L"Named", 1, 0);
    QCOMPARE(Texts(items), (QStringList{"made", "namedMethod", "namedMethod"}));

    ISymbol symbol;
    symbol.valueText = L"new Widget()";
    QCOMPARE(Q(symbol.GetValueText()), QStringLiteral("new Widget()"));

    boost::shared_ptr<IReader> reader = parsed->GetReader();
    QCOMPARE(Q(reader->GetText(6, 1, 11, 1)), QStringLiteral("Named"));
}

// This main makes a full QApplication, which the completion list and its label in groupAndType
// need.
QTEST_MAIN(TestSemanticParsers)
#include "tst_semanticparsers.moc"
