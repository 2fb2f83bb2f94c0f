#include "SavvoStatesSystem.h"

#include "Lib/GRBase/State.h"

namespace TE {
namespace Savvo {

CSavvoStatesSystem::CSavvoStatesSystem(CSavvoRegionSet &regions, SDK::IApplication *app)
    : m_regions(regions)
    , m_pApp(app)
{
    SetLanguageName(L"Savvo");
    m_pStartState = new SyntaxParser::CState(this);
    m_aStates.push_back(m_pStartState);
}

SyntaxParser::CState *CSavvoStatesSystem::GetEmbeddedState(SyntaxParser::CState *, int)
{
    return nullptr;
}

} // namespace Savvo
} // namespace TE
