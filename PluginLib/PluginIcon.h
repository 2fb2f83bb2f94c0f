#pragma once
// A plug-in's icon: read from the plug-in's resources, registered with the
// application's resource manager under its key, and fetched again from there whenever
// the manager reloads its icons (a new visual style).

#include <QIcon>

#include <boost/signals2/connection.hpp>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

class CPluginIcon
{
public:
    CPluginIcon() = default;
    ~CPluginIcon() { m_reload.disconnect(); }
    CPluginIcon(const CPluginIcon &) = delete;
    CPluginIcon &operator=(const CPluginIcon &) = delete;
    // Sets the icon from the resource and registers it under the key.
    void Attach(SDK::IApplication *app, const std::wstring &resource, const std::wstring &key);
    // The icon becomes the resource manager's of the key.
    void Reload();
    // Stops following the resource manager and drops the icon (the application closes).
    void Release();
    const QIcon &Get() const { return m_icon; }

private:
    SDK::IApplication *m_pApp = nullptr;
    std::wstring m_sKey;
    QIcon m_icon;
    boost::signals2::connection m_reload;
};

} // namespace PluginLib
} // namespace TE
