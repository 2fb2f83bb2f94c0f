// QSS, SCSS, LESS, TypeScript and Python as host languages of the parse driver: the
// regions each gives, Python's strings and comments against Python's own tokenizer over
// the standard library, re-lexing after edits against a fresh parse, and inputs that
// must neither crash nor hang the parser.

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/StatesRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "ParserTestText.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <set>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;
using namespace ParserTest;

namespace {

// The measure for the edit tests: the regions a new driver gives for the whole text, in the form
// RegionList gives for the edited driver.
QStringList Scratch(const QString &language, const QString &text)
{
    return ScratchRegions(InstallerOf(language), text);
}

// NamedRegions, but the registry's style-sheet kinds found by identity and marked with
// "=": "=Property", "=Tag" (a tag or a Qt class in a selector), "=Pseudo", "=Sub-control".
QString RegistryNamedRegions(const CParseDriver &driver, const QString &text, const QString &language)
{
    using R = IStatesRegistry;
    // Indexed by ECssKind, so the order has to follow that enumeration. The assertion below stops
    // the build when the number of kinds changes, but it cannot notice a changed order.
    static const char *const kLabels[] = {"=Property", "=Tag", "=Pseudo", "=Sub-control"};
    static_assert(std::size(kLabels) == R::CssKindCount, "a label per style-sheet kind");
    CStatesRegistry &registry = CStatesRegistry::Get();
    std::vector<SRegion> regions = driver.GetRegions();
    // The expected strings are written in text order, so the copied regions are sorted by their
    // start. The stable sort keeps the driver's order for regions that start at the same point.
    std::stable_sort(regions.begin(), regions.end(),
                     [](const SRegion &a, const SRegion &b) { return a.m_ptStart < b.m_ptStart; });
    QStringList out;
    const QString prefix = language + QLatin1Char(':');
    for (const SRegion &region : regions) {
        if (!region.m_pKind)
            continue;
        QString kind;
        for (int k = 0; k < R::CssKindCount && kind.isEmpty(); ++k) {
            // Kinds are compared by address: these objects are held by the registry, so a region
            // shows the kind only if it points to that very object.
            if (region.m_pKind == registry.GetCssKind(R::ECssKind(k)))
                kind = QLatin1String(kLabels[k]);
        }
        if (kind.isEmpty()) {
            const QString full = QString::fromStdWString(region.m_pKind->GetFullName());
            // The document's own language is cut from the name and a foreign one is marked. In a
            // CSS document "CSS:Code" becomes "Code"; inside an HTML page the same kind becomes
            // "?CSS:Code".
            kind = full.startsWith(prefix) ? full.mid(prefix.size()) : QStringLiteral("?") + full;
        }
        const int from = Offset(text, region.m_ptStart);
        QString piece = text.mid(from, Offset(text, region.m_ptEnd) - from);
        // A line feed becomes a backslash and an n, so that each expected string can stay on one
        // line.
        piece.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        out << QStringLiteral("%1[%2]").arg(kind, piece);
    }
    return out.join(QLatin1Char(' '));
}

// The document builders below work alike: 20 copies of a block, with each %1 replaced by the
// copy's number, so that "%1px" is "3px" in the fourth. Blocks end with their braces and strings
// closed, so each copy starts in the same state.
QString CssDocument()
{
    QString text = QStringLiteral("@charset \"utf-8\";\n");
    for (int i = 0; i < 20; ++i) {
        text += QStringLiteral("/* rule %1 */\nnav > a:hover, p::first-line {\n  color: #fff !important;\n"
                               "  font: 1.5em/2 \"Sans\", serif; }\n@media (min-width: %1px) { .x { top: 0 } }\n")
                    .arg(i);
    }
    return text;
}

QString QssDocument()
{
    QString text;
    for (int i = 0; i < 20; ++i) {
        text += QStringLiteral("/* group %1 */\nQPushButton#ok%1, .QToolButton:!checked {\n"
                               "    qproperty-alignment: %1; color: \"red\";\n}\n"
                               "QComboBox::drop-down:hover { border: 1px solid #a0a0a0; }\n")
                    .arg(i);
    }
    return text;
}

// The string holds an interpolation that itself holds a quoted closing brace; neither that brace
// nor the inner quotes may end the outer string.
QString ScssDocument()
{
    QString text = QStringLiteral("$gap: 4px !default;\n@mixin m($a) { margin: $a; }\n");
    for (int i = 0; i < 20; ++i) {
        text += QStringLiteral("// rule %1\n.item-#{$n}-%1 {\n  @include m(2px);\n"
                               "  &:hover { color: #fff; } // tail\n"
                               "  content: \"x#{\"}\"}y\"; #{$p}: 1;\n  a::before, b { top: .5em; }\n}\n")
                    .arg(i);
    }
    return text;
}

// The two slashes inside url() must not start a comment although LESS has line comments, and the
// real comment after it must still be found.
QString LessDocument()
{
    QString text = QStringLiteral("@gap: 4px;\n@import (reference) \"a.less\";\n");
    for (int i = 0; i < 20; ++i) {
        text += QStringLiteral("// rule %1\n.a-@{n}-%1 {\n  .mixin();\n  @media (min-width: 10px) { b { c: @gap; } }\n"
                               "  background: url(//host/x.png); /* c */\n  d: \"@{x}\";\n}\n")
                    .arg(i);
    }
    return text;
}

// Has a template literal inside the interpolation of another one, and an interpolation over a line
// end with a closing brace in quotes, so that edits can fall inside several open levels.
QString TsDocument()
{
    QString text;
    for (int i = 0; i < 20; ++i) {
        text += QStringLiteral("// item %1\ninterface I%1 { a: string; b?: number }\n"
                               "const s%1 = `x${a + `y${b}`}z\n${ {k: '}'}.k }` + 'q\\'r' + \"d\" + %1.5;\n"
                               "/* block\n   comment */ function f%1(): void { return; }\n")
                    .arg(i);
    }
    return text;
}

// Covers strings that run on by different rules: triple quotes over lines, a nested format field
// in an f-string, and a backslash before the line end.
QString PythonDocument()
{
    QString text = QStringLiteral("import os\n");
    for (int i = 0; i < 20; ++i) {
        text += QStringLiteral("# item %1\n@decorator.x\ndef f%1(a=1.5e-3, b=0x1F):\n"
                               "    \"\"\"Doc\n    string \"quoted\" %1\"\"\"\n"
                               "    s = rb'\\x00' + f\"{a!r:>{b}}\" + 'it\\'s' + '''a\n''' # tail\n"
                               "    return u\"\\\n\"\n")
                    .arg(i);
    }
    return text;
}

// A name without a branch gets the Python text, so a further language needs its own branch here to
// be tested on its own syntax.
QString DocumentOf(const QString &language)
{
    if (language == QLatin1String("CSS"))
        return CssDocument();
    if (language == QLatin1String("QSS"))
        return QssDocument();
    if (language == QLatin1String("SCSS"))
        return ScssDocument();
    if (language == QLatin1String("LESS"))
        return LessDocument();
    if (language == QLatin1String("TS"))
        return TsDocument();
    return PythonDocument();
}

// badInput_data makes 17 rows for each of these six, 102 in all, so a language added here is run
// through the bad inputs at once.
const QStringList kLanguages{"CSS", "QSS", "SCSS", "LESS", "TS", "Python"};

} // namespace

