/*
 * Lets a state hand over to a target state on a token the target accepts; when it does not, both
 * rules return null before touching the regions.
 */
#include "Lib/GRBase/EnterRule.h"

#include "Lib/GRBase/State.h"

namespace TE {
namespace SyntaxParser {

CEnterRule::CEnterRule(CState *target, CState *state, CRegionMaker *regionMaker, int context)
    : CStateRuleBase(state, regionMaker)
    , m_pTarget(target)
    , m_nContext(context)
{}

int CEnterRule::EnterContext() const
{
    return m_nContext == -1 ? OwnerContext() : m_nContext;
}

bool CEnterRule::TargetAccepts(const CToken &token) const
{
    return m_pTarget && m_pTarget->CanEnter(token);
}

CState *CEnterRule::Apply(const CToken &token)
{
    if (!TargetAccepts(token))
        return nullptr;
    const int context = EnterContext();
    CloseRegions(Kind(0), Kind(1), context);
    AppendToken(token);
    if (Kind(1))
        CloseRegions(Kind(1), nullptr, context);
    // The target holds one return state and one context, so entering it again overwrites both.
    m_pTarget->m_pReturnState = m_pState;
    m_pTarget->m_nContext = context;
    return m_pTarget;
}

CState *CEnterOneRegionRule::Apply(const CToken &token)
{
    if (!TargetAccepts(token))
        return nullptr;
    // Without k0 the token is not appended, and the close below acts on the earlier pending text.
    if (Kind(0))
        AppendToken(token);
    CloseRegions(Kind(0), Kind(1), EnterContext());
    return m_pTarget;
}

} // namespace SyntaxParser
} // namespace TE
