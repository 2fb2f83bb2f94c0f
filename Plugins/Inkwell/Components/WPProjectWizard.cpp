/*
 * Describes the new-site wizard from two sides: the constructor registers the controls whose
 * answers are wanted, and BuildWizardXml lays out the pages that show them. The control names tie
 * the two together, so a renamed control must change in both, and in any getter that reads it by
 * name. Init sets what Finish runs, the creator's CreateProject.
 */
#include "WPProjectWizard.h"

#include "WPProjectCreator.h"

#include "Framework/Creator/WizardPageWriter.h"

namespace TE {
namespace Inkwell {

namespace {

const wchar_t kTitleImage[] = L"Plugins/InkwellData/inkwell_head.gif";
const wchar_t kProjectUrl[] = L"projecturl";

} // namespace

CWPProjectWizard::CWPProjectWizard()
{
    AddDatabaseRows();
    AddText(L"tabprefix", TablePrefix);
    for (const wchar_t *name : {L"adminlogin", L"adminmail", kProjectUrl, L"blogtitle"})
        AddText(name, name);
    AddText(L"adminpass", L"adminpass", true);
    AddPresent(L"public", L"public");

    AddSiteChecks(L"adminlogin", L"adminpass");
    SetFailureTexts(PluginLib::SWizardFailureTexts::ForProject(L"Inkwell"));
}

void CWPProjectWizard::Init(SDK::IApplication *app, CWPProjectCreator *creator)
{
    CFrameworkWizard::Init(app);
    // The lambda keeps the bare pointer, so the creator must still exist when the wizard finishes.
    // It catches nothing: a failure thrown by CreateProject goes on to the caller.
    SetCreator([creator](const std::wstring &folder) { creator->CreateProject(folder); });
}

std::wstring CWPProjectWizard::GetProjectUrl() const
{
    const std::wstring typed = GetValue(kProjectUrl);
    // An emptied field falls back to the base's address. The call must be qualified, since a plain
    // one would enter this method again without end.
    return typed.empty() ? CFrameworkWizard::GetProjectUrl() : typed;
}

std::wstring CWPProjectWizard::VersionOfList(const std::wstring &list)
{
    return list.empty() ? std::wstring(L"undefined")
                        : PluginLib::QueryStringValue(list, L"/root/inkwell/@ver");
}

std::wstring CWPProjectWizard::BuildPages(const std::wstring &projectName)
{
    // The field is filled with the base's address, not with this class's GetProjectUrl, which
    // would prefer an address typed earlier.
    return BuildWizardXml(projectName, CFrameworkWizard::GetProjectUrl(), GetFrameworksListText());
}

std::wstring CWPProjectWizard::BuildWizardXml(const std::wstring &projectName,
                                              const std::wstring &url,
                                              const std::wstring &list) const
{
    PluginLib::CWizardPageWriter writer;
    writer.SetPluginName(L"Inkwell");
    writer.SetTitle(L"Inkwell project. Version: " + VersionOfList(list), kTitleImage);

    writer.BeginPage(L"Database",
                     L"Database options",
                     L"To set up your Inkwell database, enter the following information");
    writer.AddDatabaseLoginFields(projectName, L"Inkwell");

    writer.BeginPage(
        L"Advanced", L"Advanced options", L"These options are necessary only for some sites");
    writer.AddDatabaseServerFields();
    writer.AddTablePrefixField(L"wp_", L"Inkwell");
    writer.AddField(L"Project URL:", false, kProjectUrl, url, L"Using to run install scipt");

    writer.BeginPage(L"Admin", L"Admin options", L"Enter information for administrator account");
    writer.AddField(L"Administrator login:",
                    true,
                    L"adminlogin",
                    L"admin",
                    L"Username for Administrator account");
    writer.AddField(
        L"Administrator's password:", true, L"adminpass", L"", L"Administrator's password", true);
    writer.AddField(L"Administrator's email:", false, L"adminmail", L"", L"Administrator's email");

    // XML allows its declaration only at the very start of a document, so nothing may be put ahead
    // of it.
    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

} // namespace Inkwell
} // namespace TE
