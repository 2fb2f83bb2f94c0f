// The symbol index's answers: names asked in their forms, kinds asked by their groups,
// one symbol per name with a place per declaration, class records under the language
// key, and cyclic or self-referring bases that every question gets through.

#include "Outside/Parser/PhpDeclScanner.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/SymbolIndex.h"

#include <QtTest>

using namespace TE::SyntaxParser;

namespace {

std::vector<SPhpDecl> Scan(const QString &text)
{
    return ScanPhpDeclarations(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

// With the variables, as the project's files are read.
std::vector<SPhpDecl> ScanAll(const QString &text)
{
    return ScanPhpSymbols(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

// "name kind S1" per entry; kinds: c class, f function, v variable (and property), k constant.
QStringList Listed(const std::vector<SymbolEntryPtr> &entries)
{
    QStringList out;
    for (const SymbolEntryPtr &entry : entries) {
        const ISynRegion *kind = entry->GetKind();
        const char *letter = kind == CStatesRegistry::Get().GetPhpSymbolKind(IRegionKinds::SymbolClass)        ? "c"
                             : kind == CStatesRegistry::Get().GetPhpSymbolKind(IRegionKinds::SymbolFunction)   ? "f"
                             : kind == CStatesRegistry::Get().GetPhpSymbolKind(IRegionKinds::SymbolVariable)   ? "v"
                             : kind == CStatesRegistry::Get().GetPhpKind(IStatesRegistry::ConstantName)        ? "k"
                                                                                                               : "?";
        out << QString::fromStdWString(entry->GetName()) + QLatin1Char(' ') + QLatin1String(letter)
                   + QLatin1Char(' ') + QString::fromStdWString(entry->GetInfo().GetS1());
    }
    return out;
}

ISynRegion *Kind(IStatesRegistry::EPhpKind kind)
{
    return CStatesRegistry::Get().GetPhpKind(kind);
}

} // namespace

class TestSymbolIndex : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hasSymbol_data();
    void hasSymbol();
    void placesAndMembers();
    void classRecords();
    void filesReplacedAndRemoved();
    void snapshotsOutliveClear();
    void listsOfTheProject();
    void variablesFollowTheirFile();
    void namesTypedAwayLeaveThePool();

private:
    CSymbolIndex m_index;
};

void TestSymbolIndex::init()
{
    m_index.Clear();
    m_index.SetFile(L"/p/a.php",
                    Scan(QStringLiteral("<?php namespace App\\Model;\n"
                                        "class User extends Base implements \\JsonSerializable { function save() {} const T = 1; }\n"
                                        "interface Named {}\n"
                                        "function helper() {}\n"
                                        "const LIMIT = 5;\n")));
    m_index.SetFile(L"/p/b.php",
                    Scan(QStringLiteral("<?php\nclass Loop extends Loop {}\nclass A extends B {}\nclass B extends A {}\n"
                                        "function helper() {}\nenum Suit { case Hearts; }\n")));
    // define() as the first statement of a body, and further in.
    m_index.SetFile(L"/p/d.php",
                    Scan(QStringLiteral("<?php function f() { define('A', 1); }\n"
                                        "class K { function m() { define('B', 2); } }\n"
                                        "$g = function () { define('C', 3); };\n"
                                        "function h($x) { if ($x) { define('D', 4); } $y = 1; define('E', 5); }\n")));
}

void TestSymbolIndex::hasSymbol_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("has");
    const int classKind = IStatesRegistry::ClassName;
    const int function = IStatesRegistry::FunctionName;
    const int constant = IStatesRegistry::ConstantName;
    QTest::newRow("qualified class") << "App\\Model\\User" << classKind << true;
    QTest::newRow("fully qualified class") << "\\App\\Model\\User" << classKind << true;
    QTest::newRow("short class name") << "User" << classKind << true;
    QTest::newRow("class name in another case") << "app\\model\\USER" << classKind << true;
    QTest::newRow("part of a namespace is no class") << "Model" << classKind << false;
    QTest::newRow("wrong namespace") << "Other\\User" << classKind << false;
    QTest::newRow("interface under the class kind") << "Named" << classKind << true;
    QTest::newRow("enum under the class kind") << "Suit" << classKind << true;
    QTest::newRow("function is no class") << "helper" << classKind << false;
    QTest::newRow("method under the function kind") << "App\\Model\\User::save" << function << true;
    QTest::newRow("constant name keeps its case") << "limit" << constant << false;
    QTest::newRow("constant") << "App\\Model\\LIMIT" << constant << true;
    QTest::newRow("empty name") << "" << classKind << false;
    QTest::newRow("define first in a function body") << "A" << constant << true;
    QTest::newRow("define first in a method body") << "B" << constant << true;
    QTest::newRow("define first in a closure") << "C" << constant << true;
    QTest::newRow("define in a block of a function") << "D" << constant << true;
    QTest::newRow("define after a statement of a function") << "E" << constant << true;
    QTest::newRow("the function around a define") << "f" << function << true;
}

void TestSymbolIndex::hasSymbol()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, has);
    QCOMPARE(m_index.GetStore()->HasSymbol(name.toStdWString(), Kind(IStatesRegistry::EPhpKind(kind))), has);
}

