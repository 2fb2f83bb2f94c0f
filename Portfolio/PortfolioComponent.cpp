/*
 * Connects the project model and its browser pane to the application's windows, menus and file
 * opening. The constructor builds both objects, InitComponent hooks the frame's signals before
 * initialising them, and the dock bar with its toolbar follows once the main frame reports that it
 * exists. Menus are filled on request with commands that act on the same model. A path about to be
 * opened passes through here first, so that a project file goes to the model. When the model
 * reports an opened project, the bar is shown.
 */
#include "Portfolio/PortfolioComponent.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IDocManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IToolBar.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"
#include "Portfolio/FindSymbolsInWorkspace.h"
#include "Portfolio/OpenFileInWorkspace.h"
#include "Portfolio/Portfolio.h"
#include "Portfolio/ProjectBrowserCtrl.h"
#include "Portfolio/ProjectCommands.h"
#include "Portfolio/ProjectTransferCmds.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>

namespace TE {
namespace Portfolio {

using SDK::ICommand;
using SDK::MenuItemPtr;

namespace {

void Insert(const MenuItemPtr &node, ICommand *command, int position)
{
    node->InsertCommand(command, position);
}

// One path whatever its separators; the file's own path when it exists.
QString SamePathKey(const std::wstring &path)
{
    const QString native = QString::fromStdWString(ToBackslashPath(path));
    // canonicalFilePath() is empty for a file that does not exist. Without the fallback to the
    // native text, two different missing files would both give an empty key and compare as equal.
    const QString canonical = QFileInfo(native).canonicalFilePath();
    return canonical.isEmpty() ? native : canonical;
}

} // namespace

CPortfolioComponent::CPortfolioComponent()
    : m_pModel(std::make_unique<CPortfolio>())
{
    // The browser takes a raw pointer to the model, so the model is created first, in the
    // initialiser list.
    m_pBrowser = new CProjectBrowserCtrl(m_pModel.get());
}

CPortfolioComponent::~CPortfolioComponent()
{
    // The handlers capture this and use the model and the browser, so the connections go before
    // either is destroyed. The model is a member and outlives this body, so it still exists while
    // the browser is deleted below.
    m_connections.clear();
    // A browser that never reached its bar is still ours.
    if (m_pBrowser && !m_pBrowser->parent())
        delete m_pBrowser.data();
}

void CPortfolioComponent::InitComponent(TE::SDK::IApplication *app)
{
    CApplicationComponent::InitComponent(app);
    // The folder name is appended with no separator, so the user data path has to end with one:
    // "C:/Data/" gives "C:/Data/Projects", but "C:/Data" would give "C:/DataProjects".
    const QString projects = QString::fromStdWString(app->GetUserDataPath()) + QStringLiteral("Projects");
    if (!QFileInfo::exists(projects))
        QDir().mkpath(projects);
    // Without a main frame there are no menus and no bar, but the model and browser are still
    // initialised below.
    if (SDK::IMainFrame *frame = app->GetMainFrame()) {
        m_connections.emplace_back(
            frame->sigMainFrameCreated.connect([this](SDK::IMainFrame *f) { OnMainFrameCreated(f); }));
        m_connections.emplace_back(frame->sigFillMenu.connect([this](SDK::IMenu *menu) { FillMenu(menu); }));
        m_connections.emplace_back(frame->sigFillDSMenu.connect([this](SDK::IMenu *menu) { FillDSMenu(menu); }));
        m_connections.emplace_back(
            frame->sigFillMDIMenu.connect([this](SDK::IContextMenu *menu) { FillMDIMenu(menu); }));
        m_connections.emplace_back(frame->sigFillContextMenus.connect([this](SDK::IContextMenuManager *manager) {
            if (m_pBrowser)
                m_pBrowser->OnCreateContextMenus(manager);
        }));
    }
    m_pModel->Init(app);
    if (m_pBrowser)
        m_pBrowser->Init(app);
    if (SDK::IDocManager *documents = app->GetDocManager()) {
        m_connections.emplace_back(
            documents->sigPreOpenFile.connect([this](const std::wstring &path) { return OnPreOpenFile(path); }));
    }
}

IPortfolio *CPortfolioComponent::GetPortfolio()
{
    return m_pModel.get();
}

IProjectBrowserCtrl *CPortfolioComponent::GetProjectBrowserCtrl()
{
    return m_pBrowser.data();
}

void CPortfolioComponent::OnMainFrameCreated(SDK::IMainFrame *frame)
{
    // A null frame is passed on as 0, so the check itself does not dereference it.
    TE::Base::CheckValidity(frame ? frame->m_nValid : 0, __LINE__, __FILE__);
    // Each run adds another connection and creates another bar, so this expects to run once per
    // component.
    m_connections.emplace_back(m_pModel->sigProjectOpened.connect([this](IPortfolio *p) { OnProjectOpen(p); }));
    SDK::IDocBarManager *bars = frame->GetDocBarManager();
    // The bar stays null when there is no bar manager or the browser is gone; the steps that
    // follow test for that.
    m_pBar = bars && m_pBrowser ? bars->CreateBar(L"Project", m_pBrowser, 0, 7) : nullptr;
    if (m_pBar) {
        m_connections.emplace_back(m_pBar->sigContextMenu.connect([this](int x, int y) {
            if (m_pBrowser)
                m_pBrowser->OnContextMenu(QPoint(x, y));
        }));
    }
    if (SDK::IToolBar *toolBar = m_pBar ? m_pBar->GetToolBar(3) : nullptr) {
        CPortfolio *model = m_pModel.get();
        ICommand *commands[] = {new CCreateProjectCmd(model, L"projectbar_01", L"Cr&eate Project..."),
                                new COpenProjectCmd(model, L"projectbar_02"),
                                new CReloadProjectCmd(model, L"projectbar_04"),
                                new CPropertiesCmd(model, L"projectbar_03"),
                                new CUploadPrjNoHotkeyCmd(m_pApp, model, L"projectbar_05"),
                                new CDownloadPrjNoHotkeyCmd(m_pApp, model, L"projectbar_06"),
                                new CCollapseAllFolders(m_pApp, model, m_pBrowser, L"projectbar_07"),
                                new CModifyProjectCmd(model, L"projectbar_08")};
        int position = 0;
        // Toolbar order is the array order, positions 0 to 7.
        for (ICommand *command : commands)
            toolBar->AddCommand(command, position++);
    }
    // Sent last, so listeners receive the model when the bar and its buttons are already in place.
    // It is sent even if no bar could be made.
    sigPortfolioReady(m_pModel.get());
}

// Positions count separators too: the one at 7 moves upload to 8, and the one at 10 moves the
// workspace commands to 11 and 12. Adding an entry means renumbering those after it. Each menu
// gets its own command objects, even where the toolbar offers the same action.
void CPortfolioComponent::FillMenu(SDK::IMenu *menu)
{
    CPortfolio *model = m_pModel.get();
    MenuItemPtr project = menu->GetMenuItem({})->InsertSubMenu(new SDK::CEmptyCmd(L"&Project", std::wstring(), 0), 3);
    Insert(project, new CCreateProjectCmd(model, L"projectbar_01", L"Cr&eate Project..."), 0);
    Insert(project, new COpenProjectCmd(model, L"projectbar_02"), 1);
    Insert(project, new CCloseProjectCmd(model, std::wstring()), 2);
    Insert(project, new CReloadProjectCmd(model, L"projectbar_04"), 3);
    Insert(project, new CPropertiesCmd(model, L"projectbar_03"), 4);
    Insert(project, new CCollapseAllFolders(m_pApp, model, m_pBrowser, L"projectbar_07"), 5);
    Insert(project, new CModifyProjectCmd(model, L"projectbar_08"), 6);
    project->InsertSeparator(7);
    Insert(project, new CUploadPrjCmd(m_pApp, model, L"projectbar_05"), 8);
    Insert(project, new CDownloadPrjCmd(m_pApp, model, L"projectbar_06"), 9);
    project->InsertSeparator(10);
    Insert(project, new COpenFileInWorkspace(m_pApp), 11);
    Insert(project, new CFindSymbolInWorkSpace(m_pApp), 12);

    MenuItemPtr file = menu->GetMenuItem({L"&File"});
    Insert(file, new COpenFolderCmd(model, std::wstring()), 2);
    Insert(file, new COpenProjectCmd(model, L"projectbar_02"), 3);
    Insert(menu->GetMenuItem({L"&File", L"&New"}), new CCreateProjectCmd(model, L"projectbar_01", L"&Project..."), 0);
}

void CPortfolioComponent::FillDSMenu(SDK::IMenu *menu)
{
    MenuItemPtr file = menu->GetMenuItem({L"&File"});
    file->InsertSeparator(10);
    file->InsertSeparator(11);
    // Inserting at 11 pushes the second separator down to 12, which leaves the command between the
    // two.
    Insert(file, new COpenInExplorerFreeCmd(std::wstring()), 11);
}

void CPortfolioComponent::FillMDIMenu(SDK::IContextMenu *menu)
{
    TE::Base::CheckValidity(menu ? menu->m_nValid : 0, __LINE__, __FILE__);
    Insert(menu->GetMenuItem({}), new COpenInExplorerFreeCmd(std::wstring()), -1);
}

// Returns 1 when the path was a project file and has been dealt with here, 0 when it is none and
// nothing was done.
int CPortfolioComponent::OnPreOpenFile(const std::wstring &path)
{
    // A project file is a path whose first "tepprj" ends it; the test is case-sensitive
    // and needs no dot.
    const size_t found = path.find(L"tepprj");
    // For "a.tepprj" the match is at 2, and 2 + 6 equals the length 8. For "tepprj/x.tepprj" it is
    // at 0, and 6 is not 15, so the path is not taken. npos is tested first because npos + 6 wraps
    // to 5, which would accept any five-character path.
    if (found == std::wstring::npos || found + 6 != path.size())
        return 0;
    if (m_pModel->IsProjectOpen() && SamePathKey(path) == SamePathKey(m_pModel->GetProjectFilePath())) {
        SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        const QString question = QString::fromStdWString(
            Polyglot::CPolyglot::LoadStr(std::wstring(L"This project is open. Do you want to reload it?")));
        const int answer = TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                                                 QMessageBox::Question,
                                                 QStringLiteral("Warning"),
                                                 question,
                                                 QMessageBox::Yes | QMessageBox::No,
                                                 QMessageBox::NoButton);
        // GetProjectFilePath() returns a copy, so the argument stays valid while the model
        // replaces its own path. Answering No leaves the open project as it is, and the path still
        // counts as handled.
        if (answer == QMessageBox::Yes)
            m_pModel->OpenProject(m_pModel->GetProjectFilePath());
        return 1;
    }
    m_pModel->OpenProject(path);
    // OpenProject returns nothing, so 1 says only that the path was passed to the model, not that
    // the project opened.
    return 1;
}

void CPortfolioComponent::OnProjectOpen(IPortfolio *)
{
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    SDK::IDocBarManager *bars = frame ? frame->GetDocBarManager() : nullptr;
    if (m_pBar && bars)
        bars->ShowBar(m_pBar, 1, 0);
}

} // namespace Portfolio
} // namespace TE
