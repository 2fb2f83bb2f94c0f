#include "App/MainFrame/MainFrm.h"

#include "App/App/TesselApp.h"
#include "App/CommandStorage/CommandStorage.h"
#include "App/Document/TesselDoc.h"
#include "App/Document/TemplateManager.h"
#include "App/MainFrame/CentralArea.h"
#include "App/MainFrame/DocBarManager.h"
#include "App/MainFrame/DocumentsArea.h"
#include "App/MainFrame/MainFrameCommands.h"
#include "App/MainFrame/OutputBar.h"
#include "App/MainFrame/StatusBar.h"
#include "App/Menu/ContextMenu.h"
#include "App/Menu/Menu.h"
#include "App/ToolBar/Toolbar.h"
#include "App/View/ChildFrame.h"
#include "App/View/CodeCollapsingCmd.h"
#include "Components/ExtendedMenu/ExtendedMenuManager.h"
#include "Components/StdComponent/CheckForUpdates.h"
#include "Components/TEPreferences/AppLookManager.h"
#include "Components/ToolTip/ToolTipManager.h"
#include "Components/ViewInBrowser/ViewInBrowserManager.h"
#include "Interface/IDocManager.h"
#include "Interface/IStopCloseManager.h"
#include "Interface/SDKExceptions.h"
#include "Lib/MessageBox.h"
#include "Lib/Trace.h"

#include <QCloseEvent>
#include <QMenuBar>

#include <boost/make_shared.hpp>
#include <QMessageBox>
#include <QProcess>
#include <QTimerEvent>

#include <algorithm>

using namespace TE::SDK;

namespace {
const char kSourceFile[] = "App/MainFrame/MainFrm";

// Titles of the top-level menus the frame creates, at positions 0 to 8.
const wchar_t *const kTopMenus[] = {
    L"&File", L"&Search", L"&View", L"&Debug", L"&Project", L"Plug&ins", L"&Tools", L"&Windows", L"&Help"};

template<typename T>
void deleteIfAlive(T *&object)
{
    if (object && object->m_nValid == TE::Base::IBase::Alive)
        delete object;
    object = nullptr;
}
} // namespace

CMainFrame::CMainFrame(CTesselApp *app)
    : m_pBrowser(std::make_unique<CViewInBrowserManager>(this))
    , m_pTemplates(std::make_unique<CTemplateManager>())
    , m_timerController(this)
    , m_pApp(app)
{
    m_pCommandsStorage = new CRegistryCommandsStorage(app);
    connect(m_pCommandsStorage, &CCommandsStorage::sigAfterOnCommand, this, &CMainFrame::OnAfterCommand);
    m_pLookManager = new CAppLookManager(this, app);
    m_pDocBarManager = new CDocBarManager(this);
    m_pContextMenus = new CContextMenuManager(m_pCommandsStorage);
    m_pTabMenu = m_pContextMenus->CreateContextMenu(0);
    m_pTemporaryMenu = m_pContextMenus->CreateContextMenu(1);
    m_pToolBarAreaMenu = m_pContextMenus->CreateContextMenu(0);

    m_pStatusBar = new CTEStatusBar(app);
    setStatusBar(m_pStatusBar);
    m_pStatusBarHandler = new CStatusBarHandler(m_pStatusBar, app);

    m_pDocumentsArea = new CDocumentsArea(app, this, m_pLookManager);
    m_pCentralArea = new CCentralArea(m_pDocumentsArea, this);
    setCentralWidget(m_pCentralArea);
    connect(m_pDocumentsArea, &CDocumentsArea::sigChildFrameActivated, this, &CMainFrame::OnChildFrameActivated);

    app->installEventFilter(this);
    setWindowTitle(QStringLiteral("Tessel"));
    resize(1024, 768);
}

