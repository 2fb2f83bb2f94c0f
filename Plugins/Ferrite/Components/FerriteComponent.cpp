/*
 * Describes the Go plug-in to the kit's language component and supplies the two objects the kit
 * asks for, a document factory and a file type. The component owns the region set, and the base
 * and the factory both work on it.
 */
#include "FerriteComponent.h"

#include "FerriteFileType.h"
#include "FerriteGRDocFactory.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Ferrite {

PluginLib::SLanguageTraits CFerriteComponent::Traits()
{
    PluginLib::SLanguageTraits traits;
    traits.pluginName = L"Ferrite";
    traits.className = L"CFerriteComponent";
    traits.iconResource = L":/res/ferrite.ico";
    traits.iconKey = L"ferrite";
    traits.templateName = L"Ferrite";
    traits.templateExtension = L"go";
    traits.templateIcon = L"ferrite";
    traits.colorGroup = L"Ferrite";
    traits.colorPreset = L"Plugins/FerriteData/cp_Ferrite.xml";
    return traits;
}

// The region set is a member, built before the base uses it.
CFerriteComponent::CFerriteComponent()
    : CLanguageComponent(Traits(), m_regions)
{}

SyntaxParser::GRFactoryPtr CFerriteComponent::MakeFactory(SDK::IApplication *app, SyntaxParser::IParserMaker *maker)
{
    // The factory gets the component's own region set, so a colour saved in the preferences
    // reaches open documents.
    return boost::make_shared<CFerriteGRDocFactory>(app, m_regions, maker);
}

SDK::IFileType *CFerriteComponent::MakeFileType()
{
    return new CFerriteFileType(L"ferrite");
}

namespace {
CFerriteComponent s_component;
}

} // namespace Ferrite
} // namespace TE

TESSEL_PLUGIN_ENTRY(&TE::Ferrite::s_component)
