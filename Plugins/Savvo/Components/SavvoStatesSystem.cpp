/*
 * Splits the inside of Savvo tags into regions with a set of small linked states. A "{" leads to
 * the open-tag state, whose next token picks a comment, a closing tag, a string, a variable or a
 * function name. The tag state is the hub: the states for the parts of a tag have it as parent and
 * hand control back there. The tag, closing-tag and comment states return to the host language
 * instead, so their parent is rewritten whenever a host enters. The region kinds given to the
 * rules are the ones the semantic parser later compares.
 */
#include "SavvoStatesSystem.h"

#include "SavvoRegions.h"

#include "PluginLib/Language/LanguageStates.h"

namespace TE {
namespace Savvo {

using namespace SyntaxParser;

namespace {

using PluginLib::Delim;
using PluginLib::NoSpaceDelim;

CTokenComparer *Any(int kind)
{
    return PluginLib::AnyOf(kind);
}

CTokenComparer *NoSpaceAny(int kind)
{
    return PluginLib::NoSpaceAnyOf(kind);
}

// Shared shorthand for building rules. A rule's region kinds are listed in text order: with two,
// the first goes to the text pending so far and the second to the token that fired the rule.
class CSavvoState : public CState
{
public:
    using CState::CState;
    void OnActivate() override { HandIdentToken(); }

protected:
    // The cast holds only while these states are created by CSavvoStatesSystem, which passes
    // itself to each of them.
    CSavvoStatesSystem &System() const { return *static_cast<CSavvoStatesSystem *>(m_pStatesSystem); }
    ISynRegion *K(EVar entry) const { return System().GetRegions().Var(entry); }
    ISynRegion *K(EMain entry) const { return System().GetRegions().Main(entry); }
    ISynRegion *K(EFunc entry) const { return System().GetRegions().Func(entry); }
    // Clears the flag too: for the states whose Init says so.
    void Begin(CState *parent)
    {
        m_bUninitialised = false;
        m_pParent = parent;
    }
    CRegionMaker *Maker() const { return GetRegionMaker(); }
    void Enter(CState *target, ISynRegion *first)
    {
        AddRule((new CEnterRule(target, this, Maker(), -1))->AddRegionId(first), -1);
    }
    void Enter(CState *target, ISynRegion *first, ISynRegion *second)
    {
        AddRule((new CEnterRule(target, this, Maker(), -1))->AddRegionId(first)->AddRegionId(second), -1);
    }
    // With no region kind given, the pending text is carried along and the entered state decides
    // what it becomes.
    void EnterBare(CState *target) { AddRule(new CEnterRule(target, this, Maker(), -1), -1); }
    // Leaves the state on a token that belongs to the parent. The kind, where given, applies to
    // the text gathered before that token.
    void PassOn(CTokenComparer *comparer) { AddRule(new CPhpOutRule(comparer, this, Maker()), -1); }
    void PassOn(CTokenComparer *comparer, ISynRegion *kind)
    {
        AddRule((new CPhpOutRule(comparer, this, Maker()))->AddRegionId(kind), -1);
    }
    void Out(CTokenComparer *comparer, ISynRegion *first, ISynRegion *second)
    {
        AddRule((new COutRule(comparer, this, Maker()))->AddRegionId(first)->AddRegionId(second), -1);
    }
    void TakeAll() { AddRule(new CSimpleRule(new CAllTokenComparer, this, Maker()), -1); }
};

// States that leave the next token to the tokenizer alone.
class CSavvoPlainState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void OnActivate() override {}
};

class CSavvoBaseState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    // Text that opens no tag is gathered as TagText.
    void Init() override
    {
        Begin(System().m_pTagState);
        EnterBare(System().m_pOpenTagState);
        AddRule((new CSimpleRule(new CAllTokenComparer, this, Maker()))->AddRegionId(K(EMain::TagText)), -1);
        AddEnterComparer(new CAllTokenComparer);
    }
};

// After "{": the next token decides whether a tag starts and of which sort. The host
// enters this state with the "{" itself (the parser hands it the token it entered on);
// the Savvo base state enters it after taking the "{" into its own region.
class CSavvoOpenTagState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void Init() override
    {
        CSavvoStatesSystem &s = System();
        Begin(s.GetStartState());
        // A blank, a line end or "}" right after "{" means no tag, so "{ color" and "{}" go back
        // to the surrounding language. These rules stand before those that start a tag.
        PassOn(Any(LineEnd));
        PassOn(new CSpaceTokenComparer);
        PassOn(Delim(L"}"));
        Enter(s.m_pCommentContentState, K(EMain::CommentOpen));
        Enter(s.m_pCloseTagState, K(EMain::BraceOpen));
        Enter(s.m_pVarDollarState, K(EMain::BraceOpen));
        Enter(s.m_pVarGrateState, K(EMain::BraceOpen));
        Enter(s.m_pSQStringState, K(EMain::BraceOpen), K(EMain::QuoteOpen));
        Enter(s.m_pDQStringState, K(EMain::BraceOpen), K(EMain::QuoteOpen));
        Enter(s.m_pSquareBracketState, K(EMain::BraceOpen));
        Enter(s.m_pDotState, K(EMain::BraceOpen));
        Enter(s.m_pMinusState, K(EMain::BraceOpen));
        Enter(s.m_pModifierState, K(EMain::BraceOpen));
        // In "{if" the brace becomes BraceOpen and the word FunctionName, and reading goes on in
        // the tag state. Two rules are needed because a name can arrive as either token type.
        AddRule((new COutToStateRule(Any(Word), s.m_pTagState, this, Maker()))
                    ->AddRegionId(K(EMain::BraceOpen))
                    ->AddRegionId(K(EFunc::FunctionName)),
                -1);
        AddRule((new COutToStateRule(Any(Identifier), s.m_pTagState, this, Maker()))
                    ->AddRegionId(K(EMain::BraceOpen))
                    ->AddRegionId(K(EFunc::FunctionName)),
                -1);
        // The tag state accepts any token, so this catches what is left, such as "{5". Such a tag
        // gets no FunctionName from this rule.
        Enter(s.m_pTagState, K(EMain::BraceOpen));
        AddEnterComparer(Delim(L"{"));
    }
    void OnActivate() override
    {
        HandIdentToken();
        // Init set the start state as parent; on activation the remembered host takes its place.
        m_pParent = m_pReturnState;
    }
    // Entered from another language: that state is where the tag goes back to, and the
    // "{" it was entered on is still to be taken.
    void OnEnter(CState *previous) override
    {
        // Coming from a state of the same system, the "{" is already in a region and must not be
        // taken a second time.
        if (!previous || previous->GetStatesSystem() == m_pStatesSystem)
            return;
        m_pReturnState = previous;
        m_pParent = previous;
        m_bTakeOpener = true;
    }
    CState *Process(const CToken &token) override
    {
        CSavvoStatesSystem &s = System();
        // The three states that can end a tag or comment are pointed at the current host before
        // any of them runs, or they would return to the host of an earlier tag.
        if (m_pReturnState) {
            s.m_pCloseTagState->m_pParent = m_pReturnState;
            s.m_pTagState->m_pParent = m_pReturnState;
            s.m_pCommentContentState->m_pParent = m_pReturnState;
        }
        if (m_bTakeOpener) {
            // The opener goes straight into the region, past the rules, which are meant for the
            // token after it. The flag is cleared first, so exactly one token is treated this way.
            m_bTakeOpener = false;
            if (CRegionMaker *maker = Maker())
                maker->AppendToken(token);
            HandIdentToken();
            return this;
        }
        return CSavvoState::Process(token);
    }
    void ResetRules() override
    {
        // A reset between entry and the first token would otherwise leave the flag set, and the
        // next token would be swallowed as an opener.
        m_bTakeOpener = false;
        CSavvoState::ResetRules();
    }

private:
    bool m_bTakeOpener = false;
};