class TestMoreLanguages : public QObject
{
    Q_OBJECT

private slots:
    void regions_data();
    void regions();
    void pythonAgreesWithTokenize();
    void editAfterLongLineMatchesScratch_data();
    void editAfterLongLineMatchesScratch();
    void editEachLongLineMatchesScratch_data();
    void editEachLongLineMatchesScratch();
    void randomEditsMatchScratch_data();
    void randomEditsMatchScratch();
    void badInput_data();
    void badInput();
};

void TestMoreLanguages::regions_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    // The regions in text order as kind[text], joined by blanks, in the notation of
    // RegistryNamedRegions. Blanks between regions belong to none of them.
    QTest::addColumn<QString>("expected");

    // CSS
    QTest::newRow("css tags, pseudo-classes, pseudo-elements and properties")
        << "CSS" << "a:hover, p::first-line { color: red !important; margin: 0 }"
        << "=Tag[a] =Pseudo[:hover] Code[,] =Tag[p] =Sub-control[::first-line] Code[{] "
           "=Property[color] Code[: red] Keyword[!important] Code[;] =Property[margin] Code[:] Number[0] Code[}]";
    // After the last brace the depth is zero again, so the "y" behind the slashes is read as a
    // selector and comes out as a tag.
    QTest::newRow("css at-rule with nested rules, no line comments")
        << "CSS" << "@media print { h1 .x { top: .5em } } // y"
        << "Keyword[@media] Code[print] Code[{] =Tag[h1] Code[.x] Code[{] =Property[top] Code[:] Number[.5em] "
           "Code[}] Code[}] Code[//] =Tag[y]";

    // The content of the style element is read as CSS, so its regions carry the mark of a foreign
    // language. The style attribute stays a plain HTML value: "c: 2" is one region.
    QTest::newRow("css in a page's style element")
        << "HTML" << "<style>a:hover { b: 1 }</style><p style=\"c: 2\">"
        << "Tag open[<] Tag name[style] Tag close[>] =Tag[a] =Pseudo[:hover] ?CSS:Code[{] =Property[b] "
           "?CSS:Code[:] ?CSS:Number[1] ?CSS:Code[}] End tag open[</] Tag name[style] Tag close[>] Tag open[<] "
           "Tag name[p] Attribute name[style] Attribute separator[=] Value open quote[\"] "
           "Attribute value[c: 2] Value close quote[\"] Tag close[>]";

    // QSS
    QTest::newRow("qss class, sub-control, pseudo-state and property")
        << "QSS" << "QPushButton::drop-down:hover { qproperty-alignment: 1; }"
        << "=Tag[QPushButton] =Sub-control[::drop-down] =Pseudo[:hover] Code[{] "
           "=Property[qproperty-alignment] Code[:] Number[1] Code[;] Code[}]";
    // Names after # or inside brackets are not classes and stay in the code region up to the
    // quote, while a class after a dot or a combinator gets its own region.
    QTest::newRow("qss classes keep their case, names and properties")
        << "QSS" << ".QPushButton, QDialog QLabel#Title[flat=\"true\"] > QLineEdit:!Focus{color:red}"
        << "Code[.] =Tag[QPushButton] Code[,] =Tag[QDialog] =Tag[QLabel] Code[#Title[flat=] "
           "String[\"true\"] Code[] >] =Tag[QLineEdit] =Pseudo[:!Focus] Code[{] =Property[color] "
           "Code[:red] Code[}]";
    // A # means different things by place: the colour in a value is a number, whereas #Title in
    // the selector of the row above is code.
    QTest::newRow("qss rules over lines, comments and strings")
        << "QSS" << "/* a\nb */ QMenu::item:selected,\nQMenu::item:pressed {\n  background: #0a0B0c;\n"
                    "  font: bold 12px \"Sans\";\n}"
        << "Comment[/* a\\nb */] =Tag[QMenu] =Sub-control[::item] =Pseudo[:selected] Code[,] "
           "=Tag[QMenu] =Sub-control[::item] =Pseudo[:pressed] Code[{] =Property[background] Code[:] "
           "Number[#0a0B0c] Code[;] =Property[font] Code[: bold] Number[12px] String[\"Sans\"] Code[;] Code[}]";
    QTest::newRow("qss knows no line comments")
        << "QSS" << "QLabel { border: 0 } // x"
        << "=Tag[QLabel] Code[{] =Property[border] Code[:] Number[0] Code[}] Code[//] =Tag[x]";

    // SCSS
    QTest::newRow("scss variables, nesting and line comments")
        << "SCSS" << "$gap: 4px !default;\nnav { a:hover { margin: $gap; } // c\n}"
        << "Variable[$gap] Code[:] Number[4px] Keyword[!default] Code[;] =Tag[nav] Code[{] =Tag[a] "
           "=Pseudo[:hover] Code[{] =Property[margin] Code[:] Variable[$gap] Code[;] Code[}] "
           "Comment[// c] Code[}]";
    // An interpolation outside a string is a Variable region of its own, also where a property
    // name would stand. Inside a string it belongs to the string, and its quoted brace does not
    // close it.
    QTest::newRow("scss interpolation ends neither selector nor string")
        << "SCSS" << ".a-#{$b} p { #{$p}: 1; content: \"x#{\"}\"}y\"; }"
        << "Code[.a-] Variable[#{$b}] =Tag[p] Code[{] Variable[#{$p}] Code[:] Number[1] Code[;] "
           "=Property[content] Code[:] String[\"x#{\"}\"}y\"] Code[;] Code[}]";
    QTest::newRow("scss url keeps its slashes, at-rules")
        << "SCSS" << "@include m(2px);\na { b: url(//x/y.png); }"
        << "Keyword[@include] Code[m(] Number[2px] Code[)] Code[;] =Tag[a] Code[{] =Property[b] Code[: url(//x/y.png)] "
           "Code[;] Code[}]";

    // LESS
    QTest::newRow("less variables, interpolation and media")
        << "LESS" << "@gap: 4px;\n.a-@{n} { @media (x) { b { c: @gap; } } }"
        << "Variable[@gap] Code[:] Number[4px] Code[;] Code[.a-] Variable[@{n}] Code[{] Keyword[@media] "
           "Code[(x)] Code[{] =Tag[b] Code[{] =Property[c] Code[:] Variable[@gap] Code[;] Code[}] Code[}] "
           "Code[}]";
    QTest::newRow("less interpolation in a string, line comment")
        << "LESS" << "a { d: \"@{x}}\"; } // e"
        << "=Tag[a] Code[{] =Property[d] Code[:] String[\"@{x}}\"] Code[;] Code[}] Comment[// e]";

    // TypeScript
    QTest::newRow("ts template literal with nested interpolations")
        << "TS" << "let s: string = `a${b + `c${d}`}e`; // x"
        << "Keyword[let] Code[s:] Keyword[string] Code[=] String[`a${b + `c${d}`}e`] Code[;] Comment[// x]";
    // The brace in quotes must not close the interpolation, so the template literal ends only at
    // the second backquote.
    QTest::newRow("ts braces and quotes inside an interpolation")
        << "TS" << "f(`${ {k: '}'}.k }`, \"q\\\"\")"
        << "Code[f(] String[`${ {k: '}'}.k }`] Code[,] String[\"q\\\"\"] Code[)]";
    // Only the template literal may cross line ends. The open 'c stops at the end of its line, and
    // the next line is read as code again.
    QTest::newRow("ts template over lines, quoted string ends at the line end")
        << "TS" << "x = `a\n${y}\nb`; z = 'c\nw = 1.5;"
        << "Code[x =] String[`a\\n${y}\\nb`] Code[; z =] String['c] Code[w =] Number[1.5] Code[;]";
    // What stands before a slash decides: after = and return it starts a regular expression, after
    // the operand a it divides. Inside the expression neither the slash in brackets nor the
    // escaped one ends it.
    QTest::newRow("ts regular expressions hold quotes, division does not start one")
        << "TS" << "x = /'[/]\\//g.test(s) ? a / b : 'c'; return /\"/;"
        << "Code[x =] String[/'[/]\\//g] Code[.test(s) ? a / b :] String['c'] Code[;] Keyword[return] "
           "String[/\"/] Code[;]";
    QTest::newRow("ts block comment and keywords")
        << "TS" << "/* a\n */ interface I { readonly a?: number }"
        << "Comment[/* a\\n */] Keyword[interface] Code[I {] Keyword[readonly] Code[a?:] Keyword[number] Code[}]";

    // Python
    QTest::newRow("python prefixes in any case")
        << "Python" << "x = rb'a' + Rb\"b\" + f'{c!r}' + U'd' + bR'e' + fR\"g\""
        << "Code[x =] String[rb'a'] Code[+] String[Rb\"b\"] Code[+] String[f'{c!r}'] Code[+] String[U'd'] "
           "Code[+] String[bR'e'] Code[+] String[fR\"g\"]";
    // Two quotes before the c are one too few to close the string, and the escaped quote does not
    // count towards the three that do.
    QTest::newRow("python triple quotes over lines with quotes inside")
        << "Python" << "s = \"\"\"a \"b\" \"\"c\n\\\"\"\"\" + '''x'''"
        << "Code[s =] String[\"\"\"a \"b\" \"\"c\\n\\\"\"\"\"] Code[+] String['''x''']";
    QTest::newRow("python f-string braces and quotes of the other kind")
        << "Python" << "f\"{d['k']:>{w}} }}\" # c"
        << "String[f\"{d['k']:>{w}} }}\"] Comment[# c]";
    QTest::newRow("python escapes, line continuation in a string, empty strings")
        << "Python" << "a = 'it\\'s' '' \"x\\\ny\"\nb = \"\""
        << "Code[a =] String['it\\'s'] String[''] String[\"x\\\\ny\"] Code[b =] String[\"\"]";
    QTest::newRow("python unclosed one-line string ends at the line end")
        << "Python" << "a = 'x\nb = 1 # c"
        << "Code[a =] String['x] Code[b =] Number[1] Comment[# c]";
    // Here br is followed by a parenthesis and not a quote, so it is a name. An @ at the line
    // start begins a decorator; between operands it is an operator and stays code.
    QTest::newRow("python words that are no prefix, keywords, numbers and decorators")
        << "Python" << "@app.route(1)\ndef br(x): return x if x else 1.5e-3j @ 2"
        << "Decorator[@app.route] Code[(] Number[1] Code[)] Keyword[def] Code[br(x):] Keyword[return] Code[x] "
           "Keyword[if] Code[x] Keyword[else] Number[1.5e-3j] Code[@] Number[2]";
}

