#include "ShopvaleDocManager.h"

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Shopvale {

CShopvaleDocManager::CShopvaleDocManager(SDK::IApplication *app)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::EveryPhpPart, L"CShopvaleDocManager")
{}

bool CShopvaleDocManager::IsShopvaleStore(const std::wstring &folder)
{
    if (folder.empty())
        return false;
    const QString root = QString::fromStdWString(folder);
    for (const char *below : {"/app/code/Shopvale", "/bin/shopvale", "/lib/internal/Shopvale"}) {
        if (QFileInfo::exists(root + QLatin1String(below)))
            return true;
    }
    return false;
}

void CShopvaleDocManager::Equip(const SyntaxParser::GRDocumentPtr &, const SyntaxParser::SemanticParserPtr &) {}

} // namespace Shopvale
} // namespace TE
