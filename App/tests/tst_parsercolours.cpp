// In the real program: opened PHP, JS and CSS files are coloured by the parser, and
// typing re-colours the text once the pause after the keys is over.

#include "App/tests/ProbeRun.h"
#include "Outside/Parser/LanguageColors.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// The text colour the buffer holds for a kind with its default colours (no colour for
// a transparent one).
double DefaultColour(const wchar_t *fullName)
{
    // The expected colours are looked up from the parser's own defaults in the test process, so no
    // colour number is written into the tests. The name is a language and a category joined by a
    // colon, such as "PHP:Keyword".
    const TE::SDK::SPrefColor color
        = TE::SyntaxParser::CLanguageColors::DefaultStyleOf(fullName, nullptr);
    // The flag decides before nFirst is looked at: a transparent style gives 0xFFFFFFFF whatever
    // colour value it carries, and that has to be the number the "colours" step reports for text
    // without a colour of its own.
    if (color.nFlags & TE::SDK::SPrefColor::FirstTransparent)
        return double(0xFFFFFFFFu);
    return double(static_cast<quint32>(color.nFirst));
}

// A point is column first, then line, both counted from zero: At(8, 2) is the ninth column of the
// third line. setCaret() below takes them the other way round, line before column.
QJsonArray At(int x, int y)
{
    return QJsonArray{x, y};
}

// The colours a "colours" step found.
QList<double> ColoursAt(const QJsonArray &results, int index)
{
    QList<double> out;
    // The colours keep the order of the "points" sent, which is what lets the tests compare whole
    // lists. An index past the end or a result without "colors" gives an empty list, so the
    // comparison fails instead of crashing.
    for (const QJsonValue &value : results.at(index).toObject().value(QStringLiteral("colors")).toArray())
        out << value.toDouble();
    return out;
}

} // namespace

// Each slot makes its own sandbox, writes its files there, builds one list of steps and runs it in
// a single call, then checks the results by step index. No state passes from one slot to another,
// so their order does not matter. Q_OBJECT in a .cpp file is why the .moc is included at the end.
class tst_ParserColours : public QObject
{
    Q_OBJECT

private slots:
    void openedFilesAreColouredAndTypingRecolours();
    void afterCharactersBeyondU10000();
    void pickersWriteBackAsOneUndoStep();
};

// The parser's picker commands, found by their texts in the program's commands
// storage as the extended menu finds them, on a selected value of an open file.
void tst_ParserColours::pickersWriteBackAsOneUndoStep()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // The files are written under the relative path "work/..." but opened by absolute path, so
    // root has to be the folder those relative paths start from, the parent of appDir().
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/p.css"), "a { color: #f00; }\n");
    box.writeFile(QStringLiteral("work/q.html"), "<p>a &amp; b</p>\n");
    QJsonArray steps;
    // The ranges are columns with the end excluded: in the CSS line "#f00" fills columns 11 to 14,
    // hence 11 and 15, and in the HTML line "&amp;" fills 5 to 9, hence 5 and 10. The special
    // character picker gets no "answer" because the "pickerKeys" step after it makes the choice.
    steps << open(root + QStringLiteral("/work/p.css"), QStringLiteral("p"))
          << step(QStringLiteral("picker"),
                  {{QStringLiteral("doc"), QStringLiteral("p")},
                   {QStringLiteral("command"), QStringLiteral("Color")},
                   {QStringLiteral("line"), 0},
                   {QStringLiteral("from"), 11},
                   {QStringLiteral("to"), 15},
                   {QStringLiteral("answer"), QStringLiteral("#00ff00")}})
          << step(QStringLiteral("undo"), {{QStringLiteral("doc"), QStringLiteral("p")}})
          << open(root + QStringLiteral("/work/q.html"), QStringLiteral("q"))
          << step(QStringLiteral("picker"),
                  {{QStringLiteral("doc"), QStringLiteral("q")},
                   {QStringLiteral("command"), QStringLiteral("Special character")},
                   {QStringLiteral("line"), 0},
                   {QStringLiteral("from"), 5},
                   {QStringLiteral("to"), 10}})
          // The character grid: the seventh cell is the copyright sign.
          << step(QStringLiteral("pickerKeys"),
                  {{QStringLiteral("doc"), QStringLiteral("q")},
                   {QStringLiteral("keys"), QJsonArray{"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Return"}}})
          << step(QStringLiteral("picker"),
                  {{QStringLiteral("doc"), QStringLiteral("q")},
                   {QStringLiteral("command"), QStringLiteral("Image")},
                   {QStringLiteral("line"), 0},
                   {QStringLiteral("from"), 0},
                   {QStringLiteral("to"), 0},
                   {QStringLiteral("answer"), QString()}});
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    const QJsonArray &results = run.results;
    // Results are matched to steps by position only. A failed comparison leaves the function here,
    // so the fixed indexes below are not used on a shorter list.
    QCOMPARE(results.size(), steps.size());
    QVERIFY(results[1].toObject().value(QStringLiteral("found")).toBool());
    // The answer "#00ff00" comes back as "#0f0": the picker writes the three-digit form when the
    // colour allows it.
    QCOMPARE(results[1].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("a { color: #0f0; }\n"));
    QCOMPARE(results[2].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("a { color: #f00; }\n"));
    // One undo has restored the text and nothing is left to undo, so replacing the value was a
    // single step and opening the file left none of its own.
    QVERIFY(!results[2].toObject().value(QStringLiteral("canUndo")).toBool());
    QVERIFY(results[4].toObject().value(QStringLiteral("found")).toBool());
    // The text is checked on the keys' result, not on step 4, because the entity is replaced only
    // once Return has picked a cell.
    QCOMPARE(results[5].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("<p>a &copy; b</p>\n"));
    // The image picker is registered too.
    QVERIFY(results[6].toObject().value(QStringLiteral("found")).toBool());
}

