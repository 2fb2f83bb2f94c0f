#include "UboDocManager.h"

namespace TE {
namespace Ubo {

CUboDocManager::CUboDocManager(SDK::IApplication *app)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::PhpFactory, L"CUboDocManager")
{}

void CUboDocManager::SetEnabled(int on)
{
    if (on)
        Enable();
    else
        Disable();
}

// Only the switched-on state equips documents so far.
bool CUboDocManager::IsFrameworkProject(const std::wstring &)
{
    return false;
}

void CUboDocManager::Equip(const SyntaxParser::GRDocumentPtr &, const SyntaxParser::SemanticParserPtr &) {}

} // namespace Ubo
} // namespace TE
