// The functions and classes around a place of JavaScript and TypeScript code as the
// language keeper lists them, the scope the symbol store's table 1 makes of them, and
// the symbols of that scope: kinds, values as written and type names.

#include "Interface/IScopes.h"
#include "Interface/IStatesRegistry.h"
#include "Outside/Parser/DocStructure.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/ParserComponent.h"
#include "ParserTestText.h"

#include <QtTest>

using namespace TE::SyntaxParser;
using ParserTest::PointOf;
using TE::Base::CTextPoint;

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The position of the "@" in the text, and the text without it.
CTextPoint Caret(QString &text)
{
    // The point has to be taken before the marker is removed. The caller's string is changed in
    // place, so what gets parsed holds no "@" and the point falls on the character that followed
    // it. The text must contain a marker; a second one would stay in it.
    const CTextPoint at = PointOf(text, QStringLiteral("@"));
    text.remove(text.indexOf(QLatin1Char('@')), 1);
    return at;
}

// Joins the names in the order given, which the rows expect to be outermost first. Only classes
// carry a prefix, so a caret in method m of class C gives "class C,m". An empty list gives an
// empty string.
QString Names(const std::vector<SEnclosingSymbol> &symbols)
{
    QStringList out;
    for (const SEnclosingSymbol &symbol : symbols)
        out << QStringLiteral("%1%2").arg(
            symbol.GetKindNumber() == SymbolNodeClass ? QStringLiteral("class ") : QString(),
            Q(symbol.m_sName));
    return out.join(QLatin1Char(','));
}

