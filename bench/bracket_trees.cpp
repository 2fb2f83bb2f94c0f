// The heap the bracket trees of real PHP files keep, as a shown document has them built
// (one tree a bracket language of its areas): per pair and per byte of text.
// Usage: bench_bracket_trees FOLDER [count]: the count largest .php files below FOLDER
// (4 by default), each parsed as the program parses a PHP file. The heap is glibc's count
// of bytes in use (mallinfo2) before and after the trees are built, the document's other
// parts built before.

#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/GRDocument.h"

#include <boost/make_shared.hpp>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

bool IsBracketLanguage(const std::wstring &language)
{
    return language == L"PHP" || language == L"JS" || language == L"TS" || language == L"CSS" || language == L"SCSS"
           || language == L"LESS" || language == L"JSON";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_bracket_trees FOLDER [count]\n");
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 4;
    std::vector<std::pair<qint64, QString>> files;
    for (QDirIterator it(QString::fromLocal8Bit(argv[1]), {QStringLiteral("*.php")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        files.emplace_back(QFileInfo(path).size(), path);
    }
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    files.resize(std::min(files.size(), size_t(std::max(0, count))));

    std::printf("sizeof(SBracketPair) %zu\n", sizeof(TE::SyntaxParser::SBracketPair));
    size_t allText = 0, allPairs = 0, allHeap = 0;
    for (const auto &file : files) {
        QFile in(file.second);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        auto document = boost::make_shared<TE::SyntaxParser::CGRDocument>(nullptr, file.second.toStdWString());
        for (const TE::SyntaxParser::SBuiltInLanguage &builtIn : TE::SyntaxParser::BuiltInLanguages()) {
            if (std::wstring(builtIn.language) == L"PHP")
                builtIn.install(document->GetDriver());
        }
        document->SetSourceText(QString::fromUtf8(bytes).toStdWString());
        document->Parse(1);
        // What the trees are built from, built first.
        std::set<std::wstring> languages;
        for (const TE::SyntaxParser::CGRArea &area : document->GetAreas()) {
            if (IsBracketLanguage(area.GetLanguage()))
                languages.insert(area.GetLanguage());
        }
        TE::SyntaxParser::IStructureKeeper *keeper = document->GetStructureKeeper();
        keeper->GetCodeAreaAt(TE::CTextPoint(0, 0));
        document->GetDriver().GetOrderedRegions([](const TE::SyntaxParser::ISynRegion *) { return false; }, true);

        const size_t before = HeapInUse();
        // Copies share the keeper's nodes.
        std::vector<TE::SyntaxParser::CBracketTree> trees(languages.size());
        size_t pairs = 0;
        size_t at = 0;
        for (const std::wstring &language : languages) {
            keeper->GetBracketTree(language, trees[at]);
            pairs += size_t(trees[at++].Size() - 1);
        }
        const size_t heap = HeapInUse() - before;
        std::printf("%-60s %9lld bytes  %6zu pairs  %8zu heap bytes  %6.1f a pair  %.3f a byte of text\n",
                    qPrintable(QFileInfo(file.second).fileName()), file.first, pairs, heap,
                    pairs ? double(heap) / double(pairs) : 0.0, double(heap) / double(file.first));
        allText += size_t(file.first);
        allPairs += pairs;
        allHeap += heap;
    }
    std::printf("all: %zu bytes of text, %zu pairs, %zu heap bytes: %.1f a pair, %.3f a byte of text\n", allText,
                allPairs, allHeap, allPairs ? double(allHeap) / double(allPairs) : 0.0,
                allText ? double(allHeap) / double(allText) : 0.0);
    return 0;
}
