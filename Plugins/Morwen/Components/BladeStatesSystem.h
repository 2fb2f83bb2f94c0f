#pragma once
// The Blade template language in the lexer library's terms. The host (PHP or HTML, in
// PHP strings and comments too) enters it at "@" or "{"; a directive ("@word", with an
// optional argument list), an echo ("{{ }}"), an escaped echo ("{{{ }}}") and a
// comment ("{{-- --}}") are cut into regions of the Blade region set, and the token
// after the construct goes back to the host state it began in.

#include "Lib/GRBase/GRBase.h"

namespace TE {
namespace SDK {
class IApplication;
}

namespace Morwen {

class CBladeRegionSet;
class CBladeContentState;

class CBladeStatesSystem : public SyntaxParser::CStatesSystemBase
{
public:
    CBladeStatesSystem(CBladeRegionSet &regions, SDK::IApplication *app);
    ~CBladeStatesSystem() override;

    void Reset(SyntaxParser::CState *state, const SyntaxParser::SRegion *range) override;
    // The base state, with the host state as the parent of the base and out states;
    // Blade is allowed everywhere, whatever the flag.
    SyntaxParser::CState *GetEmbeddedState(SyntaxParser::CState *hostState, int flag) override;
    SyntaxParser::CState *GetContextState(int) override { return nullptr; }
    // What the states keep besides the current state (the echo's closing braces, the
    // directive's depth, the opener taken, the string's quote, where Blade returns to),
    // so the parser may restart lexing at any line start.
    bool SaveLineState(SyntaxParser::SLineState &state) const override;
    void RestoreLineState(const SyntaxParser::SLineState &state) override;

    CBladeRegionSet &GetRegions() const { return m_regions; }

    // In the order they are built.
    SyntaxParser::CState *m_pBaseState = nullptr;
    SyntaxParser::CState *m_pVarState = nullptr;
    SyntaxParser::CState *m_pCommentState = nullptr;
    SyntaxParser::CState *m_pCommandState = nullptr;
    CBladeContentState *m_pContentState = nullptr;
    SyntaxParser::CState *m_pStringState = nullptr;
    SyntaxParser::CState *m_pOutState = nullptr;
    SyntaxParser::CState *m_pFigBrState = nullptr;

    int m_nAlive = Base::IBase::Alive;

private:
    CBladeRegionSet &m_regions;
};

// Directive arguments and echo contents: strings, variables, numbers and brackets.
class CBladeContentState : public SyntaxParser::CState
{
public:
    using CState::CState;
    void OnActivate() override { HandIdentToken(); }
    void Init() override;
    // Entered by a directive's "(" (depth 1).
    bool CanEnter(const SyntaxParser::CToken &token) override;
    SyntaxParser::CState *Process(const SyntaxParser::CToken &token) override;
    // From now on the contents end at three closing braces (escaped) or two; the
    // state serves an echo.
    void SetCloseMode(bool escaped);
    // The braces that end the contents: 0 before any echo, else 2 or 3.
    int GetCloseBraces() const { return m_nCloseBraces; }
    void RestoreCloseBraces(int braces);

    int m_nDepth = 0;
    int m_bDirective = 0;

private:
    CBladeStatesSystem &System() const { return *static_cast<CBladeStatesSystem *>(m_pStatesSystem); }
    int m_nCloseBraces = 0;
};

} // namespace Morwen
} // namespace TE
