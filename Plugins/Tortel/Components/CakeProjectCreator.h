#pragma once
// Turns an empty project folder into a Tortel application with the PHP package manager:
// its installer fetched and checked, run in the work folder (the user data folder) to
// make "composer.phar", "create-project" of the chosen release into the project folder;
// then the database settings and the security salt written into config/app.php, the
// database user and the database made. Every failure throws CCakeProjectExeption; what
// was done before it stays.

#include "PluginLib/TaskExecutor.h"

#include <QByteArray>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Tortel {

class CCakeProjectWizard;

class CCakeProjectCreator
{
public:
    // How long the installer and create-project may run each.
    static constexpr int RunTimeoutMsecs = 60 * 60 * 1000;

    void Init(const CCakeProjectWizard *wizard, SDK::IApplication *app);

    // Builds the application in folder; throws CCakeProjectExeption.
    void Create(const std::wstring &folder);

    // The user data folder, ending with "/": the installer and composer.phar live there.
    std::wstring GetWorkFolder() const;
    // The package create-project asks for: "tortel/app:^3.8" for version "3", else
    // "tortel/app".
    static std::wstring PackageOf(const std::wstring &version);

    // The database settings (with "Use Database") and the salt written into
    // folder/config/app.php; throws "Cannot correct Cake settings file".
    void EditConfig(const std::wstring &folder) const;
    // The rewritten app.php text for the wizard's values.
    QByteArray EditedConfig(const QByteArray &text) const;

    PluginLib::CTaskExecutor &GetExecutor() { return m_executor; }

private:
    const CCakeProjectWizard *m_pWizard = nullptr;
    SDK::IApplication *m_pApp = nullptr;
    PluginLib::CTaskExecutor m_executor;
};

} // namespace Tortel
} // namespace TE
