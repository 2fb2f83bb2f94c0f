#pragma once
// The new Morwen project wizard: three pages (database, advanced, modules), the control
// names and their fields, the database checks of Finish (only with "Use Database");
// Finish runs the project creator.

#include "PluginLib/Framework/FrameworkWizard.h"

#include <string>
#include <vector>

namespace TE {
namespace Morwen {

class CMorwenProjectCreator;

class CMorwenProjectWizard : public PluginLib::CFrameworkWizard
{
public:
    static const wchar_t Modules[];
    // The modules page offers these, in this order.
    static const std::vector<std::wstring> &KnownModules();

    CMorwenProjectWizard();

    void Init(SDK::IApplication *app, CMorwenProjectCreator *creator);

    // One run of the wizard for a project of that name in folder; true when the
    // project was created in this run.
    bool
    Start(const std::wstring &projectName, const std::wstring &folder, const std::wstring &third)
    {
        return CreateProject(projectName, folder, third);
    }

    // The wizard XML for a project of that name.
    std::wstring BuildPageXml(const std::wstring &projectName) const;

    int GetPort() const { return GetDBPortNumber(); }
    std::wstring GetPortText() const { return GetDBPort(); }
    std::wstring GetUserName() const { return GetDBUser(); }
    std::wstring GetPassword() const { return GetDBUserPassword(); }
    std::wstring GetRootName() const { return GetDBAdminUser(); }
    std::wstring GetRootPassword() const { return GetDBAdminPassword(); }
    // The ticked modules, in the result's order.
    std::vector<std::wstring> GetModules() const { return GetList(Modules); }

protected:
    std::wstring BuildPages(const std::wstring &projectName) override
    {
        return BuildPageXml(projectName);
    }
};

} // namespace Morwen
} // namespace TE
