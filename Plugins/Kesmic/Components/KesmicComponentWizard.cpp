/*
 * Builds the two wizard pages as XML, shows them in the main frame's wizard dialog with this
 * object as the handler, and turns the result into values for a component generator. OnFinish
 * resets the check box flags, feeds the result controls through ReadValues, gathers input errors
 * and then runs one of two generators, chosen by the typed version. Init has to come before Run,
 * which shows no dialog without an application.
 */
#include "KesmicComponentWizard.h"

#include "Framework/Creator/WizardPageWriter.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "PluginLib/Framework/FrameworkWizard.h"

#include <QChar>
#include <QFileInfo>
#include <QString>

namespace TE {
namespace Kesmic {

namespace {

std::wstring ExistingOrEmpty(const std::wstring &folder)
{
    // isDir is also false for a plain file of that name, so the edit is then left blank.
    return QFileInfo(QString::fromStdWString(folder)).isDir() ? folder : std::wstring();
}

} // namespace

// Counts the bad characters instead of stopping at the first, because the caller may ask for the
// number: "my-comp.x" gives 2. An empty name passes with 0, so OnFinish tests for emptiness
// separately.
bool IsExtensionName(const std::wstring &name, int *bad)
{
    int count = 0;
    for (wchar_t c : name) {
        // Where wchar_t has 16 bits, a letter outside the basic plane arrives as two surrogates,
        // and each of them counts as bad.
        const uint code = static_cast<uint>(c);
        if (c != L'_' && !QChar::isLetterOrNumber(code))
            ++count;
    }
    if (bad)
        *bad = count;
    return count == 0;
}

void CKesmicComponentWizard::Init(SDK::IApplication *app)
{
    m_pApp = app;
    m_creator3.Init(app);
    m_creator.Init(app);
}

void CKesmicComponentWizard::DefaultFolders(std::wstring &userFolder, std::wstring &adminFolder) const
{
    // Cleared first so that both come back empty when no project is open.
    userFolder.clear();
    adminFolder.clear();
    if (Portfolio::IPortfolio *project = OpenProject(m_pApp)) {
        const std::wstring folder = project->GetProjectFolder();
        userFolder = ExistingOrEmpty(folder + L"/components");
        adminFolder = ExistingOrEmpty(folder + L"/administrator/components");
    }
}

void CKesmicComponentWizard::Run()
{
    std::wstring userFolder;
    std::wstring adminFolder;
    DefaultFolders(userFolder, adminFolder);
    const std::wstring xml = BuildWizardXml(userFolder, adminFolder);
    if (SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        frame->RunHTMLWizard(xml, this);
}

std::wstring CKesmicComponentWizard::BuildWizardXml(const std::wstring &userFolder, const std::wstring &adminFolder) const
{
    PluginLib::CWizardPageWriter writer;
    BeginNamePage(writer,
                  {L"New Kesmpic Component", L"Component name", L"Enter name and location for new component",
                   L"Component name:", L"name", L"Name for you component", L"Component directory:",
                   L"Directory for user component"},
                  userFolder);
    writer.BeginLine();
    writer.AddCheckBox(L"createadmin", L"Create component for admin", false);
    writer.BeginLine();
    writer.AddLabel(L"Admin component directory:");
    writer.BeginLine();
    writer.AddEdit(L"admindir", adminFolder);
    writer.AddLabel(L"Directory for admin components", false, false, true);
    writer.BeginLine();
    writer.AddCheckBox(L"needmodel", L"Create model", true);
    writer.BeginLine();
    writer.AddCheckBox(L"needadminmodel", L"Create model for admin", true);
    BuildInfoPage(writer);
    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

void CKesmicComponentWizard::BuildInfoPage(PluginLib::CWizardPageWriter &writer)
{
    // The namespace qualifier is needed: inside the class the plain name finds this member, which
    // hides the free function with three parameters.
    Kesmic::BuildInfoPage(writer, L"Component info", L"Enter information about Component");
}

void CKesmicComponentWizard::ReadValues(const std::wstring &name, const std::wstring &value)
{
    if (name == L"name") {
        m_values.name = value;
        // Only the first character changes, so "hello" becomes "Hello"; the emptiness test guards
        // the access to value[0].
        if (!value.empty())
            m_values.name[0] = static_cast<wchar_t>(QChar::toUpper(static_cast<uint>(value[0])));
    } else if (name == L"loaddir") {
        m_values.loaddir = value;
    } else if (name == L"admindir") {
        m_values.admindir = value;
    } else if (name == L"needmodel") {
        // The value is not looked at for the three check boxes: the control's presence in the
        // result sets the flag.
        m_values.needmodel = true;
    } else if (name == L"createadmin") {
        m_values.createadmin = true;
    } else if (name == L"needadminmodel") {
        m_values.needadminmodel = true;
    } else {
        m_values.info.Take(name, value);
    }
}

std::wstring CKesmicComponentWizard::OnFinish(std::wstring resultXml)
{
    // ReadValues can only switch these flags on, so without the reset a box ticked at an earlier
    // Finish would stay in force.
    m_values.createadmin = false;
    m_values.needmodel = false;
    m_values.needadminmodel = false;
    PluginLib::ReadWizardResult(resultXml, [this](const std::wstring &name, const std::wstring &value) {
        ReadValues(name, value);
    });

    std::wstring errors;
    if (m_values.name.empty())
        errors += L"You must define component name\n";
    else if (!IsExtensionName(m_values.name))
        errors += L"Incorrect component name\n";
    if (m_values.loaddir.empty())
        errors += L"You must define components directory\n";
    if (m_values.createadmin && m_values.admindir.empty())
        errors += L"You must define admin directory\n";
    if (!errors.empty())
        return errors;

    // "3.6.5" selects the version-3 generator, while "2.5" or an empty version selects the other
    // one. Comparing from position 0 is valid for an empty string too.
    m_bLastThree = m_values.info.jver.compare(0, 2, L"3.") == 0;
    CKesmicComponentCreator &generator = m_bLastThree ? m_creator3 : m_creator;
    const bool created = m_bLastThree ? generator.CreateComponent3(m_values) : generator.CreateComponent(m_values);
    // The error text has to come from the generator that ran, since each keeps its own.
    if (!created)
        return L"Cannot create module because error:\n" + generator.GetErrorText();
    return std::wstring();
}

} // namespace Kesmic
} // namespace TE
