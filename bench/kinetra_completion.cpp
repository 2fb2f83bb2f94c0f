// Kinetra completion speed in the plug-in test kit with the Kinetra plug-in switched on and
// the data it ships: in a 1 MB JavaScript file of a React project, the list the document's
// completion manager collects right after "React." is typed in its middle, and after "c."
// for a variable declared there as new React.Component() (Kinetra's handler, the layer's
// own items, duplicates dropped). Target: under 50 ms (median) each. Also told: Kinetra's
// handler's part alone.
//
// Run: build/bin/bench_kinetra_completion [rounds, 21]

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "BenchSupport.h"
#include "KitBench.h"

#include <algorithm>
#include <cstdio>

using TE::Base::CTextPoint;

namespace {

// About size bytes of a React project's script: components one after the other.
QString MakeScript(int size)
{
    QString text = QStringLiteral("import React from 'react';\n\n");
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral(
                    "class Panel%1 extends React.Component {\n"
                    "    constructor(props) {\n"
                    "        super(props);\n"
                    "        this.state = { open: false, items: props.items || [] };\n"
                    "    }\n"
                    "    render() {\n"
                    "        const [count, setCount] = React.useState(%1);\n"
                    "        return React.createElement('div', { className: 'panel' },\n"
                    "            this.state.items.map((item) => React.createElement('p', null, "
                    "item)));\n"
                    "    }\n"
                    "}\n\n")
                    .arg(i);
    return text;
}

// The list and the handler's part at the caret, typed with the character.
void Measure(
    CPluginTestKit *kit, CTesselDoc *js, const CTextPoint &caret, int rounds, const char *what)
{
    int listed = 0;
    const std::vector<double> times = Bench::Milliseconds(
        rounds, [&] { listed = int(kit->Completion(js, caret, L".").size()); });
    const TE::SyntaxParser::ACHandlerPtr handler
        = Bench::CompletionHandler(kit->Parsed(js), L"CRJSACHandler");
    int own = 0;
    const std::vector<double> ownTimes = Bench::Milliseconds(handler ? rounds : 0, [&] {
        TE::SyntaxParser::ACItems items;
        if (handler->FillItems(caret.x, caret.y))
            handler->GetItems(items, caret.x, caret.y);
        own = int(items.size());
    });
    std::printf(" after \"%s\":\n", what);
    Bench::ReportItems("the whole list", times, listed);
    Bench::ReportItems("Kinetra's handler alone", ownTimes, own);
}

} // namespace

int main(int argc, char **argv)
{
    Bench::UseThisBuild();
    CPluginKitApp app(argc, argv);
    const int rounds = Bench::RoundsArg(argc, argv, 21);

    CFrameworkPluginFixture fixture;
    if (!fixture.Start(
            {QStringLiteral("libKinetra.so"), L"Kinetra Plugin", L"Kinetra", {}, QString()})) {
        std::fprintf(stderr, "%s\n", qPrintable(fixture.Error()));
        return 1;
    }
    CPluginTestKit *kit = fixture.Kit();
    TE::SDK::IPlugin *plugin = kit->App()->GetPlugin(L"Kinetra Plugin");
    if (!plugin || plugin->GetActivateHandlers().empty()) {
        std::fprintf(stderr, "no Kinetra plug-in\n");
        return 1;
    }
    if (!plugin->GetActivateHandlers().front()->IsActive())
        plugin->GetActivateHandlers().front()->Activate(true);

    // In the middle, between two components: a variable, then the two dots.
    QString script = MakeScript(1000000);
    int at = script.indexOf(QLatin1String("\nclass "), script.size() / 2) + 1;
    const int line = int(script.left(at).count(QLatin1Char('\n')));
    script.insert(at, QStringLiteral("var c = new React.Component();\nReact.\nc.\n"));
    CTesselDoc *js = kit->Open(QStringLiteral("big.js"), script);
    if (!js || !kit->Parsed(js)) {
        std::fprintf(stderr, "the script did not open\n");
        return 1;
    }
    kit->RunPendingPass(js);
    std::printf("Kinetra completion, %d rounds (target: under 50 ms median)\n", rounds);
    std::printf(" %.2f MB script of a React project, in its middle:\n",
                script.toUtf8().size() / 1e6);
    Measure(kit, js, CTextPoint(6, line + 1), rounds, "React.");
    Measure(kit, js, CTextPoint(2, line + 2), rounds, "c.");
    kit->Close(js);
    fixture.Stop();
    return 0;
}
