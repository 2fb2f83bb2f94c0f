// Opening and reloading a project over a large real tree (the Debian package mediawiki,
// about 23,000 files, unpacked by scripts/fetch-php-corpus.sh), against
// `find <tree> -printf '%T@ %p\n'` over the same tree in the same run, warm cache.
// Targets: open at most 3x find, a reload without changes at most 4x.
//
// Run: build/bin/bench_project_open [tree folder] [rounds]
// The folder defaults to <build>/mediawiki-tree and is fetched when missing.

#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Portfolio/Portfolio.h"
#include "bench/BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

class CBenchApp : public CTestApp
{
public:
    CBenchApp(int &argc, char **argv)
        : CTestApp(argc, argv)
    {}
    TE::SDK::IASManager *GetASManager() override { return m_pManager.get(); }
    std::unique_ptr<TE::SDK::CASManager> m_pManager;
};

bool EnsureTree(const QString &folder)
{
    return Bench::FetchCorpus(folder, QStringLiteral("mediawiki"));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// find's run, its output read through a pipe as a caller would read it.
double TimeFind(const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.start(QStringLiteral("find"), {folder, QStringLiteral("-printf"), QStringLiteral("%T@ %p\\n")});
    QByteArray out;
    while (find.waitForReadyRead(-1))
        out += find.readAllStandardOutput();
    find.waitForFinished(-1);
    out += find.readAllStandardOutput();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CBenchApp app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TESSEL_TREE_DIR);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    if (!EnsureTree(folder)) {
        std::printf("no tree in %s\n", qPrintable(folder));
        return 1;
    }
    app.m_pManager = std::make_unique<TE::SDK::CASManager>(&app);
    TE::Portfolio::CPortfolio model;
    model.Init(&app);
    model.GetExtensionsManager().OnMainFrameCreated(nullptr);
    app.m_pManager->FindVariable(L"project_extensions")->SetString(L"*");
    app.m_pManager->FindVariable(L"project_ignore_folders")->SetString(L".git;");
    const QString project = folder + QStringLiteral("/bench.tepprj");
    QFile::remove(project);
    model.CreateProject(L"bench", folder.toStdWString(), L"New Project", L"http://localhost/");
    if (!model.IsProjectOpen()) {
        std::printf("the project did not open\n");
        return 1;
    }
    std::vector<std::wstring> files;
    model.GetFiles(files);

    TimeFind(folder); // warm the cache
    std::vector<double> find, open, reload;
    for (int i = 0; i < rounds; ++i) {
        find.push_back(TimeFind(folder));
        model.CloseProject(0);
        QElapsedTimer timer;
        timer.start();
        model.OpenProject(project.toStdWString());
        open.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        model.ReloadProject();
        reload.push_back(timer.nsecsElapsed() / 1e6);
    }
    model.CloseProject(0);
    QFile::remove(project);
    const double f = Median(find), o = Median(open), r = Median(reload);
    std::printf("files in the project: %zu\n", files.size());
    std::printf("find -printf: %.1f ms\n", f);
    std::printf("open:         %.1f ms  (%.2fx find, target <= 3x)\n", o, o / f);
    std::printf("reload:       %.1f ms  (%.2fx find, target <= 4x)\n", r, r / f);
    return 0;
}