CMainFrame::~CMainFrame()
{
    m_pApp->removeEventFilter(this);
    takeCentralWidget();
    delete m_pCentralArea;
    m_pCentralArea = nullptr;
    m_pDocumentsArea = nullptr;
    delete m_pContextMenus;
    m_pContextMenus = nullptr;
    deleteIfAlive(m_pCheckForUpdates);
    deleteIfAlive(m_pToolTips);
    delete m_pStatusBarHandler;
    delete m_pExtendedMenu;
    delete m_pOutputBar;
    m_pMainMenu.reset();
    // Toolbars and menus hold actions bound to commands: they go before the storage.
    qDeleteAll(m_toolBars);
    m_toolBars.clear();
    delete m_pDocBarManager;
    delete m_pLookManager;
    delete m_pCommandsStorage;
}

void CMainFrame::BuildMenus()
{
    TE::Base::Trace(QStringLiteral("mainframe build"));
    m_pCommandsStorage->ConnectIconReload(m_pApp);
    m_pMenuBar = menuBar();
    m_pMenuBar->setNativeMenuBar(false);

    m_pMainToolBar = new CMainToolbar();
    m_pMainToolBar->setObjectName(QStringLiteral("Main Toolbar"));
    m_pMainToolBar->setWindowTitle(m_pApp->LoadQString(L"Main Toolbar"));
    m_pMainMenu = boost::make_shared<CTEMenu>(m_pCommandsStorage, m_pMenuBar);
    // The menu hands out its own root; the reference must not own it.
    m_pMainMenu->SetRootReference(MenuItemPtr(m_pMainMenu.get(), [](IMenuItem *) {}));
    m_pMainToolBar->Init(this, m_pCommandsStorage);
    AddToolBar(m_pMainToolBar);

    m_pLookManager->LoadStyles();
    m_pToolTips = new CToolTipManager(m_pApp);
    m_pExtendedMenu = new CExtendedMenuManager(m_pApp);
    m_pTemplates->Load(m_pApp);
    sigMainFrameCreated(this);

    m_pOutputBar = new COutputBar(m_pApp);
    sigMainFrameAddBars(this);

    CreateMainMenu();
    m_pMainMenu->ShowMenuSet(true, true);
    sigFillLiteMenu(EnterLiteMenuMode());
    sigFillMenu(EnterLiteMenuMode());
    sigAfterFillMenu(EnterLiteMenuMode());
    m_pTemplates->FillFileNewMenu(EnterLiteMenuMode());
    sigFillDSMenu(LeaveLiteMenuMode());

    IMenu *full = LeaveLiteMenuMode();
    MenuItemPtr view = full->GetMenuItem({L"&View"});
    view->InsertSeparator(10);
    ICommand *command = new CMoveToOtherViewCmd(this);
    view->InsertCommand(command, 11);
    command = new CCloneToOtherViewCmd(this);
    view->InsertCommand(command, 12);
    try {
        MenuItemPtr collapsing
            = full->GetMenuItem({L"&Edit"})->InsertSubMenu(new CEmptyCmd(L"Code collapsing"), -1);
        ICommand *commands[] = {new CCollapseBlockCmd(m_pApp),
                                new CExpandBlockCmd(m_pApp),
                                new CCollapseAllBlocksCmd(m_pApp),
                                new CExpandAllBlocksCmd(m_pApp)};
        for (ICommand *cmd : commands)
            collapsing->InsertCommand(cmd, -1);
    } catch (const CMenuException &) {
        // No "&Edit" menu: no editor component created one.
    }

    sigFillContextMenus(m_pContextMenus);
    sigFillMDIMenu(m_pTabMenu);
    // The frame's entries go at fixed places below what components put there, or at
    // the end when components put in fewer (context menus refuse positions past the end).
    MenuItemPtr tabRoot = m_pTabMenu->GetMenuItem({});
    const auto at = [&tabRoot](int position) { return position < tabRoot->GetCount() ? position : -1; };
    command = new CMoveToOtherViewCmd(this);
    tabRoot->InsertCommand(command, at(12));
    command = new CCloneToOtherViewCmd(this);
    tabRoot->InsertCommand(command, at(13));
    tabRoot->InsertSeparator(at(14));

    m_pCheckForUpdates = new CCheckForUpdates(m_pApp);
    setAcceptDrops(true);

    MenuItemPtr liteView = EnterLiteMenuMode()->GetMenuItem({L"&View"});
    m_pLookManager->FillStylesMenu(liteView.get());
    command = new CFullScreenCmd(L"fullscreen_01", this);
    liteView->InsertCommand(command, -1);

    m_pMainMenu->ShowMenuSet(false, true);
    FillMainToolBar();
    sigMainFrameLoaded(this);

    RefreshCommandStates();
    m_pCentralArea->ApplyActiveTabs();
}