// Besides the regions, each row checks that the lexer counted no state errors and that the start
// of the text belongs to the installed language.
void TestMoreLanguages::regions()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    CParseDriver driver;
    InstallerOf(language)(driver);
    driver.SetText(text.toStdWString());
    QCOMPARE(RegistryNamedRegions(driver, text, language), expected);
    QCOMPARE(driver.GetStatesErrors(), 0);
    QCOMPARE(driver.GetLanguageAt(CTextPoint(0, 0)), language.toStdWString());
}

// The script prints a line "F path" for each file, followed by an S or C line for each string or
// comment in it. The rows are gathered up to the next F line, then the file is parsed here and
// both sets are compared. A missing python3, script or library fails the test instead of skipping
// it.
void TestMoreLanguages::pythonAgreesWithTokenize()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is missing");
    const QString script = qEnvironmentVariable("TESSEL_SOURCE_DIR")
                           + QStringLiteral("/Outside/Parser/tests/python_string_tokens.py");
    QVERIFY2(QFile::exists(script), qPrintable(script));
    // Debian's own Python standard library.
    QString library;
    // With several such folders the last one in the listing is taken.
    for (const QString &candidate : QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("python3.*")}, QDir::Dirs))
        library = QStringLiteral("/usr/lib/") + candidate;
    QVERIFY2(!library.isEmpty(), "no Python standard library under /usr/lib");

    QProcess process;
    // With the null device as its input the child process cannot wait for someone to type.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(python, {script, library});
    // The limit is in milliseconds: four minutes for the whole library.
    QVERIFY(process.waitForFinished(240000));
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');

    int files = 0;
    int strings = 0;
    int comments = 0;
    QStringList disagreements;
    QString path;
    std::set<QString> expected;
    // Settles the file in `path` with the rows in `expected`. The path is empty at the first F
    // line, when there is nothing to settle yet. A file that cannot be opened counts as a
    // disagreement and not as a compared file.
    auto compare = [&]() {
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            disagreements << path + QStringLiteral(": not read");
            return;
        }
        const QString text = QString::fromUtf8(file.readAll());
        CParseDriver driver;
        InstallerOf(QStringLiteral("Python"))(driver);
        driver.SetText(text.toStdWString());
        std::set<QString> found;
        for (const SRegion &region : driver.GetRegions()) {
            const QString kind = region.m_pKind ? QString::fromStdWString(region.m_pKind->GetFullName()) : QString();
            if (kind != QLatin1String("Python:String") && kind != QLatin1String("Python:Comment"))
                continue;
            found.insert(QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(kind == QLatin1String("Python:String") ? QLatin1Char('S') : QLatin1Char('C'))
                             .arg(region.m_ptStart.y)
                             .arg(region.m_ptStart.x)
                             .arg(region.m_ptEnd.y)
                             .arg(region.m_ptEnd.x));
        }
        // Both directions are needed, one for what the parser missed and one for what it made up.
        // set_difference wants sorted ranges, which std::set gives.
        std::vector<QString> missing, extra;
        std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(), std::back_inserter(missing));
        std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        for (const QString &row : missing)
            disagreements << path + QStringLiteral(": tokenize has ") + row;
        for (const QString &row : extra)
            disagreements << path + QStringLiteral(": the parser has ") + row;
        ++files;
    };
    for (const QByteArray &line : lines) {
        if (line.startsWith("F ")) {
            compare();
            path = QString::fromUtf8(line.mid(2));
            expected.clear();
        } else if (line.startsWith("S ") || line.startsWith("C ")) {
            expected.insert(QString::fromUtf8(line));
            ++(line[0] == 'S' ? strings : comments);
        } else if (line.startsWith("skipped ")) {
            qInfo("files passed over (not UTF-8 with line feeds, or not tokenized): %s", line.mid(8).constData());
        }
    }
    // No F line follows the last file, so without this call it would never be compared.
    compare();
    qInfo("%d files, %d strings, %d comments", files, strings, comments);
    // Guards against a run that compared next to nothing and so found no disagreement.
    QVERIFY2(files > 100, qPrintable(QString::number(files)));
    QVERIFY2(disagreements.isEmpty(),
             qPrintable(QStringLiteral("%1 disagreements, the first:\n").arg(disagreements.size())
                        + disagreements.mid(0, 20).join(QLatin1Char('\n'))));
}

