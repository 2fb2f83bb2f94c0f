#pragma once
// The new Tortel application wizard: four pages (release, database, server address,
// security salt), the control names and their fields, the database checks of Finish
// (only with "Use Database"); Finish runs the project creator.

#include "PluginLib/Framework/FrameworkWizard.h"

#include <string>

namespace TE {
namespace Tortel {

class CCakeProjectCreator;

class CCakeProjectWizard : public PluginLib::CFrameworkWizard
{
public:
    static const wchar_t Salt[];

    CCakeProjectWizard();

    void Init(SDK::IApplication *app, CCakeProjectCreator *creator);

    // The release to install: "4" for the label "Tortel 4.x", "3" for any other label,
    // empty when none came.
    static std::wstring VersionOfLabel(const std::wstring &label);
    // 64 characters of A-Z, a-z and 0-9 from the system's secure random source.
    static std::wstring GenerateSalt();

    // The wizard XML for a project of that name (a fresh salt each time).
    std::wstring BuildPageXml(const std::wstring &projectName) const;

    std::wstring GetDBHost() const { return CWizardValues::GetDBHost(); }
    int GetPort() const { return GetDBPortNumber(); }
    std::wstring GetPortText() const { return GetDBPort(); }
    std::wstring GetUserName() const { return GetDBUser(); }
    std::wstring GetPassword() const { return GetDBUserPassword(); }
    std::wstring GetRootName() const { return GetDBAdminUser(); }
    std::wstring GetRootPassword() const { return GetDBAdminPassword(); }
    std::wstring GetSalt() const { return GetValue(Salt); }

protected:
    std::wstring BuildPages(const std::wstring &projectName) override { return BuildPageXml(projectName); }
};

} // namespace Tortel
} // namespace TE