void CMainFrame::CreateMainMenu()
{
    MenuItemPtr root = EnterLiteMenuMode()->GetMenuItem({});
    int position = 0;
    for (const wchar_t *title : kTopMenus)
        root->InsertSubMenu(new CEmptyCmd(title), position++);
    EnterLiteMenuMode()->GetMenuItem({L"&View"})->InsertSubMenu(new CEmptyCmd(L"Panels"), 1);

    std::vector<QToolBar *> sorted(m_toolBars.begin(), m_toolBars.end());
    std::sort(sorted.begin(), sorted.end(), [](QToolBar *a, QToolBar *b) {
        return a->objectName() < b->objectName();
    });
    MenuItemPtr panels = EnterLiteMenuMode()->GetMenuItem({L"&View", L"Panels"});
    MenuItemPtr areaRoot = m_pToolBarAreaMenu->GetMenuItem({});
    for (QToolBar *toolBar : sorted) {
        ICommand *cmd = new CShowHideTollBarCmd(toolBar->objectName().toStdWString(), toolBar);
        panels->InsertCommand(cmd, -1);
        cmd = new CShowHideTollBarCmd(toolBar->objectName().toStdWString(), toolBar);
        areaRoot->InsertCommand(cmd, -1);
    }
    m_pDocBarManager->AddBarCommands(m_pToolBarAreaMenu);
}

void CMainFrame::FillMainToolBar()
{
    m_pMainToolBar->clear();
    sigFillToolBar(m_pMainToolBar);
    m_pTemplates->AddToolbarCommands(m_pMainToolBar);
    ICommand *command = new CFullScreenCmd(L"fullscreen_01", this);
    m_pMainToolBar->AddCommand(command, 20);
}

void CMainFrame::AddToolBar(QToolBar *toolBar)
{
    addToolBar(Qt::TopToolBarArea, toolBar);
    m_toolBars.insert(toolBar);
}

IToolBar *CMainFrame::CreateToolBar(std::wstring name)
{
    auto *toolBar = new CMainFrameDynamicToolBar();
    toolBar->setObjectName(QString::fromStdWString(name));
    toolBar->setWindowTitle(QString::fromStdWString(name));
    toolBar->Init(this, m_pCommandsStorage, name);
    AddToolBar(toolBar);
    if (name == L"Debug Toolbar")
        addToolBarBreak(Qt::TopToolBarArea);
    return toolBar;
}

bool CMainFrame::CanClose()
{
    m_pApp->sigCloseRequested();
    CloseSessionPtr session = m_pApp->GetDocManager()->RememberTabOrder();
    m_pApp->SaveSession();
    if (!session || !session->Close())
        return false;
    session->ReservedCall();
    m_pApp->SaveSessionState();
    IStopCloseManager *stopClose = m_pApp->GetStopCloseManager();
    if (stopClose && !stopClose->CanClose())
        return stopClose->AskStopClose();
    return true;
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (CanClose())
        event->accept();
    else
        event->ignore();
}

