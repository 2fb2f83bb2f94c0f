// The declarations read from PHP texts: a table of tricky snippets, every PHP file of
// a real code base (a Debian package) against php's own tokenizer (the script
// php_declarations.php beside this test), and damaged or hostile input.

#include "Outside/Parser/PhpDeclScanner.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace TE::SyntaxParser;

namespace {

// These words are part of the data the tests compare: the tables spell them out, and
// agreesWithPhpOnPackage joins them with what php_declarations.php prints. Changing one here means
// changing it there. "const" is a constant outside classes, "constant" one that belongs to a
// class.
const char *KindName(SPhpDecl::EKind kind)
{
    switch (kind) {
    case SPhpDecl::Class:
        return "class";
    case SPhpDecl::Interface:
        return "interface";
    case SPhpDecl::Trait:
        return "trait";
    case SPhpDecl::Enum:
        return "enum";
    case SPhpDecl::Function:
        return "function";
    case SPhpDecl::Method:
        return "method";
    case SPhpDecl::ClassConstant:
        return "constant";
    case SPhpDecl::EnumCase:
        return "case";
    case SPhpDecl::Constant:
        return "const";
    case SPhpDecl::Property:
        return "property";
    case SPhpDecl::Variable:
        return "variable";
    }
    return "?";
}

std::vector<SPhpDecl> Scan(const QString &text)
{
    // Both types are 16 bits wide, so the text is read in place. The length counts UTF-16 units,
    // not characters: an emoji counts as two. The pointer is good only as long as the text is
    // unchanged and alive, which holds for this one call.
    return ScanPhpDeclarations(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

// "kind name" per declaration, in text order.
QStringList Names(const QString &text)
{
    QStringList out;
    // The qualified name carries the owner, as in "method A::m" or "class A\B", so a member given
    // to the wrong class shows up as a different name.
    for (const SPhpDecl &decl : Scan(text))
        out << QString::fromLatin1(KindName(decl.kind)) + QLatin1Char(' ')
                   + QString::fromStdWString(decl.QualifiedName());
    return out;
}

// "function:name=class" per variable ScanPhpSymbols lists, in its order; the
// declarations before them must be those ScanPhpDeclarations gives.
QStringList Variables(const QString &text)
{
    const auto *p = reinterpret_cast<const char16_t *>(text.utf16());
    const std::vector<SPhpDecl> all = ScanPhpSymbols(p, size_t(text.size()));
    const std::vector<SPhpDecl> decls = ScanPhpDeclarations(p, size_t(text.size()));
    QStringList out;
    for (size_t i = 0; i < all.size(); ++i) {
        const SPhpDecl &decl = all[i];
        if (decl.kind != SPhpDecl::Variable) {
            // The same index fits both lists because the declarations come first in what
            // ScanPhpSymbols gives. A different name or kind, or a variable placed between
            // declarations, adds an entry no table row expects, and so fails the row.
            if (i >= decls.size() || decls[i].QualifiedName() != decl.QualifiedName() || decls[i].kind != decl.kind)
                out << QStringLiteral("declarations differ");
            continue;
        }
        // "f:a=A" is the variable a of function f, last given a new A. At top level the part
        // before the colon is empty, and where no class is known nothing follows the "=".
        out << QString::fromStdWString(decl.owner + L":" + decl.name + L"=" + decl.returnType);
    }
    return out;
}

// What php printed about one file of the corpus: its lines' fields after the file's
// index; broken when php could not parse the file.
struct SJudged
{
    // The corpus tests skip such a file, as there is no answer of php's to compare with.
    bool broken = false;
    std::vector<QList<QByteArray>> rows;
};

// The corpus's PHP files (TESSEL_PHP_CORPUS), sorted, and what php printed about each,
// running a script of this folder with the list of the files as its argument ("<file
// index> TAB <fields>" lines, "<file index> TAB error" for a broken file); false, with the
// reason, when that could not be done.
bool JudgeCorpus(const QString &script, QStringList &files, std::vector<SJudged> &judged, QString &why)
{
    // Files are only appended, so the caller passes an empty list. Their position in the sorted
    // list is the key that ties php's output to a file; the order must stay as it is from the
    // writing of the list until judged has been used.
    const QString root = qEnvironmentVariable("TESSEL_PHP_CORPUS");
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    if (php.isEmpty()) {
        why = QStringLiteral("php-cli is needed as the judge");
        return false;
    }
    QDirIterator it(root, {QStringLiteral("*.php")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    // A folder that does not exist gives no files and ends here with a reason, instead of passing
    // with nothing compared.
    if (files.size() <= 100) {
        why = QStringLiteral("too few PHP files under ") + root;
        return false;
    }
    // Removes the folder and the list in it when the function ends; php has to be done with the
    // list by then, which the wait below sees to.
    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("files.txt")));
    if (!list.open(QIODevice::WriteOnly) || list.write(files.join(QLatin1Char('\n')).toUtf8() + '\n') < 0) {
        why = QStringLiteral("cannot write the list of files");
        return false;
    }
    // Puts the buffered rest on disk before php opens the file by its name.
    list.close();
    QProcess process;
    // The -d option sets php's memory limit for this run, whatever its own settings say. The
    // script is found through TESSEL_SOURCE_DIR, which must name the root of the source tree.
    process.start(php, {QStringLiteral("-d"), QStringLiteral("memory_limit=1G"),
                        qEnvironmentVariable("TESSEL_SOURCE_DIR") + QStringLiteral("/Outside/Parser/tests/") + script,
                        list.fileName()});
    // False from the wait covers both a php that did not start and one still running after 240
    // seconds; only after a true result does the exit code count.
    if (!process.waitForFinished(240000) || process.exitCode() != 0) {
        why = script + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    // One entry per file from the start. A file php printed nothing about keeps an empty, unbroken
    // entry, so it is still compared, and anything the scanner finds in it counts as a fault.
    judged.assign(size_t(files.size()), SJudged());
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        QList<QByteArray> parts = line.split('\t');
        // A line "3", "class", "Foo", "12", joined by tabs, belongs to file 3 and leaves the row
        // class, Foo, 12. A line without a tab, such as the empty piece after the last line end,
        // gets -1 and is passed over.
        const int index = parts.size() >= 2 ? parts[0].toInt() : -1;
        if (index < 0 || index >= files.size())
            continue;
        parts.removeFirst();
        if (parts[0] == "error")
            judged[size_t(index)].broken = true;
        else
            judged[size_t(index)].rows.push_back(parts);
    }
    return true;
}

QString ReadText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so in the comparison with php's declarations
    // those expected in it are reported as missing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The table tests need neither php nor the corpus. The two tests on the package skip themselves
// when TESSEL_PHP_CORPUS is not set, but fail when it is set and php cannot be run.
class TestPhpDecls : public QObject
{
    Q_OBJECT

private slots:
    void snippets_data();
    void snippets();
    void variables_data();
    void variables();
    void variablePlaces();
    void detailsOfDeclarations();
    void agreesWithPhpOnPackage();
    void variablesAgreeWithPhpOnPackage();
    void badInput_data();
    void badInput();
};

void TestPhpDecls::snippets_data()
{
    // The list of names is compared whole and in text order. A declaration too many therefore
    // fails a row just as a missing one does, and an empty list says that nothing may be found.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("use function imports nothing") << "<?php use function foo; use const A\\B;" << QStringList();
    QTest::newRow("anonymous class and its members")
        << "<?php $a = new class { function m() {} const C = 1; };" << QStringList();
    // The function at the end shows that the scan comes out of the anonymous body at the right
    // brace; inside it, the function would not be listed.
    QTest::newRow("anonymous class with arguments and bases")
        << "<?php $a = new class(1, 2) extends B implements I { public function m() {} }; function after() {}"
        << QStringList{"function after"};
    // If a brace in quotes were counted, class A would end early and n would appear as a plain
    // function instead of as A::n.
    QTest::newRow("brace in a string inside a method")
        << "<?php class A { function m() { $s = \"}\"; $t = '}'; } function n() {} }"
        << QStringList{"class A", "method A::m", "method A::n"};
    // Here the quoted brace stands in code inside a string, and a "${b}" follows. Both have to
    // balance for n to remain a method of A.
    QTest::newRow("brace in interpolated code")
        << "<?php class A { function m() { $s = \"{$a['}']} ${b}\"; } function n() {} }"
        << QStringList{"class A", "method A::m", "method A::n"};
    QTest::newRow("enum with cases and constants")
        << "<?php enum Suit: string { case H = 'h'; const W = self::H; }"
        << QStringList{"enum Suit", "case Suit::H", "constant Suit::W"};
    QTest::newRow("conditional function") << "<?php if (!function_exists('f')) { function f() {} }"
                                          << QStringList{"function f"};
    // The second namespace has no name, so C stands alone and does not keep the A of the block
    // before it.
    QTest::newRow("braced namespaces")
        << "<?php namespace A { class B {} } namespace { class C {} }" << QStringList{"class A\\B", "class C"};
    QTest::newRow("namespace statement") << "<?php namespace A\\B; interface I {} trait T {} function f() {}"
                                         << QStringList{"interface A\\B\\I", "trait A\\B\\T", "function A\\B\\f"};
    // The comma inside the brackets belongs to the value and must not start a third constant.
    QTest::newRow("two constants in one statement") << "<?php const X = 1, Y = [2, 3];"
                                                    << QStringList{"const X", "const Y"};
    QTest::newRow("method named with a keyword")
        << "<?php class A { function list() {} static function new() {} }"
        << QStringList{"class A", "method A::list", "method A::new"};
    // The brace in the heredoc is never closed. Counted as code, it would put class Y inside a
    // body.
    QTest::newRow("class in a heredoc") << "<?php $x = <<<EOT\nclass X {\nEOT;\nclass Y {}"
                                        << QStringList{"class Y"};
    QTest::newRow("class in an indented nowdoc") << "<?php $x = <<<'EOT'\n  class X { {$a}\n  EOT . 'a';\nclass Y {}"
                                                 << QStringList{"class Y"};
    QTest::newRow("heredoc label inside a line does not end it")
        << "<?php $x = <<<EOT\nthe EOT here\nclass X {}\nEOT;\nfunction g() {}" << QStringList{"function g"};
    QTest::newRow("class in comments") << "<?php // class A {}\n# class B {}\n/* class C {} */ class D {}"
                                       << QStringList{"class D"};
    // After "::" and "->" the word class is a member name and not the start of a declaration.
    QTest::newRow("Foo::class is no declaration") << "<?php $a = Foo::class; $b = $o->class; class E {}"
                                                  << QStringList{"class E"};
    QTest::newRow("named argument class") << "<?php f(class: 1); function g() {}" << QStringList{"function g"};
    QTest::newRow("closures and arrow functions") << "<?php $f = function () { return 1; }; $g = fn($x) => $x;"
                                                  << QStringList();
    // Only a call of the plain function with a fixed name counts. A name from a variable, a string
    // with a variable in it, and methods called define on an object or a class give nothing.
    QTest::newRow("define with a literal name")
        << "<?php define('A', 1); \\define(\"B\", 2); define($n, 3); define(\"C$x\", 4); $o->define('D', 5); Foo::define('E', 6);"
        << QStringList{"const A", "const B"};
    // Constants defined inside a function, method or closure are listed without an owner, since
    // define makes them global. "new define" creates an object and is no call of the function.
    QTest::newRow("define first in a body")
        << "<?php function f() { define('A', 1); } class C { function m() { define('B', 2); } } "
           "$g = function () { define('C', 3); }; $h = fn() => define('D', 4); function g() { new define('E', 5); }"
        << QStringList{"function f", "const A", "class C", "method C::m", "const B", "const C", "const D", "function g"};
    QTest::newRow("text outside php") << "class X {}<?php class Y {} ?>class Z {}<?php class W {}"
                                      << QStringList{"class Y", "class W"};
    QTest::newRow("close tag ends a line comment") << "<?php // x ?>class X {}<?php class Y {}"
                                                   << QStringList{"class Y"};
    // With a type, the name is the last word before the "=": X, not string. Further names after a
    // comma, like Z, have no type of their own but belong to the same class.
    QTest::newRow("class constants with a type")
        << "<?php class A { const string X = 'a'; public const int Y = 1, Z = 2; }"
        << QStringList{"class A", "constant A::X", "constant A::Y", "constant A::Z"};
    // PHP makes such a function global once the method runs, so it is listed as a function and not
    // as A::inner.
    QTest::newRow("function inside a method is a function")
        << "<?php class A { function m() { function inner() {} } }"
        << QStringList{"class A", "method A::m", "function inner"};
    // Only a case directly in the enum's body is one of its cases; the "case B:" lies deeper, in
    // the switch of a method.
    QTest::newRow("switch case in an enum method")
        << "<?php enum E { case A; function m() { switch (1) { case B: } } }"
        << QStringList{"enum E", "case E::A", "method E::m"};
    // A method may end in a semicolon without a body. The scan must not wait for a brace there, or
    // n would be taken for part of m.
    QTest::newRow("abstract and interface methods")
        << "<?php abstract class A { abstract function m(); function n() {} } interface I { function o(); }"
        << QStringList{"class A", "method A::m", "method A::n", "interface I", "method I::o"};
    QTest::newRow("properties with modifiers and types")
        << "<?php class A { private $title; public static ?int $n = 1, $m; var $old; protected readonly A|B $ab;"
           " public function f($param) { $local = 1; } }"
        << QStringList{"class A", "property A::title", "property A::n", "property A::m", "property A::old",
                       "property A::ab", "method A::f"};
    // A parameter becomes a property through its modifier, so $plain stays out. The promoted ones
    // follow the constructor in the list, and the comma in the default [1, 2] does not split the
    // parameter.
    QTest::newRow("properties a constructor promotes")
        << "<?php class P { public function __construct(private string $name, int $plain, public readonly array $list = [1, 2]) {} }"
        << QStringList{"class P", "method P::__construct", "property P::name", "property P::list"};
    // The word static before a variable makes a property only directly in a class body; at top
    // level and in functions it makes a static variable.
    QTest::newRow("no properties outside a class body")
        << "<?php static $s; function f() { static $t; } class C { function m() { static $u; } }"
        << QStringList{"function f", "class C", "method C::m"};
    QTest::newRow("after __halt_compiler nothing")
        << "<?php class A {} __halt_compiler(); class B {}" << QStringList{"class A"};
    // "<?" followed by a blank leaves the text outside PHP, so class A is not seen. "<?=" does
    // open PHP, and class B is.
    QTest::newRow("short open tag is text") << "<? class A {} <?= 1; class B {}" << QStringList{"class B"};
}

void TestPhpDecls::snippets()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QCOMPARE(Names(text), names);
}

void TestPhpDecls::variables_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("variables");

    // The place in the list comes from the first use, the class from the last new. For $cart that
    // is Basket; the 5 assigned afterwards does not take it away.
    QTest::newRow("top level, first use, last new wins")
        << "<?php $cart = new Cart(); $title = 'x'; $cart = new Basket; $cart = 5;"
        << QStringList{":cart=Basket", ":title="};
    // The $a at top level and the $a of f are two entries, and only the second has a class. The
    // type Foo of $b is not taken for its class, while "new self" is resolved to K.
    QTest::newRow("functions and methods are scopes of their own")
        << "<?php $a = 1; function f($a, Foo &$b = null) { $a = new A; $c = 2; }"
           " class K { public $p; function m(int $x) { $this->p = $x; $y = new self; } }"
        << QStringList{":a=", "f:a=A", "f:b=", "f:c=", "K::m:x=", "K::m:y=K"};
    QTest::newRow("namespace qualifies a class written without a leading backslash")
        << "<?php namespace App; $a = new Cart; $b = new \\Lib\\Cart(); $c = new Sub\\Cart;"
        << QStringList{":a=App\\Cart", ":b=Lib\\Cart", ":c=App\\Sub\\Cart"};
    // An import replaces the first part of a name, so Cart\Line becomes Lib\Cart\Line. The alias
    // Bag is found for "new bag()" too, as class names ignore case. "use function" imports no
    // class, which leaves f as App\f, and the next namespace statement drops the imports.
    QTest::newRow("imported classes")
        << "<?php namespace App; use Lib\\Cart, \\Shop\\Basket as Bag; use function Lib\\f;\n"
           "$a = new Cart; $b = new bag(); $c = new Cart\\Line; $d = new f; $e = new Other;\n"
           "namespace Next; $g = new Cart;"
        << QStringList{":a=Lib\\Cart", ":b=Shop\\Basket", ":c=Lib\\Cart\\Line", ":d=App\\f", ":e=App\\Other",
                       ":g=Next\\Cart"};
    // The variables are still listed, just without a class. "==" compares and assigns nothing, and
    // $name gets its own entry after $b because it is first used there.
    QTest::newRow("what gives no class")
        << "<?php $a = new class {}; $b = new $name; $c == new D; $d = new parent; $e = clone new F;"
        << QStringList{":a=", ":b=", ":name=", ":c=", ":d=", ":e="};
    QTest::newRow("not variables")
        << "<?php $this->x; self::$count; A::$b; echo \"$inString {$inCode}\"; // $comment\n"
           "$o = new class { function m() { $inAnonymous = 1; } };"
        << QStringList{":o="};
    // The parameters, the used variables and the locals of a closure all go to f, as does the
    // parameter of an arrow function. Their order is that of the text.
    QTest::newRow("closures count for the code around them")
        << "<?php function f() { $g = function ($p) use ($q) { $r = 1; }; $h = fn($s) => $s; }"
        << QStringList{"f:g=", "f:p=", "f:q=", "f:r=", "f:h=", "f:s="};
    QTest::newRow("class bodies declare properties, not variables")
        << "<?php class C { public $a = 1; static $b; const X = 1; }" << QStringList();
    QTest::newRow("names keep their case") << "<?php $Cart = new Cart; $cart = new cart;"
                                           << QStringList{":Cart=Cart", ":cart=cart"};
    QTest::newRow("text outside php holds none") << "$x <?php $y = 1; ?> $z" << QStringList{":y="};
    // The parameters are listed although neither the closing parenthesis nor a body follows, so
    // variables are available while a function is still being typed.
    QTest::newRow("broken text") << "<?php function f($a, $b" << QStringList{"f:a=", "f:b="};
}

void TestPhpDecls::variables()
{
    QFETCH(QString, text);
    QFETCH(QStringList, variables);
    QCOMPARE(Variables(text), variables);
}

// A variable is placed at its name (after the "$") where it is first written, in UTF-16
// columns; a file of many assignments lists each name once.
void TestPhpDecls::variablePlaces()
{
    const QString text = QStringLiteral("<?php\n/* \U0001F600 */ $first = 1;\n$first = new A;\n");
    const auto found = ScanPhpSymbols(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].line, 1);
    // The "$" is found at index 9, as the emoji takes two places, so the name starts at column 10
    // and ends before column 15. Lines count from 0. The place stays at the first use although the
    // class A comes from the line below.
    QCOMPARE(found[0].column, int(text.split('\n')[1].indexOf('$')) + 1);
    QCOMPARE(found[0].endColumn, found[0].column + 5);
    QCOMPARE(found[0].returnType, std::wstring(L"A"));

