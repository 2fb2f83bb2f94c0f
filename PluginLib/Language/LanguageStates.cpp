/*
 * Supplies the lexing behaviour that language plug-ins share: short makers for token comparers, a
 * state that swallows the token a host entered it on, a string state that closes at its own
 * opening quote, and the reset of an embedded language. The states system saves the quote per line
 * and restores it through the same CloseOn that entering a string uses, so both ways lead to the
 * same closing rule.
 */
#include "Language/LanguageStates.h"

#include "Interface/IApplication.h"
#include "Lib/Exceptions.h"

namespace TE {
namespace PluginLib {

using namespace SyntaxParser;

CTokenComparer *Delim(const wchar_t *text)
{
    return new CTokenComparer(Delimiter, text);
}

CTokenComparer *NoSpaceDelim(const wchar_t *text)
{
    return new CTokenComparerNoSpace(Delimiter, text);
}

CTokenComparer *AnyOf(int kind)
{
    return new CTokenComparer(kind, L"");
}

CTokenComparer *NoSpaceAnyOf(int kind)
{
    return new CTokenComparerNoSpace(kind, L"");
}

void CHostEntryState::OnEnter(CState *previous)
{
    // False as well when there is no previous state or it belongs to the same system, so moving
    // between the language's own states never swallows a token.
    m_bTakeOpener = previous && previous->GetStatesSystem() != m_pStatesSystem;
}

CState *CHostEntryState::Process(const CToken &token)
{
    if (!m_bTakeOpener)
        return CLanguageState::Process(token);
    // Cleared before the token is taken, so exactly one token bypasses the rules.
    m_bTakeOpener = false;
    if (CRegionMaker *maker = GetRegionMaker())
        maker->AppendToken(token);
    // This path skips the base Process, so the recognizer for the next token is handed over here.
    HandIdentToken();
    return this;
}

void CHostEntryState::ResetRules()
{
    m_bTakeOpener = false;
    CLanguageState::ResetRules();
}

void ResetEmbeddedStates(CStatesSystemBase &system,
                         CState *state,
                         const SRegion *range,
                         const std::wstring &group,
                         const std::function<void(CState *)> &leaveTo)
{
    if (CRegionMaker *maker = system.GetRegionMaker())
        maker->Reset(range);
    // A range of another group, or none, leaves the exits and the state's context untouched; the
    // rules are still reset below.
    if (range && range->m_pKind && range->m_pKind->GetGroup() == group) {
        if (CStatesSystemBase *host = system.GetHostSystem()) {
            CState *back = host->GetContextState(range->m_nContext);
            leaveTo(back ? back : host->GetStartState());
        }
        if (state)
            state->m_nContext = range->m_nContext;
    }
    for (const auto &owned : system.GetStates())
        owned->ResetRules();
}

CQuotedStringState::CQuotedStringState(CStatesSystemBase *system,
                                       CState *parent,
                                       ISynRegion *body,
                                       ISynRegion *close,
                                       int assertLine,
                                       const char *assertSource)
    : CLanguageState(system)
    , m_pParentState(parent)
    , m_pBody(body)
    , m_pClose(close)
    , m_nAssertLine(assertLine)
    , m_pAssertSource(assertSource)
{}

void CQuotedStringState::Init()
{
    m_bUninitialised = false;
    m_pParent = m_pParentState;
    CRegionMaker *maker = GetRegionMaker();
    // First, so that the end of the text closes a string left open as its body.
    AddRule((new CEscapeRule(new CTokenComparer(Delimiter, L"\\"), this, maker))->AddRegionId(m_pBody), -1);
    // Must stay the second rule: CloseOn replaces index 1.
    AddRule((new COutRule(new CTokenComparer(m_nQuoteKind, m_sQuote), this, maker))
                ->AddRegionId(m_pBody)
                ->AddRegionId(m_pClose),
            -1);
    AddRule(new CSimpleRule(new CAllTokenComparer, this, maker), -1);
    AddEnterComparer(new CTokenComparer(Delimiter, L"'"));
    AddEnterComparer(new CTokenComparer(Delimiter, L"\""));
}

// More than a test: accepting a token also sets the closing quote. A string entered on ' closes at
// the next unescaped ', and a " inside it is plain body.
bool CQuotedStringState::CanEnter(const CToken &token)
{
    if (!CState::CanEnter(token))
        return false;
    if (m_aRules.empty())
        throw Base::CCriticalError("m_aRules.size()", m_nAssertLine, m_pAssertSource);
    CloseOn(token.GetType(), token.m_sText);
    return true;
}

void CQuotedStringState::CloseOn(int kind, const std::wstring &text)
{
    // Stored even while there are no rules yet, because Init builds its closing rule from these
    // two values.
    m_nQuoteKind = kind;
    m_sQuote = text;
    if (GetRulesCount() < 2)
        return;
    SetRule((new COutRule(new CTokenComparer(kind, text), this, GetRegionMaker()))
                ->AddRegionId(m_pBody)
                ->AddRegionId(m_pClose),
            1);
}

CLanguageStatesSystem::CLanguageStatesSystem(SDK::IApplication *app)
    : m_pApp(app)
{}

bool CLanguageStatesSystem::SaveLineState(SLineState &state) const
{
    if (!m_pStringState)
        return false;
    // The one value is the quote's token kind; its text travels separately. RestoreLineState takes
    // an empty list to mean nothing was saved and keeps the current quote.
    state.values.assign(1, m_pStringState->GetQuoteKind());
    state.text = m_pStringState->GetQuote();
    return true;
}

void CLanguageStatesSystem::RestoreLineState(const SLineState &state)
{
    if (m_pStringState && !state.values.empty())
        m_pStringState->CloseOn(int(state.values.front()), state.text);
}

void CLanguageStatesSystem::LoadLanguageKeywords(const std::wstring &relativePath, ISynRegion *kind)
{
    const std::wstring folder = m_pApp ? m_pApp->GetAppPath() : std::wstring();
    if (folder.empty()) {
        LoadKeywords(relativePath, kind);
        return;
    }
    std::wstring path = folder;
    // A separator is added only where it is lacking: folder "/opt/te" and path "a/b.txt" give
    // "/opt/te/a/b.txt", and so does "/opt/te/".
    if (path.back() != L'/' && path.back() != L'\\')
        path += L'/';
    LoadKeywordFile(path + relativePath, kind);
}

} // namespace PluginLib
} // namespace TE
