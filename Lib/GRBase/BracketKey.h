#pragma once
// The text of a bracket pair's opener as a small handle: every text is held once for the
// whole program, in a table that only grows (there are few: "{", "(", "[" and the
// plug-ins' opening region texts), so a pair keeps four bytes in place of a string.

#include <cstdint>
#include <string>

namespace TE {
namespace SyntaxParser {

class CBracketKey
{
public:
    // The empty text.
    CBracketKey() = default;
    explicit CBracketKey(const std::wstring &text)
        : m_nIndex(Intern(text))
    {}
    explicit CBracketKey(const wchar_t *text)
        : CBracketKey(std::wstring(text))
    {}
    CBracketKey &operator=(const std::wstring &text)
    {
        m_nIndex = Intern(text);
        return *this;
    }
    CBracketKey &operator=(const wchar_t *text) { return *this = std::wstring(text); }

    // The text; it stays valid until the program ends.
    const std::wstring &Text() const { return TextOf(m_nIndex); }
    operator const std::wstring &() const { return Text(); }
    const wchar_t *c_str() const { return Text().c_str(); }
    bool empty() const { return m_nIndex == 0; }

    // One text, one handle.
    friend bool operator==(CBracketKey a, CBracketKey b) { return a.m_nIndex == b.m_nIndex; }
    friend bool operator!=(CBracketKey a, CBracketKey b) { return a.m_nIndex != b.m_nIndex; }
    friend bool operator==(const CBracketKey &a, const std::wstring &b) { return a.Text() == b; }
    friend bool operator!=(const CBracketKey &a, const std::wstring &b) { return a.Text() != b; }
    friend bool operator==(const std::wstring &a, const CBracketKey &b) { return a == b.Text(); }
    friend bool operator!=(const std::wstring &a, const CBracketKey &b) { return a != b.Text(); }
    friend bool operator==(const CBracketKey &a, const wchar_t *b) { return a.Text() == b; }
    friend bool operator!=(const CBracketKey &a, const wchar_t *b) { return a.Text() != b; }
    friend bool operator==(const wchar_t *a, const CBracketKey &b) { return b.Text() == a; }
    friend bool operator!=(const wchar_t *a, const CBracketKey &b) { return b.Text() != a; }

private:
    // The handle of a text, added to the table the first time it is seen (any thread).
    static uint32_t Intern(const std::wstring &text);
    static const std::wstring &TextOf(uint32_t index);

    uint32_t m_nIndex = 0;
};

} // namespace SyntaxParser
} // namespace TE
