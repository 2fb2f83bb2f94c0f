/*
 * Describes the Ruby plug-in to the host and creates its document factory and file type on
 * request. One static component serves the whole library, and its region set is shared by
 * reference with the factories it makes.
 */
#include "RubyComponent.h"

#include "RubyFileType.h"
#include "RubyGRDocFactory.h"

#include <boost/make_shared.hpp>

TE::PluginLib::SLanguageTraits CRubyComponent::Traits()
{
    TE::PluginLib::SLanguageTraits traits;
    traits.pluginName = L"Ruby";
    traits.className = L"CRubyComponent";
    traits.iconResource = L":/res/ruby.ico";
    traits.iconKey = L"ruby";
    traits.templateName = L"Ruby";
    traits.templateExtension = L"rb";
    traits.templateIcon = L"ruby";
    traits.colorGroup = L"Ruby";
    traits.colorPreset = L"Plugins/RubyData/cp_ruby.xml";
    return traits;
}

// The region set is a member, built before the base uses it.
CRubyComponent::CRubyComponent()
    : CLanguageComponent(Traits(), m_regions)
{}

TE::SyntaxParser::GRFactoryPtr CRubyComponent::MakeFactory(TE::SDK::IApplication *app,
                                                           TE::SyntaxParser::IParserMaker *maker)
{
    // The factory keeps a reference to m_regions, so the component has to outlive it.
    return boost::make_shared<CRubyGRDocFactory>(app, m_regions, maker);
}

TE::SDK::IFileType *CRubyComponent::MakeFileType()
{
    return new CRubyFileType(L"ruby");
}

namespace {
// The entry macro hands out this object's address, hence the static lifetime.
CRubyComponent s_component;
}

TESSEL_PLUGIN_ENTRY(&s_component)
