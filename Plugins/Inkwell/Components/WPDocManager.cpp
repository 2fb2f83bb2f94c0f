#include "WPDocManager.h"

#include "InkwellCSManager.h"

namespace TE {
namespace Inkwell {

CWPDocManager::CWPDocManager(SDK::IApplication *app)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::FirstPhpPart, L"CWPDocManager")
{}

bool CWPDocManager::IsFrameworkProject(const std::wstring &folder)
{
    return CInkwellCSManager::IsInkwellSite(folder);
}

void CWPDocManager::Equip(const SyntaxParser::GRDocumentPtr &,
                          const SyntaxParser::SemanticParserPtr &)
{}

} // namespace Inkwell
} // namespace TE