void CMainFrame::RefreshCommandStates()
{
    m_pCommandsStorage->UpdateCommandUI();
    sigCommandStatesUpdated();
}

void CMainFrame::RestartRefreshTimer()
{
    if (m_nRefreshTimer != -1)
        killTimer(m_nRefreshTimer);
    m_nRefreshTimer = startTimer(100, Qt::CoarseTimer);
}

void CMainFrame::OnAfterCommand()
{
    RestartRefreshTimer();
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::ApplicationStateChange:
        RestartRefreshTimer();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_nRefreshTimer) {
        killTimer(m_nRefreshTimer);
        m_nRefreshTimer = -1;
        RefreshCommandStates();
        m_pStatusBar->RefreshPositionTexts();
        return;
    }
    m_timerController.OnTimerEvent(event->timerId());
}

void CMainFrame::OnChildFrameActivated(IChildFrame *frame)
{
    RefreshCommandStates();
    if (frame)
        sigActiveChildFrameChanged(frame);
}

void CMainFrame::OnNewWindow()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

void CMainFrame::PopupMainContextMenu(int x, int y)
{
    TE::Base::CheckValidity(m_pTabMenu->m_nValid, __LINE__, kSourceFile);
    m_pTabMenu->Rebuild();
    m_pTabMenu->Popup(QPoint(x, y));
}

int CMainFrame::GetDocumentCount() const
{
    IDocManager *documents = m_pApp->GetDocManager();
    return documents ? documents->GetDocumentCount() : 0;
}

IChildFrame *CMainFrame::CreateChildFrame(IDocument *document, int, bool addToArea)
{
    IDocManager *documents = m_pApp->GetDocManager();
    auto *frame = new CChildFrame(document, documents ? documents->GetDocTemplate() : nullptr);
    if (addToArea) {
        if (m_pMainMenu)
            m_pMainMenu->ShowMenuSet(false, true);
        m_pDocumentsArea->AddChildFrame(frame);
        RefreshCommandStates();
    }
    return frame;
}

bool CMainFrame::ActivateOtherView()
{
    CChildFrame *active = m_pDocumentsArea->GetActiveChildFrame();
    auto *document = active ? dynamic_cast<CTesselDoc *>(active->GetDocument()) : nullptr;
    if (!document)
        return false;
    for (CChildFrame *frame : document->GetFrames()) {
        if (frame != active) {
            frame->Activate();
            return true;
        }
    }
    return false;
}

void CMainFrame::MoveToOtherView()
{
    if (!ActivateOtherView())
        m_pDocumentsArea->MoveToOtherGroup();
}

void CMainFrame::CloneToOtherView()
{
    if (!ActivateOtherView())
        m_pDocumentsArea->CloneToOtherGroup();
}

ICommandsStorage *CMainFrame::GetCommandsStorage()
{
    return m_pCommandsStorage;
}

IHotKeyManager *CMainFrame::GetHotKeyManager()
{
    return m_pCommandsStorage->GetHotKeyManager();
}

std::wstring CMainFrame::GetDefaultBrowserPath()
{
    return m_pBrowser->GetDefaultBrowser();
}

IToolBar *CMainFrame::GetMainToolBar()
{
    TE::Base::CheckValidity(m_pMainToolBar ? m_pMainToolBar->m_nValid : 0, __LINE__, kSourceFile);
    return m_pMainToolBar;
}

IMenu *CMainFrame::EnterLiteMenuMode()
{
    m_pMainMenu->SetLiteMode(true);
    return m_pMainMenu.get();
}

IMenu *CMainFrame::LeaveLiteMenuMode()
{
    m_pMainMenu->SetLiteMode(false);
    return m_pMainMenu.get();
}

void CMainFrame::RebuildMenuBar()
{
    if (m_pMainMenu)
        m_pMainMenu->Rebuild();
}

IStatusBarHandler *CMainFrame::GetStatusBarHandler()
{
    return m_pStatusBarHandler;
}

