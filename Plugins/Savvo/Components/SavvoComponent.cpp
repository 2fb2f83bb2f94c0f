/*
 * Describes the Savvo plug-in to the template framework and builds the objects the framework asks
 * for. Two sets of traits go to the base constructor; InitComponent then creates the completion
 * items and the project loader, which share the component's assignment store. The Make methods
 * supply the document factory, the activation handler, the help handler and the commands. The
 * single component object lives here and is passed to the plug-in entry macro.
 */
#include "SavvoComponent.h"

#include "SavvoDynHelpHandler.h"
#include "SavvoGRDocFactory.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Savvo {

// Static, because the constructor calls it for the base's arguments, before any member of the
// component exists.
PluginLib::SLanguageTraits CSavvoComponent::Traits()
{
    PluginLib::SLanguageTraits traits;
    traits.pluginName = L"Savvo Plugin";
    traits.className = L"CSavvoComponent";
    traits.iconResource = L":/res/savvo.ico";
    traits.iconKey = L"savvo";
    traits.colorGroup = L"Savvo";
    traits.colorPreset = L"Data/cp_savvo.xml";
    return traits;
}

PluginLib::STemplateTraits CSavvoComponent::TemplateTraits()
{
    PluginLib::STemplateTraits traits;
    traits.settingsKey = L"Savov";
    traits.factoryName = CSavvoGRDocFactory::Name();
    traits.hostFactoryName = L"HTMLGRDocFactory";
    traits.helpClass = L"CSavvoDynHelpHandler";
    traits.rowName = L"Savvo";
    traits.rowDescription = L"Wizard for installing; Code highlighting for Savvo template engine; autocomplete for "
                            L"functions, variables and attributes; context and dynamic help, etc";
    traits.menuTitle = L"Savvo";
    traits.siteCmdName = L"CGoToSavvoSiteCmd";
    traits.siteSettingSection = L"Savvo";
    traits.siteSettingName = L"SiteAddress";
    traits.defaultSite = L"https://www.savvo-templates.org/";
    return traits;
}

// The region set is a member, built before the base uses it.
CSavvoComponent::CSavvoComponent()
    : CTemplateComponent(Traits(), TemplateTraits(), m_regions)
{}

CSavvoComponent::~CSavvoComponent() = default;

void CSavvoComponent::InitComponent(SDK::IApplication *app)
{
    CTemplateComponent::InitComponent(app);
    // Each call builds a new creator and destroys the former one, so a pointer taken from
    // GetItemsCreator must not be kept across a second InitComponent.
    m_pItems = std::make_unique<CSavvoACItemsCreator>(&m_assigns, app, this);
    // Kept for the whole run, whether the plug-in is on or off.
    if (!m_pLoader)
        m_pLoader = std::make_unique<CSavvoProjectLoader>(&m_assigns, app, [this] { return IsOn(); });
}

SyntaxParser::GRFactoryPtr CSavvoComponent::MakeTemplateFactory(SDK::IApplication *app,
                                                                SyntaxParser::IParserMaker *maker)
{
    return boost::make_shared<CSavvoGRDocFactory>(app, m_regions, maker, this);
}

std::unique_ptr<SDK::IPluginActivateHandler> CSavvoComponent::MakeActivateHandler()
{
    return std::make_unique<CSavvoActivateHandler>(this);
}

boost::shared_ptr<DynHelp::IGuidepostHandler> CSavvoComponent::MakeHelpHandler(SDK::IApplication *app)
{
    return boost::make_shared<CSavvoDynHelpHandler>(app, m_regions);
}

SDK::ICommand *CSavvoComponent::MakeSiteCommand()
{
    return new CGoToSavvoSiteCmd(GetSiteAddress());
}

std::vector<SDK::ICommand *> CSavvoComponent::MakeMenuCommands()
{
    // The menu is filled once the component is initialised, with its application.
    m_installer.Init(GetApp());
    // The command holds a pointer to the member installer, so the component must outlive it.
    return {new CSavvoInstallCmd(&m_installer)};
}

namespace {
CSavvoComponent s_component;
}

} // namespace Savvo
} // namespace TE

// The macro stands outside the namespaces; the object in the unnamed namespace is still reachable
// through the enclosing Savvo.
TESSEL_PLUGIN_ENTRY(&TE::Savvo::s_component)
