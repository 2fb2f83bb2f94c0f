/*
 * Describes the plug-in to the framework base class through one traits structure and fills in the
 * hooks the base offers: detecting the edition, reacting to its switching, and building handlers,
 * commands and the project type. The document manager is the main shared state; InitDocManager
 * creates it, the two switching hooks attach and detach it, and ReleaseExtras destroys it. The
 * single global instance at the end is what the plug-in entry hands to the host.
 */
#include "CakeComponent.h"

#include "CakeDBConnectionHandler.h"
#include "CakeDocManager.h"
#include "CakeDynHelpHandler.h"
#include "CakeProjectType.h"

#include "Interface/IGuidepost.h"
#include "Interface/IPortfolio.h"
#include "Interface/IProjectDBConnection.h"
#include "Lib/Trace.h"

#include <QFile>
#include <QFileInfo>

#include <boost/make_shared.hpp>

namespace TE {
namespace Tortel {

// Static because the constructor passes the result to the base class, before any member of this
// object exists.
PluginLib::SFrameworkTraits CCakeComponent::Traits()
{
    PluginLib::SFrameworkTraits traits;
    traits.pluginName = L"Tortel Plugin";
    traits.className = L"CCakeComponent";
    traits.settingsKey = L"Tortel";
    traits.iconResource = L":/res/cake.ico";
    traits.iconKey = L"cake";
    traits.menuTitle = L"Tortel";
    traits.createCmdName = L"CCreateCakeProjectCmd";
    traits.goToCmdName = L"CGoToCakeSiteCmd";
    traits.siteSettingSection = L"Tortel";
    traits.siteSettingName = L"SiteAddress";
    traits.defaultSite = L"https://tortel.org";
    traits.trailingSeparator = true;
    traits.policy = PluginLib::EStatePolicy::Editions;
    // The first string of each entry is the edition's key. EditionOfReadme and the two activate
    // handlers repeat these keys as literals, so a changed key must be changed in all three
    // places.
    traits.editions = {
        {L"Tortel3", L"CCake3ActivateHandler", L"Tortel 3",
         L"Wizard for installing; Autocomplete for Tortel 3 Core Helpers, Components, Behaviors and Dynamic Help",
         L"Tortel 3", L"Plugins/TortelData/tortel_ac.xml", L"CTortelDynHelpHandler3"},
        {L"Tortel4", L"CCake4ActivateHandler", L"Tortel 4",
         L"Wizard for installing; Autocomplete for Tortel 4 Core Helpers, Components, Behaviors and Dynamic Help",
         L"Tortel 4", L"Plugins/TortelData/tortel4_ac.xml", L"CTortelDynHelpHandler4"},
    };
    return traits;
}

CCakeComponent::CCakeComponent()
    : CFrameworkComponent(Traits())
{
    AddActivateHandler(std::make_unique<CCake3ActivateHandler>(this));
    AddActivateHandler(std::make_unique<CCake4ActivateHandler>(this));
}

// Defaulted here and not in the header, where CCakeDocManager is only declared: unique_ptr needs
// the complete type to delete it.
CCakeComponent::~CCakeComponent() = default;

std::wstring CCakeComponent::EditionOfReadme(const QString &text, const QString &site)
{
    // With an empty address the searches below would look for a bare ") 4.x", which unrelated text
    // may contain.
    if (site.isEmpty())
        return std::wstring();
    if (text.contains(site + QStringLiteral(") 4.x")))
        return L"Tortel4";
    if (text.contains(site + QStringLiteral(") 3.x")))
        return L"Tortel3";
    return std::wstring();
}

std::wstring CCakeComponent::DetectEdition(const std::wstring &folder)
{
    if (folder.empty())
        return std::wstring();
    const QString path = QString::fromStdWString(folder) + QStringLiteral("/README.md");
    if (!QFileInfo::exists(path))
        return std::wstring();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::wstring();
    // By size: a NUL in the file does not end the text.
    const QByteArray bytes = file.readAll();
    file.close();
    const QString text = QString::fromUtf8(bytes.constData(), bytes.size());
    // The address exactly as the site command opens it.
    return EditionOfReadme(text, GetSiteAddress().toString(QUrl::StripTrailingSlash));
}

// The document manager's switches go to the lifecycle log beside the edition's steps.
void CCakeComponent::AfterEditionOn(const std::wstring &)
{
    // The manager exists only between InitDocManager and ReleaseExtras; a switch outside that span
    // does nothing here, and logs nothing either.
    if (!m_pDocManager)
        return;
    m_pDocManager->Attach();
    TE::Base::Trace(QStringLiteral("Tortel: documents on"));
}

void CCakeComponent::BeforeEditionOff(const std::wstring &)
{
    if (!m_pDocManager)
        return;
    m_pDocManager->Detach();
    TE::Base::Trace(QStringLiteral("Tortel: documents off"));
}

std::vector<boost::shared_ptr<DynHelp::IGuidepostHandler>> CCakeComponent::MakeHelpHandlers()
{
    // Both handlers are built whichever edition is on.
    return {boost::make_shared<CTortelDynHelpHandler3>(GetApp()), boost::make_shared<CTortelDynHelpHandler4>(GetApp())};
}

void CCakeComponent::InitDocManager(SDK::IApplication *app)
{
    m_pDocManager = std::make_unique<CCakeDocManager>(app, this);
}

boost::shared_ptr<Portfolio::IProjectType> CCakeComponent::MakeProjectType()
{
    auto type = boost::make_shared<CCakeProjectType>();
    type->Init(GetApp());
    return type;
}

std::unique_ptr<SQLClient::IProjectDBConnectionHandler> CCakeComponent::MakeDBConnectionHandler()
{
    return std::make_unique<CCakeDBConnectionHandler>(GetApp());
}

void CCakeComponent::InitExtras(SDK::IApplication *app)
{
    // The creator is a member, so the command made in MakeExtraCommands can keep a plain pointer
    // to it; the creator must outlive that command.
    m_mvcCreator.Init(app);
}

std::vector<SDK::ICommand *> CCakeComponent::MakeExtraCommands()
{
    return {new CCakeMVCCreatorCmd(&m_mvcCreator)};
}

void CCakeComponent::ReleaseExtras()
{
    // From here on the switching hooks find no manager, so an edition still on has to be switched
    // off before this if Detach is to run. The creator stays, as it is a plain member.
    m_pDocManager.reset();
}

} // namespace Tortel
} // namespace TE

namespace {
// Constructed during static initialisation, when the library is loaded; work that needs the
// application therefore belongs in the Init and Make hooks, not in the constructor.
TE::Tortel::CCakeComponent g_component;
}

TESSEL_PLUGIN_ENTRY(&g_component)
