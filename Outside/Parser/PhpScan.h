#pragma once
// How long php's own tokens are, read from a line's text: numbers, names, operators
// and casts. The code state cuts PHP into regions at these boundaries, whatever pieces
// the line tokenizer gave.

#include <cstddef>
#include <string_view>

namespace TE {
namespace SyntaxParser {
namespace PhpScan {

inline bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

namespace Detail {

// For each ASCII character: 1 when a name may start with it, 2 when a name may go on
// with it.
struct SLabelChars
{
    unsigned char of[128] = {};
    constexpr SLabelChars()
    {
        for (int c = 0; c < 128; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
            of[c] = static_cast<unsigned char>((letter ? 1 : 0) | (letter || (c >= '0' && c <= '9') ? 2 : 0));
        }
    }
};
inline constexpr SLabelChars kLabelChars;

} // namespace Detail

// php takes every byte beyond ASCII as a letter of a name.
inline bool IsLabelStart(wchar_t c)
{
    return static_cast<unsigned>(c) >= 0x80 || (Detail::kLabelChars.of[c] & 1);
}

inline bool IsLabelChar(wchar_t c)
{
    return static_cast<unsigned>(c) >= 0x80 || (Detail::kLabelChars.of[c] & 2);
}

inline bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\f' || c == L'\v';
}

// The length of the name at pos (0 when none starts there).
inline size_t LabelLength(std::wstring_view s, size_t pos)
{
    if (pos >= s.size() || !IsLabelStart(s[pos]))
        return 0;
    size_t end = pos + 1;
    while (end < s.size() && IsLabelChar(s[end]))
        ++end;
    return end - pos;
}

// A name with its namespace parts ("A\B\c", "\A", "namespace\a"): one token to php.
inline size_t QualifiedLength(std::wstring_view s, size_t pos)
{
    size_t end = pos;
    if (end < s.size() && s[end] == L'\\')
        ++end;
    size_t label = LabelLength(s, end);
    if (label == 0)
        return 0;
    end += label;
    while (end + 1 < s.size() && s[end] == L'\\' && (label = LabelLength(s, end + 1)) > 0)
        end += 1 + label;
    return end - pos;
}

namespace Detail {

// Digits of one kind, joined by single underscores.
template<typename IsIn>
size_t Digits(std::wstring_view s, size_t pos, IsIn isIn)
{
    size_t end = pos;
    if (end >= s.size() || !isIn(s[end]))
        return 0;
    while (end < s.size()) {
        if (isIn(s[end]))
            ++end;
        else if (s[end] == L'_' && end + 1 < s.size() && isIn(s[end + 1]))
            ++end;
        else
            break;
    }
    return end - pos;
}

inline bool IsHex(wchar_t c)
{
    return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

} // namespace Detail

// The length of the number at pos: integers in four bases, decimals and exponents,
// with "_" between digits (0 when no number starts there).
inline size_t NumberLength(std::wstring_view s, size_t pos)
{
    using Detail::Digits;
    auto dec = [](wchar_t c) { return IsDigit(c); };
    if (pos >= s.size())
        return 0;
    if (s[pos] == L'0' && pos + 1 < s.size()) {
        const wchar_t base = s[pos + 1];
        size_t n = 0;
        if (base == L'x' || base == L'X')
            n = Digits(s, pos + 2, Detail::IsHex);
        else if (base == L'b' || base == L'B')
            n = Digits(s, pos + 2, [](wchar_t c) { return c == L'0' || c == L'1'; });
        else if (base == L'o' || base == L'O')
            n = Digits(s, pos + 2, [](wchar_t c) { return c >= L'0' && c <= L'7'; });
        if (n > 0)
            return 2 + n;
    }
    size_t end = pos + Digits(s, pos, dec);
    const bool whole = end > pos;
    if (end < s.size() && s[end] == L'.') {
        const size_t fraction = Digits(s, end + 1, dec);
        if (whole || fraction > 0)
            end += 1 + fraction;
    }
    if (end == pos)
        return 0;
    if (end < s.size() && (s[end] == L'e' || s[end] == L'E')) {
        size_t at = end + 1;
        if (at < s.size() && (s[at] == L'+' || s[at] == L'-'))
            ++at;
        const size_t exponent = Digits(s, at, dec);
        if (exponent > 0)
            end = at + exponent;
    }
    return end - pos;
}

// What an operator token is to the statement checker.
enum class EOp { Plain, Assign, ObjectOperator, ScopeOperator, DoubleArrow, Dot, Comma, Semicolon, Open, Close };

// The length of the punctuation token at pos (at least 1) and its class.
inline size_t OperatorLength(std::wstring_view s, size_t pos, EOp &op)
{
    const wchar_t c = s[pos];
    const wchar_t c1 = pos + 1 < s.size() ? s[pos + 1] : 0;
    const wchar_t c2 = pos + 2 < s.size() ? s[pos + 2] : 0;
    op = EOp::Plain;
    // An operator that ends in "=" after a first character: a compound assignment.
    auto assignAfter = [&op](size_t length) {
        op = EOp::Assign;
        return length;
    };
    switch (c) {
    case L'=':
        if (c1 == L'=')
            return c2 == L'=' ? 3 : 2;
        if (c1 == L'>') {
            op = EOp::DoubleArrow;
            return 2;
        }
        op = EOp::Assign;
        return 1;
    case L'!':
        if (c1 == L'=')
            return c2 == L'=' ? 3 : 2;
        return 1;
    case L'<':
        if (c1 == L'<')
            return c2 == L'=' ? assignAfter(3) : 2;
        if (c1 == L'=')
            return c2 == L'>' ? 3 : 2;
        return c1 == L'>' ? 2 : 1;
    case L'>':
        if (c1 == L'>')
            return c2 == L'=' ? assignAfter(3) : 2;
        return c1 == L'=' ? 2 : 1;
    case L'*':
        if (c1 == L'*')
            return c2 == L'=' ? assignAfter(3) : 2;
        return c1 == L'=' ? assignAfter(2) : 1;
    case L'?':
        if (c1 == L'?')
            return c2 == L'=' ? assignAfter(3) : 2;
        if (c1 == L'-' && c2 == L'>') {
            op = EOp::ObjectOperator;
            return 3;
        }
        return 1;
    case L'.':
        if (c1 == L'.' && c2 == L'.')
            return 3;
        if (c1 == L'=')
            return assignAfter(2);
        op = EOp::Dot;
        return 1;
    case L'-':
        if (c1 == L'>') {
            op = EOp::ObjectOperator;
            return 2;
        }
        if (c1 == L'-')
            return 2;
        return c1 == L'=' ? assignAfter(2) : 1;
    case L'+':
        if (c1 == L'+')
            return 2;
        return c1 == L'=' ? assignAfter(2) : 1;
    case L'&':
    case L'|':
        if (c1 == c)
            return 2;
        return c1 == L'=' ? assignAfter(2) : 1;
    case L'/':
    case L'%':
    case L'^':
        return c1 == L'=' ? assignAfter(2) : 1;
    case L':':
        if (c1 == L':') {
            op = EOp::ScopeOperator;
            return 2;
        }
        return 1;
    case L',':
        op = EOp::Comma;
        return 1;
    case L';':
        op = EOp::Semicolon;
        return 1;
    case L'(':
    case L'[':
    case L'{':
        op = EOp::Open;
        return 1;
    case L')':
    case L']':
    case L'}':
        op = EOp::Close;
        return 1;
    default:
        return 1;
    }
}

// The length of a cast at pos ("(int)", "( string )"), 0 when none starts there.
inline size_t CastLength(std::wstring_view s, size_t pos)
{
    if (pos >= s.size() || s[pos] != L'(')
        return 0;
    size_t at = pos + 1;
    while (at < s.size() && (s[at] == L' ' || s[at] == L'\t'))
        ++at;
    const size_t label = LabelLength(s, at);
    if (label == 0 || label > 7)
        return 0;
    wchar_t word[8] = {};
    for (size_t i = 0; i < label; ++i) {
        wchar_t c = s[at + i];
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
        word[i] = c;
    }
    // Their lengths known here: a bracket before a name is asked about often.
    static constexpr std::wstring_view kTypes[] = {L"int",    L"integer", L"bool",   L"boolean",
                                                   L"float",  L"double",  L"real",   L"string",
                                                   L"binary", L"array",   L"object", L"unset"};
    const std::wstring_view name(word, label);
    bool known = false;
    for (const std::wstring_view type : kTypes) {
        if (type.size() == label && type == name) {
            known = true;
            break;
        }
    }
    if (!known)
        return 0;
    at += label;
    while (at < s.size() && (s[at] == L' ' || s[at] == L'\t'))
        ++at;
    if (at >= s.size() || s[at] != L')')
        return 0;
    return at + 1 - pos;
}

// The first character after the blanks from pos on the line, 0 at its end.
inline wchar_t NextChar(std::wstring_view s, size_t pos, size_t *at = nullptr)
{
    while (pos < s.size() && IsBlank(s[pos]))
        ++pos;
    if (at)
        *at = pos;
    return pos < s.size() ? s[pos] : 0;
}

} // namespace PhpScan
} // namespace SyntaxParser
} // namespace TE
