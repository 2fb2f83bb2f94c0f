/*
 * Carries out the project commands: opening, creating and closing projects, and passing tree
 * actions on to the browser control. Many Execute methods are a single call into the model or the
 * browser; the longer ones first gather input from a dialog, the current tree node or stored
 * settings, and return early when something is missing. The helpers in the unnamed namespace look
 * up the application's services on each call and tolerate their absence. The two open commands
 * share the "OpenProject" settings key: "LastDir" is written by one and read by both, while
 * "LastOpenFolder" belongs to the folder command.
 */
#include "Portfolio/ProjectCommands.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IExplorer.h"
#include "Interface/IFinderController.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/Choosers.h"
#include "Lib/MessageBox.h"
#include "Portfolio/FileManager.h"
#include "Portfolio/NewProjectDlg.h"
#include "Portfolio/Portfolio.h"
#include "Portfolio/ProjectBrowserCtrl.h"
#include "Portfolio/ProjectDialogs.h"
#include "Portfolio/ProjectPropertiesDialog.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace TE {
namespace Portfolio {

namespace {

// Both open commands keep their last folders under this key, so changing it loses the folders
// users have already stored.
const wchar_t kOpenProjectKey[] = L"OpenProject";

QString Q(const std::wstring &s)
{
    return QString::fromStdWString(s);
}

// Null is an acceptable answer here: a Qt dialog given a null parent simply opens as a top-level
// window.
QWidget *MainWindow()
{
    SDK::IApplication *app = SDK::GetApplication();
    SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

SDK::ITERegistryManager *Registry()
{
    SDK::IApplication *app = SDK::GetApplication();
    return app ? app->GetRegistryManager() : nullptr;
}

// Without a registry manager the result is an empty string, which callers treat like a value that
// was never stored.
std::wstring StoredValue(const wchar_t *name)
{
    SDK::ITERegistryManager *registry = Registry();
    return registry ? registry->GetValue(kOpenProjectKey, name) : std::wstring();
}

// Without a registry manager the value is dropped silently, so failing to remember a folder does
// not stop a project from being opened.
void StoreValue(const wchar_t *name, const QString &value)
{
    if (SDK::ITERegistryManager *registry = Registry())
        registry->SetValue(kOpenProjectKey, name, value.toStdWString());
}

// A lookup that failed (a missing component) is told to the user instead of ending the
// program.
void ReportError(const TE::Base::CException &error)
{
    TE::Base::ShowMessage(MainWindow(),
                          QMessageBox::Warning,
                          QStringLiteral("Warning"),
                          Q(error.GetText()),
                          QMessageBox::Ok,
                          QMessageBox::Ok);
}

// Runs the new-project dialog and creates the project it describes.
void RunNewProjectDialog(CPortfolio *model, const QString &location, const QString &name)
{
    CNewProjectDlg dialog(model, MainWindow(), location, name);
    // Closing comes only after this test, so a cancelled dialog or an empty name leaves the open
    // project as it was.
    if (TE::Base::ShowDialog(dialog) != QDialog::Accepted || dialog.GetProjectName().empty())
        return;
    model->CloseProject(0);
    model->CreateProject(dialog.GetProjectName(),
                         dialog.GetProjectFolder(),
                         dialog.GetTemplateName(),
                         dialog.GetProjectUrl());
}

QStringList ProjectFilesIn(const QString &folder)
{
    // These are bare file names, so callers join them with the folder again. Hidden files count
    // too, and the order is whatever the file system delivers: with two project files in a folder,
    // first() is not necessarily the alphabetically first.
    return QDir(folder).entryList({QStringLiteral("*.tepprj")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
}

} // namespace

// The folder must have no trailing separator, since the file name of "/work/shop" is "shop" but
// that of "/work/shop/" is empty. It should also be canonical, because it is compared with a
// canonical server folder; COpenFolderCmd prepares it that way.
std::wstring FolderProjectAddress(const std::wstring &folder)
{
    const QString name = QFileInfo(Q(folder)).fileName();
    const std::wstring url = PreferenceText(L"stepper_url");
    const std::wstring www = PreferenceText(L"stepper_www");
    // Both preferences are needed to map a folder to an address, so one that is missing or only
    // blanks selects the local server. The name is joined on directly, with no separator added
    // here.
    if (Q(url).trimmed().isEmpty() || Q(www).trimmed().isEmpty())
        return (Q(LocalServerAddress()) + name).toStdWString();
    QString address = Q(CNewProjectDlg::NormalisedAddress(url));
    // canonicalFilePath() resolves links but is empty for a folder that does not exist;
    // cleanPath() then tidies the text without touching the disk.
    QString server = QFileInfo(Q(www).trimmed()).canonicalFilePath();
    if (server.isEmpty())
        server = QDir::cleanPath(Q(www).trimmed());
    QString rest;
    // With the server folder "/srv/www" and the folder "/srv/www/shop", mid(8) leaves "/shop". For
    // "/home/me/shop" the rest is also "/shop", but built from the name alone.
    if (IsPathInside(folder, server.toStdWString()))
        rest = Q(folder).mid(server.size());
    else
        rest = QLatin1Char('/') + name;
    // One separator where the address and the rest meet.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    // A server folder of "/" cuts one character from "/shop" and leaves "shop", so the separator
    // has to be put back.
    if (!rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));
    return (address + rest).toStdWString();
}

void CProjectModelCmd::EnableWhenOpen(SDK::ICommandUI *ui)
{
    if (ui)
        ui->Enable(m_pModel && m_pModel->IsProjectOpen() ? 1 : 0);
}

void CAddExistindFolderCmd::Execute(int)
{
    m_pModel->AddExistingFolder();
}

// The label doubles as the file kind: "HTML" is kept as "html" and later handed to AddNewFile().
// Rewording a label therefore changes what the browser is asked to create.
CAddFileCmd::CAddFileCmd(CProjectBrowserCtrl *browser, const std::wstring &text, const std::wstring &icon)
    : CBrowserCmd(browser, text, icon)
    , m_kind(Q(text).toLower().toStdWString())
{}

void CAddFileCmd::Execute(int)
{
    m_pBrowser->AddNewFile(m_kind);
}

void CAddFolderCmd::Execute(int)
{
    m_pBrowser->AddNewFolder();
}

void CCloseFileCmd::Execute(int)
{
    m_pBrowser->CloseSelectedFiles();
}

void CCloseProjectCmd::Execute(int)
{
    m_pModel->CloseProject(0);
}

void CCollapseAllFolders::Execute(int)
{
    m_pBrowser->CollapseAll();
}

void CCollapseAllFolders::Update(SDK::ICommandUI *ui)
{
    // The test is a non-empty project file path, not IsProjectOpen() as in EnableWhenOpen().
    if (ui)
        ui->Enable(m_pModel->GetProjectFilePath().empty() ? 0 : 1);
}

// Shared by the three copy commands, which differ only in ClipText(). With no current node or a
// path no longer on disk, the clipboard keeps its old content; the existence check also matters
// because canonical paths are empty for missing files.
void CCopyFileNameCmd::Execute(int)
{
    const ProjectTree::sibling_iterator node = m_pBrowser->GetCurrentNode();
    if (!node)
        return;
    const QString path = Q(node->path);
    if (!QFileInfo::exists(path))
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(ClipText(path));
}

QString CCopyFileNameCmd::ClipText(const QString &path)
{
    return QFileInfo(path).fileName();
}

// For "/work/shop/index.php" this gives "/work/shop". For a folder node it gives the parent, and
// links are resolved, so a linked file yields its target's folder.
QString CCopyFilePathCmd::ClipText(const QString &path)
{
    return QFileInfo(path).canonicalPath();
}

QString CCopyFileNameNPathCmd::ClipText(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

void CCreateProjectCmd::Execute(int)
{
    RunNewProjectDialog(m_pModel, QString(), QString());
}

void CFindInFolderCmd::Update(SDK::ICommandUI *ui)
{
    SDK::IApplication *app = SDK::GetApplication();
    if (ui)
        ui->Enable(app && app->GetFinderController() ? 1 : 0);
}

// Update() looks only at the finder, so the command can be enabled with no current node; both are
// checked again here.
void CFindInFolderCmd::Execute(int)
{
    SDK::IApplication *app = SDK::GetApplication();
    SDK::IFinderController *finder = app ? app->GetFinderController() : nullptr;
    const ProjectTree::sibling_iterator node = m_pBrowser->GetCurrentNode();
    if (!finder || !node)
        return;
    const QString path = Q(node->path);
    // A folder node is searched itself; canonicalPath() would strip its last part and search the
    // parent instead.
    const QString folder = node->kind == SProjectNode::Folder ? path : QFileInfo(path).canonicalPath();
    finder->FindInFolder(folder.toStdWString());
}

void CManageExtCmd::Execute(int)
{
    SDK::IApplication *app = SDK::GetApplication();
    if (SDK::IASManager *preferences = app ? app->GetASManager() : nullptr)
        preferences->ShowPreferences(L"IDE/Project");
}

void CModifyProjectCmd::Execute(int)
{
    // The try block spans the constructor as well as the dialog's run, so an exception from either
    // is shown as a warning.
    try {
        CProjectPropertiesDialog dialog(MainWindow(), m_pModel);
        TE::Base::ShowDialog(dialog);
    } catch (const TE::Base::CException &error) {
        ReportError(error);
    }
}

void COpenCmd::Execute(int)
{
    m_pBrowser->OpenSelectedItems();
}

void COpenFolderCmd::Execute(int)
{
    std::wstring start = StoredValue(L"LastOpenFolder");
    // Until a folder has been opened with this command, start where COpenProjectCmd last found a
    // project.
    if (start.empty())
        start = StoredValue(L"LastDir");
    const QString chosen = TE::Base::ChooseFolder(MainWindow(), QStringLiteral("Open folder"), Q(start));
    if (chosen.isEmpty())
        return;
    const QStringList projects = ProjectFilesIn(chosen);
    if (!projects.isEmpty()) {
        m_pModel->OpenProject(QFileInfo(QDir(chosen).filePath(projects.first())).canonicalFilePath().toStdWString());
    } else {
        // The path is made canonical before the name and address are derived from it; the fallback
        // covers a folder that cannot be resolved.
        QString folder = QFileInfo(chosen).canonicalFilePath();
        if (folder.isEmpty())
            folder = QDir::cleanPath(chosen);
        const QString name = QFileInfo(folder).fileName();
        // The root of the file system has no name to give a project.
        if (name.isEmpty())
            return;
        // The third argument is the template name, the one RunNewProjectDialog() takes from its
        // dialog; here no dialog is shown and the folder supplies name and location.
        m_pModel->CreateProject(name.toStdWString(),
                                folder.toStdWString(),
                                L"New Project",
                                FolderProjectAddress(folder.toStdWString()));
    }
    // Reached only after opening or creating, so a cancelled choice or a file system root leaves
    // the remembered folder alone.
    StoreValue(L"LastOpenFolder", chosen);
}

void COpenInExplorerCmd::Execute(int)
{
    const ProjectTree::sibling_iterator node = m_pBrowser->GetCurrentNode();
    if (node)
        ShowInFileManager(Q(node->path));
}

void COpenInExplorerFreeCmd::Execute(int)
{
    try {
        SDK::IApplication *app = SDK::GetApplication();
        SDK::IView *view = app ? app->GetActiveView() : nullptr;
        SDK::IDocument *document = view ? view->GetDocument() : nullptr;
        if (document)
            ShowInFileManager(Q(document->GetTitle()));
    } catch (...) {
        // No active document: nothing to show.
    }
}

void COpenInExplorerFreeCmd::Update(SDK::ICommandUI *ui)
{
    if (!ui)
        return;
    try {
        SDK::IApplication *app = SDK::GetApplication();
        SDK::IDocManager *documents = app ? app->GetDocManager() : nullptr;
        SDK::IDocument *document = documents ? documents->GetActiveDocument() : nullptr;
        // The title is used as a path, so a document whose title names no existing file leaves the
        // command disabled.
        ui->Enable(document && QFileInfo::exists(Q(document->GetTitle())) ? 1 : 0);
    } catch (...) {
        ui->Enable(0);
    }
}

void COpenProjectCmd::Execute(int)
{
    CPMOpenProjectDlg dialog(MainWindow(),
                             QStringLiteral("Open project"),
                             Q(StoredValue(L"LastDir")),
                             QStringLiteral("TE Project (*.tepprj)"));
    // AnyFile lets the dialog answer with a folder or with a typed name that does not exist, which
    // is why the result is checked below.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.EnableOpenButton();
    if (TE::Base::ShowDialog(dialog) != QDialog::Accepted)
        return;
    const QStringList selected = dialog.selectedFiles();
    if (selected.isEmpty())
        return;
    QString path = selected.first();
    const QFileInfo chosen(path);
    if (!chosen.exists())
        return;
    if (chosen.isDir()) {
        const QStringList projects = ProjectFilesIn(path);
        if (projects.isEmpty()) {
            // A folder without a project file becomes the proposal for a new project: "/work/shop"
            // offers that location and the name "shop".
            RunNewProjectDialog(m_pModel, chosen.absoluteFilePath(), QDir(chosen.absoluteFilePath()).dirName());
            return;
        }
        path = QDir(path).filePath(projects.first());
    }
    const QFileInfo file(path);
    // Only the last extension counts, in any case: "Shop.TEPPRJ" passes, "shop.tepprj.bak" does
    // not. The test comes before anything is stored or closed, so a wrong file changes nothing.
    if (file.suffix().toLower() != QLatin1String("tepprj"))
        return;
    StoreValue(L"LastDir", file.absolutePath());
    if (m_pModel->IsProjectOpen())
        m_pModel->CloseProject(0);
    m_pModel->OpenProject(file.absoluteFilePath().toStdWString());
}

void CPropertiesCmd::Execute(int)
{
    m_pModel->ShowProperties();
}

void CReloadProjectCmd::Execute(int)
{
    m_pModel->ReloadProject();
}

void CRemoveFromPrjCmd::Execute(int)
{
    m_pBrowser->RemoveSelectedItems();
}

void CRenameCmd::Execute(int)
{
    m_pBrowser->RenameCurrentItem();
}

void CReturnItemCmd::Execute(int)
{
    m_pModel->AddExistingFiles(m_pBrowser->GetCurrentNode());
}

void CSaveFileCmd::Execute(int)
{
    m_pBrowser->SaveSelectedFiles();
}

void CShowProjectFileInInternamExplorerCmd::Execute(int)
{
    const ProjectTree::sibling_iterator node = m_pBrowser->GetCurrentNode();
    // Other node kinds, such as the project file's own node, are ignored.
    if (!node || (node->kind != SProjectNode::File && node->kind != SProjectNode::Folder))
        return;
    try {
        SDK::IApplication *app = SDK::GetApplication();
        // The cast gives null when the component is not an IExplorer, and the command then does
        // nothing.
        auto explorer = boost::dynamic_pointer_cast<SDK::IExplorer>(app->GetComponent(L"IExplorer"));
        if (explorer)
            explorer->ShowFileInTree(node->path, std::wstring());
    } catch (const TE::Base::CException &error) {
        ReportError(error);
    }
}

} // namespace Portfolio
} // namespace TE