// Opens one file per language and samples one character inside each kind of token, then inserts an
// unclosed comment start in the PHP file and samples again after a wait. Adding or removing a step
// shifts the result indexes used in the checks.
void tst_ParserColours::openedFilesAreColouredAndTypingRecolours()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    // The sampled columns are counted by hand from these texts. In the third PHP line 'str' fills
    // columns 7 to 11 and 42 fills 15 and 16, so points 8 and 16 fall inside them; changing a text
    // means recounting its points.
    box.writeFile(QStringLiteral("work/a.php"), "<?php\n// note\nreturn 'str' . 42;\n$b = 1;\n");
    box.writeFile(QStringLiteral("work/b.js"), "var s = \"t\"; /* c */ 7;\n");
    box.writeFile(QStringLiteral("work/c.css"), "/* x */ p { margin: 12px; }\n");
    const QJsonObject onA{{QStringLiteral("doc"), QStringLiteral("a")}};

    QJsonArray steps;
    steps << open(root + QStringLiteral("/work/a.php"), QStringLiteral("a"))
          << open(root + QStringLiteral("/work/b.js"), QStringLiteral("b"))
          << open(root + QStringLiteral("/work/c.css"), QStringLiteral("c"))
          // keyword, string, comment, number, plain code
          << step(QStringLiteral("colours"),
                  {{QStringLiteral("doc"), QStringLiteral("a")},
                   {QStringLiteral("points"),
                    QJsonArray{At(0, 2), At(8, 2), At(3, 1), At(16, 2), At(1, 3)}}})
          << step(
                 QStringLiteral("colours"),
                 {{QStringLiteral("doc"), QStringLiteral("b")},
                  {QStringLiteral("points"), QJsonArray{At(0, 0), At(9, 0), At(16, 0), At(21, 0)}}})
          << step(QStringLiteral("colours"),
                  {{QStringLiteral("doc"), QStringLiteral("c")},
                   {QStringLiteral("points"), QJsonArray{At(3, 0), At(20, 0)}}})
          // "/*" before "$b": the rest of the file becomes a comment after the pause.
          << step(QStringLiteral("insert"),
                  {{QStringLiteral("doc"), QStringLiteral("a")},
                   {QStringLiteral("line"), 3},
                   {QStringLiteral("column"), 0},
                   {QStringLiteral("text"), QStringLiteral("/*")}})
          << waitMs(800)
          << step(QStringLiteral("colours"),
                  {{QStringLiteral("doc"), QStringLiteral("a")},
                   {QStringLiteral("points"), QJsonArray{At(3, 3), At(0, 2)}}});
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());

    const QJsonArray &results = run.results;
    QCOMPARE(results.size(), steps.size());
    auto colours = [&](int index) { return ColoursAt(results, index); };
    // The factory name shows which language the file was opened as, so a wrong choice fails here
    // rather than as a puzzling colour difference below.
    QCOMPARE(results.at(3).toObject().value(QStringLiteral("factory")).toString(),
             QStringLiteral("PHPGRDocFactory"));
    QCOMPARE(colours(3),
             (QList<double>{DefaultColour(L"PHP:Keyword"),
                            DefaultColour(L"PHP:String"),
                            DefaultColour(L"PHP:Comment"),
                            DefaultColour(L"PHP:Number"),
                            DefaultColour(L"PHP:Variable")}));
    QCOMPARE(results.at(4).toObject().value(QStringLiteral("factory")).toString(),
             QStringLiteral("JSGRDocFactory"));
    QCOMPARE(colours(4),
             (QList<double>{DefaultColour(L"JS:Keyword"),
                            DefaultColour(L"JS:String"),
                            DefaultColour(L"JS:Comment"),
                            DefaultColour(L"JS:Number")}));
    QCOMPARE(results.at(5).toObject().value(QStringLiteral("factory")).toString(),
             QStringLiteral("CSSGRDocFactory"));
    QCOMPARE(colours(5),
             (QList<double>{DefaultColour(L"CSS:Comment"), DefaultColour(L"CSS:Number")}));
    // The categories differ on screen.
    QVERIFY(DefaultColour(L"PHP:Keyword") != DefaultColour(L"PHP:Comment"));
    // If these defaults were equal, the colour checks could not tell a comment from a string or a
    // keyword and would pass on wrongly coloured text.
    QVERIFY(DefaultColour(L"PHP:String") != DefaultColour(L"PHP:Comment"));

    QCOMPARE(colours(8),
             (QList<double>{DefaultColour(L"PHP:Comment"), DefaultColour(L"PHP:Keyword")}));
}