    QString many = QStringLiteral("<?php\n");
    // Each name occurs for two values of i, 5000 apart, with two assignments each time. The entry
    // at index 3 is v3, whose last new is at i = 5003; hence D5003 below. The 20 000 assignments
    // must still give 5000 entries.
    for (int i = 0; i < 10000; ++i)
        many += QStringLiteral("$v%1 = new C%2; $v%1 = new D%2;\n").arg(i % 5000).arg(i);
    const auto listed = ScanPhpSymbols(reinterpret_cast<const char16_t *>(many.utf16()), size_t(many.size()));
    QCOMPARE(listed.size(), size_t(5000));
    QCOMPARE(listed[3].returnType, std::wstring(L"D5003"));
}

// Places and the texts shown for a declaration.
void TestPhpDecls::detailsOfDeclarations()
{
    const QString text = QStringLiteral(
        "<?php\n"
        "namespace App;\n"
        "/* \U0001F600 */ class Shop extends Base implements I1, \\I2 {\n"
        "    use T1, T2;\n"
        "    public static function add(int $a, array $b = [1, 2], ...$rest): ?Shop { }\n"
        "}\n");
    const std::vector<SPhpDecl> decls = Scan(text);
    // The "use T1, T2;" in the class body is no declaration of its own; the traits appear among
    // the bases of Shop instead.
    QCOMPARE(int(decls.size()), 2);
    const SPhpDecl &shop = decls[0];
    QCOMPARE(shop.name, std::wstring(L"App\\Shop"));
    QCOMPARE(shop.line, 2);
    // The emoji counts two columns, as the editor counts them.
    QCOMPARE(shop.column, 15);
    QCOMPARE(shop.endColumn, 19);
    // The order is extends, implements, then the traits. The names are kept as written, with the
    // backslash of \I2 and without the namespace App, unlike the name of the class itself.
    QCOMPARE(shop.bases, (std::vector<std::wstring>{L"Base", L"I1", L"\\I2", L"T1", L"T2"}));
    const SPhpDecl &add = decls[1];
    QCOMPARE(add.owner, std::wstring(L"App\\Shop"));
    QCOMPARE(add.line, 4);
    // Four blanks and "public static function " with its 23 characters come before the name.
    QCOMPARE(add.column, 27);
    QCOMPARE(add.leading, std::wstring(L"public static function"));
    // The comma inside [1, 2] does not end a parameter. Types, defaults and the dots stay in the
    // text.
    QCOMPARE(add.parameters, (std::vector<std::wstring>{L"int $a", L"array $b = [1, 2]", L"...$rest"}));
    // For a function this field holds the written return type; for a variable of ScanPhpSymbols
    // the same field holds the class it was last given.
    QCOMPARE(add.returnType, std::wstring(L"?Shop"));
}

