/*
 * Declares the wizard's fields and checks in the constructor and writes its pages as XML. A
 * control's name in BuildWizardXml, such as "ubover" or "secret", is the key under which the
 * constructor registers the field, so the two must be changed together. The creator later reads
 * the converted values from here.
 */
#include "UboProjectWizard.h"

#include "UboProjectCreator.h"

#include "Framework/Creator/WizardPageWriter.h"


namespace TE {
namespace Ubo {

namespace {

const wchar_t kTitleImage[] = L"Plugins/UboData/ubo_head.jpg";
constexpr int kKeyLength = 16;

bool Contains(const std::wstring &text, const wchar_t *part)
{
    return text.find(part) != std::wstring::npos;
}

} // namespace

const wchar_t CUboProjectWizard::SecretKey[] = L"secret";

CUboProjectWizard::CUboProjectWizard()
{
    AddConverted(L"ubover", Version, &CUboProjectWizard::EditionOfLabel);
    AddText(L"secret", SecretKey);
    AddPresent(L"usedb", UseDatabase);
    AddDatabaseRows();

    // Edition "1" passes with an empty key, because only the Ubo 2 editions have it written to
    // their configuration.
    AddCheck([](const PluginLib::CWizardValues &values) {
        return IsUbo2(values.GetVersion()) && values.GetValue(SecretKey).empty() ? L"Secret key is empty" : std::wstring();
    });
    AddRequiredWithDatabase(DBName, L"You must define database name");
    AddRequiredWithDatabase(DBHost, L"You must define database host");
    AddRequiredWithDatabase(DBUser, L"You must define user name");

    SetFailureTexts({L"Cannot create Ubo project because error", L" :\n", L"Cannot create Ubo project"});
}

void CUboProjectWizard::Init(SDK::IApplication *app, CUboProjectCreator *creator)
{
    CFrameworkWizard::Init(app);
    SetCreatorObject(creator);
}

// Works on the radio button texts that BuildWizardXml writes, so rewording them can change the
// edition. "Ubo 2.0 with advanced application template" gives "2a", while "Ubo 1.1.18" matches
// neither phrase and gives "1".
std::wstring CUboProjectWizard::EditionOfLabel(const std::wstring &label)
{
    if (Contains(label, L"with basic"))
        return L"2b";
    if (Contains(label, L"with advanced"))
        return L"2a";
    return L"1";
}

std::wstring CUboProjectWizard::GenerateKey()
{
    return PluginLib::SecureRandomText(kKeyLength);
}

std::wstring CUboProjectWizard::BuildPages(const std::wstring &projectName)
{
    return BuildWizardXml(projectName, GetFrameworksListText());
}

std::wstring CUboProjectWizard::BuildWizardXml(const std::wstring &projectName, const std::wstring &list) const
{
    // Both Ubo 2 buttons show the version of the "ubo2b" entry. Without a list the label reads
    // "Ubo undefined with ...", which EditionOfLabel still recognises, as it ignores the version.
    const std::wstring version = list.empty() ? L"undefined" : PluginLib::QueryStringValue(list, L"/root/ubo2b/@ver");

    PluginLib::CWizardPageWriter writer;
    writer.SetTitle(L"Ubo project", kTitleImage);

    writer.BeginPage(L"Version", L"Ubo version", L"Select version of Ubo");
    writer.BeginLine();
    writer.AddLabel(L"Ubo version:");
    writer.BeginLine();
    writer.AddRadioButton(L"ubover", L"Ubo " + version + L" with basic application template", true);
    writer.BeginLine();
    writer.AddRadioButton(L"ubover", L"Ubo " + version + L" with advanced application template", false);
    writer.BeginLine();
    // A new key is drawn each time the pages are built, so projects do not start with a shared
    // one.
    writer.AddEdit(L"secret", GenerateKey());
    writer.AddLabel(L"Secret key is required in Ubo 2.x by cookie validation", true, false, true);
    writer.BeginLine();
    writer.AddRadioButton(L"ubover", L"Ubo 1.1.18", false);

    writer.BeginPage(L"Database", L"Database options", L"To set up your Ubo database, enter the following information");
    writer.BeginLine();
    writer.AddCheckBox(L"usedb", L"Use Database", true);
    writer.AddDatabaseLoginFields(projectName, L"project");

    writer.BeginPage(L"Advanced", L"Advanced options", L"These options are necessary only for some sites");
    writer.AddDatabaseServerFields();

    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

} // namespace Ubo
} // namespace TE
