// The abbreviation engine over a data file the test writes: the expansions of typed
// abbreviations (HTML and CSS), the loader's tables, and placeholder text.
#include "Plugins/Expando/ZCEngine.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace TE::Expando;

namespace {

// Small data file whose entries each serve particular rows below, so changing one changes expected
// results. The string is raw: the \n and \t of "@m" reach the engine as a backslash and a letter,
// and the "at-rule" row expects a real line break and tab in their place.
const char kFixture[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<zc>
  <cssel name="m" full="margin" val="" vp=""/>
  <cssel name="w" full="width" val="" vp=""/>
  <cssel name="c" full="color" val="" vp=""/>
  <cssel name="bdrs" full="border-radius" val="" vp="wmso"/>
  <cssel name="bxz" full="box-sizing" val=" ${1:border-box}" vp="wm"/>
  <cssel name="tp" full="pair" val="${1:a} ${2:b}" vp=""/>
  <cssel name="bgc" full="background-color" val=" ${1:fff}" vp=""/>
  <cssel name="d" full="display" val=" ${1:block}" vp="">
    <param name="n" val=" none"/>
  </cssel>
  <cssel name="@m" full="@media screen {\n\t\n}" val="" vp=""/>
  <alias name="bq" val="blockquote"/>
  <tag name="a">
    <defarg name="href" val="" pos="0"/>
  </tag>
  <tag name="input">
    <flag name="text;t">
      <flagarg name="type" val="text" pos="0"/>
    </flag>
    <defarg name="type" val="text" pos="0"/>
    <defarg name="name" val="" pos="1"/>
  </tag>
  <xsl name="vo">
    <defarg name="tag" val="xsl:value-of" pos="0"/>
    <defarg name="select" val="" pos="1"/>
  </xsl>
</zc>
)";

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

} // namespace

// The tests share one engine loaded from the fixture. Tests that need other data or another budget
// build an engine of their own, so that the shared one stays the same whatever order the tests run
// in.
class tst_ZCEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void html_data();
    void html();
    void css_data();
    void css();
    void indentation_data();
    void indentation();
    void spacesReplaceTabs();
    void xmlOutput();
    void enclosingElementNamesTheRoot();
    void paramKeysComeBeforeTheirEntry();
    void flagWithTwoNamesAndRepeatedTags();
    void missingOrBrokenDataFileKeepsBuiltins_data();
    void missingOrBrokenDataFileKeepsBuiltins();
    void placeholderText();
    void shippedData_data();
    void shippedData();
    void budget_data();
    void budget();
    void outputGrowsWithTheCount_data();
    void outputGrowsWithTheCount();

private:
    QString writeData(const QByteArray &content);

    // The directory is removed together with the test object, so data files last for the whole
    // run.
    QTemporaryDir m_dir;
    CZCEngine m_engine;
};

QString tst_ZCEngine::writeData(const QByteArray &content)
{
    // The counter outlives the call, which gives each data file its own name (zc1.xml, then
    // zc2.xml). A path stored in a test row therefore still leads to the content written for that
    // row.
    static int count = 0;
    const QString path = m_dir.path() + QStringLiteral("/zc%1.xml").arg(++count);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    // The file closes as the function returns, which flushes the content before a caller can open
    // the path.
    return path;
}

// Qt Test runs this once before the other tests. If the directory is not valid, the check fails
// and the tests that rely on the fixture do not run.
void tst_ZCEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_engine.InitFromFile(writeData(kFixture).toStdWString());
}

