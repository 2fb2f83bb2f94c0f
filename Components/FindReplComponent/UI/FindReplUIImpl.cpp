/*
 * Ties the find component to the main window. Init subscribes to the frame's signals, and
 * OnMainFrameCreated then builds the handlers and the runner; until the runner exists, the Search
 * menus and the toolbar get no commands. MakeDialog creates the dialog on first demand and stores
 * it in the QPointer that the handlers and the runner look through. News from the find all worker
 * thread takes another way: it goes through a shared relay that posts queued calls under a lock.
 * Release takes all this down in order and deletes the object itself.
 */
#include "Components/FindReplComponent/UI/FindReplUIImpl.h"

#include "Components/FindReplComponent/FindReplCmp.h"
#include "Components/FindReplComponent/UI/FRDlgHandlers.h"
#include "Components/FindReplComponent/UI/FRDlgRunner.h"
#include "Components/FindReplComponent/UI/FindReplaceDlg.h"
#include "Components/FindReplComponent/UI/SearchCommands.h"
#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IOutputWnd.h"
#include "Interface/IToolBar.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QRect>

using namespace TE::SDK;

namespace TE {
namespace Find {

// The context commands of the "Search Result" bar; they act on the find component's
// output window and engine.
class CBaseResultCmd : public CEmptyCmd
{
public:
    CBaseResultCmd(CFindReplCmp *finder, const std::wstring &text, const std::wstring &icon)
        : CEmptyCmd(text, icon, 0)
        , m_pFinder(finder)
    {}

protected:
    // Fetched on each use and not kept, so a window that appears later is found. It may be null,
    // and callers test for that.
    IOutputWnd *Window() const { return m_pFinder->GetOutputWnd(); }

    CFindReplCmp *m_pFinder;
};

class CFindOutputGotoTagCmd final : public CBaseResultCmd
{
public:
    CFindOutputGotoTagCmd(CFindReplCmp *finder, const std::wstring &icon)
        : CBaseResultCmd(finder, L"Go to", icon)
    {}
    std::wstring GetName() override { return L"CFindOutputGotoTagCmd"; }
    void Execute(int) override
    {
        if (IOutputWnd *window = Window())
            m_pFinder->GoToResult(window->GetCurrentLine(), false);
    }
    void Update(ICommandUI *ui) override
    {
        IOutputWnd *window = Window();
        // A window with one line or none leaves the command disabled; from two lines on it is
        // enabled.
        ui->Enable(window && window->GetLineCount() > 1 ? 1 : 0);
    }
};

class CFindOutputCopySelCmd final : public CBaseResultCmd
{
public:
    CFindOutputCopySelCmd(CFindReplCmp *finder, const std::wstring &icon)
        : CBaseResultCmd(finder, L"Copy Selected", icon)
    {}
    std::wstring GetName() override { return L"CFindOutputCopySelCmd"; }
    void Execute(int) override
    {
        if (IOutputWnd *window = Window())
            window->Copy();
    }
};

class CFindOutputCopyCmd final : public CBaseResultCmd
{
public:
    CFindOutputCopyCmd(CFindReplCmp *finder, const std::wstring &icon)
        : CBaseResultCmd(finder, L"Copy Line", icon)
    {}
    std::wstring GetName() override { return L"CFindOutputCopyCmd"; }
    void Execute(int) override
    {
        if (IOutputWnd *window = Window()) {
            // Copy works on the selection, so the line has to be selected first. This replaces
            // what the user had selected.
            window->SelectLineAtCursor();
            window->Copy();
        }
    }
};

class CFindOutputClearAllCmd final : public CBaseResultCmd
{
public:
    CFindOutputClearAllCmd(CFindReplCmp *finder, const std::wstring &icon)
        : CBaseResultCmd(finder, L"Clear All", icon)
    {}
    std::wstring GetName() override { return L"CFindOutputClearAllCmd"; }
    void Execute(int) override
    {
        // The hits go with their lines: a double-click where one stood finds nothing.
        m_pFinder->GetFinder().GetOutput().Clear();
        // The stored hits are dropped even when there is no window to clear.
        if (IOutputWnd *window = Window())
            window->Clear();
    }
};

// Needs no output window, so it derives from CEmptyCmd directly and talks to the component alone.
class CFindOutputStopFindAllCmd final : public CEmptyCmd
{
public:
    CFindOutputStopFindAllCmd(CFindReplCmp *finder, const std::wstring &icon)
        : CEmptyCmd(L"Stop Find All", icon, 0)
        , m_pFinder(finder)
    {}
    std::wstring GetName() override { return L"CFindOutputStopFindAllCmd"; }
    void Execute(int) override { m_pFinder->StopFindAll(); }
    // Enabled just while a find all is running, so the command cannot be chosen when there is
    // nothing to stop.
    void Update(ICommandUI *ui) override { ui->Enable(m_pFinder->IsFindAllRunning() ? 1 : 0); }

private:
    CFindReplCmp *m_pFinder;
};

} // namespace Find
} // namespace TE

