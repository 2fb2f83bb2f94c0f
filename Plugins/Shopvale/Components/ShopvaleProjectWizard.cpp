/*
 * Defines which wizard controls feed which project fields, which of them must be filled in, and
 * the XML of the pages that show them. The constructor registers controls and rules, Init ties the
 * finishing action to a creator, and BuildPages passes the project name, URL and frameworks list
 * to the static BuildWizardXml. The control names link the registrations to the XML, so a name has
 * to change in both places, and in the getter that reads it if there is one.
 */
#include "ShopvaleProjectWizard.h"

#include "ShopvaleProjectCreator.h"

#include "Framework/Creator/WizardPageWriter.h"

namespace TE {
namespace Shopvale {

namespace {

const wchar_t kTitleImage[] = L"Plugins/ShopvaleData/shopvale_head.gif";
const wchar_t kPasswordRule[]
    = L"Administrator's password must be at least 7 characters and include both numeric and alphabetic characters.";

// The length alone is checked; the letters and digits the message names are not.
std::wstring CheckAdminPassword(const PluginLib::CWizardValues &values)
{
    // An empty result stands for a pass. The size counts wchar_t units: "abc123" has 6 and gets
    // the message, "abcdefg" has 7 and gets the empty string. An empty password gets the message
    // as well.
    return values.GetValue(L"adminpass").size() < 7 ? kPasswordRule : std::wstring();
}

} // namespace

CShopvaleProjectWizard::CShopvaleProjectWizard()
{
    AddText(L"dbname", DBName);
    AddText(L"dbhost", DBHost);
    AddPort(L"dbport", DBPort);
    AddText(L"tabprefix", TablePrefix);
    AddText(L"dbusname", DBUser);
    AddText(L"dbpass", DBUserPassword, true);
    AddText(L"rootname", DBAdminUser);
    AddText(L"rootpass", DBAdminPassword, true);
    // These controls are stored under their own names, which the header's getters pass to GetValue
    // as literals. Renaming one here without its getter would leave the getter asking for a name
    // that nothing registers.
    for (const wchar_t *name : {L"projecturl", L"adminlogin", L"adminmail", L"firstname", L"lastname"})
        AddText(name, name);
    AddText(L"adminpass", L"adminpass", true);

    // The port, table prefix, user password, root login, root password, e-mail and URL have no
    // required rule, so none of these messages asks for them.
    AddRequired(DBName, L"You must define database name");
    AddRequired(DBHost, L"You must define database host");
    AddRequired(DBUser, L"You must define user name");
    AddRequired(L"adminlogin", L"You must define Admin Login");
    AddRequired(L"adminpass", L"You must define Admin password");
    AddCheck(&CheckAdminPassword);
    AddRequired(L"firstname", L"You must define first name");
    AddRequired(L"lastname", L"You must define last name");
    AddCheck(&PluginLib::CheckTablePrefix);

    PluginLib::SWizardFailureTexts failure;
    failure.prefix = L"Cannot create Shopvale project because error";
    failure.separator = L"\n";
    failure.plain = L"Cannot create Shopvale project";
    SetFailureTexts(failure);
}

void CShopvaleProjectWizard::Init(SDK::IApplication *app, CShopvaleProjectCreator *creator)
{
    CFrameworkWizard::Init(app);
    // The lambda keeps the bare pointer and uses it when the wizard runs its creator, so creator
    // must be non-null and must outlive that call.
    SetCreator([creator](const std::wstring &folder) { creator->CreateProject(folder); });
}

std::wstring CShopvaleProjectWizard::VersionOfList(const std::wstring &list)
{
    // The version is the ver attribute of /root/shopvale. An empty list never reaches the XML
    // query, and the title then ends in "Version: undefined".
    return list.empty() ? std::wstring(L"undefined") : PluginLib::QueryStringValue(list, L"/root/shopvale/@ver");
}

std::wstring CShopvaleProjectWizard::BuildPages(const std::wstring &projectName)
{
    // The URL and the list are read anew on each call, so the pages show them as they stand when
    // built.
    return BuildWizardXml(projectName, GetProjectUrl(), GetFrameworksListText());
}

std::wstring CShopvaleProjectWizard::BuildWizardXml(const std::wstring &projectName,
                                                    const std::wstring &projectUrl,
                                                    const std::wstring &list)
{
    PluginLib::CWizardPageWriter writer;
    writer.SetPluginName(L"Shopvale");
    writer.SetTitle(L"Shopvale project. Version: " + VersionOfList(list), kTitleImage);
    // A field without an explaining label.
    const auto bare = [&writer](const std::wstring &label, const std::wstring &name) {
        // The label and the edit go on separate lines. The writer is captured by reference, so the
        // fields land on the page begun last, which is Admin for the three calls below.
        writer.BeginLine();
        writer.AddLabel(label, true);
        writer.BeginLine();
        writer.AddEdit(name, std::wstring());
    };

    writer.BeginPage(L"Database", L"Database options",
                     L"To set up your Shopvale database, enter the following information");
    // The project name is offered as the database name, as "localhost" and "admin" are offered for
    // their fields further down.
    writer.AddField(L"Database name:", true, L"dbname", projectName,
                    L"The name of the MySQL database where your Shopvale data will be stored");
    writer.AddField(L"User name:", true, L"dbusname", L"", L"Used for connection with MySQL server");
    writer.AddField(L"User Password:", false, L"dbpass", L"", L"Used for connection with MySQL server", true);
    writer.AddField(L"Root login:", false, L"rootname", L"", L"Used to create a MySQL user");
    writer.AddField(L"Root password:", false, L"rootpass", L"", L"Used to create a MySQL user", true);

    writer.BeginPage(L"Advanced", L"Advanced options", L"These options are necessary only for some sites");
    writer.AddField(L"Database host:", true, L"dbhost", L"localhost",
                    L"If your database is located on a different server, specify host name here");
    writer.AddField(L"Database port:", false, L"dbport", L"",
                    L"If database server runs on a non-standard port, specify its number");
    writer.AddField(L"Table prefix:", false, L"tabprefix", L"",
                    L"You can store multiple Shopvale installations in one database if you provide an unique prefix "
                    L"for each installation");

    writer.BeginPage(L"Admin", L"Admin options", L"Enter information for administrator account");
    writer.AddField(L"Administrator login:", true, L"adminlogin", L"admin", L"Username for Administrator account");
    writer.AddField(L"Administrator's password:", true, L"adminpass", L"",
                    L"Administrator's password. Must be at least 7 characters and include both numeric and "
                    L"alphabetic characters.",
                    true);
    bare(L"Administrator's email:", L"adminmail");
    bare(L"First Name", L"firstname");
    bare(L"Last Name:", L"lastname");
    writer.AddField(L"Project URL:", false, L"projecturl", projectUrl, L"Base URL");

    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

} // namespace Shopvale
} // namespace TE
