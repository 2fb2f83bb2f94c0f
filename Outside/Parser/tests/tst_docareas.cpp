// What a parsed document answers at a position: string literals (PHP, JavaScript),
// comments, CSS inside a style attribute, the lexer states (an HTML tag's name, a CSS
// property's value), the style-sheet name kinds; the value finder's colours and
// entities, and the colour and special-character pickers writing into a real editor
// view as one undo step.

#include "App/tests/TestApp.h"
#include "Interface/IGRDocumentParts.h"
#include "Lib/Choosers.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/tests/EditorTestKit.h"
#include "Outside/Editor/tests/TestWnd.h"
#include "Outside/Parser/DocAreas.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/ParserComponent.h"
#include "Outside/Parser/PickerCommands.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/StyleLanguages.h"
#include "Outside/Parser/ValueFinder.h"
#include "Outside/Parser/WebLanguages.h"

#include "ParserTestText.h"

#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

// Lets a point be stored in a test-data column and fetched again. It has to stand at global scope,
// ahead of the first addColumn that uses the type.
Q_DECLARE_METATYPE(TE::Base::CTextPoint)

namespace {

// The languages go into the driver before the text is set, and Load comes last, so the document
// handed back is ready to be asked. The caller has to hold on to the pointer for as long as it
// uses parts or views of the document.
boost::shared_ptr<CGRDocument> Parsed(const QString &text)
{
    auto document = boost::make_shared<CGRDocument>(nullptr, L"test.php");
    InstallWebLanguages(document->GetDriver());
    document->SetSourceText(text.toStdWString());
    document->Load();
    return document;
}

// Gives a borrowed pointer: the handle from GetComponent is gone when the call returns, so the
// part lives only as long as the document keeps it. The result is null if the component is not a
// T.
template<typename T>
T *Part(CGRDocument &document, const wchar_t *name)
{
    return dynamic_cast<T *>(document.GetComponent(name).get());
}

// Column first, then line, as in CTextPoint. The tests below read "(0,0)-(0,0)" as the answer for
// no string here.
QString Describe(const SStringArea &area)
{
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(area.start.x).arg(area.start.y).arg(area.end.x).arg(area.end.y);
}

// Writes the states in stack order, the innermost last, with name, text and bounds. Two stacks
// compared through this differ in the message at the very state where they part.
QString Describe(const std::vector<SLexerState> &stack)
{
    QStringList states;
    for (const SLexerState &state : stack) {
        states << QStringLiteral("%1 [%2] (%3,%4)-(%5,%6)")
                      .arg(QString::fromStdWString(state.region), QString::fromStdWString(state.text))
                      .arg(state.start.x)
                      .arg(state.start.y)
                      .arg(state.end.x)
                      .arg(state.end.y);
    }
    return states.join(QLatin1String(" / "));
}

// The position of the n-th occurrence's character at offset.
CTextPoint At(const QString &text, const QString &marker, int offset = 0)
{
    const int at = text.indexOf(marker) + offset;
    const int line = text.left(at).count(QLatin1Char('\n'));
    // Looking back from at - 1 keeps a position that is itself a line end on the line it closes.
    // Index 0 needs its own case, because a start of -1 would mean the last character of the text
    // and find a line end far behind.
    const int lineStart = at > 0 ? text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1 : 0;
    return CTextPoint(at - lineStart, line);
}

} // namespace

// The slots share no fixture: each builds its own document or editor, and the tests that install a
// chooser's answer take it away again, since that one is global.
class TestDocAreas : public QObject
{
    Q_OBJECT

private slots:
    void stringAreas_data();
    void stringAreas();
    void comments_data();
    void comments();
    void nearRegionsAnswerAsAll_data();
    void nearRegionsAnswerAsAll();
    void styleAttribute_data();
    void styleAttribute();
    void stateStacks();
    void styleSheetKinds();
    void valueFinder_data();
    void valueFinder();
    void writeBack_data();
    void writeBack();
    void colourPickerWritesOneUndoStep();
    void specialCharacterPicker();
    void imagePickerTakesLocalFilesOnly();
    void componentsAlwaysPresent();
    void componentServices();
};

