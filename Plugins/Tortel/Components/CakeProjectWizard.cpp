/*
 * Defines the wizard's pages and how their answers are stored and checked. The constructor ties
 * control names to stored values and lists the required ones; BuildPageXml emits controls under
 * the same names, and the creator later reads the values through the getters. A control name must
 * match in both places, or its answer is not picked up.
 */
#include "CakeProjectWizard.h"

#include "CakeProjectCreator.h"

#include "Framework/Creator/WizardPageWriter.h"

namespace TE {
namespace Tortel {

namespace {

const wchar_t kTitleImage[] = L"Plugins/TortelData/tortel_head.gif";
// Used both as the radio button's label and as the text VersionOfLabel compares, so the two stay
// equal.
const wchar_t kVersion4[] = L"Tortel 4.x";
constexpr int kSaltLength = 64;

} // namespace

const wchar_t CCakeProjectWizard::Salt[] = L"salt";

CCakeProjectWizard::CCakeProjectWizard()
{
    // The radio button delivers its label, which is converted before it is stored: "Tortel 4.x"
    // becomes "4".
    AddConverted(L"cakever", Version, &CCakeProjectWizard::VersionOfLabel);
    AddPresent(L"usedb", UseDatabase);
    AddDatabaseRows();
    AddText(L"salt", Salt);

    AddRequiredWithDatabase(DBName, L"You must define database name");
    AddRequiredWithDatabase(DBHost, L"You must define database host");
    AddRequiredWithDatabase(DBUser, L"You must define user name");

    SetFailureTexts({L"Cannot create Tortel project because error", L":\n", L"Cannot create Tortel project"});
}

void CCakeProjectWizard::Init(SDK::IApplication *app, CCakeProjectCreator *creator)
{
    CFrameworkWizard::Init(app);
    SetCreatorObject(creator);
}

std::wstring CCakeProjectWizard::VersionOfLabel(const std::wstring &label)
{
    // The creator's PackageOf compares with this same "3", so the two must change together.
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
    writer.AddDatabaseLoginFields(projectName, L"project");

    writer.BeginPage(L"Advanced", L"Advanced options", L"These options are necessary only for some sites");
    writer.AddDatabaseServerFields();

    writer.BeginPage(L"Security", L"Security options", L"");
    // The generated salt is only a default in the field; the text that comes back with the result
    // is what GetSalt returns and what goes into app.php.
    writer.AddField(L"Security.salt:", false, L"salt", GenerateSalt(),
                    L"A random string used in security hashing methods. The salt value is also used as the encryption key");

    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

} // namespace Tortel
} // namespace TE