// The link between the worker thread and a dialog that may not exist or may go at any time. It is
// held by shared pointer in each callback, so its mutex outlives whichever side ends first. Both
// threads touch the dialog pointer, so it is read and written under the guard.
struct CFindReplUIImpl::SRelay
{
    std::mutex guard;
    CFindReplaceDlg *dialog = nullptr;

    void Post(const char *slot)
    {
        // The lock covers the test and the post together, so the pointer cannot be cleared between
        // them. It is held briefly, because a queued call returns at once and the slot runs later
        // in the dialog's own thread.
        std::lock_guard<std::mutex> lock(guard);
        // The slot is looked up by name at run time: renaming it in the dialog breaks this without
        // a compile error.
        if (dialog)
            QMetaObject::invokeMethod(dialog, slot, Qt::QueuedConnection);
    }
};

CFindReplUIImpl::CFindReplUIImpl()
    : m_pRelay(std::make_shared<SRelay>())
{}

// Defined here, where the handler and runner types are complete, as the owning pointers need for
// deleting them.
CFindReplUIImpl::~CFindReplUIImpl() = default;

// Stores the two pointers that the later steps rely on, then subscribes. Without a main frame
// nothing is connected, and the menus, toolbar and dialog are never set up.
void CFindReplUIImpl::Init(IApplication *app, CFindReplCmp *finder)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
    TE::Base::CheckValidity(finder ? TE::Base::IBase::Alive : 0, __LINE__, __FILE__);
    m_pApp = app;
    m_pFinder = finder;
    m_pContextMenu = nullptr;
    IMainFrame *frame = app->GetMainFrame();
    if (!frame)
        return;
    m_connections.emplace_back(frame->sigMainFrameCreated.connect(
        [this](IMainFrame *created) { OnMainFrameCreated(created); }));
    m_connections.emplace_back(
        frame->sigFillMenu.connect([this](IMenu *menu) { OnFillMenu(menu); }));
    m_connections.emplace_back(
        frame->sigFillDSMenu.connect([this](IMenu *menu) { OnFillDSMenu(menu); }));
    m_connections.emplace_back(frame->sigFillContextMenus.connect(
        [this](IContextMenuManager *manager) { OnFillContextMenus(manager); }));
    m_connections.emplace_back(
        frame->sigFillToolBar.connect([this](IToolBar *toolBar) { OnFillToolBar(toolBar); }));
}

void CFindReplUIImpl::OnMainFrameCreated(IMainFrame *frame)
{
    TE::Base::CheckValidity(frame ? frame->m_nValid : 0, __LINE__, __FILE__);
    // The runner is created near the end of this method, so its presence shows that the setup was
    // done; a repeated signal changes nothing.
    if (m_pRunner)
        return;
    m_pParent = frame->GetMainWindow();
    // They follow the documents, the project and the views from the start, so that the
    // dialog made later knows what came before it.
    m_pDocHandler = std::make_unique<CFRDlgOpenCloseDocHandler>(m_pApp, m_pDialog);
    m_pProjectHandler = std::make_unique<CFRDlgOpenCloseProjectHandler>(m_pApp, m_pDialog);
    m_pSelectionHandler = std::make_unique<CFRDlgSelectionChangeHandler>(m_pApp, m_pDialog);
    // Find all tells its start and end from its worker thread; the dialog hears of them
    // once it is made.
    std::shared_ptr<SRelay> relay = m_pRelay;
    // The callbacks capture the relay and not this, so one still running on the worker thread does
    // not depend on this object. Before the dialog exists they find a null pointer and post
    // nothing.
    m_pFinder->GetFinder().onStartFindAll = [relay] { relay->Post("OnStartFindAll"); };
    m_pFinder->GetFinder().onEndFindAll = [relay] { relay->Post("OnEndFindAll"); };
    // Asked with false, the getter hands out the QPointer's content, which is null before the
    // dialog is made and again after it is destroyed.
    m_pRunner = std::make_unique<CFRDlgRunner>(
        m_pApp, [this](bool make) { return make ? MakeDialog() : m_pDialog.data(); }, m_pFinder);
    // The menu is looked up at the moment of the click, so it may be created after this
    // connection. A menu no longer marked alive is not shown.
    if (IBar *bar = m_pFinder->GetResultBar()) {
        m_barMenu = bar->sigContextMenu.connect([this](int x, int y) {
            if (m_pContextMenu && m_pContextMenu->m_nValid == TE::Base::IBase::Alive)
                m_pContextMenu->Popup(QPoint(x, y));
        });
    }
}

