#pragma once
// A rule that leaves the owner on a sequence of tokens (a block comment's "*" "/"):
// partial matches are held in the temporary region, and a broken sequence gives its
// tokens back to the current region.

#include "Lib/GRBase/StateRuleBase.h"

#include <utility>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CTokenComparer;

class CComposeRuleOut : public CStateRuleBase
{
public:
    CComposeRuleOut(CState *state, CRegionMaker *regionMaker);
    ~CComposeRuleOut() override;
    CState *Apply(const CToken &token) override;
    void Reset() override;
    void ApplyAgain(const CToken &token) override;
    virtual CState *GetOutState(const CToken &token);

    // Takes the comparer over as the next element of the sequence (no region kind).
    CComposeRuleOut *AddComparer(CTokenComparer *comparer);
    // The kind of the last element, or before any element the rule's next kind.
    CComposeRuleOut *SetRegionId(ISynRegion *kind);
    CComposeRuleOut *AddRegionId(ISynRegion *kind);

    std::vector<std::pair<GuardedPtr<CTokenComparer>, ISynRegion *>> m_aSequence;
    // Index of the element the next token is tested against.
    size_t m_itCurrent = 0;
};

// As CComposeRuleOut, leaving to a fixed state.
class CComposeRuleOutToFixedState : public CComposeRuleOut
{
public:
    CComposeRuleOutToFixedState(CState *target, CState *state, CRegionMaker *regionMaker);
    CState *GetOutState(const CToken &token) override;

    CState *m_pTarget;
};

} // namespace SyntaxParser
} // namespace TE
