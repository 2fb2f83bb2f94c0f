#pragma once
// Ruby in the lexer library's terms: nine states that colour comments, strings,
// sigil variables ("$", "@", "@@"), numbers, keywords, the names after "class" and
// "def", method names (a name followed by "(") and other names.

#include "PluginLib/Language/LanguageStates.h"

class CRubyRegionSet;

class CRubyStatesSystem : public TE::PluginLib::CLanguageStatesSystem
{
public:
    // The keyword list is read from the application's folder.
    CRubyStatesSystem(CRubyRegionSet &regions, TE::SDK::IApplication *app);

    CRubyRegionSet &GetRegions() const { return m_regions; }

    TE::SyntaxParser::CState *m_pLineCommentState = nullptr;
    TE::SyntaxParser::CState *m_pStringState = nullptr;
    TE::SyntaxParser::CState *m_pDollarState = nullptr;
    TE::SyntaxParser::CState *m_pAtState = nullptr;
    TE::SyntaxParser::CState *m_pDoubleAtState = nullptr;
    TE::SyntaxParser::CState *m_pIdentifierState = nullptr;
    TE::SyntaxParser::CState *m_pClassState = nullptr;
    TE::SyntaxParser::CState *m_pDefState = nullptr;

private:
    CRubyRegionSet &m_regions;
};
