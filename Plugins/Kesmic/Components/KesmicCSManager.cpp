#include "KesmicCSManager.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"
#include "PluginLib/ComponentQuery.h"

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Kesmic {

void CKesmicCSManager::Init(SDK::IApplication *app)
{
    SyntaxParser::IGRPhpServices *php
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
              ->GetPhpServices();
    if (php) {
        m_connections.emplace_back(php->sigProjectStart.connect([this] { Refresh(); }));
        m_connections.emplace_back(php->sigWantsFile.connect(
            [this](const std::wstring &path) { return IsTemplateFile(path); }));
    }
    m_pApp = app;
}

void CKesmicCSManager::Release()
{
    m_connections.clear();
}

bool CKesmicCSManager::IsTemplateSite(const std::wstring &folder)
{
    const QString root = QString::fromStdWString(folder);
    return QFileInfo::exists(root + QStringLiteral("/configuration.php"))
           && QFileInfo::exists(root + QStringLiteral("/templates"));
}

void CKesmicCSManager::Refresh()
{
    Portfolio::IPortfolio *project
        = SDK::QueryComponent<Portfolio::IPMComponent>(m_pApp, L"IPMComponent")->GetPortfolio();
    m_bSite = project && IsTemplateSite(project->GetProjectFolder());
}

int CKesmicCSManager::IsTemplateFile(const std::wstring &path) const
{
    return m_bSite && path.find(L"/templates/") != std::wstring::npos ? 1 : 0;
}

} // namespace Kesmic
} // namespace TE
