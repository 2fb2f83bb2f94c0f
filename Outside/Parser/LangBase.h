#pragma once
// Shared ground of the built-in languages: a states system that keeps the kind of the
// region its states are growing, and states that decide token by token in code.

#include "Lib/GRBase/GRBase.h"
#include "Outside/Parser/ParseTokenizer.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CParseTokenizer;
class CLangKind;
struct SKindNames;

// What a built-in language carries from one line to the next besides its state; the
// driver stores it at every line start and compares it to find where an edit's
// effect ends.
struct SLangSnapshot
{
    ISynRegion *pending = nullptr;
    CState *returnState = nullptr;
    std::wstring extra;
    // For a language written on the library: what it saved, when it did (most
    // languages save nothing: no room is taken then).
    std::shared_ptr<const SLineState> line;

    bool operator==(const SLangSnapshot &o) const
    {
        return pending == o.pending && returnState == o.returnState && extra == o.extra
               && (line == o.line || (line && o.line && *line == *o.line));
    }
    bool operator!=(const SLangSnapshot &o) const { return !(*this == o); }
};

// A region closed by a language's direct lexing: on the line being read, from column x.
struct SDirectRegion
{
    uint32_t x;
    uint32_t length;
    ISynRegion *kind;
};

// A stretch of a line handed to a language's direct lexing (LexDirect): the line's
// text, where the lexing goes on (right after the last token read, the blanks after
// it not yet read) and the room for the regions it closes.
struct SDirectLex
{
    // The state the lexing is in, one marked m_bDirect, and the line's number.
    CState *state = nullptr;
    int line = 0;
    const wchar_t *text = nullptr;
    size_t size = 0;
    size_t pos = 0;
    SDirectRegion *regions = nullptr;
    size_t count = 0;
    size_t room = 0;
    // The line has a break, which the state sees as a token after the text; whether
    // the lexing took it (the line is read then).
    bool lineEnd = false;
    bool endTaken = false;
};

// GetEmbeddedState of a built-in language depends on the host state (and the flag it
// carries) alone: the driver keeps the answers per state.
class CLangSystem : public CStatesSystemBase
{
public:
    explicit CLangSystem(const std::wstring &language);
    ~CLangSystem() override;

    const std::wstring &GetLanguage() const { return m_sLanguage; }
    // The region kind "<language>:<name>", made on first use in the colours of the
    // language colours (or their defaults).
    ISynRegion *Kind(const std::wstring &name);
    // The same for names from KindNames: no string work, for kinds made per document.
    ISynRegion *Kind(const SKindNames *names);
    // Gives every kind made so far the language colours as they are now.
    void ApplyColors();
    // The program's one kind of that name, painted with the colours of colourName (its
    // own name when empty): what every document's regions of that kind carry.
    static ISynRegion *SharedKind(const std::wstring &fullName, const std::wstring &colourName = std::wstring());
    static CLangKind *SharedKind(const SKindNames *names);
    // The colour preference a kind paints with: its full name but for the finer token
    // kinds that share their category's.
    static std::wstring ColourNameOf(const ISynRegion *kind);
    // Gives every kind of the program the colours as they are now.
    static void ApplySharedColors();
    // The names of the language's kinds, shared by all documents: made once per program
    // (a null name gives a null entry).
    // With colourNames, kind i paints with "<language>:<colourNames[i]>".
    static std::vector<const SKindNames *> KindNames(const std::wstring &language, const wchar_t *const *names,
                                                     size_t count, const wchar_t *const *colourNames = nullptr);

    virtual SLangSnapshot Save() const;
    // Whether Save would give the snapshot, without making one.
    bool Matches(const SLangSnapshot &snapshot) const
    {
        return snapshot.pending == m_pPending && snapshot.returnState == m_pReturn
               && ExtraMatches(snapshot.extra);
    }
    virtual void Restore(const SLangSnapshot &snapshot);
    // What the language keeps beyond Save within a line (what a line start resets),
    // appended to local, so that the lexing can stop after the token just read and go
    // on from there later as if it had not stopped. False where it cannot: in the
    // middle of a construct whose end it has looked ahead for, or for a language that
    // does not tell (its long lines are lexed from their start).
    // Whether the language can tell (SaveInLine): only then are points within long
    // lines kept.
    virtual bool SavesInLine() const { return false; }
    virtual bool SaveInLine(std::wstring &local) const
    {
        (void)local;
        return false;
    }
    // Takes back what SaveInLine appended, read from local at at (moved past it). Runs
    // after Restore.
    virtual void RestoreInLine(const std::wstring &local, size_t &at)
    {
        (void)local;
        (void)at;
    }
    void Reset(CState *state, const SRegion *range) override;
    void SetTokenSource(ITokenSource *source) override;
    // Reads on from lex.pos in lex.state without tokens: the regions its tokens would close go to
    // lex.regions, and lex.pos moves past them. It stops before anything it leaves to the tokens
    // (the lexing goes on there in the same state), at the line end (or takes the line break) and
    // when the room is short.
    // Only where no other language may start within what it reads.
    virtual void LexDirect(SDirectLex &lex) { (void)lex; }

