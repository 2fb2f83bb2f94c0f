#pragma once
// Rules that leave the owner state: to its parent, or to a fixed state. A rule with
// nowhere to go (no parent, no target) ends the pending region and stays in the owner.

#include "Lib/GRBase/SimpleRule.h"

namespace TE {
namespace SyntaxParser {

// On a match: the leaving token goes to the temporary region when k1 is set; the
// regions close as (k0, k1) and the parent becomes current with the owner's context.
class COutRule : public CSimpleRule
{
public:
    COutRule(CTokenComparer *comparer, CState *state, CRegionMaker *regionMaker);
    CState *Apply(const CToken &token) override;
    virtual void AppendOutToken(const CToken &token);
    virtual CState *GetOutState(const CToken &token);

protected:
    COutRule(CTokenComparer *comparer,
             CState *state,
             CRegionMaker *regionMaker,
             bool passContext);
    // Makes out current; the token has been dealt with.
    virtual CState *Leave(CState *out, const CToken &token);

private:
    bool m_bPassContext = true;
};

// As COutRule, but with k0 set the leaving token closes with the current region.
class COneRegionOutRule : public COutRule
{
public:
    using COutRule::COutRule;
    void AppendOutToken(const CToken &token) override;
};

// As COutRule, then the parent processes the same token.
class CPhpOutRule : public COutRule
{
public:
    using COutRule::COutRule;

protected:
    CState *Leave(CState *out, const CToken &token) override;
};

// Closes the current region as k0 (with a copy of kind k1 over the same range when k1
// is set), then the target processes the token. No out token is appended.
class CPhpOutToStateRule : public COutRule
{
public:
    CPhpOutToStateRule(CTokenComparer *comparer,
                       CState *target,
                       CState *state,
                       CRegionMaker *regionMaker);
    CState *Apply(const CToken &token) override;
    CState *GetOutState(const CToken &token) override;

    CState *m_pTarget;

protected:
    virtual CState *ProcessInTarget(CState *target, const CToken &token);
};

// As CPhpOutToStateRule, and the target is asked CanEnter first for its side effects.
class CPhpOutToStateRuleWithEnter : public CPhpOutToStateRule
{
public:
    using CPhpOutToStateRule::CPhpOutToStateRule;

protected:
    CState *ProcessInTarget(CState *target, const CToken &token) override;
};

// As COutRule, leaving to a fixed state instead of the parent.
class COutToStateRule : public COutRule
{
public:
    COutToStateRule(CTokenComparer *comparer,
                    CState *target,
                    CState *state,
                    CRegionMaker *regionMaker);
    CState *GetOutState(const CToken &token) override;

    CState *m_pTarget;
};

// As COutRule, leaving the parent's context as it is.
class CNoContextOutRule : public COutRule
{
public:
    CNoContextOutRule(CTokenComparer *comparer, CState *state, CRegionMaker *regionMaker);
};

// As CNoContextOutRule, with the leaving token closing with the current region (k0).
class CNoContextOneRegionOutRule : public CNoContextOutRule
{
public:
    using CNoContextOutRule::CNoContextOutRule;
    void AppendOutToken(const CToken &token) override;
};

} // namespace SyntaxParser
} // namespace TE
