// Parse speed of the web languages on a real PHP code base (the Debian package that
// scripts/fetch-php-corpus.sh unpacks; the same sample as the corpus test: sorted paths,
// every second .php file).
// 1. Throughput: our parse (driver + HTML/PHP/CSS/JS) over the sample against php's
//    token_get_all over the same files, both in this run, both from text in memory;
//    MB/s of the files' UTF-8 size each, and the ratio. Target: ratio >= 2.
// 2. A one-character edit in a 5 MB PHP file: the re-lex time against the file's full
//    parse time, in percent (target: under 1%); the handlers' pass (one region handler
//    that counts) is measured apart.
// 3. Memory: the heap a driver holds after a full parse (the bytes of the blocks given
//    out and not given back, counted block by block, taken before the driver is made
//    and after SetText) per byte of the file's UTF-8 text, median and largest over the
//    sample (target: median <= 4, none above 40), and the same for a 1 MB text of
//    nested heredocs and interpolations whose line starts go round three states.
// 4. One 5 MB line: the cost of a one-character edit in its middle (time, bytes and
//    blocks allocated) against a full parse of it (target: under 5%, and no more than
//    twice the text allocated).
//
// Run: build/bin/bench_parse_php [folder[=package]]... [rounds]
// With BENCH_PARSE_ONLY set, only our side of 1. runs (no setup rounds, no php, no 2. to
// 4.): what a profiler such as callgrind is to count.
// Each corpus is measured in turn, then the ratios of all are listed. A folder alone is
// taken with the package its fetch marker names (a folder the script made keeps what it
// holds); one that does not exist yet gets the package named after "=", phpmyadmin unless
// named. Without a folder: WordPress and mediawiki in <build>/web-corpus, fetched when
// missing.

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"
#include "Outside/Parser/tests/CountingNew.h"
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

constexpr int kEvery = 2;
constexpr size_t kBigFileBytes = 5u * 1024u * 1024u;