// Positions are gaps between characters, and an area covers the contents without the quotes. In
// the first text the quotes are at columns 11 and 15, so the area runs from 12 to 15 and both of
// these ends count as inside, while 11 and 16 are outside.
void TestDocAreas::stringAreas_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keeper");
    QTest::addColumn<CTextPoint>("pos");
    QTest::addColumn<QString>("area");
    const QString sq = QStringLiteral("<?php $x = 'a;b';");
    QTest::newRow("php: inside a single-quoted string") << sq << "CPhpStringAreasKeeper" << At(sq, "a;b", 1) << "(12,0)-(15,0)";
    QTest::newRow("php: right after the quote") << sq << "CPhpStringAreasKeeper" << At(sq, "a;b") << "(12,0)-(15,0)";
    QTest::newRow("php: before the closing quote") << sq << "CPhpStringAreasKeeper" << At(sq, "';") << "(12,0)-(15,0)";
    QTest::newRow("php: just before the opening quote") << sq << "CPhpStringAreasKeeper" << At(sq, "'a") << "(0,0)-(0,0)";
    QTest::newRow("php: after the closing quote") << sq << "CPhpStringAreasKeeper" << At(sq, "';", 1) << "(0,0)-(0,0)";
    const QString dq = QStringLiteral("<?php $s = \"x{$a}y\";");
    // The area does not stop at the braces: asked at column 15, within the interpolation, it still
    // answers with the whole contents from 12 to 18.
    QTest::newRow("php: an interpolation belongs to the string")
        << dq << "CPhpStringAreasKeeper" << At(dq, "$a", 1) << "(12,0)-(18,0)";
    const QString heredoc = QStringLiteral("<?php $h = <<<EOT\nline {$one}\nEOT;\n$z = 1;");
    // The body starts on the line after the opening mark and ends at column 0 of the closing one,
    // so the last line end belongs to the area.
    QTest::newRow("php: heredoc body") << heredoc << "CPhpStringAreasKeeper" << At(heredoc, "line", 2)
                                       << "(0,1)-(0,2)";
    QTest::newRow("php: code after a heredoc") << heredoc << "CPhpStringAreasKeeper" << At(heredoc, "$z") << "(0,0)-(0,0)";
    const QString js = QStringLiteral("<script>var t = `a${b}c`; var u = 'q';</script>");
    QTest::newRow("js: template literal") << js << "CJSStringAreasKeeper" << At(js, "${b}", 2) << "(17,0)-(23,0)";
    QTest::newRow("js: before the backtick") << js << "CJSStringAreasKeeper" << At(js, "`a") << "(0,0)-(0,0)";
    QTest::newRow("js: quoted string") << js << "CJSStringAreasKeeper" << At(js, "q';") << "(35,0)-(36,0)";
    // A keeper answers for one language, so a PHP string is no string to the JavaScript keeper.
    QTest::newRow("js keeper: no php strings") << sq << "CJSStringAreasKeeper" << At(sq, "a;b", 1) << "(0,0)-(0,0)";
    // TypeScript's keeper reads TypeScript's regions alone.
    QTest::newRow("ts keeper: no javascript strings") << js << "CTSStringAreasKeeper" << At(js, "q';") << "(0,0)-(0,0)";
}

void TestDocAreas::stringAreas()
{
    QFETCH(QString, text);
    QFETCH(QString, keeper);
    QFETCH(CTextPoint, pos);
    QFETCH(QString, area);
    auto document = Parsed(text);
    const std::wstring name = keeper.toStdWString();
    auto *strings = Part<IStringAreasKeeper>(*document, name.c_str());
    QVERIFY(strings);
    QCOMPARE(Describe(strings->GetAreaAt(pos)), area);
    // Derived from the expected area, so that the yes-or-no question and the area are checked
    // against each other without a further column.
    const bool inside = area != QLatin1String("(0,0)-(0,0)");
    QCOMPARE(strings->IsInStringArea(pos), inside);
    // The document-wide answer agrees wherever the keeper finds a string.
    auto *any = Part<IStringAreas>(*document, L"IStringAreas");
    QVERIFY(any);
    // Asked in one direction only, since the document-wide part may well find a string that this
    // keeper leaves to another language.
    if (inside)
        QVERIFY(any->IsInString(pos));
    auto *comments = Part<ICommentManager>(*document, L"ICommentManager");
    // No row places its position in a comment, so a string must not be taken for one either.
    QVERIFY(comments && !comments->IsInComment(pos));
}

void TestDocAreas::comments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("pos");
    QTest::addColumn<bool>("comment");
    QTest::addColumn<bool>("string");
    const QString php = QStringLiteral("<?php // it's\n/* a\n b */ $a = '//';\n# h\n");
    QTest::newRow("line comment") << php << At(php, "it's") << true << false;
    QTest::newRow("end of a line comment") << php << At(php, "'s", 2) << true << false;
    QTest::newRow("before the comment") << php << At(php, "//") << false << false;
    QTest::newRow("block comment, second line") << php << At(php, " b */", 1) << true << false;
    QTest::newRow("after a block comment") << php << At(php, " $a") << false << false;
    // The marker includes the closing quote and the semicolon to get past the real comment's
    // slashes on the first line.
    QTest::newRow("comment marks in a string") << php << At(php, "//';") << false << true;
    QTest::newRow("hash comment") << php << At(php, "# h", 2) << true << false;
    const QString html = QStringLiteral("<p><!-- c --></p><style>/* s */</style>");
    QTest::newRow("html comment") << html << At(html, " c ") << true << false;
    QTest::newRow("css comment") << html << At(html, " s ") << true << false;
}