void TestSymbolIndex::placesAndMembers()
{
    // The function declared in two files: one top-level symbol with both places.
    int helpers = 0;
    for (const GRSymbolPtr &symbol : m_index.GetTopSymbols()) {
        if (symbol->GetName() == L"helper" || symbol->GetName() == L"App\\Model\\helper")
            ++helpers;
        if (symbol->GetName() == L"App\\Model\\User") {
            std::vector<std::wstring> children;
            for (const GRSymbolPtr &child : m_index.GetChildren(symbol))
                children.push_back(child->GetName());
            QCOMPARE(children, (std::vector<std::wstring>{L"save", L"T"}));
            QCOMPARE(symbol->GetPlaces().size(), size_t(1));
            QCOMPARE(symbol->GetPlaces()[0].startLine, 1);
        }
    }
    QCOMPARE(helpers, 2);
    m_index.SetFile(L"/p/c.php", Scan(QStringLiteral("<?php\n\nfunction helper() {}\n")));
    for (const GRSymbolPtr &symbol : m_index.GetTopSymbols()) {
        if (symbol->GetName() == L"helper") {
            const std::vector<SSymbolRange> places = symbol->GetPlaces();
            QCOMPARE(places.size(), size_t(2));
            QCOMPARE(places[0].file, std::wstring(L"/p/b.php"));
            QCOMPARE(places[1].file, std::wstring(L"/p/c.php"));
            QCOMPARE(places[1].startLine, 2);
            QCOMPARE(places[1].startColumn, 9);
            QCOMPARE(places[1].endColumn, 15);
        }
    }
    std::vector<SSymbolData> found;
    m_index.FindDeclarations(L"helper", found);
    QCOMPARE(found.size(), size_t(3));
}

void TestSymbolIndex::classRecords()
{
    SymbolEntryPtr user = m_index.GetClass(L"User", L"PHP");
    QVERIFY(user);
    QCOMPARE(user->GetInfo().GetBases(), (std::vector<std::wstring>{L"Base", L"\\JsonSerializable"}));
    QVERIFY(!m_index.GetClass(L"User", L"JS"));
    // Bases that lead back to the class: the records are finite and answer at once.
    QCOMPARE(m_index.GetClass(L"Loop", L"PHP")->GetInfo().GetBases(), std::vector<std::wstring>{L"Loop"});
    QCOMPARE(m_index.GetClass(L"A", L"PHP")->GetInfo().GetBases(), std::vector<std::wstring>{L"B"});
    for (const GRSymbolPtr &symbol : m_index.GetStore()->GetSymbolsOfKind(Kind(IStatesRegistry::ClassName))) {
        if (symbol->GetName() == L"Loop")
            QCOMPARE(symbol->GetClassInfo()->GetParents(), std::vector<std::wstring>{L"Loop"});
    }
    // The function's texts for tooltips.
    const std::vector<SymbolEntryPtr> save = m_index.Find(L"save");
    QCOMPARE(save.size(), size_t(1));
    QCOMPARE(save[0]->GetName(), std::wstring(L"App\\Model\\User::save"));
    QCOMPARE(save[0]->GetInfo().GetLeadingText(), std::wstring(L"function"));
}

void TestSymbolIndex::filesReplacedAndRemoved()
{
    ISynRegion *classKind = Kind(IStatesRegistry::ClassName);
    QVERIFY(m_index.GetStore()->HasSymbol(L"Loop", classKind));
    // A snapshot taken before stays as it was.
    const std::vector<GRSymbolPtr> before = m_index.GetTopSymbols();
    m_index.SetFile(L"/p/b.php", Scan(QStringLiteral("<?php class Renamed {}")));
    QVERIFY(!m_index.GetStore()->HasSymbol(L"Loop", classKind));
    QVERIFY(m_index.GetStore()->HasSymbol(L"Renamed", classKind));
    QVERIFY(std::any_of(before.begin(), before.end(), [](const GRSymbolPtr &s) { return s->GetName() == L"Loop"; }));
    m_index.RemoveFile(L"/p/b.php");
    QVERIFY(!m_index.GetStore()->HasSymbol(L"Renamed", classKind));
    QVERIFY(m_index.GetStore()->HasSymbol(L"User", classKind));
}

