#pragma once
// Twig code in the lexer library's terms: the host language (HTML) enters it at "{";
// the open-tag state takes "{{", "{%" or "{#", the base state cuts the code into names,
// keywords, filters, numbers, strings and brackets, and the closing pair "}}", "%}" or
// "#}" leads back to the host state in which the tag began.

#include "Lib/GRBase/GRBase.h"

#include <string>

namespace TE {
namespace Twig {

class CTwigRegionSet;

// As COneRegionOutRule (the leaving token closes with the current region), but leaves to
// a fixed state instead of the owner's parent.
class COneRegionOutToStateRule : public SyntaxParser::COneRegionOutRule
{
public:
    COneRegionOutToStateRule(SyntaxParser::CTokenComparer *comparer,
                             SyntaxParser::CState *target,
                             SyntaxParser::CState *state,
                             SyntaxParser::CRegionMaker *regionMaker);
    SyntaxParser::CState *GetOutState(const SyntaxParser::CToken &token) override;

    SyntaxParser::CState *m_pTarget;
};

class CTwigStatesSystem : public SyntaxParser::CStatesSystemBase
{
public:
    // keywordFile: the Twig keyword file whose keywords and filters the base state
    // colours (a missing file: none).
    CTwigStatesSystem(CTwigRegionSet &regions, const std::wstring &keywordFile);
    ~CTwigStatesSystem() override;

    void Reset(SyntaxParser::CState *state, const SyntaxParser::SRegion *range) override;
    void ReservedSet(int) override {}
    int ReservedQuery() override { return 1; }
    // Null for a non-zero flag; otherwise the open-tag state, with the host state as
    // the state the tag goes back to.
    SyntaxParser::CState *GetEmbeddedState(SyntaxParser::CState *hostState, int flag) override;
    SyntaxParser::CState *GetContextState(int) override { return nullptr; }

    CTwigRegionSet &GetRegions() const { return m_regions; }
    const SyntaxParser::CKeywordMap &GetKeywordMap() const { return m_mapTwigKeywords; }
    const SyntaxParser::CKeywordMap &GetFilterMap() const { return m_mapFilters; }
    // The states whose way back to the host changes while lexing.
    void SetReturnState(SyntaxParser::CState *state);

    SyntaxParser::CState *m_pBaseState = nullptr;
    SyntaxParser::CState *m_pStringState = nullptr;
    SyntaxParser::CState *m_pCommentState = nullptr;
    SyntaxParser::CState *m_pOpenTagState = nullptr;
    SyntaxParser::CState *m_pCloseTagState = nullptr;
    SyntaxParser::CState *m_pIdentState = nullptr;

    int m_nAlive = Base::IBase::Alive;

private:
    CTwigRegionSet &m_regions;
    SyntaxParser::CKeywordMap m_mapTwigKeywords;
    SyntaxParser::CKeywordMap m_mapFilters;
};

} // namespace Twig
} // namespace TE