// "name=value:type" of the variables of a scope, "(name)" for parameters.
QString Symbols(const std::vector<SScopeSymbol> &symbols, int variableKind)
{
    QStringList out;
    for (const SScopeSymbol &symbol : symbols) {
        // The kind of a declared variable comes in as a number from the language info, so it is
        // compared as an int. Symbols that are neither variables nor parameters are skipped, which
        // is why a file scope holding function f lists only its variables. A missing value or type
        // leaves its place empty: "let y;" becomes "y=:".
        if (int(symbol.GetKind()) == variableKind)
            out << QStringLiteral("%1=%2:%3")
                       .arg(Q(symbol.name), Q(symbol.GetValueText()), Q(symbol.GetTypeName()));
        else if (symbol.GetKind() == SScopeSymbol::Parameter)
            out << QStringLiteral("(%1)").arg(Q(symbol.name));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

// Each test parses a short text and compares the scope found at a point, flattened to one string,
// with the expected string. Slots ending in _data supply the rows for the slot of the same name.
class TestScriptScopes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scopeAtCaret_data();
    void scopeAtCaret();
    void sameNamedCallbacks();
    void oncePerPass();
    void symbolPlaces();
    void badInput_data();
    void badInput();

private:
    boost::shared_ptr<CGRDocument> Parsed(const QString &text, const QString &language);
    // What the user's path gives at the caret: the symbols around it, the table's scope
    // of them and that scope's symbols.
    QString ScopeAt(CGRDocument &document,
                    const std::wstring &language,
                    const CTextPoint &caret,
                    QString *around = nullptr);

    // Created once in initTestCase and shared by the tests, so the symbol store behind it also
    // lives across rows and documents.
    std::unique_ptr<CParserComponent> m_pParser;
};

void TestScriptScopes::initTestCase()
{
    m_pParser = std::make_unique<CParserComponent>();
}

boost::shared_ptr<CGRDocument> TestScriptScopes::Parsed(const QString &text,
                                                        const QString &language)
{
    // The path's extension agrees with the language passed along with it; whatever is neither TS
    // nor HTML gets a .js path.
    const std::wstring path = language == QLatin1String("TS")     ? L"/tmp/test.ts"
                              : language == QLatin1String("HTML") ? L"/tmp/test.html"
                                                                  : L"/tmp/test.js";
    return ParserTest::ParsedDocument(text, path, language);
}

QString TestScriptScopes::ScopeAt(CGRDocument &document,
                                  const std::wstring &language,
                                  const CTextPoint &caret,
                                  QString *around)
{
    std::vector<SEnclosingSymbol> symbols;
    document.GetLanguageRanges()->GetSymbolsAt(symbols, language, caret);
    // Filled before the table is looked up, so the caller gets the names even when one of the "no
    // ..." results is returned.
    if (around)
        *around = Names(symbols);
    auto *table = dynamic_cast<IScopeTable *>(m_pParser->GetSymbolStore()->GetTable(1));
    // Both failure results start with "no ", and badInput relies on that prefix to tell them from
    // a real scope. Keep it if the wording changes.
    if (!table)
        return QStringLiteral("no table");
    const ScopePtr scope = table->GetScope(document, symbols);
    if (!scope)
        return QStringLiteral("no scope");
    return Q(scope->GetName()) + QStringLiteral(": ")
           + Symbols(table->GetScopeSymbols(scope),
                     m_pParser->GetLanguageInfo()->GetDeclaredVariableKind());
}

void TestScriptScopes::scopeAtCaret_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("around");
    QTest::addColumn<QString>("scope");
    // Only the scope's own symbols are expected: "top" belongs to the file and is left out, while
    // the parameters come before the variables.
    QTest::newRow("variables of a function")
        << "JS"
        << "var top = 1;\nfunction f(a, b) {\n  var x = 1;\n  let y;\n  const z = 'z';\n  @\n}\n"
        << "f"
        << "f: (a) (b) x=1: y=: z='z':";
    QTest::newRow("the file's scope") << "JS"
                                      << "var top = $.Deferred();\nfunction f() { var no; }\n@"
                                      << ""
                                      << "__GLOBAL__: top=$.Deferred():";
    // The commas inside the call's parentheses must not end the declarator, and the type is the
    // dotted name after "new", with or without an argument list.
    QTest::newRow("new with a dotted name")
        << "JS"
        << "function f() {\n  var w = new A.B(1, 2), n = new Date;\n  w.@\n}"
        << "f"
        << "f: w=new A.B(1, 2):A.B n=new Date:Date";
    // Here the comma between declarators ends the first value. A plain call gives no type, so the
    // part after the last colon stays empty.
    QTest::newRow("value as written, to its declarator's end")
        << "JS"
        << "function f() { var d = $.Deferred(), e = d.promise(); @ }"
        << "f"
        << "f: d=$.Deferred(): e=d.promise():";
    // A value that runs over several lines is kept only up to the end of its first line, hence the
    // open "$.extend({".
    QTest::newRow("value to its line's end") << "JS"
                                             << "var o = $.extend({\n  a: 1\n});\n@"
                                             << ""
                                             << "__GLOBAL__: o=$.extend({:";
    QTest::newRow("nested function")
        << "JS"
        << "function outer(p) {\n  var a;\n  function inner(q) { var b; @ }\n}"
        << "outer,inner"
        << "inner: (q) b=:";
    QTest::newRow("callback") << "JS"
                              << "$(function () {\n  var page = $('#p');\n  page.@\n});"
                              << "<anonymous>"
                              << "<anonymous>: page=$('#p'):";
    QTest::newRow("method of a class") << "JS"
                                       << "class C {\n  m(v) {\n    let w = v;\n    @\n  }\n}"
                                       << "class C,m"
                                       << "m: (v) w=v:";
    // A class body has no variable scope of its own: the class is listed around the caret, yet the
    // scope found is the file's.
    QTest::newRow("class body") << "JS"
                                << "var g;\nclass C {\n  @\n}"
                                << "class C"
                                << "__GLOBAL__: g=:";
    // Code being typed often lacks its closing brace; the function then reaches to the end of the
    // text and still holds the caret.
    QTest::newRow("unclosed function") << "JS"
                                       << "function f(a) {\n  var x = 2;\n  @"
                                       << "f"
                                       << "f: (a) x=2:";
    QTest::newRow("annotated type") << "TS"
                                    << "function f(p: string) {\n  let x: T = make();\n  @\n}"
                                    << "f"
                                    << "f: (p) x=make():T";
    // Type arguments and the array suffix are dropped from the type name, and the comma inside
    // "<C, D>" does not start a new declarator.
    QTest::newRow("dotted and generic types")
        << "TS"
        << "let a: A.B<C, D> = null, b: Map<string, number>, c: string[] = [];\n@"
        << ""
        << "__GLOBAL__: a=null:A.B b=:Map c=[]:string";
    // When both are there, the annotation wins over the class after "new".
    QTest::newRow("annotation before new") << "TS"
                                           << "const x: Base = new Derived();\n@"
                                           << ""
                                           << "__GLOBAL__: x=new Derived():Base";
    // The words "function no(x) {" in the paragraph are page text, and their unclosed brace must
    // not affect the script below.
    QTest::newRow("script of a page")
        << "HTML"
        << "<p>function no(x) {</p>\n<script>\nfunction yes(y) { var z = 1; @ }\n</script>\n"
        << "yes"
        << "yes: (y) z=1:";
}

void TestScriptScopes::scopeAtCaret()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, around);
    QFETCH(QString, scope);
    const CTextPoint caret = Caret(text);
    auto document = Parsed(text, language);
    // A page is parsed as HTML, but its script is asked for as JS, the language of the embedded
    // range.
    const std::wstring script = language == QLatin1String("TS") ? L"TS" : L"JS";
    QString names;
    // This call also fills names, so it has to come before the comparison below.
    QCOMPARE(ScopeAt(*document, script, caret, &names), scope);
    QCOMPARE(names, around);
}

