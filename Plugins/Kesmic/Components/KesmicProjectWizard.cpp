#include "KesmicProjectWizard.h"

#include "KesmicProjectCreator.h"

#include "Framework/Creator/WizardPageWriter.h"

#include <QString>


namespace TE {
namespace Kesmic {

namespace {

const wchar_t kTitleImage[] = L"Plugins/KesmicData/kesmic_head.gif";

} // namespace

CKesmicProjectWizard::CKesmicProjectWizard()
{
    AddConverted(L"version", Version, &CKesmicProjectWizard::VersionOfLabel);
    AddDatabaseRows();
    AddText(L"tabprefix", TablePrefix);
    for (const wchar_t *name : {L"adminlogin", L"adminmail", L"sitename", L"secret", L"tmppath", L"logpath", L"mailfrom",
                                L"fromname", L"ftphost", L"ftpport", L"ftpuser", L"ftproot"})
        AddText(name, name);
    for (const wchar_t *name : {L"adminpass", L"confirmpass", L"ftppass"})
        AddText(name, name, true);
    AddNonZero(L"ftenable", L"ftenable");

    AddSiteChecks(L"adminlogin", L"adminpass");
    SetFailureTexts(PluginLib::SWizardFailureTexts::ForProject(L"Kesmic"));
}

void CKesmicProjectWizard::Init(SDK::IApplication *app, CKesmicProjectCreator *creator)
{
    CFrameworkWizard::Init(app);
    SetCreator([creator](const std::wstring &folder) { creator->Create(folder); });
}

std::wstring CKesmicProjectWizard::VersionOfLabel(const std::wstring &label)
{
    if (label.find(L"CMS 2.5") != std::wstring::npos)
        return L"2.5";
    if (label.find(L"CMS 3.") != std::wstring::npos)
        return L"3.x";
    return L"4.x";
}

std::wstring CKesmicProjectWizard::LabelOfListVersion(std::wstring version)
{
    const std::wstring ending = L"-stable-full_package-";
    for (size_t at = version.find(ending); at != std::wstring::npos; at = version.find(ending, at))
        version.erase(at, ending.size());
    for (wchar_t &c : version) {
        if (c == L'-')
            c = L'.';
    }
    return version;
}

std::wstring CKesmicProjectWizard::BuildPages(const std::wstring &projectName)
{
    return BuildWizardXml(projectName, GetFrameworksListText());
}

std::wstring CKesmicProjectWizard::BuildWizardXml(const std::wstring &projectName, const std::wstring &list) const
{
    std::wstring newest = L"4.x";
    std::wstring previous = L"3.x";
    if (!list.empty()) {
        newest = LabelOfListVersion(PluginLib::QueryStringValue(list, L"/root/kesmic40/@ver"));
        previous = LabelOfListVersion(PluginLib::QueryStringValue(list, L"/root/kesmic30/@ver"));
    }

    PluginLib::CWizardPageWriter writer;
    writer.SetTitle(L"Kesmic! project", kTitleImage);
    writer.BeginPage(L"Version", L"Kesmic! version", L"Select version of Kesmic!");
    writer.BeginLine();
    writer.AddLabel(L"Kesmic! version:");
    writer.BeginLine();
    writer.AddRadioButton(L"version", L"CMS " + newest, true);
    writer.BeginLine();
    writer.AddRadioButton(L"version", L"CMS " + previous, false);
    writer.BeginLine();
    writer.AddRadioButton(L"version", L"CMS 2.5.28", false);

    writer.BeginPage(L"Database", L"Database options", L"To set up your Kesmic! database, enter the following information");
    writer.AddDatabaseLoginFields(projectName, L"project");

    writer.BeginPage(L"Advanced", L"Advanced options", L"These options are necessary only for some sites");
    writer.AddDatabaseServerFields();
    writer.AddTablePrefixField(L"kes_", L"Kesmic!");

    writer.BeginPage(L"Admin", L"Admin options", L"Enter information for administrator account");
    writer.AddField(L"Administrator login:", true, L"adminlogin", L"admin", L"Username for Administrator account", false);
    writer.AddField(L"Administrator's password:", true, L"adminpass", L"", L"Administrator's password", true);
    writer.AddField(L"Administrator's email:", false, L"adminmail", L"", L"Administrator's email", false);

    writer.BeginPage(L"Site", L"Site settings", L"Kesmic! settings");
    writer.AddField(L"Site name:", false, L"sitename", L"Kesmic! website", L"Website name", false);
    writer.AddField(L"Secret:", false, L"secret", L"", L"Random sequence of alphanumeric characters in upper and lower case",
                    false);
    writer.AddField(L"Tmp path:", false, L"tmppath", L"/tmp",
                    L"Absolute path to the tmp directory within the root directory of Kesmic! installation", false);
    writer.AddField(L"Log path:", false, L"logpath", L"/var/logs", L"Absolute path to web server log directory", false);
    writer.AddField(L"Mail from:", false, L"mailfrom", L"", L"Website email address", false);
    writer.AddField(L"From name:", false, L"fromname", L"", L"Website name", false);

    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

} // namespace Kesmic
} // namespace TE
