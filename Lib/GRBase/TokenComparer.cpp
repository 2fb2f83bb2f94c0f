/*
 * Tests a token by kind, text and the white space before it. The base class compares kind and
 * text, and the derived classes override Compare to widen, narrow or replace that test. White
 * space is read from the token's two positions, not from its text.
 */
#include "Lib/GRBase/TokenComparer.h"

#include "Lib/GRBase/Token.h"

namespace TE {
namespace SyntaxParser {

namespace {

bool HasSpaceBefore(const CToken &token)
{
    return token.m_ptSpaceStart != token.m_ptStart;
}

} // namespace

CTokenComparer::CTokenComparer(int type, const std::wstring &text)
    : m_nType(type)
    , m_sText(text)
{}

CTokenComparer::CTokenComparer(const CToken &token)
    : m_nType(token.GetType())
    , m_sText(token.m_sText)
{}

bool CTokenComparer::IsEqual(const CTokenComparer &other) const
{
    // Here an empty text equals only another empty text; it is not the wildcard it is in Compare.
    return m_nType == other.m_nType && m_sText == other.m_sText;
}

bool CTokenComparer::Compare(const CToken &token) const
{
    return token.GetType() == m_nType && (m_sText.empty() || m_sText == token.m_sText);
}

CAllTokenComparer::CAllTokenComparer()
    : CTokenComparer(Word, std::wstring())
{}

bool CAllTokenComparer::Compare(const CToken &) const
{
    return true;
}

CSpaceTokenComparer::CSpaceTokenComparer()
    : CTokenComparer(Space, std::wstring())
{}

bool CSpaceTokenComparer::Compare(const CToken &token) const
{
    // Covers both ways white space shows up: skipped in front of a token, or delivered as a token
    // itself.
    return HasSpaceBefore(token) || token.GetType() == Space;
}

CTokenComparerNoSpace::CTokenComparerNoSpace(int type, const std::wstring &text)
    : CTokenComparer(type, text)
{}

bool CTokenComparerNoSpace::Compare(const CToken &token) const
{
    return CTokenComparer::Compare(token) && !HasSpaceBefore(token);
}

CKeywordComparer::CKeywordComparer(const CKeywordMap *keywords)
    : CTokenComparer(Identifier, std::wstring())
    , m_pKeywords(keywords)
{}

bool CKeywordComparer::Compare(const CToken &token) const
{
    // Without a map nothing matches.
    if (!m_pKeywords)
        return false;
    const auto it = m_pKeywords->find(token.m_sText);
    // A word listed with a null region kind counts as no keyword.
    return it != m_pKeywords->end() && it->second != nullptr;
}

} // namespace SyntaxParser
} // namespace TE