void TestScriptScopes::sameNamedCallbacks()
{
    // Two callbacks of one name: the caret's own, told by where its body opens.
    QString text = QStringLiteral(
        "$(function () { var first = 1; });\n$(function () { var second = 2; @ });\n");
    const CTextPoint caret = Caret(text);
    auto document = Parsed(text, QStringLiteral("JS"));
    QCOMPARE(ScopeAt(*document, L"JS", caret), QStringLiteral("<anonymous>: second=2:"));
    std::vector<SEnclosingSymbol> symbols;
    document->GetLanguageRanges()->GetSymbolsAt(symbols, L"JS", caret);
    QCOMPARE(int(symbols.size()), 1);
    QCOMPARE(symbols[0].GetStart(), PointOf(text, QStringLiteral("{"), 2));
    QCOMPARE(symbols[0].GetEnd(), PointOf(text, QStringLiteral("}"), 2, 1));
    QCOMPARE(symbols[0].GetKindNumber(), int(SymbolNodeFunction));
}

void TestScriptScopes::oncePerPass()
{
    const QString text = QStringLiteral("function f() { var a = 1; }\n");
    auto document = Parsed(text, QStringLiteral("JS"));
    CDocStructure &structure = document->GetStructure();
    // Holding the shared pointer keeps the first result alive through the second parse. Its
    // address therefore cannot be reused, and comparing raw pointers below really tells old from
    // new.
    const std::shared_ptr<const SScriptScopes> first = structure.ScriptScopes();
    // Column 16 lies inside the body of f. A query between the two fetches must leave the same
    // object in place.
    document->GetLanguageRanges()->GetEnclosingSymbols(L"JS", CTextPoint(16, 0));
    QCOMPARE(structure.ScriptScopes().get(), first.get());
    const QString edited
        = QStringLiteral("function f() { var a = 1; }\nfunction g() { var b = 2; }\n");
    document->SetSourceText(edited.toStdWString());
    document->Parse(1);
    QVERIFY(structure.ScriptScopes().get() != first.get());
    // The point is in g, which exists only in the edited text, so the answer must come from the
    // new pass.
    QCOMPARE(ScopeAt(*document, L"JS", PointOf(edited, QStringLiteral("b ="))),
             QStringLiteral("g: b=2:"));
}

void TestScriptScopes::symbolPlaces()
{
    // Each symbol at its name, lines counted from the text's start, columns in UTF-16
    // units (the astral letter before "b" counts two).
    const QString text = QStringLiteral("var a = 1;\n\n  let \U0001D400b = 2;\n"
                                        "function f(p) {\n  var q = 3; @\n}\nclass C {}\n");
    QString copy = text;
    const CTextPoint caret = Caret(copy);
    auto document = Parsed(copy, QStringLiteral("JS"));
    std::vector<SEnclosingSymbol> symbols;
    document->GetLanguageRanges()->GetSymbolsAt(symbols, L"JS", caret);
    auto *table = dynamic_cast<IScopeTable *>(m_pParser->GetSymbolStore()->GetTable(1));
    QVERIFY(table);
    QStringList places;
    // Walks from the scope of f up through its parents, so p and q are gathered along with the
    // file's symbols. Unlike Symbols, this keeps every kind, so f and C appear too.
    for (ScopePtr at = table->GetScope(*document, symbols); at; at = at->GetParent()) {
        for (const SScopeSymbol &symbol : table->GetScopeSymbols(at))
            places << QStringLiteral("%1@%2,%3")
                          .arg(Q(symbol.name))
                          .arg(symbol.place.x)
                          .arg(symbol.place.y);
    }
    // Sorting makes the result independent of the order in which scopes list their symbols. The
    // comparison goes by code unit: capital C comes first and the astral name last.
    places.sort();
    QCOMPARE(places.join(QLatin1Char(' ')),
             QStringLiteral("C@6,6 a@4,0 f@9,3 p@11,3 q@6,4 \U0001D400b@6,2"));
}

void TestScriptScopes::badInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("50,000-character line")
        << "function f() { var s = '" + QString(50000, QLatin1Char('x')) + "'; }";
    QTest::newRow("only a brace") << "{";
    QTest::newRow("closers only") << "}}) ]";
    QTest::newRow("declaration without a name") << "var = 1; let; const";
    QTest::newRow("annotation without a type") << "let x: = 1; let y:";
    QTest::newRow("empty") << "";
}

void TestScriptScopes::badInput()
{
    QFETCH(QString, text);
    auto document = Parsed(text, QStringLiteral("JS"));
    const CTextPoint end = ParserTest::EndOf(text);
    for (const CTextPoint &pos : {CTextPoint(0, 0),
                                  end,
                                  CTextPoint(end.x + 5, end.y),
                                  CTextPoint(2, end.y + 3),
                                  CTextPoint(25000, 0),
                                  CTextPoint(-1, -1)})
        QVERIFY(!ScopeAt(*document, L"JS", pos).startsWith(QLatin1String("no ")));
}

QTEST_GUILESS_MAIN(TestScriptScopes)

#include "tst_scriptscopes.moc"
