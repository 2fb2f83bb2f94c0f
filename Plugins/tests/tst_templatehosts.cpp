// Template languages embedded in the HTML host, on the real document parse driver with
// the web languages: a tag is found wherever the engine expands it (text, attribute
// values, HTML comments, script and style code, strings and comments, right after the
// element's start tag), and the host's regions around it are those of the host going on
// where it left off. Savvo, Twig and Volt each run the same table; seeded random edits
// keep the regions of a fresh parse.

#include "SavvoRegions.h"
#include "SavvoStatesSystem.h"
#include "TwigRegions.h"
#include "TwigStates.h"
#include "VoltRegions.h"
#include "VoltStatesSystem.h"

#include "Lib/GRBase/SRegion.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"
#include "Outside/Parser/tests/ParserTestText.h"

#include <QtTest>

#include <random>

using namespace TE::SyntaxParser;
using namespace ParserTest;

namespace {

void InstallSavvo(CParseDriver &driver)
{
    // The set is static because the states system built on it stays with the driver after this
    // function returns. Later installs in the same process, one per test row and more for the
    // fresh parses, use the same set.
    static TE::Savvo::CSavvoRegionSet regions;
    InstallWebLanguages(driver);
    driver.SetStatesSystem(new TE::Savvo::CSavvoStatesSystem(regions, nullptr));
}

// Follows the same steps as InstallSavvo; the Twig states system takes a string as its second
// argument where the other two are given nullptr.
void InstallTwig(CParseDriver &driver)
{
    static TE::Twig::CTwigRegionSet regions;
    InstallWebLanguages(driver);
    driver.SetStatesSystem(new TE::Twig::CTwigStatesSystem(regions, std::wstring()));
}

void InstallVolt(CParseDriver &driver)
{
    static TE::Raptel::CVoltRegionSet regions;
    InstallWebLanguages(driver);
    driver.SetStatesSystem(new TE::Raptel::CVoltStatesSystem(regions, nullptr));
}

// What the tests need to know about one template language. Test rows carry an index into
// kLanguages instead of the struct, so a plain int column is enough.
struct STemplateLanguage
{
    const char *name;
    // A plain function pointer, so the edit test can also hand it to ScratchRegions and have the
    // comparison parse set up in the same way as the edited driver.
    void (*install)(CParseDriver &);
    // The region group of its kinds, and a tag of it.
    const wchar_t *group;
    const char *tag;
};

// The position matters: it is the value of the "language" column and is added to the random seed,
// so reordering the entries gives each language a different series of edits. Twig and Volt share
// the tag text and differ here in group and installer.
const STemplateLanguage kLanguages[] = {
    {"Savvo", &InstallSavvo, L"Savvo", "{$a}"},
    {"Twig", &InstallTwig, L"Twig", "{{ a }}"},
    {"Volt", &InstallVolt, L"Volt", "{{ a }}"},
};

// "Kind[text]" per region in text order, full kind names; each run of the template's
// regions is one "TAG[text]" (its text from the first region's start to the last one's
// end), so the same listing holds for every language. Regions of blanks alone are left
// out.
QString HostAndTags(const CParseDriver &driver, const QString &text, const std::wstring &group)
{
    std::vector<SRegion> regions = driver.GetRegions();
    // A stable sort keeps regions that start at the same place in the order the driver gave them,
    // so the listing does not vary between runs.
    std::stable_sort(regions.begin(), regions.end(),
                     [](const SRegion &a, const SRegion &b) { return a.m_ptStart < b.m_ptStart; });
    QStringList out;
    // A negative tagFrom means that no run of template regions is open; tagTo has a meaning only
    // while one is.
    int tagFrom = -1;
    int tagTo = -1;
    // Writes the open run, if there is one, and marks it closed. Calling it with no open run does
    // nothing, so the loop can call it before each host region.
    auto closeTag = [&]() {
        if (tagFrom >= 0)
            out << QStringLiteral("TAG[%1]").arg(text.mid(tagFrom, tagTo - tagFrom));
        tagFrom = -1;
    };
    for (const SRegion &region : regions) {
        if (!region.m_pKind)
            continue;
        const int from = Offset(text, region.m_ptStart);
        const int to = Offset(text, region.m_ptEnd);
        // Extends the open run instead of listing the region. If a language splits "{{ a }}" into
        // three regions, the first sets tagFrom, each one moves tagTo, and the listing still shows
        // a single TAG[{{ a }}].
        if (region.m_pKind->GetGroup() == group) {
            if (tagFrom < 0)
                tagFrom = from;
            tagTo = to;
            continue;
        }
        // Comes before the blank test below, so a blank host region also ends the run: two tags
        // with such a region between them are listed as two TAG entries, not as one.
        closeTag();
        QString piece = text.mid(from, to - from);
        // Trimming serves the test alone. A piece that is kept is listed with its blanks, as in
        // "HTML:Comment[ x ]".
        if (piece.trimmed().isEmpty())
            continue;
        piece.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        out << QStringLiteral("%1[%2]").arg(QString::fromStdWString(region.m_pKind->GetFullName()), piece);
    }
    // A text that ends in a tag has no host region after it to close the run.
    closeTag();
    return out.join(QLatin1Char(' '));
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and calls it once per row.
class TestTemplateHosts : public QObject
{
    Q_OBJECT

private slots:
    void tagsInTheHost_data();
    void tagsInTheHost();
    void editsMatchFreshParse_data();
    void editsMatchFreshParse();
};

// "T" in the text and the listing stands for the language's tag.
void TestTemplateHosts::tagsInTheHost_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Each row holds its name, the page text and the expected listing. The eleven rows are written
    // once and multiplied by the three languages below, giving 33 tests.
    const QList<QPair<const char *, QPair<QString, QString>>> rows{
        {"text", {"<p>T</p>", "HTML:Tag open[<] HTML:Tag name[p] HTML:Tag close[>] TAG[T] HTML:End tag open[</] "
                              "HTML:Tag name[p] HTML:Tag close[>]"}},
        {"attribute value",
         {"<a href=\"T/x\">", "HTML:Tag open[<] HTML:Tag name[a] HTML:Attribute name[href] HTML:Attribute separator[=] "
                              "HTML:Value open quote[\"] TAG[T] HTML:Attribute value[/x] HTML:Value close quote[\"] "
                              "HTML:Tag close[>]"}},
        {"HTML comment",
         {"<!-- T x -->", "HTML:Comment open[<!--] TAG[T] HTML:Comment[ x ] HTML:Comment close[-->]"}},
        {"HTML comment over lines",
         {"<!--\nT\n-->x", "HTML:Comment open[<!--] TAG[T] HTML:Comment close[-->] HTML:Text[x]"}},
        {"script string",
         {"<script>var u = \"T\"; f();</script>",
          "HTML:Tag open[<] HTML:Tag name[script] HTML:Tag close[>] JS:Keyword[var] JS:Code[u =] JS:String[\"] TAG[T] "
          "JS:String[\"] JS:Code[; f();] HTML:End tag open[</] HTML:Tag name[script] HTML:Tag close[>]"}},
        {"script single-quoted string and template literal",
         {"<script>f('T', `T`)</script>",
          "HTML:Tag open[<] HTML:Tag name[script] HTML:Tag close[>] JS:Code[f(] JS:String['] TAG[T] JS:String['] "
          "JS:Code[,] JS:String[`] TAG[T] JS:String[`] JS:Code[)] HTML:End tag open[</] HTML:Tag name[script] "
          "HTML:Tag close[>]"}},
        {"script comments",
         {"<script>// T x\n/* T */ var a;</script>",
          "HTML:Tag open[<] HTML:Tag name[script] HTML:Tag close[>] JS:Comment[//] TAG[T] JS:Comment[x] "
          "JS:Comment[/*] TAG[T] JS:Comment[*/] JS:Keyword[var] JS:Code[a;] HTML:End tag open[</] "
          "HTML:Tag name[script] HTML:Tag close[>]"}},
        {"script code, first thing",
         {"<script>T;var a</script>",
          "HTML:Tag open[<] HTML:Tag name[script] HTML:Tag close[>] TAG[T] JS:Code[;] JS:Keyword[var] JS:Code[a] "
          "HTML:End tag open[</] HTML:Tag name[script] HTML:Tag close[>]"}},
        {"style, first thing",
         {"<style>T</style>x", "HTML:Tag open[<] HTML:Tag name[style] HTML:Tag close[>] TAG[T] HTML:End tag open[</] "
                               "HTML:Tag name[style] HTML:Tag close[>] HTML:Text[x]"}},
        {"style code, the style sheet goes on",
         {"<style>@import \"x\";T @import \"y\";</style>x",
          "HTML:Tag open[<] HTML:Tag name[style] HTML:Tag close[>] CSS:Keyword[@import] CSS:String[\"x\"] CSS:Code[;] "
          "TAG[T] CSS:Keyword[@import] CSS:String[\"y\"] CSS:Code[;] HTML:End tag open[</] HTML:Tag name[style] "
          "HTML:Tag close[>] HTML:Text[x]"}},
        {"style string and comment",
         {"<style>@import \"T\"; /* T */ @import \"y\";</style>",
          "HTML:Tag open[<] HTML:Tag name[style] HTML:Tag close[>] CSS:Keyword[@import] CSS:String[\"] TAG[T] "
          "CSS:String[\"] CSS:Code[;] CSS:Comment[/*] TAG[T] CSS:Comment[*/] CSS:Keyword[@import] "
          "CSS:String[\"y\"] CSS:Code[;] HTML:End tag open[</] HTML:Tag name[style] HTML:Tag close[>]"}},
    };
    for (int language = 0; language < int(std::size(kLanguages)); ++language) {
        const QString tag = QString::fromLatin1(kLanguages[language].tag);
        for (const auto &row : rows) {
            QString text = row.second.first;
            QString expected = row.second.second;
            // Each capital T in the page text becomes the tag, so a row's text must not use that
            // letter for anything else. For Savvo, "<p>T</p>" turns into "<p>{$a}</p>".
            text.replace(QLatin1Char('T'), tag);
            // The listing is searched for the whole "TAG[T]", because a bare T also occurs in
            // "HTML:" and in "TAG" itself.
            expected.replace(QLatin1String("TAG[T]"), QStringLiteral("TAG[%1]").arg(tag));
            QTest::addRow("%s: %s", kLanguages[language].name, row.first) << language << text << expected;
        }
    }
}

void TestTemplateHosts::tagsInTheHost()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    CParseDriver driver;
    kLanguages[language].install(driver);
    driver.SetText(text.toStdWString());
    // Checked ahead of the regions, so that errors counted by the states system show up as such
    // and not as a puzzling difference between two long listings.
    QCOMPARE(driver.GetStatesErrors(), 0);
    QCOMPARE(HostAndTags(driver, text, kLanguages[language].group), expected);
}

