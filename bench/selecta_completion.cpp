// Selecta completion speed in the plug-in test kit with the Selecta plug-in: in a 1 MB
// JavaScript file, the list the document's completion manager collects right after
// "$('#x')." is typed in its middle (Selecta's handlers, the layer's own items,
// duplicates dropped); in a 1 MB HTML page, the list after a blank typed in a start tag
// in its middle. Target: under 50 ms (median) each. Also told: Selecta's handler's part
// alone.
//
// Run: build/bin/bench_selecta_completion [rounds, 21]

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "BenchSupport.h"
#include "KitBench.h"

#include <algorithm>
#include <cstdio>

using TE::Base::CTextPoint;

namespace {

// About size bytes of script: functions using the library, one after the other.
QString MakeScript(int size)
{
    QString text;
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral(
                    "function show%1(items) {\n"
                    "    var list = $('#list%1').find('li').addClass('shown');\n"
                    "    $.each(items, function (k, v) { list.append('<li>' + v + '</li>'); });\n"
                    "    return Selecta(list).fadeIn(200);\n"
                    "}\n\n")
                    .arg(i);
    return text;
}

// About size bytes of a Mobile page: pages of headers, lists and links.
QString MakePage(int size)
{
    QString text = QStringLiteral("<!DOCTYPE html>\n<html>\n<body>\n");
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("<div data-role=\"page\" id=\"p%1\">\n"
                               "  <div data-role=\"header\"><h1>Page %1</h1></div>\n"
                               "  <ul data-role=\"listview\"><li><a href=\"#p%1\" "
                               "data-transition=\"slide\">%1</a></li></ul>\n"
                               "</div>\n")
                    .arg(i);
    return text + QStringLiteral("</body>\n</html>\n");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                 : qgetenv("QT_QPA_PLATFORM"));
    qputenv("TESSEL_BIN_DIR", QByteArray(TESSEL_BIN_DIR));
    CPluginKitApp app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    CFrameworkPluginFixture fixture;
    if (!fixture.Start(
            {QStringLiteral("libSelecta.so"), L"Selecta Plugin", L"Selecta", {}, QString()})) {
        std::fprintf(stderr, "%s\n", qPrintable(fixture.Error()));
        return 1;
    }
    CPluginTestKit *kit = fixture.Kit();

    const QString script = MakeScript(1000000);
    CTesselDoc *js = kit->Open(QStringLiteral("big.js"), script);
    if (!js || !kit->Parsed(js)) {
        std::fprintf(stderr, "the script did not open\n");
        return 1;
    }
    kit->RunPendingPass(js);
    const int jsLine = int(script.count(QLatin1Char('\n')) / 2);
    kit->Type(js, CTextPoint(0, jsLine), QStringLiteral("$('#x')."));
    kit->RunPendingPass(js);
    const CTextPoint jsCaret(8, jsLine);
    int listed = 0;
    const std::vector<double> jsTimes = Bench::Milliseconds(
        rounds, [&] { listed = int(kit->Completion(js, jsCaret, L".").size()); });
    const TE::SyntaxParser::ACHandlerPtr handler
        = Bench::CompletionHandler(kit->Parsed(js), L"CJQACHandler");
    int own = 0;
    const std::vector<double> ownTimes = Bench::Milliseconds(handler ? rounds : 0, [&] {
        TE::SyntaxParser::ACItems items;
        if (handler->FillItems(jsCaret.x, jsCaret.y))
            handler->GetItems(items, jsCaret.x, jsCaret.y);
        own = int(items.size());
    });

    const QString page = MakePage(1000000);
    CTesselDoc *html = kit->Open(QStringLiteral("big.html"), page);
    if (!html || !kit->Parsed(html)) {
        std::fprintf(stderr, "the page did not open\n");
        return 1;
    }
    kit->RunPendingPass(html);
    // The middle page's first tag: a blank typed after <div data-role="page".
    int htmlLine = int(page.count(QLatin1Char('\n')) / 2);
    while (!page.section(QLatin1Char('\n'), htmlLine, htmlLine)
                .startsWith(QLatin1String("<div data-role=\"page\"")))
        ++htmlLine;
    const CTextPoint htmlCaret(int(QStringLiteral("<div data-role=\"page\" ").size()), htmlLine);
    kit->Type(html, CTextPoint(htmlCaret.x - 1, htmlLine), QStringLiteral(" "));
    kit->RunPendingPass(html);
    int attributes = 0;
    const std::vector<double> htmlTimes = Bench::Milliseconds(
        rounds, [&] { attributes = int(kit->Completion(html, htmlCaret, L" ").size()); });
    const TE::SyntaxParser::ACHandlerPtr mobile
        = Bench::CompletionHandler(kit->Parsed(html), L"CJQMHtmlACHandler");
    int mobileOwn = 0;
    const std::vector<double> mobileTimes = Bench::Milliseconds(mobile ? rounds : 0, [&] {
        TE::SyntaxParser::ACItems items;
        if (mobile->FillItems(htmlCaret.x, htmlCaret.y))
            mobile->GetItems(items, htmlCaret.x, htmlCaret.y);
        mobileOwn = int(items.size());
    });

    std::printf("Selecta completion, %d rounds (target: under 50 ms median)\n", rounds);
    std::printf(" %.2f MB script, after \"$('#x').\" in its middle:\n",
                script.toUtf8().size() / 1e6);
    Bench::ReportItems("the whole list", jsTimes, listed);
    Bench::ReportItems("Selecta's handler alone", ownTimes, own);
    std::printf(" %.2f MB HTML page, after a blank in a start tag in its middle:\n",
                page.toUtf8().size() / 1e6);
    Bench::ReportItems("the whole list", htmlTimes, attributes);
    Bench::ReportItems("Selecta's Mobile handler alone", mobileTimes, mobileOwn);
    kit->Close(html);
    kit->Close(js);
    fixture.Stop();
    return 0;
}
