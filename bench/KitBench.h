#pragma once
// What the benchmarks in the plug-in test kit share: their set-up, a document's completion
// handler by name, the milliseconds of rounds of one step, and their line of the report.

#include "BenchSupport.h"

#include "Interface/IACManager.h"
#include "Interface/IParserComponent.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Bench {

// The plug-in benches run offscreen unless a platform is named, on this build's plug-ins.
inline void UseThisBuild()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    qputenv("TESSEL_BIN_DIR", QByteArray(TESSEL_BIN_DIR));
}

// The rounds the command line asks for (at least one), or fallback.
inline int RoundsArg(int argc, char **argv, int fallback)
{
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// The document's completion handler of that name; empty when it has none.
inline TE::SyntaxParser::ACHandlerPtr
CompletionHandler(const TE::SyntaxParser::GRDocumentPtr &document, const std::wstring &name)
{
    if (!document)
        return {};
    for (const auto &component : document->GetComponents(L"IACManager")) {
        if (auto *manager = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get())) {
            for (const auto &handler : manager->GetHandlers()) {
                if (handler && handler->GetName() == name)
                    return handler;
            }
        }
    }
    return {};
}

// The milliseconds each of rounds runs of step took.
template<class Step> std::vector<double> Milliseconds(int rounds, Step step)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return times;
}

// "  what (n items): median m ms, largest l ms".
inline void ReportItems(const char *what, const std::vector<double> &times, int items)
{
    std::printf("  %s (%d items): median %.2f ms, largest %.2f ms\n",
                what,
                items,
                Median(times),
                times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()));
}

} // namespace Bench