void TestDocAreas::comments()
{
    QFETCH(QString, text);
    QFETCH(CTextPoint, pos);
    QFETCH(bool, comment);
    QFETCH(bool, string);
    auto document = Parsed(text);
    QCOMPARE(Part<ICommentManager>(*document, L"ICommentManager")->IsInComment(pos), comment);
    QCOMPARE(Part<IStringAreas>(*document, L"IStringAreas")->IsInString(pos), string);
    // The string column serves for the PHP keeper too, because the one row that is in a string
    // lies in PHP code.
    QCOMPARE(Part<IStringAreasKeeper>(*document, L"CPhpStringAreasKeeper")->IsInStringArea(pos), string);
}

void TestDocAreas::nearRegionsAnswerAsAll_data()
{
    // Thousands of lines of tags around each place, so that the regions near it are a
    // small part of all.
    const QString filler = ParserTest::TaggedLines(1500);
    const QString plain = ParserTest::PlainLines(3000);
    // The blocks of 3000 plain lines lie inside single regions: HTML, JavaScript, PHP and CSS
    // comments, a heredoc and the value of margin. A marker behind such a block sits in a region
    // that began thousands of lines above, which a view gathered around the position must still
    // find.
    const QString text = filler + QStringLiteral("<!-- opened far above\n") + plain + QStringLiteral("HTMLDEEP -->\n")
                         + filler + QStringLiteral("<a href=\"ATTRVALUE x\" title='T'>a</a>\n") + filler
                         + QStringLiteral("<script>\nvar s = \"JSSTRING\"; // JSCOMMENT\n/* JSBLOCK\n") + plain
                         + QStringLiteral("*/ var t = 'u';\n</script>\n") + filler
                         + QStringLiteral("<?php\n/* PHPBLOCK\n") + plain
                         + QStringLiteral("PHPDEEP */ $a = \"PHPSTRING $b\" . 'q';\n$h = <<<EOT\n") + plain
                         + QStringLiteral("HEREDOC\nEOT;\n# PHPHASH\n?>\n") + filler
                         + QStringLiteral("<p>{$name|upper} {* TEMPLATE *}</p>\n") + filler
                         + QStringLiteral("<style>\na { color: red; STYLEBLOCK: 1 }\n/* STYLECOMMENT\n") + plain
                         + QStringLiteral("*/ b { margin:\n") + plain + QStringLiteral("  STYLEVALUE }\n</style>\n")
                         + QStringLiteral("<i style=\"color: STYLEATTR; x: 'y'\">i</i>\n") + filler;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    const char *markers[] = {"HTMLDEEP", "opened far", "plain words, line 1500", "ATTRVALUE", "title='T",
                             "JSSTRING", "JSCOMMENT", "JSBLOCK", "'u'", "PHPBLOCK", "PHPDEEP", "PHPSTRING",
                             "$b\"", "'q'", "HEREDOC", "EOT;", "PHPHASH", "{$name", "TEMPLATE", "c1499", "c0\"", "STYLEBLOCK", "STYLECOMMENT",
                             "STYLEVALUE", "STYLEATTR"};
    for (const char *marker : markers)
        QTest::newRow(marker) << text << QString::fromLatin1(marker);
}