void TestSymbolIndex::snapshotsOutliveClear()
{
    // Symbols and entries handed out keep their names, bases, parameters and places
    // after the project closed (the index cleared) and another filled it again.
    const std::vector<GRSymbolPtr> top = m_index.GetTopSymbols();
    const std::vector<SymbolEntryPtr> saves = m_index.Find(L"App\\Model\\User::save");
    QCOMPARE(saves.size(), size_t(1));
    m_index.Clear();
    m_index.SetFile(L"/q/c.php", Scan(QStringLiteral("<?php class Other { function save(int $a) {} }")));
    QVERIFY(m_index.Find(L"App\\Model\\User").empty());
    const auto user = std::find_if(top.begin(), top.end(), [](const GRSymbolPtr &s) { return s->GetName() == L"App\\Model\\User"; });
    QVERIFY(user != top.end());
    QCOMPARE((*user)->GetClassInfo()->GetParents(), (std::vector<std::wstring>{L"Base", L"\\JsonSerializable"}));
    QCOMPARE((*user)->GetPlaces().front().file, std::wstring(L"/p/a.php"));
    QCOMPARE(saves.front()->GetName(), std::wstring(L"App\\Model\\User::save"));
    QCOMPARE(saves.front()->GetInfo().GetS3(), std::wstring(L"function"));
    QVERIFY(saves.front()->GetInfo().GetL2().empty());
    // The same text in two declarations reads the same in both.
    const std::vector<SymbolEntryPtr> others = m_index.Find(L"Other::save");
    QCOMPARE(others.size(), size_t(1));
    QCOMPARE(others.front()->GetInfo().GetL2(), std::vector<std::wstring>{L"int $a"});
}

// The lists completion and tooltips walk: functions, every symbol with the files'
// variables, a class's members (properties with the variable kind), a name of a kind.
void TestSymbolIndex::listsOfTheProject()
{
    m_index.Clear();
    m_index.SetFile(L"/p/shop.php",
                    ScanAll(QStringLiteral("<?php\nclass Cart { public $total = 0; private static $n; const MAX = 3;\n"
                                           "  function pay($sum) { $receipt = new Receipt; } }\n"
                                           "function savvo_function_foo($a, $b) {}\n"
                                           "$cart = new Cart();\nclass Receipt { public $id; }\n")));
    m_index.SetFile(L"/p/index.php",
                    ScanAll(QStringLiteral("<?php\nfunction savvo_function_foo($c) {}\n$cart = 1; $savvo->assign('cart', $cart);\n")));

    QCOMPARE(Listed(m_index.GetFunctions()), (QStringList{"savvo_function_foo f ", "savvo_function_foo f "}));
    // Path order; each file's declarations, then its variables (parameters too).
    QCOMPARE(Listed(m_index.GetSymbols()),
             (QStringList{"savvo_function_foo f ", "c v ", "cart v ", "savvo v ",
                          "Cart c ", "Cart::total v ", "Cart::n v ", "Cart::MAX k ", "Cart::pay f ",
                          "savvo_function_foo f ", "Receipt c ", "Receipt::id v ", "sum v ", "receipt v Receipt", "a v ",
                          "b v ", "cart v Cart"}));
    // Members by their qualified name; their own name without the class.
    const std::vector<SymbolEntryPtr> members = m_index.GetClassMembers(L"Cart");
    QCOMPARE(Listed(members), (QStringList{"Cart::total v ", "Cart::n v ", "Cart::MAX k ", "Cart::pay f "}));
    QCOMPARE(members.front()->GetOwnName(), std::wstring(L"total"));
    QCOMPARE(members.back()->GetOwnName(), std::wstring(L"pay"));
    QCOMPARE(Listed(m_index.GetClassMembers(L"cart")), Listed(members));
    QCOMPARE(Listed(m_index.GetClassMembers(L"Receipt")), QStringList{"Receipt::id v "});
    QVERIFY(m_index.GetClassMembers(L"Basket").empty());
    QVERIFY(m_index.GetClassMembers(L"").empty());

    // One entry per declaration, in file order: the last one is the last file's.
    ISynRegion *function = CStatesRegistry::Get().GetPhpSymbolKind(IRegionKinds::SymbolFunction);
    ISynRegion *variable = CStatesRegistry::Get().GetPhpSymbolKind(IRegionKinds::SymbolVariable);
    const std::vector<SymbolEntryPtr> foo = m_index.FindSymbols(L"savvo_function_foo", function);
    QCOMPARE(foo.size(), size_t(2));
    QCOMPARE(foo[0]->GetInfo().GetL2(), std::vector<std::wstring>{L"$c"});
    QCOMPARE(foo[1]->GetInfo().GetL2(), (std::vector<std::wstring>{L"$a", L"$b"}));
    QCOMPARE(foo[1]->GetPlace().file, std::wstring(L"/p/shop.php"));
    QCOMPARE(Listed(m_index.FindSymbols(L"cart", variable)), (QStringList{"cart v ", "cart v Cart"}));
    QVERIFY(m_index.FindSymbols(L"Cart", variable).empty());
    QCOMPARE(Listed(m_index.FindSymbols(L"Cart", nullptr)), QStringList{"Cart c "});
    QVERIFY(m_index.FindSymbols(L"savvo_function_foo", variable).empty());

    // Variables are not declarations: the tree, the store and the name lookups leave them out.
    QVERIFY(m_index.Find(L"sum").empty());
    QVERIFY(!m_index.GetStore()->HasSymbol(L"sum", variable));
    for (const GRSymbolPtr &symbol : m_index.GetTopSymbols())
        QVERIFY(symbol->GetName() != L"cart");
    const QStringList ofKind = Listed(m_index.GetSymbolsOfKind(variable));
    QCOMPARE(ofKind, (QStringList{"Cart::total v ", "Cart::n v ", "Receipt::id v "}));
}

