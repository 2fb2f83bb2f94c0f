#include "CIDocManager.h"

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Flintor {

CCIDocManager::CCIDocManager(SDK::IApplication *app, SDK::IPlugin *component)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::EveryPhpPart, L"CCIDocManager")
    , m_pComponent(component)
{}

bool CCIDocManager::IsFlintorApplication(const std::wstring &folder)
{
    return QFileInfo::exists(QString::fromStdWString(folder) + QStringLiteral("/system/core/Flintor.php"));
}

void CCIDocManager::Equip(const SyntaxParser::GRDocumentPtr &, const SyntaxParser::SemanticParserPtr &) {}

} // namespace Flintor
} // namespace TE
