// The project check over a real code base (the Debian package wordpress, unpacked by
// scripts/fetch-php-corpus.sh) in the real program, against a shell loop that runs the
// same interpreter with "-l" once per file over the same files, in the same run.
// Targets: the check takes at most 1.3x the loop; reopening the project after one file
// changed lints that one file only.
//
// Run: build/bin/bench_project_check [tree folder]
// The folder defaults to <build>/wordpress-tree and is fetched when missing. The
// interpreter is php on PATH, behind a wrapper that logs each file it is given.

#include "App/tests/AppSandbox.h"
#include "App/tests/ProbeRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

bool EnsureTree(const QString &folder)
{
    if (QFile::exists(folder + QStringLiteral("/.complete")))
        return true;
    QProcess fetch;
    fetch.setProcessChannelMode(QProcess::ForwardedChannels);
    fetch.setStandardInputFile(QProcess::nullDevice());
    fetch.start(QStringLiteral(TESSEL_SOURCE_DIR "/scripts/fetch-php-corpus.sh"),
                {folder, QStringLiteral("wordpress")});
    return fetch.waitForFinished(600000) && fetch.exitCode() == 0
           && QFile::exists(folder + QStringLiteral("/.complete"));
}

QStringList Lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString tree = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TESSEL_TREE_DIR);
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
    {
        QFile file(project);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"bench\">\n"
                   "<settings><PM_URL><![CDATA[http://localhost/]]></PM_URL></settings>\n</project>\n");
    }
    // The file changed between the two openings: the smallest PHP file of the tree root.
    QString changed;
    for (const QFileInfo &info : QDir(site).entryInfoList({QStringLiteral("*.php")}, QDir::Files, QDir::Size | QDir::Reversed)) {
        changed = info.filePath();
        break;
    }
    QFile original(changed);
    original.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(original.readAll());
    original.close();

    AppSandbox box;
    {
        QDir().mkpath(QFileInfo(box.configFile()).path());
        QSettings stored(box.configFile(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("Variables/php8"), wrapper);
    }
    const auto watch = [] {
        return step(QStringLiteral("statusWatch"),
                    {{QStringLiteral("after"), QStringLiteral("Check project...")},
                     {QStringLiteral("until"), QStringLiteral("Ready")},
                     {QStringLiteral("ms"), 1800000}});
    };
    const QJsonObject ready = step(QStringLiteral("waitReady"), {{QStringLiteral("ms"), 600000}});
    const QJsonArray steps = {step(QStringLiteral("project"), {{QStringLiteral("path"), project}}), ready, watch(),
                              step(QStringLiteral("project"), {{QStringLiteral("close"), 0}})};
    const SRun first = runSteps(box, steps);
    const QStringList files = Lines(log);
    const double check = resultAt(first, 2).value(QStringLiteral("elapsedMs")).toDouble();
    // One file changes while the project is closed (a second later than the close, as
    // the project model keeps whole seconds), and the project opens again.
    QFile::remove(log);
    QThread::msleep(1100);
    {
        QFile file(changed);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text.toUtf8());
    }
    const SRun second = runSteps(box, steps);
    const QStringList relinted = Lines(log);
    QFile::remove(project);
    if (!first.ok || !second.ok) {
        std::printf("the program run failed:\n%s%s\n", first.stderrText.constData(), second.stderrText.constData());
        return 1;
    }

    // The loop: one "-l" run per file, through the same wrapper.
    QFile::remove(log);
    const QString list = work.filePath(QStringLiteral("files.txt"));
    {
        QFile file(list);
        file.open(QIODevice::WriteOnly);
        file.write((files.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    QElapsedTimer timer;
    timer.start();
    QProcess loop;
    loop.setStandardInputFile(list);
    loop.start(QStringLiteral("sh"),
               {QStringLiteral("-c"),
                QStringLiteral("while IFS= read -r f; do '%1' -l \"$f\" >/dev/null 2>&1; done").arg(wrapper)});
    loop.waitForFinished(-1);
    const double shell = timer.nsecsElapsed() / 1e6;

    std::printf("files linted by the check: %d\n", int(files.size()));
    std::printf("shell loop of php -l:      %.0f ms\n", shell);
    std::printf("project check:             %.0f ms  (%.2fx the loop, target <= 1.3x)\n", check, check / shell);
    std::printf("lints after one change:    %d (target 1)%s\n", int(relinted.size()),
                relinted == QStringList{changed} ? "" : " - not the changed file alone");
    return 0;
}