// A file's variables go with its declarations: replaced, removed, cleared; a variable's
// place is its name's.
void TestSymbolIndex::variablesFollowTheirFile()
{
    m_index.Clear();
    m_index.SetFile(L"/p/a.php", ScanAll(QStringLiteral("<?php\n  $one = new A;\n")));
    std::vector<SymbolEntryPtr> one = m_index.FindSymbols(L"one", nullptr);
    QCOMPARE(one.size(), size_t(1));
    QCOMPARE(one[0]->GetPlace().file, std::wstring(L"/p/a.php"));
    QCOMPARE(one[0]->GetPlace().startLine, 1);
    QCOMPARE(one[0]->GetPlace().startColumn, 3);
    QCOMPARE(one[0]->GetPlace().endColumn, 6);
    m_index.SetFile(L"/p/a.php", ScanAll(QStringLiteral("<?php $two = 2;")));
    QVERIFY(m_index.FindSymbols(L"one", nullptr).empty());
    QCOMPARE(m_index.FindSymbols(L"two", nullptr).size(), size_t(1));
    // An entry handed out stays readable after its file went.
    m_index.RemoveFile(L"/p/a.php");
    QVERIFY(m_index.GetSymbols().empty());
    QCOMPARE(one[0]->GetName(), std::wstring(L"one"));
    QCOMPARE(one[0]->GetInfo().GetS1(), std::wstring(L"A"));
}

void TestSymbolIndex::namesTypedAwayLeaveThePool()
{
    // A document's names as they are typed, a pass after each letter: the pool keeps what
    // the files hold now, not every name they ever held.
    const std::vector<SymbolEntryPtr> before = m_index.Find(L"App\\Model\\User::save");
    QCOMPARE(before.size(), size_t(1));
    const size_t start = m_index.PooledTexts();
    for (int i = 0; i < 30000; ++i)
        m_index.SetFile(
            L"/p/typed.php",
            ScanAll(QStringLiteral("<?php function f%1($x%1) { $v%1 = new C%1; }").arg(i)));
    QVERIFY2(m_index.PooledTexts() < 2 * start + 10000,
             qPrintable(QString::number(m_index.PooledTexts())));
    // What was found before reads as it did; the index answers as before.
    QCOMPARE(before.front()->GetName(), std::wstring(L"App\\Model\\User::save"));
    QCOMPARE(before.front()->GetInfo().GetS3(), std::wstring(L"function"));
    QCOMPARE(m_index.Find(L"App\\Model\\User::save").size(), size_t(1));
    QCOMPARE(Listed(m_index.Find(L"f29999")), QStringList{QStringLiteral("f29999 f ")});
    QVERIFY(m_index.Find(L"f29998").empty());
    QCOMPARE(Listed(m_index.FindSymbols(L"v29999", nullptr)),
             QStringList{QStringLiteral("v29999 v C29999")});
}

QTEST_GUILESS_MAIN(TestSymbolIndex)
#include "tst_symbolindex.moc"
