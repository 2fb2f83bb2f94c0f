#pragma once
// The Inkwell plug-in: one on/off row ("Inkwell") with its completion library and help
// handler, the "Inkwell" sub-menu, the site's database for the database client, and the
// parser reading a site's theme files. Opening a site (a project holding "wp-content")
// switches the plug-in on, closing it switches the plug-in off.

#include "PluginLib/Framework/EditionActivateHandler.h"
#include "PluginLib/Framework/FrameworkComponent.h"

#include "InkwellCSManager.h"
#include "WPThemePreview.h"

#include <memory>

namespace TE {
namespace Inkwell {

class CWPDocManager;
class CWPThemeWBManager;

class CInkwellComponent : public PluginLib::CFrameworkComponent
{
public:
    CInkwellComponent();
    ~CInkwellComponent() override;

    // The traits of the plug-in (names, the one row, menu, site address, site entry).
    static PluginLib::SFrameworkTraits Traits();

    CWPDocManager *GetDocManager() const { return m_pDocManager.get(); }
    CInkwellCSManager &GetCSManager() { return m_csManager; }
    CWPThemeWBManager *GetThemePreview() const { return m_pThemePreview.get(); }

protected:
    boost::shared_ptr<Portfolio::IProjectType> MakeProjectType() override;
    std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> MakeHelpHandlers() override;
    void InitDocManager(SDK::IApplication *app) override;
    void InitExtras(SDK::IApplication *app) override;
    std::unique_ptr<SQLClient::IProjectDBConnectionHandler> MakeDBConnectionHandler() override;
    // The document manager follows the switch.
    void AfterEditionOn(const std::wstring &key) override;
    void BeforeEditionOff(const std::wstring &key) override;
    void ReleaseExtras() override;

private:
    CInkwellCSManager m_csManager;
    std::unique_ptr<CWPDocManager> m_pDocManager;
    // The theme page provider of the web preview, registered with it from the start to
    // the application's closing.
    std::unique_ptr<CWPThemeWBManager> m_pThemePreview;
    CWPThemeGoToInclude m_goToInclude;
};

// The plug-in's row in the Plugins Manager.
class CInkwellActivateHandler : public PluginLib::CEditionActivateHandler
{
public:
    explicit CInkwellActivateHandler(CInkwellComponent *owner);
};

} // namespace Inkwell
} // namespace TE