void TestMoreLanguages::editAfterLongLineMatchesScratch_data()
{
    QTest::addColumn<QString>("language");
    // What a line start carries from a line long enough that the next line keeps a
    // checkpoint; the edits re-lex from there.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // With 200 characters in it the first line is long enough for the next line start to keep its
    // state.
    const QString pad(200, QLatin1Char('p'));
    // This row and the next differ only in what precedes the slash. After the operand a it divides
    // and 'q' is a string of its own; after = it opens a regular expression. The comment between
    // them must not wipe out that difference at the line start.
    QTest::newRow("ts division at a line start")
        << "TS" << QStringLiteral("let v = a /* %1 */").arg(pad) << "/ 2 / 'q';";
    QTest::newRow("ts regular expression at a line start")
        << "TS" << QStringLiteral("let v = /* %1 */").arg(pad) << "/ 2 / 'q';";
    // Two kinds of brace are open at the line end, the interpolation and the object inside it, so
    // the saved state has to hold the depth as well as the open literal.
    QTest::newRow("ts template literal open") << "TS" << QStringLiteral("x = `%1 ${ {").arg(pad) << "a: '}'} }` + 1";
    QTest::newRow("python triple string open") << "Python" << QStringLiteral("s = '''%1").arg(pad) << "a''' # c";
    QTest::newRow("python string going on after a backslash")
        << "Python" << QStringLiteral("s = \"%1\\").arg(pad) << "a\" # c";
    QTest::newRow("scss nested rule open") << "SCSS" << QStringLiteral("a { b { /* %1 */").arg(pad) << "c: d; } }";
    QTest::newRow("less selector in parentheses") << "LESS" << QStringLiteral("a:not(%1,").arg(pad) << "b) { c: 1 }";
    QTest::newRow("qss string going on after a backslash")
        << "QSS" << QStringLiteral("a { b: \"%1\\").arg(pad) << "c\"; }";
    QTest::newRow("css selector list over lines") << "CSS" << QStringLiteral("a /* %1 */,").arg(pad) << "b:hover { c: 1 }";
}

