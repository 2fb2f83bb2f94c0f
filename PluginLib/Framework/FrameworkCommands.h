#pragma once
// The two commands every framework plug-in's sub-menu has: "Create Project" (the
// new-project dialog offering the plug-in's types alone) and "Go to <host>" (the
// framework's web site in the desktop's browser).

#include "Interface/SDKImpl.h"

#include <QUrl>

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {
class IProjectType;
}

namespace PluginLib {

class CCreateProjectCmd : public SDK::CEmptyCmd
{
public:
    // name is the command's identity ("CCreateKesmicProjectCmd").
    CCreateProjectCmd(SDK::IApplication *app,
                      std::vector<boost::shared_ptr<Portfolio::IProjectType>> types,
                      const std::wstring &name);

    // The project manager's new-project dialog over a copy of the types; a missing
    // "IPMComponent" throws the storage's "Can't find component IPMComponent".
    void Execute(int) override;
    std::wstring GetName() override { return m_sName; }

    const std::vector<boost::shared_ptr<Portfolio::IProjectType>> &GetTypes() const { return m_types; }

private:
    SDK::IApplication *m_pApp;
    std::vector<boost::shared_ptr<Portfolio::IProjectType>> m_types;
    std::wstring m_sName;
};

class CGoToSiteCmd : public SDK::CEmptyCmd
{
public:
    // Text "Go to " and the address's host.
    CGoToSiteCmd(const QUrl &address, const std::wstring &name);

    // QDesktopServices::openUrl; a failure is not reported.
    void Execute(int) override;
    std::wstring GetName() override { return m_sName; }

    const QUrl &GetAddress() const { return m_address; }

    // The setting (section, name) when it holds an http or https address with a host,
    // else fallback (parsed tolerantly).
    static QUrl ReadAddress(SDK::IApplication *app,
                            const std::wstring &section,
                            const std::wstring &name,
                            const std::wstring &fallback);

private:
    QUrl m_address;
    std::wstring m_sName;
};

} // namespace PluginLib
} // namespace TE