// The line typed (abbreviation at column 0 unless the line says otherwise), the whole
// line after the expansion ("" when nothing happens), and the caret's offset in the
// inserted text (-1 at its end; -2 not checked).
void tst_ZCEngine::html_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret");
    // The caret waits inside the first item: "<ul>" is 4 characters, the line break and the tab
    // make 6, and "<li>" ends at 10.
    QTest::newRow("list") << "ul>li*2" << "<ul>\n\t<li></li>\n\t<li></li>\n</ul>" << 10;
    // One "^" climbs one level, so the heading becomes a sibling of the div and not of the
    // paragraph.
    QTest::newRow("climb") << "div>p^h1" << "<div>\n\t<p></p>\n</div>\n<h1></h1>" << -2;
    // Both classes share one attribute. The opening tag is 22 characters long, so the caret stands
    // right between the tags.
    QTest::newRow("classes and id") << "p.a.b#x" << "<p class=\"a b\" id=\"x\"></p>" << 22;
    // An empty element has no inside for the caret, which therefore goes to the end. Given a text,
    // as in the next row, the same kind of element gets a closing tag.
    QTest::newRow("empty element") << "br" << "<br />" << -1;
    QTest::newRow("empty element with text") << "img{x}" << "<img>x</img>" << -2;
    QTest::newRow("numbered classes") << "li.item$*3"
                                      << "<li class=\"item1\"></li>\n<li class=\"item2\"></li>\n<li class=\"item3\"></li>"
                                      << -2;
    // The number of "$" signs sets the least width, so three of them turn 1 into "001".
    QTest::newRow("padded") << "li{$$$}*2" << "<li>001</li>\n<li>002</li>" << -2;
    // "@-" counts down from the repeat count and "@3" in the next row starts at 3. Outside a
    // repetition the number is 1, in either direction.
    QTest::newRow("descending") << "li{$@-}*3" << "<li>3</li>\n<li>2</li>\n<li>1</li>" << -2;
    QTest::newRow("from three") << "li{$@3}*2" << "<li>3</li>\n<li>4</li>" << -2;
    QTest::newRow("descending outside repetition") << "p{$@-}" << "<p>1</p>" << -2;
    QTest::newRow("numbered names") << "h$*2" << "<h1></h1>\n<h2></h2>" << -2;
    // Repeating a group does not advance the number: the item inside has no count of its own, so
    // each copy is "i1". Compare "li.item$*3" above, where the item itself repeats.
    QTest::newRow("group copies are no repetitions")
        << "(li.i$)*3" << "<li class=\"i1\"></li>\n<li class=\"i1\"></li>\n<li class=\"i1\"></li>" << -2;
    QTest::newRow("group at the line end") << "(li>a)*2"
                                           << "<li>\n\t<a href=\"\"></a>\n</li>\n<li>\n\t<a href=\"\"></a>\n</li>"
                                           << -2;
    QTest::newRow("group then sibling") << "(li)*2+p" << "<li></li>\n<li></li>\n<p></p>" << -2;
    QTest::newRow("unclosed group in line") << "ul>(li)" << "<ul>\n\t<li></li>\n</ul>" << -2;
    // Braces are matched in pairs, so the inner "}" does not end the text. When the outer one is
    // missing, as in the next row, the text is dropped and the element remains.
    QTest::newRow("nested braces") << "p{Hello {x}}" << "<p>Hello {x}</p>" << -2;
    QTest::newRow("unclosed brace") << "p{Hello" << "<p></p>" << -2;
    QTest::newRow("bare text") << "{x}" << "x" << -1;
    // An attribute without a value is written empty and attracts the caret: 21 is the offset just
    // after the opening quote of the title. The given href also keeps the default one from being
    // added.
    QTest::newRow("attributes") << "a[href='x y' title]" << "<a href=\"x y\" title=\"\"></a>" << 21;
    QTest::newRow("variable") << "html[lang=${lang}]" << "<html lang=\"en\"></html>" << -2;
    // The unquoted "#" is not read as a value, so href stays empty and the caret goes between its
    // quotes, at offset 9.
    QTest::newRow("attribute value unreadable") << "a[href=#]" << "<a href=\"\"></a>" << 9;
    // The value is lost but the attribute stays, and the default href follows the attributes that
    // were typed.
    QTest::newRow("unclosed quote") << "a[title='x" << "<a title=\"\" href=\"\"></a>" << -2;
    QTest::newRow("alias") << "bq" << "<blockquote></blockquote>" << -2;
    // "t" is the second name in "text;t". The chosen variant stands in for the defaults and does
    // not add to them, which is why no name attribute appears here.
    QTest::newRow("flag by second name") << "input:t" << "<input type=\"text\" />" << -2;
    // Typed attributes come first and keep their values. Of the defaults, type is added because it
    // is missing, while the empty name does not replace "q".
    QTest::newRow("defaults after own") << "input[name=q]" << "<input name=\"q\" type=\"text\" />" << -2;
    QTest::newRow("comment filter") << "div.a|c" << "<!-- .a -->\n<div class=\"a\"></div>\n<!-- /.a -->" << -2;
    QTest::newRow("escape filter") << "p{a<b}|e" << "&lt;p&gt;a&lt;b&lt;/p&gt;" << -2;
    // A filter applies once, however often it is written or a group repeats it.
    QTest::newRow("escape written twice") << "p{a<b}|e|e" << "&lt;p&gt;a&lt;b&lt;/p&gt;" << -2;
    // Each copy must be escaped a single time: escaping the growing output once per pass would
    // turn the "&lt;" of earlier copies into "&amp;lt;".
    QTest::newRow("escape in a repeated group") << "(f|e)*3" << "&lt;f&gt;&lt;/f&gt;\n&lt;f&gt;&lt;/f&gt;\n&lt;f&gt;&lt;/f&gt;"
                                                << -2;
    QTest::newRow("comments in a repeated group")
        << "(b.x|c)*2" << "<!-- .x -->\n<b class=\"x\"></b>\n<!-- /.x -->\n<!-- .x -->\n<b class=\"x\"></b>\n<!-- /.x -->" << -2;
    // Markup already in the line stays as it is: the abbreviation begins after it.
    QTest::newRow("after a tag") << "<div>" << "" << 0;
    QTest::newRow("after a closing tag") << "<p>Some text</p>" << "" << 0;
    // A ">" inside a quoted value does not close the tag. If it did, the rest of the tag would be
    // taken for an abbreviation and expanded.
    QTest::newRow("after a tag with attributes") << "<a href=\"x>y\" title='z'>" << "" << 0;
    QTest::newRow("after a comment") << "<!-- a > b -->" << "" << 0;
    // The ">" of the comparison is part of the PHP block, which ends at "?>".
    QTest::newRow("after PHP") << "<?php echo $a > 1 ?>" << "" << 0;
    QTest::newRow("after a doctype") << "<!DOCTYPE html>" << "" << 0;
    QTest::newRow("text after a tag") << "<p>text" << "<p><text></text>" << -2;
    // The markup before the abbreviation is 5 columns wide. At a tab width of 4 that makes a tab
    // and a space, repeated on each further line before the line's own indentation.
    QTest::newRow("abbreviation after a tag") << "<div>ul>li" << "<div><ul>\n\t \t<li></li>\n\t </ul>" << -2;
    QTest::newRow("abbreviation after a closing tag") << "</b>p.x" << "</b><p class=\"x\"></p>" << -2;
    // The "?>" inside the quoted value ends neither the attribute nor the tag, so the abbreviation
    // is just the "b" after the last ">".
    QTest::newRow("abbreviation after PHP in an attribute")
        << "<a href=\"<?php echo $u; ?>\">b" << "<a href=\"<?php echo $u; ?>\"><b></b>" << -2;
    QTest::newRow("abbreviation after a comment") << "<!--x-->p" << "<!--x--><p></p>" << -2;
    // These ">" signs have no opening "<" before them, so the search for markup must leave them in
    // the abbreviation as child operators.
    QTest::newRow("child operators are no tags") << "div>p>a" << "<div>\n\t<p>\n\t\t<a href=\"\"></a>\n\t</p>\n</div>" << -2;
    QTest::newRow("a bracket in a text") << "p{a>b}" << "<p>a>b</p>" << -2;
    // "<3>" is no tag: the whole text is the abbreviation.
    QTest::newRow("a less-than that opens no tag") << "a<3>p" << "<a href=\"\">\n\t<p></p>\n</a>" << -2;
    // After the filters the abbreviation has to end. Anything left over refuses the whole of it,
    // and the line stays as typed.
    QTest::newRow("garbage after filters") << "div|e.x" << "" << 0;
    QTest::newRow("count 0") << "li*0" << "" << 0;
    QTest::newRow("count not a number") << "li*x" << "" << 0;
    // The value does not fit a 32-bit integer. Like a zero or unreadable count, it refuses the
    // abbreviation and is not cut down to some other number.
    QTest::newRow("count beyond the integer range") << "li*99999999999" << "" << 0;
    QTest::newRow("after a blank") << "p " << "" << 0;
    // One list, 1000 items and 1000 links in each make 1,001,001 elements, far past the default
    // limit of 100,000.
    QTest::newRow("too many elements") << "ul>li*1000>a*1000" << "" << 0;
    // This count does fit a 32-bit integer, so reading the number cannot refuse it, and the budget
    // has to stop it before the passes are run.
    QTest::newRow("too many group passes") << "(b)*2000000000" << "" << 0;
    QTest::newRow("too many words") << "lorem2000000000" << "" << 0;
    // A class without an element name takes its name from the parent. The rows from here on go
    // through the special parents, down to div as the general case.
    QTest::newRow("implicit li") << "ul>.x" << "<ul>\n\t<li class=\"x\"></li>\n</ul>" << -2;
    QTest::newRow("implicit tr") << "table>.x" << "<table>\n\t<tr class=\"x\"></tr>\n</table>" << -2;
    QTest::newRow("implicit td") << "tr>.x" << "<tr>\n\t<td class=\"x\"></td>\n</tr>" << -2;
    QTest::newRow("implicit option") << "select>.x" << "<select>\n\t<option class=\"x\"></option>\n</select>" << -2;
    QTest::newRow("implicit span") << "em>.x" << "<em>\n\t<span class=\"x\"></span>\n</em>" << -2;
    QTest::newRow("implicit div") << "p>.x" << "<p>\n\t<div class=\"x\"></div>\n</p>" << -2;
    // The trailing "+" asks for the usual children of the element, built to their full depth. The
    // next row shows that the bare name gives none.
    QTest::newRow("child template") << "table+" << "<table>\n\t<tr>\n\t\t<td></td>\n\t</tr>\n</table>" << -2;
    QTest::newRow("plain ul") << "ul" << "<ul></ul>" << -2;
    QTest::newRow("doctype") << "!!!" << "<!DOCTYPE html>" << -1;
    QTest::newRow("doctype case") << "!!!4T"
                                  << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                     "\"http://www.w3.org/TR/html4/loose.dtd\">"
                                  << -2;
    // The caret goes between the two blanks: "<!-- " is 5 characters long.
    QTest::newRow("comment") << "c" << "<!--  -->" << 5;
    QTest::newRow("comment text") << "c{x}" << "<!-- x -->" << -2;
    // Here the colon belongs to the element name and is kept. In the next row it separates a
    // variant, and since no such variant is known the plain element is written.
    QTest::newRow("xsl flag") << "xsl:value-of" << "<xsl:value-of></xsl:value-of>" << -2;
    QTest::newRow("unknown html flag") << "html:zz" << "<html></html>" << -2;
    // The digits give the number of words. A text this short is one sentence, closed with a full
    // stop.
    QTest::newRow("lorem3") << "lorem3" << "<div>Lorem ipsum dolor.</div>" << -2;
    QTest::newRow("lorem in a list") << "ul>lorem3" << "<ul>\n\t<li>Lorem ipsum dolor.</li>\n</ul>" << -2;
    QTest::newRow("lorem6") << "lorem6" << "<div>Lorem ipsum dolor sit amet, consectetur.</div>" << -2;
    QTest::newRow("lorem class") << "lorem3.a.b" << "<div class=\"a\">Lorem ipsum dolor.</div>" << -2;
    // Placeholder text inside a paragraph gets a span, whereas ".x" inside a paragraph becomes a
    // div above: the two cases choose their names differently.
    QTest::newRow("lorem in a paragraph") << "p>lorem3" << "<p>\n\t<span>Lorem ipsum dolor.</span>\n</p>" << -2;
    // The 10 columns before the abbreviation become two tabs and two blanks. The caret offset adds
    // up as 4 for "<ul>", 1 for the line break, 4 for that indentation, 1 for the child's tab and
    // 4 for "<li>", which is 14.
    QTest::newRow("after text, tab width 4") << "some text ul>li" << "some text <ul>\n\t\t  \t<li></li>\n\t\t  </ul>"
                                             << 14;
}

