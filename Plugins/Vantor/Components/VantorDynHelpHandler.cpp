#include "Plugins/Vantor/Components/VantorDynHelpHandler.h"

namespace TE {
namespace Vantor {

CVantorDynHelpHandler::CVantorDynHelpHandler(SDK::IApplication *app, int version)
    : CHelpHandlerBase(app)
    , m_nVersion(version)
{}

void CVantorDynHelpHandler::GetTopics(const std::wstring &,
                                      DynHelp::HelpTopics &,
                                      const std::wstring &)
{}

void CVantorDynHelpHandler::Reload(SDK::IApplication *) {}

std::wstring CVantorDynHelpHandler::GetTitleSuffix()
{
    return L" : Vantor" + std::to_wstring(m_nVersion);
}

std::wstring CVantorDynHelpHandler::GetClassName()
{
    return L"CVantor" + std::to_wstring(m_nVersion) + L"DynHelpHandler";
}

} // namespace Vantor
} // namespace TE