struct SFile
{
    QString path;
    QByteArray bytes;
    std::wstring text;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class CCountingHandler : public IStateRegionHandler
{
public:
    void SetReader(const boost::shared_ptr<IReader> &) override {}
    bool Begin(const SDocChange &, const boost::shared_ptr<IReader> &) override { return true; }
    void End() override {}
    void Complete() override {}
    int OnRegion(const SRegion &) override
    {
        ++regions;
        return 0;
    }
    std::wstring GetName() override { return L"count"; }
    CTextPoint GetFirstChanged() override { return kBeforeAll; }
    CTextPoint GetLastChanged() override { return kAfterAll; }

    long long regions = 0;
};

// The package the fetch script's marker in folder names ("package <name>" under its
// signature line); phpmyadmin, the script's default, when there is no such marker.
QString MarkedPackage(const QString &folder)
{
    QFile marker(folder + QStringLiteral("/.complete"));
    if (!QFileInfo(marker.fileName()).isSymLink() && marker.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = marker.readAll().split('\n');
        if (lines.size() > 1 && lines[0] == "made by fetch-php-corpus.sh") {
            for (const QByteArray &line : lines) {
                if (line.startsWith("package ") && line.size() > 8)
                    return QString::fromUtf8(line.mid(8));
            }
        }
    }
    // An earlier version of the script left an empty marker beside the .package file
    // that names the package file ("<name>_<version>_<arch>.deb").
    QFile package(folder + QStringLiteral("/.package"));
    if (marker.exists() && marker.size() == 0 && !QFileInfo(package.fileName()).isSymLink()
        && package.open(QIODevice::ReadOnly)) {
        const QByteArray name = package.readLine().trimmed();
        const int underscore = name.indexOf('_');
        if (underscore > 0)
            return QString::fromUtf8(name.left(underscore));
    }
    return QStringLiteral("phpmyadmin");
}

// The fetch script decides: it reuses a corpus it made, fills a folder that does not exist
// yet, and refuses any other folder, leaving it as it is.
bool EnsureCorpus(const QString &folder, const QString &package)
{
    std::printf("corpus: %s (%s)\n", qPrintable(folder), qPrintable(package));
    std::fflush(stdout);
    QProcess fetch;
    fetch.setProcessChannelMode(QProcess::ForwardedChannels);
    fetch.setStandardInputFile(QProcess::nullDevice());
    fetch.start(QStringLiteral(TESSEL_SOURCE_DIR "/scripts/fetch-php-corpus.sh"),
                {folder, package});
    return fetch.waitForFinished(600000) && fetch.exitCode() == 0
           && QFile::exists(folder + QStringLiteral("/.complete"));
}

std::vector<SFile> Sample(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder,
                    {QStringLiteral("*.php")},
                    QDir::Files | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    names.sort();
    std::vector<SFile> files;
    for (int i = 0; i < names.size(); i += kEvery) {
        QFile in(names[i]);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        SFile file;
        file.path = names[i];
        file.bytes = in.readAll();
        file.text = QString::fromUtf8(file.bytes).toStdWString();
        files.push_back(std::move(file));
    }
    return files;
}

// Seconds of each round of php's token_get_all over the files.
std::vector<double>
PhpRounds(const std::vector<SFile> &files, int rounds, long long &bytes, long long &tokens)
{
    QStringList paths;
    for (const SFile &file : files)
        paths << file.path;
    QString error;
    const std::vector<double> seconds
        = Bench::TokenGetAllRounds(paths, rounds, bytes, tokens, error);
    if (!error.isEmpty())
        std::printf("%s\n", qPrintable(error));
    return seconds;
}

// The sample's files one after another until 5 MB, PHP from start to end.
std::wstring BigFile(const std::vector<SFile> &files, size_t &bytes)
{
    std::wstring text = L"<?php\n";
    bytes = 0;
    while (bytes < kBigFileBytes) {
        for (const SFile &file : files) {
            std::wstring body = file.text;
            if (body.compare(0, 5, L"<?php") == 0)
                body.erase(0, 5);
            // A file that ends in HTML would turn the rest into HTML.
            const size_t open = body.rfind(L"<?php");
            const size_t close = body.rfind(L"?>");
            if (close != std::wstring::npos && (open == std::wstring::npos || open < close))
                body += L"\n<?php\n";
            text += body + L"\n";
            bytes += size_t(QString::fromStdWString(body).toUtf8().size()) + 1;
            if (bytes >= kBigFileBytes)
                break;
        }
    }
    return text;
}

size_t HeapInUse()
{
    // Counted block by block: malloc's own figures miss blocks it hands out again.
    return size_t(CountingNew::g_nLive.load());
}

// Heap bytes a driver over the text holds after a full parse: what SetText added, and
// what the driver with its languages held before.
long long HeapOfParse(const std::wstring &text, long long *setup = nullptr)
{
    const size_t before = HeapInUse();
    CParseDriver driver;
    InstallWebLanguages(driver);
    const size_t made = HeapInUse();
    driver.SetText(text);
    if (setup)
        *setup = (long long)made - (long long)before;
    return (long long)HeapInUse() - (long long)made;
}

// About size bytes of valid PHP: heredocs with long labels nested through
// interpolations as deep as the lexer follows them, then short lines that go round
// three line starts (in a further heredoc, in a double-quoted string, back in the
// innermost long one): every line start carries the long labels.
std::wstring CyclingText(size_t size)
{
    auto label
        = [](int level) { return L"L" + std::to_wstring(level) + L"_" + std::wstring(250, L'a'); };
    constexpr int kDepth = 7;
    std::wstring text = L"<?php\n$f = 'strtoupper';\n$s = <<<" + label(0) + L"\n";
    for (int level = 1; level < kDepth; ++level)
        text += L"t {$f(<<<" + label(level) + L"\n";
    std::wstring closing;
    for (int level = kDepth - 1; level >= 1; --level)
        closing += label(level) + L")} u\n";
    closing += label(0) + L";\necho strlen($s), \"\\n\";\n";
    while (text.size() + closing.size() < size)
        text += L"a {$f(<<<X\nX)} {$f(\"b\nc\")} d\n";
    return text + closing;
}

// Throughput of one corpus, with the edit and memory figures over its files; the
// ratio to token_get_all (0 when php did not run), or -1 when there is no corpus.
double BenchCorpus(const QString &folder, const QString &package, int rounds)
{
    if (!EnsureCorpus(folder, package)) {
        std::printf("no corpus in %s: scripts/fetch-php-corpus.sh refused the folder or could not "
                    "fetch %s into it\n",
                    qPrintable(folder),
                    qPrintable(package));
        return -1;
    }
    const std::vector<SFile> files = Sample(folder);
    long long bytes = 0;
    for (const SFile &file : files)
        bytes += file.bytes.size();
    std::printf("sample: %d files, %.2f MB (UTF-8)\n", int(files.size()), bytes / 1e6);

    // 1. Throughput, ours and php's, median of the rounds.
    std::vector<double> ours;
    long long regions = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        regions = 0;
        for (const SFile &file : files) {
            CParseDriver driver;
            InstallWebLanguages(driver);
            driver.SetText(file.text);
            regions += (long long)driver.GetRegions().size();
        }
        ours.push_back(timer.nsecsElapsed() / 1e9);
    }
    if (qEnvironmentVariableIsSet("BENCH_PARSE_ONLY")) {
        std::printf("ours: %.2f MB/s (median of %d rounds: %.3f s, %lld regions)\n",
                    bytes / 1e6 / Median(ours),
                    rounds,
                    Median(ours),
                    regions);
        return 0;
    }
    // What of that is making the drivers and their languages, once a file.
    std::vector<double> setup;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        for (size_t i = 0; i < files.size(); ++i) {
            CParseDriver driver;
            InstallWebLanguages(driver);
        }
        setup.push_back(timer.nsecsElapsed() / 1e9);
    }
    long long phpBytes = 0;
    long long tokens = 0;
    double ratio = 0;
    const std::vector<double> php = PhpRounds(files, rounds, phpBytes, tokens);
    const double oursMBs = bytes / 1e6 / Median(ours);
    std::printf("ours:          %8.2f MB/s  (median of %d rounds: %.3f s, %lld regions)\n",
                oursMBs,
                rounds,
                Median(ours),
                regions);
    std::printf("  of which making a driver with its languages for each file: %.3f s\n",
                Median(setup));
    if (!php.empty()) {
        const double phpMBs = phpBytes / 1e6 / Median(php);
        std::printf("token_get_all: %8.2f MB/s  (median of %d rounds: %.3f s, %lld tokens)\n",
                    phpMBs,
                    int(php.size()),
                    Median(php),
                    tokens);
        ratio = oursMBs / phpMBs;
        std::printf("ratio ours / token_get_all: %.2f (target >= 2)\n", ratio);
        // The two run one after the other: on a loaded machine their medians may come
        // from different loads. The best rounds are the least disturbed ones of each.
        const double oursBest = *std::min_element(ours.begin(), ours.end());
        const double phpBest = *std::min_element(php.begin(), php.end());
        std::printf("best rounds: ours %.3f s, token_get_all %.3f s, ratio %.2f\n",
                    oursBest,
                    phpBest,
                    (bytes / oursBest) / (phpBytes / phpBest));
    }

    // 2. A one-character edit in a 5 MB file.
    size_t bigBytes = 0;
    const std::wstring big = BigFile(files, bigBytes);
    CParseDriver driver;
    InstallWebLanguages(driver);
    std::vector<double> full;
    for (int r = 0; r < 3; ++r) {
        QElapsedTimer timer;
        timer.start();
        driver.SetText(big);
        full.push_back(timer.nsecsElapsed() / 1e9);
    }
    const double fullSeconds = Median(full);
    const int lines = driver.GetLinesCount();
    std::printf("5 MB file: %.2f MB, %d lines, full parse %.3f s (%.2f MB/s)\n",
                bigBytes / 1e6,
                lines,
                fullSeconds,
                bigBytes / 1e6 / fullSeconds);

    // A character typed at the end of lines spread over the file, each taken away again
    // (untimed) before the next: the edit with its re-lexing, then the handlers' pass.
    std::vector<int> lineLength;
    for (size_t from = 0;;) {
        const size_t lf = big.find(L'\n', from);
        lineLength.push_back(int((lf == std::wstring::npos ? big.size() : lf) - from));
        if (lf == std::wstring::npos)
            break;
        from = lf + 1;
    }
    std::vector<double> relex;
    std::vector<double> pass;
    std::vector<int> relexedLines;
    CCountingHandler counter;
    driver.AddRegionHandler(&counter);
    constexpr int kEdits = 41;
    for (int k = 1; k <= kEdits; ++k) {
        const int line = int((long long)lines * k / (kEdits + 1));
        const CTextPoint end(lineLength[size_t(line)], line);
        QElapsedTimer timer;
        timer.start();
        const SDocChange change = driver.ReplaceText(end, end, L"x");
        relex.push_back(timer.nsecsElapsed() / 1e9);
        relexedLines.push_back(driver.GetRelexedLines());
        timer.restart();
        driver.RunPass(change);
        pass.push_back(timer.nsecsElapsed() / 1e9);
        driver.Replace(end, CTextPoint(end.x + 1, line), std::wstring());
    }
    std::sort(relexedLines.begin(), relexedLines.end());
    const double relexSeconds = Median(relex);
    std::printf("one-character edit (%d edits at line ends): re-lex median %.3f ms, max %.3f ms, "
                "%d lines re-lexed (median; max %d)\n",
                kEdits,
                relexSeconds * 1e3,
                *std::max_element(relex.begin(), relex.end()) * 1e3,
                relexedLines[relexedLines.size() / 2],
                relexedLines.back());
    std::printf("re-lex / full parse: %.4f%% (target < 1%%)\n", 100.0 * relexSeconds / fullSeconds);
    std::printf("handlers' pass apart (one counting handler, %lld regions a pass): median %.3f ms "
                "(%.3f%% of the full parse)\n",
                counter.regions / (2 * kEdits),
                Median(pass) * 1e3,
                100.0 * Median(pass) / fullSeconds);
    driver.RemoveRegionHandler(&counter);
    driver.SetText(std::wstring());

    // 3. Heap per byte of text after a full parse.
    std::vector<double> perByte;
    std::vector<double> perByteWithSetup;
    std::vector<double> setups;
    double worst = 0;
    QString worstPath;
    for (const SFile &file : files) {
        if (file.bytes.isEmpty())
            continue;
        long long setup = 0;
        const long long heap = HeapOfParse(file.text, &setup);
        const double ratio = double(heap) / file.bytes.size();
        perByte.push_back(ratio);
        perByteWithSetup.push_back(double(heap + setup) / file.bytes.size());
        setups.push_back(double(setup));
        if (ratio > worst) {
            worst = ratio;
            worstPath = file.path;
        }
    }
    std::printf("heap after a full parse, per byte of text (a driver with its languages holds "
                "%.0f bytes before any text, median):\n",
                Median(setups));
    std::printf("  over the sample: median %.2f, max %.2f (%s) (target: median <= 4, max <= 40)\n",
                Median(perByte),
                worst,
                qPrintable(QDir(folder).relativeFilePath(worstPath)));
    std::printf("  the same counting the languages' own: median %.2f\n", Median(perByteWithSetup));
    std::printf("  the 5 MB file: %.2f\n", double(HeapOfParse(big)) / bigBytes);
    const std::wstring cycling = CyclingText(1000000);
    const long long cyclingHeap = HeapOfParse(cycling);
    std::printf("  nested heredocs going round three line states (%.2f MB): %.2f (%.1f MB)\n",
                cycling.size() / 1e6,
                double(cyclingHeap) / cycling.size(),
                cyclingHeap / 1e6);
    // Shapes that are mostly line starts or regions.
    const struct
    {
        const char *name;
        std::wstring text;
    } shapes[] = {
        {"only line feeds", std::wstring(1000000, L'\n')},
        {"one character a line",
         [] {
             std::wstring text;
             while (text.size() < 1000000)
                 text += L"a\n";
             return text;
         }()},
        {"php, a short statement a line",
         [] {
             std::wstring text = L"<?php\n";
             while (text.size() < 1000000)
                 text += L"$a=1;\n";
             return text;
         }()},
        {"php, punctuation on one line", L"<?php " + std::wstring(1000000, L'(')},
    };
    for (const auto &shape : shapes) {
        const long long heap = HeapOfParse(shape.text);
        std::printf("  %s (%.2f MB): %.2f\n",
                    shape.name,
                    shape.text.size() / 1e6,
                    double(heap) / shape.text.size());
    }

    // 4. One 5 MB line.
    std::wstring oneLine = big;
    std::replace(oneLine.begin(), oneLine.end(), L'\n', L' ');
    // Line comments would run to the end of the line: the rest would be one comment.
    for (size_t at = oneLine.find(L"//"); at != std::wstring::npos; at = oneLine.find(L"//", at))
        oneLine.replace(at, 2, L"  ");
    for (size_t at = oneLine.find(L'#'); at != std::wstring::npos; at = oneLine.find(L'#', at))
        oneLine[at] = L' ';
    CParseDriver longDriver;
    InstallWebLanguages(longDriver);
    std::vector<double> longFull;
    long long fullBytes = 0;
    long long fullBlocks = 0;
    for (int r = 0; r < 3; ++r) {
        const long long bytesBefore = CountingNew::g_nBytes;
        const long long blocksBefore = CountingNew::g_nBlocks;
        QElapsedTimer timer;
        timer.start();
        longDriver.SetText(oneLine);
        longFull.push_back(timer.nsecsElapsed() / 1e9);
        // The first round: the later ones reuse the driver's stores.
        if (r == 0) {
            fullBytes = CountingNew::g_nBytes - bytesBefore;
            fullBlocks = CountingNew::g_nBlocks - blocksBefore;
        }
    }
    std::vector<double> longEdit;
    long long editBytes = 0;
    long long editBlocks = 0;
    constexpr int kLongEdits = 5;
    for (int k = 0; k < kLongEdits; ++k) {
        const CTextPoint at(int(oneLine.size() / 2) + k * 1000, 0);
        const long long bytesBefore = CountingNew::g_nBytes;
        const long long blocksBefore = CountingNew::g_nBlocks;
        QElapsedTimer timer;
        timer.start();
        longDriver.Replace(at, at, L" ");
        longEdit.push_back(timer.nsecsElapsed() / 1e9);
        editBytes += CountingNew::g_nBytes - bytesBefore;
        editBlocks += CountingNew::g_nBlocks - blocksBefore;
    }
    std::printf(
        "one 5 MB line (%.2f M characters, %d regions): full parse %.3f s (the first: %.1f MB in "
        "%lld blocks allocated); an edit in it: median %.2f ms, %.1f MB in %lld blocks allocated "
        "(edit / full parse %.2f%%, target < 5%%)\n",
        oneLine.size() / 1e6,
        int(longDriver.GetRegions().size()),
        Median(longFull),
        fullBytes / 1e6,
        fullBlocks,
        Median(longEdit) * 1e3,
        editBytes / 1e6 / kLongEdits,
        editBlocks / kLongEdits,
        100.0 * Median(longEdit) / Median(longFull));
    // A line break typed into its middle and taken out again: the line splits in two
    // and the two join.
    const CTextPoint middle(int(oneLine.size() / 2), 0);
    for (const bool split : {true, false}) {
        const long long bytesBefore = CountingNew::g_nBytes;
        const long long liveBefore = CountingNew::g_nLive;
        QElapsedTimer timer;
        timer.start();
        if (split)
            longDriver.Replace(middle, middle, L"\n");
        else
            longDriver.Replace(middle, CTextPoint(0, 1), std::wstring());
        std::printf("  %s: %.3f s, %zu characters re-lexed, %.1f MB allocated (%.2f times the "
                    "text's %.1f MB "
                    "as characters), %.1f MB more held after\n",
                    split ? "a line break typed into it" : "the line break taken out",
                    timer.nsecsElapsed() / 1e9,
                    longDriver.GetRelexedChars(),
                    (CountingNew::g_nBytes - bytesBefore) / 1e6,
                    double(CountingNew::g_nBytes - bytesBefore)
                        / double(oneLine.size() * sizeof(wchar_t)),
                    oneLine.size() * sizeof(wchar_t) / 1e6,
                    (CountingNew::g_nLive - liveBefore) / 1e6);
    }
    return ratio;
}