void tst_ZCEngine::html()
{
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(int, caret);
    SZCContext context;
    SZCExpansion out;
    const bool expanded = m_engine.ExpandText(typed.toStdWString(), context, out);
    // An empty expected result stands for a refusal, so both outcomes are checked here and a
    // refused row is finished.
    QCOMPARE(expanded, !result.isEmpty());
    if (!expanded)
        return;
    // The start offset is where the abbreviation begins in the line. Putting the untouched part
    // before the inserted text rebuilds the line: "<div>ul>li" keeps its first 5 characters.
    QCOMPARE(typed.left(out.start) + Q(out.text), result);
    if (caret != -2)
        QCOMPARE(out.caret, caret);
}

void tst_ZCEngine::css_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret");
    const QString radius = QStringLiteral("border-radius: 5px;");
    // A hyphen after a number separates two values. Directly after the key, as in the "negative"
    // row, it is the sign of the number.
    QTest::newRow("two values") << "m10-20" << "margin: 10px 20px;" << -1;
    // Without a value the caret waits in front of the semicolon: "margin: " is 8 characters long.
    QTest::newRow("no value") << "m" << "margin: ;" << 8;
    QTest::newRow("important") << "m10!" << "margin: 10px !important;" << -1;
    QTest::newRow("negative") << "m-10" << "margin: -10px;" << -1;
    // A number with a fraction gets em, and a whole number gets px. A typed "p" or "e" chooses %
    // or em, and a unit written in full is kept.
    QTest::newRow("fraction") << "m1.5" << "margin: 1.5em;" << -1;
    QTest::newRow("percent") << "m10p" << "margin: 10%;" << -1;
    QTest::newRow("em") << "m2e" << "margin: 2em;" << -1;
    QTest::newRow("zero") << "m0" << "margin: 0px;" << -1;
    QTest::newRow("lone minus") << "m-" << "margin: -px;" << -1;
    QTest::newRow("typed px stays") << "m10px" << "margin: 10px;" << -1;
    QTest::newRow("typed ex stays") << "m1ex" << "margin: 1ex;" << -1;
    // Short colours are filled up to six digits: one digit is repeated six times, a pair three
    // times, and each of three digits is doubled. Five digits fit none of these and stay as typed.
    QTest::newRow("colour 1") << "c#f" << "color: #ffffff;" << -1;
    QTest::newRow("colour 2") << "c#e0" << "color: #e0e0e0;" << -1;
    QTest::newRow("colour 3") << "c#fc0" << "color: #ffcc00;" << -1;
    QTest::newRow("colour 5") << "c#abcde" << "color: #abcde;" << -1;
    // The template of this entry has no "#", and the value goes in without one.
    QTest::newRow("colour into a template without #") << "bgc#f" << "background-color: ffffff;" << -1;
    QTest::newRow("template default") << "bxz" << "box-sizing: border-box;" << -1;
    // One value fills the first placeholder and the second falls back to its default "b". No blank
    // follows the colon because this template, unlike " ${1:block}", does not begin with one.
    QTest::newRow("placeholders one at a time") << "tp5" << "pair:5px b;" << -1;
    // The parameter is found with or without the colon. The spelling in the next row is the very
    // key the loader makes for the parameter "n" of "d".
    QTest::newRow("parameter value") << "dn" << "display: none;" << -1;
    QTest::newRow("parameter key") << "d:n" << "display: none;" << -1;
    QTest::newRow("chain") << "m10+w0" << "margin: 10px;\nwidth: 0px;" << -1;
    QTest::newRow("at-rule") << "@m" << "@media screen {\n\t\n}" << -1;
    // A leading hyphen asks for vendor prefixes. The plain property comes first and the prefixed
    // copies follow in the order of the letters in vp, here "wmso".
    QTest::newRow("all vendors") << "-bdrs5"
                                 << radius + "\n-webkit-" + radius + "\n-moz-" + radius + "\n-ms-" + radius + "\n-o-"
                                        + radius
                                 << -1;
    // With vp="wm" the same hyphen gives just the -webkit- and -moz- copies.
    QTest::newRow("own vendors") << "-bxz" << "box-sizing: border-box;\n-webkit-box-sizing: border-box;\n"
                                              "-moz-box-sizing: border-box;"
                                 << -1;
    // Letters between two hyphens replace the entry's own list, so "wm" wins over "wmso". An empty
    // pair, as in the next row, switches the prefixes off.
    QTest::newRow("chosen vendors") << "-wm-bdrs5" << radius + "\n-webkit-" + radius + "\n-moz-" + radius << -1;
    QTest::newRow("no vendors") << "--bdrs5" << radius << -1;
    QTest::newRow("after a selector") << "p { m1" << "p { margin: 1px;" << -1;
    // The leading tab is not part of the replaced text, so the inserted text has to bring it again
    // for its second line.
    QTest::newRow("indented chain") << "\tm1+w2" << "\tmargin: 1px;\n\twidth: 2px;" << -1;
    QTest::newRow("unknown") << "zz1" << "" << 0;
    QTest::newRow("after a blank") << "m " << "" << 0;
}

