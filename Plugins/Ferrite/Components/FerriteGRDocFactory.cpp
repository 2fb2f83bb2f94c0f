/*
 * Ties the kit's document factory to the Ferrite lexer, which NewStatesSystem creates anew on each
 * call.
 */
#include "FerriteGRDocFactory.h"

#include "FerriteFileType.h"
#include "FerriteRegions.h"
#include "Parser/FerriteStates.h"

namespace TE {
namespace Ferrite {

// The base takes the regions as a general set; the typed reference is kept beside it because the
// states look regions up by EFerriteRegion.
CFerriteGRDocFactory::CFerriteGRDocFactory(SDK::IApplication *app,
                                           CFerriteRegionSet &regions,
                                           SyntaxParser::IParserMaker *maker)
    : CLanguageDocFactory(app, regions, maker, std::make_unique<CFerriteFileType>(std::wstring()), L"Ferrite",
                          std::wstring())
    , m_ferriteRegions(regions)
{}

SyntaxParser::CStatesSystemBase *CFerriteGRDocFactory::NewStatesSystem()
{
    return new CFerriteStatesSystem(m_ferriteRegions, App());
}

} // namespace Ferrite
} // namespace TE
