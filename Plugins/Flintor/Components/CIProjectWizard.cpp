/*
 * Describes the wizard's pages as XML and maps the submitted controls to the values the creator
 * reads. The constructor registers the controls, the conversions and the checks, and
 * BuildWizardXml must use the same control names or the values will not be found. The chosen
 * version travels as a radio button label, is reduced to "3" or "4" by EditionText, and comes back
 * as a number from GetVersion. Init hands the base class a callback that runs the creator.
 */
#include "CIProjectWizard.h"

#include "CIProjectCreator.h"

#include "Framework/Creator/WizardPageWriter.h"

namespace TE {
namespace Flintor {

namespace {

const wchar_t kTitleImage[] = L"Plugins/FlintorData/flintor_head.gif";
const wchar_t kBaseUrl[] = L"projecturl";

// A required database value: missing only matters when the database is used.
PluginLib::CFrameworkWizard::Check RequiredForDatabase(const std::wstring &field, const std::wstring &message)
{
    // Field and message are captured by value because the check runs long after this function has
    // returned. An empty result means the check has passed.
    return [field, message](const PluginLib::CWizardValues &values) {
        return values.GetUseDatabase() && values.GetValue(field).empty() ? message : std::wstring();
    };
}

std::wstring EditionText(const std::wstring &label)
{
    return CCIProjectWizard::EditionOfLabel(label) == 4 ? L"4" : L"3";
}

} // namespace

CCIProjectWizard::CCIProjectWizard()
{
    AddConverted(L"ver", Version, &EditionText);
    AddPresent(L"usedb", UseDatabase);
    AddDatabaseValues();
    AddText(L"tabprefix", TablePrefix);
    // One string serves as both control name and value key. GetBaseUrl reads the same key as a
    // literal, so the two must change together.
    AddText(kBaseUrl, kBaseUrl);

    AddCheck(RequiredForDatabase(DBName, L"You must define database name"));
    AddCheck(RequiredForDatabase(DBHost, L"You must define database host"));
    AddCheck(RequiredForDatabase(DBUser, L"You must define user name"));

    PluginLib::SWizardFailureTexts failure;
    failure.prefix = L"Cannot create Flintor project because error";
    failure.separator = L"\n";
    failure.plain = L"Cannot create Flintor project";
    SetFailureTexts(failure);
}

void CCIProjectWizard::Init(SDK::IApplication *app, CCIProjectCreator *creator)
{
    CFrameworkWizard::Init(app);
    // The callback holds the bare creator pointer, so the creator has to outlive any run of this
    // wizard.
    SetCreator([creator](const std::wstring &folder) { creator->Create(folder); });
}

int CCIProjectWizard::GetVersion() const
{
    // Only the converted "4" selects edition 4; an absent or empty value gives 3.
    return GetValue(Version) == L"4" ? 4 : 3;
}

int CCIProjectWizard::EditionOfLabel(const std::wstring &label)
{
    // This depends on the label text of the first radio button in BuildWizardXml: "Flintor 3.1.11"
    // gives 3. Any label without that number gives 4, even "Flintor undefined", so a new version
    // number there must be changed here as well.
    return label.find(L"3.1.11") != std::wstring::npos ? 3 : 4;
}

std::wstring CCIProjectWizard::Flintor4Version(const std::wstring &list)
{
    return list.empty() ? std::wstring(L"undefined") : PluginLib::QueryStringValue(list, L"/root/flintor4/@ver");
}

std::wstring CCIProjectWizard::BuildPages(const std::wstring &projectName)
{
    return BuildWizardXml(projectName, GetFrameworksListText());
}

std::wstring CCIProjectWizard::BuildWizardXml(const std::wstring &projectName, const std::wstring &list) const
{
    PluginLib::CWizardPageWriter writer;
    writer.SetPluginName(L"Flintor");
    writer.SetTitle(L"Flintor project.", kTitleImage);
    writer.BeginPage(L"Version", L"Select version of Flintor", L"Select version of Flintor");
    writer.BeginLine();
    writer.AddLabel(L"Flintor version:");
    writer.BeginLine();
    // Both radio buttons carry the name "ver", so they form one choice, and the label is what
    // EditionOfLabel later examines.
    writer.AddRadioButton(L"ver", L"Flintor 3.1.11", true);
    writer.BeginLine();
    writer.AddRadioButton(L"ver", L"Flintor " + Flintor4Version(list), false);

    writer.BeginPage(L"Database", L"Database options", L"To set up your Flintor database, enter the following information");
    writer.BeginLine();
    // While this box is off, the required-value checks for database name, host and user let empty
    // fields pass.
    writer.AddCheckBox(L"usedb", L"", true);
    writer.AddLabel(L"Use Database");
    // The project name is offered as the database name.
    writer.AddField(L"Database name:", true, L"dbname", projectName,
                    L"The name of the MySQL database where your Flintor data will be stored");
    writer.AddField(L"User name:", true, L"dbusname", L"", L"Used for connection with MySQL server");
    writer.AddField(L"User password:", false, L"dbpass", L"", L"Used for connection with MySQL server", true);
    writer.AddField(L"Root login:", false, L"rootname", L"", L"Used to create a MySQL user");
    writer.AddField(L"Root password:", false, L"rootpass", L"", L"Used to create a MySQL user", true);

    writer.BeginPage(L"Advanced", L"Advanced options", L"These options are necessary only for some sites");
    writer.AddField(L"Database host:", true, L"dbhost", L"localhost",
                    L"If your database is located on a different server, specify host name here");
    writer.AddField(L"Database port:", false, L"dbport", L"", L"If database server runs on a non-standard port, specify its number");
    writer.AddField(L"Table prefix:", false, L"tabprefix", L"",
                    L"You can store multiple Flintor installations in one database if you provide an unique prefix for each "
                    L"installation");
    // The name comes from the constant the constructor registers, and the project's URL is the
    // initial value.
    writer.AddField(L"Base URL:", false, kBaseUrl, GetProjectUrl(), L"Base URL");

    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

} // namespace Flintor
} // namespace TE
