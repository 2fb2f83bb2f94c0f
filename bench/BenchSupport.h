#pragma once
// What the benchmarks share: the real code bases they run over, and the median of rounds.

#include <QFile>
#include <QProcess>
#include <QString>

#include <algorithm>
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

} // namespace Bench
