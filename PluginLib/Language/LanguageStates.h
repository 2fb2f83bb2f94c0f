#pragma once
// What the language plug-ins' states have in common: every state hands the tokenizer an
// identifier recognizer for the next token; the string state closes at the quote it
// was opened with and takes the token after a backslash into the string; the states
// system reads its keyword list from the application folder and keeps the string's
// quote across line starts, so the parser may restart lexing inside a string.

#include "Lib/GRBase/GRBase.h"

#include <initializer_list>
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

// The restart of a template language's states system before a pass (Reset): the region
// maker dropped back to the range, and when the range is one of the language's (its
// kinds' group), the returning states given the host's state for the range's context
// (else the host's start state) as their parent and the state the range's context;
// then every state's rules rewound.
void ResetTemplateStates(SyntaxParser::CStatesSystemBase &system,
                         SyntaxParser::CState *state,
                         const SyntaxParser::SRegion *range,
                         const std::wstring &group,
                         std::initializer_list<SyntaxParser::CState *> returning);

} // namespace PluginLib
} // namespace TE