void TestPhpDecls::agreesWithPhpOnPackage()
{
    if (qEnvironmentVariable("TESSEL_PHP_CORPUS").isEmpty())
        QSKIP("TESSEL_PHP_CORPUS is not set");
    QStringList files;
    std::vector<SJudged> judged;
    QString why;
    QVERIFY2(JudgeCorpus(QStringLiteral("php_declarations.php"), files, judged, why), qPrintable(why));

    int compared = 0;
    int declarations = 0;
    QStringList faults;
    for (int i = 0; i < files.size(); ++i) {
        if (judged[size_t(i)].broken)
            continue;
        // Sets, so order plays no part. The line is in the key, "class App\Shop 3" for instance,
        // which keeps two declarations of the same name on different lines apart.
        std::set<QString> expected;
        // value() gives an empty field where php printed fewer than three; indexing would go past
        // the end of the row.
        for (const QList<QByteArray> &parts : judged[size_t(i)].rows)
            expected.insert(QString::fromUtf8(parts.value(0) + ' ' + parts.value(1) + ' ' + parts.value(2)));
        const QString text = ReadText(files[i]);
        std::set<QString> got;
        // The scanner counts lines from 0 and php from 1, hence the + 1.
        for (const SPhpDecl &decl : Scan(text))
            got.insert(QString::fromLatin1(KindName(decl.kind)) + QLatin1Char(' ')
                       + QString::fromStdWString(decl.QualifiedName()) + QLatin1Char(' ')
                       + QString::number(decl.line + 1));
        ++compared;
        declarations += int(got.size());
        // Both directions are needed: the first loop finds what the scanner missed, the second
        // what it made up.
        for (const QString &name : expected) {
            if (!got.count(name))
                faults << files[i] + QStringLiteral(": missing ") + name;
        }
        for (const QString &name : got) {
            if (!expected.count(name))
                faults << files[i] + QStringLiteral(": extra ") + name;
        }
    }
    qInfo("%d files, %d declarations compared", compared, declarations);
    // Guards against a pass with little compared: php must have been able to parse more than half
    // of the files.
    QVERIFY(compared > files.size() / 2);
    QVERIFY(declarations > 1000);
    // At most 20 faults are shown, since one slip of the scanner can repeat in many files.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(QLatin1Char('\n'))));
}

