/*
 * Sets Twig up as a template language of the editor. Two tables of fixed names, paths and switches
 * go to the base class at construction, and the Make... overrides supply the Twig objects:
 * document factory, help handler, file type, activation handler and site command. InitComponent
 * adds the keyword lists and the store of template variables, which a project loader then works
 * on.
 */
#include "TwigComponent.h"

#include "TwigFileType.h"
#include "TwigGRDocFactory.h"
#include "TwigGuidepost.h"

#include "Interface/IGuidepost.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Twig {

PluginLib::SLanguageTraits CTwigComponent::Traits()
{
    PluginLib::SLanguageTraits traits;
    traits.pluginName = L"Twig Plugin";
    traits.className = L"CTwigComponent";
    traits.iconResource = L":/res/twig.ico";
    traits.iconKey = L"twig";
    traits.templateName = L"Twig";
    traits.templateExtension = L"twig";
    traits.templateIcon = L"twig";
    traits.colorGroup = L"Twig";
    traits.colorPreset = L"Plugins/TwigData/cp_twig.xml";
    return traits;
}

PluginLib::STemplateTraits CTwigComponent::TemplateTraits()
{
    PluginLib::STemplateTraits traits;
    traits.settingsKey = L"Twig";
    // Asked from the factory class itself, so the name given here and the one the factory uses
    // can't drift apart.
    traits.factoryName = CTwigGRDocFactory::Name();
    traits.hostFactoryName = L"HTMLGRDocFactory";
    traits.rowName = L"Twig";
    traits.rowDescription = L"Code highlighting for Twig template engine; autocomplete for functions, variables and "
                            L"filters; context and dynamic help, etc";
    traits.menuTitle = L"Twig";
    traits.helpClass = L"CTwigGuidepost";
    traits.siteCmdName = L"CGoToTwigSiteCmd";
    traits.siteSettingSection = L"Twig";
    traits.siteSettingName = L"SiteAddress";
    traits.defaultSite = L"https://twig.symfony.com/";
    traits.standingFactory = true;
    traits.separatorAfterSite = true;
    return traits;
}

// The region set is a member, built before the base uses it.
CTwigComponent::CTwigComponent()
    : CTemplateComponent(Traits(), TemplateTraits(), m_regions)
{}

void CTwigComponent::InitComponent(SDK::IApplication *app)
{
    // Created before the base's InitComponent, so the lists and the store are in place for
    // whatever is made during it.
    m_pKeywords = std::make_unique<CTwigKeywordLists>(app, this, CTwigKeywordLists::DefaultPath(app));
    // Made once and then kept: the loader below holds a plain pointer to this store, so replacing
    // it would leave the loader with a dead one.
    if (!m_pTemplateVars)
        m_pTemplateVars = std::make_unique<CTwigTemplateVars>();
    CTemplateComponent::InitComponent(app);
    // Follows the parser's project events as long as the plug-in is loaded.
    if (!m_pLoader)
        m_pLoader = std::make_unique<CTwigProjectLoader>(m_pTemplateVars.get(), app);
}

SyntaxParser::GRFactoryPtr CTwigComponent::MakeTemplateFactory(SDK::IApplication *app, SyntaxParser::IParserMaker *)
{
    return boost::make_shared<CTwigGRDocFactory>(app, m_regions, this);
}

boost::shared_ptr<DynHelp::IGuidepostHandler> CTwigComponent::MakeHelpHandler(SDK::IApplication *app)
{
    return boost::make_shared<CTwigGuidepost>(app);
}

SDK::IFileType *CTwigComponent::MakeTemplateFileType()
{
    // No copy of the pointer is kept here.
    return new CTwigFileType(L"twig", this);
}

std::unique_ptr<SDK::IPluginActivateHandler> CTwigComponent::MakeActivateHandler()
{
    return std::make_unique<CTwigActivateHandler>(this);
}

SDK::ICommand *CTwigComponent::MakeSiteCommand()
{
    return new CGoToTwigSiteCmd(GetSiteAddress());
}

namespace {
// Constructed when the library is loaded, before there is an application to use. Work that needs
// one therefore belongs in InitComponent, not in the constructor.
CTwigComponent s_component;
}

} // namespace Twig
} // namespace TE

// The instance sits in an unnamed namespace, so it can be named only from this source file and the
// entry has to stay here.
TESSEL_PLUGIN_ENTRY(&TE::Twig::s_component)
