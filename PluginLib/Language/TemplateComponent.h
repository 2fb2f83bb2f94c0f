#pragma once
// The root of a template-language plug-in (a language of tags inside HTML pages): a
// language component without a file type of its own whose document factory is
// registered only while the plug-in is switched on. It keeps the switch under
// "Plugins"/<key>, has one row in the Plugins Manager, and a sub-menu below "Plug&ins"
// with the template engine's site command, present whether it is on or off.
//
// Switching on hands a new factory to the parser and has the documents the host
// factory built offered to it again; switching off drops the factory by name and has
// the documents it built made again by the others.

#include "Language/LanguageComponent.h"
#include "Language/PluginSwitch.h"

#include "Interface/IPlugin.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class ICommand;
class IMenu;
} // namespace SDK

namespace DynHelp {
class IGuidepostHandler;
}

namespace PluginLib {

struct STemplateTraits
{
    std::wstring settingsKey;       // the value below "Plugins"
    std::wstring factoryName;       // the factory registered while on
    std::wstring hostFactoryName;   // its documents are offered again on switching on
    std::wstring helpClass;         // the help handler made active while on; empty: none
    std::wstring rowName;           // the Plugins Manager row
    std::wstring rowDescription;
    std::wstring menuTitle;         // the sub-menu below "Plug&ins"
    // The site command's identity, the setting that may hold another address
    // (section, name) and the default address.
    std::wstring siteCmdName;
    std::wstring siteSettingSection;
    std::wstring siteSettingName;
    std::wstring defaultSite;
    // The factory and the file type registered at start and kept whether the plug-in is
    // on or off (switching then moves only the help handler).
    bool standingFactory = false;
    // A separator after the site command in the sub-menu.
    bool separatorAfterSite = false;
};

class CTemplateComponent;

// The plug-in's one row: ticked while on; each Activate switches once, whatever it is
// asked (the Plugins Manager calls it only when the state is to change).
class CTemplateActivateHandler : public SDK::IPluginActivateHandler
{
public:
    explicit CTemplateActivateHandler(CTemplateComponent *owner);

    QIcon GetIcon() override;
    std::wstring GetName() override;
    std::wstring GetDescription() override;
    bool IsActive() override;
    void Activate(bool on) override;

private:
    CTemplateComponent *m_pOwner;
};

class CTemplateComponent : public CLanguageComponent
{
public:
    CTemplateComponent(SLanguageTraits traits, STemplateTraits templateTraits, CRegionSet &regions);
    ~CTemplateComponent() override;

    // The language's colours, the menu filler and the help handler (parked); no factory
    // until switched on.
    void InitComponent(SDK::IApplication *app) override;
    void SaveState() override { m_switch.Save(GetApp()); }
    void LoadState() override;
    std::vector<SDK::IPluginActivateHandler *> GetActivateHandlers() override;

    bool IsOn() const { return m_switch.IsOn(); }
    // The switch once: off when on, on when off. The state changes only when the
    // parser and help lookups succeeded.
    void Toggle();

    // sigFillMenu: the sub-menu at the end of "Plug&ins" with the plug-in's commands,
    // then the site command.
    void BuildMenu(SDK::IMenu *menu);
    QUrl GetSiteAddress() const;

    const STemplateTraits &GetTemplateTraits() const { return m_templateTraits; }

protected:
    // The factory of the plug-in's documents, a new one each time it is switched on.
    virtual SyntaxParser::GRFactoryPtr MakeTemplateFactory(SDK::IApplication *app,
                                                           SyntaxParser::IParserMaker *maker)
        = 0;
    // The file type of a plug-in with a standing factory (the document manager takes it
    // over); none by default.
    virtual SDK::IFileType *MakeTemplateFileType() { return nullptr; }
    // The row; by default a CTemplateActivateHandler.
    virtual std::unique_ptr<SDK::IPluginActivateHandler> MakeActivateHandler();
    // Commands before the site command (the menu releases them).
    virtual std::vector<SDK::ICommand *> MakeMenuCommands() { return {}; }
    // The site command; by default the skeleton's under the traits' name.
    virtual SDK::ICommand *MakeSiteCommand();
    // The help handler of class traits.helpClass, added parked to the help manager at
    // initialisation; none by default.
    virtual boost::shared_ptr<DynHelp::IGuidepostHandler> MakeHelpHandler(SDK::IApplication *app);

private:
    SyntaxParser::GRFactoryPtr MakeFactory(SDK::IApplication *app, SyntaxParser::IParserMaker *maker) final;
    SDK::IFileType *MakeFileType() final;
    void Switch(bool on);

    STemplateTraits m_templateTraits;
    CPluginSwitch m_switch;
    std::vector<std::unique_ptr<SDK::IPluginActivateHandler>> m_activateHandlers;
    boost::signals2::connection m_menuConnection;
};

} // namespace PluginLib
} // namespace TE
