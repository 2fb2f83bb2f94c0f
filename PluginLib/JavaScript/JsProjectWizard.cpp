/*
 * Builds the one-page dialog of a new framework project and ties project type, wizard and creator
 * together. BuildPage writes the controls, the constructor says under which field each answer is
 * stored, and the creator later reads those fields through GetToolFolder and IsGlobalInstall.
 * CJsProjectType owns the row that wizard and creator refer to, and its Init gives each of them
 * the pointer to the other.
 */
#include "JavaScript/JsProjectWizard.h"

#include "Framework/Creator/WizardPageWriter.h"
#include "TaskExecutor.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace TE {
namespace PluginLib {

namespace {

const wchar_t kLocal[] = L"local";
const wchar_t kGlobal[] = L"global";

SProjectTypeTexts TextsOf(const SJsProjectRow &row)
{
    SProjectTypeTexts texts;
    texts.name = row.typeName;
    texts.description = row.description;
    texts.imageResource = row.picture;
    texts.iconKey = row.iconKey;
    return texts;
}

} // namespace

const wchar_t CJsProjectWizard::ToolFolder[] = L"ToolFolder";
const wchar_t CJsProjectWizard::Install[] = L"Install";

CJsProjectWizard::CJsProjectWizard(const SJsProjectRow &row)
    : m_row(row)
{
    // The control names given here must match those BuildPage writes ("loaddir", "global"), or the
    // user's answer is not stored.
    AddText(L"loaddir", ToolFolder);
    if (!m_row.globalCaption.empty()) {
        // The caption of the chosen radio button: only the global one holds "global".
        AddConverted(L"global", Install, [](const std::wstring &caption) {
            // The search is case-sensitive: "Install globally" gives global, "Install Globally"
            // gives local. A row's globalCaption therefore needs "global" in lower case, and the
            // caption of the local button must not hold it.
            return caption.find(kGlobal) != std::wstring::npos ? std::wstring(kGlobal)
                                                               : std::wstring(kLocal);
        });
    }
}

void CJsProjectWizard::Init(SDK::IApplication *app, CJsProjectCreator *creator)
{
    CFrameworkWizard::Init(app);
    SetCreatorObject(creator);
    SetFailureTexts(SWizardFailureTexts::ForProject(m_row.framework));
    // The page needs no frameworks list: nothing is asked of the download server.
    SetReadsFrameworksList(false);
}

bool CJsProjectWizard::IsGlobalInstall() const
{
    // A missing value counts as global too; the creator asks only when its row names a package to
    // install.
    return GetValue(Install) != kLocal;
}

std::wstring CJsProjectWizard::DefaultToolFolder()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return L"/usr/bin/";
    // A node found as "/opt/node/bin/node" gives "/opt/node/bin/". A symbolic link is not
    // resolved, so the folder is the one on PATH that holds the link.
    return (QFileInfo(node).absolutePath() + QLatin1Char('/')).toStdWString();
}

std::wstring CJsProjectWizard::BuildPage() const
{
    const std::wstring folder = DefaultToolFolder();
    // Looks in the proposed folder while the page is built; a folder the user types later does not
    // change the label.
    const bool present = QFileInfo::exists(QString::fromStdWString(folder + m_row.testedEntry));
    CWizardPageWriter writer;
    writer.SetPluginName(m_row.framework);
    writer.SetTitle(m_row.framework + L" project", m_row.headerImage);
    writer.BeginNamedPage(m_row.pageName, L"Install", m_row.pageDescription);
    writer.BeginLine();
    writer.AddLabel(L"You should have Node.js and " + m_row.toolName + L" installed on yout PC.",
                    true);
    writer.BeginLine();
    writer.AddLabel(m_row.toolName + (present ? L" path:" : L" not found."));
    writer.BeginLine();
    writer.AddEdit(L"loaddir", folder);
    writer.AddControl({{L"type", L"browse"}, {L"value", L"Browse"}});
    if (m_row.globalCaption.empty()) {
        writer.BeginLine();
    } else {
        writer.BeginLine();
        writer.AddRadioButton(L"global", L"Install for project only", true);
        writer.BeginLine();
        writer.AddControl(
            {{L"type", L"radiobutton"}, {L"name", L"global"}, {L"value", m_row.globalCaption}});
    }
    return writer.GetWizardDocument();
}

std::wstring CJsProjectWizard::BuildPages(const std::wstring &)
{
    return BuildPage();
}

// The base class comes first and copies its texts out of row; only then is row moved into m_row. A
// move in the base's initialiser would leave m_row empty.
CJsProjectType::CJsProjectType(SJsProjectRow row)
    : CFrameworkProjectType(TextsOf(row))
    , m_row(std::move(row))
{}

CJsProjectType::~CJsProjectType() = default;

// Wizard() and Creator() are virtual and return members of the derived class, so this wiring
// cannot be done in the constructor.
void CJsProjectType::Init(SDK::IApplication *app, CTaskExecutor *runner)
{
    CFrameworkProjectType::Init(app, &Wizard());
    Wizard().Init(app, &Creator());
    Creator().Init(app, &Wizard(), runner);
}

} // namespace PluginLib
} // namespace TE
