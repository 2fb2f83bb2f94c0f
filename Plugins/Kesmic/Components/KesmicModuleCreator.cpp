/*
 * Creates the skeleton of a module from a wizard. Run shows the pages built by BuildWizardXml and
 * passes itself as the receiver of the result; OnFinish reads the answers into the members, checks
 * them and calls CreateModule. That writes the entry script, the optional helper and template, and
 * the manifest, and then adds the folder to the project. The text builders read only the members,
 * so the answers have to be in place before them. The file operations share m_files, which gathers
 * their failures for one check at the end.
 */
#include "KesmicModuleCreator.h"

#include "KesmicComponentWizard.h"

#include "Framework/Creator/WizardPageWriter.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Lib/XML/XMLParser.h"
#include "Lib/ZipArchive.h"
#include "PluginLib/Framework/FrameworkWizard.h"

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Kesmic {

// Months count from 1, the array from 0: 3 gives names[2], "March". Anything outside 1 to 12, such
// as the 0 of an invalid date, gives an empty text.
std::wstring MonthName(int month)
{
    static const wchar_t *const names[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                           L"July",    L"August",   L"September", L"October", L"November", L"December"};
    return month >= 1 && month <= 12 ? names[month - 1] : std::wstring();
}

// With no open project the directory field starts out empty, and OnFinish refuses it unless the
// user fills it in.
std::wstring CKesmicModuleCreator::DefaultFolder() const
{
    Portfolio::IPortfolio *project = OpenProject(m_pApp);
    return project ? project->GetProjectFolder() + L"/modules" : std::wstring();
}

void CKesmicModuleCreator::Run()
{
    const std::wstring xml = BuildWizardXml(DefaultFolder());
    if (SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        frame->RunHTMLWizard(xml, this);
}

std::wstring CKesmicModuleCreator::BuildWizardXml(const std::wstring &folder) const
{
    PluginLib::CWizardPageWriter writer;
    BeginNamePage(writer,
                  {L"New Kesmic module", L"Module name", L"Enter name and location for new module", L"Module name:",
                   L"modulename", L"Name for you module", L"Modules directory:", L"Directory for user modules"},
                  folder);
    writer.BeginLine();
    // The field names here and the ones ReadValues compares against must stay the same; a renamed
    // box would fall through to info.Take.
    writer.AddCheckBox(L"needhelper", L"Create helper.php", true);
    writer.BeginLine();
    writer.AddCheckBox(L"needtmpl", L"Create template file", true);
    BuildInfoPage(writer);
    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + writer.GetWizardXml();
}

void CKesmicModuleCreator::BuildInfoPage(PluginLib::CWizardPageWriter &writer)
{
    // The qualifier is needed: inside the class the plain name finds this one-argument member,
    // which hides the namespace function.
    Kesmic::BuildInfoPage(writer, L"Module info", L"Enter information about module");
}

void CKesmicModuleCreator::ReadValues(const std::wstring &pageXml)
{
    needhelper = false;
    needtmpl = false;
    // A page's content can be several sibling elements, while an XML document needs a single root,
    // hence the wrapper.
    PluginLib::ReadWizardResult(L"<root>" + pageXml + L"</root>",
                                [this](const std::wstring &name, const std::wstring &value) {
                                    // For the two check boxes the presence of the name is what
                                    // counts; the value is not looked at. Names not known here
                                    // belong to the info page.
                                    if (name == L"modulename")
                                        modulename = value;
                                    else if (name == L"loaddir")
                                        loaddir = value;
                                    else if (name == L"needhelper")
                                        needhelper = true;
                                    else if (name == L"needtmpl")
                                        needtmpl = true;
                                    else
                                        info.Take(name, value);
                                });
}

std::wstring CKesmicModuleCreator::OnFinish(std::wstring resultXml)
{
    XML::CXmlQueryFile result;
    result.Open(resultXml, false);
    std::vector<std::wstring> pages;
    result.GetValues(pages, L"/root/page", false);
    for (const std::wstring &page : pages)
        ReadValues(page);

    // Name and directory are both checked before returning, so the user sees the complaints about
    // both at once. A non-empty return is the error text; an empty one means the module was
    // created.
    std::wstring errors;
    int bad = 0;
    if (modulename.empty())
        errors += L"You must define module name\n";
    else if (!IsExtensionName(modulename, &bad))
        for (int i = 0; i < bad; ++i)
            errors += L"Incorrect module name\n";
    if (loaddir.empty())
        errors += L"You must define modules directory\n";
    if (!errors.empty())
        return errors;
    if (!CreateModule())
        return L"Cannot create module because error:\n" + GetErrorText() + L"\n";
    return std::wstring();
}

// Folder, file and manifest names use this form, while the helper class keeps the name as typed:
// "MyMenu" gives mod_mymenu but modMyMenuHelper.
std::wstring CKesmicModuleCreator::LowerName() const
{
    return QString::fromStdWString(modulename).toLower().toStdWString();
}

std::wstring CKesmicModuleCreator::ModuleFolder() const
{
    return loaddir + L"/mod_" + LowerName();
}

bool CKesmicModuleCreator::CreateModule()
{
    // Forgets the outcome of an earlier attempt, which would otherwise make the check at the end
    // fail again.
    m_files.Reset();
    const std::wstring folder = ModuleFolder();
    // An existing folder is accepted as it is; only a missing one is created, with its parents.
    if (!QFileInfo(QString::fromStdWString(folder)).isDir() && !Base::MakePath(folder)) {
        m_files.Fail(L"Invalid path");
        return false;
    }
    WriteEntryFile(folder);
    if (needhelper)
        WriteHelper(folder);
    if (needtmpl)
        WriteTemplate(folder);
    m_files.MakeFolder(folder);
    WriteManifest(folder);
    // The paths the writers return are ignored, so this is the one place where a failed write
    // stops the work. It comes before the project is touched: a half-written module is not added,
    // though files already written stay on disk.
    if (m_files.Failed())
        return false;
    m_files.AddAndOpen(m_pApp, {folder});
    return true;
}

std::wstring CKesmicModuleCreator::Written(const std::wstring &path, const std::wstring &text)
{
    return m_files.WriteFile(path, text) ? path : std::wstring();
}

std::wstring CKesmicModuleCreator::WriteEntryFile(const std::wstring &folder)
{
    return Written(folder + L"/mod_" + LowerName() + L".php", EntryText());
}

std::wstring CKesmicModuleCreator::WriteHelper(const std::wstring &folder)
{
    return Written(folder + L"/helper.php", HelperText());
}

std::wstring CKesmicModuleCreator::WriteTemplate(const std::wstring &folder)
{
    // The subfolder must exist before the file in it can be written.
    if (!m_files.MakeFolder(folder + L"/tmpl"))
        return std::wstring();
    return Written(folder + L"/tmpl/default.php", TemplateText());
}

std::wstring CKesmicModuleCreator::WriteManifest(const std::wstring &folder)
{
    return Written(folder + L"/mod_" + LowerName() + L".xml", ManifestText());
}

std::wstring CKesmicModuleCreator::EntryText() const
{
    // The require line hangs on the same flag that makes CreateModule write helper.php, so the
    // script does not ask for a file that was left out.
    return L"<?php\n" + MakeHeader() + (needhelper ? L"require_once(dirname(__FILE__).DS.'helper.php');\n" : L"")
           + L"\nrequire(JModuleHelper::getLayoutPath('mod_" + LowerName() + L"'));\n";
}

std::wstring CKesmicModuleCreator::HelperText() const
{
    // The name goes into PHP source as part of an identifier, so this counts on OnFinish having
    // checked it with IsExtensionName.
    return L"<?php\n" + MakeHeader() + L"class mod" + modulename + L"Helper\n{\n\n}";
}

std::wstring CKesmicModuleCreator::TemplateText() const
{
    return L"<?php\n" + MakeHeader();
}

std::wstring CKesmicModuleCreator::ManifestText() const
{
    // Only the first three characters decide: "1.5" and "1.5.26" take the install form, while
    // "2.5" or an empty version takes the extension form. The opening tag, the template entries
    // and the closing tag all have to follow this one flag.
    const bool v15 = info.jver.compare(0, 3, L"1.5") == 0;
    const std::wstring jver = XmlText(info.jver);
    // A clock that has been set replaces the system date, which makes the generated text
    // reproducible.
    const QDate today = m_clock ? m_clock() : QDate::currentDate();
    const std::wstring m = XmlText(LowerName());
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    text += v15 ? L"<install type=\"module\" version=\"" + jver + L"\">\n"
                : L"<extension type=\"module\" version=\"" + jver + L"\" client=\"site\" method=\"upgrade\">\n";
    text += info.ManifestDescription(modulename, MonthName(today.month()) + L" " + std::to_wstring(today.year()));
    text += L"\t<files>\n"
            L"\t\t<filename module=\"mod_" + m + L"\">mod_" + m + L".php</filename>\n"
            L"\t\t<filename>index.html</filename>\n";
    if (needhelper)
        text += L"\t\t<filename>helper.php</filename>\n";
    // The install form lists the template files one by one, the extension form names the folder as
    // a whole. A further file written into tmpl would need its own line in the first form only.
    if (needtmpl)
        text += v15 ? L"\t\t<filename>tmpl/index.html</filename>\n\t\t<filename>tmpl/default.php</filename>\n"
                    : L"\t\t<folder>tmpl</folder>\n";
    text += L"\t</files>\n";
    return text + (v15 ? L"</install>" : L"</extension>");
}

} // namespace Kesmic
} // namespace TE