void TestMoreLanguages::editAfterLongLineMatchesScratch()
{
    QFETCH(QString, language);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The second line is there twice, so the edits also show whether the unchanged line after the
    // edited one keeps its right regions.
    QString model = first + QLatin1Char('\n') + second + QLatin1Char('\n') + second + QLatin1Char('\n');
    CParseDriver driver;
    InstallerOf(language)(driver);
    driver.SetText(model.toStdWString());
    QCOMPARE(RegionList(driver), Scratch(language, model));
    // An edit at the end of the second line, then one at its start.
    Edit(driver, model, first.size() + 1 + second.size(), 0, QStringLiteral(" "));
    QCOMPARE(RegionList(driver), Scratch(language, model));
    // If the first line has 210 characters, its line feed is at 210 and the second line starts at
    // 211. This edit comes second because a blank put in there would move the end of the line that
    // the edit above aims at.
    Edit(driver, model, first.size() + 1, 0, QStringLiteral(" "));
    QCOMPARE(RegionList(driver), Scratch(language, model));
}

void TestMoreLanguages::editEachLongLineMatchesScratch_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("lines");
    // Lines long enough that every line start keeps a checkpoint, each line start in
    // another state than the one before (the depth of blocks, a name or a value next,
    // parentheses open, a string going on): each is saved apart from the one before.
    const QString pad(200, QLatin1Char('p'));
    // The comment lengthens a line by 207 characters without changing the state it ends in, so
    // each line start carries just what the code before the comment opened.
    const QString comment = QStringLiteral(" /* %1 */").arg(pad);
    QTest::newRow("css depths and declarations")
        << "CSS" << QStringList{"@media x {" + comment, "a {" + comment, "b:" + comment, "c; d: e;" + comment,
                                "} f {" + comment, "} }" + comment, "g:not(" + comment, "h) { i: j }" + comment};
    // The line that ends inside the string is filled with letters instead of the comment: its
    // backslash has to be the last character for the string to go on.
    QTest::newRow("qss states and strings")
        << "QSS" << QStringList{"QLabel {" + comment, "color:" + comment, "red; } QPushButton:" + comment,
                                "hover { a: \"" + pad + "\\", "b\"; }" + comment};
    QTest::newRow("scss interpolations")
        << "SCSS" << QStringList{"a { b: #{" + comment, "$c + 1 } {" + comment, "d: e; } }" + comment};
}

