#pragma once
// A token as the states see it: its text, where the text starts and where the white
// space in front of it starts.

#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

#include <string>

namespace TE {
namespace SyntaxParser {

class CToken : public Base::IBase
{
public:
    CToken() = default;
    CToken(const CToken &) = default;
    CToken &operator=(const CToken &) = default;

    // Whether the character (one UTF-16 unit) may be appended to the text cut so far.
    virtual bool Accept(wchar_t c) = 0;
    ~CToken() override;
    // Starts a new token at start with the first character c; null (and nothing
    // changed but the emptied text) when Accept refuses c.
    virtual CToken *Begin(const CTextPoint &spaceStart, wchar_t c, const CTextPoint &start);
    // The position after the last character; line feeds in the text move it to later
    // lines.
    virtual CTextPoint GetEndPos() const;
    virtual int GetType() const = 0;

    std::wstring m_sText;
    CTextPoint m_ptStart;
    // Equal to m_ptStart when the token follows the previous one directly.
    CTextPoint m_ptSpaceStart;
};

} // namespace SyntaxParser
} // namespace TE
