#pragma once
// Turns an empty project folder into a Morwen project with the PHP package manager: the
// machine's own when it has one, else its installer fetched, checked and run in the work
// folder (the user data folder) to make "composer.phar"; "create-project" of the
// skeleton into the project folder; with "Use Database" the database user and the
// database made and config/database.php's mysql block set to them; then each ticked
// module required into the project. Every failure throws CMorwenProjectExeption; what was
// done before it stays.

#include <QByteArray>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace PluginLib {
class CTaskExecutor;
}

namespace Morwen {

class CMorwenProjectWizard;

class CMorwenProjectCreator
{
public:
    // How long one run of the package manager may take.
    static constexpr int RunTimeoutMsecs = 60 * 60 * 1000;
    static const wchar_t SkeletonPackage[]; // "morwen/morwen"

    void Init(SDK::IApplication *app,
              const CMorwenProjectWizard *wizard,
              PluginLib::CTaskExecutor *executor);

    // Builds the project in folder; returns 0, throws CMorwenProjectExeption.
    int Create(const std::wstring &folder);

    // The user data folder, ending with "/": the installer and composer.phar live there.
    std::wstring GetWorkFolder() const;
    // The folder the modules are required in: folder without one trailing "/" or "\".
    static std::wstring ModulesFolder(const std::wstring &folder);

    // folder/config/database.php's mysql block set to the wizard's values; throws
    // "Can't correct database.php: can't open file." (unreadable) or the same without
    // the full stop (unwritable).
    void WriteDatabaseConfig(const std::wstring &folder) const;
    // The rewritten database.php text for the wizard's values.
    QByteArray EditedDatabaseConfig(const QByteArray &text) const;

private:
    SDK::IApplication *m_pApp = nullptr;
    const CMorwenProjectWizard *m_pWizard = nullptr;
    PluginLib::CTaskExecutor *m_pExecutor = nullptr;
};

} // namespace Morwen
} // namespace TE
