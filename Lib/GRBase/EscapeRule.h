#pragma once
// The escape of a quoted text: a matching token (a backslash) and the token after it,
// whatever that is, go into the current region together, so an escaped quote does not
// end the string. It stands before the state's closing rule.

#include "Lib/GRBase/SimpleRule.h"

namespace TE {
namespace SyntaxParser {

class CEscapeRule : public CSimpleRule
{
public:
    // Takes the comparer over. k0 is the kind the pending text closes as at the end of
    // the text (Finish), when the rule is the state's first.
    CEscapeRule(CTokenComparer *comparer, CState *state, CRegionMaker *regionMaker);
    CState *Apply(const CToken &token) override;
    // Forgets an escape whose next token has not come.
    void Reset() override;
    // An escape character came and waits for its token.
    bool IsPending() const { return m_bPending; }

private:
    bool m_bPending = false;
};

} // namespace SyntaxParser
} // namespace TE
