#include "UboDocManager.h"

#include "Lib/Trace.h"

namespace TE {
namespace Ubo {

CUboDocManager::CUboDocManager(SDK::IApplication *app)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::PhpFactory, L"CUboDocManager")
{}

// Each switch goes to the lifecycle log beside the library steps, so that their order
// can be checked.
void CUboDocManager::SetEnabled(int on)
{
    TE::Base::Trace(on ? QStringLiteral("Ubo: documents on") : QStringLiteral("Ubo: documents off"));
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
