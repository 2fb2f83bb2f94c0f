#pragma once
// The Savvo plug-in: Savvo template tags inside HTML documents and ".tpl" files,
// switched on and off in the Plugins Manager (kept under "Plugins"/"Savov"). While it is
// on its document factory is registered with the parser; the "Plug&ins" > "Savvo"
// sub-menu and the colours are there in both states.

#include "SavvoInstaller.h"
#include "SavvoACItemsCreator.h"
#include "SavvoAssigns.h"
#include "SavvoProjectLoader.h"
#include "SavvoRegions.h"

#include "PluginLib/Framework/FrameworkCommands.h"
#include "PluginLib/Language/TemplateComponent.h"

#include <memory>

namespace TE {
namespace Savvo {

class CSavvoComponent final : public PluginLib::CTemplateComponent
{
public:
    CSavvoComponent();

    ~CSavvoComponent() override;

    // The language's colours and menu, then the completion vocabulary and the project
    // store of the assignments.
    void InitComponent(SDK::IApplication *app) override;

    CSavvoRegionSet &GetSavvoRegions() { return m_regions; }
    // What the project's PHP code hands to the engine.
    SSavvoAssigns &GetAssigns() { return m_assigns; }
    // Null before InitComponent.
    CSavvoACItemsCreator *GetItemsCreator() const { return m_pItems.get(); }

protected:
    SyntaxParser::GRFactoryPtr MakeTemplateFactory(SDK::IApplication *app, SyntaxParser::IParserMaker *maker) override;
    std::unique_ptr<SDK::IPluginActivateHandler> MakeActivateHandler() override;
    SDK::ICommand *MakeSiteCommand() override;
    // The dynamic help, parked until the plug-in is switched on.
    boost::shared_ptr<DynHelp::IGuidepostHandler> MakeHelpHandler(SDK::IApplication *app) override;
    // "Install Savvo", before the site command.
    std::vector<SDK::ICommand *> MakeMenuCommands() override;

private:
    static PluginLib::SLanguageTraits Traits();
    static PluginLib::STemplateTraits TemplateTraits();
    CSavvoRegionSet m_regions;
    CSavvoInstaller m_installer;
    SSavvoAssigns m_assigns;
    std::unique_ptr<CSavvoACItemsCreator> m_pItems;
    std::unique_ptr<CSavvoProjectLoader> m_pLoader;
};

class CSavvoActivateHandler final : public PluginLib::CTemplateActivateHandler
{
public:
    using CTemplateActivateHandler::CTemplateActivateHandler;
};

class CGoToSavvoSiteCmd final : public PluginLib::CGoToSiteCmd
{
public:
    explicit CGoToSavvoSiteCmd(const QUrl &address)
        : CGoToSiteCmd(address, L"CGoToSavvoSiteCmd")
    {}
};

} // namespace Savvo
} // namespace TE
