// Morwen facade completion speed: in a 1 MB PHP file of a Morwen project (vendor/morwen,
// a facade Cache, a provider binding 'cache' to CacheManager), the completion list the
// document's completion manager collects right after "Cache::" is typed in the middle
// of the file (the Morwen handler, the layer's own items), in the plug-in test kit with
// the Morwen plug-in. Target: under 50 ms (median). Also told: the Morwen handler's
// part alone.
//
// Run: build/bin/bench_morwen_facades [rounds, 21]

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "BenchSupport.h"
#include "KitBench.h"

#include "Interface/ISymbolStore.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using TE::Base::CTextPoint;

int main(int argc, char **argv)
{
    Bench::UseThisBuild();
    CPluginKitApp app(argc, argv);
    const int rounds = Bench::RoundsArg(argc, argv, 21);

    CFrameworkPluginFixture fixture;
    if (!fixture.Start({QStringLiteral("libMorwen.so"), L"Morwen", L"Morwen", {L"Morwen"}, QString()})) {
        std::fprintf(stderr, "%s\n", qPrintable(fixture.Error()));
        return 1;
    }
    CPluginTestKit *kit = fixture.Kit();
    const QString folder = fixture.Folder(
        {QStringLiteral("vendor/morwen/"),
         QStringLiteral("app/Cache.php=<?php\nclass Cache extends Facade\n{\n"
                        "    protected static function getFacadeAccessor() { return 'cache'; }\n}\n"),
         QStringLiteral("app/CacheServiceProvider.php=<?php\nclass CacheServiceProvider\n{\n"
                        "    public function register() { $this->app->singleton('cache', CacheManager::class); }\n}\n"),
         QStringLiteral("app/CacheManager.php=<?php\nclass CacheManager\n{\n"
                        "    public function remember($key) {}\n    public function forgetAll() {}\n}\n")});
    if (!kit->OpenProjectParsed(folder)) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }

    // About 1 MB of classes and calls.
    QString text = QStringLiteral("<?php\n");
    for (int i = 0; text.size() < 1000000; ++i)
        text += QStringLiteral("class Item%1\n{\n    public function run%1($a)\n    {\n        return strlen($a) + %1;\n"
                               "    }\n}\n")
                    .arg(i);
    CTesselDoc *document = kit->Open(QStringLiteral("big.php"), text);
    if (!document || !kit->Parsed(document)) {
        std::fprintf(stderr, "the file did not open\n");
        return 1;
    }
    kit->RunPendingPass(document);
    const int line = int(text.count(QLatin1Char('\n')) / 2);
    kit->Type(document, CTextPoint(0, line), QStringLiteral("Cache::"));
    kit->RunPendingPass(document);
    const CTextPoint caret(7, line);

    int offered = 0;
    bool members = false;
    const std::vector<double> times = Bench::Milliseconds(rounds, [&] {
        const QStringList items = kit->CompletionTexts(document, caret, L":");
        offered = items.size();
        members = items.contains(QStringLiteral("remember"));
    });
    if (!members) {
        std::fprintf(stderr, "CacheManager's members were not listed\n");
        return 1;
    }
    // The Morwen handler's part alone, and the members the layer gives for the bound
    // class, which the handler asks for.
    const TE::SyntaxParser::ACHandlerPtr morwen
        = Bench::CompletionHandler(kit->Parsed(document), L"CMorwenACHandler");
    const std::vector<double> own = Bench::Milliseconds(morwen ? rounds : 0, [&] {
        TE::SyntaxParser::ACItems items;
        morwen->GetItems(items, caret.x, caret.y);
    });
    TE::SyntaxParser::IClassMemberProvider *provider = kit->Parser()->GetProjectCache()->GetSymbolIndex();
    const std::vector<double> index = Bench::Milliseconds(provider ? rounds : 0, [&] {
        TE::SyntaxParser::ACItems items;
        provider->AddClassMembers(items, L"CacheManager", 1);
    });
    std::printf("Morwen completion after \"Cache::\": %.2f MB PHP file, %d items listed\n",
                text.toUtf8().size() / 1e6, offered);
    std::printf("  median %.2f ms of %d rounds (largest %.2f ms; target: under 50 ms)\n", Bench::Median(times),
                rounds, *std::max_element(times.begin(), times.end()));
    std::printf("  of which the Morwen handler's items: median %.2f ms\n", Bench::Median(own));
    std::printf("  of which the layer's members of CacheManager: median %.2f ms\n", Bench::Median(index));
    kit->Close(document);
    fixture.Stop();
    return 0;
}