// Puts the same questions to a view built around one position and to a view of the whole document,
// the second being the measure. Whatever the near view leaves out must make no difference to an
// answer at that position.
void TestDocAreas::nearRegionsAnswerAsAll()
{
    QFETCH(QString, text);
    QFETCH(QString, marker);
    auto document = Parsed(text);
    const CParseDriver &driver = document->GetDriver();
    const CRegionView all(driver);
    // Every column of the marker's line and the lines on each side.
    const CTextPoint place = At(text, marker);
    // Records that at least one near view held fewer regions than the full one. Without this the
    // test would also pass if both views were the same, and would then show nothing.
    bool fewer = false;
    // Clamped to the document, so a marker on the first or last line just gets fewer neighbours.
    for (int y = std::max(0, place.y - 1); y <= std::min(driver.GetLinesCount() - 1, place.y + 1); ++y) {
        // The line's length itself is included, since the place after the last character can be
        // asked about too.
        for (int x = 0; x <= driver.GetLineLength(y); ++x) {
            const CTextPoint pos(x, y);
            const CRegionView near(driver, pos);
            fewer = fewer || near.Regions().size() < all.Regions().size();
            const QString where = QStringLiteral("at (%1,%2)").arg(x).arg(y);
            QVERIFY2(DocAreas::IsInComment(near, pos) == DocAreas::IsInComment(all, pos), qPrintable(where));
            for (const wchar_t *language : {L"", L"PHP", L"JS"}) {
                QCOMPARE(Describe(DocAreas::StringAreaAt(near, pos, language)),
                         Describe(DocAreas::StringAreaAt(all, pos, language)));
            }
            // Offsets are compared by way of the points they lead back to, not directly, so a view
            // is free to count from a start of its own as long as its two conversions fit
            // together.
            QCOMPARE(near.Point(near.Offset(pos)), all.Point(all.Offset(pos)));
            QVERIFY2(DocAreas::InStyleAttribute(near, pos) == DocAreas::InStyleAttribute(all, pos), qPrintable(where));
            // Each language is asked at each position, also where it has no code, so an empty or
            // partial stack has to agree as well.
            for (const wchar_t *language : {L"HTML", L"CSS", L"PHP"})
                QCOMPARE(Describe(DocAreas::StateStack(near, language, pos)), Describe(DocAreas::StateStack(all, language, pos)));
        }
    }
    QVERIFY(fewer);
}

// The text here serves to work out positions; the test parses a literal of its own. The two must
// stay equal, or the positions point elsewhere.
void TestDocAreas::styleAttribute_data()
{
    QTest::addColumn<CTextPoint>("pos");
    QTest::addColumn<bool>("css");
    const QString text = QStringLiteral("<div style=\"color:red\" class=\"x\">t</div>");
    QTest::newRow("in the style value") << At(text, "color", 2) << true;
    // The place between the quote and the first letter belongs to the value, the same rule as for
    // strings.
    QTest::newRow("right after the quote") << At(text, "color") << true;
    // Being in a quoted attribute value is not enough: it has to be that of style.
    QTest::newRow("in the class value") << At(text, "x\"") << false;
    QTest::newRow("on the attribute name") << At(text, "style", 1) << false;
    QTest::newRow("in the text") << At(text, "t</") << false;
}

void TestDocAreas::styleAttribute()
{
    QFETCH(CTextPoint, pos);
    QFETCH(bool, css);
    auto document = Parsed(QStringLiteral("<div style=\"color:red\" class=\"x\">t</div>"));
    auto *inline_ = Part<ISpecialSemanticParser>(*document, L"CCSSInlineSemanticParser");
    QVERIFY(inline_);
    // The answer comes from the component for inline CSS, which must claim the contents of a style
    // attribute and nothing else on the tag.
    QCOMPARE(inline_->Contains(pos), css);
}

// Follows the stack from HTML into CSS within one document. The last entry is the innermost state,
// and its text is what the lexer read there.
void TestDocAreas::stateStacks()
{
    const QString text = QStringLiteral("<table><tr><td>x</td></tr></table>\n<style>\np { color: red; }\n</style>");
    auto document = Parsed(text);
    IStatesInfo *info = document->GetStatesInfo();
    QVERIFY(info);

    // Three characters in from the slash, so inside the name of the closing tag. The slash is part
    // of the state's text, which is how a closing tag is told from an opening one.
    const CTextPoint inClose = At(text, "/table>", 3);
    QCOMPARE(QString::fromStdWString(info->GetLanguageAt(inClose)), QStringLiteral("HTML"));
    std::vector<SLexerState> stack = info->GetStateStack(L"HTML", inClose);
    QVERIFY(!stack.empty());
    QCOMPARE(QString::fromStdWString(stack.back().region), QStringLiteral("Tag Name"));
    QCOMPARE(QString::fromStdWString(stack.back().text), QStringLiteral("/table"));
    // An opening tag's name has no "/".
    stack = info->GetStateStack(L"HTML", At(text, "tr>", 1));
    QCOMPARE(QString::fromStdWString(stack.back().text), QStringLiteral("tr"));
    // Text between tags is in no tag.
    stack = info->GetStateStack(L"HTML", At(text, "x</"));
    QVERIFY(stack.back().region != L"Tag Name");

    const CTextPoint inValue = At(text, "red", 1);
    QCOMPARE(QString::fromStdWString(info->GetLanguageAt(inValue)), QStringLiteral("CSS"));
    stack = info->GetStateStack(L"CSS", inValue);
    QVERIFY(stack.size() >= 2);
    QCOMPARE(QString::fromStdWString(stack.back().region), QStringLiteral("Param Value"));
    QCOMPARE(QString::fromStdWString(stack.back().text), QStringLiteral("red"));
    // The entry below the value is its property, so a caller in a value can learn which property
    // it belongs to from the same stack.
    QCOMPARE(QString::fromStdWString(stack[stack.size() - 2].text), QStringLiteral("color"));
    // On the property name there is no value.
    stack = info->GetStateStack(L"CSS", At(text, "color", 2));
    QCOMPARE(QString::fromStdWString(stack.back().region), QStringLiteral("Param Name"));

    // These are the characters that count towards a word beside the usual ones: "$" keeps a PHP
    // variable whole, the hyphen a CSS property.
    QCOMPARE(QString::fromStdWString(info->GetWordChars(L"PHP")), QStringLiteral("$_"));
    QCOMPARE(QString::fromStdWString(info->GetWordChars(L"CSS")), QStringLiteral("-_"));
}

