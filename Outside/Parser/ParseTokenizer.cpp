#include "Outside/Parser/ParseTokenizer.h"

#include <QChar>

#include <algorithm>
#include <cstdint>

namespace TE {
namespace SyntaxParser {

namespace {

constexpr uint64_t kBlanks = (uint64_t(1) << L' ') | (uint64_t(1) << L'\t') | (uint64_t(1) << L'\f')
                             | (uint64_t(1) << L'\v') | (uint64_t(1) << L'\r');

inline bool IsBlank(wchar_t c)
{
    return static_cast<unsigned>(c) <= L' ' && ((kBlanks >> c) & 1);
}

bool IsWideWordChar(wchar_t c)
{
    return QChar::isLetterOrNumber(static_cast<uint>(c));
}

// ASCII letters, digits and "_".
struct SAsciiWord
{
    bool word[128] = {};
    constexpr SAsciiWord()
    {
        for (int c = 0; c < 128; ++c)
            word[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
};
constexpr SAsciiWord kAsciiWord;

inline bool IsWordChar(wchar_t c)
{
    if (static_cast<unsigned>(c) < 0x80)
        return kAsciiWord.word[c];
    return IsWideWordChar(c);
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool Follows(std::wstring_view text, size_t pos, wchar_t c)
{
    return pos < text.size() && text[pos] == c;
}

// The length of the multi-character mark at pos, 1 when none starts there. Longest
// first where one mark begins another: "<!--", "-->", "<<<", "<?=", "?>", "</", "/*",
// "*/", "//".
size_t MarkLength(std::wstring_view text, size_t pos)
{
    switch (text[pos]) {
    case L'<':
        if (Follows(text, pos + 1, L'!') && Follows(text, pos + 2, L'-') && Follows(text, pos + 3, L'-'))
            return 4;
        if (Follows(text, pos + 1, L'<') && Follows(text, pos + 2, L'<'))
            return 3;
        if (Follows(text, pos + 1, L'?') && Follows(text, pos + 2, L'='))
            return 3;
        return Follows(text, pos + 1, L'/') ? 2 : 1;
    case L'-':
        return Follows(text, pos + 1, L'-') && Follows(text, pos + 2, L'>') ? 3 : 1;
    case L'?':
        return Follows(text, pos + 1, L'>') ? 2 : 1;
    case L'/':
        return Follows(text, pos + 1, L'*') || Follows(text, pos + 1, L'/') ? 2 : 1;
    case L'*':
        return Follows(text, pos + 1, L'/') ? 2 : 1;
    default:
        return 1;
    }
}

// "<?php" in any case (no other character lowers to an ASCII letter of it).
bool IsPhpOpen(std::wstring_view text, size_t pos)
{
    if (pos + 5 > text.size() || text[pos + 1] != L'?')
        return false;
    const wchar_t *rest = L"php";
    for (size_t i = 0; i < 3; ++i) {
        wchar_t c = text[pos + 2 + i];
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
        if (c != rest[i])
            return false;
    }
    return true;
}

} // namespace

void CParseTokenizer::SetLine(const std::wstring *text, int line, const std::wstring &lineEnd)
{
    if (text)
        SetLine(text->data(), text->size(), line, lineEnd);
    else
        SetLine(nullptr, 0, line, lineEnd);
}

void CParseTokenizer::SetLine(const wchar_t *text, size_t size, int line, const std::wstring &lineEnd)
{
    m_bLine = text != nullptr;
    m_text = text ? std::wstring_view(text, size) : std::wstring_view();
    m_nLine = line;
    m_pLineEnd = m_bLine ? &lineEnd : nullptr;
    m_nPos = 0;
    m_bEndGiven = false;
}

void CParseTokenizer::SkipLine()
{
    if (m_bLine)
        m_nPos = m_text.size();
}

void CParseTokenizer::AddRecognizer(CToken *token)
{
    m_aPending.emplace_back(token);
    m_bRecognizers = true;
}

CParseTokenizer::CParseTokenizer()
{
    for (size_t length = 0; length <= kShort; ++length)
        m_aShort[length].m_sText.assign(length, L' ');
    m_token.m_sText.reserve(64);
}

inline CParseToken &CParseTokenizer::Fill(const wchar_t *from, size_t length)
{
    if (length <= kShort) {
        CParseToken &token = m_aShort[length];
        wchar_t *to = &token.m_sText[0];
        for (size_t i = 0; i < length; ++i)
            to[i] = from[i];
        return token;
    }
    m_token.m_sText.assign(from, length);
    return m_token;
}

std::wstring CParseTokenizer::TextAfter(const CToken &token, int count) const
{
    if (!m_bLine || token.m_ptStart.y != m_nLine || count <= 0)
        return std::wstring();
    const size_t from = size_t(token.m_ptStart.x) + token.m_sText.size();
    if (from >= m_text.size())
        return std::wstring();
    return std::wstring(m_text.substr(from, size_t(count)));
}

void CParseTokenizer::TakeRecognizers()
{
    m_aCurrent = std::move(m_aPending);
    m_aPending.clear();
    m_bRecognizers = !m_aCurrent.empty();
}

const CToken *CParseTokenizer::Recognize(const CTextPoint &space, const CTextPoint &start)
{
    const std::wstring_view text = m_text;
    const size_t size = text.size();
    const wchar_t first = text[m_nPos];
    for (const auto &recognizer : m_aCurrent) {
        if (recognizer->Begin(space, first, start)) {
            ++m_nPos;
            while (m_nPos < size && recognizer->Accept(text[m_nPos])) {
                recognizer->m_sText.push_back(text[m_nPos]);
                ++m_nPos;
            }
            return recognizer.get();
        }
    }
    return nullptr;
}

const CToken *CParseTokenizer::EndOfLine(size_t spaceStart)
{
    if (m_bEndGiven || !m_pLineEnd || m_pLineEnd->empty())
        return nullptr;
    m_bEndGiven = true;
    CParseToken &token = Fill(m_pLineEnd->data(), m_pLineEnd->size());
    token.m_nType = LineEnd;
    token.m_ptSpaceStart = CTextPoint(int(spaceStart), m_nLine);
    token.m_ptStart = CTextPoint(int(m_nPos), m_nLine);
    token.m_bToNextLine = m_pLineEnd->size() == 1 && (*m_pLineEnd)[0] == L'\n';
    return &token;
}

const CToken *CParseTokenizer::Next(const SRunStops *run)
{
    // Recognizers are rare: their handling stays out of the common path.
    if (m_bRecognizers)
        TakeRecognizers();
    // Without a line the text is empty and there is no line end: nothing comes.
    const wchar_t *const text = m_text.data();
    const size_t size = m_text.size();
    const size_t spaceStart = m_nPos;
    size_t pos = spaceStart;
    while (pos < size && IsBlank(text[pos]))
        ++pos;
    m_nPos = pos;
    if (pos >= size)
        return EndOfLine(spaceStart);
    const CTextPoint space(int(spaceStart), m_nLine);
    const CTextPoint start(int(pos), m_nLine);
    if (!m_aCurrent.empty()) {
        if (const CToken *recognized = Recognize(space, start))
            return recognized;
    }
    const wchar_t first = text[pos];
    size_t end = pos + 1;
    int type = Delimiter;
    bool toNextLine = false;
    if (run && !run->Has(first) && m_aCurrent.empty()) {
        type = TextRun;
        while (end < size && !run->Has(text[end]))
            ++end;
        if (end == size && run->lineEnd && m_pLineEnd && m_pLineEnd->size() == 1
            && (*m_pLineEnd)[0] == L'\n') {
            // One token less for the line: the rest of it with its line end.
            toNextLine = true;
            m_bEndGiven = true;
        } else {
            // Blanks before a stop are no part of the stretch.
            while (IsBlank(text[end - 1]))
                --end;
        }
    } else if (IsWordChar(first)) {
        type = IsDigit(first) ? Number : Word;
        while (end < size && IsWordChar(text[end]))
            ++end;
    } else if (first == L'<' && IsPhpOpen(m_text, pos) && (pos + 5 == size || IsBlank(text[pos + 5]))) {
        end = pos + 5; // the PHP opening tag wants white space (or the line end) behind it
    } else {
        end = pos + MarkLength(m_text, pos);
    }
    m_nPos = end;
    CParseToken *token;
    if (toNextLine) {
        // The text and a line feed (the store need not hold one after the line).
        const size_t length = end - pos + 1;
        if (length <= kShort) {
            token = &m_aShort[length];
            std::copy(text + pos, text + end, &token->m_sText[0]);
            token->m_sText[length - 1] = L'\n';
        } else {
            token = &m_token;
            m_token.m_sText.assign(text + pos, length - 1);
            m_token.m_sText += L'\n';
        }
    } else {
        token = &Fill(text + pos, end - pos);
    }
    token->m_nType = type;
    token->m_ptSpaceStart = space;
    token->m_ptStart = start;
    token->m_bToNextLine = toNextLine;
    return token;
}

} // namespace SyntaxParser
} // namespace TE
