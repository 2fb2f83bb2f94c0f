#pragma once
// The new-module wizard: asks in two pages for the module's name, its folder and its
// description, then writes the module's description file (".info" for version 7,
// ".info.yml" otherwise), ".module", ".install" and, for version 7, ".test" into a new
// folder of the open site, adds the folder to the project and opens the files. The
// values stay from one run to the next; each run clears only the display name.

#include "Interface/IWizardHandler.h"
#include "Interface/SDKImpl.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Vantor {

// The text in lower case with its first character in upper case.
std::wstring CapitaliseName(const std::wstring &text);

class CVantorModuleCreator : public SDK::IWizardHandler
{
public:
    explicit CVantorModuleCreator(SDK::IApplication *app);
    virtual ~CVantorModuleCreator() = default;

    // Reads the result, checks the values and creates the module; an empty answer
    // lets the dialog close.
    std::wstring OnFinish(std::wstring resultXml) override;
    void SetResult(std::wstring) override {}
    // Keeps the display name and proposes one from the module name.
    void OnControlChanged(std::wstring name, std::wstring value, SDK::IHTMLWizard *wizard) override;

    // Runs the wizard over the open project.
    void ShowWizard();
    // The site of the open project and its version; what ShowWizard does before the
    // dialog.
    void PrepareWizard();
    // The two pages for the values prepared (clears the display name first).
    std::wstring BuildWizardXml();

    int GetSiteVersion() const { return m_nSiteVersion; }
    const std::wstring &GetProjectFolder() const { return m_sProjectFolder; }
    const std::wstring &GetModuleName() const { return m_sModuleName; }
    const std::wstring &GetModulesFolder() const { return m_sModulesFolder; }
    const std::wstring &GetDisplayName() const { return m_sDisplayName; }
    const std::wstring &GetErrorText() const { return m_sErrorText; }

    // The description file's texts for the values kept.
    std::wstring InfoText() const;
    std::wstring InfoYmlText() const;
    std::wstring ModuleText() const;
    std::wstring InstallText() const;
    std::wstring TestText() const;
    std::wstring FormatInfoDependencies() const;
    std::wstring FormatYmlDependencies() const;

    // Module names a site accepts: a lower-case letter, then lower-case letters, digits
    // and "_".
    static bool IsValidModuleName(const std::wstring &name);

protected:
    void ReadPage(const std::wstring &pageXml);
    // Makes the folder and writes the files; false with the error text set.
    bool CreateModule();

    std::wstring WriteInfoFile();
    std::wstring WriteInfoYmlFile();
    std::wstring WriteModuleFile();
    std::wstring WriteInstallFile();
    std::wstring WriteTestFile();

private:
    // modules folder/N/N + extension.
    std::wstring FilePath(const std::wstring &extension) const;
    // Writes the text; the path, or empty when the file could not be written.
    std::wstring WriteFile(const std::wstring &extension, const std::wstring &text);

    SDK::IApplication *m_pApp;
    int m_nSiteVersion = -1;
    std::wstring m_sProjectFolder;
    std::wstring m_sModuleName;
    std::wstring m_sModulesFolder;
    std::wstring m_sDisplayName;
    std::wstring m_sDescription;
    std::wstring m_sDependencies;
    std::wstring m_sModuleVersion;
    std::wstring m_sCoreVersion;
    std::wstring m_sErrorText;
};

// "Create Module": the new-module wizard, whose values last as long as the command.
class CCreateModuleCmd : public SDK::CEmptyCmd
{
public:
    explicit CCreateModuleCmd(SDK::IApplication *app);
    void Execute(int) override;
    std::wstring GetName() override { return L"CCreateModuleCmd"; }

private:
    CVantorModuleCreator m_creator;
    SDK::IApplication *m_pApp;
};

} // namespace Vantor
} // namespace TE