// Collects the regions whose kind is one of the registry's CSS kinds and passes over the rest,
// such as those of the style tags. The columns are counted within the CSS text, so the 7
// characters of the opening tag are taken off.
void TestDocAreas::styleSheetKinds()
{
    const QString css = QStringLiteral("QPushButton::drop-down:hover { qproperty-alignment: 1; }");
    const QString text = QStringLiteral("<style>") + css + QStringLiteral("</style>");
    auto document = Parsed(text);
    CStatesRegistry &registry = CStatesRegistry::Get();
    QStringList got;
    for (const SRegion &region : document->GetDriver().GetRegions()) {
        for (int k = 0; k < IStatesRegistry::CssKindCount; ++k) {
            // Kinds are compared by address, which works because the driver's regions point to the
            // very objects the registry hands out.
            if (region.m_pKind == registry.GetCssKind(IStatesRegistry::ECssKind(k)))
                got << QStringLiteral("%1 %2-%3").arg(QString::fromStdWString(region.m_pKind->GetName()))
                           .arg(region.m_ptStart.x - 7)
                           .arg(region.m_ptEnd.x - 7);
        }
    }
    QCOMPARE(got, (QStringList{"Selector tag 0-11", "Sub control 11-22", "Pseudo state 22-28",
                               "Property name 31-50"}));
    // Class names keep their case.
    QCOMPARE(css.mid(0, 11), QStringLiteral("QPushButton"));
}

// A range includes its start and leaves out its end: the colour in the first line spans 11 to 18,
// so column 11 finds it and 18 does not. Kind 1 asks for a colour and kind 2 for an entity. Rows
// that find nothing leave the remaining columns blank.
void TestDocAreas::valueFinder_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("range");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QString>("text");
    const QString hex = QStringLiteral("a { color: #ff0000; }");
    // The value has the form 0xAARRGGBB, with 0 in the top byte if the text states no alpha.
    QTest::newRow("inside #ff0000") << hex << 14 << 1 << true << "11-18" << 0x00ff0000u << "#ff0000";
    QTest::newRow("on its #") << hex << 11 << 1 << true << "11-18" << 0x00ff0000u << "#ff0000";
    QTest::newRow("just before") << hex << 10 << 1 << false << "" << 0u << "";
    QTest::newRow("just after") << hex << 18 << 1 << false << "" << 0u << "";
    // CSS writes alpha last and the value carries it first, so the closing 80 moves to the top
    // byte.
    QTest::newRow("alpha written") << "color: #ff000080" << 9 << 1 << true << "7-16" << 0x80ff0000u << "#ff000080";
    // Each digit of the short form is doubled, F00 standing for ff0000, while the text found keeps
    // its case.
    QTest::newRow("short form") << "color: #F00;" << 8 << 1 << true << "7-11" << 0x00ff0000u << "#F00";
    QTest::newRow("rgb()") << "color: rgb(255, 0, 0);" << 12 << 1 << true << "7-21" << 0x00ff0000u << "rgb(255, 0, 0)";
    // Half of 255 is 127.5, rounded up to 128, which is the 80 in the top byte.
    QTest::newRow("rgba() alpha") << "c: rgba(0,0,255,0.5)" << 5 << 1 << true << "3-20" << 0x800000ffu << "rgba(0,0,255,0.5)";
    QTest::newRow("hsl()") << "c: hsl(120, 100%, 50%)" << 5 << 1 << true << "3-22" << 0x0000ff00u << "hsl(120, 100%, 50%)";
    QTest::newRow("a name in a css value") << "a { color: red; }" << 12 << 1 << true << "11-14" << 0x00ff0000u << "red";
    // A colour's name is taken as one only in a property's value. Here "red" is a selector.
    QTest::newRow("a name outside a value") << "red { color: x; }" << 1 << 1 << false << "" << 0u << "";
    QTest::newRow("#ggg") << "color: #ggg;" << 8 << 1 << false << "" << 0u << "";
    QTest::newRow("&amp;") << "a &amp; b" << 4 << 2 << true << "2-7" << 0u << "&amp;";
    QTest::newRow("&#x41;") << "&#x41;" << 0 << 2 << true << "0-6" << 0u << "&#x41;";
    QTest::newRow("&#65;") << "x&#65;" << 5 << 2 << true << "1-6" << 0u << "&#65;";
    // Having the shape of an entity does not suffice; the name must be a known one.
    QTest::newRow("&nosuch;") << "&nosuch;" << 2 << 2 << false << "" << 0u << "";
    QTest::newRow("just outside an entity") << "a &amp; b" << 7 << 2 << false << "" << 0u << "";
    // The digits after "#" could pass for a colour, so the kind asked for has to decide.
    QTest::newRow("an entity is no colour") << "&#x41;" << 2 << 1 << false << "" << 0u << "";
}

