/*
 * Builds a small state machine that splits INI-like text into coloured regions. Tokens start in
 * the base state, whose rules enter a section, comment or key; a key leads to a value, a value to
 * a quoted string, and a string to an escape. Each state's Init lists the rules that leave or stay
 * in it and the tokens that open it. The states reach each other and the shared regions through
 * the states system that made them, so that system must create all of them before an Init runs.
 */
#include "IniLanguage.h"

namespace IniTest {

namespace {

// Only the first colour varies between regions; the second colour and the flags are the same for
// each.
SSynStyle Colors(int color)
{
    SSynStyle colors;
    colors.nFirst = color;
    colors.nSecond = 0xFFFFFF;
    colors.nFlags = 2;
    return colors;
}

CTokenComparer *Delim(const wchar_t *text)
{
    return new CTokenComparer(Delimiter, text);
}

// Every state hands the tokenizer an identifier recognizer for the next token.
class CIniState : public CState
{
public:
    using CState::CState;
    void OnActivate() override
    {
        // Without a token source there is no tokenizer to extend, so activation then does nothing.
        if (ITokenSource *source = m_pStatesSystem->GetTokenSource())
            source->GetTokenizer()->AddRecognizer(new CIdentToken);
    }

protected:
    // The cast is unchecked, so these states may only be constructed with a CIniStatesSystem as
    // their system.
    CIniStatesSystem *Ini() const { return static_cast<CIniStatesSystem *>(m_pStatesSystem); }
    SIniRegions &R() const { return Ini()->regions; }
    CRegionMaker *Maker() const { return m_pStatesSystem->GetRegionMaker(); }
};

class CIniBaseState : public CIniState
{
public:
    using CIniState::CIniState;
    // Base is the start state and the one state here that sets no parent. For "name = 42" the
    // identifier enters key, "=" enters value, and the line end leaves value.
    void Init() override
    {
        m_bUninitialised = false;
        m_aRules.push_back((new CEnterRule(Ini()->section, this, Maker(), -1))->AddRegionId(&R().base));
        m_aRules.push_back((new CEnterRule(Ini()->comment, this, Maker(), -1))->AddRegionId(&R().base));
        m_aRules.push_back((new CEnterRule(Ini()->key, this, Maker(), -1))->AddRegionId(&R().base));
        m_aRules.push_back((new CKeywordSimpleRule(new CSpaceTokenComparer, this, Maker()))->AddRegionId(&R().base));
        m_aRules.push_back(new CSimpleRule(new CAllTokenComparer, this, Maker()));
        m_aEnterComparers.push_back(new CAllTokenComparer);
    }
};

// "[" up to "]"; a line end closes an unfinished section too.
class CIniSectionState : public CIniState
{
public:
    using CIniState::CIniState;
    void Init() override
    {
        m_bUninitialised = false;
        m_pParent = Ini()->base;
        // The bracket belongs to the section, so one region is enough here, while the line end
        // rule below also names base.
        m_aRules.push_back((new COneRegionOutRule(Delim(L"]"), this, Maker()))->AddRegionId(&R().section));
        m_aRules.push_back((new COutRule(new CTokenComparer(LineEnd, L""), this, Maker()))
                               ->AddRegionId(&R().section)
                               ->AddRegionId(&R().base));
        m_aRules.push_back(new CSimpleRule(new CAllTokenComparer, this, Maker()));
        m_aEnterComparers.push_back(Delim(L"["));
    }
};

class CIniCommentState : public CIniState
{
public:
    using CIniState::CIniState;
    // No rule here enters another state, so in '; "a" [b]' the quotes and brackets stay plain
    // comment text until the line end.
    void Init() override
    {
        m_bUninitialised = false;
        m_pParent = Ini()->base;
        m_aRules.push_back((new COutRule(new CTokenComparer(LineEnd, L""), this, Maker()))
                               ->AddRegionId(&R().comment)
                               ->AddRegionId(&R().base));
        m_aRules.push_back(new CSimpleRule(new CAllTokenComparer, this, Maker()));
        m_aEnterComparers.push_back(Delim(L";"));
        m_aEnterComparers.push_back(Delim(L"#"));
    }
};

// The key's name up to "=", which opens the value.
class CIniKeyState : public CIniState
{
public:
    using CIniState::CIniState;
    void Init() override
    {
        m_bUninitialised = false;
        m_pParent = Ini()->base;
        m_aRules.push_back((new CEnterRule(Ini()->value, this, Maker(), -1))
                               ->AddRegionId(&R().key)
                               ->AddRegionId(&R().equals));
        // A name with no "=" after it is closed by the line end, so it cannot run into the next
        // line.
        m_aRules.push_back((new COutRule(new CTokenComparer(LineEnd, L""), this, Maker()))
                               ->AddRegionId(&R().key)
                               ->AddRegionId(&R().base));
        m_aRules.push_back(new CSimpleRule(new CAllTokenComparer, this, Maker()));
        m_aEnterComparers.push_back(new CTokenComparer(Identifier, L""));
    }
};

class CIniValueState : public CIniState
{
public:
    using CIniState::CIniState;
    void Init() override
    {
        m_bUninitialised = false;
        // The parent is base although key's rule is what enters value, so the line end does not
        // lead back into the finished key.
        m_pParent = Ini()->base;
        m_aRules.push_back((new COutRule(new CTokenComparer(LineEnd, L""), this, Maker()))
                               ->AddRegionId(&R().value)
                               ->AddRegionId(&R().base));
        m_aRules.push_back((new CEnterRule(Ini()->string, this, Maker(), -1))
                               ->AddRegionId(&R().value)
                               ->AddRegionId(&R().string));
        m_aRules.push_back((new CKeywordSimpleRule(new CTokenComparer(Number, L""), this, Maker()))
                               ->AddRegionId(&R().value)
                               ->AddRegionId(&R().number));
        m_aRules.push_back(new CSimpleRule(new CAllTokenComparer, this, Maker()));
        m_aEnterComparers.push_back(Delim(L"="));
    }
};

// Closes on the quote it was opened with: the closing rule is made anew on entry.
class CIniStringState : public CIniState
{
public:
    using CIniState::CIniState;
    // Unlike section, comment, key and value, this state has no line end rule, which lets a string
    // span lines. Its parent is value, so a number after the closing quote is still matched by
    // value's rules.
    void Init() override
    {
        m_bUninitialised = false;
        m_pParent = Ini()->value;
        // The closing rule must stay first: CanEnter and CloseOn replace the rule at index 0, and
        // with another order they would overwrite the escape or catch-all rule.
        m_aRules.push_back(CloseOn(CTokenComparer(Delimiter, L"\"")));
        m_aRules.push_back(new CEnterRule(Ini()->escape, this, Maker(), -1));
        m_aRules.push_back(new CSimpleRule(new CAllTokenComparer, this, Maker()));
        m_aEnterComparers.push_back(Delim(L"'"));
        m_aEnterComparers.push_back(Delim(L"\""));
    }
    // A successful call also changes the state, so it is no mere query. Opening with ' puts a
    // closing rule for ' at index 0, so in 'say "hi"' the double quotes match no closing rule and
    // stay text. A refused token leaves both the rule and the remembered quote as they were.
    bool CanEnter(const CToken &token) override
    {
        if (!CState::CanEnter(token))
            return false;
        SetRule(CloseOn(CTokenComparer(token)), 0);
        quote = token.m_sText;
        return true;
    }
    // Sets up the string as if it had been opened by the given quote, for a parse that restarts on
    // a later line. The field and the rule must change together, because SaveLineState reads only
    // the field.
    void CloseOn(const std::wstring &text)
    {
        quote = text;
        SetRule(CloseOn(CTokenComparer(Delimiter, text)), 0);
    }

