#pragma once
// The Ruby colour categories: three tables of syntax regions (variables, names, main)
// that the plug-in component owns for its whole life. The set lists all nineteen in
// the order of the tables, the order their colours are registered in.

#include "PluginLib/Language/LanguageRegions.h"

enum ERubyVariable : size_t {
    RubyGlobalVar = 0,
    RubyClassVar = 1,
    RubyInstanceVar = 2,
    RubyLocalVar = 3,
    RubyConstant = 4,
};

enum ERubyName : size_t {
    RubyClassName = 0,
    RubyMethodName = 1,
};

// Entries 2, 3 and 7 to 9 are base text that no state names.
enum ERubyMain : size_t {
    RubyBase = 0,
    RubyKeyword = 1,
    RubyStringOpen = 4,
    RubyStringBody = 5,
    RubyStringClose = 6,
    RubyComment = 10,
    RubyNumber = 11,
};

class CRubyRegionSet : public TE::PluginLib::CRegionSet
{
public:
    // The tables in the order variables, names, main.
    CRubyRegionSet();

    TE::SyntaxParser::CSynRegion *Get(ERubyVariable entry) const { return m_pVariables->At(entry); }
    TE::SyntaxParser::CSynRegion *Get(ERubyName entry) const { return m_pNames->At(entry); }
    TE::SyntaxParser::CSynRegion *Get(ERubyMain entry) const { return m_pMain->At(entry); }

    TE::PluginLib::CRegionTable *m_pVariables;
    TE::PluginLib::CRegionTable *m_pNames;
    TE::PluginLib::CRegionTable *m_pMain;
};