void TestDocAreas::valueFinder()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(int, kind);
    QFETCH(bool, found);
    QFETCH(QString, range);
    QFETCH(uint, colour);
    QFETCH(QString, text);
    // Through the component's interface, over a reader of the text.
    auto document = Parsed(QStringLiteral("first line\n") + line);
    CValueFinder finder;
    IValueFinder &asked = finder;
    // The tested line is the second of the text, so a finder that ignored the line number would
    // look in the wrong place. Both ends of the query are this one point, which is a caret without
    // a selection.
    const CTextPoint at(column, 1);
    QCOMPARE(asked.Find(document->GetReader(), at, at, kind), found);
    // The getters describe the last successful search, so there is nothing to compare after a
    // miss.
    if (!found)
        return;
    CTextPoint start, end;
    asked.GetFoundRange(start, end);
    QCOMPARE(QStringLiteral("%1-%2").arg(start.x).arg(end.x), range);
    QCOMPARE(start.y, 1);
    QCOMPARE(end.y, 1);
    if (kind == IValueFinder::Colour) {
        QCOMPARE(uint(asked.GetColor()), colour);
        QCOMPARE(QString::fromStdWString(asked.GetColorText()), text);
    } else {
        QCOMPARE(QString::fromStdWString(asked.GetCharText()), text);
    }
}

// The new colour is written in the form of the old text: length, letter case, function and the
// blanks after commas are kept. The three-digit form can only hold pairs of equal digits, so
// 00ff00 fits as 0f0, while 00fe00 has to grow to six digits.
void TestDocAreas::writeBack_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QString>("written");
    QTest::newRow("short hex stays short when exact") << "#f00" << 0x00ff00u << "#0f0";
    QTest::newRow("upper case kept") << "#F00" << 0x00ff00u << "#0F0";
    QTest::newRow("short hex grows when not exact") << "#f00" << 0x00fe00u << "#00fe00";
    QTest::newRow("long hex stays long") << "#ff0000" << 0x00ff00u << "#00ff00";
    QTest::newRow("alpha kept") << "#ff000080" << 0x8000ff00u << "#00ff0080";
    QTest::newRow("rgb stays functional") << "rgb(255, 0, 0)" << 0x00ff00u << "rgb(0, 255, 0)";
    // The alpha byte 80 is 128 of 255, about 0.502, and is written back as the 0.5 it came from.
    QTest::newRow("rgba keeps its alpha") << "rgba(255,0,0,0.5)" << 0x8000ff00u << "rgba(0,255,0,0.5)";
    QTest::newRow("hsl stays hsl") << "hsl(0, 100%, 50%)" << 0x00ff00u << "hsl(120, 100%, 50%)";
    // A name has no form to carry over to a new colour, so the result is six-digit hex.
    QTest::newRow("a name becomes hex") << "red" << 0x00ff00u << "#00ff00";
}

void TestDocAreas::writeBack()
{
    QFETCH(QString, original);
    QFETCH(uint, colour);
    QFETCH(QString, written);
    QCOMPARE(QString::fromStdWString(ValueText::Write(original.toStdWString(), colour)), written);
}

