#pragma once
// Rules that keep the owner state current.

#include "Lib/GRBase/StateRuleBase.h"

namespace TE {
namespace SyntaxParser {

class CTokenComparer;

// Appends a matching token to the current region and closes the regions as (k0, k1).
class CSimpleRule : public CStateRuleBase
{
public:
    // Takes the comparer over.
    CSimpleRule(CTokenComparer *comparer, CState *state, CRegionMaker *regionMaker);
    ~CSimpleRule() override;
    CState *Apply(const CToken &token) override;

    GuardedPtr<CTokenComparer> m_pComparer;

protected:
    bool Matches(const CToken &token) const;
};

// The text pending before the token closes as k0; the token closes alone as k1.
class CKeywordSimpleRule : public CSimpleRule
{
public:
    using CSimpleRule::CSimpleRule;
    CState *Apply(const CToken &token) override;
};

} // namespace SyntaxParser
} // namespace TE