void tst_ZCEngine::css()
{
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(int, caret);
    SZCContext context;
    context.css = true;
    SZCExpansion out;
    const bool expanded = m_engine.ExpandText(typed.toStdWString(), context, out);
    QCOMPARE(expanded, !result.isEmpty());
    if (!expanded)
        return;
    QCOMPARE(typed.left(out.start) + Q(out.text), result);
    // Unlike the HTML rows, each row that expands here gives an exact caret, with no value that
    // skips the check.
    QCOMPARE(out.caret, caret);
}

void tst_ZCEngine::indentation_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("spaces");
    QTest::addColumn<QString>("indent");
    // The tab counts as a full 4 columns after the two letters, so the width is 6: a tab and two
    // blanks, or six blanks when spaces are wanted.
    QTest::newRow("tab width 4, tabs") << "ab\tx" << false << "\t  ";
    QTest::newRow("tab width 4, spaces") << "ab\tx" << true << "      ";
    QTest::newRow("narrower than a tab") << "abcx" << false << "   ";
    QTest::newRow("line start") << "x" << false << "";
}

void tst_ZCEngine::indentation()
{
    QFETCH(QString, line);
    QFETCH(bool, spaces);
    QFETCH(QString, indent);
    // The last character stands for the abbreviation. Its index is passed as the position, so what
    // precedes it is measured.
    QCOMPARE(Q(CZCEngine::GetIndentation(line.toStdWString(), line.size() - 1, 4, spaces)), indent);
}

