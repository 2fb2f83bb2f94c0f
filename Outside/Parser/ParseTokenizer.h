#pragma once
// Cuts one line at a time into the tokens the states see: words, numbers, one-character
// delimiters, a few multi-character marks the built-in languages read as one token
// ("<?php", "?>", "<!--", "/*", ...) and the line end. Recognizers handed by states go
// first. A language's states written on the library see every delimiter alone.

#include "Lib/GRBase/GRBase.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TE {
namespace SyntaxParser {

// The type of a token that holds a stretch of text a state takes as it comes (the
// inside of a comment or a string), neither a word nor a delimiter.
constexpr int TextRun = 8;

// The ASCII characters a stretch of text stops before: those that mean something to
// the state reading it (a closing quote, an escape, a comment's end) or may start
// another language there.
struct SRunStops
{
    SRunStops() = default;
    explicit SRunStops(const wchar_t *chars)
    {
        for (; *chars; ++chars)
            Add(*chars);
    }
    void Add(wchar_t c)
    {
        if (static_cast<unsigned>(c) >= 128 || Has(c))
            return;
        bits[c >> 6] |= uint64_t(1) << (c & 63);
        if (fewCount == 0) {
            for (wchar_t &slot : few)
                slot = c;
        } else if (fewCount < kFew) {
            few[fewCount] = c;
        }
        if (fewCount <= kFew)
            ++fewCount;
    }
    // ASCII letters, digits and "_", and every character beyond ASCII: a state that
    // looks at words sees each of them whole.
    void AddWordChars()
    {
        for (wchar_t c = L'0'; c <= L'9'; ++c)
            Add(c);
        for (wchar_t c = L'a'; c <= L'z'; ++c) {
            Add(c);
            Add(wchar_t(c - L'a' + L'A'));
        }
        Add(L'_');
        wide = true;
    }
    bool Has(wchar_t c) const
    {
        if (static_cast<unsigned>(c) < 128)
            return (bits[c >> 6] >> (c & 63)) & 1;
        return wide;
    }

    uint64_t bits[2] = {};
    // The stops one by one while they are few (the unused places repeat the first),
    // so that a stretch can be scanned several characters at a time; fewCount goes
    // beyond kFew when there are more.
    static constexpr int kFew = 3;
    wchar_t few[kFew] = {};
    int fewCount = 0;
    bool wide = false;
    // The line end joins a stretch that reaches it: the state takes a line end as it
    // takes the text before it.
    bool lineEnd = false;
};

class CParseToken : public CToken
{
public:
    explicit CParseToken(int type = Delimiter)
        : m_nType(type)
    {}
    bool Accept(wchar_t) override { return false; }
    int GetType() const override { return m_nType; }
    // Only a line end, or a stretch of text joined with it, holds a line feed.
    CTextPoint GetEndPos() const override
    {
        // Mostly a single line feed: the start of the next line.
        if (m_bToNextLine)
            return CTextPoint(0, m_ptStart.y + 1);
        if (m_nType == LineEnd)
            return CToken::GetEndPos();
        return CTextPoint(m_ptStart.x + int(m_sText.size()), m_ptStart.y);
    }

