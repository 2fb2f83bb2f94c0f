#pragma once
// What the benchmarks share: the real code bases they run over, and the median of rounds.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace Bench {

// Puts the Debian package into folder unless it is there (scripts/fetch-php-corpus.sh).
inline bool FetchCorpus(const QString &folder, const QString &package)
{
    if (QFile::exists(folder + QStringLiteral("/.complete")))
        return true;
    QProcess fetch;
    fetch.setProcessChannelMode(QProcess::ForwardedChannels);
    fetch.setStandardInputFile(QProcess::nullDevice());
    fetch.start(QStringLiteral(TESSEL_SOURCE_DIR "/scripts/fetch-php-corpus.sh"),
                {folder, package});
    return fetch.waitForFinished(600000) && fetch.exitCode() == 0
           && QFile::exists(folder + QStringLiteral("/.complete"));
}

// The middle value; of an even count, the mean of the two in the middle.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Seconds of count one-character edits straight on a parser (an "x" put at the start of
// lines spread over the text, each taken out again untimed).
template<class Point, class Driver> std::vector<double> OneCharacterEdits(Driver &driver, int count)
{
    std::vector<double> times;
    const int lines = driver.GetLinesCount();
    for (int k = 1; k <= count; ++k) {
        const int line = int((long long)lines * k / (count + 1));
        const Point at(0, line);
        QElapsedTimer timer;
        timer.start();
        driver.ReplaceText(at, at, L"x");
        times.push_back(timer.nsecsElapsed() / 1e9);
        driver.ReplaceText(at, Point(1, line), std::wstring());
    }
    return times;
}

// php's token_get_all timed over the files, all read first: the seconds of each round,
// the files' bytes and the tokens of a round; empty (and why in error) when php is
// missing or fails.
inline std::vector<double> TokenGetAllRounds(
    const QStringList &paths, int rounds, long long &bytes, long long &tokens, QString &error)
{
    static const char script[]
        = "<?php\n"
          "$srcs = [];\n"
          "$bytes = 0;\n"
          "foreach (file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $p) {\n"
          "    $s = file_get_contents($p);\n"
          "    $srcs[] = $s;\n"
          "    $bytes += strlen($s);\n"
          "}\n"
          "for ($r = 0; $r < (int)$argv[2]; $r++) {\n"
          "    $t = hrtime(true);\n"
          "    $n = 0;\n"
          "    foreach ($srcs as $s) {\n"
          "        $n += count(token_get_all($s));\n"
          "    }\n"
          "    printf(\"%d %.6f %d\\n\", $bytes, (hrtime(true) - $t) / 1e9, $n);\n"
          "}\n";
    std::vector<double> seconds;
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    if (php.isEmpty()) {
        error = QStringLiteral("php is missing (scripts/deps.sh --test installs php-cli)");
        return seconds;
    }
    QTemporaryDir dir;
    QFile code(dir.filePath(QStringLiteral("bench.php")));
    QFile list(dir.filePath(QStringLiteral("files.txt")));
    if (!code.open(QIODevice::WriteOnly) || !list.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write in %1").arg(dir.path());
        return seconds;
    }
    code.write(script);
    code.close();
    for (const QString &path : paths)
        list.write(path.toUtf8() + '\n');
    list.close();
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(php,
                  {QStringLiteral("-d"),
                   QStringLiteral("memory_limit=2G"),
                   code.fileName(),
                   list.fileName(),
                   QString::number(rounds)});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        error = QStringLiteral("php failed: ")
                + QString::fromLocal8Bit(process.readAllStandardError());
        return seconds;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3)
            continue;
        bytes = parts[0].toLongLong();
        seconds.push_back(parts[1].toDouble());
        tokens = parts[2].toLongLong();
    }
    return seconds;
}

} // namespace Bench