IDocBarManager *CMainFrame::GetDocBarManager()
{
    return m_pDocBarManager;
}

void CMainFrame::AddBar(QObject *bar, int area)
{
    if (auto *widget = qobject_cast<QWidget *>(bar))
        m_pCentralArea->AddBar(widget, area, false);
}

bool CMainFrame::IsBarVisible(QObject *bar)
{
    auto *widget = qobject_cast<QWidget *>(bar);
    return widget && m_pCentralArea->IsBarVisible(widget);
}

void CMainFrame::ShowBar(QObject *bar, bool show)
{
    auto *widget = qobject_cast<QWidget *>(bar);
    if (!widget)
        return;
    if (show)
        m_pCentralArea->ShowBar(widget);
    else
        m_pCentralArea->HideBar(widget);
}

void CMainFrame::ShowFullScreen()
{
    if (!m_bFullScreen) {
        m_bWasMaximized = isMaximized();
        showFullScreen();
    } else if (m_bWasMaximized) {
        showMaximized();
    } else {
        showNormal();
    }
    m_bFullScreen = !m_bFullScreen;
    m_pCentralArea->SetBarsHiddenForFullScreen(m_bFullScreen);
}

IContextMenuManager *CMainFrame::GetContextMenuManager()
{
    TE::Base::CheckValidity(m_pContextMenus ? m_pContextMenus->m_nValid : 0, __LINE__, kSourceFile);
    return m_pContextMenus;
}

int CMainFrame::ShowHyperLinkMessage(std::wstring text, int buttons, std::wstring title)
{
    TE::Base::ShowMessage(this,
                          QMessageBox::Information,
                          QString::fromStdWString(title),
                          QString::fromStdWString(text),
                          buttons ? buttons : int(QMessageBox::Ok),
                          int(QMessageBox::Ok));
    return 0;
}

IToolTipManager *CMainFrame::GetToolTipManager()
{
    return m_pToolTips;
}

IOutputWnd *CMainFrame::CreateOutputWnd()
{
    return new COutputWindow();
}

IOutputBar *CMainFrame::GetOutputBar()
{
    return m_pOutputBar;
}

ITemplateManager *CMainFrame::GetTemplateManager()
{
    return m_pTemplates.get();
}

IStatusBar *CMainFrame::GetStatusBar()
{
    return m_pStatusBar;
}

IChildFrame *CMainFrame::GetCurrentFrameOfFirstGroup()
{
    return m_pDocumentsArea ? m_pDocumentsArea->GetCurrentFrame(0) : nullptr;
}

IChildFrame *CMainFrame::GetCurrentFrameOfSecondGroup()
{
    return m_pDocumentsArea ? m_pDocumentsArea->GetCurrentFrame(1) : nullptr;
}

std::vector<IChildFrame *> CMainFrame::GetFirstGroupFrames()
{
    return m_pDocumentsArea ? m_pDocumentsArea->GetFrames(0) : std::vector<IChildFrame *>();
}

std::vector<IChildFrame *> CMainFrame::GetSecondGroupFrames()
{
    return m_pDocumentsArea ? m_pDocumentsArea->GetFrames(1) : std::vector<IChildFrame *>();
}

std::vector<IChildFrame *> CMainFrame::GetAllChildFrames()
{
    std::vector<IChildFrame *> all = GetFirstGroupFrames();
    const std::vector<IChildFrame *> second = GetSecondGroupFrames();
    all.insert(all.end(), second.begin(), second.end());
    return all;
}

IChildFrame *CMainFrame::GetActiveChildFrame()
{
    return m_pDocumentsArea ? m_pDocumentsArea->GetActiveFrame() : nullptr;
}

QWidget *CMainFrame::GetDocumentsArea()
{
    return m_pDocumentsArea;
}

IAppLookManager *CMainFrame::GetAppLookManager()
{
    return m_pLookManager;
}
