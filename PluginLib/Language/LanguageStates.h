#pragma once
// What the language plug-ins' states have in common: every state hands the tokenizer an
// identifier recognizer for the next token; the string state closes at the quote it
// was opened with and takes the token after a backslash into the string; the states
// system reads its keyword list from the application folder and keeps the string's
// quote across line starts, so the parser may restart lexing inside a string.

#include "Lib/GRBase/GRBase.h"

#include <functional>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

class CLanguageState : public SyntaxParser::CState
{
public:
    using CState::CState;
    void OnActivate() override { HandIdentToken(); }
};

// Entered on "'" or "\"". Rules: the escape (k0 body), the closing quote (body, close;
// replaced on every entry by the entering quote), everything else. assertLine and
// assertSource name the check that the state has its rules.
class CQuotedStringState : public CLanguageState
{
public:
    CQuotedStringState(SyntaxParser::CStatesSystemBase *system,
                       SyntaxParser::CState *parent,
                       SyntaxParser::ISynRegion *body,
                       SyntaxParser::ISynRegion *close,
                       int assertLine,
                       const char *assertSource);
    void Init() override;
    bool CanEnter(const SyntaxParser::CToken &token) override;

    // The string closes at a token of that kind and text from now on.
    void CloseOn(int kind, const std::wstring &text);
    int GetQuoteKind() const { return m_nQuoteKind; }
    const std::wstring &GetQuote() const { return m_sQuote; }

private:
    SyntaxParser::CState *m_pParentState;
    SyntaxParser::ISynRegion *m_pBody;
    SyntaxParser::ISynRegion *m_pClose;
    int m_nAssertLine;
    const char *m_pAssertSource;
    int m_nQuoteKind = SyntaxParser::Delimiter;
    std::wstring m_sQuote = L"\"";
};

// The token comparers the states' rules are made of: a delimiter of that text, the same
// with no blank before it, any token of a kind, the same with no blank before it.
SyntaxParser::CTokenComparer *Delim(const wchar_t *text);
SyntaxParser::CTokenComparer *NoSpaceDelim(const wchar_t *text);
SyntaxParser::CTokenComparer *AnyOf(int kind);
SyntaxParser::CTokenComparer *NoSpaceAnyOf(int kind);

// The first state of a template language, which the host enters on the language's
// opening token: that token, handed to the state first, is taken into the pending
// region; the rules decide from the next token on.
class CHostEntryState : public CLanguageState
{
public:
    using CLanguageState::CLanguageState;
    // Entered from a state of another language: the token it was entered on is next.
    void OnEnter(SyntaxParser::CState *previous) override;
    SyntaxParser::CState *Process(const SyntaxParser::CToken &token) override;
    void ResetRules() override;

protected:
    bool TakesOpener() const { return m_bTakeOpener; }

private:
    bool m_bTakeOpener = false;
};

// The reset of an embedded template language's states system: the region maker reset
// to the range; for a range of the language's own group the states that leave the
// language are handed the host's state for the range's context (the host's start state
// when it has none) and the state gets the range's context; then every state's rules
// are reset.
void ResetEmbeddedStates(SyntaxParser::CStatesSystemBase &system,
                         SyntaxParser::CState *state,
                         const SyntaxParser::SRegion *range,
                         const std::wstring &group,
                         const std::function<void(SyntaxParser::CState *)> &leaveTo);

class CLanguageStatesSystem : public SyntaxParser::CStatesSystemBase
{
public:
    explicit CLanguageStatesSystem(SDK::IApplication *app);

    // The string's quote is all the states keep besides the current state.
    bool SaveLineState(SyntaxParser::SLineState &state) const override;
    void RestoreLineState(const SyntaxParser::SLineState &state) override;

protected:
    // Reads the keyword list at the application folder's relative path (the
    // application's folder when there is one, else the program's); every keyword gets
    // the kind. A missing or broken list leaves no keywords.
    void LoadLanguageKeywords(const std::wstring &relativePath, SyntaxParser::ISynRegion *kind);
    void SetStringState(CQuotedStringState *state) { m_pStringState = state; }

private:
    SDK::IApplication *m_pApp;
    CQuotedStringState *m_pStringState = nullptr;
};

} // namespace PluginLib
} // namespace TE