// Every variable listed for a file of the corpus is one php's tokenizer sees there, by
// its name and on the line where it is placed; the names php sees outside strings and
// class bodies are nearly all listed.
void TestPhpDecls::variablesAgreeWithPhpOnPackage()
{
    if (qEnvironmentVariable("TESSEL_PHP_CORPUS").isEmpty())
        QSKIP("TESSEL_PHP_CORPUS is not set");
    QStringList files;
    std::vector<SJudged> judged;
    QString why;
    QVERIFY2(JudgeCorpus(QStringLiteral("php_variables.php"), files, judged, why), qPrintable(why));

    int variables = 0;
    int seenNames = 0;
    int listedNames = 0;
    QStringList faults;
    for (int i = 0; i < files.size(); ++i) {
        if (judged[size_t(i)].broken)
            continue;
        // "name line" of each variable php sees, and the names.
        std::set<QString> seen;
        // Two sets for two questions: seen has the line in it and checks where a variable is
        // placed, names has only the name and serves the share of names found.
        std::set<QString> names;
        for (const QList<QByteArray> &parts : judged[size_t(i)].rows) {
            seen.insert(QString::fromUtf8(parts.value(0) + ' ' + parts.value(1)));
            names.insert(QString::fromUtf8(parts.value(0)));
        }
        const QString text = ReadText(files[i]);
        std::set<QString> listed;
        for (const SPhpDecl &decl : ScanPhpSymbols(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()))) {
            if (decl.kind != SPhpDecl::Variable)
                continue;
            // Counted per scope, so a name used in three functions adds three here but only one to
            // listed.
            ++variables;
            const QString name = QString::fromStdWString(decl.name);
            listed.insert(name);
            const QString place = name + QLatin1Char(' ') + QString::number(decl.line + 1);
            if (!seen.count(place))
                faults << files[i] + QStringLiteral(": no variable ") + place;
        }
        // Names are counted once per file. With 1000 names seen over all files, the check at the
        // end asks for more than 800 of them to be listed.
        seenNames += int(names.size());
        for (const QString &name : names)
            listedNames += listed.count(name) ? 1 : 0;
    }
    qInfo("%d variables listed; %d of %d names php sees", variables, listedNames, seenNames);
    QVERIFY(variables > 1000);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(QLatin1Char('\n'))));
    // What php sees but is not listed: "$this", static properties, class bodies' properties.
    QVERIFY(listedNames > seenNames * 8 / 10);
}

