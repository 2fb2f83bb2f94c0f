#pragma once
// The project wizards: they build the wizard pages, keep the values of the dialog's
// result, check them on Finish and run their creator inside that Finish. The empty-site
// wizard offers the latest 7.x, 8.x and 9.x releases of the frameworks list; the
// typical-site wizard a 6.x site from the plug-in's data folder.

#include "Interface/IWizardHandler.h"
#include "Plugins/Vantor/Components/SiteThemes.h"

#include <QStringList>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Vantor {

class CVantorProjectCreatorBase;

class CVantorBaseProjectWizard : public SDK::IWizardHandler
{
public:
    virtual ~CVantorBaseProjectWizard();

    // Reads the result, checks the values and runs the creator; an empty answer accepts.
    std::wstring OnFinish(std::wstring resultXml) override;
    void SetResult(std::wstring resultXml) override = 0;
    void OnControlChanged(std::wstring, std::wstring, SDK::IHTMLWizard *) override {}
    virtual void SetValue(const std::wstring &name, const std::wstring &value);
    virtual void ResetValues();

    void Init(SDK::IApplication *app, CSiteThemesList *themes);
    void SetCreator(CVantorProjectCreatorBase *creator) { m_pCreator = creator; }

    const std::wstring &GetAdminLogin() const { return m_sAdminLogin; }
    const std::wstring &GetAdminPassword() const { return m_sAdminPassword; }
    const std::wstring &GetAdminMail() const { return m_sAdminMail; }
    const std::wstring &GetProjectUrl() const { return m_sProjectUrl; }
    const std::wstring &GetTheme() const { return m_sTheme; }
    const std::vector<std::wstring> &GetModules() const { return m_modules; }
    const std::wstring &GetDBName() const { return m_sDBName; }
    const std::wstring &GetDBHost() const { return m_sDBHost; }
    const std::wstring &GetDBPort() const { return m_sDBPort; }
    int GetDBPortNumber() const { return m_nDBPort; }
    const std::wstring &GetDBUser() const { return m_sDBUser; }
    const std::wstring &GetDBPassword() const { return m_sDBPassword; }
    // The result kept by the last accepted Finish of the running wizard.
    const std::wstring &GetResult() const { return m_sResult; }

    // Exactly one "@", neither first nor last.
    static bool IsValidMail(const std::wstring &mail);
    // The major version a release text names: 8 for "Vantor 8...", 7 for "Vantor 7...",
    // 9 for anything else.
    static int VersionOf(const std::wstring &value);

protected:
    // The folder the creator builds the site in.
    virtual std::wstring GetFolder() const = 0;
    void ReadResult(const std::wstring &resultXml);
    // The error lines of the values kept; empty when they pass.
    std::wstring CheckValues() const;
    // Runs the dialog over the wizard XML; true when a result was kept. The typed
    // passwords and the result are dropped when the dialog has closed.
    bool RunWizard(const std::wstring &xml);
    void ClearSecrets();

    SDK::IApplication *m_pApp = nullptr;
    CSiteThemesList *m_pThemes = nullptr;
    CVantorProjectCreatorBase *m_pCreator = nullptr;
    std::vector<SThemeInfo> m_themes;
    std::wstring m_sTitleImage;
    std::wstring m_sHeaderBackground;
    std::wstring m_sImageFolder;
    std::wstring m_sResult;

private:
    std::wstring m_sAdminLogin;
    std::wstring m_sAdminPassword;
    std::wstring m_sAdminMail;
    std::wstring m_sProjectUrl;
    std::wstring m_sTheme;
    std::vector<std::wstring> m_modules;
    std::wstring m_sDBName;
    std::wstring m_sDBHost;
    std::wstring m_sDBPort;
    int m_nDBPort = 0;
    std::wstring m_sDBUser;
    std::wstring m_sDBPassword;
};

class CVantorEmptySiteWizard : public CVantorBaseProjectWizard
{
public:
    void SetResult(std::wstring resultXml) override { m_sResult = resultXml; }
    // On a release radio button: the modules page and the theme page of its version.
    void OnControlChanged(std::wstring name, std::wstring value, SDK::IHTMLWizard *wizard) override;
    void SetValue(const std::wstring &name, const std::wstring &value) override;
    void ResetValues() override;

    // Runs the wizard for a new project; true when the site was created.
    bool ShowWizard(const std::wstring &name, const std::wstring &folder, const std::wstring &url);
    // The wizard XML for a project of that name and URL, offering the releases of the
    // frameworks list text (empty: none known).
    std::wstring BuildWizardXml(const std::wstring &name, const std::wstring &url, const std::wstring &list) const;
    // The "Vantor modules" page and the "Default theme" page of a version.
    std::wstring ModulesPage(int version) const;
    std::wstring ThemePage(int version) const;

    const std::wstring &GetRootName() const { return m_sRootName; }
    const std::wstring &GetRootPassword() const { return m_sRootPassword; }
    const std::wstring &GetTablePrefix() const { return m_sTablePrefix; }
    int GetVersion() const { return m_nVersion; }
    const std::wstring &GetProfile() const { return m_sProfile; }
    const std::wstring &GetProjectName() const { return m_sName; }

    static const wchar_t ModulesCatalogue[];
    static const wchar_t ThemesCatalogue[];

protected:
    std::wstring GetFolder() const override { return m_sFolder; }

private:
    // The project model's frameworks list; empty when there is none.
    std::wstring FrameworksList() const;

    std::wstring m_sName;
    std::wstring m_sFolder;
    std::wstring m_sUrl;
    std::wstring m_sRootName;
    std::wstring m_sRootPassword;
    std::wstring m_sTablePrefix;
    int m_nVersion = 9;
    std::wstring m_sProfile;
};

class CVantorNewSiteWizard : public CVantorBaseProjectWizard
{
public:
    void SetResult(std::wstring resultXml) override { m_sResult = resultXml; }
    void SetValue(const std::wstring &name, const std::wstring &value) override;
    void ResetValues() override;

    bool ShowWizard(const std::wstring &name, const std::wstring &folder, const std::wstring &url);
    // Database, Admin, Content (one box per folder of "Vantor6/temods") and Themes.
    std::wstring BuildWizardXml(const std::wstring &name, const std::wstring &url);

    const std::vector<std::wstring> &GetPredefinedModules() const { return m_chosen; }

protected:
    std::wstring GetFolder() const override { return m_sFolder; }

private:
    std::wstring m_sFolder;
    std::vector<std::wstring> m_predefined;
    std::vector<std::wstring> m_chosen;
};

} // namespace Vantor
} // namespace TE