class CSavvoTagState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void Init() override
    {
        CSavvoStatesSystem &s = System();
        Begin(s.GetStartState());
        // One region covers both the pending text and the brace, as in "1}", which is why the
        // semantic parser looks for the brace at the region's end.
        AddRule((new CNoContextOneRegionOutRule(Delim(L"}"), this, Maker()))->AddRegionId(K(EMain::BraceClose)), -1);
        Enter(s.m_pFunctionParamState, K(EMain::TagText));
        Enter(s.m_pSQStringState, K(EMain::TagText), K(EMain::QuoteOpen));
        Enter(s.m_pDQStringState, K(EMain::TagText), K(EMain::QuoteOpen));
        Enter(s.m_pVarDollarState, K(EMain::TagText));
        Enter(s.m_pVarGrateState, K(EMain::TagText));
        Enter(s.m_pSquareBracketState, K(EMain::TagText));
        Enter(s.m_pDotState, K(EMain::TagText));
        Enter(s.m_pMinusState, K(EMain::TagText));
        Enter(s.m_pModifierState, K(EMain::TagText));
        TakeAll();
        AddEnterComparer(new CAllTokenComparer);
    }
    bool CanEnter(const CToken &token) override { return CSavvoState::CanEnter(token); }
    // Brackets, commas and semicolons of a tag are regions of their own.
    CState *Process(const CToken &token) override
    {
        // Repeated for each token handled here, not only when the state is activated.
        OnActivate();
        if (token.GetType() != Delimiter)
            return CSavvoState::Process(token);
        ISynRegion *kind;
        if (token.m_sText == L"(")
            kind = K(EMain::ParenOpen);
        else if (token.m_sText == L")" || token.m_sText == L"]")
            kind = K(EMain::ParenClose);
        else if (token.m_sText == L",")
            kind = K(EMain::CommaSign);
        else if (token.m_sText == L";")
            kind = K(EMain::SemicolonSign);
        else
            return CSavvoState::Process(token);
        CRegionMaker *maker = Maker();
        if (!maker)
            return this;
        // Pending text is closed before the sign is added. For "1," this gives "1" as TagText and
        // "," as CommaSign; in another order the two would share one region.
        maker->CloseRegions(K(EMain::TagText), nullptr, m_nContext);
        maker->AppendToken(token);
        maker->CloseRegions(kind, nullptr, m_nContext);
        return this;
    }
};

