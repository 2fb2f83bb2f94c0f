#pragma once
// Every parsed Ruby document: a reader, a parser over a new Ruby states system, and a
// colouriser. The factory's base name is its own name, "Ruby".

#include "PluginLib/Language/LanguageDocFactory.h"

class CRubyRegionSet;

class CRubyGRDocFactory final : public TE::PluginLib::CLanguageDocFactory
{
public:
    CRubyGRDocFactory(TE::SDK::IApplication *app, CRubyRegionSet &regions, TE::SyntaxParser::IParserMaker *maker);

protected:
    TE::SyntaxParser::CStatesSystemBase *NewStatesSystem() override;

private:
    CRubyRegionSet &m_rubyRegions;
};
