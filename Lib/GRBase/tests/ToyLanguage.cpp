/*
 * Defines two small languages as sets of states, each state listing in Init the tokens that may
 * enter it and the rules that apply inside it. The system constructors create the states and
 * publish them as pointers, through which the rules of one state name another. Toy's base state
 * leads to strings, comments and the slash state, and these lead back through their parent. The
 * template system has a single tag state that is tied to the current host state each time the host
 * asks for an entry. Regions are held by reference, so the SToyRegions object must outlive both
 * systems.
 */
#include "ToyLanguage.h"

#include "Interface/IDocBuffer.h"

namespace TestKit {

namespace {

SSynStyle Colors(int color, int background, int style)
{
    SSynStyle colors;
    colors.nFirst = color;
    colors.nSecond = background;
    colors.nFlags = style;
    return colors;
}

CTokenComparer *Delim(const wchar_t *text)
{
    return new CTokenComparer(Delimiter, text);
}

// Every state of the two languages hands the tokenizer an identifier recognizer, so
// names arrive as Identifier tokens.
class CLangState : public CState
{
public:
    using CState::CState;
    void OnActivate() override { HandIdentToken(); }

protected:
    // Toy and Tpl are unchecked casts of the same pointer; a state may call just the one that
    // matches the system it was created for.
    CToyStatesSystem *Toy() const { return static_cast<CToyStatesSystem *>(m_pStatesSystem); }
    CTplStatesSystem *Tpl() const { return static_cast<CTplStatesSystem *>(m_pStatesSystem); }
};

class CToyBaseState : public CLangState
{
public:
    using CLangState::CLangState;
    void Init() override
    {
        CRegionMaker *maker = GetRegionMaker();
        SToyRegions &r = Toy()->regions;
        auto *base = &r.base;
        AddRule((new CSimpleRule(new CTokenComparer(LineEnd, L""), this, maker))->AddRegionId(base), -1);
        // The sibling states are read from the system here, so Init has to run after the
        // constructor has added them all; earlier, these pointers are still null.
        AddRule((new CEnterRule(Toy()->string, this, maker))->AddRegionId(base), -1);
        AddRule((new CEnterRule(Toy()->lineComment, this, maker))->AddRegionId(base), -1);
        AddRule((new CEnterRule(Toy()->slash, this, maker))->AddRegionId(base), -1);
        // Two region ids are given in text order: base for the text pending before the word, then
        // the keyword's own. In "x if" the "x" is base and "if" is keyword.
        AddRule((new CKeywordSimpleRule(new CKeywordComparer(&Toy()->GetKeywords()), this, maker))
                    ->AddRegionId(base)
                    ->AddRegionId(&r.keyword),
                -1);
        AddRule((new CKeywordSimpleRule(new CTokenComparer(Number, L""), this, maker))
                    ->AddRegionId(base)
                    ->AddRegionId(&r.number),
                -1);
        // The rule for any token stands last, behind the rules for particular tokens, since it
        // would match theirs as well.
        AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
    }
};

// Closes on the quote it was opened with.
class CToyStringState : public CLangState
{
public:
    using CLangState::CLangState;
    void Init() override
    {
        m_pParent = Toy()->base;
        AddEnterComparer(Delim(L"\""));
        AddEnterComparer(Delim(L"'"));
        CRegionMaker *maker = GetRegionMaker();
        // This closing rule holds position 0, which CanEnter overwrites with one for the actual
        // quote. Another rule added before it would be the one replaced.
        AddRule(CloseOn(CTokenComparer(Delimiter, L"\"")), -1);
        // In "a\"b" the backslash moves to the escape state, which takes the inner quote, so the
        // closing rule here does not see it.
        AddRule(new CEnterRule(Toy()->escape, this, maker), -1);
        // A line end has no rule of its own here, so a string runs on over lines until its quote
        // comes.
        AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
    }
    bool CanEnter(const CToken &token) override
    {
        if (!CState::CanEnter(token))
            return false;
        // Asking whether a token can enter also prepares the state: after a ' the string closes on
        // ' and a " inside is plain content. A refused token leaves the rule as it was.
        SetRule(CloseOn(CTokenComparer(token)), 0);
        return true;
    }

private:
    CStateRuleBase *CloseOn(const CTokenComparer &quote)
    {
        auto *string = &Toy()->regions.string;
        return (new COneRegionOutRule(new CTokenComparer(quote), this, GetRegionMaker()))
            ->AddRegionId(string);
    }
};

// The token after a backslash belongs to the string, whatever it is.
class CToyEscapeState : public CLangState
{
public:
    using CLangState::CLangState;
    void Init() override
    {
        m_pParent = Toy()->string;
        AddEnterComparer(Delim(L"\\"));
        AddRule(new COutRule(new CAllTokenComparer, this, GetRegionMaker()), -1);
    }
    // A text that ends right after the backslash still closes its string.
    void Finish() override
    {
        // The escape state has no region of its own; the open text belongs to the string, so
        // closing is passed on to it.
        if (m_pParent)
            m_pParent->Finish();
    }
};

class CToyLineCommentState : public CLangState
{
public:
    using CLangState::CLangState;
    void Init() override
    {
        m_pParent = Toy()->base;
        AddEnterComparer(Delim(L"#"));
        CRegionMaker *maker = GetRegionMaker();
        SToyRegions &r = Toy()->regions;
        // The text up to the line end is comment, while the line end itself goes to the base
        // region.
        AddRule((new COutRule(new CTokenComparer(LineEnd, L""), this, maker))
                    ->AddRegionId(&r.comment)
                    ->AddRegionId(&r.base),
                -1);
        AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
    }
};

// After "/": a "*" right behind it opens a block comment; anything else makes the "/"
// an operator and goes back to the base state with the token.
class CToySlashState : public CLangState
{
public:
    using CLangState::CLangState;
    void Init() override
    {
        m_pParent = Toy()->base;
        AddEnterComparer(Delim(L"/"));
        CRegionMaker *maker = GetRegionMaker();
        // This rule has position 0 and the operator rule below position 1. The order matters
        // twice: the second matches any token, and Finish fetches it by its position.
        AddRule(new CEnterRule(Toy()->blockComment, this, maker), -1);
        AddRule((new CPhpOutRule(new CAllTokenComparer, this, maker))
                    ->AddRegionId(&Toy()->regions.op),
                -1);
    }
    // A text that ends with the "/" still shows it as an operator.
    void Finish() override
    {
        // There is no further token to trigger the operator rule at the end of the text, so it is
        // finished directly.
        if (CStateRuleBase *toOperator = GetRule(1))
            toOperator->Finish();
    }
};

class CToyBlockCommentState : public CLangState
{
public:
    using CLangState::CLangState;
    void Init() override
    {
        m_pParent = Toy()->base;
        // The comparer that allows no space keeps "/ *" from opening a comment.
        AddEnterComparer(new CTokenComparerNoSpace(Delimiter, L"*"));
        CRegionMaker *maker = GetRegionMaker();
        auto *comment = &Toy()->regions.comment;
        // The end is a sequence of two tokens because the tokenizer delivers "*" and "/"
        // separately. The second must follow without a blank, so "* /" does not close the comment.
        // Both parts are given the comment region.
        AddRule((new CComposeRuleOut(this, maker))
                    ->SetRegionId(comment)
                    ->SetRegionId(comment)
                    ->AddComparer(Delim(L"*"))
                    ->AddComparer(new CTokenComparerNoSpace(Delimiter, L"/")),
                -1);
        AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
    }
};

class CTplTagState : public CLangState
{
public:
    using CLangState::CLangState;
    void Init() override
    {
        // No parent is set here, unlike in the other states with a way out; GetEmbeddedState sets
        // it before the tag is entered.
        AddEnterComparer(Delim(L"{"));
        CRegionMaker *maker = GetRegionMaker();
        SToyRegions &r = Tpl()->regions;
        auto *delimiter = &r.tplDelimiter;
        auto *text = &r.tplText;
        AddRule((new COutRule(Delim(L"}"), this, maker))->AddRegionId(text)->AddRegionId(delimiter), -1);
        // The driver enters this state and then processes the same "{" in it, so the opening brace
        // needs its own rule to be shown as a delimiter.
        AddRule((new CKeywordSimpleRule(Delim(L"{"), this, maker))->AddRegionId(text)->AddRegionId(delimiter),
                -1);
        AddRule((new CKeywordSimpleRule(new CKeywordComparer(&Tpl()->GetKeywords()), this, maker))
                    ->AddRegionId(text)
                    ->AddRegionId(&r.tplKeyword),
                -1);
        AddRule((new CEnterRule(Tpl()->string, this, maker))->AddRegionId(text), -1);
        AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
    }
};

class CTplStringState : public CLangState
{
public:
    using CLangState::CLangState;
    void Init() override
    {
        m_pParent = Tpl()->tag;
        AddEnterComparer(Delim(L"'"));
        CRegionMaker *maker = GetRegionMaker();
        // Template strings know one quote, so the closing rule is fixed and needs no replacement
        // on entry as in Toy's strings.
        AddRule((new COneRegionOutRule(Delim(L"'"), this, maker))
                    ->AddRegionId(&Tpl()->regions.tplString),
                -1);
        AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
    }
};

} // namespace

SToyRegions::SToyRegions()
    : base(L"Toy:Toy Base", Colors(0x000000, 0xFFFFFF, 2))
    , keyword(L"Toy:Toy Keyword", Colors(0x0000FF, 0xFFFFFF, 2))
    , number(L"Toy:Toy Number", Colors(0xFF00FF, 0xFFFFFF, 2))
    , string(L"Toy:Toy String", Colors(0x800000, 0xFFFFFF, 2))
    , comment(L"Toy:Toy Comment", Colors(0x008000, 0xFFFFFF, 2))
    , op(L"Toy:Toy Operator", Colors(0x808000, 0xFFFFFF, 2))
    , tplDelimiter(L"Tpl:Tpl Delimiter", Colors(0xFF0000, 0xFFFF00, 0))
    , tplKeyword(L"Tpl:Tpl Keyword", Colors(0x000080, 0xFFFF00, 0))
    , tplText(L"Tpl:Tpl Text", Colors(0x404040, 0xFFFF00, 0))
    , tplString(L"Tpl:Tpl String", Colors(0x008080, 0xFFFF00, 0))
{
    // A font style is not part of the colours passed to the constructor and starts at 0, so it is
    // set separately.
    keyword.SetFontStyle(TE::Editor::FontBold);
    comment.SetFontStyle(TE::Editor::FontItalic);
}

CToyStatesSystem::CToyStatesSystem(SToyRegions &toyRegions)
    : regions(toyRegions)
{
    base = AddState(new CToyBaseState(this));
    string = AddState(new CToyStringState(this));
    escape = AddState(new CToyEscapeState(this));
    lineComment = AddState(new CToyLineCommentState(this));
    slash = AddState(new CToySlashState(this));
    blockComment = AddState(new CToyBlockCommentState(this));
    // The start state is where a pass begins and where the driver resumes after a states error.
    SetStartState(base);
    auto *keyword = &regions.keyword;
    for (const wchar_t *word : {L"if", L"while", L"return"})
        AddKeyword(word, keyword);
}

int ToyEmbedFlag(CState *hostState)
{
    // The cast is unchecked: this function fits just a driver whose host is a CToyStatesSystem.
    auto *toy = static_cast<CToyStatesSystem *>(hostState->GetStatesSystem());
    // Any state but base refuses templates, the slash state included, so in "/{" the brace is not
    // offered to the template while the slash is pending.
    return hostState == toy->base ? 0 : 1;
}

CTplStatesSystem::CTplStatesSystem(SToyRegions &toyRegions)
    : regions(toyRegions)
{
    tag = AddState(new CTplTagState(this));
    string = AddState(new CTplStringState(this));
    SetStartState(tag);
    auto *keyword = &regions.tplKeyword;
    for (const wchar_t *word : {L"for", L"end"})
        AddKeyword(word, keyword);
}

// The driver asks this for each token read in a host state, before it knows whether the token
// opens a tag. The one tag state is therefore retargeted even when CanEnter then refuses. It must
// not be relied on to remember an earlier host state once the host has asked again.
CState *CTplStatesSystem::GetEmbeddedState(CState *hostState, int flag)
{
    if (flag != 0 || !hostState)
        return nullptr;
    // Tags go back to the host state they were opened in.
    tag->m_pParent = hostState;
    tag->m_pReturnState = hostState;
    tag->m_nContext = hostState->m_nContext;
    return tag;
}

} // namespace TestKit
