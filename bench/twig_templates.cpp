// Editing cost in a 1 MB Twig template made here (seeded): HTML with Twig output tags,
// statements and comments on most lines, opened as a Twig document in the plug-in test
// kit. Reports the full parse (the Twig handlers, validator and pair highlight
// included) and a one-character edit's re-lex against it, in percent (target: under
// 1%), then the same edit typed with the pass it makes due.
//
// Run: build/bin/bench_twig_templates [rounds] [bytes of the template, 1000000]

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "BenchSupport.h"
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
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                       : qgetenv("QT_QPA_PLATFORM"));
    qputenv("TESSEL_BIN_DIR", QByteArray(TESSEL_BIN_DIR));
    CPluginKitApp app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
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

    const double mb = text.toUtf8().size() / 1e6;
    std::printf("Twig template: %.2f MB, %d lines, median of %d rounds\n", mb, lines, rounds);
    std::printf("  full parse: %.1f ms, %.1f MB/s\n", full * 1e3, mb / full);
    std::printf("  one-character edit: %.3f ms (median of %d): %.3f%% of the full parse (target: under 1%%)\n",
                edit * 1e3, kEdits, 100.0 * edit / full);
    std::printf("  the edit typed with its pass: %.1f ms: %.1f%% of the full parse\n", pass * 1e3,
                100.0 * pass / full);
    kit->Close(document);
    fixture.Stop();
    return 0;
}
