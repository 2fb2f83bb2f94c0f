// The project check over a real code base (the Debian package wordpress, unpacked by
// scripts/fetch-php-corpus.sh) in the real program, against a shell loop that runs the
// same interpreter with "-l" once per file over the same files, in the same run.
// Targets: the check takes at most 1.3x the loop; reopening the project after one file
// changed lints that one file only.
//
// Run: ninja -C build bench_project_check && build/bin/bench_project_check [--rounds N] [tree folder]
// The folder defaults to <build>/wordpress-tree and is fetched when missing. The
// interpreter is php on PATH, behind a wrapper that logs each file it is given; the loop
// runs the same wrapper. Each round runs a full check in a fresh project, then the loop
// over the files the check linted; the median of the rounds is the figure. Besides wall
// time it gives processor time (user + system of the program and the interpreters it
// ran, and of the loop's processes), which a machine busy with other work changes less.
// The program runs get TESSEL_RUN_LIMIT_S (default 3600) as their time limit.
//
// Figures (Debian 12, php 8.2, wordpress 6.1 package: 2521 files, 936 linted; 32
// processors shared with other builds, load average about 40):
//   before: 1.51x wall (the check 151 s, the loop 100 s); a fork of the large program
//           for each interpreter cost about 14 ms of processor time per file
//   now:    1.17x wall, 1.13x processor (94 s against 80 s; 86 s against 76 s)
//           3 rounds at load average 52 (a 12-job build beside it): processor 1.04x,
//           1.15x, 0.98x (median 1.08x); wall 0.73x, 1.16x, 0.65x, as the loop's wall
//           time swung between 145 s and 212 s
//   reopen after one changed file: 1 file linted, the check took 82 ms (4 s under load)

#include "App/tests/AppSandbox.h"
#include "App/tests/ProbeRun.h"
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

namespace {

bool EnsureTree(const QString &folder)
{
    return Bench::FetchCorpus(folder, QStringLiteral("wordpress"));
}

QStringList Lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

double ChildrenCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}


