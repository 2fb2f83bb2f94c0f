/*
 * Splits the Volt code embedded in a host document into regions with a set of lexer states. The
 * host enters the base state at "{"; from there control passes to the tag content or to a comment,
 * or goes back to the host. The content state hands strings, filters, names and possible closing
 * delimiters to states of their own, which return to it unless the tag ends. Two things are set
 * while running and shared: the host state to return to, stored before Volt is entered, and the
 * closing delimiter the current tag waits for, stored when the tag opens.
 */
#include "VoltStatesSystem.h"

#include "VoltRegions.h"

#include "Lib/Exceptions.h"

namespace TE {
namespace Raptel {

using namespace SyntaxParser;

namespace {

const char kStatesSource[] = "..\\Components\\GR\\parser\\VoltStates";

using PluginLib::Delim;
using PluginLib::NoSpaceDelim;

CTokenComparer *Any(int kind)
{
    return PluginLib::AnyOf(kind);
}

template<typename Base> class CVoltStateOf : public Base
{
public:
    using Base::Base;

protected:
    // The cast holds because these states are created only in the constructor of
    // CVoltStatesSystem, which passes itself as their system.
    CVoltStatesSystem &System() const
    {
        return *static_cast<CVoltStatesSystem *>(this->m_pStatesSystem);
    }
    ISynRegion *K(EVolt entry) const { return System().GetRegions().At(entry); }
    CRegionMaker *Maker() const { return this->GetRegionMaker(); }
    // Each Init calls this first. The parent given here is where the out rules lead; for the
    // states that return to the host, LeaveTo replaces it later.
    void Begin(CState *parent)
    {
        this->m_bUninitialised = false;
        this->m_pParent = parent;
    }
    // The order of the kinds matters. Where there are two, the first is for the text pending
    // before the token and the second for the token itself, as with VoltBase and VoltNumber for a
    // number.
    template<typename Rule> Rule *Regions(Rule *rule, std::initializer_list<EVolt> kinds)
    {
        for (EVolt kind : kinds)
            rule->AddRegionId(K(kind));
        return rule;
    }
    void Enter(CState *target, std::initializer_list<EVolt> kinds)
    {
        this->AddRule(Regions(new CEnterRule(target, this, Maker(), -1), kinds), -1);
    }
    void Simple(CTokenComparer *comparer, std::initializer_list<EVolt> kinds)
    {
        this->AddRule(Regions(new CKeywordSimpleRule(comparer, this, Maker()), kinds), -1);
    }
    void TakeAll() { this->AddRule(new CSimpleRule(new CAllTokenComparer, this, Maker()), -1); }
};

using CVoltState = CVoltStateOf<PluginLib::CLanguageState>;

// States that leave the next token to the tokenizer alone.
class CVoltPlainState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void OnActivate() override {}
};

// After "{" of the host: the next token decides whether a tag or a comment starts. The
// host enters this state with the "{" itself, which is taken into the pending region.
class CVoltBaseState : public CVoltStateOf<PluginLib::CHostEntryState>
{
public:
    using CVoltStateOf::CVoltStateOf;
    void Init() override
    {
        CVoltStatesSystem &s = System();
        // The start state is its own parent only until LeaveTo names a host state.
        Begin(this);
        Enter(s.m_pCommentContentState, {EVolt::VoltCommentOpen});
        AddRule(Regions(new CEnterOneRegionRule(s.m_pContentState, this, Maker(), -1),
                        {EVolt::VoltStart}),
                -1);
        // Any other token, as in "{ a", leads back to the host. It has to come after the two enter
        // rules, since it matches everything.
        AddRule(new CPhpOutRule(new CAllTokenComparer, this, Maker()), -1);
        AddEnterComparer(Delim(L"{"));
    }
};

// Inside an output or statement tag.
class CVoltContentState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void Init() override
    {
        CVoltStatesSystem &s = System();
        Begin(s.GetStartState());
        // The closing delimiter is tried before the plain "}" rule below. In an output tag "}"
        // therefore goes to the close-tag state first; in a statement tag, which waits for "%", it
        // reaches the rule below as a closing bracket.
        Enter(s.m_pCloseTagState, {EVolt::VoltBase});
        Enter(s.m_pStringState, {EVolt::VoltBase, EVolt::VoltStringOpen});
        Enter(s.m_pFilterState, {EVolt::VoltBase});
        Simple(Any(Number), {EVolt::VoltBase, EVolt::VoltNumber});
        // Keywords come before names, because a word such as "if" would otherwise enter the name
        // state and end up as a variable or function.
        Simple(new CKeywordComparer(&s.GetKeywords()), {EVolt::VoltBase, EVolt::VoltKeyword});
        Enter(s.m_pIdentState, {EVolt::VoltBase});
        Simple(Delim(L"}"), {EVolt::VoltBase, EVolt::VoltCloseBracket});
        TakeAll();
        AddEnterComparer(NoSpaceDelim(L"{"));
        AddEnterComparer(NoSpaceDelim(L"%"));
    }
    // The tag's closing delimiter starts with "}" for an output tag, with "%" for a
    // statement tag; blanks may stand before it.
    bool CanEnter(const CToken &token) override
    {
        // A refused token must not change the delimiter that the close-tag state waits for, so the
        // general check comes first.
        if (!CVoltState::CanEnter(token))
            return false;
        System().m_pCloseTagState->DeleteComparer(Delim(token.m_sText == L"{" ? L"}" : L"%"));
        return true;
    }
    // Brackets are regions of their own; "{" never reaches the rules, "}" does.
    CState *Process(const CToken &token) override
    {
        OnActivate();
        if (token.GetType() != Delimiter)
            return CVoltState::Process(token);
        ISynRegion *kind = nullptr;
        if (token.m_sText == L"(" || token.m_sText == L"[" || token.m_sText == L"{")
            kind = K(EVolt::VoltOpenBracket);
        else if (token.m_sText == L")" || token.m_sText == L"]")
            kind = K(EVolt::VoltCloseBracket);
        else
            return CVoltState::Process(token);
        if (CRegionMaker *maker = Maker()) {
            // The text before the bracket is closed first, then the bracket is added and closed
            // alone. Added earlier, it would become part of the base region and the bracket checks
            // would not find it.
            maker->CloseRegions(K(EVolt::VoltBase), nullptr, m_nContext);
            maker->AppendToken(token);
            maker->CloseRegions(kind, nullptr, m_nContext);
        }
        return this;
    }
};

// "{#" ... "#}".
class CVoltCommentContentState : public CVoltPlainState
{
public:
    using CVoltPlainState::CVoltPlainState;
    void Init() override
    {
        Begin(System().GetStartState());
        // Only "#" with "}" directly after it ends the comment; "# }" remains comment text.
        AddRule((new CComposeRuleOut(this, Maker()))
                    ->SetRegionId(K(EVolt::VoltCommentBody))
                    ->AddComparer(Delim(L"#"))
                    ->AddComparer(NoSpaceDelim(L"}"))
                    ->SetRegionId(K(EVolt::VoltCommentClose)),
                -1);
        TakeAll();
        AddEnterComparer(NoSpaceDelim(L"#"));
    }
};

// A string up to the quote it began with; backslashes mean nothing in it.
class CVoltStringState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void Init() override
    {
        Begin(System().m_pContentState);
        // This must be the first rule, because CanEnter replaces the rule at index 0 with one for
        // the quote actually met.
        AddRule(Regions(new COutRule(Delim(L"\""), this, Maker()),
                        {EVolt::VoltStringBody, EVolt::VoltStringClose}),
                -1);
        TakeAll();
        AddEnterComparer(Delim(L"'"));
        AddEnterComparer(Delim(L"\""));
    }
    bool CanEnter(const CToken &token) override
    {
        if (!CVoltState::CanEnter(token))
            return false;
        if (GetRulesCount() == 0)
            throw Base::CCriticalError("m_aRules.size()", 136, kStatesSource);
        // The closing rule is made from the opening token, so in 'say "hi"' the double quotes are
        // ordinary text and only the single quote ends the string.
        SetRule(Regions(new COutRule(new CTokenComparer(token), this, Maker()),
                        {EVolt::VoltStringBody, EVolt::VoltStringClose}),
                0);
        return true;
    }
};

