/*
 * Gives rules their shared helpers: region kinds read by index, the owner's context, region calls
 * that tolerate a missing region maker, and the passing of a token to another state. A null kind
 * is a valid value throughout and leaves its region open.
 */
#include "Lib/GRBase/StateRuleBase.h"

#include "Lib/GRBase/RegionMaker.h"
#include "Lib/GRBase/State.h"

namespace TE {
namespace SyntaxParser {

CStateRuleBase::CStateRuleBase(CState *state, CRegionMaker *regionMaker)
    : m_pState(state)
    , m_pRegionMaker(regionMaker)
{}

CStateRuleBase::~CStateRuleBase() = default;

void CStateRuleBase::Reset()
{}

void CStateRuleBase::ApplyAgain(const CToken &)
{}

void CStateRuleBase::Finish()
{
    CloseRegions(Kind(0), Kind(1), OwnerContext());
}

CStateRuleBase *CStateRuleBase::AddRegionId(ISynRegion *kind)
{
    // Null is stored too and keeps its place: adding null and then a kind makes k0 null and k1
    // that kind. Returning this lets calls be chained.
    m_aRegionIds.push_back(kind);
    return this;
}

ISynRegion *CStateRuleBase::Kind(size_t index) const
{
    return index < m_aRegionIds.size() ? m_aRegionIds[index] : nullptr;
}

int CStateRuleBase::OwnerContext() const
{
    return m_pState ? m_pState->m_nContext : 0;
}

void CStateRuleBase::AppendToken(const CToken &token)
{
    if (m_pRegionMaker)
        m_pRegionMaker->AppendToken(token);
}

void CStateRuleBase::AppendTempToken(const CToken &token)
{
    if (m_pRegionMaker)
        m_pRegionMaker->AppendTempToken(token);
}

void CStateRuleBase::CloseRegions(ISynRegion *kind, ISynRegion *tempKind, int context)
{
    if (m_pRegionMaker)
        m_pRegionMaker->CloseRegions(kind, tempKind, context);
}

void CStateRuleBase::SetRegion(ISynRegion *kind, ISynRegion *copyKind, int context)
{
    if (m_pRegionMaker)
        m_pRegionMaker->SetRegion(kind, copyKind, context);
}

void CStateRuleBase::SlideOrMerge(int shift)
{
    if (m_pRegionMaker)
        m_pRegionMaker->SlideOrMerge(shift);
}

CState *CStateRuleBase::HandOn(CState *target, const CToken &token)
{
    if (target->IsProcessing())
        return target;
    // The result is the state that target's rules choose, which need not be target itself.
    return target->Process(token);
}

} // namespace SyntaxParser
} // namespace TE
