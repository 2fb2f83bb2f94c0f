/*
 * Describes the plug-in to the shared framework component and supplies the parts that are specific
 * to Ubo. The edition keys tie the pieces together: folder detection returns one, and the hooks
 * around switching compare against it to run the document manager for Ubo1 or select a library for
 * Ubo2. The document manager exists from InitDocManager to ReleaseExtras, and the hooks that use
 * it check for null. A single global instance is handed to the plug-in entry point.
 */
#include "UboComponent.h"

#include "UboDBConnectionHandler.h"
#include "UboDocManager.h"
#include "UboDynHelpHandler.h"
#include "UboProjectType.h"

#include "Interface/IApplication.h"
#include "Interface/IGuidepost.h"
#include "Interface/IPortfolio.h"
#include "Interface/IProjectDBConnection.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

#include <QFileInfo>
#include <QString>

#include <boost/make_shared.hpp>

namespace TE {
namespace Ubo {

namespace {
// The activate handlers in the header repeat these keys as literals, so a changed key has to be
// changed there too.
const wchar_t kUbo1[] = L"Ubo1";
const wchar_t kUbo2[] = L"Ubo2";
} // namespace

PluginLib::SFrameworkTraits CUboComponent::Traits()
{
    PluginLib::SFrameworkTraits traits;
    traits.pluginName = L"Ubo Plugin";
    traits.className = L"CUboComponent";
    traits.settingsKey = L"Ubo";
    traits.iconResource = L":/res/ubo.ico";
    traits.iconKey = L"ubo";
    traits.menuTitle = L"Ubo";
    traits.createCmdName = L"CCreateUboProjectCmd";
    traits.goToCmdName = L"CGoToUboSiteCmd";
    traits.siteSettingSection = L"Ubo";
    traits.siteSettingName = L"SiteAddress";
    traits.defaultSite = L"https://www.uboframework.org/";
    traits.policy = PluginLib::EStatePolicy::Editions;
    // Class names stand here as plain text, so the compiler does not notice when a handler class
    // is renamed.
    traits.editions = {
        {kUbo1, L"CUbo1ActivateHandler", L"Ubo 1",
         L"Wizard for installing Ubo framework, autocomplete, action/view navigation.", L"Ubo 1",
         L"Plugins/UboData/ubo1_ac.xml", L"CUboDynHelpHandler1"},
        {kUbo2, L"CUbo2ActivateHandler", L"Ubo 2",
         L"Wizard for installing Ubo2 framework, autocomplete, action/view navigation.", L"Ubo 2",
         L"Plugins/UboData/ubo2_ac.xml", L"CUboDynHelpHandler2"},
    };
    return traits;
}

// Traits is static because it runs before the base part of this object exists.
CUboComponent::CUboComponent()
    : CFrameworkComponent(Traits())
{
    AddActivateHandler(std::make_unique<CUbo1ActivateHandler>(this));
    AddActivateHandler(std::make_unique<CUbo2ActivateHandler>(this));
}

// Defined here, where CUboDocManager is a complete type, as the unique_ptr needs for deleting it;
// the header only declares the class.
CUboComponent::~CUboComponent() = default;

std::wstring CUboComponent::EditionOfFolder(const std::wstring &folder)
{
    // An empty folder would otherwise turn the tests into paths from the file system's root.
    if (folder.empty())
        return std::wstring();
    const QString root = QString::fromStdWString(folder);
    // Tested first, so a folder with both vendor/ubosoft/ubo2 and protected/uboc.php counts as
    // Ubo2.
    if (QFileInfo::exists(root + QStringLiteral("/vendor/ubosoft/ubo2")))
        return kUbo2;
    if (QFileInfo::exists(root + QStringLiteral("/protected/uboc.php"))
        || QFileInfo::exists(root + QStringLiteral("/framework/ubo.php")))
        return kUbo1;
    return std::wstring();
}

std::wstring CUboComponent::DetectEdition(const std::wstring &folder)
{
    return EditionOfFolder(folder);
}

void CUboComponent::BeforeLibraryOn(const std::wstring &key)
{
    if (key == kUbo1 && m_pDocManager)
        m_pDocManager->SetEnabled(1);
}

void CUboComponent::AfterEditionOn(const std::wstring &key)
{
    if (key != kUbo2)
        return;
    if (Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(GetApp(), L"IPMComponent")->GetPortfolio())
        projects->SetCurrentLibrary(L"bootstrap.css");
}

void CUboComponent::BeforeEditionOff(const std::wstring &key)
{
    if (key == kUbo1 && m_pDocManager)
        m_pDocManager->SetEnabled(0);
}

boost::shared_ptr<Portfolio::IProjectType> CUboComponent::MakeProjectType()
{
    auto type = boost::make_shared<CUboProjectType>();
    type->Init(GetApp());
    return type;
}

std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> CUboComponent::MakeHelpHandlers()
{
    return {boost::make_shared<CUboDynHelpHandler1>(GetApp()), boost::make_shared<CUboDynHelpHandler2>(GetApp())};
}

void CUboComponent::InitDocManager(SDK::IApplication *app)
{
    m_pDocManager = std::make_unique<CUboDocManager>(app);
}

std::unique_ptr<SQLClient::IProjectDBConnectionHandler> CUboComponent::MakeDBConnectionHandler()
{
    return std::make_unique<CUboDBConnectionHandler>(GetApp());
}

void CUboComponent::ReleaseExtras()
{
    // Destroys the manager with the stores and handlers it owns; the edition hooks skip it from
    // then on.
    m_pDocManager.reset();
}

} // namespace Ubo
} // namespace TE

namespace {
// Constructed when the library is loaded, so the constructor only registers handlers and touches
// no application.
TE::Ubo::CUboComponent g_component;
}

TESSEL_PLUGIN_ENTRY(&g_component)