void WriteProject(const QString &project)
{
    // A fresh project file: no errors cache and no record of a last close.
    QFile file(project);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"bench\">\n"
               "<settings><PM_URL><![CDATA[http://localhost/]]></PM_URL></settings>\n</project>\n");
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
    // The program comes from the folder the bench was built into, as for the tests.
    if (!qEnvironmentVariableIsSet("TESSEL_BIN_DIR"))
        qputenv("TESSEL_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    if (!qEnvironmentVariableIsSet("TESSEL_RUN_LIMIT_S"))
        qputenv("TESSEL_RUN_LIMIT_S", "3600");
    if (!EnsureTree(tree)) {
        std::printf("no tree in %s\n", qPrintable(tree));
        return 1;
    }
    const QString site = tree + QStringLiteral("/usr/share/wordpress");
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    if (!QFileInfo(site).isDir() || php.isEmpty()) {
        std::printf("needs %s and php on PATH\n", qPrintable(site));
        return 1;
    }
    QTemporaryDir work;
    const QString log = work.filePath(QStringLiteral("lint.log"));
    const QString wrapper = work.filePath(QStringLiteral("php-logged"));
    {
        QFile file(wrapper);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("#!/bin/sh\necho \"$2\" >> '%1'\nexec '%2' \"$@\"\n").arg(log, php).toUtf8());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString project = site + QStringLiteral("/bench.tepprj");
    // The file changed between the two openings: the smallest PHP file of the tree root.
    QString changed;
    for (const QFileInfo &info : QDir(site).entryInfoList({QStringLiteral("*.php")}, QDir::Files, QDir::Size | QDir::Reversed)) {
        changed = info.filePath();
        break;
    }
    QFile original(changed);
    original.open(QIODevice::ReadOnly);
    const QByteArray bytes = original.readAll();
    original.close();

    AppSandbox box;
    if (!box.isValid()) {
        std::printf("could not copy the program from %s\n", qgetenv("TESSEL_BIN_DIR").constData());
        return 1;
    }
    {
        QDir().mkpath(QFileInfo(box.configFile()).path());
        QSettings stored(box.configFile(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("Variables/php8"), wrapper);
    }
    const QJsonObject watch = step(QStringLiteral("statusWatch"),
                                   {{QStringLiteral("after"), QStringLiteral("Check project...")},
                                    {QStringLiteral("until"), QStringLiteral("Ready")},
                                    {QStringLiteral("ms"), 3000000}});
    const QJsonObject ready = step(QStringLiteral("waitReady"), {{QStringLiteral("ms"), 600000}});
    const QJsonArray steps = {step(QStringLiteral("project"), {{QStringLiteral("path"), project}}), ready, watch,
                              step(QStringLiteral("project"), {{QStringLiteral("close"), 0}})};

    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("%s --rounds %d %s\nload average at the start: %.1f\n", argv[0], rounds, qPrintable(tree), load[0]);
    std::printf("round  check ms  cpu ms   loop ms  cpu ms   wall ratio  cpu ratio  files\n");
    std::vector<double> checkWall, checkCpu, loopWall, loopCpu;
    QStringList files;
    for (int round = 1; round <= rounds; ++round) {
        QFile::remove(log);
        WriteProject(project);
        const SRun first = runSteps(box, steps);
        files = Lines(log);
        const QJsonObject checked = resultAt(first, 2);
        if (!first.ok || !checked.contains(QStringLiteral("elapsedMs"))) {
            QFile::remove(project);
            std::printf("the program run failed:\n%s\n%s\n", first.stderrText.constData(),
                        QJsonDocument(first.results).toJson().constData());
            return 1;
        }

        // The loop: one "-l" run per file, through the same wrapper.
        QFile::remove(log);
        const QString list = work.filePath(QStringLiteral("files.txt"));
        {
            QFile file(list);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write((files.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        const double cpuBefore = ChildrenCpuMs();
        QElapsedTimer timer;
        timer.start();
        QProcess loop;
        loop.setStandardInputFile(list);
        loop.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("while IFS= read -r f; do '%1' -l \"$f\" >/dev/null 2>&1; done").arg(wrapper)});
        loop.waitForFinished(-1);
        loopWall.push_back(timer.nsecsElapsed() / 1e6);
        loopCpu.push_back(ChildrenCpuMs() - cpuBefore);
        checkWall.push_back(checked.value(QStringLiteral("elapsedMs")).toDouble());
        checkCpu.push_back(checked.value(QStringLiteral("cpuMs")).toDouble());
        std::printf("%5d  %8.0f  %7.0f  %8.0f  %7.0f  %10.2f  %9.2f  %5d\n", round, checkWall.back(),
                    checkCpu.back(), loopWall.back(), loopCpu.back(), checkWall.back() / loopWall.back(),
                    checkCpu.back() / loopCpu.back(), int(files.size()));
        std::fflush(stdout);
    }

    // One file changes while the project is closed (a second later than the close, as
    // the project model keeps whole seconds), and the project opens again.
    QFile::remove(log);
    QThread::msleep(1100);
    {
        QFile file(changed);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    const SRun second = runSteps(box, steps);
    const QStringList relinted = Lines(log);
    QFile::remove(project);
    if (!second.ok) {
        std::printf("the program run failed:\n%s\n", second.stderrText.constData());
        return 1;
    }

    getloadavg(load, 1);
    std::printf("load average at the end: %.1f\n", load[0]);
    const double wall = Bench::Median(checkWall) / Bench::Median(loopWall);
    const double cpu = Bench::Median(checkCpu) / Bench::Median(loopCpu);
    std::printf("\nfiles linted by the check: %d\n", int(files.size()));
    std::printf("shell loop of php -l:      %.0f ms wall, %.0f ms processor (median of %d)\n", Bench::Median(loopWall),
                Bench::Median(loopCpu), rounds);
    std::printf("project check:             %.0f ms wall, %.0f ms processor (median of %d)\n", Bench::Median(checkWall),
                Bench::Median(checkCpu), rounds);
    std::printf("check / loop:              %.2fx wall, %.2fx processor (target <= 1.3x)\n", wall, cpu);
    std::printf("lints after one change:    %d (target 1)%s; that check took %.0f ms\n", int(relinted.size()),
                relinted == QStringList{changed} ? "" : " - not the changed file alone",
                resultAt(second, 2).value(QStringLiteral("elapsedMs")).toDouble());
    return 0;
}
