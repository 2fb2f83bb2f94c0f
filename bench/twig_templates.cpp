// Editing cost in a 1 MB Twig template made here (seeded): HTML with Twig output tags,
// statements and comments on most lines, opened as a Twig document in the plug-in test
// kit. Reports the full parse (the Twig handlers, validator and pair highlight
// included) and a one-character edit's re-lex against it, in percent (target: under
// 1%), then the same edit typed with the pass it makes due, and the completion list
// after typing "|" behind a name in an output tag (target: under 50 ms).
//
// Run: build/bin/bench_twig_templates [rounds] [bytes of the template, 1000000]

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "KitBench.h"
#include "Outside/Parser/ParseDriver.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

QString TwigTemplate(int bytes)
{
    std::mt19937 random(93);
    const QStringList code = {
        QStringLiteral("{{ user.name|upper }}"),
        QStringLiteral("{% if a > 5 %}<b>big</b>{% else %}small{% endif %}"),
        QStringLiteral("{% for row in rows %}<i>{{ row.title|e('html') }}</i>{% endfor %}"),
        QStringLiteral("{% set total = price * count %}"),
        QStringLiteral("{{ include('header.twig', {title: \"Home\"}) }}"),
        QStringLiteral("{{ list[k].m(x, 'a')|default('none') }}"),
        QStringLiteral("{# a comment #}"),
    };
    QString text = QStringLiteral("<html>\n<body>\n");
    for (int line = 1; text.size() < bytes; ++line) {
        text += QStringLiteral("<p id=\"p%1\">").arg(line);
        text += random() % 10 < 8 ? code.at(int(random() % unsigned(code.size()))) : QStringLiteral("plain words");
        text += QStringLiteral("</p>\n");
    }
    return text + QStringLiteral("</body>\n</html>\n");
}

} // namespace

int main(int argc, char **argv)
{
    Bench::UseThisBuild();
    CPluginKitApp app(argc, argv);
    const int rounds = Bench::RoundsArg(argc, argv, 5);
    const int bytes = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 1000000;
    const QString text = TwigTemplate(bytes);

    CFrameworkPluginFixture fixture;
    if (!fixture.Start({QStringLiteral("libTwig.so"), L"Twig Plugin", L"Twig", {}, QString()})) {
        std::fprintf(stderr, "%s\n", qPrintable(fixture.Error()));
        return 1;
    }
    CPluginTestKit *kit = fixture.Kit();
    CTesselDoc *document = kit->Open(QStringLiteral("big.twig"), text);
    const GRDocumentPtr parsed = document ? kit->Parsed(document) : GRDocumentPtr();
    auto *driver = parsed ? dynamic_cast<CParseDriver *>(parsed->GetParser().get()) : nullptr;
    if (!driver || parsed->GetComponents(L"CTwigSemanticParser").empty()) {
        std::fprintf(stderr, "the template did not become a Twig document\n");
        return 1;
    }
    std::vector<double> fulls;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        parsed->Refresh(true);
        fulls.push_back(timer.nsecsElapsed() / 1e9);
    }
    const double full = Bench::Median(fulls);

    constexpr int kEdits = 41;
    const std::vector<double> edits = Bench::OneCharacterEdits<CTextPoint>(*driver, kEdits);
    const double edit = Bench::Median(edits);

    std::vector<double> typed;
    const int lines = driver->GetLinesCount();
    for (int k = 1; k <= 5; ++k) {
        const CTextPoint at(0, lines * k / 6);
        QElapsedTimer timer;
        timer.start();
        kit->Replace(document, at, at, QStringLiteral("x"));
        kit->RunPendingPass(document);
        typed.push_back(timer.nsecsElapsed() / 1e9);
        kit->Replace(document, at, CTextPoint(1, at.y), QString());
        kit->RunPendingPass(document);
    }
    const double pass = Bench::Median(typed);

    // "|" typed after "{{ user.name" in lines spread over the template, the list
    // collected as the typed character asks for it (before the typing pause's pass).
    std::vector<double> lists;
    std::vector<double> handlers;
    std::size_t filters = 0;
    for (int k = 1; k <= 9; ++k) {
        int line = lines * k / 10;
        int column = -1;
        for (; line < lines && column < 0; ++line)
            column = kit->Text(document).section(QLatin1Char('\n'), line, line).indexOf(QStringLiteral("{{ user.name|"));
        if (column < 0)
            continue;
        const CTextPoint at(column + 12, line - 1);
        kit->Replace(document, at, at, QStringLiteral("|"));
        QElapsedTimer timer;
        timer.start();
        const ACItems items = kit->Completion(document, CTextPoint(at.x + 1, at.y), L"|");
        lists.push_back(timer.nsecsElapsed() / 1e9);
        filters = items.size();
        // The Twig handler's own part of it.
        for (const auto &component : parsed->GetComponents(L"IACManager")) {
            auto *manager = dynamic_cast<IACManager *>(component.get());
            for (const ACHandlerPtr &handler : manager ? manager->GetHandlers() : std::vector<ACHandlerPtr>()) {
                if (handler->GetName() != L"CTwigSemanticACHandler")
                    continue;
                ACItems own;
                timer.restart();
                if (handler->FillItems(at.x + 1, at.y))
                    handler->GetItems(own, at.x + 1, at.y);
                handlers.push_back(timer.nsecsElapsed() / 1e9);
            }
        }
        kit->Replace(document, at, CTextPoint(at.x + 1, at.y), QString());
        kit->RunPendingPass(document);
    }
    const double list = lists.empty() ? 0 : Bench::Median(lists);
    const double own = handlers.empty() ? 0 : Bench::Median(handlers);

    const double mb = text.toUtf8().size() / 1e6;
    std::printf("Twig template: %.2f MB, %d lines, median of %d rounds\n", mb, lines, rounds);
    std::printf("  full parse: %.1f ms, %.1f MB/s\n", full * 1e3, mb / full);
    std::printf("  one-character edit: %.3f ms (median of %d): %.3f%% of the full parse (target: under 1%%)\n",
                edit * 1e3, kEdits, 100.0 * edit / full);
    std::printf("  the edit typed with its pass: %.1f ms: %.1f%% of the full parse\n", pass * 1e3,
                100.0 * pass / full);
    std::printf("  the list after typing \"|\": %.1f ms (median of %d, %zu items; target: under 50 ms)\n",
                list * 1e3, int(lists.size()), filters);
    std::printf("    of which the Twig handler: %.3f ms\n", own * 1e3);
    kit->Close(document);
    fixture.Stop();
    return 0;
}
