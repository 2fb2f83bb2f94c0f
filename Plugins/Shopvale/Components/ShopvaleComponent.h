#pragma once
// The Shopvale plug-in: one row "Shopvale" kept as "active"/"none", switched on when a
// store is opened and off when it is closed; the "Shopvale" sub-menu ending with a
// separator; the store's help; the "Empty Shopvale Site" project type, whose creator runs the store's own
// installer through the component's task executor. It registers no database handler.

#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkComponent.h"

#include <memory>

namespace TE {
namespace PluginLib {
class CTaskExecutor;
}

namespace Shopvale {

class CShopvaleDocManager;

class CShopvaleComponent : public PluginLib::CFrameworkComponent
{
public:
    // How long the installer may run once it started.
    static constexpr int InstallerTimeoutMsecs = 500000;

    CShopvaleComponent();
    ~CShopvaleComponent() override;

    // The traits of the plug-in (names, the one row, menu, site address).
    static PluginLib::SFrameworkTraits Traits();

    // Null before InitComponent and after the closing event.
    CShopvaleDocManager *GetDocManager() const { return m_pDocManager.get(); }
    PluginLib::CTaskExecutor *GetTaskExecutor() const { return m_pExecutor.get(); }

protected:
    // A store: a folder holding one of the store's three entries.
    bool IsSiteFolder(const std::wstring &folder) override;
    // The document manager follows the row: on after the library, off first.
    void AfterEditionOn(const std::wstring &key) override;
    void BeforeEditionOff(const std::wstring &key) override;
    // The store's help, parked until the row is on.
    std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> MakeHelpHandlers() override;
    void InitDocManager(SDK::IApplication *app) override;
    // The task executor made for the application, then the project type over it.
    boost::shared_ptr<Portfolio::IProjectType> MakeProjectType() override;
    void ReleaseExtras() override;

private:
    std::unique_ptr<CShopvaleDocManager> m_pDocManager;
    std::unique_ptr<PluginLib::CTaskExecutor> m_pExecutor;
};

// The Plugins Manager's row.
class CShopvaleActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CShopvaleActivateHandler(CShopvaleComponent *owner)
        : CEditionActivateHandler(owner, L"Shopvale")
    {}
};

} // namespace Shopvale
} // namespace TE
