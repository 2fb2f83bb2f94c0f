/*
 * Switches a template language on and off inside a running editor and offers its menu and Plugins
 * Manager row. The row's Activate and the stored state both go through the switch object to
 * Switch, which moves the help handler and, unless the factory is a standing one, adds or removes
 * the document factory. InitComponent has to run before the first switching on, because it adds
 * the help handler that Switch later activates by class name.
 */
#include "Language/TemplateComponent.h"

#include "ComponentQuery.h"
#include "Framework/FrameworkCommands.h"
#include "Interface/IApplication.h"
#include "Interface/IGuidepost.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IParserComponent.h"

namespace TE {
namespace PluginLib {

CTemplateActivateHandler::CTemplateActivateHandler(CTemplateComponent *owner)
    : m_pOwner(owner)
{}

QIcon CTemplateActivateHandler::GetIcon()
{
    return m_pOwner->GetIcon();
}

std::wstring CTemplateActivateHandler::GetName()
{
    return m_pOwner->GetTemplateTraits().rowName;
}

std::wstring CTemplateActivateHandler::GetDescription()
{
    return m_pOwner->GetTemplateTraits().rowDescription;
}

bool CTemplateActivateHandler::IsActive()
{
    return m_pOwner->IsOn();
}

void CTemplateActivateHandler::Activate(bool)
{
    m_pOwner->Toggle();
}

// The switch takes its key from the member, not from the parameter, which has been moved from by
// then; this relies on m_templateTraits being declared before m_switch.
CTemplateComponent::CTemplateComponent(SLanguageTraits traits, STemplateTraits templateTraits, CRegionSet &regions)
    : CLanguageComponent(std::move(traits), regions)
    , m_templateTraits(std::move(templateTraits))
    , m_switch(m_templateTraits.settingsKey)
{}

CTemplateComponent::~CTemplateComponent()
{
    // The connected lambda holds this, so the frame must not be able to call it once the component
    // is gone.
    m_menuConnection.disconnect();
}

void CTemplateComponent::InitComponent(SDK::IApplication *app)
{
    if (SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr) {
        // Drops an earlier connection, so that a repeated initialisation does not fill the menu
        // twice.
        m_menuConnection.disconnect();
        m_menuConnection = frame->sigFillMenu.connect([this](SDK::IMenu *menu) { BuildMenu(menu); });
    }
    // Parked: switching on makes it active by its class name.
    if (const boost::shared_ptr<DynHelp::IGuidepostHandler> handler = MakeHelpHandler(app)) {
        try {
            DynHelp::IGuidepostManager *help = SDK::QueryComponent<DynHelp::IGuidepostComponent>(
                                                   app, L"IGuidepostComponent")
                                                   ->GetGuidepostManager();
            if (help)
                help->AddHandler(handler, false);
        } catch (const Base::CException &) {
            // A program without dynamic help: the plug-in works without its topics.
        }
    }
    CLanguageComponent::InitComponent(app);
}

boost::shared_ptr<DynHelp::IGuidepostHandler> CTemplateComponent::MakeHelpHandler(SDK::IApplication *)
{
    return {};
}

// An empty pointer here leaves registration to Switch; a standing factory is made once at start
// instead.
SyntaxParser::GRFactoryPtr CTemplateComponent::MakeFactory(SDK::IApplication *app, SyntaxParser::IParserMaker *maker)
{
    return m_templateTraits.standingFactory ? MakeTemplateFactory(app, maker) : SyntaxParser::GRFactoryPtr();
}

SDK::IFileType *CTemplateComponent::MakeFileType()
{
    return m_templateTraits.standingFactory ? MakeTemplateFileType() : nullptr;
}

void CTemplateComponent::LoadState()
{
    // The switch starts off, so a missing value or "none" does no work at first load; only a
    // stored "active" makes it call Switch(true).
    m_switch.Load(GetApp(), [this](bool on) { Switch(on); });
}

std::vector<SDK::IPluginActivateHandler *> CTemplateComponent::GetActivateHandlers()
{
    // Made on first use: the virtual maker is not there yet in the constructor.
    if (m_activateHandlers.empty()) {
        // A maker that returns null adds no row, and the next call asks it again.
        if (std::unique_ptr<SDK::IPluginActivateHandler> handler = MakeActivateHandler())
            m_activateHandlers.push_back(std::move(handler));
    }
    std::vector<SDK::IPluginActivateHandler *> handlers;
    // The caller gets bare pointers; the component keeps ownership, so they are valid only as long
    // as it lives.
    for (const auto &handler : m_activateHandlers)
        handlers.push_back(handler.get());
    return handlers;
}

std::unique_ptr<SDK::IPluginActivateHandler> CTemplateComponent::MakeActivateHandler()
{
    return std::make_unique<CTemplateActivateHandler>(this);
}

void CTemplateComponent::Toggle()
{
    // The flag flips after Switch returns, so IsOn still gives the old state while the work runs.
    m_switch.Toggle([this](bool on) { Switch(on); });
}

// A failed help lookup is swallowed, but one for the parser component is not: that exception
// passes through the switch, which then keeps its old flag. Returning early, as without a document
// manager, counts as success and the flag changes.
void CTemplateComponent::Switch(bool on)
{
    SDK::IApplication *app = GetApp();
    const STemplateTraits &traits = m_templateTraits;
    if (!traits.helpClass.empty()) {
        try {
            DynHelp::IGuidepostManager *help
                = SDK::QueryComponent<DynHelp::IGuidepostComponent>(app, L"IGuidepostComponent")->GetGuidepostManager();
            if (help) {
                // The help manager's way to make a parked handler active, and to park it.
                if (on)
                    help->RemoveHandler(traits.helpClass);
                else
                    help->RemoveHandler2(traits.helpClass);
            }
        } catch (const Base::CException &) {
            // A program without dynamic help (the region lister): nothing to move.
        }
    }
    if (traits.standingFactory)
        return;
    SyntaxParser::IGRDocManager *documents
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")->GetDocManager();
    if (!documents)
        return;
    if (on) {
        SyntaxParser::IParserMaker *maker
            = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")->GetParserMaker();
        // Added before the documents are offered again, or the host factory's pages would find no
        // new factory to take them.
        documents->AddFactory(MakeTemplateFactory(app, maker));
        documents->ReofferDocuments(traits.hostFactoryName);
    } else {
        // Removed first, so that the documents it built cannot come back to it when they are
        // offered again under its name.
        documents->RemoveFactory(traits.factoryName);
        documents->ReofferDocuments(traits.factoryName);
    }
}

// Runs each time the frame raises sigFillMenu and makes new commands each time. Without a
// "Plug&ins" entry nothing is added.
void CTemplateComponent::BuildMenu(SDK::IMenu *menu)
{
    if (!menu)
        return;
    SDK::MenuItemPtr plugins = menu->GetMenuItem({L"Plug&ins"});
    if (!plugins)
        return;
    SDK::MenuItemPtr submenu
        = plugins->InsertSubMenu(new SDK::CEmptyCmd(m_templateTraits.menuTitle, GetLanguageTraits().iconKey, 0), -1);
    if (!submenu)
        return;
    for (SDK::ICommand *command : MakeMenuCommands()) {
        if (command)
            submenu->InsertCommand(command, -1, 0);
    }
    if (SDK::ICommand *site = MakeSiteCommand())
        submenu->InsertCommand(site, -1, 0);
    // Depends on the trait alone: the separator is added even when MakeSiteCommand gave no
    // command.
    if (m_templateTraits.separatorAfterSite)
        submenu->InsertSeparator(-1);
}

QUrl CTemplateComponent::GetSiteAddress() const
{
    return CGoToSiteCmd::ReadAddress(GetApp(), m_templateTraits.siteSettingSection, m_templateTraits.siteSettingName,
                                     m_templateTraits.defaultSite);
}

// The address is read as the command is made, so a changed setting shows up the next time the menu
// is filled.
SDK::ICommand *CTemplateComponent::MakeSiteCommand()
{
    return new CGoToSiteCmd(GetSiteAddress(), m_templateTraits.siteCmdName);
}

} // namespace PluginLib
} // namespace TE