// A character beyond U+FFFF counts two columns in the editor: on its line, what follows
// is painted where it stands, and typing after it re-colours the right characters.
void tst_ParserColours::afterCharactersBeyondU10000()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    const QString line = QString::fromUtf8("<?php $e = '\U0001F600\U0001F600'; return 42; // note\n");
    box.writeFile(QStringLiteral("work/e.php"), (line + QStringLiteral("$b = 1;\n")).toUtf8());
    // indexOf() counts UTF-16 units, the same two per emoji as the editor's columns. The emoji
    // fill columns 12 to 15, so the closing quote is at 16, "return" at 19, "42" at 26 and "note"
    // at 33. Counting each emoji as one would put "return" at 17.
    const int keyword = line.indexOf(QStringLiteral("return"));
    const int number = line.indexOf(QStringLiteral("42"));
    const int comment = line.indexOf(QStringLiteral("note"));
    // Searching for the quote together with the semicolon finds the closing quote; the opening one
    // is followed by an emoji.
    const int quote = line.indexOf(QStringLiteral("';"));
    QJsonArray steps;
    steps << open(root + QStringLiteral("/work/e.php"), QStringLiteral("e"))
          // 1: the closing quote, the keyword, the number, the comment, "$b"
          << step(QStringLiteral("colours"),
                  {{QStringLiteral("doc"), QStringLiteral("e")},
                   {QStringLiteral("points"),
                    QJsonArray{At(quote, 0), At(keyword, 0), At(number + 1, 0), At(comment, 0), At(1, 1)}}})
          // 2, 3: "/* " typed before the keyword
          << setCaret(QStringLiteral("e"), 0, keyword)
          << step(QStringLiteral("type"), {{QStringLiteral("doc"), QStringLiteral("e")},
                                           {QStringLiteral("keys"), typingKeys(QStringLiteral("/* "))}})
          << waitMs(800)
          // 5: the keyword and the next line in the comment; the string before it is not
          << step(QStringLiteral("colours"),
                  {{QStringLiteral("doc"), QStringLiteral("e")},
                   {QStringLiteral("points"), QJsonArray{At(keyword + 3, 0), At(1, 1), At(quote, 0), At(keyword, 0)}}})
          << onDoc(QStringLiteral("text"), QStringLiteral("e"));
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    const QJsonArray &results = run.results;
    QCOMPARE(results.size(), steps.size());
    auto colours = [&](int index) { return ColoursAt(results, index); };
    QCOMPARE(colours(1), (QList<double>{DefaultColour(L"PHP:String"), DefaultColour(L"PHP:Keyword"),
                                        DefaultColour(L"PHP:Number"), DefaultColour(L"PHP:Comment"),
                                        DefaultColour(L"PHP:Variable")}));
    // The three typed characters move "return" from column 19 to 22, so keyword + 3 is its "r" and
    // keyword itself is now the typed slash. The quote at 16 lies before the caret and keeps its
    // column and its string colour.
    QCOMPARE(colours(5), (QList<double>{DefaultColour(L"PHP:Comment"), DefaultColour(L"PHP:Comment"),
                                        DefaultColour(L"PHP:String"), DefaultColour(L"PHP:Comment")}));
    // The whole text is compared as well, to show that the keys landed directly before "return"
    // and split no emoji. insert() changes the string it is called on, so it works on a copy of
    // the const line.
    QCOMPARE(results.at(6).toObject().value(QStringLiteral("text")).toString(),
             QString(line).insert(keyword, QStringLiteral("/* ")) + QStringLiteral("$b = 1;\n"));
}

QTEST_MAIN(tst_ParserColours)
#include "tst_parsercolours.moc"
