// The Blade lexer inside the web languages on the document parse driver: the regions of
// each construct in a PHP file, the hand-back to the host, incremental re-lexing against
// a fresh parse, and damaged input.

#include "BladeRegions.h"
#include "BladeStatesSystem.h"

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"
#include "Outside/Parser/tests/ParserTestText.h"
#include "Lib/GRBase/SRegion.h"

#include <QtTest>

#include <random>

using namespace TE::SyntaxParser;
using namespace TE::Morwen;

namespace {

// Listing asks this set for the entry of a kind that the lexer made from it, and entries 0 and 14
// share a full name, so drivers and listing have to use one and the same set.
CBladeRegionSet &Regions()
{
    static CBladeRegionSet regions;
    return regions;
}

// The position is the entry number, so 0 is Base, 14 is EchoOpen and 16 is Area. The order must
// follow the region set's; a wrong order still compiles but lists regions under wrong names.
const char *const kEntries[kBladeEntries]
    = {"Base",        "Keyword",     "Varname",      "StringOpen",    "StringBody",    "StringClose",
       "Number",      "CommentOpen", "CommentBody",  "CommentClose",  "OpenBracket",   "CloseBracket",
       "DirectiveOpen", "DirectiveClose", "EchoOpen", "EchoClose",    "Area"};

// ScratchRegions takes this function's address to set up its own parser, so the fresh parse and
// the edited one have the same languages. A change here reaches both sides of that comparison.
void InstallBlade(CParseDriver &driver)
{
    InstallWebLanguages(driver);
    driver.SetStatesSystem(new CBladeStatesSystem(Regions(), nullptr));
}

// "Entry[text]" for Blade regions in text order, with bladeOnly unset also
// "Group:Name[text]" for the host's regions that hold more than white space.
QString Listing(const CParseDriver &driver, const QString &text, bool bladeOnly = false)
{
    return ParserTest::ListedRegions(driver, text, [&](const ISynRegion *kind) {
        // A negative entry marks a region of the host. The empty string given for it with
        // bladeOnly keeps it out of the listing, which lets the golden rows name Blade regions
        // alone.
        const int entry = Regions().EntryOf(kind);
        if (entry >= 0)
            return QString::fromLatin1(kEntries[entry]);
        return bladeOnly ? QString() : QString::fromStdWString(kind->GetFullName());
    });
}

QString Lex(const QString &text, bool bladeOnly = false)
{
    // A new driver for each text, so no lexer state is carried from one row to the next.
    CParseDriver driver;
    InstallBlade(driver);
    driver.SetText(text.toStdWString());
    return Listing(driver, text, bladeOnly);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in "_data" supplies the rows
// for the slot named without that ending.
class TestBladeLexer : public QObject
{
    Q_OBJECT

private slots:
    void regionTable();
    void golden_data();
    void golden();
    void hostKeepsItsKinds();
    void editsMatchFreshParse();
    void badInput_data();
    void badInput();
};

void TestBladeLexer::regionTable()
{
    const auto &regions = Regions().GetRegions();
    QCOMPARE(int(regions.size()), kBladeEntries);
    QCOMPARE(regions[0]->GetFullName(), std::wstring(L"Blade:Blade Base"));
    QCOMPARE(regions[14]->GetFullName(), std::wstring(L"Blade:Blade Base"));
    // Entries 0 and 14 have the same full name but different colours, 0x000000 and 0x80C800, so
    // they must be separate objects; the name cannot tell them apart.
    QVERIFY(regions[0] != regions[14] && regions[14] != regions[15]);
    QCOMPARE(regions[0]->GetStyle().nFirst, 0x000000);
    QCOMPARE(regions[14]->GetStyle().nFirst, 0x80C800);
    QCOMPARE(regions[1]->GetFullName(), std::wstring(L"Blade:Blade Keyword"));
    QCOMPARE(regions[16]->GetFullName(), std::wstring(L"Blade:Area"));
    QCOMPARE(regions[16]->GetStyle().nSecond, 0xFEFCF5);
    QCOMPARE(regions[16]->GetStyle().nFlags, 0);
    QCOMPARE(regions[3]->GetStyle().nSecond, 0xFFFFFF);
    QCOMPARE(regions[3]->GetStyle().nFlags, 2);
}

void TestBladeLexer::golden_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("blade");
    // The x after the closing braces is not in the expected list: the host has the text back right
    // behind them. The whole list is compared, so a region too many fails a row just as a missing
    // one does.
    QTest::newRow("echo") << QStringLiteral("{{ $a }}x")
                          << QStringLiteral("EchoOpen[{{] Varname[$a] EchoClose[}}]");
    QTest::newRow("escaped echo") << QStringLiteral("{{{ $a }}}x")
                                  << QStringLiteral("EchoOpen[{{{] Varname[$a] EchoClose[}}}]");
    // Two braces do not close what three opened: "}}x" is plain Base text here, and only "}}}"
    // ends the echo.
    QTest::newRow("escaped echo goes on after two braces")
        << QStringLiteral("{{{ $a }}x }}}")
        << QStringLiteral("EchoOpen[{{{] Varname[$a] Base[}}x] EchoClose[}}}]");
    // The dashes make a comment only when they touch the braces. In the next row they do, and the
    // opening comes out as two CommentOpen regions, one for the braces and one for the dashes.
    QTest::newRow("dashes after a blank: an echo")
        << QStringLiteral("{{ --x }}") << QStringLiteral("EchoOpen[{{] Base[--x] EchoClose[}}]");
    QTest::newRow("comment") << QStringLiteral("{{--x--}}")
                             << QStringLiteral("CommentOpen[{{] CommentOpen[--] CommentBody[x] CommentClose[--}}]");
    QTest::newRow("comment with blanks")
        << QStringLiteral("{{-- x --}}") << QStringLiteral("CommentOpen[{{] CommentOpen[--] CommentBody[x] CommentClose[--}}]");
    QTest::newRow("directive") << QStringLiteral("@if($a)")
                               << QStringLiteral("Keyword[@if] DirectiveOpen[(] Varname[$a] DirectiveClose[)]");
    // The outermost pair of brackets belongs to the directive and the inner pair is ordinary, so
    // the first ")" must not end the directive.
    QTest::newRow("inner brackets")
        << QStringLiteral("@foreach(($a))")
        << QStringLiteral("Keyword[@foreach] DirectiveOpen[(] OpenBracket[(] Varname[$a] CloseBracket[)] "
                          "DirectiveClose[)]");
    // With no bracket after its name a directive is the keyword alone, and the x is the host's.
    QTest::newRow("directive alone") << QStringLiteral("@endif x") << QStringLiteral("Keyword[@endif]");
    QTest::newRow("] never ends a directive")
        << QStringLiteral("@if($a])")
        << QStringLiteral("Keyword[@if] DirectiveOpen[(] Varname[$a] CloseBracket[]] DirectiveClose[)]");
    QTest::newRow("string ends at the escaped quote")
        << QStringLiteral("{{ 'a\\'b' }}")
        << QStringLiteral("EchoOpen[{{] StringOpen['] StringBody[a\\] StringClose['] Base[b] "
                          "StringOpen['] StringBody[}}]");
    QTest::newRow("double quotes") << QStringLiteral("@include(\"x.y\")")
                                   << QStringLiteral("Keyword[@include] DirectiveOpen[(] StringOpen[\"] "
                                                     "StringBody[x.y] StringClose[\"] DirectiveClose[)]");
    QTest::newRow("directive, then an echo")
        << QStringLiteral("@if($a)  {{ $name }}x")
        << QStringLiteral("Keyword[@if] DirectiveOpen[(] Varname[$a] DirectiveClose[)] EchoOpen[{{] Varname[$name] "
                          "EchoClose[}}]");
    QTest::newRow("echo right after an echo")
        << QStringLiteral("{{ $a }}{{ $b }}")
        << QStringLiteral("EchoOpen[{{] Varname[$a] EchoClose[}}] EchoOpen[{{] Varname[$b] EchoClose[}}]");
    // Blade is entered wherever the host is, in PHP strings and comments too.
    QTest::newRow("in a PHP string") << QStringLiteral("<?php $s = \"{{$a}}\"; ?>")
                                     << QStringLiteral("EchoOpen[{{] Varname[$a] EchoClose[}}]");
    QTest::newRow("in a PHP comment") << QStringLiteral("<?php // @if($a)\n?>")
                                      << QStringLiteral("Keyword[@if] DirectiveOpen[(] Varname[$a] DirectiveClose[)]");
    QTest::newRow("number") << QStringLiteral("{{ 42 }}")
                            << QStringLiteral("EchoOpen[{{] Number[42] EchoClose[}}]");
    // The directive has no ")" of its own. The "}}}" that closes an escaped echo ends it, though
    // that echo was already closed before the directive began.
    QTest::newRow("directive after an escaped echo ends at three braces")
        << QStringLiteral("{{{ $a }}} @if($b }}} x")
        << QStringLiteral("EchoOpen[{{{] Varname[$a] EchoClose[}}}] Keyword[@if] "
                          "DirectiveOpen[(] Varname[$b] EchoClose[}}}]");
}

void TestBladeLexer::golden()
{
    QFETCH(QString, text);
    QFETCH(QString, blade);
    QCOMPARE(Lex(text, true), blade);
}

void TestBladeLexer::hostKeepsItsKinds()
{
    const QString text = QStringLiteral("<div class=\"a\">{{ $t }}</div>\n<?php $x = 1; ?>\n@endif\n<p>");
    const QString listing = Lex(text);
    QVERIFY2(!listing.contains(QStringLiteral("Varname[$x]")), qPrintable(listing));
    QVERIFY2(listing.contains(QStringLiteral("Varname[$t]")), qPrintable(listing));
    QVERIFY2(listing.contains(QStringLiteral("Keyword[@endif]")), qPrintable(listing));
    QVERIFY2(listing.contains(QStringLiteral("HTML:")), qPrintable(listing));
    // The $x is the PHP language's.
    CParseDriver driver;
    InstallBlade(driver);
    driver.SetText(text.toStdWString());
    // Starts false, so the check also fails when no region begins at the $x. The listing above
    // only shows that Blade did not claim the variable; the group shows that PHP did.
    bool phpVariable = false;
    for (const SRegion &region : driver.GetRegions()) {
        const int from = ParserTest::Offset(text, region.m_ptStart);
        if (region.m_pKind && text.mid(from, 2) == QLatin1String("$x"))
            phpVariable = region.m_pKind->GetGroup() == L"PHP";
    }
    QVERIFY(phpVariable);
}

// One driver lives through all 500 edits and is compared after each with a parse from scratch of
// the same text, so an error in the kept lexer state shows at the edit that made it.
void TestBladeLexer::editsMatchFreshParse()
{
    // Many pieces are only one half of a construct, so putting one in can change the meaning of
    // the text that follows it, which an incremental lexer has to notice beyond the edited spot.
    static const QString pieces[] = {
        QStringLiteral("{{"),    QStringLiteral("}}"),     QStringLiteral("{{{"), QStringLiteral("}}}"),
        QStringLiteral("{{--"),  QStringLiteral("--}}"),   QStringLiteral("@if("), QStringLiteral(")"),
        QStringLiteral("("),     QStringLiteral("$v"),     QStringLiteral("'"),   QStringLiteral("\""),
        QStringLiteral("\n"),    QStringLiteral("@endif"), QStringLiteral("<?php "), QStringLiteral(" ?>"),
        QStringLiteral("<b>"),   QStringLiteral("42"),     QStringLiteral("x"),   QStringLiteral("]"),
    };
    const QString fixture = QStringLiteral(
        "<html>\n<body>\n@extends('layouts.app')\n@section('content')\n{{-- the list --}}\n"
        "@foreach(($users) as $user)\n  <li class=\"{{ $user->kind }}\">{{{ $user->name }}}</li>\n"
        "@endforeach\n<?php echo $title; ?>\n@if($count > 3)\n  {{ count($users) }} users\n@endif\n"
        "@endsection\n</body>\n</html>\n");
    // The fixed seed gives the same random numbers in every run, so a failing edit can be met
    // again under its number.
    std::mt19937 random(20261220);
    CParseDriver driver;
    InstallBlade(driver);
    QString model = fixture;
    driver.SetText(model.toStdWString());
    for (int i = 0; i < 500; ++i) {
        // The edit has to reach both the model and the driver: the fresh parse reads the first,
        // the region list comes from the second.
        const QString edit = ParserTest::RandomEdit(random, pieces, model, driver);
        const QStringList fresh = ParserTest::ScratchRegions(&InstallBlade, model);
        const QStringList edited = ParserTest::RegionList(driver);
        // The differing lines are printed before QFAIL, which returns from the test. Lists that
        // differ only in order or in the number of equal lines print no warning here but still
        // fail below.
        if (edited != fresh) {
            for (const QString &line : fresh)
                if (!edited.contains(line))
                    qWarning("fresh only: %s", qPrintable(line));
            for (const QString &line : edited)
                if (!fresh.contains(line))
                    qWarning("edited only: %s", qPrintable(line));
        }
        if (edited != fresh)
            QFAIL(qPrintable(QStringLiteral("edit %1 (%2) gives other regions than a fresh parse of:\n%3")
                                 .arg(i)
                                 .arg(edit, model)));
    }
}

void TestBladeLexer::badInput_data()
{
    // These rows give no expected regions, because only the soundness of the regions is checked.
    // Most texts leave a construct open up to the end of the document.
    QTest::addColumn<QString>("text");
    QTest::newRow("open echo") << QStringLiteral("<p>{{ $a\n<b>\n");
    QTest::newRow("open escaped echo") << QStringLiteral("{{{ $a }}\n");
    QTest::newRow("open comment") << QStringLiteral("{{-- x\n\n");
    QTest::newRow("open directive") << QStringLiteral("@if(($a\n<p>\n");
    // A run of four braces is longer than either echo mark, on both the opening and the closing
    // side.
    QTest::newRow("four braces") << QStringLiteral("{{{{ x }}}}\n");
    // The document is this one character, so no directive name can follow it.
    QTest::newRow("an at sign alone") << QStringLiteral("@");
    QTest::newRow("open string") << QStringLiteral("@if('a\n\n\n");
}

void TestBladeLexer::badInput()
{
    QFETCH(QString, text);
    CParseDriver driver;
    InstallBlade(driver);
    // The damaged text is loaded first; the edits then work with marks that open an echo, open a
    // directive and close an escaped echo.
    driver.SetText(text.toStdWString());
    QCOMPARE(ParserTest::EditsKeepRegionsSound(driver, L"{{", L"@if(", L"}}}"), QString());
}

// The main function made here creates no application object. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestBladeLexer)
#include "tst_bladelexer.moc"
