// Code collapsing without the program: the block finders over real parses, the
// manager's blocks through edits in a real editor buffer, its line states, and the
// editor's folded lines that follow them.

#include "App/View/CodeColapsing/CCViewItems.h"
#include "App/View/CodeColapsing/CodeColapsingManager.h"
#include "App/View/CodeColapsing/CodeColapsingRefs.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/tests/EditorTestKit.h"
#include "Outside/Editor/tests/TestWnd.h"
#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/GRDocument.h"

#include <boost/make_shared.hpp>

#include <QtTest>

using namespace TE::Editor;
using TE::CTextPoint;

namespace {

// The grammar for the language is installed before the text is set and parsed. A name that matches
// no built-in language installs nothing, and the text is still set and parsed, so a misspelt
// language shows up as missing blocks rather than as an error here.
boost::shared_ptr<TE::SyntaxParser::CGRDocument> Parsed(const QString &text, const QString &language)
{
    auto document = boost::make_shared<TE::SyntaxParser::CGRDocument>(nullptr, L"test");
    for (const TE::SyntaxParser::SBuiltInLanguage &builtIn : TE::SyntaxParser::BuiltInLanguages()) {
        if (language.toStdWString() == builtIn.language) {
            builtIn.install(document->GetDriver());
            break;
        }
    }
    document->SetSourceText(text.toStdWString());
    document->Parse(1);
    return document;
}

// A plain text read as the finders read the document's buffer.
class CPlainText final : public ICollapsingText
{
public:
    // Splitting at line feeds gives one more entry than there are feeds: a text ending in a feed
    // has an empty last line, which counts as a line in the numbers below.
    explicit CPlainText(const QString &text)
        : m_lines(text.split(QLatin1Char('\n')))
    {}
    // The range is half open: the character at the end point is left out, and each line break
    // crossed becomes one line feed. For "ab\ncd", from (1, 0) to (1, 1) gives "b\nc". Lines past
    // the end of the text add nothing and cause no error.
    std::wstring GetText(const CTextPoint &from, const CTextPoint &to) override
    {
        QString out;
        for (int line = from.y; line <= to.y && line < m_lines.size(); ++line) {
            const QString &text = m_lines[line];
            const int a = line == from.y ? from.x : 0;
            const int b = line == to.y ? to.x : text.size();
            out += text.mid(a, b - a);
            if (line != to.y)
                out += QLatin1Char('\n');
        }
        return out.toStdWString();
    }
    int GetLineLength(int line) override { return line < m_lines.size() ? m_lines[line].size() : 0; }

private:
    QStringList m_lines;
};

// The text puts the line before the column, the reverse of CTextPoint, which takes the column (x)
// first. A block from CTextPoint(13, 1) to CTextPoint(1, 5) reads "1.13-5.1", with a "c" added
// when it is collapsed. The end column lies just past the closing character.
QString BlockText(const SCollapsingBlock &block)
{
    return QStringLiteral("%1.%2-%3.%4%5")
        .arg(block.m_start.y)
        .arg(block.m_start.x)
        .arg(block.m_end.y)
        .arg(block.m_end.x)
        .arg(block.m_nCollapsed ? QStringLiteral("c") : QString());
}

QString Blocks(const std::vector<SCollapsingBlock> &blocks, bool multiLineOnly = true)
{
    QStringList out;
    for (const SCollapsingBlock &block : blocks) {
        if (!multiLineOnly || block.IsMultiLine())
            out << BlockText(block);
    }
    return out.join(QLatin1Char(' '));
}

// What one finder finds in a parse.
QString Found(CCodeCollapsingHandler &finder, const QString &text, const QString &language)
{
    // The parse has to outlive both searches below, because the second one reads its text out of
    // the parsed document.
    auto parsed = Parsed(text, language);
    CPlainText plain(text);
    std::vector<SCollapsingBlock> blocks;
    finder.FindBlocksIn(*parsed, parsed->GetAreas(), plain, blocks);
    // The program's finders read the parsed text: the same blocks.
    CParsedCollapsingText read(*parsed);
    std::vector<SCollapsingBlock> fromParsed;
    finder.FindBlocksIn(*parsed, parsed->GetAreas(), read, fromParsed);
    // Single-line blocks are compared here too. A difference is returned as text with a prefix, so
    // that the caller's comparison with the expected list fails and prints what the parsed text
    // gave.
    if (Blocks(fromParsed, false) != Blocks(blocks, false))
        return QStringLiteral("parsed text gives ") + Blocks(fromParsed, false);
    return Blocks(blocks, false);
}

// A page that mixes HTML, CSS, JavaScript and PHP. The trailing numbers are the zero-based lines
// used in the expected block texts; a new line in the middle shifts each expectation after it.
const QString Mixed = QStringLiteral(
    "<html>\n"                 // 0
    "<head>\n"                 // 1
    "<style>\n"                // 2
    "body {\n"                 // 3
    "  color: red;\n"          // 4
    "}\n"                      // 5
    "</style>\n"               // 6
    "<script>\n"               // 7
    "function f() {\n"         // 8
    "  return 1;\n"            // 9
    "}\n"                      // 10
    "</script>\n"              // 11
    "</head>\n"                // 12
    "<body>\n"                 // 13
    "<?php\n"                  // 14
    "function g($a) {\n"       // 15
    "  if ($a) {\n"            // 16
    "    echo 1;\n"            // 17
    "  }\n"                    // 18
    "}\n"                      // 19
    "?>\n"                     // 20
    "</body>\n"                // 21
    "</html>\n");              // 22

const QString Php = QStringLiteral(
    "<?php\n"                  // 0
    "function a() {\n"         // 1
    "    if (1) {\n"           // 2
    "        x();\n"           // 3
    "    }\n"                  // 4
    "}\n"                      // 5
    "function b() { y(); }\n"  // 6
    "?>\n");                   // 7

// Keeps a buffer, its manager and a view edit together for one test, with the blocks of a first
// search already in place. The editor passed in has to outlive the object, since the buffer is
// made by it.
struct SManaged
{
    explicit SManaged(IEditor &editor, const QString &text)
        : source(text)
        , buffer(editor.CreateBuffer(W(text)))
        , document(buffer.get())
        , manager(&document)
        , wnd(new CTestWnd)
    {
        // The edit is made with the manager before the first search, so that the blocks are found
        // and collapsed while the edit is already there to fold its lines.
        edit.reset(buffer->CreateViewEdit(wnd, &manager));
        Search(text);
    }
    ~SManaged()
    {
        // The order matters: the manager lets go first, then the edit is destroyed, and only then
        // the window it was created with. The window is held by a plain pointer, so it has to be
        // deleted by hand.
        manager.Attach(nullptr);
        edit.reset();
        delete wnd;
    }
    // The blocks of a parse of text (the buffer's own unless given).
    void Search(const QString &text)
    {
        // The text is read as PHP whatever the test holds, and it need not equal the buffer's
        // content: tests pass another text to imitate a later parse. The buffer itself is not
        // changed by this.
        auto parsed = Parsed(text, QStringLiteral("PHP"));
        CPlainText plain(text);
        manager.SearchIn(*parsed, plain);
    }
    // The index of the multi-line block starting on the line.
    int BlockOn(int line)
    {
        // Returns an index into the manager's current list, so it is good only until the blocks
        // change. If several multi-line blocks start on the line, the first in the list wins; -1
        // means there is none.
        const auto &blocks = manager.GetBlocks();
        for (int i = 0; i < int(blocks.size()); ++i) {
            if (blocks[size_t(i)].m_start.y == line && blocks[size_t(i)].IsMultiLine())
                return i;
        }
        return -1;
    }
    QString States()
    {
        // One digit per document line. As the tests below show, 1 is an ordinary shown line, 2 the
        // first line of a collapsed block, 0 a line hidden inside it and 3 the block's last line.
        QString out;
        for (int state : manager.GetVisibility())
            out += QString::number(state);
        return out;
    }
    // One letter per line: '+' shown by the editor, '-' folded away.
    QString Shown()
    {
        QString out;
        // This asks the edit and not the manager, so it can differ from the states: a last line
        // with state 3 is folded away here when only blanks follow the block's end.
        for (int line = 0; line < buffer->GetLinesCount(); ++line)
            out += edit->IsLineShown(line) ? QLatin1Char('+') : QLatin1Char('-');
        return out;
    }

