// Lexing speed of the language plug-ins (Ferrite for Go, Ruby) on real code: Go's
// standard library (Debian's golang-1.19-src) and Ruby's library (libruby3.1), both
// fetched with apt-get download and unpacked (scripts/fetch-php-corpus.sh), never
// installed.
// 1. Throughput: the language driver (tessel-regions, which parses every file as the
//    program does and prints its regions) over the .go files and over the .rb files,
//    against the languages' own lexers over the same files in the same run: Go's
//    go/scanner (Plugins/tests/oracles/goscan.go, built first) and Ruby's Ripper
//    (ripper.rb), both only counting tokens. MB/s of the files' size each, and the
//    ratio. The driver's start-up (a run over no file: "-" with nothing on its input) is
//    taken off its time.
// 2. A one-character edit in a 1 MB Go file (files of the library one after the other):
//    the re-lex time of the parser of the document the program opens for it, against
//    its full lex, in percent (target: under 1%).
//
// Run: build/bench_lex_languages [corpus folder] [rounds]
// The corpus folder defaults to <build>/lang-corpus; its packages are fetched when missing.

#include "App/Document/TesselDoc.h"
#include "App/tests/kit/PluginTestKit.h"
#include "BenchSupport.h"
#include "Outside/Parser/ParseDriver.h"
#include "Plugins/tests/LexListings.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

struct SCorpus
{
    QStringList files;
    qint64 bytes = 0;
};

SCorpus Collect(const QString &folder, const QString &suffix)
{
    SCorpus corpus;
    QDirIterator it(folder, {QStringLiteral("*.") + suffix}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        corpus.files << it.next();
    corpus.files.sort();
    for (const QString &file : corpus.files)
        corpus.bytes += QFileInfo(file).size();
    return corpus;
}

// Seconds of one run of the program, median of the rounds; -1 when it fails.
double TimeRun(const QString &program, const QStringList &arguments, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QString output, error;
        QElapsedTimer timer;
        timer.start();
        if (!LexTests::RunProgram(program, arguments, output, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return -1;
        }
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    return Bench::Median(times);
}

void Throughput(const char *language, const SCorpus &corpus, const QString &oracleName, const QString &oracle,
                const QStringList &oracleArguments, int rounds)
{
    const QString driver = QStringLiteral(TESSEL_LEX_DRIVER);
    const double start = TimeRun(driver, {QStringLiteral("-")}, rounds);
    const double ours = TimeRun(driver, corpus.files, rounds) - start;
    const double theirs = TimeRun(oracle, oracleArguments + corpus.files, rounds);
    if (start < 0 || ours <= 0 || theirs <= 0) {
        std::printf("%s: a run failed\n", language);
        return;
    }
    const double mb = corpus.bytes / 1e6;
    std::printf("%s: %d files, %.1f MB\n", language, int(corpus.files.size()), mb);
    std::printf("  driver (start-up %.2f s taken off): %.2f s, %.1f MB/s\n", start, ours, mb / ours);
    std::printf("  %s: %.2f s, %.1f MB/s\n", qPrintable(oracleName), theirs, mb / theirs);
    std::printf("  ratio driver/%s: %.2f\n", qPrintable(oracleName), theirs / ours);
}

void OneCharacterEdit(const SCorpus &go, int rounds)
{
    QString text;
    for (const QString &path : go.files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
        if (text.size() >= 1000000)
            break;
    }
    CPluginTestKit kit;
    if (!kit.IsValid() || !kit.InstallPlugin(QStringLiteral(TESSEL_BIN_DIR "/Plugins/libFerrite.so")) || !kit.Start()) {
        std::printf("edit: the Ferrite plug-in did not start\n");
        return;
    }
    CTesselDoc *document = kit.Open(QStringLiteral("big.go"), text);
    const GRDocumentPtr parsed = document ? kit.Parsed(document) : GRDocumentPtr();
    auto *driver = parsed ? dynamic_cast<CParseDriver *>(parsed->GetParser().get()) : nullptr;
    if (!driver) {
        std::printf("edit: the document has no parser of its own\n");
        return;
    }
    const std::wstring wide = driver->GetText();
    std::vector<double> full;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        driver->LoadText(wide);
        full.push_back(timer.nsecsElapsed() / 1e9);
    }
    const int lines = driver->GetLinesCount();
    constexpr int kEdits = 41;
    const std::vector<double> edits = Bench::OneCharacterEdits<CTextPoint>(*driver, kEdits);
    const double fullSeconds = Bench::Median(full);
    const double editSeconds = Bench::Median(edits);
    std::printf("one-character edit in a %.2f MB Go file (%d lines): full lex %.1f ms, edit %.3f ms "
                "(median of %d, largest %.3f ms): %.3f%% (target: under 1%%)\n",
                wide.size() / 1e6, lines, fullSeconds * 1e3, editSeconds * 1e3, kEdits,
                *std::max_element(edits.begin(), edits.end()) * 1e3, 100.0 * editSeconds / fullSeconds);
    kit.Close(document);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                       : qgetenv("QT_QPA_PLATFORM"));
    CPluginKitApp app(argc, argv);
    QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (corpus.isEmpty())
        corpus = QStringLiteral(TESSEL_BUILD_DIR "/lang-corpus");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QDir().mkpath(corpus);
    if (!Bench::FetchCorpus(corpus + QStringLiteral("/go"), QStringLiteral("golang-1.19-src"))
        || !Bench::FetchCorpus(corpus + QStringLiteral("/ruby"), QStringLiteral("libruby3.1"))) {
        std::fprintf(stderr, "the corpora could not be fetched\n");
        return 1;
    }
    const SCorpus go = Collect(corpus + QStringLiteral("/go"), QStringLiteral("go"));
    const SCorpus ruby = Collect(corpus + QStringLiteral("/ruby"), QStringLiteral("rb"));

    QTemporaryDir work;
    const QString goscan = work.filePath(QStringLiteral("goscan"));
    QString output, error;
    if (!LexTests::RunProgram(QStringLiteral("go"),
                              {QStringLiteral("build"), QStringLiteral("-o"), goscan,
                               QStringLiteral(TESSEL_LEX_ORACLES_DIR "/goscan.go")},
                              output, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Throughput("Go", go, QStringLiteral("go/scanner"), goscan, {QStringLiteral("-count")}, rounds);
    Throughput("Ruby", ruby, QStringLiteral("Ripper"), QStringLiteral("ruby"),
               {QStringLiteral(TESSEL_LEX_ORACLES_DIR "/ripper.rb"), QStringLiteral("-count")}, rounds);
    OneCharacterEdit(go, rounds);
    return 0;
}
