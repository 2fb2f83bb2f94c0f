/*
 * Holds an icon built from a resource and swaps it for the manager's version whenever
 * sigIconsChanged fires, for as long as the connection made in Attach lasts.
 */
#include "PluginIcon.h"

#include "Interface/IApplication.h"
#include "Interface/IResourceManager.h"

#include <QString>

namespace TE {
namespace PluginLib {

void CPluginIcon::Attach(SDK::IApplication *app, const std::wstring &resource, const std::wstring &key)
{
    // Cuts the earlier connection first, so attaching twice does not leave two handlers calling
    // Reload.
    Release();
    m_pApp = app;
    m_sKey = key;
    m_icon = QIcon(QString::fromStdWString(resource));
    if (!app)
        return;
    if (SDK::IResourceManager *resources = app->GetResourceManager()) {
        resources->AddIcon(key, m_icon);
        m_reload = resources->sigIconsChanged.connect([this] { Reload(); });
    }
}

void CPluginIcon::Reload()
{
    if (m_pApp && m_pApp->GetResourceManager())
        m_icon = m_pApp->GetResourceManager()->GetIcon(m_sKey);
}

void CPluginIcon::Release()
{
    m_reload.disconnect();
    m_icon = QIcon();
}

} // namespace PluginLib
} // namespace TE
