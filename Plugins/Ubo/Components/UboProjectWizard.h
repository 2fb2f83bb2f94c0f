#pragma once
// The new Ubo application wizard: three pages (version with the cookie key, database,
// advanced), the control names and their fields, the checks of Finish in their order;
// Finish runs the project creator.

#include "PluginLib/Framework/FrameworkWizard.h"

#include <string>

namespace TE {
namespace Ubo {

class CUboProjectCreator;

class CUboProjectWizard : public PluginLib::CFrameworkWizard
{
public:
    // The fields of the values Ubo adds to the shared ones.
    static const wchar_t SecretKey[];

    CUboProjectWizard();

    void Init(SDK::IApplication *app, CUboProjectCreator *creator);

    std::wstring GetSecretKey() const { return GetValue(SecretKey); }

    // The edition of a version label: "2b" for one "with basic ...", "2a" for one "with
    // advanced ...", else "1".
    static std::wstring EditionOfLabel(const std::wstring &label);
    // Ubo 2 wants a cookie key; both its templates.
    static bool IsUbo2(const std::wstring &edition) { return edition == L"2b" || edition == L"2a"; }
    // 16 characters of A-Z, a-z and 0-9, drawn from the system's secure random source.
    static std::wstring GenerateKey();

    // The wizard XML for a project of that name over the frameworks list text (empty:
    // no list).
    std::wstring BuildWizardXml(const std::wstring &projectName, const std::wstring &list) const;

protected:
    std::wstring BuildPages(const std::wstring &projectName) override;
};

} // namespace Ubo
} // namespace TE