// "{/name}": everything up to "}" names the tag closed.
class CSavvoCloseTagState : public CSavvoPlainState
{
public:
    using CSavvoPlainState::CSavvoPlainState;
    // In "{/if}" the closing brace becomes a ParenClose, not a BraceClose, and EndsTag in the
    // semantic parser has a case for exactly that.
    void Init() override
    {
        Begin(System().GetStartState());
        Out(Delim(L"}"), K(EFunc::FunctionName), K(EMain::ParenClose));
        TakeAll();
        AddEnterComparer(Delim(L"/"));
    }
};

class CSavvoCommentContentState : public CSavvoPlainState
{
public:
    using CSavvoPlainState::CSavvoPlainState;
    void Init() override
    {
        Begin(System().GetStartState());
        // Only "*" with "}" directly behind it ends the comment, so a whole tag such as "{if}" can
        // stand inside one. The text before the pair becomes CommentBody and the pair
        // CommentClose.
        AddRule((new CComposeRuleOut(this, Maker()))
                    ->SetRegionId(K(EMain::CommentBody))
                    ->AddComparer(Delim(L"*"))
                    ->AddComparer(NoSpaceDelim(L"}"))
                    ->SetRegionId(K(EMain::CommentClose)),
                -1);
        TakeAll();
        AddEnterComparer(NoSpaceDelim(L"*"));
    }
};

// A string in one sort of quotes; backslashes mean nothing in it.
class CSavvoQuotedState : public CSavvoPlainState
{
public:
    // The pointer is kept, not copied, so the quote text must outlive the state; the derived
    // classes pass literals.
    CSavvoQuotedState(CStatesSystemBase *system, const wchar_t *quote)
        : CSavvoPlainState(system)
        , m_pQuote(quote)
    {}
    void Init() override
    {
        Begin(System().m_pTagState);
        // The other sort of quote has no rule here and is taken as plain string text.
        Out(Delim(m_pQuote), K(EMain::QuoteBody), K(EMain::QuoteClose));
        TakeAll();
        AddEnterComparer(Delim(m_pQuote));
    }

private:
    const wchar_t *m_pQuote;
};

class CSQStringState : public CSavvoQuotedState
{
public:
    explicit CSQStringState(CStatesSystemBase *system)
        : CSavvoQuotedState(system, L"'")
    {}
};

class CDQStringState : public CSavvoQuotedState
{
public:
    explicit CDQStringState(CStatesSystemBase *system)
        : CSavvoQuotedState(system, L"\"")
    {}
};

