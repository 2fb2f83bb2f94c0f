/*
 * Fills the "&Windows" menu with its two closing commands and keeps it filled when the main
 * frame's menu is built again. The controller inserts the submenu once, then Rebuild empties and
 * refills it, both at construction and on each sigFillMenu. The commands are enabled by the same
 * test, whether a document is open.
 */
#include "Components/StdComponent/WindowsCtrl.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"

using namespace TE::SDK;

namespace {

const wchar_t kWindowsMenu[] = L"&Windows";

// Enabled while any document is open.
void EnableWithDocuments(IApplication *app, ICommandUI *ui)
{
    IDocManager *documents = app ? app->GetDocManager() : nullptr;
    if (ui)
        ui->Enable(documents && !documents->GetDocumentTitles().empty() ? 1 : 0);
}

} // namespace

CCloseWindow::CCloseWindow(IApplication *app)
    : CEmptyCmd(L"Close Window", std::wstring(), 0)
    , m_pApp(app)
{}

void CCloseWindow::Execute(int)
{
    // The menu state may be out of date when the command runs, so the open documents are checked
    // again here.
    IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!documents || documents->GetDocumentTitles().empty())
        return;
    try {
        IDocument *document = documents->GetActiveDocument();
        if (IView *view = document ? document->GetActiveView() : nullptr)
            view->Close();
    } catch (const std::exception &) {
        // No active document, or one without a window: nothing to close.
    }
}

void CCloseWindow::Update(ICommandUI *ui)
{
    EnableWithDocuments(m_pApp, ui);
}

CCloseAllWnd::CCloseAllWnd(IApplication *app)
    : CCloseAllCommand(app, L"Close All Windows")
{}

void CCloseAllWnd::Update(ICommandUI *ui)
{
    EnableWithDocuments(m_pApp, ui);
}

// Needs a non-null application with a main frame, as neither is checked. The submenu must be
// inserted before Rebuild, which finds it by its text.
CWindowsCtrl::CWindowsCtrl(IApplication *app)
    : m_pApp(app)
{
    IMainFrame *frame = app->GetMainFrame();
    frame->EnterLiteMenuMode()->GetMenuItem({})->InsertSubMenu(new CEmptyCmd(kWindowsMenu, std::wstring(), 0), 7);
    m_fillMenu = frame->sigFillMenu.connect([this](IMenu *) { Rebuild(); });
    // The event that made this controller may not reach a handler connected during it.
    Rebuild();
}

CWindowsCtrl::~CWindowsCtrl()
{
    m_nValid = TE::Base::IBase::Dead;
}

void CWindowsCtrl::Rebuild()
{
    IMainFrame *frame = m_pApp->GetMainFrame();
    MenuItemPtr windows = frame->EnterLiteMenuMode()->GetMenuItem({kWindowsMenu});
    // Emptying the submenu first keeps repeated fills from piling up duplicates, and makes the
    // fixed positions 0, 1 and 2 right.
    windows->RemoveAll();
    ICommand *command = new CCloseWindow(m_pApp);
    windows->InsertCommand(command, 0);
    command = new CCloseAllWnd(m_pApp);
    windows->InsertCommand(command, 1);
    windows->InsertSeparator(2);
    frame->RebuildMenuBar();
}
