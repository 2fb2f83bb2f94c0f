#pragma once
// The Tortel plug-in: editions "Tortel 3" and "Tortel 4" (completion library and help
// handler each), the "Tortel" sub-menu ending with a separator, the "Empty Tortel Site"
// project type and the database connection of an open application. Opening a project
// switches on the edition its README.md names; every edition switched on attaches the
// document manager, every edition switched off detaches it.

#include "CakeMVCCreator.h"

#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkComponent.h"

#include <QString>

#include <memory>

namespace TE {
namespace Tortel {

class CCakeDocManager;

class CCakeComponent : public PluginLib::CFrameworkComponent
{
public:
    CCakeComponent();
    ~CCakeComponent() override;

    // The traits of the plug-in (names, editions, menu, site address).
    static PluginLib::SFrameworkTraits Traits();

    // The edition a README text names: the site address (as "Go to" opens it, no
    // trailing "/") followed at once by ") 4.x" gives "Tortel4", else by ") 3.x"
    // "Tortel3"; neither gives an empty key.
    static std::wstring EditionOfReadme(const QString &text, const QString &site);

    // Null before InitComponent and after the closing event.
    CCakeDocManager *GetDocManager() const { return m_pDocManager.get(); }

protected:
    // The edition the folder's README.md names; none, or no readable README, leaves
    // the edition as it is.
    std::wstring DetectEdition(const std::wstring &folder) override;
    // The document manager attached at the end of every switching on...
    void AfterEditionOn(const std::wstring &key) override;
    // ...and detached first in every switching off.
    void BeforeEditionOff(const std::wstring &key) override;
    // Both editions' help handlers, parked.
    std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> MakeHelpHandlers() override;
    void InitDocManager(SDK::IApplication *app) override;
    boost::shared_ptr<Portfolio::IProjectType> MakeProjectType() override;
    std::unique_ptr<SQLClient::IProjectDBConnectionHandler> MakeDBConnectionHandler() override;
    void ReleaseExtras() override;
    // "Create MVC" after "Create Project", over the creator kept for the whole run.
    void InitExtras(SDK::IApplication *app) override;
    std::vector<SDK::ICommand *> MakeExtraCommands() override;

private:
    CCakeMVCCreator m_mvcCreator;
    std::unique_ptr<CCakeDocManager> m_pDocManager;
};

// The Plugins Manager's rows of the two editions.
class CCake3ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CCake3ActivateHandler(CCakeComponent *owner)
        : CEditionActivateHandler(owner, L"Tortel3")
    {}
};

class CCake4ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CCake4ActivateHandler(CCakeComponent *owner)
        : CEditionActivateHandler(owner, L"Tortel4")
    {}
};

} // namespace Tortel
} // namespace TE