void tst_ZCEngine::spacesReplaceTabs()
{
    SZCContext context;
    context.indentWithSpaces = true;
    context.tabWidth = 4;
    SZCExpansion out;
    // The nested braces hold a placeholder whose default contains a variable. The tab from that
    // variable has to become four spaces just like the tabs that indent the lines.
    QVERIFY(m_engine.ExpandText(L"ul>li{${1:a${indentation}b}}", context, out));
    QCOMPARE(Q(out.text), QStringLiteral("<ul>\n    <li>a    b</li>\n</ul>"));
}

void tst_ZCEngine::xmlOutput()
{
    SZCContext context;
    context.xml = true;
    SZCExpansion out;
    QVERIFY(m_engine.ExpandText(L"!!!", context, out));
    QCOMPARE(Q(out.text), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // In the fixture the default called "tag" gives the name of the element and is not written as
    // an attribute. The other default, select, is.
    QVERIFY(m_engine.ExpandText(L"vo", context, out));
    QCOMPARE(Q(out.text), QStringLiteral("<xsl:value-of select=\"\"></xsl:value-of>"));
    QVERIFY(m_engine.ExpandText(L"choose+", context, out));
    // The engine itself supplies this template, as the fixture has no "choose". The check covers
    // just the beginning of the output.
    QVERIFY(out.text.find(L"<xsl:choose>\n\t<xsl:when test=\"\"></xsl:when>") == 0);
    // In HTML the same names are ordinary elements.
    QVERIFY(m_engine.ExpandText(L"vo", SZCContext(), out));
    QCOMPARE(Q(out.text), QStringLiteral("<vo></vo>"));
    QVERIFY(m_engine.ExpandText(L"choose+", SZCContext(), out));
    QCOMPARE(Q(out.text), QStringLiteral("<choose></choose>"));
}

void tst_ZCEngine::enclosingElementNamesTheRoot()
{
    SZCContext context;
    // Starts at a value that is no column, so the comparison below also proves that the function
    // was called.
    int asked = -1;
    context.enclosingTag = [&asked](int start) {
        asked = start;
        return std::wstring(L"ul");
    };
    SZCExpansion out;
    QVERIFY(m_engine.ExpandText(L"\t.x", context, out));
    // The engine asks about the place where the abbreviation begins, which is column 1, after the
    // tab.
    QCOMPARE(asked, 1);
    QCOMPARE(Q(out.text), QStringLiteral("<li class=\"x\"></li>"));
    context.enclosingTag = [](int) { return std::wstring(L"p"); };
    // The enclosing element acts like a typed parent: this gives the same span as "p>lorem3".
    QVERIFY(m_engine.ExpandText(L"lorem3", context, out));
    QCOMPARE(Q(out.text), QStringLiteral("<span>Lorem ipsum dolor.</span>"));
}

void tst_ZCEngine::paramKeysComeBeforeTheirEntry()
{
    CZCEngine engine;
    engine.InitFromFile(writeData(R"(<zc><cssel name="m" full="margin" val="" vp="w">
        <param name="a" val=" auto"/><param name="0" val=" 0"/></cssel>
        <cssel name="mm" full="x"/><cssel name="m" full="second"/></zc>)")
                            .toStdWString());
    QStringList keys;
    for (const std::wstring &key : engine.cssKeys)
        keys << Q(key);
    // A longer key comes before the key it starts with, so "m" is last. The second "m" in the file
    // adds no further key.
    QCOMPARE(keys, (QStringList{"m:0", "m:a", "mm", "m"}));
    const SZCCssEntry &derived = engine.cssEntries.at(L"m:a");
    QCOMPARE(Q(derived.full), QStringLiteral("margin"));
    QCOMPARE(Q(derived.val), QStringLiteral(" auto"));
    QCOMPARE(Q(derived.vp), QStringLiteral("w"));
    // The first entry of a key stays.
    QCOMPARE(Q(engine.cssEntries.at(L"m").full), QStringLiteral("margin"));
    // Both parameters are also kept in the entry they belong to, besides having keys of their own.
    QCOMPARE(int(engine.cssEntries.at(L"m").params.size()), 2);
}

void tst_ZCEngine::flagWithTwoNamesAndRepeatedTags()
{
    CZCEngine engine;
    engine.InitFromFile(writeData(R"(<zc>
        <tag name="i"><defarg name="d" val="1"/><flag name="a;b;c"><flagarg name="f" val="2"/></flag>
        <flag name="k;m"><flagarg name="h" val="4"/></flag></tag>
        <tag name="i"><flag name="z"><flagarg name="g" val="3"/></flag></tag>
        <tag name="e"/>
        <alias name="q" val="x"/><alias name="q" val="y"/></zc>)")
                            .toStdWString());
    const std::vector<SZCFlag> &variants = engine.tagFlags.at(L"i");
    // Two flags and the defaults come from the first tag, and one flag from the second: a repeated
    // tag adds to the same list and does not replace it.
    QCOMPARE(int(variants.size()), 4);
    QCOMPARE(Q(variants[0].name), QStringLiteral("a"));
    QCOMPARE(Q(variants[0].alt), QStringLiteral("b;c"));
    QVERIFY(variants[2].name.empty() && variants[2].alt.empty()); // the first tag's defaults
    QCOMPARE(Q(variants[3].name), QStringLiteral("z"));
    // An element without flags or defaults still has an entry, as at() would throw otherwise.
    QVERIFY(engine.tagFlags.at(L"e").empty());
    // For aliases the last value wins, the opposite of CSS entries, where the first one stays.
    QCOMPARE(Q(engine.aliases.at(L"q")), QStringLiteral("y"));
    SZCExpansion out;
    QVERIFY(engine.ExpandText(L"i:a", SZCContext(), out));
    QCOMPARE(Q(out.text), QStringLiteral("<i f=\"2\"></i>"));
    for (const wchar_t *typed : {L"i:k", L"i:m"}) {
        QVERIFY(engine.ExpandText(typed, SZCContext(), out));
        QCOMPARE(Q(out.text), QStringLiteral("<i h=\"4\"></i>"));
    }
    QVERIFY(engine.ExpandText(L"i", SZCContext(), out));
    QCOMPARE(Q(out.text), QStringLiteral("<i d=\"1\"></i>"));
    QVERIFY(engine.ExpandText(L"i:z", SZCContext(), out));
    QCOMPARE(Q(out.text), QStringLiteral("<i g=\"3\"></i>"));
    // A variant that is not known gives no attributes at all. The defaults belong to the name
    // typed without a variant.
    QVERIFY(engine.ExpandText(L"i:none", SZCContext(), out));
    QCOMPARE(Q(out.text), QStringLiteral("<i></i>"));
}

void tst_ZCEngine::missingOrBrokenDataFileKeepsBuiltins_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << m_dir.path() + "/none.xml";
    // The CSS entry is complete before the error, since it is the alias that is left open. The
    // tables must be empty all the same: a file that breaks off is not loaded in part.
    QTest::newRow("malformed") << writeData("<zc><cssel name=\"m\" full=\"margin\"/><alias name='bq' val='x'></zc>");
    QTest::newRow("only a root") << writeData("<zc/>");
}