void TestMoreLanguages::editEachLongLineMatchesScratch()
{
    QFETCH(QString, language);
    QFETCH(QStringList, lines);
    QString model = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    CParseDriver driver;
    InstallerOf(language)(driver);
    driver.SetText(model.toStdWString());
    QCOMPARE(RegionList(driver), Scratch(language, model));
    // A blank typed at the start of each line, from the last line up.
    for (int line = lines.size() - 1; line >= 0; --line) {
        int at = 0;
        for (int before = 0; before < line; ++before)
            at += lines[before].size() + 1;
        Edit(driver, model, at, 0, QStringLiteral(" "));
        QCOMPARE(QString::fromStdWString(driver.GetText()), model);
        // Compared by hand rather than with QCOMPARE so that the failure names the edited line.
        if (RegionList(driver) != Scratch(language, model))
            QFAIL(qPrintable(QStringLiteral("after the edit of line %1").arg(line)));
    }
}

void TestMoreLanguages::randomEditsMatchScratch_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("pieces");
    // Nearly all of these open, close or escape something, so a single one can change the meaning
    // of the text far behind it. Each language adds its own marks.
    const QStringList common{"\"", "'", "\\", "{", "}", "(", ")", ";", ":", "\n", " ", "x", "/*", "*/", "//"};
    QTest::newRow("CSS") << "CSS" << common + QStringList{"::", ".", "#", "@media", ",", "a", "1px", "</style>"};
    QTest::newRow("QSS") << "QSS" << common + QStringList{"::", ".", "#", "[", "]", ",", "QLabel", "1px"};
    QTest::newRow("SCSS") << "SCSS" << common + QStringList{"#{", "$", "@media", "&", "url(", "!important"};
    QTest::newRow("LESS") << "LESS" << common + QStringList{"@{", "@", "@x:", ".m();", "url("};
    QTest::newRow("TS") << "TS" << common + QStringList{"`", "${", "$", "1.5", "interface", "/", "/x/g", "return"};
    QTest::newRow("Python") << "Python" << common + QStringList{"\"\"\"", "'''", "rb", "f", "#", "@", "1e-3"};
}

