#pragma once
// Every parsed Go document: a reader, a parser over a new Ferrite states system, and a
// colouriser.

#include "PluginLib/Language/LanguageDocFactory.h"

namespace TE {
namespace Ferrite {

class CFerriteRegionSet;

class CFerriteGRDocFactory final : public PluginLib::CLanguageDocFactory
{
public:
    CFerriteGRDocFactory(SDK::IApplication *app, CFerriteRegionSet &regions, SyntaxParser::IParserMaker *maker);

protected:
    SyntaxParser::CStatesSystemBase *NewStatesSystem() override;

private:
    CFerriteRegionSet &m_ferriteRegions;
};

} // namespace Ferrite
} // namespace TE
