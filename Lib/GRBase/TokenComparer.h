#pragma once
// Token comparers: the tests that rules and states apply to the current token.

#include "Lib/GRBase/GRBaseTypes.h"

#include <string>

namespace TE {
namespace SyntaxParser {

class CToken;

// Matches a kind and, unless the text is empty, exactly that text (case-sensitive).
class CTokenComparer : public Base::IBase
{
public:
    CTokenComparer(int type, const std::wstring &text);
    // Matches the token's own kind and text: how a string state finds the quote that
    // closes it.
    explicit CTokenComparer(const CToken &token);

    virtual bool IsEqual(const CTokenComparer &other) const;
    virtual bool Compare(const CToken &token) const;

    int m_nType = 0;
    std::wstring m_sText;
};

// Matches every token.
class CAllTokenComparer : public CTokenComparer
{
public:
    CAllTokenComparer();
    bool Compare(const CToken &token) const override;
};

// Matches a token with white space in front of it, or one of kind Space.
class CSpaceTokenComparer : public CTokenComparer
{
public:
    CSpaceTokenComparer();
    bool Compare(const CToken &token) const override;
};

// As CTokenComparer, for a token that follows the previous one directly.
class CTokenComparerNoSpace : public CTokenComparer
{
public:
    CTokenComparerNoSpace(int type, const std::wstring &text);
    bool Compare(const CToken &token) const override;
};

// Matches a token whose text is a keyword of the map with a region kind, whatever the
// token's kind. The map belongs to the states system.
class CKeywordComparer : public CTokenComparer
{
public:
    explicit CKeywordComparer(const CKeywordMap *keywords);
    bool Compare(const CToken &token) const override;

    const CKeywordMap *m_pKeywords;
};

} // namespace SyntaxParser
} // namespace TE
