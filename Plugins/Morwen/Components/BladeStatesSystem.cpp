/*
 * Cuts Blade constructs inside a host language into regions with a small state machine. The base
 * state takes the opener and moves on to the directive word or the second brace; the content state
 * then lexes arguments and echoes, with the string and variable states as helpers, and the
 * following token goes back to the host. The way back depends on the parent pointers of the base
 * and out states, which have to hold the host state. The states also carry settings that change
 * while lexing, so these are saved and restored per line.
 */
#include "BladeStatesSystem.h"

#include "BladeRegions.h"

#include "Lib/Exceptions.h"
#include "PluginLib/Language/LanguageStates.h"

namespace TE {
namespace Morwen {

using namespace SyntaxParser;

namespace {

const char kStatesFile[] = "Components/GR/Parser/BladeStates";

// A rule with its region kinds (k0, k1), null ones left out.
template <typename Rule>
Rule *Kinds(Rule *rule, ISynRegion *first = nullptr, ISynRegion *second = nullptr)
{
    if (first)
        rule->AddRegionId(first);
    // The kinds count by position: with a second kind alone, a null fills k0 so that the second
    // still lands in k1.
    if (second) {
        if (!first)
            rule->AddRegionId(nullptr);
        rule->AddRegionId(second);
    }
    return rule;
}

// The Blade states' helpers over the state they derive from.
template <typename Base>
class CBladeStateOf : public Base
{
public:
    using Base::Base;

protected:
    CBladeStatesSystem &System() const { return *static_cast<CBladeStatesSystem *>(this->m_pStatesSystem); }
    ISynRegion *K(EBlade entry) const { return System().GetRegions().At(entry); }
    CState *Self() const { return const_cast<CBladeStateOf *>(this); }
    // The Init overrides here do not call an inherited Init, so the flag is cleared by hand along
    // with setting the parent.
    void Begin(CState *parent)
    {
        this->m_bUninitialised = false;
        this->m_pParent = parent;
    }
    CEnterRule *EnterRule(CState *target) const { return new CEnterRule(target, Self(), this->GetRegionMaker(), -1); }
    // Matches whatever token comes, which is why the states add it after their specific rules.
    CPhpOutRule *HandBack(ISynRegion *kind = nullptr) const
    {
        return Kinds(new CPhpOutRule(new CAllTokenComparer, Self(), this->GetRegionMaker()), kind);
    }
    CSimpleRule *TakeAll() const { return new CSimpleRule(new CAllTokenComparer, Self(), this->GetRegionMaker()); }
};

using CBladeState = CBladeStateOf<PluginLib::CLanguageState>;

// Where the host enters: takes the "@" or "{" it was entered on, then goes on into a
// directive or an echo, or hands the next token back to the host.
class CBladeBaseState : public CBladeStateOf<PluginLib::CHostEntryState>
{
public:
    using CBladeStateOf::CBladeStateOf;
    // These two rules only fill slots 0 and 1. UseOpener replaces both once an opener is accepted,
    // and SetRule needs the slots to be there.
    void Init() override
    {
        Begin(nullptr);
        AddRule(EnterRule(System().m_pFigBrState), -1);
        AddRule(TakeAll(), -1);
        AddEnterComparer(PluginLib::Delim(L"@"));
        AddEnterComparer(PluginLib::Delim(L"{"));
    }
    // Accepting a token also selects the rules for what follows it. After "@" slot 0 leads to the
    // command state, after "{" to the second brace; if neither comes next, slot 1 gives the token
    // back, so a lone "{" stays host text.
    bool CanEnter(const CToken &token) override
    {
        if (!CState::CanEnter(token))
            return false;
        UseOpener(token.m_sText == L"@" ? 1 : 2);
        return true;
    }
    // 1: rules for "@", 2: for "{".
    void UseOpener(int opener)
    {
        m_nOpener = opener;
        SetRule(EnterRule(opener == 1 ? System().m_pCommandState : System().m_pFigBrState), 0);
        SetRule(HandBack(), 1);
    }
    // Leaving Blade returns to the state it was entered from.
    void OnEnter(CState *previous) override
    {
        // A previous state of this same system is no host: storing it would make the out state
        // return into Blade.
        if (previous && previous->GetStatesSystem() != m_pStatesSystem)
            System().m_pOutState->m_pParent = previous;
        CHostEntryState::OnEnter(previous);
    }

