/*
 * Ties the controls of the wizard's pages to the values the creator asks for. The constructor
 * registers the control names and the required fields, BuildPageXml writes pages with controls of
 * those names, and Init names the creator to run. The names "usedb" and "module" stand in both
 * places and must stay the same in both.
 */
#include "MorwenProjectWizard.h"

#include "MorwenProjectCreator.h"

#include "Framework/Creator/WizardPageWriter.h"

namespace TE {
namespace Morwen {

namespace {

const wchar_t kTitleImage[] = L"Plugins/MorwenData/morwen_head.png";
const wchar_t kDefaultHost[] = L"127.0.0.1";

} // namespace

const wchar_t CMorwenProjectWizard::Modules[] = L"Modules";

// Built at the first call and shared from then on, so the returned reference stays good.
const std::vector<std::wstring> &CMorwenProjectWizard::KnownModules()
{
    static const std::vector<std::wstring> modules{
        L"Cashier", L"Envoy", L"Horizon", L"Passport", L"Scout", L"Socialite"};
    return modules;
}

CMorwenProjectWizard::CMorwenProjectWizard()
{
    AddPresent(L"usedb", UseDatabase);
    AddDatabaseRows();
    AddList(L"module", Modules);

    AddRequiredWithDatabase(DBName, L"You must define database name");
    AddRequiredWithDatabase(DBHost, L"You must define database host");
    AddRequiredWithDatabase(DBUser, L"You must define user name");

    SetFailureTexts(PluginLib::SWizardFailureTexts::ForProject(L"Morwen"));
}

void CMorwenProjectWizard::Init(SDK::IApplication *app, CMorwenProjectCreator *creator)
{
    CFrameworkWizard::Init(app);
    SetCreatorObject(creator);
}

std::wstring CMorwenProjectWizard::BuildPageXml(const std::wstring &projectName) const
{
    PluginLib::CWizardPageWriter writer;
    writer.SetPluginName(L"Morwen");
    writer.SetTitle(L"Morwen project", kTitleImage);

    writer.BeginPage(L"Database",
                     L"Database options",
                     L"To set up your project database, enter the following information");
    writer.BeginLine();
    writer.AddCheckBox(L"usedb", L"Use Database", true);
    writer.AddDatabaseLoginFields(projectName, L"project");

    writer.BeginPage(
        L"Advanced", L"Advanced options", L"These options are necessary only for some project");
    writer.AddDatabaseServerFields(kDefaultHost);

    writer.BeginPage(L"Modules", L"Morwen modules", L"Check Morwen modules", true);
    // The boxes share one control name, so the ticked ones come back as one list under Modules:
    // ticking Envoy and Scout gives those two names.
    for (const std::wstring &module : KnownModules()) {
        writer.BeginLine();
        writer.AddCheckBox(L"module", module, false);
    }

    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

} // namespace Morwen
} // namespace TE
