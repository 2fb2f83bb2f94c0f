/*
 * Tests a token with the rule's comparer and, on a match, closes regions while the owner state
 * stays current; a rule without a comparer matches nothing.
 */
#include "Lib/GRBase/SimpleRule.h"

#include "Lib/GRBase/TokenComparer.h"

namespace TE {
namespace SyntaxParser {

CSimpleRule::CSimpleRule(CTokenComparer *comparer, CState *state, CRegionMaker *regionMaker)
    : CStateRuleBase(state, regionMaker)
    , m_pComparer(comparer)
{}

CSimpleRule::~CSimpleRule() = default;

bool CSimpleRule::Matches(const CToken &token) const
{
    return m_pComparer && m_pComparer->Compare(token);
}

CState *CSimpleRule::Apply(const CToken &token)
{
    if (!Matches(token))
        return nullptr;
    AppendToken(token);
    CloseRegions(Kind(0), Kind(1), OwnerContext());
    return m_pState;
}

CState *CKeywordSimpleRule::Apply(const CToken &token)
{
    if (!Matches(token))
        return nullptr;
    const int context = OwnerContext();
    // Closed before the token is appended: text at 0-3 and a token at 3-6 become k0 and k1. With
    // k0 null the text stays open and the token joins it, so k1 covers 0-6.
    CloseRegions(Kind(0), nullptr, context);
    AppendToken(token);
    CloseRegions(Kind(1), nullptr, context);
    return m_pState;
}

} // namespace SyntaxParser
} // namespace TE
