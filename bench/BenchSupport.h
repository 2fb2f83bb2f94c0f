#pragma once
// What the benchmarks share: the real code bases they run over, and the median of rounds.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>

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
    fetch.start(QStringLiteral(TESSEL_SOURCE_DIR "/scripts/fetch-php-corpus.sh"), {folder, package});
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
template <class Point, class Driver>
std::vector<double> OneCharacterEdits(Driver &driver, int count)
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

} // namespace Bench
