#pragma once
// The Twig plug-in: Twig templates (".twig") as HTML with Twig code, switched on and off
// in the Plugins Manager (kept under "Plugins"/"Twig"). The document factory and the
// file type stay registered in both states; opening a Twig file while it is off switches
// it on. The "Plug&ins" > "Twig" sub-menu and the colours are there in both states.

#include "TwigKeywordLists.h"
#include "TwigProjectLoader.h"
#include "TwigRegions.h"
#include "TwigTemplateVars.h"

#include "PluginLib/Framework/FrameworkCommands.h"
#include "PluginLib/Language/TemplateComponent.h"

#include <memory>

namespace TE {
namespace Twig {

class CTwigComponent final : public PluginLib::CTemplateComponent
{
public:
    CTwigComponent();

    void InitComponent(SDK::IApplication *app) override;

    CTwigRegionSet &GetTwigRegions() { return m_regions; }
    // Null before InitComponent.
    CTwigKeywordLists *GetKeywordLists() const { return m_pKeywords.get(); }
    // The open project's template variables; null before InitComponent.
    CTwigTemplateVars *GetTemplateVars() const { return m_pTemplateVars.get(); }
    int GetActiveFlag() const { return IsOn() ? 1 : 0; }
    void SwitchState() { Toggle(); }

protected:
    SyntaxParser::GRFactoryPtr MakeTemplateFactory(SDK::IApplication *app, SyntaxParser::IParserMaker *maker) override;
    // The help source, parked by the base and moved by the switch.
    boost::shared_ptr<DynHelp::IGuidepostHandler> MakeHelpHandler(SDK::IApplication *app) override;
    SDK::IFileType *MakeTemplateFileType() override;
    std::unique_ptr<SDK::IPluginActivateHandler> MakeActivateHandler() override;
    SDK::ICommand *MakeSiteCommand() override;

private:
    static PluginLib::SLanguageTraits Traits();
    static PluginLib::STemplateTraits TemplateTraits();
    CTwigRegionSet m_regions;
    std::unique_ptr<CTwigKeywordLists> m_pKeywords;
    std::unique_ptr<CTwigTemplateVars> m_pTemplateVars;
    // Goes before the store it fills, letting go of the parser's events.
    std::unique_ptr<CTwigProjectLoader> m_pLoader;
};

class CTwigActivateHandler final : public PluginLib::CTemplateActivateHandler
{
public:
    using CTemplateActivateHandler::CTemplateActivateHandler;
};

class CGoToTwigSiteCmd final : public PluginLib::CGoToSiteCmd
{
public:
    explicit CGoToTwigSiteCmd(const QUrl &address)
        : CGoToSiteCmd(address, L"CGoToTwigSiteCmd")
    {}
};

} // namespace Twig
} // namespace TE