void TestDocAreas::colourPickerWritesOneUndoStep()
{
    TE::Editor::CEditor editor;
    auto *buffer = editor.CreateBuffer(L"a { color: #f00; }");
    auto *wnd = new CTestWnd;
    // A view is given back through Release and not by delete, hence the deleter of its own.
    std::unique_ptr<TE::Editor::IViewEdit, void (*)(TE::Editor::IViewEdit *)> edit(
        buffer->CreateViewEdit(wnd, nullptr), [](TE::Editor::IViewEdit *e) { e->Release(); });
    QString asked;
    // The answerer stands in for the dialog and notes the value the dialog was opened with. It is
    // global and refers to a local variable, so it must be taken out before the test returns.
    TE::Base::SetChooserAnswerer([&](TE::Base::ChooserKind kind, const QString &, const QString &start) {
        asked = start;
        return kind == TE::Base::ChooserKind::Color ? QStringLiteral("#00ff00") : QString();
    });
    CColorHTCommand command(nullptr);
    // Columns 11 to 15 are the four characters of #f00, the range a value finder would have
    // reported.
    QVERIFY(command.Pick(edit.get(), 10, 23, CTextPoint(11, 0), CTextPoint(15, 0)));
    // The picker started from the colour written there.
    QCOMPARE(asked, QStringLiteral("#ff0000"));
    QCOMPARE(Q(buffer->GetWholeText(L"\n")), QStringLiteral("a { color: #0f0; }"));
    // A single undo has to restore the text completely; if removal and insertion were two steps,
    // half of the change would remain.
    edit->Undo();
    QCOMPARE(Q(buffer->GetWholeText(L"\n")), QStringLiteral("a { color: #f00; }"));
    // Cancelled: nothing changes.
    TE::Base::SetChooserAnswerer([](TE::Base::ChooserKind, const QString &, const QString &) { return QString(); });
    // An empty answer from the chooser counts as cancelled, and Pick then reports false.
    QVERIFY(!command.Pick(edit.get(), 0, 0, CTextPoint(11, 0), CTextPoint(15, 0)));
    QCOMPARE(Q(buffer->GetWholeText(L"\n")), QStringLiteral("a { color: #f00; }"));
    TE::Base::SetChooserAnswerer(nullptr);
    delete wnd;
    buffer->Release();
}

void TestDocAreas::specialCharacterPicker()
{
    // The grid it opens is driven in the real program's tests; without the program's
    // controls, or on text that is no entity, it opens nothing and writes nothing.
    TE::Editor::CEditor editor;
    auto *buffer = editor.CreateBuffer(L"<p>a &amp; b</p>");
    auto *wnd = new CTestWnd;
    std::unique_ptr<TE::Editor::IViewEdit, void (*)(TE::Editor::IViewEdit *)> edit(
        buffer->CreateViewEdit(wnd, nullptr), [](TE::Editor::IViewEdit *e) { e->Release(); });
    CSpecCharHTCommand command(nullptr);
    // Columns 5 to 10 are exactly the entity, so the refusal here comes from the absent controls.
    // The next call passes a tag instead, and the one after it no view at all.
    QVERIFY(!command.Pick(edit.get(), 0, 0, CTextPoint(5, 0), CTextPoint(10, 0)));
    QVERIFY(!command.Pick(edit.get(), 0, 0, CTextPoint(0, 0), CTextPoint(3, 0)));
    QVERIFY(!command.Pick(nullptr, 0, 0, CTextPoint(5, 0), CTextPoint(10, 0)));
    QVERIFY(command.GetPopup() == nullptr);
    QCOMPARE(Q(buffer->GetWholeText(L"\n")), QStringLiteral("<p>a &amp; b</p>"));
    // The view is released ahead of its window and buffer. Left to the end of the scope, it would
    // go after both of them.
    edit.reset();
    delete wnd;
    buffer->Release();
}

