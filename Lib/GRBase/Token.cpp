/*
 * Starts a token from its first character and works out the position where its text ends.
 */
#include "Lib/GRBase/Token.h"

#include <algorithm>

namespace TE {
namespace SyntaxParser {

CToken::~CToken() = default;

CToken *CToken::Begin(const CTextPoint &spaceStart, wchar_t c, const CTextPoint &start)
{
    // Accept judges a character against the text cut so far, so the old text must go first.
    m_sText.clear();
    if (!Accept(c))
        return nullptr;
    m_ptSpaceStart = spaceStart;
    m_ptStart = start;
    m_sText.push_back(c);
    return this;
}

CTextPoint CToken::GetEndPos() const
{
    const auto lineFeeds = std::count(m_sText.begin(), m_sText.end(), L'\n');
    if (lineFeeds == 0)
        return CTextPoint(m_ptStart.x + static_cast<int>(m_sText.size()), m_ptStart.y);
    // For "ab\nc" this is 4 - 1 - 2 = 1: the token ends at column 1, one line down.
    const auto afterLast = m_sText.size() - 1 - m_sText.rfind(L'\n');
    return CTextPoint(static_cast<int>(afterLast), m_ptStart.y + static_cast<int>(lineFeeds));
}

} // namespace SyntaxParser
} // namespace TE
