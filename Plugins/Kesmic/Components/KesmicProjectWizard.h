#pragma once
// The new Kesmic site wizard: five pages (version, database, advanced, administrator,
// site), the control names and their fields, the required values in their order and a
// table prefix the scripts can take; Finish runs the site creator.

#include "PluginLib/Framework/FrameworkWizard.h"

#include <string>

namespace TE {
namespace Kesmic {

class CKesmicProjectCreator;

class CKesmicProjectWizard : public PluginLib::CFrameworkWizard
{
public:
    CKesmicProjectWizard();

    void Init(SDK::IApplication *app, CKesmicProjectCreator *creator);

    std::wstring GetAdminLogin() const { return GetValue(L"adminlogin"); }
    std::wstring GetAdminPassword() const { return GetValue(L"adminpass"); }
    std::wstring GetAdminMail() const { return GetValue(L"adminmail"); }
    std::wstring GetSiteName() const { return GetValue(L"sitename"); }
    std::wstring GetSecret() const { return GetValue(L"secret"); }
    std::wstring GetTmpPath() const { return GetValue(L"tmppath"); }
    std::wstring GetLogPath() const { return GetValue(L"logpath"); }
    std::wstring GetMailFrom() const { return GetValue(L"mailfrom"); }
    std::wstring GetFromName() const { return GetValue(L"fromname"); }
    std::wstring GetFtpHost() const { return GetValue(L"ftphost"); }
    std::wstring GetFtpPort() const { return GetValue(L"ftpport"); }
    std::wstring GetFtpUser() const { return GetValue(L"ftpuser"); }
    std::wstring GetFtpPassword() const { return GetValue(L"ftppass"); }
    std::wstring GetFtpRoot() const { return GetValue(L"ftproot"); }
    bool GetFtpEnable() const { return IsOn(L"ftenable"); }

    // The release line of a version label: "2.5" for "CMS 2.5...", "3.x" for
    // "CMS 3....", "4.x" for anything else.
    static std::wstring VersionOfLabel(const std::wstring &label);
    // A list's version text as a label: "-stable-full_package-" dropped, "-" made ".".
    static std::wstring LabelOfListVersion(std::wstring version);

    // The wizard XML for a project of that name over the frameworks list text.
    std::wstring BuildWizardXml(const std::wstring &projectName, const std::wstring &list) const;

protected:
    std::wstring BuildPages(const std::wstring &projectName) override;
};

} // namespace Kesmic
} // namespace TE