class CSavvoVarDollarState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void Init() override
    {
        m_pParent = System().m_pTagState;
        // The "$" becomes a DollarSign only when a name follows; otherwise it is passed on without
        // a kind.
        Enter(System().m_pVarNameState, K(EVar::DollarSign));
        PassOn(new CAllTokenComparer);
        AddEnterComparer(Delim(L"$"));
    }
};

class CSavvoVarNameState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    // Holds a single name: whatever token comes next ends it and is left to the tag state.
    void Init() override
    {
        m_pParent = System().m_pTagState;
        PassOn(new CAllTokenComparer, K(EVar::VarName));
        AddEnterComparer(Any(Identifier));
        AddEnterComparer(Any(Word));
    }
};

class CSavvoVarGrateState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    // Handles "#name#". The first "#" is a GrateSign whether or not a name follows.
    void Init() override
    {
        m_pParent = System().m_pTagState;
        Enter(System().m_pConfigVarNameState, K(EVar::GrateSign));
        PassOn(new CAllTokenComparer, K(EVar::GrateSign));
        AddEnterComparer(Delim(L"#"));
    }
};

class CSavvoConfigVarNameState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void Init() override
    {
        m_pParent = System().m_pTagState;
        // The name counts as a variable only when the second "#" directly follows it. Without
        // that, as in "#name }", it falls back to TagText.
        Out(NoSpaceDelim(L"#"), K(EVar::VarName), K(EVar::GrateSign));
        PassOn(new CAllTokenComparer, K(EMain::TagText));
        AddEnterComparer(NoSpaceAny(Identifier));
        AddEnterComparer(NoSpaceAny(Word));
    }
};

class CSavvoSquareBracketState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void Init() override
    {
        m_pParent = System().m_pTagState;
        // In "[id]" the bracket becomes a ParenOpen and "id" is read as a member name; the "]" is
        // then left to the tag state. Before anything but a name, as in "[1]", the bracket keeps
        // the same kind.
        Enter(System().m_pObjectMembersState, K(EMain::ParenOpen));
        PassOn(new CAllTokenComparer, K(EMain::ParenOpen));
        AddEnterComparer(Delim(L"["));
    }
};

class CSavvoDotState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void Init() override
    {
        m_pParent = System().m_pTagState;
        // For ".name|upper" the dot becomes TagText and "name" a VarName, after which "|" returns
        // to the tag state and enters the modifier state.
        Enter(System().m_pObjectMembersState, K(EMain::TagText));
        PassOn(new CAllTokenComparer, K(EMain::TagText));
        AddEnterComparer(Delim(L"."));
    }
};

// "-" and a ">" right behind it are one arrow.
class CSavvoMinusState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void Init() override
    {
        m_pParent = System().m_pTagState;
        // The "-" stays pending without a kind, so that the arrow state can close "->" as one
        // ArrowSign. A minus with no ">" behind it becomes TagText.
        EnterBare(System().m_pArrowState);
        PassOn(new CAllTokenComparer, K(EMain::TagText));
        AddEnterComparer(Delim(L"-"));
    }
};

class CSavvoArrowState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void Init() override
    {
        m_pParent = System().m_pTagState;
        Enter(System().m_pObjectMembersState, K(EMain::ArrowSign));
        PassOn(new CAllTokenComparer, K(EMain::ArrowSign));
        AddEnterComparer(NoSpaceDelim(L">"));
    }
};

class CSavvoObjecMembersState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void Init() override
    {
        m_pParent = System().m_pTagState;
        // An opening parenthesis after the name makes it a method: "getName(" gives MethodCall and
        // ParenOpen. Before any other token the name is a VarName.
        Out(Delim(L"("), K(EFunc::MethodCall), K(EMain::ParenOpen));
        PassOn(new CAllTokenComparer, K(EVar::VarName));
        AddEnterComparer(Any(Identifier));
        AddEnterComparer(Any(Word));
    }
};

class CSavvoModifierState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void Init() override
    {
        m_pParent = System().m_pTagState;
        // The name must directly follow the "|": "|upper" gives TagText and ModifierName, while "|
        // upper" leaves the bar as TagText and the word to the tag state.
        Out(NoSpaceAny(Identifier), K(EMain::TagText), K(EMain::ModifierName));
        Out(NoSpaceAny(Word), K(EMain::TagText), K(EMain::ModifierName));
        PassOn(new CAllTokenComparer, K(EMain::TagText));
        AddEnterComparer(Delim(L"|"));
    }
};

