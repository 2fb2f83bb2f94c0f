#pragma once
// The new Inkwell site wizard: three pages (database, advanced, administrator), the
// control names and their fields, the required values in their order and a table prefix
// the configuration can take; Finish runs the site creator.

#include "PluginLib/Framework/FrameworkWizard.h"

#include <string>

namespace TE {
namespace Inkwell {

class CWPProjectCreator;

class CWPProjectWizard : public PluginLib::CFrameworkWizard
{
public:
    CWPProjectWizard();

    void Init(SDK::IApplication *app, CWPProjectCreator *creator);

    std::wstring GetAdminEmail() const { return GetValue(L"adminmail"); }
    std::wstring GetAdminLogin() const { return GetValue(L"adminlogin"); }
    std::wstring GetAdminPassword() const { return GetValue(L"adminpass"); }
    std::wstring GetSiteTitle() const { return GetValue(L"blogtitle"); }
    // 1 when a "public" control came in the result, whatever its value; else 0.
    int GetPublicFlag() const { return GetNumber(L"public"); }
    // The address typed on the advanced page; the one the run began with when none was.
    std::wstring GetProjectUrl() const;

    // "/root/inkwell/@ver" of the list; "undefined" without a list.
    static std::wstring VersionOfList(const std::wstring &list);
    // The wizard XML for a project of that name and address over the frameworks list.
    std::wstring BuildWizardXml(const std::wstring &projectName,
                                const std::wstring &url,
                                const std::wstring &list) const;

protected:
    std::wstring BuildPages(const std::wstring &projectName) override;
};

} // namespace Inkwell
} // namespace TE
