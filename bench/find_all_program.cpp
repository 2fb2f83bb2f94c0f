// Find All of "function" over the Debian package mediawiki in the real program, until the
// "Search Result" bar shows the last line and has nothing more to add, against the search
// engine alone (tessel-find, its output thrown away) over the same folder with the same
// options, in the same run. Target: the program within 3x the engine.
//
// Run: ninja -C build bench_find_all_program && build/bin/bench_find_all_program [--rounds N] [tree]
// The folder defaults to <build>/mediawiki-tree and is fetched when missing
// (scripts/fetch-php-corpus.sh). Each round runs the program once in a fresh user (the
// median of the rounds is the figure) and tessel-find three times (the fastest counts). It
// prints the hits, the program's peak resident memory and how many times a 1 ms timer
// came round in the program while the lines arrived.
//
// Figures (Debian 12, mediawiki 1:1.39.17 package, 93,364 hits; 32 processors shared
// with other builds, load average about 20):
//   before: 70 s until idle, 515-646 MB (one event and one edit of the bar per line)
//   batches of 256 lines, plain-text view: 2.6 s until idle, 3.2x-3.7x the engine
//   now:    batches of 1,024 lines: 1.8-2.7 s until idle against 1.0-1.4 s for the engine
//           (1.8x-2.0x after a first round that reads the files), 380 MB peak; the timer
//           came round about every 55 ms while the lines arrived

#include "App/tests/AppSandbox.h"
#include "App/tests/ProbeRun.h"
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool EnsureTree(const QString &folder)
{
    return Bench::FetchCorpus(folder, QStringLiteral("mediawiki"));
}


// The engine alone: wall milliseconds of one tessel-find run, and its summary line.
double EngineMs(const QString &tool, const QStringList &args, QByteArray &summary)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(tool, args);
    process.waitForFinished(-1);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // The summary once more, kept this time (not timed).
    QProcess again;
    again.start(tool, args);
    again.waitForFinished(-1);
    for (const QByteArray &line : again.readAllStandardOutput().split('\n')) {
        if (line.startsWith("Total found: "))
            summary = line;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    QString tree = QStringLiteral(TESSEL_TREE_DIR);
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--rounds") && i + 1 < arguments.size())
            rounds = std::max(1, arguments[++i].toInt());
        else
            tree = arguments[i];
    }
    if (!qEnvironmentVariableIsSet("TESSEL_BIN_DIR"))
        qputenv("TESSEL_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    if (!qEnvironmentVariableIsSet("TESSEL_RUN_LIMIT_S"))
        qputenv("TESSEL_RUN_LIMIT_S", "3600");
    if (!EnsureTree(tree)) {
        std::printf("no tree in %s\n", qPrintable(tree));
        return 1;
    }
    const QString folder = tree + QStringLiteral("/usr/share/mediawiki");
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/tessel-find");
    const QString find = QStringLiteral("function");
    const int flags = 0x20; // subfolders; no case, as the dialog starts
    const QJsonObject step{{QStringLiteral("op"), QStringLiteral("findAllLive")},
                           {QStringLiteral("find"), find},
                           {QStringLiteral("flags"), flags},
                           {QStringLiteral("scope"), 3},
                           {QStringLiteral("lookIn"), folder},
                           {QStringLiteral("masks"), QString()}};
    const QStringList engineArgs{QStringLiteral("--find"), find, QStringLiteral("--subfolders"),
                                 QStringLiteral("--folder"), folder};

    std::vector<double> programMs, engineMs, ratios, peaks;
    int hits = 0;
    int ticks = 0;
    QByteArray summary;
    for (int round = 0; round < rounds; ++round) {
        AppSandbox box;
        const SRun run = runSteps(box, QJsonArray{step});
        if (!run.ok || run.results.isEmpty()) {
            std::printf("the program run failed:\n%s\n", run.stderrText.constData());
            return 1;
        }
        const QJsonObject found = run.results.at(0).toObject();
        const double program = found.value(QStringLiteral("elapsedMs")).toDouble();
        double engine = 1e18;
        for (int i = 0; i < 3; ++i)
            engine = std::min(engine, EngineMs(tool, engineArgs, summary));
        programMs.push_back(program);
        engineMs.push_back(engine);
        ratios.push_back(program / engine);
        peaks.push_back(found.value(QStringLiteral("peakKb")).toDouble() / 1024);
        hits = found.value(QStringLiteral("lineCount")).toInt() - 2;
        ticks = found.value(QStringLiteral("ticks")).toInt();
        const QJsonArray last = found.value(QStringLiteral("last")).toArray();
        std::printf("round %d: program %.0f ms until idle (%d lines, last \"%s\"), engine %.0f ms, %.2fx, "
                    "peak %.0f MB, timer %d times round\n",
                    round + 1, program, hits + 2, qPrintable(last.last().toString()), engine, program / engine,
                    peaks.back(), ticks);
    }
    std::printf("engine summary: %s\n", summary.constData());
    std::printf("median: program %.0f ms, engine %.0f ms, ratio %.2fx (target 3x), program peak %.0f MB\n",
                Bench::Median(programMs), Bench::Median(engineMs), Bench::Median(ratios), Bench::Median(peaks));
    return 0;
}