class CSavvoFunctionParamState : public CSavvoState
{
public:
    using CSavvoState::CSavvoState;
    void Init() override
    {
        m_pParent = System().m_pTagState;
        // The name becomes a ParamName with or without "=" after it. The semantic parser sorts out
        // the second case by dropping back to the tag.
        Enter(System().m_pFunctionParamValueState, K(EFunc::ParamName));
        PassOn(new CAllTokenComparer, K(EFunc::ParamName));
        AddEnterComparer(Any(Word));
        AddEnterComparer(Any(Identifier));
    }
};

class CSavvoFunctionParamValueState : public CSavvoPlainState
{
public:
    using CSavvoPlainState::CSavvoPlainState;
    void Init() override
    {
        m_pParent = System().m_pTagState;
        // A bare word after "=", as in "file=main", is the whole value. A quote or "$" is passed
        // on instead, so the tag state enters the matching state for it.
        Out(Any(Word), K(EMain::EqualsSign), K(EFunc::ParamValue));
        Out(Any(Identifier), K(EMain::EqualsSign), K(EFunc::ParamValue));
        PassOn(new CAllTokenComparer, K(EMain::EqualsSign));
        AddEnterComparer(Delim(L"="));
    }
};

} // namespace

// The states refer to one another through these members, in both directions: the first one created
// needs the name state and the tag state made after it. Their Init may therefore run only once all
// the members are set.
CSavvoStatesSystem::CSavvoStatesSystem(CSavvoRegionSet &regions, SDK::IApplication *)
    : m_regions(regions)
{
    m_pVarDollarState = AddState(new CSavvoVarDollarState(this));
    m_pVarGrateState = AddState(new CSavvoVarGrateState(this));
    m_pVarNameState = AddState(new CSavvoVarNameState(this));
    m_pConfigVarNameState = AddState(new CSavvoConfigVarNameState(this));
    m_pTagState = AddState(new CSavvoTagState(this));
    SetStartState(AddState(new CSavvoBaseState(this)));
    m_pSQStringState = AddState(new CSQStringState(this));
    m_pDQStringState = AddState(new CDQStringState(this));
    m_pCommentContentState = AddState(new CSavvoCommentContentState(this));
    m_pOpenTagState = AddState(new CSavvoOpenTagState(this));
    m_pSquareBracketState = AddState(new CSavvoSquareBracketState(this));
    m_pDotState = AddState(new CSavvoDotState(this));
    m_pMinusState = AddState(new CSavvoMinusState(this));
    m_pArrowState = AddState(new CSavvoArrowState(this));
    m_pObjectMembersState = AddState(new CSavvoObjecMembersState(this));
    m_pFunctionParamState = AddState(new CSavvoFunctionParamState(this));
    m_pCloseTagState = AddState(new CSavvoCloseTagState(this));
    m_pModifierState = AddState(new CSavvoModifierState(this));
    m_pFunctionParamValueState = AddState(new CSavvoFunctionParamValueState(this));
}

CSavvoStatesSystem::~CSavvoStatesSystem()
{
    m_nAlive = Base::IBase::Dead;
}

// A pass that resumes inside a tag does not go through the open-tag state, which normally sets
// these parents, so the callback points them at the state to return to.
void CSavvoStatesSystem::Reset(CState *state, const SRegion *range)
{
    PluginLib::ResetEmbeddedStates(*this, state, range, L"Savvo", [this](CState *back) {
        m_pTagState->m_pParent = back;
        m_pCloseTagState->m_pParent = back;
    });
}

void CSavvoStatesSystem::ReservedSet(int)
{}

int CSavvoStatesSystem::ReservedQuery()
{
    return 1;
}

// One set of states serves every host, so the latest host to ask becomes the place its tag returns
// to. A flag other than 0 gets no state.
CState *CSavvoStatesSystem::GetEmbeddedState(CState *hostState, int flag)
{
    if (flag != 0)
        return nullptr;
    m_pTagState->m_pParent = hostState;
    m_pCloseTagState->m_pParent = hostState;
    return m_pOpenTagState;
}

CState *CSavvoStatesSystem::GetContextState(int)
{
    return nullptr;
}

} // namespace Savvo
} // namespace TE
