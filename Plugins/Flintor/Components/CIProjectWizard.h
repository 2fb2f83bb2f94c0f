#pragma once
// The new Flintor application wizard: three pages (edition, database, advanced), the
// control names and their fields, and the required database values, checked only when
// the database is used; Finish runs the project creator.

#include "PluginLib/Framework/FrameworkWizard.h"

#include <string>

namespace TE {
namespace Flintor {

class CCIProjectCreator;

class CCIProjectWizard : public PluginLib::CFrameworkWizard
{
public:
    CCIProjectWizard();

    void Init(SDK::IApplication *app, CCIProjectCreator *creator);

    // The edition chosen: 4 when the version's value lacked "3.1.11", else 3 (also
    // when no version came in the result).
    int GetVersion() const;
    std::wstring GetBaseUrl() const { return GetValue(L"projecturl"); }

    // The edition of a version radio button's value.
    static int EditionOfLabel(const std::wstring &label);
    // The Flintor 4 version the list names ("/root/flintor4/@ver"); "undefined" without
    // a list.
    static std::wstring Flintor4Version(const std::wstring &list);

    // The wizard XML for a project of that name over the frameworks list text.
    std::wstring BuildWizardXml(const std::wstring &projectName, const std::wstring &list) const;

protected:
    std::wstring BuildPages(const std::wstring &projectName) override;
};

} // namespace Flintor
} // namespace TE