// Returns the existing dialog if there is one. Since the QPointer empties itself when the main
// window deletes its child, a later call would build a new dialog.
CFindReplaceDlg *CFindReplUIImpl::MakeDialog()
{
    if (m_pDialog)
        return m_pDialog.data();
    m_pDialog = new CFindReplaceDlg(m_pFinder, m_pParent.data());
    // Lets the dialog ask for both scopes to be worked out again, as signals sent before it
    // existed could not reach it.
    m_pDialog->SetScopesRefresh([this] {
        m_pDocHandler->Refresh();
        m_pProjectHandler->Refresh();
    });
    {
        // The relay learns of the dialog before the check for a running find all below, so a start
        // that falls in between is still reported.
        std::lock_guard<std::mutex> lock(m_pRelay->guard);
        m_pRelay->dialog = m_pDialog.data();
    }
    std::shared_ptr<SRelay> relay = m_pRelay;
    // Runs also when the parent window deletes the dialog. It captures just the relay, so it stays
    // valid without this object.
    QObject::connect(m_pDialog.data(), &QObject::destroyed, [relay] {
        std::lock_guard<std::mutex> lock(relay->guard);
        relay->dialog = nullptr;
    });
    // A find all already running when the dialog is first asked for.
    if (m_pFinder->IsFindAllRunning())
        m_pDialog->OnStartFindAll();
    return m_pDialog.data();
}

void CFindReplUIImpl::OnFillMenu(IMenu *menu)
{
    // The Search submenu is inserted even when there is no runner yet; only its commands are left
    // out.
    MenuItemPtr search = menu->GetMenuItem({})->InsertSubMenu(new CEmptyCmd(L"&Search"), 1);
    if (!m_pRunner)
        return;
    ICommand *command = new CFindAllCommand(m_pApp, m_pRunner.get());
    search->InsertCommand(command, -1, 0);
    command = new CReplaceAllCommand(m_pApp, m_pRunner.get());
    search->InsertCommand(command, -1, 0);
}

void CFindReplUIImpl::OnFillDSMenu(IMenu *menu)
{
    MenuItemPtr search = menu->GetMenuItem({})->InsertSubMenu(new CEmptyCmd(L"&Search"), 1);
    if (!m_pRunner)
        return;
    // Find and Replace open the dialog through the runner. Find next and Find previous work on the
    // component directly, so they need no dialog.
    ICommand *commands[] = {new CFindCommand(m_pApp, m_pRunner.get()),
                            new CReplaceCommand(m_pApp, m_pRunner.get()),
                            new CFindNextCommand(m_pApp, m_pFinder),
                            new CFindPreviousCommand(m_pApp, m_pFinder),
                            new CGoToLineCommand(m_pApp)};
    // Positions run from 0 for Find to 4 for Go to line, which places them at the head of the
    // submenu in this order.
    int position = 0;
    for (ICommand *command : commands)
        search->InsertCommand(command, position++, 0);
}