    int m_nOpener = 0;
};

// The word after "@".
class CBladeCommandState : public CBladeState
{
public:
    using CBladeState::CBladeState;
    // In "@if(" the word closes as Keyword and the bracket as DirectiveOpen, and the content state
    // takes over. After "@endif" no bracket follows, so the word closes as Keyword and the next
    // token goes to the out state.
    void Init() override
    {
        Begin(System().m_pOutState);
        AddRule(Kinds(EnterRule(System().m_pContentState), K(EBlade::Keyword), K(EBlade::DirectiveOpen)), -1);
        AddRule(HandBack(K(EBlade::Keyword)), -1);
        AddEnterComparer(PluginLib::AnyOf(Word));
        AddEnterComparer(PluginLib::AnyOf(Identifier));
    }
};

// After the first "{": a second one opens an echo or, with two dashes right behind
// it, a comment.
class CBladeFigBrState : public CBladeState
{
public:
    using CBladeState::CBladeState;
    void Init() override
    {
        Begin(System().m_pContentState);
        // The braces and the dashes open the comment together.
        AddRule((new CComposeRuleOutToFixedState(System().m_pCommentState, this, GetRegionMaker()))
                    ->AddRegionId(K(EBlade::CommentOpen))
                    ->AddComparer(PluginLib::NoSpaceDelim(L"-"))
                    ->AddComparer(PluginLib::NoSpaceDelim(L"-"))
                    ->SetRegionId(K(EBlade::CommentOpen)),
                -1);
        // With neither dashes nor a third brace, the braces close as EchoOpen and the token goes
        // on to the parent, the content state.
        AddRule(HandBack(K(EBlade::EchoOpen)), -1);
        AddEnterComparer(PluginLib::Delim(L"{"));
    }
    // The closing mode is settled before any rule runs. A third "{" is taken here, so "{{{" has to
    // end at "}}}"; any other token sets two closing braces and then goes through the rules, which
    // tell a comment from a plain echo.
    CState *Process(const CToken &token) override
    {
        OnActivate();
        CBladeContentState *content = System().m_pContentState;
        if (token.GetType() == Delimiter && token.m_sText == L"{") {
            if (CRegionMaker *maker = GetRegionMaker()) {
                maker->AppendToken(token);
                maker->CloseRegions(K(EBlade::EchoOpen), nullptr, m_nContext);
            }
            // This path does not pass through the content state's CanEnter, so SetCloseMode is
            // what marks the state as serving an echo and not a directive.
            content->SetCloseMode(true);
            content->OnActivate();
            return content;
        }
        content->SetCloseMode(false);
        return CBladeState::Process(token);
    }
};

class CBladeCommentState : public CBladeState
{
public:
    using CBladeState::CBladeState;
    void Init() override
    {
        Begin(System().m_pBaseState);
        // The last three characters must follow the first dash without a space: "--}}" ends the
        // comment, while "- -}}" or a bare "}}" remains part of its body.
        AddRule((new CComposeRuleOut(this, GetRegionMaker()))
                    ->AddRegionId(K(EBlade::CommentBody))
                    ->AddComparer(PluginLib::Delim(L"-"))
                    ->AddComparer(PluginLib::NoSpaceDelim(L"-"))
                    ->AddComparer(PluginLib::NoSpaceDelim(L"}"))
                    ->AddComparer(PluginLib::NoSpaceDelim(L"}"))
                    ->SetRegionId(K(EBlade::CommentClose)),
                -1);
        AddRule(TakeAll(), -1);
        AddEnterComparer(PluginLib::NoSpaceDelim(L"-"));
    }
};

// A quoted text; it ends at the next quote of the kind that opened it, a backslash
// before it or not.
class CBladeStringState : public CBladeState
{
public:
    using CBladeState::CBladeState;
    void Init() override
    {
        Begin(System().m_pContentState);
        // Slot 0 holds the closing rule; the double quote is just the default until a string is
        // entered.
        AddRule(CloseOn(PluginLib::Delim(L"\"")), -1);
        AddRule(TakeAll(), -1);
        AddEnterComparer(PluginLib::Delim(L"'"));
        AddEnterComparer(PluginLib::Delim(L"\""));
    }
    // The quote that opens the string becomes the one that closes it, so a double quote inside 'a
    // "b" c' is plain text.
    bool CanEnter(const CToken &token) override
    {
        if (!CState::CanEnter(token))
            return false;
        if (m_aRules.empty())
            throw Base::CCriticalError("m_aRules.size()", 90, kStatesFile);
        CloseOnQuote(token.GetType(), token.m_sText);
        return true;
    }
    // Kind and text are kept beside the rule because SaveLineState needs them to resume a string
    // that runs over a line end.
    void CloseOnQuote(int kind, const std::wstring &quote)
    {
        m_nQuoteKind = kind;
        m_sQuote = quote;
        SetRule(CloseOn(new CTokenComparer(kind, quote)), 0);
    }
    int m_nQuoteKind = Delimiter;
    std::wstring m_sQuote = L"\"";

private:
    COutRule *CloseOn(CTokenComparer *quote)
    {
        return Kinds(new COutRule(quote, this, GetRegionMaker()), K(EBlade::StringBody), K(EBlade::StringClose));
    }
};

class CBladeVarState : public CBladeState
{
public:
    using CBladeState::CBladeState;
    void Init() override
    {
        Begin(System().m_pContentState);
        // The "$" is still pending here, so it joins the name in one Varname region. If no name
        // follows, the last rule closes it as Base and the content state gets the token.
        AddRule(Kinds(new COneRegionOutRule(PluginLib::AnyOf(Word), this, GetRegionMaker()), K(EBlade::Varname)), -1);
        AddRule(Kinds(new COneRegionOutRule(PluginLib::AnyOf(Identifier), this, GetRegionMaker()), K(EBlade::Varname)), -1);
        AddRule(HandBack(K(EBlade::Base)), -1);
        AddEnterComparer(PluginLib::Delim(L"$"));
    }
};

// Leaving Blade: the token goes to the state Blade was entered from.
class CBladeOutState : public CBladeState
{
public:
    using CBladeState::CBladeState;
    void Init() override
    {
        Begin(System().m_pBaseState);
        AddRule(HandBack(), -1);
        AddEnterComparer(new CAllTokenComparer);
    }
    // A token that starts Blade again ("}}@endif") enters it as it would from the host.
    CState *Process(const CToken &token) override
    {
        CState *host = m_pParent;
        CState *base = System().m_pBaseState;
        // Init makes the base state the parent until a host is known, so a parent from this system
        // does not count as a host. CanEnter comes last because it changes the base state's rules
        // when it accepts.
        if (host && host->GetStatesSystem() != m_pStatesSystem && base->CanEnter(token)) {
            // These steps do the work of a normal entry: the host becomes the parent first, so
            // that the base state can already hand back to it when it processes the token.
            base->m_pParent = host;
            base->OnActivate();
            base->OnEnter(host);
            return base->Process(token);
        }
        return CBladeState::Process(token);
    }
};

} // namespace

void CBladeContentState::Init()
{
    CBladeStatesSystem &s = System();
    CBladeRegionSet &r = s.GetRegions();
    m_bUninitialised = false;
    m_pParent = s.m_pOutState;
    CRegionMaker *maker = GetRegionMaker();
    // The slots matter: 0 string, 1 variable, 2 number, 3 the closing rule, 4 everything else.
    // SetCloseMode writes to slot 3 by number, so a rule added before it would shift the wrong one
    // into its place.
    AddRule(Kinds(new CEnterRule(s.m_pStringState, this, maker, -1), r.At(EBlade::Base), r.At(EBlade::StringOpen)), -1);
    AddRule(Kinds(new CEnterRule(s.m_pVarState, this, maker, -1), r.At(EBlade::Base)), -1);
    AddRule(Kinds(new CKeywordSimpleRule(PluginLib::AnyOf(Number), this, maker), r.At(EBlade::Base), r.At(EBlade::Number)), -1);
    // Replaced by SetCloseMode.
    AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
    AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
    AddEnterComparer(PluginLib::Delim(L"("));
}

bool CBladeContentState::CanEnter(const CToken &token)
{
    if (!CState::CanEnter(token))
        return false;
    // The bracket just entered counts as the first level, so its own partner brings the depth to
    // 0.
    m_nDepth = 1;
    m_bDirective = 1;
    return true;
}

// Brackets are dealt with here, since they need the depth; all other tokens go through the rules.
CState *CBladeContentState::Process(const CToken &token)
{
    OnActivate();
    if (token.GetType() != Delimiter)
        return CState::Process(token);
    const std::wstring &text = token.m_sText;
    const bool opens = text == L"(" || text == L"[";
    const bool closes = text == L")" || text == L"]";
    if (!opens && !closes)
        return CState::Process(token);
    CBladeRegionSet &r = System().GetRegions();
    CRegionMaker *maker = GetRegionMaker();
    if (!maker)
        return this;
    // The text gathered so far has to be closed before the bracket is appended, or both would end
    // up in one region.
    maker->CloseRegions(r.At(EBlade::Base), nullptr, m_nContext);
    maker->AppendToken(token);
    if (opens) {
        maker->CloseRegions(r.At(EBlade::OpenBracket), nullptr, m_nContext);
        // Only round brackets count towards the depth; square ones just get their regions.
        if (text == L"(")
            ++m_nDepth;
        return this;
    }
    // For "@if(count($a))" the depth runs 1, 2, 1, 0: the first ")" closes as CloseBracket, the
    // second as DirectiveClose and lexing returns to the host. In an echo m_bDirective is 0, so a
    // ")" there never ends the contents.
    if (text == L")" && --m_nDepth <= 0 && m_bDirective) {
        maker->CloseRegions(r.At(EBlade::DirectiveClose), nullptr, m_nContext);
        CState *host = System().m_pOutState->m_pParent;
        return host ? host : this;
    }
    maker->CloseRegions(r.At(EBlade::CloseBracket), nullptr, m_nContext);
    return this;
}

// Needs Init to have run, since slot 3 must exist. The braces have to stand together: "} }" does
// not end an echo. What precedes them closes as Base, the braces themselves as EchoClose.
void CBladeContentState::SetCloseMode(bool escaped)
{
    if (m_aRules.size() <= 3)
        throw Base::CCriticalError("m_aRules.size() > 3", 265, kStatesFile);
    CBladeRegionSet &r = System().GetRegions();
    auto *close = new CComposeRuleOut(this, GetRegionMaker());
    close->AddRegionId(r.At(EBlade::Base));
    close->AddComparer(PluginLib::Delim(L"}"))->AddComparer(PluginLib::NoSpaceDelim(L"}"));
    if (escaped)
        close->AddComparer(PluginLib::NoSpaceDelim(L"}"));
    close->SetRegionId(r.At(EBlade::EchoClose));
    SetRule(close, 3);
    m_bDirective = 0;
    m_nCloseBraces = escaped ? 3 : 2;
}

void CBladeContentState::RestoreCloseBraces(int braces)
{
    if (braces == m_nCloseBraces)
        return;
    if (braces == 2 || braces == 3) {
        // SetCloseMode clears the directive flag, which is not what a restore is after, so the
        // flag is carried across the call.
        const int directive = m_bDirective;
        SetCloseMode(braces == 3);
        m_bDirective = directive;
        return;
    }
    // Any other count means that no echo has been seen: slot 3 gets back the rule that Init put
    // there.
    SetRule(new CSimpleRule(new CAllTokenComparer, this, GetRegionMaker()), 3);
    m_nCloseBraces = 0;
}

CBladeStatesSystem::CBladeStatesSystem(CBladeRegionSet &regions, SDK::IApplication *)
    : m_regions(regions)
{
    // The Init methods read these members to link the states to one another, so all of them must
    // be set before any Init runs.
    m_pBaseState = AddState(new CBladeBaseState(this));
    m_pVarState = AddState(new CBladeVarState(this));
    m_pCommentState = AddState(new CBladeCommentState(this));
    m_pCommandState = AddState(new CBladeCommandState(this));
    m_pContentState = AddState(new CBladeContentState(this));
    m_pStringState = AddState(new CBladeStringState(this));
    m_pOutState = AddState(new CBladeOutState(this));
    m_pFigBrState = AddState(new CBladeFigBrState(this));
    SetStartState(m_pBaseState);
}

CBladeStatesSystem::~CBladeStatesSystem()
{
    m_nAlive = Base::IBase::Dead;
}

void CBladeStatesSystem::Reset(CState *state, const SRegion *range)
{
    PluginLib::ResetEmbeddedStates(*this, state, range, L"Blade", [this](CState *host) {
        m_pBaseState->m_pParent = host;
        m_pOutState->m_pParent = host;
    });
    // From the start of the text: nothing seen yet.
    if (!range) {
        m_pContentState->RestoreCloseBraces(0);
        m_pContentState->m_nDepth = 0;
        m_pContentState->m_bDirective = 0;
        static_cast<CBladeStringState *>(m_pStringState)->CloseOnQuote(Delimiter, L"\"");
    }
}

bool CBladeStatesSystem::SaveLineState(SLineState &state) const
{
    const auto *base = static_cast<const CBladeBaseState *>(m_pBaseState);
    const auto *quoted = static_cast<const CBladeStringState *>(m_pStringState);
    // RestoreLineState reads these by position, so both lists must change together. The fifth
    // value is a constant 0 that is not read back. The last two are plain pointers to host states
    // and hold only as long as those states live.
    state.values = {m_pContentState->GetCloseBraces(),
                    m_pContentState->m_nDepth,
                    m_pContentState->m_bDirective,
                    base->m_nOpener,
                    0,
                    quoted->m_nQuoteKind,
                    reinterpret_cast<std::intptr_t>(m_pBaseState->m_pParent),
                    reinterpret_cast<std::intptr_t>(m_pOutState->m_pParent)};
    state.text = quoted->m_sQuote;
    return true;
}

void CBladeStatesSystem::RestoreLineState(const SLineState &state)
{
    // A shorter list was not written by SaveLineState; the current settings then stay untouched.
    if (state.values.size() < 8)
        return;
    auto *base = static_cast<CBladeBaseState *>(m_pBaseState);
    auto *quoted = static_cast<CBladeStringState *>(m_pStringState);
    m_pContentState->RestoreCloseBraces(int(state.values[0]));
    m_pContentState->m_nDepth = int(state.values[1]);
    m_pContentState->m_bDirective = int(state.values[2]);
    // An opener of 0 means that Blade was not entered yet, so there are no rules to choose.
    if (state.values[3] == 1 || state.values[3] == 2)
        base->UseOpener(int(state.values[3]));
    quoted->CloseOnQuote(int(state.values[5]), state.text);
    m_pBaseState->m_pParent = reinterpret_cast<CState *>(state.values[6]);
    m_pOutState->m_pParent = reinterpret_cast<CState *>(state.values[7]);
}

CState *CBladeStatesSystem::GetEmbeddedState(CState *hostState, int)
{
    // Blade can be left from the base state, as after a lone "{", or by way of the out state, so
    // both need the host.
    m_pBaseState->m_pParent = hostState;
    m_pOutState->m_pParent = hostState;
    return m_pBaseState;
}

} // namespace Morwen
} // namespace TE
