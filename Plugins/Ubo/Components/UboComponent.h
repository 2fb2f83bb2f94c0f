#pragma once
// The Ubo plug-in: editions "Ubo 1" and "Ubo 2" (completion library and help handler
// each), the "Ubo" sub-menu and the "Empty Ubo Site" project type. Opening a project
// switches on the edition its folder shows; for an open application it gives the
// database client the application's connection.

#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkComponent.h"

#include <memory>

namespace TE {
namespace Ubo {

class CUboDocManager;

class CUboComponent : public PluginLib::CFrameworkComponent
{
public:
    CUboComponent();
    ~CUboComponent() override;

    // The traits of the plug-in (names, editions, menu, site address).
    static PluginLib::SFrameworkTraits Traits();

    // The edition a folder shows: "Ubo2" with vendor/ubosoft/ubo2 (file or folder),
    // else "Ubo1" with protected/uboc.php or framework/ubo.php, else empty.
    static std::wstring EditionOfFolder(const std::wstring &folder);

    // Null before InitComponent and after the closing event.
    CUboDocManager *GetDocManager() const { return m_pDocManager.get(); }

protected:
    std::wstring DetectEdition(const std::wstring &folder) override;
    // "Ubo1": the document manager on before its library.
    void BeforeLibraryOn(const std::wstring &key) override;
    // "Ubo2": "bootstrap.css" becomes the project's current library.
    void AfterEditionOn(const std::wstring &key) override;
    // "Ubo1": the document manager off before its library.
    void BeforeEditionOff(const std::wstring &key) override;
    boost::shared_ptr<Portfolio::IProjectType> MakeProjectType() override;
    // Both editions' help handlers, parked.
    std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> MakeHelpHandlers() override;
    void InitDocManager(SDK::IApplication *app) override;
    std::unique_ptr<SQLClient::IProjectDBConnectionHandler> MakeDBConnectionHandler() override;
    void ReleaseExtras() override;

private:
    std::unique_ptr<CUboDocManager> m_pDocManager;
};

// The Plugins Manager's rows of the two editions.
class CUbo1ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CUbo1ActivateHandler(CUboComponent *owner)
        : CEditionActivateHandler(owner, L"Ubo1")
    {}
};

class CUbo2ActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CUbo2ActivateHandler(CUboComponent *owner)
        : CEditionActivateHandler(owner, L"Ubo2")
    {}
};

} // namespace Ubo
} // namespace TE
