// Code collapsing on a 5 MB PHP file, measured against our own full parse of the same
// text in the same run:
// 1. the block search after a full parse (all eight finders over the parser's areas,
//    bracket pairs and tags, then the sort) against the parse (target: at most 0.25);
// 2. a one-character edit without a block character: the collapsing manager's work for
//    the insertion and for its removal again, which must start no search (target: under
//    1 % of the parse).
// Usage: bench_collapsing_php [megabytes]

#include "App/View/CodeColapsing/CodeColapsingManager.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/tests/TestWnd.h"
#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/GRDocument.h"

#include <boost/make_shared.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using TE::CTextPoint;

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Classes with methods, nested control blocks, closures, arrays, strings and comments
// holding braces, and a little HTML between PHP blocks.
std::wstring MakeFile(size_t bytes)
{
    std::wstring text = L"<?php\n";
    for (int i = 0; text.size() < bytes; ++i) {
        const std::wstring n = std::to_wstring(i);
        text += L"/** Class " + n + L": a { in a comment is no block } */\n"
                L"class C" + n + L" extends Base\n{\n"
                L"    private $items = array(1, 2, [3, 4]);\n"
                L"    public function run" + n + L"($a, $b)\n    {\n"
                L"        if ($a > $b) {\n"
                L"            foreach ($this->items as $k => $v) {\n"
                L"                $s = \"text {$v} and { brace\";\n"
                L"                echo $s . 'x}';\n"
                L"            }\n"
                L"        } else {\n"
                L"            return function ($x) use ($a) {\n"
                L"                return $x + $a;\n"
                L"            };\n"
                L"        }\n"
                L"        $m = ['k' => 1, 'l' => [2, 3]];\n"
                L"        return $m;\n"
                L"    }\n"
                L"}\n";
        if (i % 50 == 49)
            text += L"?>\n<div class=\"c" + n + L"\">\n  <p>text</p>\n</div>\n<?php\n";
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 5.0;
    const std::wstring text = MakeFile(size_t(megabytes * 1000 * 1000));
    const double bytes = double(QString::fromStdWString(text).toUtf8().size());

    // The full parse, as the parser component runs it for an opened PHP file.
    std::vector<double> parse;
    boost::shared_ptr<TE::SyntaxParser::CGRDocument> parsed;
    for (int round = 0; round < 3; ++round) {
        auto document = boost::make_shared<TE::SyntaxParser::CGRDocument>(nullptr, L"bench.php");
        for (const TE::SyntaxParser::SBuiltInLanguage &builtIn : TE::SyntaxParser::BuiltInLanguages()) {
            if (std::wstring(builtIn.language) == L"PHP")
                builtIn.install(document->GetDriver());
        }
        QElapsedTimer timer;
        timer.start();
        document->SetSourceText(text);
        document->Parse(1);
        parse.push_back(timer.nsecsElapsed() / 1e9);
        parsed = document;
    }
    const double parseSeconds = Median(parse);
    {
        // What the parser builds on the first request after a pass, apart.
        auto fresh = boost::make_shared<TE::SyntaxParser::CGRDocument>(nullptr, L"bench.php");
        for (const TE::SyntaxParser::SBuiltInLanguage &builtIn : TE::SyntaxParser::BuiltInLanguages()) {
            if (std::wstring(builtIn.language) == L"PHP")
                builtIn.install(fresh->GetDriver());
        }
        fresh->SetSourceText(text);
        fresh->Parse(1);
        QElapsedTimer timer;
        timer.start();
        const size_t areas = fresh->GetAreas().size();
        const double areasSeconds = timer.nsecsElapsed() / 1e9;
        timer.restart();
        const size_t again = fresh->GetAreas().size();
        const double againSeconds = timer.nsecsElapsed() / 1e9;
        timer.restart();
        TE::SyntaxParser::CBracketTree tree;
        fresh->GetStructureKeeper()->GetBracketTree(L"PHP", tree);
        const double treeSeconds = timer.nsecsElapsed() / 1e9;
        timer.restart();
        TE::SyntaxParser::CTagTree tags;
        fresh->GetStructureKeeper()->GetTagTree(L"HTML", tags);
        const double tagSeconds = timer.nsecsElapsed() / 1e9;
        std::printf("  after a pass: areas %.3f s (%zu), again %.3f s (%zu); PHP bracket tree %.3f s; HTML tags %.3f s\n",
                    areasSeconds, areas, againSeconds, again, treeSeconds, tagSeconds);
    }

    TE::Editor::CEditor editor;
    TE::Editor::IEditorBuffer *buffer = editor.CreateBuffer(text);
    {
        CTestDocument document(buffer);
        CCodeColapsingManager manager(&document);
        // The finders read the parsed text, as in the program.
        CParsedCollapsingText reader(*parsed);

        // 1. The block search; the first round also builds the parser's trees, which
        // the parser keeps from then on.
        std::vector<double> search;
        for (int round = 0; round < 4; ++round) {
            QElapsedTimer timer;
            timer.start();
            manager.SearchIn(*parsed, reader);
            search.push_back(timer.nsecsElapsed() / 1e9);
        }
        const double firstSearch = search.front();
        search.erase(search.begin());
        const double searchSeconds = Median(search);
        int multiLine = 0;
        for (const auto &block : manager.GetBlocks())
            multiLine += block.IsMultiLine() ? 1 : 0;

        // Each finder's share.
        const std::vector<TE::SyntaxParser::CGRArea> areas = parsed->GetAreas();
        for (const auto &handler : manager.GetHandlers()) {
            std::vector<TE::Editor::SCollapsingBlock> found;
            QElapsedTimer timer;
            timer.start();
            handler->FindBlocksIn(*parsed, areas, reader, found);
            std::printf("  finder %-4ls %.3f s, %zu blocks\n", handler->GetName().c_str(), timer.nsecsElapsed() / 1e9,
                        found.size());
        }
        {
            TE::SyntaxParser::CBracketTree tree;
            QElapsedTimer timer;
            timer.start();
            parsed->GetStructureKeeper()->GetBracketTree(L"PHP", tree);
            std::printf("  the parser's PHP bracket tree alone: %.3f s, %d pairs\n", timer.nsecsElapsed() / 1e9, tree.Size());
        }

        // 2. A character typed without a block character, and taken away again, on
        // lines spread over the file; one block in the middle is collapsed.
        const int lines = buffer->GetLinesCount();
        const int middle = manager.FindInnermostBlock(0, lines / 2);
        if (middle >= 0)
            manager.SetCollapsed(middle, 1);
        std::vector<double> edit;
        int searches = 0;
        for (int i = 1; i <= 40; ++i) {
            const int line = int(long(lines) * i / 41);
            const CTextPoint at(0, line);
            buffer->InsertText(at, L"x");
            QElapsedTimer timer;
            timer.start();
            manager.OnTextInserted(at, CTextPoint(1, line), L"x");
            manager.OnTextRemoving(at, CTextPoint(1, line));
            edit.push_back(timer.nsecsElapsed() / 1e9);
            buffer->RemoveText(at, CTextPoint(1, line));
            searches += manager.IsFindNeeded();
        }
        const double editSeconds = Median(edit);

        std::printf("file: %.2f MB, %d lines, %zu blocks (%d multi-line)\n", bytes / 1e6, lines,
                    manager.GetBlocks().size(), multiLine);
        std::printf("full parse: median %.3f s (%.2f MB/s)\n", parseSeconds, bytes / 1e6 / parseSeconds);
        std::printf("block search after the parse: first %.3f s, then median %.3f s; "
                    "first / parse %.3f, later / parse %.3f (target <= 0.25)\n",
                    firstSearch, searchSeconds, firstSearch / parseSeconds, searchSeconds / parseSeconds);
        std::printf("one-character edit without a block character: median %.3f ms for insert and "
                    "removal, %.4f %% of the parse (target < 1 %%); searches asked for: %d\n",
                    editSeconds * 1e3, 100.0 * editSeconds / parseSeconds, searches);
    }
    buffer->Release();
    return 0;
}
