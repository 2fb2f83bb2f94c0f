#include "Outside/Parser/ParseTokenizer.h"

#include <QChar>

#include <algorithm>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TE {
namespace SyntaxParser {

namespace {

constexpr uint64_t kBlanks = (uint64_t(1) << L' ') | (uint64_t(1) << L'\t') | (uint64_t(1) << L'\f')
                             | (uint64_t(1) << L'\v') | (uint64_t(1) << L'\r');

inline bool IsBlank(wchar_t c)
{
    return static_cast<unsigned>(c) <= L' ' && ((kBlanks >> c) & 1);
}

// Where a line's indentation leaves off, taken four units at a time; the rest of it
// is left to the caller.
inline size_t SkipIndent(const wchar_t *text, size_t size)
{
    size_t pos = 0;
#if defined(__SSE2__) && __SIZEOF_WCHAR_T__ == 4
    const __m128i space = _mm_set1_epi32(L' ');
    const __m128i tab = _mm_set1_epi32(L'\t');
    while (pos + 4 <= size) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + pos));
        const __m128i blank = _mm_or_si128(_mm_cmpeq_epi32(chars, space), _mm_cmpeq_epi32(chars, tab));
        if (_mm_movemask_epi8(blank) != 0xffff)
            break;
        pos += 4;
    }
#else
    (void)text;
    (void)size;
#endif
    return pos;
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

// Copies a short text: from four units on in blocks of four, the last block
// overlapping the one before.
inline void CopyUnits(wchar_t *to, const wchar_t *from, size_t length)
{
    if (length < 4) {
        // Mostly a single delimiter.
        if (length > 0) {
            to[0] = from[0];
            if (length > 1) {
                to[1] = from[1];
                if (length > 2)
                    to[2] = from[2];
            }
        }
        return;
    }
    for (size_t i = 0; i + 4 < length; i += 4)
        std::memcpy(to + i, from + i, 4 * sizeof(wchar_t));
    std::memcpy(to + length - 4, from + length - 4, 4 * sizeof(wchar_t));
}

// The first stop of run from pos on, or size.
inline size_t RunEnd(const wchar_t *text, size_t pos, size_t size, const SRunStops &run)
{
#if defined(__SSE2__) && __SIZEOF_WCHAR_T__ == 4
    // Comments and strings stop at one or two characters and run long: compare four
    // units at a time with each stop.
    static_assert(SRunStops::kFew == 3, "three stops compared");
    if (!run.wide && run.fewCount > 0 && run.fewCount <= SRunStops::kFew) {
        const __m128i stop0 = _mm_set1_epi32(run.few[0]);
        const __m128i stop1 = _mm_set1_epi32(run.few[1]);
        const __m128i stop2 = _mm_set1_epi32(run.few[2]);
        for (; pos + 4 <= size; pos += 4) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + pos));
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(chars, stop0), _mm_cmpeq_epi32(chars, stop1)),
                                             _mm_cmpeq_epi32(chars, stop2));
            if (const int mask = _mm_movemask_epi8(hit))
                return pos + size_t(__builtin_ctz(unsigned(mask)) >> 2);
        }
    }
#endif
    // Has, with the bits and the answer for wide characters held for the scan.
    const uint64_t *bits = run.bits;
    const bool wide = run.wide;
    for (; pos < size; ++pos) {
        const uint32_t c = static_cast<uint32_t>(text[pos]);
        if (c < 128 ? (bits[c >> 6] >> (c & 63)) & 1 : wide)
            break;
    }
    return pos;
}

// The end of the word that goes on at pos; beyond ASCII, out of the common path.
__attribute__((noinline)) size_t WideWordEnd(const wchar_t *text, size_t pos, size_t size)
{
    while (pos < size && IsWordChar(text[pos]))
        ++pos;
    return pos;
}

// Whether the word goes on with the unit at pos; where it does not, its end in end
// (found further on beyond ASCII).
inline bool WordGoesOn(const wchar_t *text, size_t pos, size_t size, size_t &end)
{
    const uint32_t c = static_cast<uint32_t>(text[pos]);
    if (c >= 0x80) {
        end = WideWordEnd(text, pos, size);
        return false;
    }
    end = pos;
    return kAsciiWord.word[c];
}

