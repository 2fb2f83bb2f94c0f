// Speed of the PHP symbol index on a real code base (the Debian package that
// scripts/fetch-php-corpus.sh unpacks; every .php file): the declarations read from each
// text and put into the index, the index's views built, against php's token_get_all
// over the same texts; both in this run, both from text in memory. MB/s of the files'
// UTF-8 size each, and the ratio (target: at least 1). Also the heap the filled index
// holds (malloc's count of bytes in use, the texts already read before the index is
// made) against the texts' UTF-8 size (target: below 1).
//
// Run: build/bench_index_php [corpus folder] [rounds]

#include "Outside/Parser/PhpDeclScanner.h"
#include "Outside/Parser/SymbolIndex.h"
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace TE::SyntaxParser;

namespace {

double Best(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString root
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TESSEL_PHP_CORPUS_DIR);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QStringList paths;
    QDirIterator it(root, {QStringLiteral("*.php")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    if (paths.isEmpty()) {
        std::fprintf(
            stderr, "no PHP files under %s (run scripts/fetch-php-corpus.sh)\n", qPrintable(root));
        return 1;
    }
    std::vector<QString> texts;
    qint64 bytes = 0;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        bytes += data.size();
        texts.push_back(QString::fromUtf8(data));
    }

    size_t held = 0;
    {
        const size_t before = mallinfo2().uordblks;
        CSymbolIndex index;
        for (size_t i = 0; i < texts.size(); ++i) {
            const QString &text = texts[i];
            index.SetFile(paths[int(i)].toStdWString(),
                          ScanPhpDeclarations(reinterpret_cast<const char16_t *>(text.utf16()),
                                              size_t(text.size())));
        }
        index.GetSymbolsOfKind(nullptr);
        held = mallinfo2().uordblks - before;
    }

    std::vector<double> ours;
    size_t declarations = 0;
    for (int round = 0; round < rounds; ++round) {
        CSymbolIndex index;
        QElapsedTimer clock;
        clock.start();
        for (size_t i = 0; i < texts.size(); ++i) {
            const QString &text = texts[i];
            index.SetFile(paths[int(i)].toStdWString(),
                          ScanPhpDeclarations(reinterpret_cast<const char16_t *>(text.utf16()),
                                              size_t(text.size())));
        }
        declarations = index.GetSymbolsOfKind(nullptr).size();
        ours.push_back(double(clock.nsecsElapsed()) / 1e9);
    }

    long long phpBytes = 0;
    long long tokens = 0;
    QString error;
    const std::vector<double> theirs
        = Bench::TokenGetAllRounds(paths, rounds, phpBytes, tokens, error);
    if (theirs.empty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    const double mb = double(bytes) / (1024.0 * 1024.0);
    const double oursRate = mb / Best(ours);
    const double theirRate = mb / Best(theirs);
    std::printf("%d files, %.1f MB, %zu declarations; best of %d rounds\n",
                int(texts.size()),
                mb,
                declarations,
                rounds);
    std::printf("declarations + index: %.1f MB/s\n", oursRate);
    std::printf("php token_get_all:    %.1f MB/s\n", theirRate);
    std::printf("ratio: %.2f (target >= 1)\n", oursRate / theirRate);
    std::printf("index heap: %.2f MB, %.2f of the texts' size (target < 1)\n",
                double(held) / (1024.0 * 1024.0),
                double(held) / double(bytes));
    return 0;
}
