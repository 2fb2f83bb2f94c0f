/*
 * Turns Twig code inside a host language into coloured regions, with six states that hand each
 * token on by returning the next state from Process. The open-tag state holds the host's "{" until
 * the next token decides; the base state then cuts the code, lending names, strings and possible
 * closing pairs to helper states that come back to it. The way back to the host is shared:
 * SetReturnState writes it into the parent of the open-tag, close-tag and comment states. The Init
 * methods read the sibling state pointers, so they need the constructor to have set them first.
 */
#include "TwigStates.h"

#include "TwigKeywordLists.h"
#include "TwigRegions.h"

#include "PluginLib/Language/LanguageStates.h"

namespace TE {
namespace Twig {

using namespace SyntaxParser;

COneRegionOutToStateRule::COneRegionOutToStateRule(CTokenComparer *comparer,
                                                   CState *target,
                                                   CState *state,
                                                   CRegionMaker *regionMaker)
    : COneRegionOutRule(comparer, state, regionMaker)
    , m_pTarget(target)
{}

// The open-tag state's parent is the host while lexing, so leaving to the parent would skip the
// Twig code. The fixed target takes "{{" and "{%" into the base state instead, whatever the token.
CState *COneRegionOutToStateRule::GetOutState(const CToken &)
{
    return m_pTarget;
}

namespace {

using PluginLib::Delim;
using PluginLib::NoSpaceDelim;

// A copy of a token the host entered Twig on.
class CHeldToken final : public CToken
{
public:
    CHeldToken() = default;
    // GetType is virtual, so copying only the CToken part would lose the type of the original's
    // class. It is asked for once here and stored, so the copy still answers as a Delimiter after
    // the host's token has moved on.
    explicit CHeldToken(const CToken &token)
        : CToken(token)
        , m_nType(token.GetType())
    {}
    // The held token is already complete, so it takes no further characters.
    bool Accept(wchar_t) override { return false; }
    int GetType() const override { return m_nType; }

private:
    int m_nType = Delimiter;
};

template<typename Base>
class CTwigStateOf : public Base
{
public:
    using Base::Base;

protected:
    // The cast is unchecked: these states may only be constructed with a CTwigStatesSystem.
    CTwigStatesSystem &System() const { return *static_cast<CTwigStatesSystem *>(this->m_pStatesSystem); }
    ISynRegion *K(ETwig entry) const { return System().GetRegions().At(entry); }
    CRegionMaker *Maker() const { return this->GetRegionMaker(); }
    void Begin(CState *parent)
    {
        this->m_bUninitialised = false;
        this->m_pParent = parent;
    }
    // The rule at nPos must be there: without it the rules were never built.
    void RequireRules(int count) const
    {
        // Checked before SetRule replaces a rule by its index, so the index is known to exist.
        if (this->GetRulesCount() < count)
            throw CCriticalError(L"m_aRules.size()");
    }
};

using CTwigState = CTwigStateOf<PluginLib::CLanguageState>;

// Twig code: brackets are regions of their own, names go to the ident state, "%" and
// "}" may close the tag.
class CTwigBaseState : public CTwigState
{
public:
    using CTwigState::CTwigState;
    void Init() override
    {
        CTwigStatesSystem &s = System();
        Begin(nullptr);
        // Rule order matters here: keywords and filters come before the ident state, which would
        // otherwise take them as names, and the catch-all stands last.
        AddRule((new CEnterRule(s.m_pCloseTagState, this, Maker(), -1))->AddRegionId(K(ETwig::BaseText)), -1);
        AddRule((new CEnterRule(s.m_pStringState, this, Maker(), -1))
                    ->AddRegionId(K(ETwig::BaseText))
                    ->AddRegionId(K(ETwig::StringStart)),
                -1);
        AddRule((new CKeywordSimpleRule(new CTokenComparer(Number, L""), this, Maker()))
                    ->AddRegionId(K(ETwig::BaseText))
                    ->AddRegionId(K(ETwig::Number)),
                -1);
        // The comparer is given the address of the system's map, so the map has to outlive this
        // rule.
        AddRule((new CKeywordSimpleRule(new CKeywordComparer(&s.GetKeywordMap()), this, Maker()))
                    ->AddRegionId(K(ETwig::BaseText))
                    ->AddRegionId(K(ETwig::KeyWord)),
                -1);
        AddRule((new CKeywordSimpleRule(new CKeywordComparer(&s.GetFilterMap()), this, Maker()))
                    ->AddRegionId(K(ETwig::BaseText))
                    ->AddRegionId(K(ETwig::Filter)),
                -1);
        AddRule((new CEnterRule(s.m_pIdentState, this, Maker(), -1))->AddRegionId(K(ETwig::BaseText)), -1);
        AddRule((new CSimpleRule(new CAllTokenComparer, this, Maker()))->AddRegionId(K(ETwig::BaseText)), -1);
        AddEnterComparer(new CAllTokenComparer);
    }
    CState *Process(const CToken &token) override
    {
        OnActivate();
        if (token.GetType() == Delimiter) {
            ISynRegion *kind = nullptr;
            const std::wstring &text = token.m_sText;
            // "}" is missing from both tests on purpose: it may be the first half of "}}", so it
            // goes through the rules to the close-tag state.
            if (text == L"{" || text == L"(" || text == L"[")
                kind = K(ETwig::BracketOpen);
            else if (text == L")" || text == L"]")
                kind = K(ETwig::BracketClose);
            if (kind) {
                if (CRegionMaker *maker = Maker()) {
                    // Two closes make two regions. For "a(" the first ends the text "a" as
                    // BaseText, then "(" is appended and closed alone as BracketOpen.
                    maker->CloseRegions(K(ETwig::BaseText), nullptr, m_nContext);
                    maker->AppendToken(token);
                    maker->CloseRegions(kind, nullptr, m_nContext);
                }
                // Brackets are not counted or nested; the base state just carries on.
                return this;
            }
        }
        return CTwigState::Process(token);
    }
};

// After the "{" the host entered on: "{" or "%" makes a tag, "#" a comment; anything
// else goes back to the host.
class CTwigOpenTagState : public CTwigState
{
public:
    using CTwigState::CTwigState;
    void Init() override
    {
        CTwigStatesSystem &s = System();
        Begin(s.m_pBaseState);
        AddRule((new COneRegionOutToStateRule(NoSpaceDelim(L"{"), s.m_pBaseState, this, Maker()))
                    ->AddRegionId(K(ETwig::TagStart)),
                -1);
        AddRule((new COneRegionOutToStateRule(NoSpaceDelim(L"%"), s.m_pBaseState, this, Maker()))
                    ->AddRegionId(K(ETwig::TagStart)),
                -1);
        AddRule((new CEnterRule(s.m_pCommentState, this, Maker(), -1))->AddRegionId(K(ETwig::CommentStart)), -1);
        AddRule(new CPhpOutRule(new CAllTokenComparer, this, Maker()), -1);
        AddEnterComparer(Delim(L"{"));
    }
    CState *Process(const CToken &token) override
    {
        // Passed on again with each token, so that the close-tag and comment states lead to the
        // host of this tag and not to one set for another.
        if (m_pReturnState)
            System().SetReturnState(m_pReturnState);
        if (m_bEntered) {
            // The "{" waits for the next token to tell whether Twig code starts.
            m_bEntered = false;
            // No region is made yet, because the "{" may still belong to the host. A copy is kept
            // since the token is needed again at the next call.
            m_held = CHeldToken(token);
            m_bHolding = true;
            HandIdentToken();
            return this;
        }
        if (!m_bHolding)
            return CTwigState::Process(token);
        m_bHolding = false;
        // Equal space start and start mean that no blank precedes the token: "{{" is joined, "{ {"
        // is not.
        const bool joined = token.GetType() == Delimiter && token.m_ptSpaceStart == token.m_ptStart
                            && (token.m_sText == L"{" || token.m_sText == L"%" || token.m_sText == L"#");
        if (joined) {
            // Appended first, so that the region the rule closes covers both characters, as in
            // "{{".
            if (CRegionMaker *maker = Maker())
                maker->AppendToken(m_held);
            return CTwigState::Process(token);
        }
        // No Twig code: the host takes its "{" as if Twig had never been asked, then the
        // token; a "{" may start Twig code again.
        CState *host = m_pReturnState ? m_pReturnState : m_pParent;
        if (!host)
            return CTwigState::Process(token);
        CState *next = host->Process(m_held);
        if (!next)
            return next;
        // Repeats by hand the steps of entering Twig from the host. In "{ {{" the first "{" goes
        // to the host, the second enters here and is held, and the third joins it as a tag. The
        // inner Process call only stores the token, because OnEnter has just set m_bEntered.
        if (next->GetStatesSystem() != m_pStatesSystem && CanEnter(token)) {
            next->Finish();
            System().SetReturnState(next);
            OnActivate();
            OnEnter(next);
            return Process(token);
        }
        return next->Process(token);
    }
    void OnActivate() override
    {
        HandIdentToken();
        m_pParent = m_pReturnState;
    }
    // Entered from the host: that state is where the tag goes back to.
    void OnEnter(CState *previous) override
    {
        // Coming from another Twig state, or from none, keeps the host remembered earlier.
        if (!previous || previous->GetStatesSystem() == m_pStatesSystem)
            return;
        m_pReturnState = previous;
        m_pParent = previous;
        m_bEntered = true;
    }
    void ResetRules() override
    {
        // Forgets a half-read "{", so that lexing from a new place does not join it to an
        // unrelated token. m_held can stay, as it is read only while m_bHolding is set.
        m_bEntered = false;
        m_bHolding = false;
        CTwigState::ResetRules();
    }

private:
    bool m_bEntered = false;
    bool m_bHolding = false;
    CHeldToken m_held;
};

class CTwigCommentState : public CTwigState
{
public:
    using CTwigState::CTwigState;
    void OnActivate() override {}
    void Init() override
    {
        // Only a first value: SetReturnState replaces this parent by the host state, so "#}"
        // leaves Twig altogether.
        Begin(System().m_pBaseState);
        // Both comparers must match in turn, so a lone "#" or "}" stays in the comment.
        AddRule((new CComposeRuleOut(this, Maker()))
                    ->SetRegionId(K(ETwig::CommentBody))
                    ->AddComparer(Delim(L"#"))
                    ->AddComparer(NoSpaceDelim(L"}"))
                    ->SetRegionId(K(ETwig::CommentEnd)),
                -1);
        AddRule(new CSimpleRule(new CAllTokenComparer, this, Maker()), -1);
        AddEnterComparer(NoSpaceDelim(L"#"));
    }
};

// A string ends only at the quote it was opened with; there is no escape.
class CTwigStringState : public CTwigState
{
public:
    using CTwigState::CTwigState;
    void Init() override
    {
        Begin(System().m_pBaseState);
        // Holds index 0 for the closing rule; CanEnter replaces it with one for the quote actually
        // found.
        AddRule(CloseRule(Delim(L"\"")), -1);
        AddRule(new CSimpleRule(new CAllTokenComparer, this, Maker()), -1);
        AddEnterComparer(Delim(L"'"));
        AddEnterComparer(Delim(L"\""));
    }
    bool CanEnter(const CToken &token) override
    {
        if (!CTwigState::CanEnter(token))
            return false;
        RequireRules(1);
        // CanEnter changes the state besides answering. After a double quote the rule waits for a
        // double quote, so the apostrophe in "it's" does not end the string.
        SetRule(CloseRule(new CTokenComparer(token)), 0);
        return true;
    }

private:
    CStateRuleBase *CloseRule(CTokenComparer *quote)
    {
        return (new COutRule(quote, this, Maker()))->AddRegionId(K(ETwig::StringBody))->AddRegionId(K(ETwig::StringEnd));
    }
};

// After "%" or "}": "}" right behind makes the closing pair; anything else leaves the
// first character a region of its own and goes on in the base state.
class CTwigCloseTagState : public CTwigState
{
public:
    using CTwigState::CTwigState;
    void OnActivate() override {}
    void Init() override
    {
        Begin(System().m_pBaseState);
        AddRule((new COneRegionOutRule(NoSpaceDelim(L"}"), this, Maker()))->AddRegionId(K(ETwig::TagEnd)), -1);
        // Must stay at index 1, where CanEnter swaps in the region kind that fits the first
        // character.
        AddRule(StrayRule(K(ETwig::BaseText)), -1);
        AddEnterComparer(Delim(L"%"));
        AddEnterComparer(Delim(L"}"));
    }
    bool CanEnter(const CToken &token) override
    {
        if (!CTwigState::CanEnter(token))
            return false;
        RequireRules(2);
        // A single "}" ends a hash, as in "{a: 1} ", and is coloured as a bracket; a single "%",
        // as in "a % b", is plain text.
        SetRule(StrayRule(token.m_sText == L"}" ? K(ETwig::BracketClose) : K(ETwig::BaseText)), 1);
        return true;
    }

private:
    CStateRuleBase *StrayRule(ISynRegion *kind)
    {
        // The base state is named as the target because this state's parent is the host, where
        // only a complete pair may lead.
        return (new CPhpOutToStateRule(new CAllTokenComparer, System().m_pBaseState, this, Maker()))->AddRegionId(kind);
    }
};

// A name: a function name when "(" follows, else a variable name.
class CTwigIdentState : public CTwigState
{
public:
    using CTwigState::CTwigState;
    void Init() override
    {
        // SetReturnState leaves this parent alone, so a name always returns to the base state.
        Begin(System().m_pBaseState);
        // The kind is settled only by the token after the name, and "(" has to be tested before
        // the catch-all.
        AddRule((new CPhpOutRule(Delim(L"("), this, Maker()))->AddRegionId(K(ETwig::FuncName)), -1);
        AddRule((new CPhpOutRule(new CAllTokenComparer, this, Maker()))->AddRegionId(K(ETwig::VarName)), -1);
        AddEnterComparer(new CTokenComparer(Word, L""));
        AddEnterComparer(new CTokenComparer(Identifier, L""));
    }
};

} // namespace

CTwigStatesSystem::CTwigStatesSystem(CTwigRegionSet &regions, const std::wstring &keywordFile)
    : m_regions(regions)
{
    m_pBaseState = AddState(new CTwigBaseState(this));
    m_pStringState = AddState(new CTwigStringState(this));
    m_pCommentState = AddState(new CTwigCommentState(this));
    m_pOpenTagState = AddState(new CTwigOpenTagState(this));
    m_pCloseTagState = AddState(new CTwigCloseTagState(this));
    m_pIdentState = AddState(new CTwigIdentState(this));
    SetStartState(m_pBaseState);
    SetLanguageName(L"Twig");
    // Empty names are skipped, and a repeated name just sets the same region again.
    for (const std::wstring &name : CTwigKeywordLists::ReadNames(keywordFile, L"/root/keyword/@name")) {
        if (!name.empty())
            m_mapTwigKeywords[name] = regions.At(ETwig::KeyWord);
    }
    for (const std::wstring &name : CTwigKeywordLists::ReadNames(keywordFile, L"/root/filter/@name")) {
        if (!name.empty())
            m_mapFilters[name] = regions.At(ETwig::Filter);
    }
}

CTwigStatesSystem::~CTwigStatesSystem()
{
    m_nAlive = Base::IBase::Dead;
}

void CTwigStatesSystem::SetReturnState(CState *state)
{
    // The string and ident states are left out because they lie wholly inside a tag and return to
    // the base state.
    m_pOpenTagState->m_pParent = state;
    m_pCloseTagState->m_pParent = state;
    m_pCommentState->m_pParent = state;
}

void CTwigStatesSystem::Reset(CState *state, const SRegion *range)
{
    // The callback stores the state that the shared helper hands back as the new way to the host.
    PluginLib::ResetEmbeddedStates(*this, state, range, L"Twig", [this](CState *back) { SetReturnState(back); });
}

CState *CTwigStatesSystem::GetEmbeddedState(CState *hostState, int flag)
{
    if (flag != 0)
        return nullptr;
    // One open-tag state serves all host states, so the latest call decides where the tag returns.
    SetReturnState(hostState);
    return m_pOpenTagState;
}

} // namespace Twig
} // namespace TE
