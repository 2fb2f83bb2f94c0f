/*
 * Shows a two-page wizard and turns the typed values into the skeleton files of a new module.
 * ShowWizard first finds the project folder and the site version, because BuildWizardXml derives
 * the proposed folder and core version from them, and then gives the dialog this object as its
 * handler. When the dialog finishes, OnFinish copies the result XML into the members, checks them
 * and calls CreateModule, which writes the files and then adds them to the project. The text
 * functions read nothing but those members, so the values must be in place before they are called.
 */
#include "Plugins/Vantor/Components/VantorModuleCreator.h"

#include "Plugins/Vantor/Components/SiteVersion.h"
#include "Plugins/Vantor/Components/VantorProjectCreator.h"

#include "Framework/Creator/WizardPageWriter.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Lib/XML/XMLParser.h"
#include "PluginLib/ComponentQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>

namespace TE {
namespace Vantor {

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

const wchar_t kTitleImage[] = L"Plugins/VantorData/Wizard/head.gif";

// The words of a space-separated list; runs of spaces give no empty words.
std::vector<std::wstring> Words(const std::wstring &text)
{
    std::vector<std::wstring> words;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further space find gives npos, and min turns that into the text's end, so the
        // last word needs no special case. For "a  b" the rounds give the ranges 0-1 ("a"), 2-2
        // (empty, skipped) and 3-4 ("b"); then start is 5 and the loop ends.
        const size_t end = std::min(text.find(L' ', start), text.size());
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The inside of a YAML single-quoted string.
std::wstring YamlQuoted(const std::wstring &text)
{
    std::wstring quoted;
    for (wchar_t c : text) {
        quoted += c;
        // A single-quoted YAML string knows one escape, the doubled quote: it's becomes it''s.
        if (c == L'\'')
            quoted += L'\'';
    }
    return quoted;
}

// The string value of the query, without one line feed at each end. (GetValue would
// hand back "<" and "&" of the value as the entities the serialiser writes.)
std::wstring StringValue(XML::CXmlQueryFile &file, const std::wstring &query)
{
    // A query that finds nothing gives an empty string, just like an empty value. The second
    // emptiness test is needed because a value of a single line feed is already empty after the
    // first removal, and back() must not be called on it.
    std::vector<std::wstring> values;
    file.GetValues(values, query, true);
    std::wstring value = values.empty() ? std::wstring() : values.front();
    if (!value.empty() && value.front() == L'\n')
        value.erase(0, 1);
    if (!value.empty() && value.back() == L'\n')
        value.pop_back();
    return value;
}

// Null without an application, so callers test the answer before using it.
Portfolio::IPortfolio *Projects(SDK::IApplication *app)
{
    return app ? SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")->GetPortfolio() : nullptr;
}

} // namespace

std::wstring CapitaliseName(const std::wstring &text)
{
    if (text.empty())
        return text;
    // The whole text is lowered before the first character is raised, so "MY_shop" becomes
    // "My_shop" and not "MY_shop".
    QString name = Q(text).toLower();
    name.replace(0, 1, name.left(1).toUpper());
    return name.toStdWString();
}

CVantorModuleCreator::CVantorModuleCreator(SDK::IApplication *app)
    : m_pApp(app)
{}

bool CVantorModuleCreator::IsValidModuleName(const std::wstring &name)
{
    // The emptiness test has to come before name[0]. The plain ranges refuse letters outside
    // ASCII, and also slashes and dots, since the name becomes part of a path and the prefix of
    // PHP functions: "shop2" passes, while "2shop" and "Shop" fail here at their first character.
    if (name.empty() || name[0] < L'a' || name[0] > L'z')
        return false;
    return std::all_of(name.begin(), name.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
    });
}

// --- the wizard ------------------------------------------------------------------------

void CVantorModuleCreator::PrepareWizard()
{
    // Both values are reset first, so that a run without an open project does not go on with the
    // folder and version of the run before. The value -1 means unknown until BuildWizardXml
    // replaces it.
    m_nSiteVersion = -1;
    m_sProjectFolder.clear();
    Portfolio::IPortfolio *projects = Projects(m_pApp);
    if (!projects)
        return;
    std::wstring path = projects->GetProjectFilePath();
    // With one kind of separator a single rfind is enough to cut off the file name:
    // "C:\work\shop\shop.prj" leaves "C:/work/shop".
    std::replace(path.begin(), path.end(), L'\\', L'/');
    if (path.empty())
        return;
    const size_t slash = path.rfind(L'/');
    if (slash != std::wstring::npos)
        path.erase(slash);
    m_sProjectFolder = path;
    m_nSiteVersion = DetectSiteVersion(m_sProjectFolder);
}

std::wstring CVantorModuleCreator::BuildWizardXml()
{
    // OnControlChanged proposes a display name only while the member is empty; a name left from
    // the last run would suppress the proposal for the new module.
    m_sDisplayName.clear();
    // An unknown version is treated as 7, and the member keeps it: CreateModule falls back on it
    // when the core version field names no version.
    if (m_nSiteVersion == -1)
        m_nSiteVersion = 7;
    const bool eight = m_nSiteVersion == 8;
    // For a project in "/srv/shop", version 8 proposes "/srv/shop/modules" with core "8.x", and
    // version 7 proposes "/srv/shop/sites/all/modules" with core "7.x". Both are proposals the
    // user can change in the dialog.
    const std::wstring modulesFolder = m_sProjectFolder + (eight ? L"/modules" : L"/sites/all/modules");
    const std::wstring coreVersion = eight ? L"8.x" : L"7.x";

    PluginLib::CWizardPageWriter writer;
    writer.SetTitle(L"New Vantor module", kTitleImage);
    writer.BeginPage(L"General", L"Module name", L"Enter name and location for new module");
    writer.BeginLine();
    writer.AddLabel(L"Module name:", true);
    writer.BeginLine();
    writer.AddEdit(L"modulename", std::wstring());
    writer.AddLabel(L"Name for you module", false, false, true);
    writer.BeginLine();
    writer.AddLabel(L"Modules directory:", true);
    writer.BeginLine();
    writer.AddEdit(L"loaddir", modulesFolder);
    writer.AddBrowse(L"loaddir");
    writer.AddLabel(L"Directory for user modules", false, false, true);

    writer.BeginPage(L"Info", L"Module info", L"Enter information about module");
    // The name column is the key under which a value comes back: ReadPage compares the same
    // strings, and a name it does not know is dropped without an error, so both places have to
    // change together. The required flag goes to the label alone; which fields must be filled is
    // decided in OnFinish.
    const struct
    {
        const wchar_t *label;
        bool required;
        const wchar_t *name;
        std::wstring value;
        const wchar_t *hint;
    } rows[] = {
        {L"Diplay name:", true, L"infoname", std::wstring(), L"The displayed name of your module"},
        {L"Description:", true, L"infodescrip", std::wstring(), L"A short module description"},
        {L"Module version:", false, L"infoversion", std::wstring(), L"The version of your module"},
        {L"Core version:", false, L"infocore", coreVersion, L"Vantor core version"},
        {L"Dependencies:", false, L"infodepend", std::wstring(),
         L"A space separated list of other modules that your module requires"},
    };
    for (const auto &row : rows) {
        writer.BeginLine();
        writer.AddLabel(row.label, row.required);
        writer.BeginLine();
        writer.AddEdit(row.name, row.value);
        writer.AddLabel(row.hint, false, false, true);
    }
    return writer.GetWizardXml();
}

void CVantorModuleCreator::ShowWizard()
{
    PrepareWizard();
    const std::wstring xml = BuildWizardXml();
    // The dialog calls back into this object, so the creator has to live as long as the dialog
    // does. CCreateModuleCmd ensures this for its own lifetime by holding the creator as a member.
    if (SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        frame->RunHTMLWizard(xml, this);
}

void CVantorModuleCreator::OnControlChanged(std::wstring name, std::wstring value, SDK::IHTMLWizard *wizard)
{
    // A typed display name wins over the proposal. With no name yet, the module name "shop"
    // proposes "Shop"; changing it to "cart" later leaves "Shop" in place, as the member is no
    // longer empty. Emptying the display name field lets the next change of the module name
    // propose again.
    if (name == L"infoname") {
        m_sDisplayName = value;
    } else if (name == L"modulename" && !value.empty() && m_sDisplayName.empty()) {
        m_sDisplayName = CapitaliseName(value);
        if (wizard)
            wizard->SetInfoText(L"infoname", m_sDisplayName);
    }
}

void CVantorModuleCreator::ReadPage(const std::wstring &pageXml)
{
    XML::CXmlQueryFile page;
    page.Open(pageXml, false);
    std::vector<std::wstring> controls;
    page.GetValues(controls, L"/page/control", false);
    // Every control arrives as a piece of XML of its own and is opened as a separate document,
    // which is why the queries below start at "/control". A member whose control is not on this
    // page keeps its value, so reading the pages one after another adds up to the full set.
    for (const std::wstring &controlXml : controls) {
        XML::CXmlQueryFile control;
        control.Open(controlXml, false);
        const std::wstring name = StringValue(control, L"/control/@name");
        const std::wstring value = StringValue(control, L"/control/@value");
        if (name == L"modulename")
            m_sModuleName = value;
        else if (name == L"loaddir")
            m_sModulesFolder = value;
        else if (name == L"infoname")
            m_sDisplayName = value;
        else if (name == L"infodescrip")
            m_sDescription = value;
        else if (name == L"infodepend")
            m_sDependencies = value;
        else if (name == L"infoversion")
            m_sModuleVersion = value;
        else if (name == L"infocore")
            m_sCoreVersion = value;
    }
}

std::wstring CVantorModuleCreator::OnFinish(std::wstring resultXml)
{
    XML::CXmlQueryFile result;
    result.Open(resultXml, false);
    std::vector<std::wstring> pages;
    result.GetValues(pages, L"/root/page", false);
    for (const std::wstring &page : pages)
        ReadPage(page);

    // The checks collect their messages instead of stopping at the first, so the user sees all the
    // missing fields at once. They run after all pages are read, because the required fields are
    // spread over both.
    std::wstring errors;
    if (m_sModuleName.empty())
        errors += L"You must define module name\n";
    if (m_sModulesFolder.empty())
        errors += L"You must define modules directory\n";
    if (m_sDisplayName.empty())
        errors += L"You must define display name for .info file\n";
    if (m_sDescription.empty())
        errors += L"You must define module description for .info file\n";
    // This looks at the version the wizard started with; CreateModule takes the version from the
    // core field only later. For version 5 the core may stay empty, and InfoText and InfoYmlText
    // then leave its line out.
    if (m_nSiteVersion != 5 && m_sCoreVersion.empty())
        errors += L"You must define module core for .info file\n";
    if (!errors.empty())
        return errors;
    if (!CreateModule())
        return L"Cannot create module because error:\n" + m_sErrorText + L"\n";
    return std::wstring();
}

// --- the module ------------------------------------------------------------------------

bool CVantorModuleCreator::CreateModule()
{
    m_sErrorText.clear();
    // The name goes into the folder, the file names and the function names.
    if (!IsValidModuleName(m_sModuleName)) {
        m_sErrorText = L"Invalid module name";
        return false;
    }
    // The typed core version overrules the detected one and so decides which set of files is
    // written: "8.x" gives 8. An empty text, or one that does not begin with a digit from 1 to 9,
    // leaves the version as it was.
    if (!m_sCoreVersion.empty() && m_sCoreVersion[0] > L'0' && m_sCoreVersion[0] <= L'9')
        m_nSiteVersion = m_sCoreVersion[0] - L'0';
    const bool seven = m_nSiteVersion == 7;

    // Nothing of the module is written over: a file of the set already there refuses
    // the whole module.
    const std::vector<std::wstring> extensions = seven
        ? std::vector<std::wstring>{L".info", L".module", L".install", L".test"}
        : std::vector<std::wstring>{L".info.yml", L".module", L".install"};
    for (const std::wstring &extension : extensions) {
        const std::wstring path = FilePath(extension);
        // exists() follows links and answers false for a link whose target is gone, so links are
        // asked for separately. The extension list above must name the same files as the writers
        // called below, or a file could be written without this check.
        if (QFileInfo::exists(Q(path)) || QFileInfo(Q(path)).isSymLink()) {
            m_sErrorText = L"File already exists: " + path;
            return false;
        }
    }

    const std::wstring folder = m_sModulesFolder + L"/" + m_sModuleName;
    // Remembered before the folder is made, because a failed run may remove only a folder it made
    // itself.
    const bool madeFolder = !QFileInfo(Q(folder)).isDir();
    if (madeFolder && !MakePath(folder)) {
        m_sErrorText = L"Invalid path";
        return false;
    }

    std::vector<std::wstring> written;
    // Each writer answers its path, or an empty one when the file could not be written.
    const auto write = [&written](const std::wstring &path) {
        if (path.empty())
            return false;
        written.push_back(path);
        return true;
    };
    // The && chain stops at the first writer that fails, so the list holds exactly the files that
    // were reported as written. By then WriteFile has already set the error text.
    const bool ok = seven ? write(WriteInfoFile()) && write(WriteModuleFile()) && write(WriteInstallFile())
                                && write(WriteTestFile())
                          : write(WriteInfoYmlFile()) && write(WriteModuleFile()) && write(WriteInstallFile());
    if (!ok) {
        // No half module: what this run wrote goes again.
        for (const std::wstring &path : written)
            QFile::remove(Q(path));
        // rmdir removes an empty folder only, so anything else that has come into it keeps it in
        // place.
        if (madeFolder)
            QDir().rmdir(Q(folder));
        return false;
    }

    // The project and the editor are touched only after the last file is written; a failed run
    // leaves both as they were.
    if (Portfolio::IPortfolio *projects = Projects(m_pApp))
        projects->InsertPath(folder);
    if (SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr) {
        for (const std::wstring &path : written)
            documents->OpenFile(path, nullptr);
    }
    return true;
}

std::wstring CVantorModuleCreator::FilePath(const std::wstring &extension) const
{
    return m_sModulesFolder + L"/" + m_sModuleName + L"/" + m_sModuleName + extension;
}

std::wstring CVantorModuleCreator::WriteFile(const std::wstring &extension, const std::wstring &text)
{
    const std::wstring path = FilePath(extension);
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    // A missing document manager counts as a failed write. The empty answer is the sign of failure
    // on which CreateModule's lambda relies, and the error text carries the path for the user.
    if (!documents || !documents->WriteDocumentFile(path, text)) {
        m_sErrorText = L"Cannot write file: " + path;
        return std::wstring();
    }
    return path;
}

std::wstring CVantorModuleCreator::FormatInfoDependencies() const
{
    std::wstring text;
    // Each word gets a line of its own: "views token" gives "dependencies[] = views" and
    // "dependencies[] = token".
    for (const std::wstring &word : Words(m_sDependencies))
        text += L"dependencies[] = " + word + L"\n";
    return text;
}

std::wstring CVantorModuleCreator::FormatYmlDependencies() const
{
    // Without this return a module with no dependencies would get a "dependencies:" key with
    // nothing below it.
    if (m_sDependencies.empty())
        return std::wstring();
    std::wstring text = L"dependencies: \n";
    for (const std::wstring &word : Words(m_sDependencies))
        text += L"  - " + word + L"\n";
    return text;
}

std::wstring CVantorModuleCreator::InfoText() const
{
    std::wstring text = L"name = " + m_sDisplayName + L"\ndescription = " + m_sDescription + L"\n";
    text += FormatInfoDependencies();
    if (!m_sModuleVersion.empty())
        text += L"version = " + m_sModuleVersion + L"\n";
    if (!m_sCoreVersion.empty())
        text += L"core = " + m_sCoreVersion + L"\n";
    // The name has to agree with the file WriteTestFile makes, which FilePath also builds from the
    // module name.
    return text + L"files[] = " + m_sModuleName + L".test\n";
}

std::wstring CVantorModuleCreator::InfoYmlText() const
{
    // A plain name holding ":" or "#" would end the value or start a comment.
    const bool quoteName = m_sDisplayName.find_first_of(L":#") != std::wstring::npos;
    const std::wstring name = quoteName ? L"'" + YamlQuoted(m_sDisplayName) + L"'" : m_sDisplayName;
    // The description is quoted in every case, so it needs no test for special characters as the
    // name does. A display name such as "Shop: Bob's" comes out as 'Shop: Bob''s'.
    std::wstring text = L"name: " + name + L"\ntype: module\ndescription: '" + YamlQuoted(m_sDescription) + L"'\n";
    text += FormatYmlDependencies();
    if (!m_sModuleVersion.empty())
        text += L"version: '" + YamlQuoted(m_sModuleVersion) + L"'\n";
    if (!m_sCoreVersion.empty())
        text += L"core: '" + YamlQuoted(m_sCoreVersion) + L"'\n";
    return text;
}

std::wstring CVantorModuleCreator::ModuleText() const
{
    // The first piece ends after the module's prefix and the second begins with the closing
    // bracket, so the hook name and its parameters fit between them: with "shop" and "help($path,
    // $arg" the result is "function shop_help($path, $arg){", followed by an empty body.
    // InstallText's hooks take no parameters, so its second piece holds both brackets.
    const std::wstring f = L"function " + m_sModuleName + L"_";
    const std::wstring b = L"){\n\t\n}\n\n";
    if (m_nSiteVersion == 5)
        return L"<?php\n\n" + f + L"help($section" + b + f + L"perm(" + b + f + L"menu($may_cache" + b;
    return L"<?php\n\n" + f + L"help($path, $arg" + b + f + L"perm(" + b + f + L"menu(" + b;
}

std::wstring CVantorModuleCreator::InstallText() const
{
    const std::wstring f = L"function " + m_sModuleName + L"_";
    const std::wstring e = L"(){\n\t\n}\n\n";
    return L"<?php\n\n" + f + L"install" + e + f + L"uninstall" + e;
}

std::wstring CVantorModuleCreator::TestText() const
{
    // Only the first letter of the class name is raised and underscores stay: "my_shop" gives
    // "My_shopTestCase".
    return L"<?php\n\n/**\n* @file\n* Tests file for the " + m_sModuleName + L" module.\n*/\nclass "
           + CapitaliseName(m_sModuleName) + L"TestCase extends VantorWebTestCase {\n\t\n}";
}

std::wstring CVantorModuleCreator::WriteInfoFile()
{
    return WriteFile(L".info", InfoText());
}

std::wstring CVantorModuleCreator::WriteInfoYmlFile()
{
    return WriteFile(L".info.yml", InfoYmlText());
}

std::wstring CVantorModuleCreator::WriteModuleFile()
{
    return WriteFile(L".module", ModuleText());
}

std::wstring CVantorModuleCreator::WriteInstallFile()
{
    return WriteFile(L".install", InstallText());
}

std::wstring CVantorModuleCreator::WriteTestFile()
{
    // The empty path would look like a failed write to CreateModule, which therefore calls this
    // for version 7 only.
    if (m_nSiteVersion != 7)
        return std::wstring();
    return WriteFile(L".test", TestText());
}

// --- the command -----------------------------------------------------------------------

CCreateModuleCmd::CCreateModuleCmd(SDK::IApplication *app)
    : CEmptyCmd(L"Create Module")
    , m_creator(app)
    , m_pApp(app)
{}

void CCreateModuleCmd::Execute(int)
{
    m_creator.ShowWizard();
}

} // namespace Vantor
} // namespace TE
