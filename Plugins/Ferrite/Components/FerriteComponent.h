#pragma once
// The Ferrite plug-in: Go files open coloured. No menus, commands, completion or help.

#include "FerriteRegions.h"
#include "PluginLib/Language/LanguageComponent.h"

namespace TE {
namespace Ferrite {

class CFerriteComponent final : public PluginLib::CLanguageComponent
{
public:
    CFerriteComponent();

protected:
    SyntaxParser::GRFactoryPtr MakeFactory(SDK::IApplication *app, SyntaxParser::IParserMaker *maker) override;
    SDK::IFileType *MakeFileType() override;

private:
    static PluginLib::SLanguageTraits Traits();
    CFerriteRegionSet m_regions;
};

} // namespace Ferrite
} // namespace TE
