/*
 * Describes the plug-in to the framework component and creates, switches and releases its parts.
 * The document manager has to exist first, because the theme preview borrows its theme convertor;
 * the theme preview is in turn lent to the web browser component. Switching on or off is passed to
 * both, and release undoes these links before the objects go.
 */
#include "InkwellComponent.h"

#include "InkwellDynHelpHandler.h"
#include "WPDBConnectionHandler.h"
#include "WPDocManager.h"
#include "WPProjectType.h"

#include "Interface/IApplication.h"
#include "Interface/IWebBrowserComponent.h"
#include "Lib/Exceptions.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Inkwell {

namespace {
// One key serves the settings, the edition row and the activate handler, so the handler is sure to
// name the row that Traits declares.
const wchar_t kKey[] = L"Inkwell";
}

PluginLib::SFrameworkTraits CInkwellComponent::Traits()
{
    PluginLib::SFrameworkTraits traits;
    traits.pluginName = L"Inkwell Plugin";
    traits.className = L"CInkwellComponent";
    traits.settingsKey = kKey;
    traits.iconResource = L":/res/inkwell.ico";
    traits.iconKey = L"inkwell";
    traits.menuTitle = L"Inkwell";
    traits.createCmdName = L"CCreateWPProjectCmd";
    traits.goToCmdName = L"CGoToWPSiteCmd";
    traits.siteSettingSection = L"Inkwell";
    traits.siteSettingName = L"SiteAddress";
    traits.defaultSite = L"https://www.inkwell.org/";
    traits.trailingSeparator = false;
    traits.policy = PluginLib::EStatePolicy::Toggle;
    traits.editions = {
        {kKey,
         L"CInkwellActivateHandler",
         L"Inkwell",
         L"Wizard for installing; Autocomplete for Inkwell Template Tags and Functions with "
         L"Arguments, Context and "
         L"Dynamic Help",
         L"Inkwell",
         L"Plugins/InkwellData/inkwell_ac.xml",
         L"CInkwellDynHelpHandler"},
    };
    // The same entry that CInkwellCSManager::IsInkwellSite tests; change both together, or the
    // plug-in and its theme file reading would disagree on what a site is.
    traits.siteEntry = L"/wp-content";
    return traits;
}

CInkwellComponent::CInkwellComponent()
    : CFrameworkComponent(Traits())
{
    AddActivateHandler(std::make_unique<CInkwellActivateHandler>(this));
}

// Defined here, where CWPDocManager is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
CInkwellComponent::~CInkwellComponent() = default;

boost::shared_ptr<Portfolio::IProjectType> CInkwellComponent::MakeProjectType()
{
    auto type = boost::make_shared<CWPProjectType>();
    type->Init(GetApp());
    return type;
}

std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> CInkwellComponent::MakeHelpHandlers()
{
    return {boost::make_shared<CInkwellDynHelpHandler>(GetApp())};
}

void CInkwellComponent::InitDocManager(SDK::IApplication *app)
{
    m_pDocManager = std::make_unique<CWPDocManager>(app);
}

namespace {

// The web preview, when the program has one.
Glance::IWebBrowserComponent *WebPreview(SDK::IApplication *app)
{
    // A null application and a Base::CException from the lookup both count as having no web
    // preview, so callers need only a null test.
    try {
        return app ? app->GetComponentAs<Glance::IWebBrowserComponent>(L"IWebBrowserComponent").get() : nullptr;
    } catch (const Base::CException &) {
        return nullptr;
    }
}

} // namespace

void CInkwellComponent::InitExtras(SDK::IApplication *app)
{
    m_csManager.Init(app);
    // With no document manager there is no convertor to lend, so no theme preview is made and the
    // null tests in the later steps skip it.
    if (m_pDocManager) {
        m_pThemePreview = std::make_unique<CWPThemeWBManager>(app, &m_pDocManager->GetThemeConvertor());
        if (Glance::IWebBrowserComponent *preview = WebPreview(app))
            preview->AddHTMLManager(m_pThemePreview.get());
    }
    m_goToInclude.Init(app);
}

std::unique_ptr<SQLClient::IProjectDBConnectionHandler> CInkwellComponent::MakeDBConnectionHandler()
{
    return std::make_unique<CWPDBConnectionHandler>(GetApp());
}

void CInkwellComponent::AfterEditionOn(const std::wstring &)
{
    if (m_pDocManager)
        m_pDocManager->Enable();
    if (m_pThemePreview)
        m_pThemePreview->SetEnabled(true);
}

// The reverse order of AfterEditionOn: the theme preview stops before the document manager whose
// convertor it uses.
void CInkwellComponent::BeforeEditionOff(const std::wstring &)
{
    if (m_pThemePreview)
        m_pThemePreview->SetEnabled(false);
    if (m_pDocManager)
        m_pDocManager->Disable();
}

void CInkwellComponent::ReleaseExtras()
{
    m_csManager.Release();
    m_goToInclude.Release();
    if (m_pThemePreview) {
        // The web preview was given a plain pointer, so the theme preview is unregistered before
        // reset deletes it.
        if (Glance::IWebBrowserComponent *preview = WebPreview(GetApp()))
            preview->RemoveHTMLManager(m_pThemePreview.get());
        m_pThemePreview.reset();
    }
    // Released after the theme preview, which was built on a pointer into this object.
    m_pDocManager.reset();
}

CInkwellActivateHandler::CInkwellActivateHandler(CInkwellComponent *owner)
    : CEditionActivateHandler(owner, kKey)
{}

} // namespace Inkwell
} // namespace TE

namespace {
TE::Inkwell::CInkwellComponent g_component;
}

TESSEL_PLUGIN_ENTRY(&g_component)