// "|" directly before a name: the name is a filter.
class CVoltFilterState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void Init() override
    {
        Begin(System().m_pContentState);
        // The tokenizer has two kinds of token for names, Identifier and Word, and both count as a
        // filter: in "a|upper" the "|" becomes base text and "upper" a filter.
        AddRule(Regions(new COutRule(Any(Identifier), this, Maker()),
                        {EVolt::VoltBase, EVolt::VoltFilter}),
                -1);
        AddRule(
            Regions(new COutRule(Any(Word), this, Maker()), {EVolt::VoltBase, EVolt::VoltFilter}),
            -1);
        // With no name after the "|", control returns to the content state, which handles the
        // token itself.
        AddRule(new CPhpOutRule(new CAllTokenComparer, this, Maker()), -1);
        AddEnterComparer(NoSpaceDelim(L"|"));
    }
};

// A name: a function when "(" follows, else a variable.
class CVoltIdentState : public CVoltState
{
public:
    using CVoltState::CVoltState;
    void Init() override
    {
        Begin(System().m_pContentState);
        // The "(" is only looked at here and then goes back to the content state, which makes it a
        // bracket. In "f(x)" this gives a function, an opening bracket, a variable and a closing
        // bracket. The rule must precede the next one, which matches any token.
        AddRule(Regions(new CPhpOutRule(Delim(L"("), this, Maker()), {EVolt::VoltFunction}), -1);
        AddRule(
            Regions(new CPhpOutRule(new CAllTokenComparer, this, Maker()), {EVolt::VoltVariable}),
            -1);
        AddEnterComparer(Any(Identifier));
        AddEnterComparer(Any(Word));
    }
    // A name the text ends in has no "(" after it: a variable.
    void Finish() override
    {
        if (CRegionMaker *maker = Maker())
            maker->CloseRegions(K(EVolt::VoltVariable), nullptr, m_nContext);
    }
};