void tst_ZCEngine::missingOrBrokenDataFileKeepsBuiltins()
{
    QFETCH(QString, path);
    CZCEngine engine;
    engine.InitFromFile(path.toStdWString());
    QVERIFY(engine.cssEntries.empty());
    QVERIFY(engine.aliases.empty());
    QVERIFY(engine.tagFlags.empty());
    // The two counts pin the built-in tables, which do not depend on the data file. Extending
    // either table means changing its number here.
    QCOMPARE(int(engine.emptyElements.size()), 38);
    QCOMPARE(int(engine.cssKeywords.size()), 5);
    SZCExpansion out;
    QVERIFY(engine.ExpandText(L"br", SZCContext(), out));
    QCOMPARE(Q(out.text), QStringLiteral("<br />"));
    SZCContext css;
    css.css = true;
    // The CSS abbreviations come from the data file, so without one even a plain margin is
    // refused.
    QVERIFY(!engine.ExpandText(L"m10", css, out));
}

void tst_ZCEngine::placeholderText()
{
    QCOMPARE(int(m_engine.latinPool.size()), 182);
    QCOMPARE(int(m_engine.spanishPool.size()), 182);
    QCOMPARE(int(m_engine.russianPool.size()), 170);
    QCOMPARE(Q(m_engine.russianPool.back()), QStringLiteral(u"пор"));
    SZCExpansion out;
    QVERIFY(m_engine.ExpandText(L"lorem", SZCContext(), out));
    QString text = Q(out.text);
    QVERIFY(text.startsWith("<div>Lorem ipsum dolor sit amet, consectetur adipisicing elit. "));
    QVERIFY(text.endsWith("</div>"));
    // Cuts off "<div>" and "</div>", which are 5 and 6 characters, 11 together.
    text = text.mid(5, text.size() - 11);
    // Thirty words is the length used when no number is typed.
    QCOMPARE(text.split(' ').size(), 30);
    // Every sentence starts with a capital and ends with "?", "!" or ".".
    for (const QString &sentence : text.split(QRegularExpression("(?<=[?!.]) "))) {
        QVERIFY2(sentence.at(0).isUpper(), qPrintable(sentence));
        QVERIFY2(QStringLiteral("?!.").contains(sentence.back()), qPrintable(sentence));
    }
    // A repeated one: only the first copy opens with the first words.
    QVERIFY(m_engine.ExpandText(L"p*2>lorem4", SZCContext(), out));
    const QStringList lines = Q(out.text).split('\n');
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[1], QStringLiteral("\tLorem ipsum dolor sit."));
    QVERIFY(!lines[4].startsWith("\tLorem ipsum"));
    QCOMPARE(lines[4].trimmed().split(' ').size(), 4);
    QVERIFY(m_engine.ExpandText(L"loremru", SZCContext(), out));
    QVERIFY(Q(out.text).startsWith(QStringLiteral(
        u"<div>Далеко-далеко за словесными горами в стране, гласных и согласных живут рыбные тексты. ")));
    // The letters after "lorem" choose the language, and the number follows them.
    QVERIFY(m_engine.ExpandText(L"loremsp5", SZCContext(), out));
    QCOMPARE(Q(out.text), QStringLiteral("<div>Mujer uno dolor mas de.</div>"));
    // Zero is a valid number of words and leaves the element empty, unlike the repeat count 0,
    // which refuses the abbreviation.
    QVERIFY(m_engine.ExpandText(L"lorem0", SZCContext(), out));
    QCOMPARE(Q(out.text), QStringLiteral("<div></div>"));
}

