// The "Open File In Workspace" filter over a large real project (the Debian package
// mediawiki, about 23,000 files, unpacked by scripts/fetch-php-corpus.sh): the time
// per keystroke while typing a few file names and paths, against `fzf --filter` over
// the same file list in the same run (its start-up included, as a keystroke's answer).
// Target: at most 1x fzf.
//
// Run: build/bin/bench_workspace_filter [tree folder] [rounds]
// The folder defaults to <build>/mediawiki-tree and is fetched when missing.

#include "App/tests/TestApp.h"
#include "Portfolio/OpenFileInWorkspace.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

using namespace TE::Portfolio;

namespace {

bool EnsureTree(const QString &folder)
{
    if (QFile::exists(folder + QStringLiteral("/.complete")))
        return true;
    QProcess fetch;
    fetch.setProcessChannelMode(QProcess::ForwardedChannels);
    fetch.setStandardInputFile(QProcess::nullDevice());
    fetch.start(QStringLiteral(TESSEL_SOURCE_DIR "/scripts/fetch-php-corpus.sh"), {folder, QStringLiteral("mediawiki")});
    return fetch.waitForFinished(600000) && fetch.exitCode() == 0
           && QFile::exists(folder + QStringLiteral("/.complete"));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One keystroke of fzf: the list on its input, the matches read back.
double TimeFzf(const QByteArray &list, const QString &query, int *matches)
{
    QElapsedTimer timer;
    timer.start();
    QProcess fzf;
    fzf.start(QStringLiteral("fzf"), {QStringLiteral("--filter"), query});
    fzf.write(list);
    fzf.closeWriteChannel();
    QByteArray out;
    while (fzf.waitForReadyRead(-1))
        out += fzf.readAllStandardOutput();
    fzf.waitForFinished(-1);
    out += fzf.readAllStandardOutput();
    const double ms = timer.nsecsElapsed() / 1e6;
    *matches = out.count('\n');
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    CTestApp app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TESSEL_TREE_DIR);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    if (!EnsureTree(folder)) {
        std::fprintf(stderr, "no tree at %s\n", qPrintable(folder));
        return 2;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("fzf")).isEmpty()) {
        std::fprintf(stderr, "fzf is missing (scripts/deps.sh --bench)\n");
        return 2;
    }
    std::vector<Item> rows;
    QByteArray list;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        rows.push_back(Item{files.fileName().toStdWString(), path.toStdWString(), QIcon(), {}, -1});
        list += path.toUtf8() + '\n';
    }
    CFileWorkSpaceSpeedListModel model;
    model.SetItems(rows);
    // What a user types, one keystroke at a time: names, then paths.
    const QStringList typed{QStringLiteral("index.php"), QStringLiteral("ApiMain"), QStringLiteral("includes/api/"),
                            QStringLiteral("lang/messages")};
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        double ourTotal = 0, fzfTotal = 0;
        int keys = 0;
        for (const QString &text : typed) {
            for (int n = 1; n <= text.size(); ++n) {
                const QString query = text.left(n);
                QElapsedTimer timer;
                timer.start();
                model.ApplyFilter(query.toStdWString());
                ourTotal += timer.nsecsElapsed() / 1e6;
                int matches = 0;
                fzfTotal += TimeFzf(list, query, &matches);
                ++keys;
            }
        }
        ours.push_back(ourTotal / keys);
        theirs.push_back(fzfTotal / keys);
    }
    const double ratio = Median(ours) / Median(theirs);
    std::printf("files %zu, per keystroke: filter %.2f ms, fzf --filter %.2f ms, ratio %.2f (target <= 1)\n",
                rows.size(),
                Median(ours),
                Median(theirs),
                ratio);
    return ratio <= 1.0 ? 0 : 1;
}