inline size_t WordEnd(const wchar_t *text, size_t pos, size_t size)
{
    size_t end;
    // One bounds check for four units while they fit.
    for (; pos + 4 <= size; pos += 4) {
        if (!WordGoesOn(text, pos, size, end) || !WordGoesOn(text, pos + 1, size, end)
            || !WordGoesOn(text, pos + 2, size, end) || !WordGoesOn(text, pos + 3, size, end))
            return end;
    }
    for (; pos < size; ++pos) {
        if (!WordGoesOn(text, pos, size, end))
            return end;
    }
    return pos;
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool Follows(std::wstring_view text, size_t pos, wchar_t c)
{
    return pos < text.size() && text[pos] == c;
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

// "<?php" with the blank or line break (or the line end) it wants behind it.
bool IsPhpOpenTag(std::wstring_view text, size_t pos)
{
    return IsPhpOpen(text, pos)
           && (pos + 5 == text.size() || text[pos + 5] == L' ' || text[pos + 5] == L'\t' || text[pos + 5] == L'\r');
}

// The length of the multi-character mark at pos, 1 when none starts there. Longest
// first where one mark begins another: "<!--", "-->", "<<<", "<?=", "?>", "</", "/*",
// "*/", "//". Of a longer run of "<" only the last three make "<<<" (PHP reads
// "1<<<<<EOT" as a shift and a heredoc), and "</" gives way to a comment after it. A
// PHP opening tag takes the last "<" of a run ("x<<<?php" is text, then PHP).
size_t MarkLength(std::wstring_view text, size_t pos)
{
    switch (text[pos]) {
    case L'<':
        if (Follows(text, pos + 1, L'!') && Follows(text, pos + 2, L'-') && Follows(text, pos + 3, L'-'))
            return 4;
        if (Follows(text, pos + 1, L'<') && Follows(text, pos + 2, L'<')) {
            if (Follows(text, pos + 3, L'<'))
                return 1;
            if (Follows(text, pos + 3, L'?') && (Follows(text, pos + 4, L'=') || IsPhpOpenTag(text, pos + 2)))
                return 1;
            return 3;
        }
        if (Follows(text, pos + 1, L'?') && Follows(text, pos + 2, L'='))
            return 3;
        if (Follows(text, pos + 2, L'*') || Follows(text, pos + 2, L'/'))
            return 1;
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

// Where the token that starts at pos (no blank) ends, and its type; a stretch of text
// is cut at its stop or the line end, the blanks before it left to TrimRun.
inline size_t
CutEnd(std::wstring_view line, size_t pos, const SRunStops *run, bool marks, int &type)
{
    const wchar_t *const text = line.data();
    const size_t size = line.size();
    const wchar_t first = text[pos];
    if (run && !run->Has(first)) {
        type = TextRun;
        return RunEnd(text, pos + 1, size, *run);
    }
    if (IsWordChar(first)) {
        type = IsDigit(first) ? Number : Word;
        return WordEnd(text, pos + 1, size);
    }
    type = Delimiter;
    if (!marks)
        return pos + 1;
    if (first == L'<' && IsPhpOpenTag(line, pos))
        return pos + 5;
    return pos + MarkLength(line, pos);
}

// Blanks before a stop are no part of the stretch that ends at end.
inline size_t TrimRun(const wchar_t *text, size_t end)
{
    while (IsBlank(text[end - 1]))
        --end;
    return end;
}

} // namespace

size_t
CParseTokenizer::CutLength(std::wstring_view text, size_t pos, const SRunStops *run, bool marks)
{
    int type = Delimiter;
    size_t end = CutEnd(text, pos, run, marks, type);
    if (type == TextRun)
        end = TrimRun(text.data(), end);
    return end - pos;
}

size_t CParseTokenizer::StopAt(const wchar_t *text, size_t pos, size_t size, const SRunStops &stops)
{
    return RunEnd(text, pos, size, stops);
}

size_t CParseTokenizer::SkipSpaces(const wchar_t *text, size_t pos, size_t size)
{
    pos += SkipIndent(text + pos, size - pos);
    while (pos < size && (text[pos] == L' ' || text[pos] == L'\t'))
        ++pos;
    return pos;
}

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
    m_bFeed = m_bLine && lineEnd.size() == 1 && lineEnd[0] == L'\n';
    m_nPos = 0;
    m_nReach = 0;
    m_bEndGiven = false;
}

void CParseTokenizer::SkipLine()
{
    if (m_bLine)
        m_nPos = m_text.size();
}

void CParseTokenizer::DropRecognizers()
{
    // Those cutting the current token stay: it may be one of them.
    m_aPending.clear();
    m_bRecognizers = m_bCurrent;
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

inline CParseToken &CParseTokenizer::TokenOfLength(size_t length)
{
    if (length <= kShort)
        return m_aShort[length];
    // A text no longer than the one before needs no string call.
    m_token.m_sText.resize(length);
    return m_token;
}

// Copies a token's text: short ones in blocks, long ones in one go.
inline void CopyText(wchar_t *to, const wchar_t *from, size_t length, size_t shortest)
{
    if (length <= shortest)
        CopyUnits(to, from, length);
    else
        std::memcpy(to, from, length * sizeof(wchar_t));
}

inline CParseToken &CParseTokenizer::Fill(const wchar_t *from, size_t length)
{
    CParseToken &token = TokenOfLength(length);
    CopyText(&token.m_sText[0], from, length, kShort);
    return token;
}

std::wstring CParseTokenizer::TextAfter(const CToken &token, int count) const
{
    if (!m_bLine || token.m_ptStart.y != m_nLine || count <= 0)
        return std::wstring();
    const size_t from = size_t(token.m_ptStart.x) + token.m_sText.size();
    m_nReach = std::max(m_nReach, from + size_t(count));
    if (from >= m_text.size())
        return std::wstring();
    return std::wstring(m_text.substr(from, size_t(count)));
}

bool CParseTokenizer::ReturnBefore(const CToken &token) const
{
    if (!m_bLine || token.m_ptStart.y != m_nLine || token.m_ptSpaceStart.y != m_nLine)
        return false;
    const size_t from = size_t(std::max(0, token.m_ptSpaceStart.x));
    const size_t to = std::min(m_text.size(), size_t(std::max(0, token.m_ptStart.x)));
    return from < to && m_text.substr(from, to - from).find(L'\r') != std::wstring_view::npos;
}

void CParseTokenizer::TakeRecognizers()
{
    m_aCurrent = std::move(m_aPending);
    m_aPending.clear();
    m_bCurrent = !m_aCurrent.empty();
    m_bRecognizers = m_bCurrent;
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
    token.m_bToNextLine = m_bFeed;
    return &token;
}

const CToken *CParseTokenizer::Scan(const SRunStops *run, bool marks)
{
    // Recognizers are rare: their handling stays out of the common path.
    if (m_bRecognizers)
        TakeRecognizers();
    // Without a line the text is empty and there is no line end: nothing comes.
    const wchar_t *const text = m_text.data();
    const size_t size = m_text.size();
    const size_t spaceStart = m_nPos;
    size_t pos = spaceStart;
    if (pos == 0)
        pos = SkipIndent(text, size);
    // The indentation holds no carriage return: the blanks after it are looked at as
    // they are passed.
    bool returnBefore = false;
    for (; pos < size; ++pos) {
        const wchar_t c = text[pos];
        if (!IsBlank(c))
            break;
        returnBefore |= c == L'\r';
    }
    m_nPos = pos;
    if (pos >= size)
        return EndOfLine(spaceStart);
    // A carriage return may end what the stretch belongs to (a line comment of PHP):
    // the token after one comes cut as usual, for whichever state takes it.
    if (returnBefore)
        run = nullptr;
    if (m_bCurrent) {
        if (const CToken *recognized = Recognize(CTextPoint(int(spaceStart), m_nLine), CTextPoint(int(pos), m_nLine)))
            return recognized;
        // Recognizers see every token's start: no stretches of text then.
        run = nullptr;
    }
    int type = Delimiter;
    size_t end = CutEnd(m_text, pos, run, marks, type);
    bool toNextLine = false;
    if (type == TextRun) {
        if (end == size && run->lineEnd && m_bFeed) {
            // One token less for the line: the rest of it with its line end.
            toNextLine = true;
            m_bEndGiven = true;
        } else {
            end = TrimRun(text, end);
        }
    }
    m_nPos = end;
    CParseToken *token;
    if (toNextLine) {
        // The text and a line feed (the store need not hold one after the line).
        token = &TokenOfLength(end - pos + 1);
        CopyText(&token->m_sText[0], text + pos, end - pos, kShort);
        token->m_sText[end - pos] = L'\n';
    } else {
        token = &Fill(text + pos, end - pos);
    }
    token->m_nType = type;
    token->m_ptSpaceStart = CTextPoint(int(spaceStart), m_nLine);
    token->m_ptStart = CTextPoint(int(pos), m_nLine);
    token->m_bToNextLine = toNextLine;
    return token;
}

} // namespace SyntaxParser
} // namespace TE
