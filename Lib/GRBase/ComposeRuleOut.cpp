#include "Lib/GRBase/ComposeRuleOut.h"

#include "Lib/GRBase/State.h"
#include "Lib/GRBase/TokenComparer.h"

namespace TE {
namespace SyntaxParser {

namespace {

bool Accepts(const GuardedPtr<CTokenComparer> &comparer, const CToken &token)
{
    return comparer && comparer->Compare(token);
}

} // namespace

CComposeRuleOut::CComposeRuleOut(CState *state, CRegionMaker *regionMaker)
    : CStateRuleBase(state, regionMaker)
{}

CComposeRuleOut::~CComposeRuleOut() = default;

CState *CComposeRuleOut::Apply(const CToken &token)
{
    if (m_aSequence.empty())
        return nullptr;
    if (m_itCurrent >= m_aSequence.size())
        m_itCurrent = 0;
    const int context = OwnerContext();
    const auto &current = m_aSequence[m_itCurrent];
    if (Accepts(current.first, token)) {
        AppendTempToken(token);
        // An element's own kind closes regions as soon as it matches, without waiting for the rest
        // of the sequence.
        if (current.second)
            CloseRegions(Kind(0), current.second, context);
        if (++m_itCurrent < m_aSequence.size())
            return m_pState;
        if (Kind(1))
            CloseRegions(Kind(0), Kind(1), context);
        m_itCurrent = 0;
        if (CState *out = GetOutState(token))
            return out;
        // Nowhere to leave to: the sequence ended the region, the owner goes on.
        return m_pState;
    }
    if (m_itCurrent == 0)
        return nullptr;
    if (Accepts(m_aSequence[m_itCurrent - 1].first, token)) {
        // The previous element repeats ("**/"): the held part moves on by one column.
        SlideOrMerge(1);
        return m_pState;
    }
    // A broken attempt gives the held tokens back before null is returned; the token that broke it
    // is not taken here.
    m_itCurrent = 0;
    SlideOrMerge(0);
    return nullptr;
}

void CComposeRuleOut::Reset()
{
    m_itCurrent = 0;
}

void CComposeRuleOut::ApplyAgain(const CToken &token)
{
    Apply(token);
}

CState *CComposeRuleOut::GetOutState(const CToken &)
{
    return m_pState ? m_pState->GetParent() : nullptr;
}

CComposeRuleOut *CComposeRuleOut::AddComparer(CTokenComparer *comparer)
{
    m_aSequence.emplace_back(GuardedPtr<CTokenComparer>(comparer), nullptr);
    m_itCurrent = 0;
    return this;
}

CComposeRuleOut *CComposeRuleOut::SetRegionId(ISynRegion *kind)
{
    // Call order decides: before the first AddComparer a kind joins the rule's own list,
    // afterwards it replaces that of the newest element.
    if (m_aSequence.empty())
        m_aRegionIds.push_back(kind);
    else
        m_aSequence.back().second = kind;
    return this;
}

CComposeRuleOut *CComposeRuleOut::AddRegionId(ISynRegion *kind)
{
    CStateRuleBase::AddRegionId(kind);
    return this;
}

CComposeRuleOutToFixedState::CComposeRuleOutToFixedState(CState *target,
                                                         CState *state,
                                                         CRegionMaker *regionMaker)
    : CComposeRuleOut(state, regionMaker)
    , m_pTarget(target)
{}

CState *CComposeRuleOutToFixedState::GetOutState(const CToken &)
{
    // A null target makes Apply stay in the owner.
    return m_pTarget;
}

} // namespace SyntaxParser
} // namespace TE
