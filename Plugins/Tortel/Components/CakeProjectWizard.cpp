#include "CakeProjectWizard.h"

#include "CakeProjectCreator.h"

#include "Framework/Creator/WizardPageWriter.h"

namespace TE {
namespace Tortel {

namespace {

const wchar_t kTitleImage[] = L"Plugins/TortelData/tortel_head.gif";
const wchar_t kVersion4[] = L"Tortel 4.x";
constexpr int kSaltLength = 64;

} // namespace

const wchar_t CCakeProjectWizard::Salt[] = L"salt";

CCakeProjectWizard::CCakeProjectWizard()
{
    AddConverted(L"cakever", Version, &CCakeProjectWizard::VersionOfLabel);
    AddPresent(L"usedb", UseDatabase);
    AddText(L"dbname", DBName);
    AddText(L"dbusname", DBUser);
    AddText(L"dbpass", DBUserPassword, true);
    AddText(L"rootname", DBAdminUser);
    AddText(L"rootpass", DBAdminPassword, true);
    AddText(L"dbhost", DBHost);
    AddPort(L"dbport", DBPort);
    AddText(L"salt", Salt);

    const auto whenDatabase = [this](const wchar_t *field, const wchar_t *message) {
        AddCheck([field, message](const PluginLib::CWizardValues &values) {
            return values.GetUseDatabase() && values.GetValue(field).empty() ? std::wstring(message) : std::wstring();
        });
    };
    whenDatabase(DBName, L"You must define database name");
    whenDatabase(DBHost, L"You must define database host");
    whenDatabase(DBUser, L"You must define user name");

    SetFailureTexts({L"Cannot create Tortel project because error", L":\n", L"Cannot create Tortel project"});
}

void CCakeProjectWizard::Init(SDK::IApplication *app, CCakeProjectCreator *creator)
{
    CFrameworkWizard::Init(app);
    SetCreatorObject(creator);
}

std::wstring CCakeProjectWizard::VersionOfLabel(const std::wstring &label)
{
    return label == kVersion4 ? L"4" : L"3";
}

std::wstring CCakeProjectWizard::GenerateSalt()
{
    return PluginLib::SecureRandomText(kSaltLength);
}

std::wstring CCakeProjectWizard::BuildPageXml(const std::wstring &projectName) const
{
    PluginLib::CWizardPageWriter writer;
    writer.SetPluginName(L"Tortel");
    writer.SetTitle(L"Tortel project", kTitleImage);

    writer.BeginPage(L"Version", L"Tortel version", L"Select version of Tortel");
    writer.BeginLine();
    writer.AddLabel(L"Tortel version:");
    writer.BeginLine();
    writer.AddRadioButton(L"cakever", kVersion4, true);
    writer.BeginLine();
    writer.AddRadioButton(L"cakever", L"Tortel 3.8", false);

    writer.BeginPage(L"Database", L"Database options", L"To set up your project database, enter the following information");
    writer.BeginLine();
    writer.AddCheckBox(L"usedb", L"Use Database", true);
    writer.AddField(L"Database name:", true, L"dbname", projectName,
                    L"The name of the MySQL database where your project data will be stored");
    writer.AddField(L"User name:", true, L"dbusname", L"", L"Used for connection with MySQL server");
    writer.AddField(L"User password:", false, L"dbpass", L"", L"Used for connection with MySQL server", true);
    writer.AddField(L"Root login:", false, L"rootname", L"", L"Used to create a MySQL user");
    writer.AddField(L"Root password:", false, L"rootpass", L"", L"Used to create a MySQL user", true);

    writer.BeginPage(L"Advanced", L"Advanced options", L"These options are necessary only for some sites");
    writer.AddField(L"Database host:", true, L"dbhost", L"localhost",
                    L"If your database is located on a different server, specify host name here");
    writer.AddField(L"Database port:", false, L"dbport", L"",
                    L"If database server runs on a non-standard port, specify its number");

    writer.BeginPage(L"Security", L"Security options", L"");
    writer.AddField(L"Security.salt:", false, L"salt", GenerateSalt(),
                    L"A random string used in security hashing methods. The salt value is also used as the encryption key");

    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

} // namespace Tortel
} // namespace TE