// The first character of a closing delimiter seen: "}" directly after it ends the tag;
// anything else goes back into the tag.
class CVoltCloseTagState : public CVoltPlainState
{
public:
    using CVoltPlainState::CVoltPlainState;
    void Init() override
    {
        CVoltStatesSystem &s = System();
        Begin(s.GetStartState());
        AddRule(Regions(new COneRegionOutRule(NoSpaceDelim(L"}"), this, Maker()), {EVolt::VoltEnd}),
                -1);
        // CanEnter replaces this rule by its index, 1, so it has to stay the second one added.
        AddRule(BackToContent(EVolt::VoltBase), -1);
        AddEnterComparer(NoSpaceDelim(L"%"));
    }
    bool CanEnter(const CToken &token) override
    {
        if (!CVoltPlainState::CanEnter(token))
            return false;
        if (GetRulesCount() < 2)
            throw Base::CCriticalError("m_aRules.size() > 1", 231, kStatesSource);
        // If the tag does not end here, the character seen was ordinary code: "}" closes a
        // bracket, as the first one in "{{ {'a': 1} }}", while "%" is base text, as the first one
        // after the name in "{% if a % 2 %}".
        SetRule(BackToContent(token.m_sText == L"}" ? EVolt::VoltCloseBracket : EVolt::VoltBase),
                1);
        return true;
    }
    // The state's only enter comparer becomes the given one.
    void DeleteComparer(CTokenComparer *comparer) override
    {
        m_aEnterComparers.clear();
        AddEnterComparer(comparer);
    }

private:
    // Names the content state as the target, because the parent of this state is the host and
    // going there would leave the tag.
    CStateRuleBase *BackToContent(EVolt kind)
    {
        return Regions(new CPhpOutToStateRuleWithEnter(
                           new CAllTokenComparer, System().m_pContentState, this, Maker()),
                       {kind});
    }
};

} // namespace

CVoltStatesSystem::CVoltStatesSystem(CVoltRegionSet &regions, SDK::IApplication *app)
    : CLanguageStatesSystem(app)
    , m_regions(regions)
{
    SetLanguageName(L"Volt");
    // The Init methods read these state pointers to build their rules, so they may run only after
    // all seven states have been added.
    SetStartState(AddState(new CVoltBaseState(this)));
    m_pContentState = AddState(new CVoltContentState(this));
    m_pCommentContentState = AddState(new CVoltCommentContentState(this));
    m_pStringState = AddState(new CVoltStringState(this));
    m_pFilterState = AddState(new CVoltFilterState(this));
    m_pIdentState = AddState(new CVoltIdentState(this));
    m_pCloseTagState = AddState(new CVoltCloseTagState(this));
    LoadLanguageKeywords(L"Plugins/RaptelData/volt_ac.xml", regions.At(EVolt::VoltKeyword));
}

CVoltStatesSystem::~CVoltStatesSystem()
{
    m_nAlive = Base::IBase::Dead;
}

// These are the three states from which Volt returns to the host: after a "{" that starts nothing,
// after a comment and after a tag. The string, filter and name states return to the content state
// and stay as they are.
void CVoltStatesSystem::LeaveTo(CState *state)
{
    GetStartState()->m_pParent = state;
    m_pCommentContentState->m_pParent = state;
    m_pCloseTagState->m_pParent = state;
}

void CVoltStatesSystem::Reset(CState *state, const SRegion *range)
{
    // The callback lets the shared reset code set the return points for the host state it works
    // out.
    PluginLib::ResetEmbeddedStates(
        *this, state, range, L"Volt", [this](CState *back) { LeaveTo(back); });
}

CState *CVoltStatesSystem::GetEmbeddedState(CState *hostState, int flag)
{
    if (flag != 0)
        return nullptr;
    // The return points are set before the start state is handed out, since the very next token
    // may already lead back to the host.
    LeaveTo(hostState);
    return GetStartState();
}

} // namespace Raptel
} // namespace TE
