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

// php reads every file first, then times token_get_all over the texts; prints
// "<bytes> <seconds>" for each round.
const char kPhpBench[] = "<?php\n"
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
                         "    printf(\"%d %.6f\\n\", $bytes, (hrtime(true) - $t) / 1e9);\n"
                         "}\n";

double Best(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TESSEL_PHP_CORPUS_DIR);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QStringList paths;
    QDirIterator it(root, {QStringLiteral("*.php")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    if (paths.isEmpty()) {
        std::fprintf(stderr, "no PHP files under %s (run scripts/fetch-php-corpus.sh)\n", qPrintable(root));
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
                          ScanPhpDeclarations(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())));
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
                          ScanPhpDeclarations(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())));
        }
        declarations = index.GetSymbolsOfKind(nullptr).size();
        ours.push_back(double(clock.nsecsElapsed()) / 1e9);
    }

    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("files.txt")));
    QFile script(dir.filePath(QStringLiteral("bench.php")));
    if (!list.open(QIODevice::WriteOnly) || !script.open(QIODevice::WriteOnly))
        return 1;
    list.write(paths.join(QLatin1Char('\n')).toUtf8() + '\n');
    list.close();
    script.write(kPhpBench);
    script.close();
    QProcess php;
    php.start(QStandardPaths::findExecutable(QStringLiteral("php")),
              {QStringLiteral("-d"), QStringLiteral("memory_limit=2G"), script.fileName(), list.fileName(),
               QString::number(rounds)});
    if (!php.waitForFinished(600000) || php.exitCode() != 0) {
        std::fprintf(stderr, "php failed: %s\n", php.readAllStandardError().constData());
        return 1;
    }
    std::vector<double> theirs;
    for (const QByteArray &line : php.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            theirs.push_back(parts[1].toDouble());
    }

    const double mb = double(bytes) / (1024.0 * 1024.0);
    const double oursRate = mb / Best(ours);
    const double theirRate = mb / Best(theirs);
    std::printf("%d files, %.1f MB, %zu declarations; best of %d rounds\n",
                int(texts.size()), mb, declarations, rounds);
    std::printf("declarations + index: %.1f MB/s\n", oursRate);
    std::printf("php token_get_all:    %.1f MB/s\n", theirRate);
    std::printf("ratio: %.2f (target >= 1)\n", oursRate / theirRate);
    std::printf("index heap: %.2f MB, %.2f of the texts' size (target < 1)\n",
                double(held) / (1024.0 * 1024.0), double(held) / double(bytes));
    return 0;
}
