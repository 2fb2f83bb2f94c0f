/*
 * Describes a set of wizard pages and binds their controls to stored values by name. The
 * constructor registers the names, the required values and the prefix check; BuildWizardXml then
 * lays out controls with those names, so renaming one means changing both places and the getter
 * that reads it. The version takes a detour: the radio button's label is turned into a short key,
 * which the creator later maps to a release.
 */
#include "KesmicProjectWizard.h"

#include "KesmicProjectCreator.h"

#include "Framework/Creator/WizardPageWriter.h"

#include <QRegularExpression>
#include <QString>


namespace TE {
namespace Kesmic {

namespace {

const wchar_t kTitleImage[] = L"Plugins/KesmicData/kesmic_head.gif";

// The table prefix goes into the release's scripts as written.
std::wstring CheckPrefix(const PluginLib::CWizardValues &values)
{
    // An empty prefix passes, as does "kes_"; "kes-1" gives the error text. An empty result means
    // the check found nothing to report.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_]*$"));
    return allowed.match(QString::fromStdWString(values.GetTablePrefix())).hasMatch() ? std::wstring()
                                                                                      : L"Incorrect table prefix";
}

} // namespace

CKesmicProjectWizard::CKesmicProjectWizard()
{
    // The converter runs on the chosen label, so the stored version is a key such as "3.x" and not
    // the text shown on the page.
    AddConverted(L"version", Version, &CKesmicProjectWizard::VersionOfLabel);
    AddDatabaseValues();
    AddText(L"tabprefix", TablePrefix);
    // Control and field share one name here, and the getters ask for that same text.
    for (const wchar_t *name : {L"adminlogin", L"adminmail", L"sitename", L"secret", L"tmppath", L"logpath", L"mailfrom",
                                L"fromname", L"ftphost", L"ftpport", L"ftpuser", L"ftproot"})
        AddText(name, name);
    for (const wchar_t *name : {L"adminpass", L"confirmpass", L"ftppass"})
        AddText(name, name, true);
    AddNonZero(L"ftenable", L"ftenable");

    AddRequired(DBName, L"You must define database name");
    AddRequired(DBHost, L"You must define database host");
    AddRequired(DBUser, L"You must define user name");
    AddRequired(L"adminlogin", L"You must define Admin Login");
    AddRequired(L"adminpass", L"You must define Admin password");
    AddCheck(&CheckPrefix);

    PluginLib::SWizardFailureTexts failure;
    failure.prefix = L"Cannot create Kesmic project because error";
    failure.plain = L"Cannot create Kesmic project";
    SetFailureTexts(failure);
}

// The lambda keeps the bare creator pointer, so the creator must live as long as the wizard can
// still finish. It is not used before then, which lets the two objects be set up in either order.
void CKesmicProjectWizard::Init(SDK::IApplication *app, CKesmicProjectCreator *creator)
{
    CFrameworkWizard::Init(app);
    SetCreator([creator](const std::wstring &folder) { creator->Create(folder); });
}

// "CMS 2.5.28" gives "2.5", "CMS 3.9.1" gives "3.x" and "CMS 4.0.3" gives "4.x". The tests rely on
// the "CMS " that BuildWizardXml puts before each version.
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
    // The ending has to go before the dashes are replaced, since its own dashes would become dots
    // and it would no longer be found. "3-9-1-stable-full_package-" becomes "3-9-1" and then
    // "3.9.1".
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
    // Labels used when there is no list; "CMS 4.x" and "CMS 3.x" still lead VersionOfLabel to the
    // right keys.
    std::wstring newest = L"4.x";
    std::wstring previous = L"3.x";
    if (!list.empty()) {
        newest = LabelOfListVersion(PluginLib::QueryStringValue(list, L"/root/kesmic40/@ver"));
        previous = LabelOfListVersion(PluginLib::QueryStringValue(list, L"/root/kesmic30/@ver"));
    }

    PluginLib::CWizardPageWriter writer;
    writer.SetTitle(L"Kesmic! project", kTitleImage);
    // Lays out one value as two lines: the label, then the edit with its description beside it. A
    // password edit ignores the value passed in, so it never starts out filled.
    const auto field = [&writer](const std::wstring &label, bool required, const std::wstring &name,
                                 const std::wstring &value, const std::wstring &description, bool password) {
        writer.BeginLine();
        writer.AddLabel(label, required);
        writer.BeginLine();
        if (password)
            writer.AddPasswordEdit(name);
        else
            writer.AddEdit(name, value);
        writer.AddLabel(description, false, false, true);
    };

    writer.BeginPage(L"Version", L"Kesmic! version", L"Select version of Kesmic!");
    writer.BeginLine();
    writer.AddLabel(L"Kesmic! version:");
    writer.BeginLine();
    // The three buttons share the name "version" and so form one choice, with the newest release
    // selected at first.
    writer.AddRadioButton(L"version", L"CMS " + newest, true);
    writer.BeginLine();
    writer.AddRadioButton(L"version", L"CMS " + previous, false);
    writer.BeginLine();
    // This label is fixed and does not depend on the list.
    writer.AddRadioButton(L"version", L"CMS 2.5.28", false);

    // The required flag below goes to the label alone. What must really be filled in is set by the
    // AddRequired calls in the constructor, so the two have to be changed together.
    writer.BeginPage(L"Database", L"Database options", L"To set up your Kesmic! database, enter the following information");
    field(L"Database name:", true, L"dbname", projectName,
          L"The name of the MySQL database where your project data will be stored", false);
    field(L"User name:", true, L"dbusname", L"", L"Used for connection with MySQL server", false);
    field(L"User password:", false, L"dbpass", L"", L"Used for connection with MySQL server", true);
    field(L"Root login:", false, L"rootname", L"", L"Used to create a MySQL user", false);
    field(L"Root password:", false, L"rootpass", L"", L"Used to create a MySQL user", true);

    writer.BeginPage(L"Advanced", L"Advanced options", L"These options are necessary only for some sites");
    field(L"Database host:", true, L"dbhost", L"localhost",
          L"If your database is located on a different server, specify host name here", false);
    field(L"Database port:", false, L"dbport", L"", L"If database server runs on a non-standard port, specify its number",
          false);
    field(L"Table prefix:", false, L"tabprefix", L"kes_",
          L"You can store multiple Kesmic! installations in one database if you provide an unique prefix for each "
          L"installation",
          false);

    writer.BeginPage(L"Admin", L"Admin options", L"Enter information for administrator account");
    field(L"Administrator login:", true, L"adminlogin", L"admin", L"Username for Administrator account", false);
    field(L"Administrator's password:", true, L"adminpass", L"", L"Administrator's password", true);
    field(L"Administrator's email:", false, L"adminmail", L"", L"Administrator's email", false);

    writer.BeginPage(L"Site", L"Site settings", L"Kesmic! settings");
    field(L"Site name:", false, L"sitename", L"Kesmic! website", L"Website name", false);
    field(L"Secret:", false, L"secret", L"", L"Random sequence of alphanumeric characters in upper and lower case", false);
    field(L"Tmp path:", false, L"tmppath", L"/tmp",
          L"Absolute path to the tmp directory within the root directory of Kesmic! installation", false);
    field(L"Log path:", false, L"logpath", L"/var/logs", L"Absolute path to web server log directory", false);
    field(L"Mail from:", false, L"mailfrom", L"", L"Website email address", false);
    field(L"From name:", false, L"fromname", L"", L"Website name", false);

    // The XML declaration must be the very first thing in the document, so it is put in front of
    // the finished pages.
    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

} // namespace Kesmic
} // namespace TE
