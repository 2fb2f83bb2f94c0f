// Savvo completion speed: in a 1 MB template (bench/SavvoTemplate.h) of a project whose
// PHP code hands 5,000 names to the engine, the completion list the document's
// completion manager collects right after "{$" is typed (the Savvo handler, the layer's
// own items, duplicates dropped), in the plug-in test kit with the Savvo plug-in.
// Target: under 50 ms (median). Also told: the Savvo handler's part alone, and the same
// list in a one-line template (what the template's size costs).
//
// Run: build/bin/bench_savvo_completion [rounds, 21] [assigned names, 5000]

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "BenchSupport.h"
#include "KitBench.h"
#include "SavvoTemplate.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using TE::Base::CTextPoint;

int main(int argc, char **argv)
{
    Bench::UseThisBuild();
    CPluginKitApp app(argc, argv);
    const int rounds = Bench::RoundsArg(argc, argv, 21);
    const int names = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5000;

    CFrameworkPluginFixture fixture;
    if (!fixture.Start({QStringLiteral("libSavvo.so"), L"Savvo Plugin", L"Savov", {}, QString()})) {
        std::fprintf(stderr, "%s\n", qPrintable(fixture.Error()));
        return 1;
    }
    CPluginTestKit *kit = fixture.Kit();
    fixture.Handler(0)->Activate(true);

    // The PHP side: one file assigning every name, one object among them.
    QString php = QStringLiteral("<?php\nclass Cart\n{\n    public $total;\n}\n$savvo = new Savvo();\n$cart = new Cart();\n");
    for (int i = 0; i < names; ++i)
        php += QStringLiteral("$savvo->assign('name%1', $cart);\n").arg(i);
    const QString folder = fixture.Folder({QStringLiteral("index.php=") + php});
    if (!kit->OpenProject(folder)) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }

    const QString text = Bench::MakeSavvoTemplate(1000000);
    CTesselDoc *document = kit->Open(QStringLiteral("big.tpl"), text);
    if (!document || !kit->Parsed(document)) {
        std::fprintf(stderr, "the template did not open\n");
        return 1;
    }
    kit->RunPendingPass(document);
    // "{$" typed in the middle of the template.
    const int line = int(text.count(QLatin1Char('\n')) / 2);
    kit->Type(document, CTextPoint(0, line), QStringLiteral("{$"));
    kit->RunPendingPass(document);
    const CTextPoint caret(2, line);

    // The store filled by the project's parse: every name offered.
    QElapsedTimer waited;
    waited.start();
    int offered = 0;
    while ((offered = int(kit->Completion(document, caret, L"$").size())) < names && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (offered < names) {
        std::fprintf(stderr, "only %d of %d names offered\n", offered, names);
        return 1;
    }

    const std::vector<double> times
        = Bench::Milliseconds(rounds, [&] { offered = int(kit->Completion(document, caret, L"$").size()); });
    // The Savvo handler's part alone.
    const TE::SyntaxParser::ACHandlerPtr savvo
        = Bench::CompletionHandler(kit->Parsed(document), L"CSavvoSemanticACHandler");
    const std::vector<double> own = Bench::Milliseconds(savvo ? rounds : 0, [&] {
        TE::SyntaxParser::ACItems items;
        savvo->GetItems(items, caret.x, caret.y);
    });
    // The HTML tag names after "<" typed in the same template's middle: the place in the
    // HTML around Savvo tags is read near the caret.
    kit->Type(document, CTextPoint(0, line + 2), QStringLiteral("<"));
    kit->RunPendingPass(document);
    int tags = 0;
    const std::vector<double> tagTimes = Bench::Milliseconds(
        rounds, [&] { tags = int(kit->Completion(document, CTextPoint(1, line + 2), L"<").size()); });
    // The same list in a one-line template: what the template's size costs.
    CTesselDoc *small = kit->Open(QStringLiteral("small.tpl"), QStringLiteral("<p>{$</p>\n"));
    std::vector<double> smallTimes;
    for (int i = 0; small && kit->Parsed(small) && i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        kit->Completion(small, CTextPoint(5, 0), L"$");
        smallTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("Savvo completion after \"{$\": %.2f MB template, %d assigned names, %d items listed\n",
                text.toUtf8().size() / 1e6, names, offered);
    std::printf("  median %.2f ms of %d rounds (largest %.2f ms; target: under 50 ms)\n", Bench::Median(times),
                rounds, *std::max_element(times.begin(), times.end()));
    std::printf("  of which the Savvo handler's items: median %.2f ms\n", Bench::Median(own));
    std::printf("  the same list in a one-line template: median %.2f ms\n", Bench::Median(smallTimes));
    std::printf("  the HTML tag names after \"<\" in the large template (%d items): median %.2f ms\n", tags,
                Bench::Median(tagTimes));
    if (small)
        kit->Close(small);
    kit->Close(document);
    fixture.Stop();
    return 0;
}