// The image is an empty file: the picker needs a path to answer with, and the test compares
// references, not pictures. The temporary folder plays the part of the document's folder and is
// removed with its object.
void TestDocAreas::imagePickerTakesLocalFilesOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("img"));
    QFile image(dir.filePath(QStringLiteral("img/b.png")));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.close();
    TE::Editor::CEditor editor;
    auto *buffer = editor.CreateBuffer(L"<img src=\"a.png\"><img src=\"http://example.com/x.png\">");
    auto *wnd = new CTestWnd;
    std::unique_ptr<TE::Editor::IViewEdit, void (*)(TE::Editor::IViewEdit *)> edit(
        buffer->CreateViewEdit(wnd, nullptr), [](TE::Editor::IViewEdit *e) { e->Release(); });
    int asked = 0;
    const QString chosen = dir.filePath(QStringLiteral("img/b.png"));
    // Answers a chooser of whatever kind and counts the calls, so the test can tell a picker that
    // was not opened from one whose answer went unused.
    TE::Base::SetChooserAnswerer([&](TE::Base::ChooserKind, const QString &, const QString &) {
        ++asked;
        return chosen;
    });
    // The selection is made of view iterators, so each column is turned into a document iterator
    // first and then set on one of the view's. Pick is given no range and has to work from this
    // selection.
    auto select = [&](int from, int to) {
        auto *lines = edit->GetViewBuffer();
        TE::Editor::CViewIterator a = lines->CreateIterator();
        a.SetDocIterator(buffer->CreateIterator(CTextPoint(from, 0)));
        TE::Editor::CViewIterator b = lines->CreateIterator();
        b.SetDocIterator(buffer->CreateIterator(CTextPoint(to, 0)));
        edit->GetPositioning()->GetCaret()->SetSelection(TE::Editor::CViewTextRange(a, b), 1);
    };
    CImageHTCommand command(nullptr);
    // An address is never fetched, nor offered to the picker.
    select(27, 51);
    QVERIFY(!command.Pick(edit.get(), dir.path().toStdWString()));
    // A false result alone could also come from a picker that was shown and dismissed; the count
    // proves it was not opened.
    QCOMPARE(asked, 0);
    // A local reference: the chosen file, relative to the document's folder.
    select(10, 15);
    QVERIFY(command.Pick(edit.get(), dir.path().toStdWString()));
    // One call for one pick, and the stored path is img/b.png, what remains of the chosen file's
    // path once the document's folder is taken off.
    QCOMPARE(asked, 1);
    QCOMPARE(Q(buffer->GetWholeText(L"\n")), QStringLiteral("<img src=\"img/b.png\"><img src=\"http://example.com/x.png\">"));
    edit->Undo();
    QCOMPARE(Q(buffer->GetWholeText(L"\n")), QStringLiteral("<img src=\"a.png\"><img src=\"http://example.com/x.png\">"));
    TE::Base::SetChooserAnswerer(nullptr);
    delete wnd;
    buffer->Release();
}

// The document holds HTML alone, yet the parts for PHP, JavaScript, TypeScript and inline CSS must
// be there, so callers can fetch them without knowing which languages the text uses.
void TestDocAreas::componentsAlwaysPresent()
{
    auto document = Parsed(QStringLiteral("<p>x</p>"));
    for (const wchar_t *name : {L"ICommentManager", L"IStringAreas", L"CPhpStringAreasKeeper", L"CJSStringAreasKeeper",
                                L"CTSStringAreasKeeper", L"CCSSInlineSemanticParser"}) {
        QVERIFY2(document->GetComponent(name), qPrintable(QString::fromWCharArray(name)));
    }
}

void TestDocAreas::componentServices()
{
    CParserComponent component;
    IParserComponent &parser = component;
    // One registry, whichever name a caller asks it by.
    QVERIFY(parser.GetStatesRegistry() == &CStatesRegistry::Get());
    // Identity is what counts here: kinds are compared by address, so a second table with equal
    // contents would make lookups fail.
    QVERIFY(parser.GetRegionKinds() == parser.GetLanguageTable());
    QVERIFY(parser.GetRegionKinds() == parser.GetPhpDescription());
    QVERIFY(parser.GetLanguageInfo() == parser.GetKindTable());
    // The same kind reached by two enumerations, once as a PHP role and once as the semicolon, so
    // the two numberings must stay mapped to each other.
    QCOMPARE(parser.GetRegionKinds()->GetPhpRole(IRegionKinds::PhpStatementEnd),
             parser.GetStatesRegistry()->GetPhpKind(IStatesRegistry::Semicolon));
    QVERIFY(parser.GetLanguageInfo()->GetIdSelectorKind() != parser.GetLanguageInfo()->GetClassSelectorKind());
    QVERIFY(parser.GetValueFinder());

    // A template plug-in's parser: a reader over a text and a states system driven over it.
    auto reader = boost::make_shared<CDocReader>([]() { return std::wstring(L"a { color: red; }"); });
    boost::shared_ptr<IParser> made = parser.GetParserMaker()->CreateParser(reader, NewCssSystem());
    // The maker hands out the plain parser interface; the cast reaches the regions. The pointer is
    // borrowed from made, which has to outlive it.
    auto *driver = dynamic_cast<CParseDriver *>(made.get());
    QVERIFY(driver);
    // A property region shows that CreateParser has already read and lexed the text, as no other
    // call comes in between.
    bool property = false;
    for (const SRegion &region : driver->GetRegions())
        property = property || region.m_pKind == CStatesRegistry::Get().GetCssKind(IStatesRegistry::PropertyName);
    QVERIFY(property);
    // Without an editor document the reader reads nothing, and says so soundly.
    QCOMPARE(parser.GetParserMaker()->CreateReader(nullptr)->GetWholeText(), std::wstring());
}

// Supplies main for this test. The moc output follows because the Q_OBJECT class is declared in
// this source file.
TESSEL_TEST_APP_MAIN(TestDocAreas)
#include "tst_docareas.moc"
