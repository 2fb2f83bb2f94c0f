#pragma once
// The Ruby plug-in: Ruby files open coloured. No menus, commands, completion or help,
// and nothing stored in the settings.

#include "PluginLib/Language/LanguageComponent.h"
#include "RubyRegions.h"

class CRubyComponent final : public TE::PluginLib::CLanguageComponent
{
public:
    CRubyComponent();

protected:
    TE::SyntaxParser::GRFactoryPtr MakeFactory(TE::SDK::IApplication *app,
                                               TE::SyntaxParser::IParserMaker *maker) override;
    TE::SDK::IFileType *MakeFileType() override;

private:
    static TE::PluginLib::SLanguageTraits Traits();
    CRubyRegionSet m_regions;
};