void TestPhpDecls::badInput_data()
{
    // The texts have no expected result. They try nesting, ends that never come and broken
    // characters, and badInput asks only that the scan returns with sensible places.
    QTest::addColumn<QString>("text");
    QTest::newRow("10 000 open braces") << QStringLiteral("<?php class A {") + QString(10000, QLatin1Char('{'));
    QTest::newRow("10 000 close braces") << QStringLiteral("<?php ") + QString(10000, QLatin1Char('}'))
                                              + QStringLiteral("class B {}");
    // Each piece opens a string inside an expression inside a string, and none is closed, so the
    // text ends 10 000 levels deep.
    QTest::newRow("10 000 nested interpolations")
        << QStringLiteral("<?php \"") + QString(QStringLiteral("{$a[\"")).repeated(10000);
    QTest::newRow("unclosed heredoc") << QStringLiteral("<?php $x = <<<EOT\nclass A {}");
    QTest::newRow("unclosed comment") << QStringLiteral("<?php /* class A {} ");
    QTest::newRow("unclosed string") << QStringLiteral("<?php 'class A {}");
    QTest::newRow("header without body") << QStringLiteral("<?php class");
    QTest::newRow("function without parameters end") << QStringLiteral("<?php function f(");
    QTest::newRow("const without value") << QStringLiteral("<?php const");
    // Half of a surrogate pair right after the name is not valid UTF-16, so it tests the reading
    // of names and their conversion to wide strings.
    QTest::newRow("lone surrogates") << QStringLiteral("<?php class A") + QChar(0xD800) + QStringLiteral(" {}");
}

void TestPhpDecls::badInput()
{
    QFETCH(QString, text);
    // Ends, and every declaration lies inside the text.
    for (const SPhpDecl &decl : Scan(text)) {
        // An empty result passes as well; a crash or a scan that does not end is what the rows
        // mainly bring to light.
        QVERIFY(decl.line >= 0);
        QVERIFY(decl.column <= decl.endColumn);
    }
}

QTEST_GUILESS_MAIN(TestPhpDecls)
#include "tst_phpdecls.moc"