// The data file that ships with the plug-in reads whole and gives what its page shows.
void tst_ZCEngine::shippedData_data()
{
    QTest::addColumn<bool>("css");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("list") << false << "ul>li.item$*3"
                          << "<ul>\n\t<li class=\"item1\"></li>\n\t<li class=\"item2\"></li>\n\t<li class=\"item3\"></li>\n</ul>";
    QTest::newRow("link defaults") << false << "a" << "<a href=\"\"></a>";
    QTest::newRow("image defaults") << false << "img" << "<img src=\"\" alt=\"\" />";
    QTest::newRow("input variant") << false << "input:p" << "<input type=\"password\" name=\"\" />";
    QTest::newRow("style sheet link") << false << "link:css" << "<link rel=\"stylesheet\" href=\"style.css\" />";
    QTest::newRow("alias") << false << "btn:s" << "<button type=\"submit\"></button>";
    QTest::newRow("margin") << true << "m10-20" << "margin: 10px 20px;";
    QTest::newRow("width") << true << "w0" << "width: 0px;";
    QTest::newRow("colour") << true << "c#fc0" << "color: #ffcc00;";
    QTest::newRow("display none") << true << "d:n" << "display: none;";
    QTest::newRow("display keyword") << true << "dn" << "display: none;";
    // Hyphens separate the three values: a number that gets px, a letter that stands for a
    // keyword, and a colour that is filled up to six digits.
    QTest::newRow("border") << true << "bd2-s-#f00" << "border: 2px solid #ff0000;";
    QTest::newRow("vendors") << true << "-bdrs5"
                             << "border-radius: 5px;\n-webkit-border-radius: 5px;\n-moz-border-radius: 5px;\n"
                                "-ms-border-radius: 5px;\n-o-border-radius: 5px;";
}

void tst_ZCEngine::shippedData()
{
    QFETCH(bool, css);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    CZCEngine engine;
    // The path comes from an environment variable, so the test reads the data file in the source
    // tree and needs that variable to be set.
    engine.InitFromFile((qEnvironmentVariable("TESSEL_SOURCE_DIR") + "/Plugins/Expando/Data/zc.xml").toStdWString());
    // A file that cannot be read leaves the tables empty without an error. Checking this first
    // tells such a failure from a wrong expansion.
    QVERIFY(!engine.cssEntries.empty());
    SZCContext context;
    context.css = css;
    SZCExpansion out;
    QVERIFY(engine.ExpandText(typed.toStdWString(), context, out));
    QCOMPARE(Q(out.text), result);
}

