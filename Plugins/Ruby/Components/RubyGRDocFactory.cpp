/*
 * Connects the Ruby file type and lexer states to the common document factory; each request
 * creates a new states system over the one shared region set.
 */
#include "RubyGRDocFactory.h"

#include "Parser/RubyStates.h"
#include "RubyFileType.h"
#include "RubyRegions.h"

CRubyGRDocFactory::CRubyGRDocFactory(TE::SDK::IApplication *app,
                                     CRubyRegionSet &regions,
                                     TE::SyntaxParser::IParserMaker *maker)
    : CLanguageDocFactory(app, regions, maker, std::make_unique<CRubyFileType>(std::wstring()), L"Ruby", L"Ruby")
    , m_rubyRegions(regions)
{}

TE::SyntaxParser::CStatesSystemBase *CRubyGRDocFactory::NewStatesSystem()
{
    return new CRubyStatesSystem(m_rubyRegions, App());
}
