#pragma once
// What the language plug-ins' states have in common: every state hands the tokenizer an
// identifier recognizer for the next token; the string state closes at the quote it
// was opened with and takes the token after a backslash into the string; the states
// system reads its keyword list from the application folder and keeps the string's
// quote across line starts, so the parser may restart lexing inside a string.

#include "Lib/GRBase/GRBase.h"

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

// The state by which a host language (HTML) enters a template language's tag: the host
// state it was entered from is where the tag goes back to (its parent from each
// activation on), and the token it was entered on is still to be taken, which
// TakeEntryToken tells once.
class CHostEntryState : public CLanguageState
{
public:
    using CLanguageState::CLanguageState;
    void OnActivate() override
    {
        HandIdentToken();
        m_pParent = m_pReturnState;
    }
    void OnEnter(SyntaxParser::CState *previous) override;
    void ResetRules() override
    {
        m_bEntryPending = false;
        CLanguageState::ResetRules();
    }

protected:
    // True once after each entry from another language.
    bool TakeEntryToken();

private:
    bool m_bEntryPending = false;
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