void CFindReplUIImpl::OnFillContextMenus(IContextMenuManager *manager)
{
    TE::Base::CheckValidity(manager ? TE::Base::IBase::Alive : 0, __LINE__, __FILE__);
    // These commands act on the component and not on the runner, so unlike the other fill methods
    // this one works before the main frame is created.
    m_pContextMenu = manager->CreateContextMenu(0);
    if (!m_pContextMenu)
        return;
    MenuItemPtr root = m_pContextMenu->GetMenuItem({});
    ICommand *commands[] = {new TE::Find::CFindOutputGotoTagCmd(m_pFinder, L"output_04"),
                            new TE::Find::CFindOutputCopySelCmd(m_pFinder, L"output_01"),
                            new TE::Find::CFindOutputCopyCmd(m_pFinder, L"output_05"),
                            new TE::Find::CFindOutputClearAllCmd(m_pFinder, L"output_02"),
                            new TE::Find::CFindOutputStopFindAllCmd(m_pFinder, L"output_03")};
    // Only the first command is inserted with 1 as its last argument, the others with 0. Each
    // command is followed by a separator, the last one included.
    bool first = true;
    for (ICommand *command : commands) {
        root->InsertCommand(command, -1, first ? 1 : 0);
        root->InsertSeparator(-1);
        first = false;
    }
}

void CFindReplUIImpl::OnFillToolBar(IToolBar *toolBar)
{
    TE::Base::CheckValidity(toolBar ? toolBar->m_nValid : 0, __LINE__, __FILE__);
    if (!m_pRunner)
        return;
    ICommand *command = new CFindCommand(m_pApp, m_pRunner.get());
    // The three commands and the separator take the consecutive places 11 to 14, so inserting
    // another one means renumbering those after it.
    toolBar->AddCommand(command, 11);
    command = new CReplaceCommand(m_pApp, m_pRunner.get());
    toolBar->AddCommand(command, 12);
    command = new CFindAllCommand(m_pApp, m_pRunner.get());
    toolBar->AddCommand(command, 13);
    toolBar->AddSeparator(14);
}

CFindReplaceDlg *CFindReplUIImpl::GetDialog() const
{
    return m_pDialog.data();
}

// False before the main frame exists and before the dialog is made; asking creates neither.
bool CFindReplUIImpl::IsDialogVisible()
{
    return m_pRunner && m_pDialog && m_pRunner->IsDlgVisible();
}

// Signals are cut first, so that none arrives while the parts go. The runner and the handlers are
// destroyed before the dialog they look at, and the object deletes itself last: it must live on
// the heap, and the caller must not use its pointer afterwards.
void CFindReplUIImpl::Release()
{
    m_barMenu.disconnect();
    m_connections.clear();
    if (m_pFinder) {
        m_pFinder->GetFinder().onStartFindAll = nullptr;
        m_pFinder->GetFinder().onEndFindAll = nullptr;
    }
    {
        // A callback that still holds the relay now finds no dialog and posts nothing to the one
        // deleted below.
        std::lock_guard<std::mutex> lock(m_pRelay->guard);
        m_pRelay->dialog = nullptr;
    }
    m_pRunner.reset();
    m_pSelectionHandler.reset();
    m_pProjectHandler.reset();
    m_pDocHandler.reset();
    // The QPointer is null if the main window has already deleted the dialog, and deleting null
    // does nothing.
    delete m_pDialog.data();
    m_nValid = TE::Base::IBase::Dead;
    delete this;
}

IBar *CFindReplUIImpl::GetResultBar()
{
    // A missing component and a missing bar both reach the check as null, so it covers the two
    // cases at once.
    IBar *bar = m_pFinder ? m_pFinder->GetResultBar() : nullptr;
    TE::Base::CheckValidity(bar ? TE::Base::IBase::Alive : 0, __LINE__, __FILE__);
    return bar;
}

IOutputWnd *CFindReplUIImpl::GetOutputWnd()
{
    IOutputWnd *window = m_pFinder ? m_pFinder->GetOutputWnd() : nullptr;
    TE::Base::CheckValidity(window ? window->m_nValid : 0, __LINE__, __FILE__);
    return window;
}

// Before the main frame is created there is no runner and nothing to close.
void CFindReplUIImpl::CloseDialog()
{
    if (m_pRunner)
        m_pRunner->CloseDlg();
}

void CFindReplUIImpl::EnableFindAll(bool enable)
{
    if (m_pRunner)
        m_pRunner->EnableFindAll(enable);
}

void CFindReplUIImpl::FindInFolder(const std::wstring &path)
{
    // A request that comes before the runner exists is dropped, not kept for later.
    if (m_pRunner)
        m_pRunner->FindInFolder(path);
}
