#pragma once
// The root of the rules a state holds. A rule tests the current token, works on the
// regions through the region maker and names the state for the next token.

#include "Lib/GRBase/GRBaseTypes.h"

#include <vector>

namespace TE {
namespace SyntaxParser {

class CToken;
class CState;
class CRegionMaker;

class CStateRuleBase : public Base::IBase
{
public:
    CStateRuleBase(CState *state, CRegionMaker *regionMaker);
    CStateRuleBase(const CStateRuleBase &) = delete;
    CStateRuleBase &operator=(const CStateRuleBase &) = delete;

    ~CStateRuleBase() override;
    // The state for the next token, or null when the rule does not apply.
    virtual CState *Apply(const CToken &token) = 0;
    virtual void Reset();
    virtual void ApplyAgain(const CToken &token);
    // Closes the pending regions as k0 (current) and k1 (temporary).
    virtual void Finish();

    // Appends a region kind; kinds are read as k0, k1, ... in the order added.
    CStateRuleBase *AddRegionId(ISynRegion *kind);

    CState *m_pState;
    CRegionMaker *m_pRegionMaker;
    std::vector<ISynRegion *> m_aRegionIds;

protected:
    // The kind at index, null when the rule has fewer.
    ISynRegion *Kind(size_t index) const;
    int OwnerContext() const;

    // Region-maker calls that do nothing while the rule has no region maker.
    void AppendToken(const CToken &token);
    void AppendTempToken(const CToken &token);
    void CloseRegions(ISynRegion *kind, ISynRegion *tempKind, int context);
    void SetRegion(ISynRegion *kind, ISynRegion *copyKind, int context);
    void SlideOrMerge(int shift);

    // Lets target process the token the owner's rule received. A target that is
    // already processing it (a state that is its own parent, or a cycle of states
    // handing the token on) is returned as it is: the regions are closed already and
    // the token ends there instead of going round again.
    CState *HandOn(CState *target, const CToken &token);
};

} // namespace SyntaxParser
} // namespace TE