void TestMoreLanguages::randomEditsMatchScratch()
{
    QFETCH(QString, language);
    QFETCH(QStringList, pieces);
    // The fixed seed repeats the same edits on each run, so the step named in a failure can be
    // reached again.
    std::mt19937 random(20261218);
    // The cut may fall inside a string or a block, so the starting text need not be well formed.
    QString model = DocumentOf(language).left(1500);
    CParseDriver driver;
    InstallerOf(language)(driver);
    driver.SetText(model.toStdWString());
    QCOMPARE(RegionList(driver), Scratch(language, model));
    for (int step = 0; step < 400; ++step) {
        // One more than the length, so that the end of the text can be hit too; it also keeps the
        // divisor above zero when the text is empty.
        const int at = int(random() % uint(model.size() + 1));
        // About a third of the steps take away up to 5 characters, never beyond the end: 2
        // characters before it, a draw of 5 removes 2.
        const int remove = random() % 3 == 0 ? std::min(int(random() % 6), int(model.size()) - at) : 0;
        const QString insert = random() % 4 == 0 ? QString() : pieces[int(random() % uint(pieces.size()))];
        Edit(driver, model, at, remove, insert);
        QCOMPARE(QString::fromStdWString(driver.GetText()), model);
        // The whole text is lexed anew after each step, so a wrong region is caught at the edit
        // that caused it and not many edits later.
        if (RegionList(driver) != Scratch(language, model))
            QFAIL(qPrintable(QStringLiteral("step %1: \"%2\" at %3").arg(step).arg(insert).arg(at)));
    }
    QCOMPARE(driver.GetStatesErrors(), 0);
}

