#pragma once
// The new Shopvale store wizard: three pages (database, advanced connection options,
// administrator account), the control names and their fields, the required values in
// their order and a table prefix the installer's statements can take; Finish runs the
// store creator.

#include "PluginLib/Framework/FrameworkWizard.h"

#include <string>

namespace TE {
namespace Shopvale {

class CShopvaleProjectCreator;

class CShopvaleProjectWizard : public PluginLib::CFrameworkWizard
{
public:
    CShopvaleProjectWizard();

    void Init(SDK::IApplication *app, CShopvaleProjectCreator *creator);

    std::wstring GetAdminLogin() const { return GetValue(L"adminlogin"); }
    std::wstring GetAdminPassword() const { return GetValue(L"adminpass"); }
    std::wstring GetAdminMail() const { return GetValue(L"adminmail"); }
    std::wstring GetFirstName() const { return GetValue(L"firstname"); }
    std::wstring GetLastName() const { return GetValue(L"lastname"); }
    // The store's address as the wizard's result gave it.
    std::wstring GetStoreUrl() const { return GetValue(L"projecturl"); }

    // The release version of a frameworks list: "undefined" for no list.
    static std::wstring VersionOfList(const std::wstring &list);
    // The wizard XML for a store of that name and address over the frameworks list.
    static std::wstring BuildWizardXml(const std::wstring &projectName,
                                       const std::wstring &projectUrl,
                                       const std::wstring &list);

protected:
    std::wstring BuildPages(const std::wstring &projectName) override;
};

} // namespace Shopvale
} // namespace TE
