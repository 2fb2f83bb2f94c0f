// Selecta completion speed in the plug-in test kit with the Selecta plug-in: in a 1 MB
// JavaScript file, the list the document's completion manager collects right after
// "$('#x')." is typed in its middle (Selecta's handlers, the layer's own items,
// duplicates dropped); in a 1 MB HTML page, the list after a blank typed in a start tag
// in its middle. Each round types the character again (the one before is taken back
// untimed), runs the pass the typing made due, then asks for the list, as a user who
// types and waits does: the pass, the list and both together are told. Target: under
// 50 ms (median) together. Also told: Selecta's handler's part alone, in the same pass.
//
// Run: build/bin/bench_selecta_completion [rounds, 21]

#include "App/tests/kit/FrameworkPluginFixture.h"
#include "Outside/Parser/GRDocument.h"

#include "BenchSupport.h"
#include "KitBench.h"

#include <QElapsedTimer>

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

struct STyped
{
    std::vector<double> pass;
    std::vector<double> list;
    std::vector<double> together;
    int items = 0;
};

// rounds of: typed put at at (what a previous round put there taken out first, untimed),
// the pending pass, then the list at caret.
STyped TypeAndAsk(CPluginTestKit *kit,
                  CTesselDoc *document,
                  const CTextPoint &at,
                  const QString &typed,
                  const CTextPoint &caret,
                  const wchar_t *key,
                  int rounds)
{
    STyped out;
    for (int i = 0; i < rounds; ++i) {
        kit->Replace(document, at, CTextPoint(at.x + typed.size(), at.y), QString());
        kit->RunPendingPass(document);
        QElapsedTimer timer;
        timer.start();
        kit->Type(document, at, typed);
        kit->RunPendingPass(document);
        const double pass = timer.nsecsElapsed() / 1e6;
        out.items = int(kit->Completion(document, caret, key).size());
        const double together = timer.nsecsElapsed() / 1e6;
        out.pass.push_back(pass);
        out.list.push_back(together - pass);
        out.together.push_back(together);
    }
    return out;
}

void Report(const STyped &typed)
{
    Bench::ReportItems("the pass of the typing", typed.pass, typed.items);
    Bench::ReportItems("the list after it", typed.list, typed.items);
    Bench::ReportItems("both: the wait for the list", typed.together, typed.items);
}

} // namespace

int main(int argc, char **argv)
{
    Bench::UseThisBuild();
    CPluginKitApp app(argc, argv);
    const int rounds = Bench::RoundsArg(argc, argv, 21);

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
    const STyped jsTimes
        = TypeAndAsk(kit, js, CTextPoint(7, jsLine), QStringLiteral("."), jsCaret, L".", rounds);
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
    // The page is painted a slice at a time after it opens, as the program's event loop
    // goes on: typing comes after.
    const auto grDocument
        = boost::dynamic_pointer_cast<TE::SyntaxParser::CGRDocument>(kit->Parsed(html));
    while (grDocument && grDocument->GetUnpaintedLines() > 0)
        QCoreApplication::processEvents();
    // The middle page's first tag: a blank typed after <div data-role="page".
    int htmlLine = int(page.count(QLatin1Char('\n')) / 2);
    while (!page.section(QLatin1Char('\n'), htmlLine, htmlLine)
                .startsWith(QLatin1String("<div data-role=\"page\"")))
        ++htmlLine;
    const CTextPoint htmlCaret(int(QStringLiteral("<div data-role=\"page\" ").size()), htmlLine);
    kit->Type(html, CTextPoint(htmlCaret.x - 1, htmlLine), QStringLiteral(" "));
    kit->RunPendingPass(html);
    const STyped htmlTimes = TypeAndAsk(kit,
                                        html,
                                        CTextPoint(htmlCaret.x - 1, htmlLine),
                                        QStringLiteral(" "),
                                        htmlCaret,
                                        L" ",
                                        rounds);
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
    Report(jsTimes);
    Bench::ReportItems("Selecta's handler alone", ownTimes, own);
    std::printf(" %.2f MB HTML page, after a blank in a start tag in its middle:\n",
                page.toUtf8().size() / 1e6);
    Report(htmlTimes);
    Bench::ReportItems("Selecta's Mobile handler alone", mobileTimes, mobileOwn);
    kit->Close(html);
    kit->Close(js);
    fixture.Stop();
    return 0;
}
