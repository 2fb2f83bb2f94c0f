// Parsing speed of Savvo templates, on a 1 MB template made here (seeded): HTML with a
// Savvo tag on most lines, in the plug-in test kit with the Savvo plug-in.
// 1. The full parse (as the parser component runs it for an opened file, until every line
//    is painted) of the template with Savvo on, and of the same text as plain HTML with
//    Savvo off: time and MB/s.
// 2. The Savvo handlers' pass alone: the full parse with the Savvo semantic parser on the
//    parser against the same parse with it taken off (the validator and the pair
//    highlight work from its model).
// 3. A one-character edit: the re-lex time against the full parse, in percent (target:
//    under 1%); and the same edit typed through the view with the pass it makes due, for
//    a letter (the semantic parser rebuilds; the making of the whole document's regions
//    for it apart) and a blank (it keeps its model).
//
// Run: build/bin/bench_savvo_templates [rounds] [bytes of the template, 1000000]

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "KitBench.h"
#include "SavvoTemplate.h"
#include "Lib/GRBase/IStateRegionHandler.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/ParseDriver.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

CParseDriver *DriverOf(const GRDocumentPtr &parsed)
{
    return parsed ? dynamic_cast<CParseDriver *>(parsed->GetParser().get()) : nullptr;
}

// The Savvo semantic parser of the document, a handler of its parser's regions.
IStateRegionHandler *SemanticParserOf(const GRDocumentPtr &parsed)
{
    if (!parsed)
        return nullptr;
    for (const auto &component : parsed->GetComponents(L"CSavvoSemanticParser")) {
        if (auto *handler = dynamic_cast<IStateRegionHandler *>(component.get()))
            return handler;
    }
    return nullptr;
}

// Median seconds of the document's full parse, until every line is painted: a document
// whose region handlers are all colourisers is painted a slice at a time after the parse.
double FullParse(const GRDocumentPtr &parsed, int rounds)
{
    const auto document = boost::dynamic_pointer_cast<CGRDocument>(parsed);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        parsed->Refresh(true);
        while (document && document->GetUnpaintedLines() > 0)
            QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    return Bench::Median(times);
}

// Median seconds of typing text at so many places through the view and of the pass it
// makes due, each taken back after.
double TypedPass(CPluginTestKit *kit, CTesselDoc *document, int lines, const QString &text, int times)
{
    std::vector<double> passes;
    for (int k = 1; k <= times; ++k) {
        const int line = int((long long)lines * k / (times + 1));
        const CTextPoint at(0, line);
        QElapsedTimer timer;
        timer.start();
        kit->Replace(document, at, at, text);
        kit->RunPendingPass(document);
        passes.push_back(timer.nsecsElapsed() / 1e9);
        kit->Replace(document, at, CTextPoint(int(text.size()), line), QString());
        kit->RunPendingPass(document);
    }
    return Bench::Median(passes);
}

} // namespace

int main(int argc, char **argv)
{
    Bench::UseThisBuild();
    CPluginKitApp app(argc, argv);
    const int rounds = Bench::RoundsArg(argc, argv, 5);
    const int bytes = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 1000000;
    const QString text = Bench::MakeSavvoTemplate(bytes);
    const double mb = text.toUtf8().size() / 1e6;
    const int lines = text.count(QLatin1Char('\n'));

    CFrameworkPluginFixture fixture;
    if (!fixture.Start({QStringLiteral("libSavvo.so"), L"Savvo Plugin", L"Savov", {}, QString()})) {
        std::fprintf(stderr, "%s\n", qPrintable(fixture.Error()));
        return 1;
    }
    CPluginTestKit *kit = fixture.Kit();
    // The row switches on each call, whatever it is asked.
    const auto switchTo = [&](bool on) {
        if (fixture.Handler(0)->IsActive() != on)
            fixture.Handler(0)->Activate(on);
    };

    // Savvo off: the text as plain HTML.
    switchTo(false);
    CTesselDoc *plain = kit->Open(QStringLiteral("plain.html"), text);
    const GRDocumentPtr plainParsed = plain ? kit->Parsed(plain) : GRDocumentPtr();
    if (!plainParsed) {
        std::fprintf(stderr, "the HTML document did not open\n");
        return 1;
    }
    if (SemanticParserOf(plainParsed)) {
        std::fprintf(stderr, "the HTML document has the Savvo pieces\n");
        return 1;
    }
    const double html = FullParse(plainParsed, rounds);
    kit->Close(plain);

    switchTo(true);
    CTesselDoc *document = kit->Open(QStringLiteral("big.tpl"), text);
    const GRDocumentPtr parsed = document ? kit->Parsed(document) : GRDocumentPtr();
    CParseDriver *driver = DriverOf(parsed);
    IStateRegionHandler *semantic = SemanticParserOf(parsed);
    if (!driver || !semantic) {
        std::fprintf(stderr, "the template did not become a Savvo document\n");
        return 1;
    }
    const double savvo = FullParse(parsed, rounds);
    driver->RemoveRegionHandler(semantic);
    const double bare = FullParse(parsed, rounds);
    driver->AddRegionHandler(semantic);
    parsed->Refresh(true);

    constexpr int kEdits = 41;
    const std::vector<double> edits = Bench::OneCharacterEdits<CTextPoint>(*driver, kEdits);
    const int driverLines = driver->GetLinesCount();
    const double edit = Bench::Median(edits);

    // The same edit typed through the view, and the pass it makes due (the Savvo handlers
    // with it), as the program runs it after the typing pause: a letter has the semantic
    // parser rebuild its model from the whole document, a blank keeps the model.
    constexpr int kTyped = 5;
    const double pass = TypedPass(kit, document, driverLines, QStringLiteral("x"), kTyped);
    const double blankPass = TypedPass(kit, document, driverLines, QStringLiteral(" "), kTyped);
    // What the letter's pass spends on making the whole document's regions for the
    // semantic parser.
    std::vector<double> orders;
    size_t regionCount = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        regionCount = driver->GetOrderedRegions([](const ISynRegion *) { return true; }, false).size();
        orders.push_back(timer.nsecsElapsed() / 1e9);
    }
    const double order = Bench::Median(orders);

    std::printf("Savvo template: %.2f MB, %d lines, median of %d rounds\n", mb, lines, rounds);
    std::printf("  full parse, Savvo on: %.1f ms, %.1f MB/s\n", savvo * 1e3, mb / savvo);
    std::printf("  full parse, plain HTML (Savvo off): %.1f ms, %.1f MB/s\n", html * 1e3, mb / html);
    std::printf("  Savvo handlers' pass: %.1f ms (parse without the semantic parser %.1f ms)\n",
                (savvo - bare) * 1e3, bare * 1e3);
    std::printf("  one-character edit: %.3f ms (median of %d, largest %.3f ms): %.3f%% of the full parse "
                "(target: under 1%%)\n",
                edit * 1e3, kEdits, *std::max_element(edits.begin(), edits.end()) * 1e3, 100.0 * edit / savvo);
    std::printf("  a letter typed with its pass: %.1f ms (median of %d): %.1f%% of the full parse\n", pass * 1e3,
                kTyped, 100.0 * pass / savvo);
    std::printf("    of it, the whole document's %zu regions in order: %.1f ms\n", regionCount, order * 1e3);
    std::printf("  a blank typed with its pass (the model kept): %.1f ms (median of %d): %.2f%% of the full parse\n",
                blankPass * 1e3, kTyped, 100.0 * blankPass / savvo);
    kit->Close(document);
    fixture.Stop();
    return 0;
}