    // Starts as the same quote that Init's closing rule uses, so the two agree before a string has
    // been entered.
    std::wstring quote = L"\"";

private:
    // Copies the comparer to the heap for the new rule, so callers can pass temporaries. The
    // parameter hides the member of the same name.
    CStateRuleBase *CloseOn(const CTokenComparer &quote)
    {
        return (new COneRegionOutRule(new CTokenComparer(quote), this, Maker()))->AddRegionId(&R().string);
    }
};

// The token after a backslash stays in the string, a line end too.
class CIniEscapeState : public CIniState
{
public:
    using CIniState::CIniState;
    void Init() override
    {
        m_bUninitialised = false;
        m_pParent = Ini()->string;
        // Whichever token comes next leaves the state, so an escape lasts exactly one token. In
        // "a\"b" the middle quote is used up here and never reaches the string's closing rule.
        m_aRules.push_back(new COutRule(new CAllTokenComparer, this, Maker()));
        m_aEnterComparers.push_back(Delim(L"\\"));
    }
    // When parsing finishes right after a backslash, the string around it is still open too, so
    // the call is passed on to the string state.
    void Finish() override
    {
        if (m_pParent)
            m_pParent->Finish();
    }
};

} // namespace

SIniRegions::SIniRegions()
    : base(L"INI:Base", Colors(0x000000))
    , section(L"INI:Section", Colors(0x800000))
    , key(L"INI:Key", Colors(0x000080))
    , equals(L"INI:Equals", Colors(0x000000))
    , value(L"INI:Value", Colors(0x404040))
    , number(L"INI:Number", Colors(0xFF00FF))
    , string(L"INI:String", Colors(0x008000))
    , comment(L"INI:Comment", Colors(0x808080))
{}

// The regions are held by reference and the rules are given the addresses of its members, so the
// caller must keep iniRegions alive as long as this system.
CIniStatesSystem::CIniStatesSystem(SIniRegions &iniRegions, bool saveLines)
    : regions(iniRegions)
    , saveLines(saveLines)
{
    // Made before any Init runs, so the rules may name every state.
    m_aStates.push_back(base = new CIniBaseState(this));
    m_aStates.push_back(section = new CIniSectionState(this));
    m_aStates.push_back(comment = new CIniCommentState(this));
    m_aStates.push_back(key = new CIniKeyState(this));
    m_aStates.push_back(value = new CIniValueState(this));
    m_aStates.push_back(string = new CIniStringState(this));
    m_aStates.push_back(escape = new CIniEscapeState(this));
    m_pStartState = base;
}

// Returning false leaves the passed state untouched. Otherwise the quote is stored whether or not
// a string is open, so outside a string it is the last one that opened a string, or the initial
// double quote.
bool CIniStatesSystem::SaveLineState(SLineState &state) const
{
    if (!saveLines)
        return false;
    state.text = static_cast<const CIniStringState *>(string)->quote;
    return true;
}

void CIniStatesSystem::RestoreLineState(const SLineState &state)
{
    // The cast relies on the constructor having put a CIniStringState in this field. CloseOn
    // restores the closing rule along with the quote, so a string opened with ' on an earlier line
    // still ends on '.
    static_cast<CIniStringState *>(string)->CloseOn(state.text);
}

} // namespace IniTest
