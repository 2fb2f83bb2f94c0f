#include "CakeDocManager.h"

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Tortel {

CCakeDocManager::CCakeDocManager(SDK::IApplication *app, SDK::IPlugin *component)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::EveryPhpPart, L"CCakeDocManager")
    , m_pComponent(component)
{}

bool CCakeDocManager::IsTortelApplication(const std::wstring &folder)
{
    if (folder.empty())
        return false;
    const QString root = QString::fromStdWString(folder);
    for (const char *below : {"/cake", "/lib/cake", "/vendor/tortel"}) {
        if (QFileInfo(root + QLatin1String(below)).isDir())
            return true;
    }
    return false;
}

void CCakeDocManager::Equip(const SyntaxParser::GRDocumentPtr &, const SyntaxParser::SemanticParserPtr &) {}

} // namespace Tortel
} // namespace TE
