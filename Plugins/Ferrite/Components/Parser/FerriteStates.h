#pragma once
// Go in the lexer library's terms: keywords, numbers, strings in double or single
// quotes, line and block comments, names followed by "(" (functions) and other names
// (variables).

#include "PluginLib/Language/LanguageStates.h"

namespace TE {
namespace Ferrite {

class CFerriteRegionSet;

class CFerriteStatesSystem : public PluginLib::CLanguageStatesSystem
{
public:
    CFerriteStatesSystem(CFerriteRegionSet &regions, SDK::IApplication *app);

    CFerriteRegionSet &GetRegions() const { return m_regions; }

    SyntaxParser::CState *m_pSlashState = nullptr;
    SyntaxParser::CState *m_pLineCommentState = nullptr;
    SyntaxParser::CState *m_pBlockCommentState = nullptr;
    SyntaxParser::CState *m_pStringState = nullptr;
    SyntaxParser::CState *m_pIdentifierState = nullptr;

private:
    CFerriteRegionSet &m_regions;
};

} // namespace Ferrite
} // namespace TE
