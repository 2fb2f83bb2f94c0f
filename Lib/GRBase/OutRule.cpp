/*
 * Applies the rules that end a state and name its successor. COutRule::Apply fixes the order:
 * match, AppendOutToken, close the regions, GetOutState, pass the context, Leave; derived rules
 * replace single steps of it. CPhpOutToStateRule has an Apply of its own, with SetRegion in place
 * of the append and close steps and ProcessInTarget at the end. Null from Apply means the token
 * did not match, so the state tries its next rule.
 */
#include "Lib/GRBase/OutRule.h"

#include "Lib/GRBase/State.h"

namespace TE {
namespace SyntaxParser {

COutRule::COutRule(CTokenComparer *comparer, CState *state, CRegionMaker *regionMaker)
    : COutRule(comparer, state, regionMaker, true)
{}

COutRule::COutRule(CTokenComparer *comparer,
                   CState *state,
                   CRegionMaker *regionMaker,
                   bool passContext)
    : CSimpleRule(comparer, state, regionMaker)
    , m_bPassContext(passContext)
{}

CState *COutRule::Apply(const CToken &token)
{
    if (!Matches(token))
        return nullptr;
    AppendOutToken(token);
    const int context = OwnerContext();
    CloseRegions(Kind(0), Kind(1), context);
    CState *out = GetOutState(token);
    if (!out)
        return m_pState;
    // Set before Leave, since a Leave that hands the token on lets out's rules stamp this context
    // into the regions they close.
    if (m_bPassContext)
        out->m_nContext = context;
    return Leave(out, token);
}

void COutRule::AppendOutToken(const CToken &token)
{
    // With pending text at 0-3 and the token at 3-4, k0 closes 0-3 and k1 closes 3-4. Without k1
    // the token enters no region here.
    if (Kind(1))
        AppendTempToken(token);
}

CState *COutRule::GetOutState(const CToken &)
{
    return m_pState ? m_pState->GetParent() : nullptr;
}

CState *COutRule::Leave(CState *out, const CToken &)
{
    return out;
}

void COneRegionOutRule::AppendOutToken(const CToken &token)
{
    // Text at 0-3 and a token at 3-4 close as one k0 region, 0-4.
    if (Kind(0))
        AppendToken(token);
    else
        COutRule::AppendOutToken(token);
}

CState *CPhpOutRule::Leave(CState *out, const CToken &token)
{
    out->m_nContext = OwnerContext();
    return HandOn(out, token);
}

CPhpOutToStateRule::CPhpOutToStateRule(CTokenComparer *comparer,
                                       CState *target,
                                       CState *state,
                                       CRegionMaker *regionMaker)
    : COutRule(comparer, state, regionMaker)
    , m_pTarget(target)
{}

CState *CPhpOutToStateRule::Apply(const CToken &token)
{
    if (!Matches(token))
        return nullptr;
    // With k0 null SetRegion returns at once, and the pending region stays open while the target
    // processes the token.
    SetRegion(Kind(0), Kind(1), OwnerContext());
    CState *target = GetOutState(token);
    if (!target)
        return m_pState;
    return ProcessInTarget(target, token);
}

CState *CPhpOutToStateRule::GetOutState(const CToken &)
{
    return m_pTarget;
}

CState *CPhpOutToStateRule::ProcessInTarget(CState *target, const CToken &token)
{
    return HandOn(target, token);
}

CState *CPhpOutToStateRuleWithEnter::ProcessInTarget(CState *target, const CToken &token)
{
    // Tested before CanEnter, so listeners are not told again of a token the target is already
    // processing.
    if (target->IsProcessing())
        return target;
    // The result is ignored: Process runs even when no enter comparer matches.
    target->CanEnter(token);
    return target->Process(token);
}

COutToStateRule::COutToStateRule(CTokenComparer *comparer,
                                 CState *target,
                                 CState *state,
                                 CRegionMaker *regionMaker)
    : COutRule(comparer, state, regionMaker)
    , m_pTarget(target)
{}

CState *COutToStateRule::GetOutState(const CToken &)
{
    return m_pTarget;
}

CNoContextOutRule::CNoContextOutRule(CTokenComparer *comparer,
                                     CState *state,
                                     CRegionMaker *regionMaker)
    : COutRule(comparer, state, regionMaker, false)
{}

void CNoContextOneRegionOutRule::AppendOutToken(const CToken &token)
{
    if (Kind(0))
        AppendToken(token);
    else
        CNoContextOutRule::AppendOutToken(token);
}

} // namespace SyntaxParser
} // namespace TE