    // The order of these members is needed: the document is built on the buffer and the manager on
    // the document, so they are initialised in this order and destroyed in the reverse one.
    QString source;
    BufferPtr buffer;
    CTestDocument document;
    CCodeColapsingManager manager;
    CTestWnd *wnd;
    EditPtr edit;
};

// "c L" collapses the block starting on line L, "i x y text" inserts, "r x1 y1 x2 y2"
// removes (through the buffer, as typing does).
void Run(SManaged &m, const QString &steps)
{
    // Steps are separated by semicolons, so inserted text can't contain one, and the trimming
    // takes spaces off the end of a step.
    for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = step.trimmed().split(QLatin1Char(' '));
        const QString op = parts.value(0);
        if (op == QLatin1String("c")) {
            // The line is looked up when the step runs, so after an insertion or removal it means
            // the line's new number, not the one in the original text.
            const int index = m.BlockOn(parts[1].toInt());
            // A failed check returns from this helper only. The test is marked as failed, but the
            // calling test function goes on with its next statement.
            QVERIFY2(index >= 0, qPrintable(step));
            m.manager.SetCollapsed(index, 1);
        } else if (op == QLatin1String("i")) {
            // The text is what follows the two numbers, joined again with spaces so that it may
            // contain some itself. A backslash followed by n stands for a line break, which lets a
            // step stay on one line.
            QString text = parts.mid(3).join(QLatin1Char(' '));
            text.replace(QLatin1String("\\n"), QLatin1String("\n"));
            m.buffer->InsertText(CTextPoint(parts[1].toInt(), parts[2].toInt()), W(text));
        } else if (op == QLatin1String("r")) {
            m.buffer->RemoveText(CTextPoint(parts[1].toInt(), parts[2].toInt()),
                                 CTextPoint(parts[3].toInt(), parts[4].toInt()));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

} // namespace

// Qt Test runs each private slot as a test, and one with a partner ending in _data runs once for
// each row of it. The editor is a member shared by the slots, while each slot makes its own
// buffers, so no blocks carry over.
class TestCodeCollapsing : public QObject
{
    Q_OBJECT

    CEditor m_editor;

private slots:
    // Each language area of a page gets its blocks from its own finder; the manager
    // sorts them together.
    void findersOverMixedPage()
    {
        // The finders get no document of their own. That is enough here because FindBlocksIn is
        // handed the parse, its areas and the text to read.
        CCCBracketMngr php(nullptr);
        CCSSCCHandler css(nullptr);
        CJSCCHandler js(nullptr);
        CCCHTMLTagMngr tags(nullptr);
        CJSonCCHandler json(nullptr);
        QCOMPARE(Found(php, Mixed, QStringLiteral("PHP")), QStringLiteral("15.15-19.1 16.10-18.3"));
        QCOMPARE(Found(css, Mixed, QStringLiteral("PHP")), QStringLiteral("3.5-5.1"));
        QCOMPARE(Found(js, Mixed, QStringLiteral("PHP")), QStringLiteral("8.13-10.1"));
        QCOMPARE(Found(json, Mixed, QStringLiteral("PHP")), QString());
        // A tag block runs from the "<" of the opening tag to just past the ">" of the closing
        // one, so its end column is the length of the closing tag, such as 8 for "</style>".
        QCOMPARE(Found(tags, Mixed, QStringLiteral("PHP")),
                 QStringLiteral("0.0-22.7 1.0-12.7 2.0-6.8 7.0-11.9 13.0-21.7"));

        BufferPtr buffer(m_editor.CreateBuffer(W(Mixed)));
        CTestDocument document(buffer.get());
        CCodeColapsingManager manager(&document);
        auto parsed = Parsed(Mixed, QStringLiteral("PHP"));
        CPlainText plain(Mixed);
        manager.SearchIn(*parsed, plain);
        // The nine blocks are those of the finders above, ordered by where they start and not by
        // finder: the CSS block 3.5-5.1 comes between two tag blocks.
        QCOMPARE(Blocks(manager.GetBlocks()),
                 QStringLiteral("0.0-22.7 1.0-12.7 2.0-6.8 3.5-5.1 7.0-11.9 8.13-10.1 13.0-21.7 15.15-19.1 16.10-18.3"));
        for (const SCollapsingBlock &block : manager.GetBlocks())
            QCOMPARE(QString::fromStdWString(block.m_sPlaceholder).isEmpty(), false);
    }

    void bracketPairs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("blocks");
        // Parentheses and square brackets give a block only when a brace lies between them. The
        // two pairs here span two lines and still give none.
        QTest::newRow("parentheses without braces") << "<?php\n$a = array(1,\n  2);\n" << "";
        QTest::newRow("brackets without braces") << "<?php\n$a = [1,\n  2];\n" << "";
        QTest::newRow("parentheses around a closure") << "<?php\nf(function () {\n  g();\n});\n"
                                                     << "1.1-3.2 1.14-3.1";
        QTest::newRow("single-line pair kept") << "<?php\nfunction b() { y(); }\n" << "1.13-1.21";
        QTest::newRow("brace in a string is not a block") << "<?php\n$s = '{\n';\n" << "";
        // The test for a brace goes by the text between the parentheses, so a quoted brace is
        // enough to make them a block. In the row before, the quoted brace alone forms no pair.
        QTest::newRow("parentheses holding a brace in a string") << "<?php\nf('{',\n  2);\n" << "1.1-2.4";
        QTest::newRow("unbalanced") << "<?php\nfunction a() {\n  if (1) {\n}\n" << "2.9-3.1";
        QTest::newRow("no PHP area") << "<p>{\n}</p>\n" << "";
    }
    void bracketPairs()
    {
        QFETCH(QString, text);
        QFETCH(QString, blocks);
        CCCBracketMngr php(nullptr);
        QCOMPARE(Found(php, text, QStringLiteral("PHP")), blocks);
    }

    // A pair whose closer's end lies before its opener still gives a forward block.
    void pairReadBackwards()
    {
        auto parsed = Parsed(QStringLiteral("<?php\n{\n}\n"), QStringLiteral("PHP"));
        TE::SyntaxParser::SBracketPair pair;
        pair.m_sKey = L"{";
        pair.m_nPairFlag = 1;
        // The opener starts at (0, 2) and the closer ends at (0, 1), one line earlier. The two
        // points are exchanged, which gives 1.0-2.0; without that the block would end before it
        // starts.
        pair.m_open = {CTextPoint(0, 2), CTextPoint(1, 2)};
        pair.m_close = {CTextPoint(0, 1), CTextPoint(0, 1)};
        CPlainText plain(QStringLiteral("<?php\n{\n}\n"));
        SCollapsingBlock block;
        QVERIFY(CCCBracketMngr::BlockOfPair(pair, plain, block));
        QCOMPARE(BlockText(block), QStringLiteral("1.0-2.0"));
        QCOMPARE(QString::fromStdWString(block.m_sPlaceholder), QStringLiteral("..."));
        // With the flag at 0 the same pair is refused, so a caller has to check the result before
        // using the block.
        pair.m_nPairFlag = 0;
        QVERIFY(!CCCBracketMngr::BlockOfPair(pair, plain, block));
    }

    void tagPlaceholders_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("placeholder");
        // The placeholder keeps the tag's name and drops its attributes, then ends with a
        // backslash and ">". The doubled backslash in the literal is a single character.
        QTest::newRow("attributes dropped") << "HTML" << "<div class=\"a\">\n</div>\n" << "<div\\>";
        QTest::newRow("prefix and dash kept") << "XML" << "<a:b-c x=\"1\">\n</a:b-c>\n" << "<a:b-c\\>";
        QTest::newRow("plain") << "XML" << "<root>\n</root>\n" << "<root\\>";
    }
    void tagPlaceholders()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, placeholder);
        auto parsed = Parsed(text, language);
        CPlainText plain(text);
        CCCHTMLTagMngr tags(nullptr);
        std::vector<SCollapsingBlock> blocks;
        tags.FindBlocksIn(*parsed, parsed->GetAreas(), plain, blocks);
        QCOMPARE(int(blocks.size()), 1);
        QCOMPARE(QString::fromStdWString(blocks[0].m_sPlaceholder), placeholder);
        // The first entry of the tree is a node named "Root" in each row, with the capital letter,
        // and not the document's outermost tag.
        QCOMPARE(QString::fromStdWString(tags.GetTagTree()[0].m_sName), QStringLiteral("Root"));
    }

    void triggers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bracketInsert");
        QTest::addColumn<int>("bracketRemove");
        QTest::addColumn<int>("tagInsert");
        QTest::addColumn<int>("tagRemove");
        // Insertion and removal differ for a line feed: inserting one asks nothing of either
        // finder, while removing one is a trigger for the tag finder. The other rows show that one
        // block character anywhere in the text is enough.
        QTest::newRow("line feed") << "\n" << 0 << 0 << 0 << 1;
        QTest::newRow("brace") << "a}" << 1 << 1 << 0 << 0;
        QTest::newRow("tag") << "x<" << 0 << 0 << 1 << 1;
        QTest::newRow("plain") << "abc" << 0 << 0 << 0 << 0;
    }
    void triggers()
    {
        QFETCH(QString, text);
        CCCBracketMngr php(nullptr);
        CCCHTMLTagMngr tags(nullptr);
        // QTEST compares the result with the column of that name in the current row.
        QTEST(php.IsInsertTrigger(W(text)), "bracketInsert");
        QTEST(php.IsRemoveTrigger(W(text)), "bracketRemove");
        QTEST(tags.IsInsertTrigger(W(text)), "tagInsert");
        QTEST(tags.IsRemoveTrigger(W(text)), "tagRemove");
    }

    // The blocks through edits: positions move, blocks whose brackets go are dropped,
    // and only a block character asks for a new search.
    void edits_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<int>("findNeeded");
        QTest::newRow("nothing") << "" << "1.13-5.1 2.11-4.5" << 0;
        QTest::newRow("before the start on its line") << "i 0 1 XX" << "1.15-5.1 2.11-4.5" << 0;
        // Text inserted exactly at the start pushes the block right, as the brace itself moves
        // from column 13 to 14. In the next row it goes in after the brace and the start stays.
        // The end is on another line and is not touched by either.
        QTest::newRow("at the start") << "i 13 1 Z" << "1.14-5.1 2.11-4.5" << 0;
        QTest::newRow("after the start") << "i 14 1 Z" << "1.13-5.1 2.11-4.5" << 0;
        QTest::newRow("line break before") << "i 0 1 \\n" << "2.13-6.1 3.11-5.5" << 0;
        // The break falls inside both blocks, so both ends move down a line while the starts stay.
        // No new search is asked for, since inserting a line feed is not a trigger.
        QTest::newRow("line break inside") << "i 8 3 \\n" << "1.13-6.1 2.11-5.5" << 0;
        // Columns 12 and 13 go, and with them the function's opening brace. The block is dropped
        // at once, its inner block survives, and the removed brace asks for a new search.
        QTest::newRow("removing the start") << "r 12 1 14 1" << "2.11-4.5" << 1;
        QTest::newRow("removing the end") << "r 0 5 1 5" << "2.11-4.5" << 1;
        QTest::newRow("removing around a block") << "r 0 2 0 5" << "1.13-2.1" << 1;
        QTest::newRow("removing plain text") << "r 8 3 9 3" << "1.13-5.1 2.11-4.5" << 0;
        QTest::newRow("joining lines inside") << "r 12 2 0 3" << "1.13-4.1 2.11-3.5" << 1;
        QTest::newRow("collapsed block kept through plain edits") << "c 2; i 4 3 q; r 4 3 5 3"
                                                                  << "1.13-5.1 2.11-4.5c" << 0;
        QTest::newRow("collapsed block typed into before it") << "c 2; i 4 2 q" << "1.13-5.1 2.12-4.5c" << 0;
        // An edit only moves or drops blocks. The typed brace makes no block by itself; it sets
        // the flag, and a later search has to find the pair.
        QTest::newRow("brace typed") << "i 0 3 {" << "1.13-5.1 2.11-4.5" << 1;
    }
    void edits()
    {
        QFETCH(QString, steps);
        QFETCH(QString, blocks);
        SManaged m(m_editor, Php);
        Run(m, steps);
        QCOMPARE(Blocks(m.manager.GetBlocks()), blocks);
        QTEST(m.manager.IsFindNeeded(), "findNeeded");
        // The manager keeps its own count of collapsed blocks. Counting the flags again checks
        // that dropping or moving a block has kept the two in step.
        int collapsed = 0;
        for (const SCollapsingBlock &block : m.manager.GetBlocks())
            collapsed += block.m_nCollapsed;
        QCOMPARE(m.manager.GetCollapsedCount(), collapsed);
    }

    // A search that finds a collapsed block's start again with another end opens it;
    // one found with the same start and end stays collapsed.
    void searchKeepsOnlyUnmovedBlocks()
    {
        SManaged m(m_editor, Php);
        Run(m, QStringLiteral("c 1; c 2"));
        QCOMPARE(m.manager.GetCollapsedCount(), 2);
        QString moved = Php;
        // The empty line goes between the two closing braces. The outer end moves from 5.1 to 6.1,
        // so that block opens, while the inner one is found as 2.11-4.5 again and stays collapsed.
        moved.replace(QStringLiteral("    }\n}\n"), QStringLiteral("    }\n\n}\n"));
        m.Search(moved);
        QCOMPARE(Blocks(m.manager.GetBlocks()), QStringLiteral("1.13-6.1 2.11-4.5c"));
        QCOMPARE(m.manager.GetCollapsedCount(), 1);
    }

    // Nested collapsed blocks: the outer decides the lines; opening it shows the inner
    // one still collapsed. The editor folds the same lines.
    void nestedCollapsedBlocks()
    {
        SManaged m(m_editor, Php);
        QCOMPARE(m.States(), QStringLiteral("111111111"));
        Run(m, QStringLiteral("c 2; c 1"));
        QCOMPARE(m.States(), QStringLiteral("120003111"));
        QCOMPARE(m.Shown(), QStringLiteral("++----+++"));
        QCOMPARE(m.manager.CountShownLines(), 6);
        QCOMPARE(m.manager.MapLine(6, 1), 3);
        QCOMPARE(m.manager.MapLine(3, 0), 6);
        QCOMPARE(m.manager.IsPosShown(13, 1), 0);
        QCOMPARE(m.manager.IsPosShown(12, 1), 1);
        QCOMPARE(m.manager.IsPosShown(0, 5), 0);
        QCOMPARE(m.manager.IsPosShown(1, 5), 1);
        m.manager.SetCollapsed(m.BlockOn(1), 0);
        QCOMPARE(m.States(), QStringLiteral("112031111"));
        // Only blanks follow the inner block's end: its last line folds too.
        QCOMPARE(m.Shown(), QStringLiteral("+++--++++"));
        QCOMPARE(m.manager.GetCollapsedCount(), 1);
        m.manager.ExpandAll();
        QCOMPARE(m.States(), QStringLiteral("111111111"));
        QCOMPARE(m.Shown(), QStringLiteral("+++++++++"));
        QCOMPARE(m.manager.GetCollapsedCount(), 0);
    }

    // The editor hides the lines after a collapsed block's first line up to its last,
    // that one too when only blanks follow the block's end; the placeholder is the fold
    // text after the first line.
    void foldedLines()
    {
        QStringList lines;
        for (int i = 0; i < 30; ++i)
            lines << QStringLiteral("$x%1 = 1;").arg(i);
        lines[0] = QStringLiteral("<?php");
        lines[10] = QStringLiteral("if ($a) {");
        lines[20] = QStringLiteral("}  ");
        SManaged alone(m_editor, lines.join(QLatin1Char('\n')));
        alone.manager.SetCollapsed(alone.BlockOn(10), 1);
        QCOMPARE(alone.Shown(), QStringLiteral("+++++++++++----------+++++++++"));
        const auto view = alone.edit->GetViewLines();
        QCOMPARE(view->GetCount(), 20);
        const auto header = view->GetLine(10);
        QVERIFY(header);
        QCOMPARE((*header)[header->size() - 1].m_ch, kPlaceholderChar);

        lines[20] = QStringLiteral("} else {");
        lines[25] = QStringLiteral("}");
        SManaged followed(m_editor, lines.join(QLatin1Char('\n')));
        followed.manager.SetCollapsed(followed.BlockOn(10), 1);
        QCOMPARE(followed.Shown(), QStringLiteral("+++++++++++---------++++++++++"));
    }

    // The editor's folds move with lines typed and removed above them, and go with a
    // block whose brace is removed.
    void foldsFollowEdits()
    {
        SManaged m(m_editor, Php);
        Run(m, QStringLiteral("c 2"));
        QCOMPARE(m.Shown(), QStringLiteral("+++--++++"));
        Run(m, QStringLiteral("r 0 0 0 1"));
        QCOMPARE(m.Shown(), QStringLiteral("++--++++"));
        QCOMPARE(m.States(), QStringLiteral("12031111"));
        Run(m, QStringLiteral("i 0 0 \\n\\n"));
        QCOMPARE(m.Shown(), QStringLiteral("++++--++++"));
        QCOMPARE(m.States(), QStringLiteral("1112031111"));
        // After the edits above, the inner block starts at 3.11. Removing columns 10 and 11 takes
        // its brace, so the block is dropped and its fold opens; the outer one remains, now at
        // 2.13-6.1.
        Run(m, QStringLiteral("r 10 3 12 3"));
        QCOMPARE(Blocks(m.manager.GetBlocks()), QStringLiteral("2.13-6.1"));
        QCOMPARE(m.Shown(), QStringLiteral("++++++++++"));
        QCOMPARE(m.manager.GetCollapsedCount(), 0);
    }

    // The fillers' view lines: a collapsed block shows as one placeholder character with
    // its last line's tail after it; hidden lines give none.
    void fillerJoinsCollapsedBlock()
    {
        QStringList lines;
        for (int i = 0; i < 25; ++i)
            lines << QStringLiteral("line %1").arg(i);
        lines[10] = QStringLiteral("abcd{ x");
        lines[20] = QStringLiteral("}tail");
        lines[22] = QString();
        SManaged m(m_editor, lines.join(QLatin1Char('\n')));
        SCollapsingBlock block;
        block.m_start = block.m_shownStart = CTextPoint(4, 10);
        block.m_end = block.m_shownEnd = CTextPoint(1, 20);
        block.m_sPlaceholder = L"...";
        // GetBlocks gives access to the manager's own list, so this replaces what the search
        // found. Collapsing comes after it and goes through SetCollapsed, which keeps the count
        // and line states in step.
        m.manager.GetBlocks() = {block};
        m.manager.SetCollapsed(0, 1);
        auto filler = m.manager.CreateFiller(0);
        QVERIFY(filler);
        auto first = filler->Fill(10, nullptr, 0);
        QCOMPARE(int(first.size()), 1);
        std::shared_ptr<CViewLine> header = first[0];
        for (int line = 11; line <= 20; ++line)
            QCOMPARE(int(filler->Fill(line, header.get(), 0).size()), 0);
        QString chars;
        for (int i = 0; i < header->size(); ++i)
            chars += (*header)[i].m_ch == kPlaceholderChar ? QChar('#') : QChar((*header)[i].m_ch);
        QCOMPARE(chars, QStringLiteral("abcd#tail"));
        QCOMPARE(int(header->m_placeholders.size()), 1);
        QCOMPARE(header->m_placeholders[0].nViewCol, 4);
        QStringList zones;
        for (const auto &zone : header->m_zones)
            zones << QStringLiteral("%1:%2.%3-%4.%5/%6")
                         .arg(zone.nViewStart)
                         .arg(zone.nDocStartLine)
                         .arg(zone.nDocStartCol)
                         .arg(zone.nDocEndLine)
                         .arg(zone.nDocEndCol)
                         .arg(int(zone.nType));
        // Each entry reads view column, document range and type. The placeholder has type 2 and
        // covers 10.4 to 20.1 with one view column; the tail follows from view column 5. The last
        // zone, type 3, is the line end and reaches one column past the text, from 5 to 6.
        QCOMPARE(zones.join(QLatin1Char(' ')), QStringLiteral("0:10.0-10.5/0 4:10.4-20.1/2 5:20.1-20.5/0 9:20.5-20.6/3"));
        // Rectangles run on: the tail starts at the placeholder's right edge.
        QVERIFY((*header)[5].m_rect.left() >= (*header)[4].m_rect.right());

        // An empty line still gives a view line, without characters but with its line-end zone
        // from column 0 to 1, so there is a place in the view for it.
        auto empty = filler->Fill(22, nullptr, 0);
        QCOMPARE(int(empty.size()), 1);
        QCOMPARE(empty[0]->size(), 0);
        QCOMPARE(int(empty[0]->m_zones.size()), 1);
        QCOMPARE(int(empty[0]->m_zones[0].nType), 3);
        QCOMPARE(empty[0]->m_zones[0].nDocEndCol, 1);
    }

    // A right-to-left run is laid out from its end; the space after it stays outside.
    void fillerReversesRightToLeft()
    {
        const QString hebrew = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d");
        SManaged m(m_editor, QStringLiteral("ab ") + hebrew + QStringLiteral(" x"));
        auto filler = m.manager.CreateFiller(0);
        auto lines = filler->Fill(0, nullptr, 0);
        QCOMPARE(int(lines.size()), 1);
        QString chars;
        for (int i = 0; i < lines[0]->size(); ++i)
            chars += QChar((*lines[0])[i].m_ch);
        QString reversed = hebrew;
        // The whole run is reversed, including the space between its two words, while the spaces
        // on either side keep their places.
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(chars, QStringLiteral("ab ") + reversed + QStringLiteral(" x"));
        QCOMPARE(int(lines[0]->m_zones.size()), 4);
        QCOMPARE(int(lines[0]->m_zones[1].nType), 1);
        // The zone keeps document order even though the characters are laid out backwards: "ab "
        // takes columns 0 to 2, so the run starts at 3.
        QCOMPARE(lines[0]->m_zones[1].nDocStartCol, 3);
        QCOMPARE(lines[0]->m_zones[1].nDocEndCol, 3 + hebrew.size());
        // The first view character of the run is the last one in the document. With nine
        // characters in the run, view column 3 stands for document column 11.
        QCOMPARE((*lines[0])[3].m_nRtlCol, 3 + hebrew.size() - 1);
    }

    // Word wrap breaks lines at the view's width, never before a line's first
    // character, and moves a placeholder that does not fit whole.
    void fillerWraps()
    {
        SManaged m(m_editor, QStringLiteral("abcdefghij\nabc{def\n}\n"));
        const int cell = m.edit->GetFontMetrics()->GetCharCellSize(u'a', 0).width();
        auto texts = [](const std::vector<std::shared_ptr<CViewLine>> &lines) {
            QStringList out;
            for (const auto &line : lines) {
                QString chars;
                for (int i = 0; i < line->size(); ++i)
                    chars += (*line)[i].m_ch == kPlaceholderChar ? QChar('#') : QChar((*line)[i].m_ch);
                out << chars;
            }
            return out.join(QLatin1Char('|'));
        };
        auto narrow = m.manager.CreateFiller(1, 5 * cell);
        auto wrapped = narrow->Fill(0, nullptr, 0);
        // Five cells of width hold four characters here, so ten letters break as four, four and
        // two. The two lines that end at a wrap are the ones to have m_bStepBack set.
        QCOMPARE(texts(wrapped), QStringLiteral("abcd|efgh|ij"));
        QCOMPARE(wrapped[0]->m_bStepBack, true);
        // A continuation line does not start a document line, but records where it begins: column
        // 4 for the second.
        QCOMPARE(wrapped[1]->m_bStartsDocLine, false);
        QCOMPARE(wrapped[1]->m_docStart.x, 4);
        QCOMPARE(wrapped[2]->m_bStepBack, false);
        // A width of one pixel fits no character, yet each view line still takes one, so the
        // filling moves forward and ends.
        auto tiny = m.manager.CreateFiller(1, 1);
        QCOMPARE(texts(tiny->Fill(0, nullptr, 0)), QStringLiteral("a|b|c|d|e|f|g|h|i|j"));

        m.Search(QStringLiteral("<?php\n"));
        SCollapsingBlock block;
        block.m_start = block.m_shownStart = CTextPoint(3, 1);
        block.m_end = block.m_shownEnd = CTextPoint(1, 2);
        block.m_sPlaceholder = L"...";
        m.manager.GetBlocks() = {block};
        m.manager.SetCollapsed(0, 1);
        // This filler was made before the block was collapsed, and it still shows the placeholder,
        // so it follows the manager's present blocks. The placeholder goes to the next line as a
        // single character and is not split.
        auto placed = narrow->Fill(1, nullptr, 0);
        QCOMPARE(texts(placed), QStringLiteral("abc|#"));
    }

    // Links between document and view characters: one to one without blocks; with a
    // collapsed block every hidden character points at the placeholder, the placeholder
    // at the block's start and the block's end at the character after it.
    void crossReferences()
    {
        auto records = [](SManaged &m, CDocRefs &doc, CViewRefs &view) {
            IDocBuffer &buffer = *m.buffer;
            // Fresh records drop any links from an earlier use. Each line gets one record more
            // than it has characters, the extra one being for the line end, so an empty line has
            // one too.
            doc.assign(size_t(buffer.GetLinesCount()), SDocLineRefs());
            for (int line = 0; line < buffer.GetLinesCount(); ++line)
                doc[size_t(line)].m_chars.resize(size_t(buffer.GetLineLength(line) + 1));
            auto filler = m.manager.CreateFiller(0);
            view.clear();
            for (int line = 0; line < buffer.GetLinesCount(); ++line) {
                // Passing the last view line made so far lets the end of a collapsed block join
                // its header; the first call has none to pass.
                for (const auto &made : filler->Fill(line, view.empty() ? nullptr : view.back().get(), 0))
                    view.push_back(made);
            }
        };
        auto viewOf = [](const CDocRefs &doc, int x, int y) {
            const SDocCharData &data = doc[size_t(y)].m_chars[size_t(x)];
            // A question mark is added when the record is not linked, so the comparisons check the
            // link as well as the position.
            return QStringLiteral("%1,%2%3").arg(data.m_nViewCol).arg(data.m_nViewLine).arg(data.m_bLinked ? "" : "?");
        };
        auto docOf = [](const CViewRefs &view, int x, int y) {
            // A column at or past the end of the view line reads its line-end record, which is
            // kept apart from the characters.
            const SViewCharData &data = x < view[size_t(y)]->size() ? (*view[size_t(y)])[x] : view[size_t(y)]->m_lineEnd;
            return QStringLiteral("%1,%2%3").arg(data.m_nDocCol).arg(data.m_nDocLine).arg(data.m_bLinked ? "" : "?");
        };

        SManaged plain(m_editor, QStringLiteral("ab\ncd\n\nxyz"));
        CDocRefs doc;
        CViewRefs view;
        records(plain, doc, view);
        CCodeColapsingRefs(&plain.manager, doc, view, false).MapRange(CTextPoint(0, 0), CTextPoint(3, 3));
        for (int line = 0; line < int(doc.size()); ++line) {
            for (int column = 0; column < int(doc[size_t(line)].m_chars.size()); ++column) {
                QCOMPARE(viewOf(doc, column, line), QStringLiteral("%1,%2").arg(column).arg(line));
                QCOMPARE(docOf(view, column, line), QStringLiteral("%1,%2").arg(column).arg(line));
            }
        }

        QStringList lines;
        for (int i = 0; i < 25; ++i)
            lines << QStringLiteral("line %1").arg(i);
        lines[10] = QStringLiteral("abcd{ x");
        lines[20] = QStringLiteral("}tail");
        SManaged m(m_editor, lines.join(QLatin1Char('\n')));
        SCollapsingBlock block;
        block.m_start = block.m_shownStart = CTextPoint(4, 10);
        block.m_end = block.m_shownEnd = CTextPoint(1, 20);
        block.m_sPlaceholder = L"...";
        m.manager.GetBlocks() = {block};
        m.manager.SetCollapsed(0, 1);
        records(m, doc, view);
        QCOMPARE(int(view.size()), 15);
        CCodeColapsingRefs(&m.manager, doc, view, false).MapRange(CTextPoint(0, 0), CTextPoint(6, 24));
        QCOMPARE(viewOf(doc, 3, 10), QStringLiteral("3,10"));
        for (const CTextPoint &hidden : {CTextPoint(4, 10), CTextPoint(6, 10), CTextPoint(7, 10), CTextPoint(0, 15),
                                         CTextPoint(0, 20)})
            QCOMPARE(viewOf(doc, hidden.x, hidden.y), QStringLiteral("4,10"));
        QCOMPARE(docOf(view, 4, 10), QStringLiteral("4,10"));
        QCOMPARE(viewOf(doc, 1, 20), QStringLiteral("5,10"));
        QCOMPARE(docOf(view, 5, 10), QStringLiteral("1,20"));
        QCOMPARE(viewOf(doc, 0, 21), QStringLiteral("0,11"));
        QCOMPARE(docOf(view, 0, 11), QStringLiteral("0,21"));

        // The same links when the view is linked again from a changed line on.
        records(m, doc, view);
        CCodeColapsingRefs(&m.manager, doc, view, false).MapChanged(0, 0, 0);
        QCOMPARE(viewOf(doc, 0, 15), QStringLiteral("4,10"));
        QCOMPARE(viewOf(doc, 1, 20), QStringLiteral("5,10"));
        QCOMPARE(docOf(view, 0, 11), QStringLiteral("0,21"));

        // With word wrap a view line ending at a wrap point ends where the next one
        // starts.
        SManaged wrapped(m_editor, QStringLiteral("abcdefghij\nxy"));
        const int cell = wrapped.edit->GetFontMetrics()->GetCharCellSize(u'a', 0).width();
        IDocBuffer &buffer = *wrapped.buffer;
        doc.assign(2, SDocLineRefs());
        for (int line = 0; line < 2; ++line)
            doc[size_t(line)].m_chars.resize(size_t(buffer.GetLineLength(line) + 1));
        auto filler = wrapped.manager.CreateFiller(1, 5 * cell);
        view.clear();
        for (int line = 0; line < 2; ++line) {
            // No header is passed because nothing is collapsed here, so no line has to join the
            // one before.
            for (const auto &made : filler->Fill(line, nullptr, 0))
                view.push_back(made);
        }
        QCOMPARE(int(view.size()), 4);
        // Both ways of linking have to give the same result. The second runs on the records linked
        // by the first, so repeating the work must not change them either.
        for (int variant = 0; variant < 2; ++variant) {
            CCodeColapsingRefs refs(&wrapped.manager, doc, view, true);
            if (variant == 0)
                refs.MapChanged(0, 0, 0);
            else
                refs.MapChangedLines(0, 0, 0);
            QCOMPARE(docOf(view, 4, 0), QStringLiteral("4,0?"));
            QCOMPARE(docOf(view, 0, 1), QStringLiteral("4,0"));
            QCOMPARE(viewOf(doc, 4, 0), QStringLiteral("0,1"));
            QCOMPARE(viewOf(doc, 9, 0), QStringLiteral("1,2"));
            QCOMPARE(viewOf(doc, 0, 1), QStringLiteral("0,3"));
        }
        CCodeColapsingRefs(&wrapped.manager, doc, view, true).ShiftLineRefs(1, 0, 3, 0, 2);
        QCOMPARE(viewOf(doc, 0, 1), QStringLiteral("0,5"));
        QCOMPARE(docOf(view, 0, 3), QStringLiteral("0,3"));
    }

    void visibilityQueries()
    {
        SManaged m(m_editor, Php);
        QCOMPARE(CriticalMessage([&] { m.manager.IsLineVisible(9); }).contains(
                     QStringLiteral("int(m_aVisibility.size()) > itLine")),
                 true);
        QCOMPARE(CriticalMessage([&] { m.manager.IsLineFullyShown(9); }).contains(
                     QStringLiteral("int(m_aVisibility.size()) > itLine")),
                 true);
        QCOMPARE(m.manager.IsLineVisible(8), 1);
        QCOMPARE(m.manager.FindInnermostBlock(8, 3), m.BlockOn(2));
        QCOMPARE(m.manager.FindInnermostBlock(0, 5), m.BlockOn(1));
        QCOMPARE(m.manager.FindInnermostBlock(0, 7), -1);
        SCollapsingBlock none = m.manager.GetBlockAtViewLine(3);
        // When no block starts on the view line, the result is a block with m_nMark set to 1, so
        // the caller has to look at the mark and not at the positions.
        QCOMPARE(none.m_nMark, 1);
        QCOMPARE(BlockText(m.manager.GetBlockAtViewLine(2)), QStringLiteral("2.11-4.5"));
        // Stored ranges: a matching start collapses whatever the end, others do nothing.
        m.manager.SetCollapsedBlocks({SBlockRange{11, 2, 0, 0}, SBlockRange{3, 3, 4, 4}});
        QCOMPARE(Blocks(m.manager.GetBlocks()), QStringLiteral("1.13-5.1 2.11-4.5c"));
        QCOMPARE(m.manager.GetCollapsedBlocks().size(), size_t(1));
        SCollapsingBlock found;
        QCOMPARE(m.manager.FindBlockContaining(0, 3, found), 1);
        QCOMPARE(BlockText(found), QStringLiteral("2.11-4.5c"));
        QCOMPARE(m.manager.FindBlock(11, 2, found), 1);
        QCOMPARE(QString::fromStdWString(m.manager.GetBlockText(CTextPoint(11, 2))), QStringLiteral("..."));
        // The position lies on a hidden line inside the block, not at its start, and still opens
        // it.
        QCOMPARE(m.manager.ExpandAt(CTextPoint(0, 3)), 1);
        QCOMPARE(m.manager.GetCollapsedCount(), 0);
    }

    // The tooltip of a collapsed block: up to ten lines show whole; a longer block its
    // first ten lines, an ellipsis line and its last line.
    void tooltipText_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << 1 << "l0";
        QTest::newRow("ten lines") << 10 << "l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9";
        // The eleventh line is the last one, so it is shown after the ellipsis although nothing
        // was left out between. With twenty lines, l10 to l18 are missing. A blank line stands on
        // each side of the ellipsis.
        QTest::newRow("eleven lines") << 11 << "l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\n\n...\n\nl10";
        QTest::newRow("twenty lines") << 20 << "l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\n\n...\n\nl19";
    }
    void tooltipText()
    {
        QFETCH(int, lines);
        QFETCH(QString, text);
        QStringList block;
        for (int i = 0; i < lines; ++i)
            block << QStringLiteral("l%1").arg(i);
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        QCOMPARE(Q(CCCToolTipHandler::ShortenedText(W(block.join(QLatin1Char('\n'))))), text);
    }

    // No parsed document, binary text: no blocks, nothing breaks.
    void badInput()
    {
        QString binary;
        // The values run from 1 to 0xD000, so there is no null character and no surrogate half.
        // They are computed and not random, which gives the same text in each run.
        for (int i = 0; i < 2000; ++i)
            binary += QChar(ushort((i * 7919) % 0xD000 + 1));
        // Around the binary text stand braces with two openers too many and a paragraph tag that
        // is not closed, so the pairing of brackets and tags both meet incomplete input.
        SManaged m(m_editor, QStringLiteral("<?php\n{{{{ }}\n") + binary + QStringLiteral("\n<div><p></div>"));
        QVERIFY(m.manager.CountShownLines() > 0);
        CCCBracketMngr php(nullptr);
        std::vector<SCollapsingBlock> blocks;
        // Unlike FindBlocksIn, this call takes no parse and has to rely on the finder's own
        // document, which is null here. It leaves the list empty.
        php.FindBlocks(blocks);
        QCOMPARE(int(blocks.size()), 0);
        m.manager.CollapseAll();
        m.manager.ExpandAll();
        QCOMPARE(m.manager.GetCollapsedCount(), 0);
    }
};

// Runs the private slots of the class. The include after it is needed because the class with
// Q_OBJECT is declared in a source file, so its generated code has to be compiled along with it.
QTEST_MAIN(TestCodeCollapsing)
#include "tst_codecollapsing.moc"