// The budget of one expansion: within it the abbreviation expands, past it nothing is
// written and the outcome says why.
void tst_ZCEngine::budget_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("elements");
    QTest::addColumn<int>("characters");
    QTest::addColumn<bool>("tooLarge");
    QTest::addColumn<int>("length");
    // "<p></p>" and a line break: 8 characters an element, the last without the break.
    QTest::newRow("elements at the budget") << "p*100" << 100 << 1000000 << false << 799;
    QTest::newRow("one element more") << "p*101" << 100 << 1000000 << true << 0;
    // 125 elements take 125 * 8 - 1 = 999 characters and fit into 1000. One more makes 1007, which
    // the next row expects to be refused.
    QTest::newRow("characters within") << "p*125" << 100000 << 1000 << false << 999;
    QTest::newRow("characters past") << "p*126" << 100000 << 1000 << true << 0;
    // The list itself counts as well: 1 + 99 is exactly 100. The length -1 leaves the size of the
    // text unchecked.
    QTest::newRow("children count") << "ul>li*99" << 100 << 1000000 << false << -1;
    QTest::newRow("children past") << "ul>li*100" << 100 << 1000000 << true << 0;
    QTest::newRow("group passes") << "(b)*101" << 100 << 1000000 << true << 0;
    // The innermost group has 1001 elements and would run a million times. The limit has to take
    // hold during the work, because building the whole first would not end in reasonable time.
    QTest::newRow("nested groups") << "((div>p*1000)*1000)*1000" << 100000 << 1048576 << true << 0;
    // This is a single element, so just the character limit can refuse it: 5000 words need at
    // least 4999 blanks between them.
    QTest::newRow("placeholder words") << "lorem5000" << 100000 << 1000 << true << 0;
    // 340 characters with tabs, 430 once they are spaces.
    QTest::newRow("tabs to spaces count") << "ul>li*30" << 100000 << 400 << true << 0;
    // An escaped "<f></f>" is 19 characters, and 399 line breaks stand between the 400 copies.
    QTest::newRow("the reported input") << "(f|e)*400" << 100000 << 1048576 << false << 400 * 19 + 399;
    // Zeros select the engine's default limits, which this row and the next exceed by their number
    // of elements.
    QTest::newRow("default budget, much larger") << "(f|e)*4000000" << 0 << 0 << true << 0;
    QTest::newRow("default budget, many children") << "(div>p*100)*10000" << 0 << 0 << true << 0;
}

void tst_ZCEngine::budget()
{
    QFETCH(QString, typed);
    QFETCH(int, elements);
    QFETCH(int, characters);
    QFETCH(bool, tooLarge);
    QFETCH(int, length);
    // The budget stays with the engine once it is set, so each row uses an engine of its own and
    // leaves the shared one at its defaults.
    CZCEngine engine;
    engine.InitFromFile(writeData(kFixture).toStdWString());
    engine.SetBudget(elements, size_t(characters));
    SZCContext context;
    // Every row runs with four spaces for a tab (which "tabs to spaces count" needs).
    context.indentWithSpaces = true;
    SZCExpansion out;
    const bool expanded = engine.ExpandText(typed.toStdWString(), context, out);
    QCOMPARE(expanded, !tooLarge);
    // The return value alone cannot tell a text that is too large from one that is no
    // abbreviation; the outcome can.
    QCOMPARE(engine.lastOutcome, tooLarge ? EZCOutcome::TooLarge : EZCOutcome::Expanded);
    if (tooLarge) {
        QVERIFY(out.text.empty());
        const QString message = Q(engine.TooLargeMessage());
        // The message has to name the limits in force, including those a row has set, and not
        // fixed numbers.
        QVERIFY2(message.contains(QString::number(engine.GetMaxElements()))
                     && message.contains(QString::number(engine.GetMaxOutput())),
                 qPrintable(message));
        return;
    }
    if (length >= 0)
        QCOMPARE(int(out.text.size()), length);
    QVERIFY(out.text.size() <= engine.GetMaxOutput());
    // A later expansion within the budget is not held up by the one before.
    QVERIFY(engine.ExpandText(L"p", context, out));
    QCOMPARE(Q(out.text), QStringLiteral("<p></p>"));
}

// The output of repeated abbreviations grows as the count does, and an escape applies
// once: twice the count, twice the text (plus the line break between the halves).
void tst_ZCEngine::outputGrowsWithTheCount_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("each");
    // The second column is the exact length of one copy. Zero marks patterns whose copies have no
    // fixed length to check.
    QTest::newRow("escaped group") << "(f|e)*%1" << 19;
    QTest::newRow("list") << "ul>li.a$*%1" << 0;
    QTest::newRow("nested group") << "(p>(b|e)*2)*%1" << 0;
}

void tst_ZCEngine::outputGrowsWithTheCount()
{
    QFETCH(QString, pattern);
    QFETCH(int, each);
    SZCContext context;
    QList<int> sizes;
    // Each count is twice the one before, so neighbouring sizes can be compared directly.
    for (int count : {100, 200, 400, 800, 1600, 3200}) {
        SZCExpansion out;
        QVERIFY(m_engine.ExpandText(pattern.arg(count).toStdWString(), context, out));
        // An "&amp;" could only come from escaping text that was escaped already, as no pattern
        // contains an ampersand.
        QVERIFY2(!Q(out.text).contains(QStringLiteral("&amp;")), qPrintable(pattern));
        sizes << int(out.text.size());
        // Checks the exact size where it is known: 100 copies of 19 characters and 99 line breaks
        // make 1999.
        if (each > 0)
            QCOMPARE(int(out.text.size()), count * each + count - 1);
    }
    for (int i = 1; i < sizes.size(); ++i) {
        // Numbers in the output grow by a digit now and then: between twice and a bit more.
        QVERIFY2(sizes[i] >= 2 * sizes[i - 1] - 20 && sizes[i] <= 2 * sizes[i - 1] + sizes[i - 1] / 10,
                 qPrintable(QStringLiteral("%1: %2 then %3").arg(pattern).arg(sizes[i - 1]).arg(sizes[i])));
    }
}

QTEST_GUILESS_MAIN(tst_ZCEngine)
#include "tst_zcengine.moc"
