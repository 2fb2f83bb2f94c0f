// Code collapsing on a 5 MB PHP file, measured against our own full parse of the same
// text in the same run:
// 1. the block search right after a full parse (all eight finders over the parser's
//    areas, bracket pairs and tags, which the parser builds on this first request, then
//    the merge), on fresh documents, against the parse (target: at most 0.25);
// 2. a one-character edit without a block character: the collapsing manager's work for
//    the insertion and for its removal again, which must start no search (target: under
//    1 % of the parse).
// Usage: bench_collapsing_php [megabytes]; with BENCH_ROUNDS set, each round's parse and
// first search are printed too (the machine's speed may vary from round to round).

#include "App/View/CodeColapsing/CodeColapsingManager.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/tests/TestWnd.h"
#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/StatesRegistry.h"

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

    TE::Editor::CEditor editor;
    TE::Editor::IEditorBuffer *buffer = editor.CreateBuffer(text);
    auto makeDocument = [] {
        auto document = boost::make_shared<TE::SyntaxParser::CGRDocument>(nullptr, L"bench.php");
        for (const TE::SyntaxParser::SBuiltInLanguage &builtIn : TE::SyntaxParser::BuiltInLanguages()) {
            if (std::wstring(builtIn.language) == L"PHP")
                builtIn.install(document->GetDriver());
        }
        return document;
    };
    // What the parser builds on the first requests after a pass, apart, on a fresh
    // document of each round.
    std::vector<double> order, walk, areas, phpTree, tags;
    size_t bracketRegions = 0;
    int pairs = 0;
    auto breakDown = [&] {
        auto fresh = makeDocument();
        fresh->SetSourceText(text);
        fresh->Parse(1);
        QElapsedTimer timer;
        timer.start();
        fresh->GetDriver().GetOrderedRegions([](const TE::SyntaxParser::ISynRegion *) { return false; }, true);
        order.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        bracketRegions = 0;
        {
            TE::SyntaxParser::IStatesRegistry &registry = TE::SyntaxParser::CStatesRegistry::Get();
            const TE::SyntaxParser::ISynRegion *open = registry.GetPhpKind(TE::SyntaxParser::IStatesRegistry::Open);
            const TE::SyntaxParser::ISynRegion *close = registry.GetPhpKind(TE::SyntaxParser::IStatesRegistry::Close);
            fresh->GetDriver().ForEachOrderedRegion(
                [&](const TE::SyntaxParser::ISynRegion *kind) { return kind == open || kind == close; },
                [&](const TE::SyntaxParser::SRegion &) { ++bracketRegions; }, true);
        }
        walk.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        fresh->GetAreas();
        areas.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        TE::SyntaxParser::CBracketTree tree;
        fresh->GetStructureKeeper()->GetBracketTree(L"PHP", tree);
        phpTree.push_back(timer.nsecsElapsed() / 1e9);
        pairs = tree.Size() - 1;
        timer.restart();
        TE::SyntaxParser::CTagTree tagTree;
        fresh->GetStructureKeeper()->GetTagTree(L"HTML", tagTree);
        tags.push_back(timer.nsecsElapsed() / 1e9);
    };

    // The full parse, as the parser component runs it for an opened PHP file, and the
    // first block search after it (which has the parser build its trees), on fresh
    // documents, round after round.
    std::vector<double> parse;
    std::vector<double> first;
    boost::shared_ptr<TE::SyntaxParser::CGRDocument> parsed;
    for (int round = 0; round < 5; ++round) {
        auto document = makeDocument();
        QElapsedTimer timer;
        timer.start();
        document->SetSourceText(text);
        document->Parse(1);
        parse.push_back(timer.nsecsElapsed() / 1e9);
        CTestDocument editorDocument(buffer);
        CCodeColapsingManager manager(&editorDocument);
        // The finders read the parsed text, as in the program.
        CParsedCollapsingText reader(*document);
        timer.restart();
        manager.SearchIn(*document, reader);
        first.push_back(timer.nsecsElapsed() / 1e9);
        if (qEnvironmentVariableIsSet("BENCH_ROUNDS"))
            std::printf("round %d: parse %.4f s, first search %.4f s\n", round, parse.back(), first.back());
        parsed = document;
        breakDown();
    }
    std::printf("  after a pass (medians): document order %.4f s; walk over the %zu bracket regions %.4f s; "
                "areas %.4f s; PHP bracket tree %.4f s (%d pairs); HTML tags %.4f s\n",
                Median(order), bracketRegions, Median(walk), Median(areas), Median(phpTree), pairs, Median(tags));
    const double parseSeconds = Median(parse);
    const double firstSearch = Median(first);

    {
        CTestDocument document(buffer);
        CCodeColapsingManager manager(&document);
        CParsedCollapsingText reader(*parsed);

        // 1. Later block searches, the parser's trees kept.
        std::vector<double> search;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer timer;
            timer.start();
            manager.SearchIn(*parsed, reader);
            search.push_back(timer.nsecsElapsed() / 1e9);
        }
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
        std::printf("full parse: median %.3f s (%.2f MB/s) of %zu\n", parseSeconds, bytes / 1e6 / parseSeconds, parse.size());
        std::printf("block search right after a parse: median %.3f s (%.3f to %.3f), first / parse %.3f "
                    "(target <= 0.25); later searches: median %.3f s, later / parse %.3f\n",
                    firstSearch, *std::min_element(first.begin(), first.end()),
                    *std::max_element(first.begin(), first.end()), firstSearch / parseSeconds, searchSeconds,
                    searchSeconds / parseSeconds);
        std::printf("one-character edit without a block character: median %.3f ms for insert and "
                    "removal, %.4f %% of the parse (target < 1 %%); searches asked for: %d\n",
                    editSeconds * 1e3, 100.0 * editSeconds / parseSeconds, searches);
    }
    buffer->Release();
    return 0;
}
