// The HTML symbol records of a 1 MB page against typing into it, in the plug-in test kit
// (the real editor and parser, no plug-in): a letter typed in the middle of a line through
// the view with the pass it makes due, alone and followed by the question an HTML
// completion handler asks after it (the records around the caret: the first question of
// a pass reads the page's tags and elements), a second question in the same pass, and
// the page's whole record tree made after a pass.
//
// Run: build/bin/bench_html_symbols [rounds, 9] [bytes of the page, 1000000]

#include "App/tests/kit/PluginTestKit.h"

#include "BenchSupport.h"
#include "Interface/IGRSemanticTree.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Outside/Parser/GRDocument.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

QString MakePage(int bytes)
{
    QString page
        = QStringLiteral("<!DOCTYPE html>\n<html>\n<head><title>t</title></head>\n<body>\n");
    for (int i = 0; page.size() < bytes; ++i)
        page += QStringLiteral(
                    "<div class=\"row r%1\" data-role='page'>\n  <p id=\"p%1\">text <b>%1</b> "
                    "<a href=\"#x%1\">link</a></p>\n  <input type=\"text\" name=\"n%1\">\n</div>\n")
                    .arg(i);
    return page + QStringLiteral("</body>\n</html>\n");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                 : qgetenv("QT_QPA_PLATFORM"));
    qputenv("TESSEL_BIN_DIR", QByteArray(TESSEL_BIN_DIR));
    CPluginKitApp app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int bytes = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 1000000;
    const QString text = MakePage(bytes);
    const int lines = text.count(QLatin1Char('\n'));

    CPluginTestKit kit;
    CTesselDoc *document = kit.Open(QStringLiteral("page.html"), text);
    const GRDocumentPtr parsed = document ? kit.Parsed(document) : GRDocumentPtr();
    if (!parsed) {
        std::fprintf(stderr, "the page did not open\n");
        return 1;
    }
    ILanguageRanges *ranges = parsed->GetLanguageRanges();
    kit.RunPendingPass(document);
    // The page is painted a slice at a time after it opens, as the program's event loop
    // goes on: typing comes after.
    kit.Replace(document, CTextPoint(), CTextPoint(), QString());
    const auto grDocument = boost::dynamic_pointer_cast<CGRDocument>(parsed);
    while (grDocument && grDocument->GetUnpaintedLines() > 0)
        QCoreApplication::processEvents();

    // A letter typed into the "text" of a paragraph on lines spread over the page, with
    // its pass, then taken back (untimed).
    std::vector<double> typed, asked, again;
    size_t around = 0;
    for (int k = 1; k <= rounds; ++k) {
        const int line = 4 + 4 * ((lines / 4 - 2) * k / (rounds + 1)) + 1;
        const CTextPoint at(13, line);
        for (int ask = 0; ask < 2; ++ask) {
            QElapsedTimer timer;
            timer.start();
            kit.Replace(document, at, at, QStringLiteral("x"));
            kit.RunPendingPass(document);
            const double pass = timer.nsecsElapsed() / 1e9;
            if (ask) {
                std::vector<SEnclosingSymbol> list;
                ranges->GetSymbolsAt(list, L"HTML", CTextPoint(at.x + 1, at.y));
                asked.push_back(timer.nsecsElapsed() / 1e9);
                around = list.size();
                timer.restart();
                ranges->GetSymbolsAt(list, L"HTML", at);
                again.push_back(timer.nsecsElapsed() / 1e9);
            } else {
                typed.push_back(pass);
            }
            kit.Replace(document, at, CTextPoint(at.x + 1, at.y), QString());
            kit.RunPendingPass(document);
        }
    }
    const std::shared_ptr<const CSymbolRecordTree> records = ranges->GetSharedSymbolTree(L"HTML");
    // Of the first question: the page's tags and elements, which other questions (the
    // element path, the tag tree) make too, and the records made of them.
    std::vector<double> tags, items, whole;
    for (int k = 0; k < rounds; ++k) {
        const CTextPoint at(13, 5);
        kit.Replace(document, at, at, QStringLiteral("x"));
        kit.RunPendingPass(document);
        QElapsedTimer timer;
        timer.start();
        CTagTree tagTree;
        parsed->GetStructureKeeper()->GetTagTree(L"HTML", tagTree);
        tags.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        parsed->GetSemanticTree()->GetLanguageTree(L"HTML");
        items.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        ranges->GetSharedSymbolTree(L"HTML");
        whole.push_back(timer.nsecsElapsed() / 1e9);
        kit.Replace(document, at, CTextPoint(at.x + 1, at.y), QString());
        kit.RunPendingPass(document);
    }

    std::printf("HTML page: %.2f MB, %d lines, %d records, median of %d rounds\n",
                text.toUtf8().size() / 1e6,
                lines,
                records ? records->Size() - 1 : 0,
                rounds);
    std::printf("  a letter typed with its pass: %.1f ms\n", Bench::Median(typed) * 1e3);
    std::printf("  the same and the records around the caret (%zu): %.1f ms\n",
                around,
                Bench::Median(asked) * 1e3);
    std::printf("  a second question in the same pass: %.3f ms\n", Bench::Median(again) * 1e3);
    std::printf("    of the first: the tags and elements %.1f ms, the semantic tree %.1f ms\n",
                Bench::Median(tags) * 1e3,
                Bench::Median(items) * 1e3);
    std::printf("  the whole record tree after them: %.1f ms\n", Bench::Median(whole) * 1e3);
    kit.Close(document);
    return 0;
}
