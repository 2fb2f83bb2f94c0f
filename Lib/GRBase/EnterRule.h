#pragma once
// Rules that enter another state when that state accepts the token (CanEnter).

#include "Lib/GRBase/StateRuleBase.h"

namespace TE {
namespace SyntaxParser {

// The pending regions close as (k0, k1); the entering token opens the target's region,
// closing alone as k1 when k1 is set. The target learns the owner as its return state
// and the context (the owner's when the rule's context is -1).
class CEnterRule : public CStateRuleBase
{
public:
    CEnterRule(CState *target, CState *state, CRegionMaker *regionMaker, int context = -1);
    CState *Apply(const CToken &token) override;

    CState *m_pTarget;
    int m_nContext;

protected:
    int EnterContext() const;
    bool TargetAccepts(const CToken &token) const;
};

// The entering token closes with the pending region (k0, k1); the target's return
// state and context stay as they are.
class CEnterOneRegionRule : public CEnterRule
{
public:
    using CEnterRule::CEnterRule;
    CState *Apply(const CToken &token) override;
};

} // namespace SyntaxParser
} // namespace TE
