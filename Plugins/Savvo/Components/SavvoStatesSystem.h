#pragma once
// The Savvo template language in the lexer library's terms: a host language (HTML) enters
// it at "{", and the states cut the tag into regions of the Savvo region set until the
// tag's end leads back to the host state in which the tag began.

#include "Lib/GRBase/GRBase.h"

namespace TE {
namespace SDK {
class IApplication;
}

namespace Savvo {

class CSavvoRegionSet;

class CSavvoStatesSystem : public SyntaxParser::CStatesSystemBase
{
public:
    CSavvoStatesSystem(CSavvoRegionSet &regions, SDK::IApplication *app);
    ~CSavvoStatesSystem() override;

    void Reset(SyntaxParser::CState *state, const SyntaxParser::SRegion *range) override;
    void ReservedSet(int value) override;
    int ReservedQuery() override;
    // Null where the host forbids templates (a non-zero flag); otherwise the open tag
    // state, with the host state as the return state of the tag and closing tag.
    SyntaxParser::CState *GetEmbeddedState(SyntaxParser::CState *hostState, int flag) override;
    SyntaxParser::CState *GetContextState(int context) override;

    CSavvoRegionSet &GetRegions() const { return m_regions; }

    SyntaxParser::CState *m_pVarDollarState = nullptr;
    SyntaxParser::CState *m_pVarGrateState = nullptr;
    SyntaxParser::CState *m_pVarNameState = nullptr;
    SyntaxParser::CState *m_pConfigVarNameState = nullptr;
    SyntaxParser::CState *m_pTagState = nullptr;
    SyntaxParser::CState *m_pOpenTagState = nullptr;
    SyntaxParser::CState *m_pCommentContentState = nullptr;
    SyntaxParser::CState *m_pSQStringState = nullptr;
    SyntaxParser::CState *m_pDQStringState = nullptr;
    SyntaxParser::CState *m_pSquareBracketState = nullptr;
    SyntaxParser::CState *m_pDotState = nullptr;
    SyntaxParser::CState *m_pMinusState = nullptr;
    SyntaxParser::CState *m_pArrowState = nullptr;
    SyntaxParser::CState *m_pObjectMembersState = nullptr;
    SyntaxParser::CState *m_pFunctionParamState = nullptr;
    SyntaxParser::CState *m_pCloseTagState = nullptr;
    SyntaxParser::CState *m_pModifierState = nullptr;
    SyntaxParser::CState *m_pFunctionParamValueState = nullptr;

    int m_nAlive = Base::IBase::Alive;

private:
    CSavvoRegionSet &m_regions;
};

} // namespace Savvo
} // namespace TE