void TestMoreLanguages::badInput_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    std::mt19937 random(7);
    QString binary;
    // Values from 0 to 255, so NUL and the control characters are among them; the seed is fixed,
    // and all languages get the same text.
    for (int i = 0; i < 20000; ++i)
        binary += QChar(ushort(random() % 256));
    const char nulBytes[] = "a\0 { b\0: '\0' \"#{\0\" } `${\0` \"\"\"\0 # \0\n/*\0";
    // The length is passed because the text holds NULs: without it the string would end after the
    // first letter. The 1 taken off is the terminating NUL of the array.
    const QString nul = QString::fromLatin1(nulBytes, int(sizeof(nulBytes)) - 1);
    for (const QString &language : kLanguages) {
        // Starts a row named after the language and the case, such as "CSS binary bytes", and
        // fills in the language; the caller adds the text, the second column.
        auto row = [&language](const char *name) -> QTestData & {
            QTestData &data = QTest::newRow(qPrintable(language + QLatin1Char(' ') + QLatin1String(name)));
            data << language;
            return data;
        };
        row("binary bytes") << binary;
        row("nul characters") << nul;
        row("50 000-character word line") << QString(50000, QLatin1Char('a'));
        row("50 000-character mixed line") << QStringLiteral("a:b{c:\"#{`${'x'}`}\";}/*").repeated(2500);
        row("50 000 nested braces") << QString(50000, QLatin1Char('{'));
        row("50 000 nested parentheses") << QString(50000, QLatin1Char('('));
        // Three characters repeated 16 667 times give 50 001 characters in one line without a
        // single closing mark, so the depth can only grow.
        row("50 000 nested interpolations") << QStringLiteral("\"#{").repeated(16667);
        row("50 000 nested template literals") << QStringLiteral("`${").repeated(16667);
        row("nested braces over lines") << QStringLiteral("a {\n").repeated(5000);
        row("nested template literals over lines") << QStringLiteral("`${\n").repeated(5000);
        row("unclosed triple-quoted string") << QStringLiteral("s = '''a\nb\n\"\"\"\nc");
        row("unclosed f-string") << QStringLiteral("f\"{a\n\"\"\"{\n");
        row("unterminated interpolations") << QStringLiteral("a { b: \"#{c\n d: \"@{e\n`${f\n");
        row("unclosed comment") << QStringLiteral("a { /* b\nc");
        row("only line ends") << QString(1000, QLatin1Char('\n'));
        // The carriage returns have to stay in the text: badInput compares what the driver holds
        // with what it was given.
        row("carriage returns") << QStringLiteral("a {\r\n b: 1;\r\n}\r\n# c\r\n'x'\r\n");
        row("empty") << QString();
    }
}

void TestMoreLanguages::badInput()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    CParseDriver driver;
    InstallerOf(language)(driver);
    driver.SetText(text.toStdWString());
    // Both sides take the same way through wide strings, so a difference can only come from the
    // driver.
    QCOMPARE(QString::fromStdWString(driver.GetText()), QString::fromStdWString(text.toStdWString()));
    // The check edits the driver's text with openers, closers and a triple quote, and returns a
    // description of the first trouble or an empty string.
    const QString fault = EditsKeepRegionsSound(driver, L"\"'''`${#{/*", L"\n*/}\"'`\n", L"\"\"\"");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The driver's present text is used and not `text`, because the edits above may have left it
    // changed.
    QCOMPARE(RegionList(driver), Scratch(language, QString::fromStdWString(driver.GetText())));
    QCOMPARE(driver.GetStatesErrors(), 0);
}

QTEST_GUILESS_MAIN(TestMoreLanguages)
#include "tst_morelanguages.moc"
