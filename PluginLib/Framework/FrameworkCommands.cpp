/*
 * Carries out two menu commands: one opens the new-project dialog for a fixed set of project
 * types, the other opens a web address. ReadAddress settles that address from the settings before
 * the command is built, and the constructor takes the host from it for the menu text, so a later
 * change of the setting does not reach an existing command.
 */
#include "PluginLib/Framework/FrameworkCommands.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "Interface/ITERegistryManager.h"
#include "PluginLib/ComponentQuery.h"

#include <QDesktopServices>

namespace TE {
namespace PluginLib {

CCreateProjectCmd::CCreateProjectCmd(SDK::IApplication *app,
                                     std::vector<boost::shared_ptr<Portfolio::IProjectType>> types,
                                     const std::wstring &name)
    : CEmptyCmd(L"Create Project")
    , m_pApp(app)
    , m_types(std::move(types))
    , m_sName(name)
{}

void CCreateProjectCmd::Execute(int)
{
    if (!m_pApp)
        return;
    // Without a portfolio the command does nothing, whereas a missing component throws out of
    // Execute.
    if (Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(m_pApp, L"IPMComponent")->GetPortfolio())
        projects->NewProject(m_types);
}

CGoToSiteCmd::CGoToSiteCmd(const QUrl &address, const std::wstring &name)
    : CEmptyCmd(L"Go to " + address.host().toStdWString())
    , m_address(address)
    , m_sName(name)
{}

void CGoToSiteCmd::Execute(int)
{
    QDesktopServices::openUrl(m_address);
}

QUrl CGoToSiteCmd::ReadAddress(SDK::IApplication *app,
                               const std::wstring &section,
                               const std::wstring &name,
                               const std::wstring &fallback)
{
    try {
        SDK::ITERegistryManager *settings = app ? app->GetRegistryManager() : nullptr;
        if (settings && !section.empty() && !name.empty()) {
            // Surrounding blanks are cut off first. A bare host name has no scheme, so it fails
            // the test below and the fallback is used.
            const QUrl address(QString::fromStdWString(settings->GetValue(section, name)).trimmed(),
                               QUrl::TolerantMode);
            if (address.isValid()
                && (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"))
                && !address.host().isEmpty())
                return address;
        }
    } catch (...) {
        // An unreadable setting: the default.
    }
    return QUrl(QString::fromStdWString(fallback), QUrl::TolerantMode);
}

} // namespace PluginLib
} // namespace TE
