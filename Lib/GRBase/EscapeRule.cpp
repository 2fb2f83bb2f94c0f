/*
 * Carries one flag from a matching token to the next Apply call, which takes its token without
 * testing it.
 */
#include "Lib/GRBase/EscapeRule.h"

namespace TE {
namespace SyntaxParser {

CEscapeRule::CEscapeRule(CTokenComparer *comparer, CState *state, CRegionMaker *regionMaker)
    : CSimpleRule(comparer, state, regionMaker)
{}

CState *CEscapeRule::Apply(const CToken &token)
{
    // Checked before Matches, so the second of two backslashes ends the escape.
    if (m_bPending) {
        m_bPending = false;
        AppendToken(token);
        return m_pState;
    }
    if (!Matches(token))
        return nullptr;
    AppendToken(token);
    m_bPending = true;
    return m_pState;
}

void CEscapeRule::Reset()
{
    m_bPending = false;
}

} // namespace SyntaxParser
} // namespace TE