    int m_nType;
    // The text ends with the line's single line feed.
    bool m_bToNextLine = false;
};

class CParseTokenizer : public ITokenizer, public ITokenSource
{
public:
    CParseTokenizer();
    // lineEnd is the line's break, empty for the last line. Both are kept by address:
    // they must stay while the line is read.
    void SetLine(const std::wstring *text, int line, const std::wstring &lineEnd);
    void SetLine(const wchar_t *text, size_t size, int line, const std::wstring &lineEnd);
    // The next token of the line (the line end last), null after it. Valid until the
    // next call. With run, text that does not start with one of its stops is handed
    // as one token of type TextRun up to the next stop or the line end, without the
    // blanks before that: the tokens it would otherwise be cut into, joined; not after a
    // carriage return among the blanks before it. Without marks every delimiter is a
    // token of its own (for states that are not built-in).
    const CToken *Next(const SRunStops *run = nullptr, bool marks = true)
    {
        // Every line ends with a call after its end: no call for that one. Recognizers
        // handed for the next token wait for the next line.
        if (m_bEndGiven)
            return nullptr;
        return Scan(run, marks);
    }
    // Drops the recognizers handed over for the next token (the lexing restarts).
    void DropRecognizers();
    // Where the blanks before the next token start.
    size_t Position() const { return m_nPos; }
    // Whether the lexing of the line can stop here and go on later from Position()
    // (GoTo): a token of the line is next, and no recognizer waits for it.
    bool CanStop() const { return m_bLine && !m_bEndGiven && !m_bRecognizers && m_nPos < m_text.size(); }
    // Goes on at pos of the line set, as after a token that ended there.
    void GoTo(size_t pos)
    {
        m_nPos = std::min(pos, m_text.size());
        m_bEndGiven = false;
    }
    // The furthest column of the line a state has looked at (TextAfter) or the tokens
    // have reached, since the line was set.
    size_t Reach() const { return std::max(m_nReach, m_nPos); }
    // Drops the rest of the line but its end.
    void SkipLine();
    // The line has a break to hand as its last token.
    bool HasLineEnd() const { return m_pLineEnd && !m_pLineEnd->empty(); }
    // The line is read, its break taken as well.
    void EndLine()
    {
        m_nPos = m_text.size();
        m_bEndGiven = true;
    }
    // The text right after the token, at most count units, on the same line.
    std::wstring TextAfter(const CToken &token, int count) const;
    // The text of the line being read.
    std::wstring_view LineText() const { return m_text; }
    // The length of the token Next cuts at pos of text (a unit that is no blank) with
    // run and marks: no line end joined, no recognizer asked.
    static size_t CutLength(std::wstring_view text, size_t pos, const SRunStops *run, bool marks);
    // The first of the stops in text from pos on, or size; and the first unit from pos
    // on that is no space or tab, or size.
    static size_t StopAt(const wchar_t *text, size_t pos, size_t size, const SRunStops &stops);
    static size_t SkipSpaces(const wchar_t *text, size_t pos, size_t size);
    // Whether a carriage return stands in the blanks before the token: a line break to
    // a language that takes one alone as such.
    bool ReturnBefore(const CToken &token) const;

    void AddRecognizer(CToken *token) override;
    ITokenizer *GetTokenizer() override { return this; }

private:
    const CToken *Scan(const SRunStops *run, bool marks);
    // The token to hand out with the text: short texts go into a token whose text has
    // their length already, so no string call runs for them.
    CParseToken &Fill(const wchar_t *from, size_t length);
    // The token for a text of length units, its text already that long.
    CParseToken &TokenOfLength(size_t length);
    // The line end's token once, then null.
    const CToken *EndOfLine(size_t spaceStart);
    __attribute__((noinline)) void TakeRecognizers();
    // The token of the first recognizer that takes the character at the position.
    __attribute__((noinline)) const CToken *Recognize(const CTextPoint &space, const CTextPoint &start);

    std::wstring_view m_text;
    bool m_bLine = false;
    const std::wstring *m_pLineEnd = nullptr;
    // The line ends with a single line feed.
    bool m_bFeed = false;
    int m_nLine = 0;
    size_t m_nPos = 0;
    mutable size_t m_nReach = 0;
    bool m_bEndGiven = false;
    // Handed out by Next, refilled for every token: no allocation per token. Texts up
    // to kShort units long go into the token of their length, the longer ones into
    // m_token.
    static constexpr size_t kShort = 16;
    CParseToken m_aShort[kShort + 1];
    CParseToken m_token;
    std::vector<std::unique_ptr<CToken>> m_aPending;
    std::vector<std::unique_ptr<CToken>> m_aCurrent;
    // Either list holds a recognizer.
    bool m_bRecognizers = false;
    // m_aCurrent holds one.
    bool m_bCurrent = false;
};

} // namespace SyntaxParser
} // namespace TE
