/*
 * Decides whether a path belongs to the files a plug-in wants parsed. Init connects three signals:
 * the parser's project start runs Refresh, which sets m_bSite from the project folder; its file
 * question runs WantsFile, which reads that flag; and the project's closing clears it.
 */
#include "PluginLib/Framework/SiteFileWatcher.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"
#include "PluginLib/ComponentQuery.h"

namespace TE {
namespace PluginLib {

CSiteFileWatcher::CSiteFileWatcher(std::wstring fragment)
    : m_sFragment(std::move(fragment))
{}

CSiteFileWatcher::~CSiteFileWatcher() = default;

void CSiteFileWatcher::Init(SDK::IApplication *app)
{
    m_bSite = false;
    SyntaxParser::IGRPhpServices *php
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
              ->GetPhpServices();
    // Without these services neither Refresh nor WantsFile is connected, and the flag stays false
    // unless Refresh is called directly.
    if (php) {
        m_connections.emplace_back(php->sigProjectStart.connect([this] { Refresh(); }));
        m_connections.emplace_back(php->sigWantsFile.connect(
            [this](const std::wstring &path) { return WantsFile(path); }));
    }
    // A closed site's files are no longer the project's.
    Portfolio::IPortfolio *project
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")->GetPortfolio();
    if (project)
        m_connections.emplace_back(project->sigProjectClosed.connect(
            [this](Portfolio::IPortfolio *) { m_bSite = false; }));
    m_pApp = app;
}

void CSiteFileWatcher::Release()
{
    m_connections.clear();
}

void CSiteFileWatcher::Refresh()
{
    Portfolio::IPortfolio *project
        = SDK::QueryComponent<Portfolio::IPMComponent>(m_pApp, L"IPMComponent")->GetPortfolio();
    const std::wstring folder = project ? project->GetProjectFolder() : std::wstring();
    // IsSiteFolder is never asked about an empty folder.
    m_bSite = !folder.empty() && IsSiteFolder(folder);
}

int CSiteFileWatcher::WantsFile(const std::wstring &path) const
{
    // The empty test matters because find would locate an empty fragment in every path. With
    // "/templates/", "/site/templates/a.html" gives 1 and "/site/Templates/a.html" gives 0.
    return m_bSite && !m_sFragment.empty() && path.find(m_sFragment) != std::wstring::npos ? 1 : 0;
}

} // namespace PluginLib
} // namespace TE
