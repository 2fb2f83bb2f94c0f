// Parses files as the program does, with the language plug-ins loaded through the
// plug-in test kit, and prints the regions the colouriser is handed. For every file:
//   F <path>
//   <line>:<column>-<line>:<column> <full region name>     (one line per region)
//   E <count of tokens no state took>
// Positions count from 0, columns in UTF-16 code units; the end is the position after
// the region. Regions come in the order of the whole-document pass (document order);
// regions without a kind are left out. A file that cannot be opened gives "E -1".
//
//   tessel-regions [--plugin <library>]... [--unpainted] [--active] <file>... | -
//
// --active switches on every plug-in that can be switched on and off in the Plugins
// Manager (a template language is off until the user ticks it).
// --unpainted takes the colouriser out of each document before its first pass, so the
// time is the parser's alone (the editor's painting costs most of a run otherwise).
// Without --plugin the language plug-ins beside the program are loaded
// (Plugins/libFerrite.so, Plugins/libRuby.so, those that exist). "-" reads the paths
// from standard input, one per line.

#include "App/Document/TesselDoc.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"
#include "Lib/GRBase/IStateRegionHandler.h"
#include "Lib/GRBase/SRegion.h"
#include "Outside/Parser/ParseDriver.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

namespace {

// Keeps the regions of the passes it takes part in.
class CRegionRecorder final : public IStateRegionHandler
{
public:
    void SetReader(const boost::shared_ptr<IReader> &) override {}
    bool Begin(const SDocChange &, const boost::shared_ptr<IReader> &) override
    {
        regions.clear();
        return true;
    }
    void End() override {}
    void Complete() override {}
    int OnRegion(const SRegion &region) override
    {
        if (region.m_pKind)
            regions.push_back(region);
        return 0;
    }
    std::wstring GetName() override { return L"CRegionRecorder"; }
    CTextPoint GetFirstChanged() override { return CTextPoint(-1, -1); }
    CTextPoint GetLastChanged() override { return CTextPoint(2147483647, 2147483647); }

    std::vector<SRegion> regions;
};

void Print(FILE *out, const QString &path, const std::vector<SRegion> *regions, int errors)
{
    std::string text = "F " + path.toStdString() + "\n";
    if (regions) {
        for (const SRegion &region : *regions) {
            text += std::to_string(region.m_ptStart.y) + ':' + std::to_string(region.m_ptStart.x) + '-'
                    + std::to_string(region.m_ptEnd.y) + ':' + std::to_string(region.m_ptEnd.x) + ' '
                    + QString::fromStdWString(region.m_pKind->GetFullName()).toStdString() + '\n';
        }
    }
    text += "E " + std::to_string(errors) + "\n";
    fwrite(text.data(), 1, text.size(), out);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString bin = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    if (qEnvironmentVariableIsEmpty("TESSEL_BIN_DIR"))
        qputenv("TESSEL_BIN_DIR", bin.toLocal8Bit());
    // Read before the application takes its own options out: Qt's "-plugin" would
    // swallow "--plugin".
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    CPluginKitApp app(qtArgc, argv);

    QStringList plugins;
    QStringList files;
    bool unpainted = false;
    bool active = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--plugin") && i + 1 < args.size())
            plugins << args[++i];
        else if (args[i] == QLatin1String("--unpainted"))
            unpainted = true;
        else if (args[i] == QLatin1String("--active"))
            active = true;
        else if (args[i] == QLatin1String("-"))
            files << QStringLiteral("-");
        else
            files << args[i];
    }
    if (files.isEmpty()) {
        fprintf(stderr, "usage: tessel-regions [--plugin <library>]... [--unpainted] [--active] <file>... | -\n");
        return 2;
    }
    if (plugins.isEmpty()) {
        for (const char *name : {"libFerrite.so", "libRuby.so"}) {
            const QString path = QDir(bin).filePath(QStringLiteral("Plugins/") + QLatin1String(name));
            if (QFileInfo::exists(path))
                plugins << path;
        }
    }

    CPluginTestKit kit;
    for (const QString &plugin : plugins) {
        if (!kit.InstallPlugin(plugin)) {
            fprintf(stderr, "tessel-regions: cannot install %s\n", qPrintable(plugin));
            return 2;
        }
    }
    if (!kit.IsValid() || !kit.Start()) {
        fprintf(stderr, "tessel-regions: the plug-ins did not start\n");
        return 2;
    }
    if (active) {
        for (const std::wstring &name : kit.App()->GetPluginNames()) {
            TE::SDK::IPlugin *plugin = kit.App()->GetPlugin(name);
            for (TE::SDK::IPluginActivateHandler *handler : plugin ? plugin->GetActivateHandlers()
                                                                   : std::vector<TE::SDK::IPluginActivateHandler *>()) {
                if (handler && !handler->IsActive())
                    handler->Activate(true);
            }
        }
    }

    // Joins every new parsed document before its first pass.
    CRegionRecorder recorder;
    CParseDriver *driver = nullptr;
    boost::signals2::scoped_connection created
        = kit.Parser()->GetDocManager()->sigDocumentCreated.connect([&](const GRDocumentPtr &document) {
              if (unpainted) {
                  while (!document->GetComponents(L"CColorizer").empty())
                      document->RemoveComponent(L"CColorizer");
              }
              driver = dynamic_cast<CParseDriver *>(document->GetParser().get());
              if (driver)
                  driver->AddRegionHandler(&recorder);
          });

    auto parseOne = [&](const QString &path) {
        driver = nullptr;
        recorder.regions.clear();
        CTesselDoc *document = kit.OpenFile(path);
        if (!document || !driver) {
            Print(stdout, path, nullptr, -1);
            if (document)
                kit.Close(document);
            return;
        }
        Print(stdout, path, &recorder.regions, driver->GetStatesErrors());
        driver->RemoveRegionHandler(&recorder);
        kit.Close(document);
    };
    for (const QString &file : files) {
        if (file != QLatin1String("-")) {
            parseOne(file);
            continue;
        }
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty())
                parseOne(QString::fromStdString(line));
        }
    }
    fflush(stdout);
    return 0;
}