struct SCorpus
{
    QString folder;
    QString package;
};

// "folder=package" as given; a folder alone takes the package the fetch script's marker
// in it names, so that a corpus it made is reused as it is, never replaced by another
// package; a folder without such a marker gets the script's default.
SCorpus ParseCorpus(const QString &given)
{
    const int equals = given.lastIndexOf(QLatin1Char('='));
    if (equals > 0)
        return {given.left(equals), given.mid(equals + 1)};
    return {given, MarkedPackage(given)};
}

} // namespace

// Run: build/bin/bench_parse_php [folder[=package]]... [rounds]
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<SCorpus> corpora;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const QString given = QString::fromLocal8Bit(argv[i]);
        // An option is never taken for a folder to fill.
        if (given.startsWith(QLatin1Char('-'))) {
            const bool help = given == QLatin1String("-h") || given == QLatin1String("--help");
            std::fprintf(help ? stdout : stderr,
                         "%susage: bench_parse_php [folder[=package]]... [rounds]\n",
                         help ? "" : qPrintable(QStringLiteral("unknown option %1\n").arg(given)));
            return help ? 0 : 2;
        }
        bool number = false;
        const int value = given.toInt(&number);
        if (number && i == argc - 1 && !QFileInfo::exists(given))
            rounds = std::max(1, value);
        else if (!given.isEmpty())
            corpora.push_back(ParseCorpus(given));
    }
    if (corpora.empty())
        corpora
            = {{QStringLiteral(TESSEL_WEB_CORPUS_DIR "/wordpress"), QStringLiteral("wordpress")},
               {QStringLiteral(TESSEL_WEB_CORPUS_DIR "/mediawiki"), QStringLiteral("mediawiki")}};
    std::vector<double> ratios;
    for (const SCorpus &corpus : corpora) {
        ratios.push_back(BenchCorpus(corpus.folder, corpus.package, rounds));
        std::printf("\n");
    }
    int failed = 0;
    std::printf("ours / token_get_all (target >= 2):\n");
    for (size_t i = 0; i < corpora.size(); ++i) {
        if (ratios[i] < 0)
            ++failed;
        if (ratios[i] < 0)
            std::printf("  %-10s no corpus (%s)\n",
                        qPrintable(corpora[i].package),
                        qPrintable(corpora[i].folder));
        else if (ratios[i] == 0)
            std::printf("  %-10s php did not run\n", qPrintable(corpora[i].package));
        else
            std::printf("  %-10s %.2f\n", qPrintable(corpora[i].package), ratios[i]);
    }
    return failed ? 1 : 0;
}
