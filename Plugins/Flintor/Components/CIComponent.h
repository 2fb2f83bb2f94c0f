#pragma once
// The Flintor plug-in: editions "Flintor 3" and "Flintor 4" (completion library and help
// handler each), the "Flintor" sub-menu ending with a separator, the "Empty Flintor Site"
// project type and the database connection of an open application. Opening a project
// switches on the edition its core file names; every switch of an edition switches the
// document manager with it.

#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkComponent.h"

#include <memory>

namespace TE {
namespace Flintor {

class CCIDocManager;

class CCIComponent : public PluginLib::CFrameworkComponent
{
public:
    CCIComponent();
    ~CCIComponent() override;

    // The traits of the plug-in (names, editions, menu, site address).
    static PluginLib::SFrameworkTraits Traits();

    // Null before InitComponent and after the closing event.
    CCIDocManager *GetDocManager() const { return m_pDocManager.get(); }

protected:
    // The edition of the application's core file; none leaves the edition as it is.
    std::wstring DetectEdition(const std::wstring &folder) override;
    // The document manager on between the library and the help handler...
    void AfterLibraryOn(const std::wstring &key) override;
    // ...and off before anything else of the edition.
    void BeforeEditionOff(const std::wstring &key) override;
    // Both editions' help handlers, parked.
    std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> MakeHelpHandlers() override;
    void InitDocManager(SDK::IApplication *app) override;
    boost::shared_ptr<Portfolio::IProjectType> MakeProjectType() override;
    std::unique_ptr<SQLClient::IProjectDBConnectionHandler> MakeDBConnectionHandler() override;
    void ReleaseExtras() override;

private:
    std::unique_ptr<CCIDocManager> m_pDocManager;
};

// The Plugins Manager's rows of the two editions.
class CCI3ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CCI3ActivateHandler(CCIComponent *owner)
        : CEditionActivateHandler(owner, L"Flintor3")
    {}
};

class CCI4ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CCI4ActivateHandler(CCIComponent *owner)
        : CEditionActivateHandler(owner, L"Flintor4")
    {}
};

} // namespace Flintor
} // namespace TE