void TestTemplateHosts::editsMatchFreshParse_data()
{
    QTest::addColumn<int>("language");
    for (int i = 0; i < int(std::size(kLanguages)); ++i)
        QTest::newRow(kLanguages[i].name) << i;
}

// After each of 400 seeded random edits on a page with tags in comments, scripts and
// styles, the regions are those of a fresh parse.
void TestTemplateHosts::editsMatchFreshParse()
{
    QFETCH(int, language);
    const STemplateLanguage &lang = kLanguages[language];
    const QString tag = QString::fromLatin1(lang.tag);
    const QString pieces[] = {tag, QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("{{"), QStringLiteral("}}"),
                              QStringLiteral("$"), QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("`"),
                              QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("//"), QStringLiteral("<!--"),
                              QStringLiteral("-->"), QStringLiteral("\n"), QStringLiteral("<style>"),
                              QStringLiteral("</style>"), QStringLiteral("<script>"), QStringLiteral("</script>"),
                              QStringLiteral("x"), QStringLiteral(" ")};
    // Tags stand at the start and end of the style code, at the end of the script, and in comments
    // that run over several lines. As in the table above, T is the placeholder and the page has no
    // other capital T.
    QString model = QStringLiteral("<html>\n<!-- T\n T -->\n<style>T\np{color: \"T\"}\n/* T\n */ q{}T</style>\n"
                                   "<script>var u = \"T\"; // T\n/* T\n T */ f('T');T</script>\n"
                                   "<a href=\"T\">T</a>\n</html>\n");
    model.replace(QLatin1Char('T'), tag);
    CParseDriver driver;
    lang.install(driver);
    driver.SetText(model.toStdWString());
    // The seed is fixed for each language, so a failing edit number comes up again on the next
    // run.
    std::mt19937 random(20261221 + language);
    for (int i = 0; i < 400; ++i) {
        // Edits pile up on the same page, so each one starts from the state the earlier ones left
        // behind. The comparison below relies on model and driver having received the same edit.
        const QString edit = RandomEdit(random, pieces, model, driver);
        // Compares after each edit and stops at the first difference, so the message names the
        // edit that caused it and shows the page as it then was.
        if (RegionList(driver) != ScratchRegions(lang.install, model))
            QFAIL(qPrintable(QStringLiteral("edit %1 (%2) on\n%3").arg(i).arg(edit, model)));
    }
}

// Runs on a core application without a GUI, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTemplateHosts)
#include "tst_templatehosts.moc"