    // Adds the token to the growing region; a region of another kind closes first.
    void Put(const CToken &token, ISynRegion *kind)
    {
        // Inline: states put almost every token.
        CRegionMaker *maker = GetRegionMaker();
        if (!maker)
            return;
        if (m_pPending && m_pPending != kind)
            Flush();
        maker->AppendToken(token);
        m_pPending = kind;
    }
    // The growing region closes.
    void Flush();
    // The token closes alone as kind.
    void Single(const CToken &token, ISynRegion *kind);
    // The text right after the token on its line.
    std::wstring Peek(const CToken &token, int count) const;
    // The text of the line the tokens come from (empty without the built-in tokenizer).
    std::wstring_view LineText() const { return m_pTokenizer ? m_pTokenizer->LineText() : std::wstring_view(); }
    // A carriage return stands in the blanks before the token.
    bool ReturnBefore(const CToken &token) const;
    bool IsKeyword(const std::wstring &word) const;
    // Takes the keywords from a sorted list that outlives the system (lower case for a
    // caseless language) instead of the keyword maps: a document's languages are made
    // for every file opened.
    void UseKeywordList(const std::vector<std::wstring> *sorted) { m_pKeywordList = sorted; }

    // Takes the state over (for helpers that build states of several languages).
    template<typename T>
    T *AddStateOf(T *state)
    {
        return AddState(state);
    }

    // Where the language goes back to when it ends (the host state it was entered from).
    CState *m_pReturn = nullptr;

protected:
    // Comments and strings: no template language opens inside them. The states are
    // this language's CLangStates.
    void MarkNoTemplates(std::initializer_list<CState *> states);

    virtual std::wstring SaveExtra() const { return std::wstring(); }
    virtual void RestoreExtra(const std::wstring &) {}
    virtual bool ExtraMatches(const std::wstring &extra) const { return SaveExtra() == extra; }

    ISynRegion *m_pPending = nullptr;
    std::wstring m_sLanguage;
    // The kinds used so far, in the order first used; a language uses a handful.
    std::vector<CLangKind *> m_aKinds;
    bool m_bCaseless = false;
    const std::vector<std::wstring> *m_pKeywordList = nullptr;
    CParseTokenizer *m_pTokenizer = nullptr;

    friend class CLangState;
};

// A pointer or a number in the units of a string SaveInLine writes, and back.
inline void PutInLine(std::wstring &local, uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 16)
        local += wchar_t((value >> shift) & 0xFFFF);
}
inline void PutInLine(std::wstring &local, const void *pointer)
{
    PutInLine(local, uint64_t(reinterpret_cast<uintptr_t>(pointer)));
}
inline uint64_t TakeInLine(const std::wstring &local, size_t &at)
{
    uint64_t value = 0;
    for (int shift = 0; shift < 64 && at < local.size(); shift += 16)
        value |= uint64_t(uint32_t(local[at++]) & 0xFFFF) << shift;
    return value;
}
template<typename T>
T *TakeInLinePointer(const std::wstring &local, size_t &at)
{
    return reinterpret_cast<T *>(uintptr_t(TakeInLine(local, at)));
}

inline bool IsWord(const CToken &token)
{
    // One virtual call, not two.
    const int type = token.GetType();
    return type == Word || type == Identifier;
}

inline bool IsLineEnd(const CToken &token)
{
    return token.GetType() == LineEnd;
}

inline bool IsChar(const CToken &token, wchar_t c)
{
    return token.m_sText.size() == 1 && token.m_sText[0] == c;
}

// A word or a number: name characters all.
inline bool IsName(const CToken &token)
{
    return IsWord(token) || token.GetType() == Number;
}

// Nothing stands between the token and the one before it on the line.
inline bool Touches(const CToken &token)
{
    return token.m_ptSpaceStart == token.m_ptStart && token.GetType() != LineEnd;
}

// A state of a built-in language. Its Process decides in code; Finish closes the
// growing region so a text that ends here keeps what it has.
class CLangState : public CState
{
public:
    explicit CLangState(CLangSystem *system)
        : CState(system)
        , m_pLang(system)
    {}
    void Finish() override { m_pLang->Flush(); }

    // States are made and freed with every document: a thread keeps the blocks it
    // freed for the next ones.
    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size);

    // Non-zero where template languages may not open (comments, strings); the driver
    // passes it to GetEmbeddedState.
    int m_nEmbedFlag = 0;
    // For an entry state: the first character of every token that CanEnter takes, 0
    // when any may. The driver asks CanEnter only for tokens starting with it.
    wchar_t m_cEnterFirst = 0;
    // For a state that takes text as it comes (comments, strings): the characters that
    // mean something to it. The driver lets the tokenizer hand the text between them
    // as one token.
    const SRunStops *m_pRunStops = nullptr;
    // The language reads this state's common tokens itself (LexDirect).
    bool m_bDirect = false;

    CLangSystem *Lang() const { return m_pLang; }

protected:
    CLangSystem *m_pLang;
};

// A state whose tokens a member function of its language decides.
template<typename System>
class CStepState : public CLangState
{
public:
    using Step = CState *(System::*)(const CToken &);
    CStepState(System *system, Step step)
        : CLangState(system)
        , m_rSystem(*system)
        , m_fnStep(step)
    {}
    CState *Process(const CToken &token) override { return (m_rSystem.*m_fnStep)(token); }

private:
    System &m_rSystem;
    Step m_fnStep;
};

// The token after a backslash in a string: it belongs to the string, unless blanks
// stand between (the backslash escaped a blank the tokenizer skipped): the string's
// state takes it then.
inline CState *TakeEscaped(CLangSystem &lang, const CToken &token, ISynRegion *kind, CState *string)
{
    if (token.m_ptSpaceStart != token.m_ptStart)
        return string->Process(token);
    lang.Put(token, kind);
    return string;
}

} // namespace SyntaxParser
} // namespace TE
