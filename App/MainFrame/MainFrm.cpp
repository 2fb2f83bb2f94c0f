/*
 * Builds the main window and runs its menus, toolbars, docked bars, title, placement, full screen
 * and closing. The constructor creates the parts the others rest on; BuildMenus then creates menus
 * and bars and raises signals, in a fixed order, through which components add their entries. User
 * input, finished commands and document events restart one short timer, and its expiry refreshes
 * the command states. Documents live in the documents area inside the central area, to which most
 * calls about frames and bars are passed on.
 */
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
#include "App/MainFrame/WizardDlg.h"
#include "App/Menu/ContextMenu.h"
#include "App/Menu/Menu.h"
#include "App/ToolBar/Toolbar.h"
#include "App/View/ChildFrame.h"
#include "App/View/CodeCollapsingCmd.h"
#include "Components/ExtendedMenu/ExtendedMenuManager.h"
#include "Components/StdComponent/CheckForUpdates.h"
#include "App/MainFrame/AppLookManager.h"
#include "Components/ToolTip/ToolTipManager.h"
#include "Components/ViewInBrowser/ViewInBrowserManager.h"
#include "Interface/IDocManager.h"
#include "Interface/IEncoding.h"
#include "Interface/IRecentFiles.h"
#include "Interface/IStopCloseManager.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IViewEdit.h"
#include "Interface/SDKExceptions.h"
#include "Lib/MessageBox.h"
#include "Lib/Trace.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QUrl>

#include <boost/make_shared.hpp>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace TE::SDK;

namespace {
const char kSourceFile[] = "App/MainFrame/MainFrm";

// Titles of the top-level menus the frame creates, at positions 0 to 8.
const wchar_t *const kTopMenus[] = {
    L"&File", L"&Search", L"&View", L"&Debug", L"&Project", L"Plug&ins", L"&Tools", L"&Windows", L"&Help"};

const wchar_t kDefaultTitle[] = L"Tessel IDE";
// A longer title keeps its end: the file name matters more than the folders.
constexpr int kMaxTitle = 133;
// The three dots and this tail add up to kMaxTitle, so the two constants change together: a title
// of 140 characters becomes dots plus its last 130, 133 in all.
constexpr int kTitleTail = 130;

const wchar_t kWindowKey[] = L"mainwnd";
const wchar_t kHelpHomeValue[] = L"helphome";
const char kDefaultHelpHome[] = "https://tessel-ide.org/help/";

// "\" and "/" alike, no trailing separator.
QString SlashPath(const std::wstring &path)
{
    QString slashed = QString::fromStdWString(path);
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The size test keeps a lone "/" as it is, while "C:\work\" becomes "C:/work".
    while (slashed.size() > 1 && slashed.endsWith(QLatin1Char('/')))
        slashed.chop(1);
    return slashed;
}

// Whether path lies in folder: "/a/proj2/x" is not in "/a/proj".
bool IsInFolder(const std::wstring &path, const std::wstring &folder)
{
    const QString inner = SlashPath(path);
    const QString outer = SlashPath(folder);
    // An empty folder holds nothing. Without this test the separator added below would make every
    // path that starts with "/" seem to lie in it.
    if (outer.isEmpty())
        return false;
    // The root already ends in the separator; adding another would search for "//".
    if (outer == QLatin1String("/"))
        return inner.startsWith(outer);
    return inner.startsWith(outer + QLatin1Char('/'));
}

// How an answer of the message service closes the box: accepted or rejected.
int DialogResult(int button)
{
    // Buttons that confirm or go on count as accepted; the others, such as No, Cancel, Close and
    // Abort, as rejected. ShowHyperLinkMessage thus gives the same two answers with and without a
    // screen.
    switch (button) {
    case QMessageBox::Ok:
    case QMessageBox::Save:
    case QMessageBox::SaveAll:
    case QMessageBox::Open:
    case QMessageBox::Yes:
    case QMessageBox::YesToAll:
    case QMessageBox::Retry:
    case QMessageBox::Ignore:
        return QDialog::Accepted;
    default:
        return QDialog::Rejected;
    }
}

template<typename T>
void deleteIfAlive(T *&object)
{
    // The caller's pointer is taken by reference and cleared in either case, so a second call with
    // it does nothing.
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
    // The command storage comes first because the context menus created below, and later the main
    // menu and toolbars, are given it.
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
    // A background operation that ended (a transfer, say) changes what commands may
    // run, with no input from the user to refresh their states.
    connect(m_pStatusBar, &CTEStatusBar::sigEndProgress, this, [this] { RestartRefreshTimer(); }, Qt::QueuedConnection);

    m_pDocumentsArea = new CDocumentsArea(app, this, m_pLookManager);
    m_pCentralArea = new CCentralArea(m_pDocumentsArea, this);
    setCentralWidget(m_pCentralArea);
    connect(m_pDocumentsArea, &CDocumentsArea::sigChildFrameActivated, this, &CMainFrame::OnChildFrameActivated);

    // Installed on the application, the filter sees the events of all widgets, so eventFilter also
    // learns of keys, menus and dialogs in other windows.
    app->installEventFilter(this);
    SetTitle(std::wstring());
    resize(1024, 768);
    // The screen to compare with in the Move event; without it the first move would count as a
    // change of screen.
    m_pScreen = screen();
}

CMainFrame::~CMainFrame()
{
    // The filter goes first: the teardown itself sends events, and eventFilter uses the command
    // storage that is deleted at the end.
    m_pApp->removeEventFilter(this);
    // Takes the ownership back from QMainWindow, so that the central area can be deleted here,
    // ahead of the managers, and not a second time by the base class.
    takeCentralWidget();
    delete m_pCentralArea;
    m_pCentralArea = nullptr;
    // Cleared along with the central area; the frame getters test this pointer and answer null or
    // an empty list for the rest of the teardown.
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

// Meant to run once, after the constructor: it creates the toolbar, the menu and several managers
// without looking for earlier ones. The order matters, since each signal lets components use what
// exists by then, and later steps look up menus that earlier ones inserted.
void CMainFrame::BuildMenus()
{
    TE::Base::Trace(QStringLiteral("mainframe build"));
    m_pCommandsStorage->ConnectIconReload(m_pApp);
    m_pMenuBar = menuBar();
    // Keeps the menu bar inside the window on platforms that would move it to a global bar.
    m_pMenuBar->setNativeMenuBar(false);

    m_pMainToolBar = new CMainToolbar();
    // QMainWindow finds toolbars by object name when it saves and restores its state, so a changed
    // name loses the stored position.
    m_pMainToolBar->setObjectName(QStringLiteral("Main Toolbar"));
    m_pMainToolBar->setWindowTitle(m_pApp->LoadQString(L"Main Toolbar"));
    m_pMainMenu = boost::make_shared<CTEMenu>(m_pCommandsStorage, m_pMenuBar);
    // The menu hands out its own root; the reference must not own it.
    m_pMainMenu->SetRootReference(MenuItemPtr(m_pMainMenu.get(), [](IMenuItem *) {}));
    m_pMainToolBar->Init(this, m_pCommandsStorage);
    AddToolBar(m_pMainToolBar);

    // The style is loaded and current from here on; its sheet goes on the application
    // once the bars are in their docks, so that they are styled once, not at each move.
    CHeldStyleSheet heldSheet(m_pLookManager);
    m_pLookManager->LoadStyles();
    m_pToolTips = new CToolTipManager(m_pApp);
    m_pExtendedMenu = new CExtendedMenuManager(m_pApp);
    m_pTemplates->Load(m_pApp);
    // Handlers of this signal run before the output bar exists; those of sigMainFrameAddBars can
    // already use it.
    sigMainFrameCreated(this);

    m_pOutputBar = new COutputBar(m_pApp);
    sigMainFrameAddBars(this);
    heldSheet.Release();

    // Comes after the signals in which components may create toolbars, because a show or hide
    // entry is made for the toolbars known at this moment. One created later gets no entry.
    CreateMainMenu();
    m_pMainMenu->ShowMenuSet(true, true);
    // Entering and leaving lite mode return the same menu object and only switch its mode. The
    // mode is set anew for each signal, since a handler may have switched it in between.
    sigFillLiteMenu(EnterLiteMenuMode());
    sigFillMenu(EnterLiteMenuMode());
    sigAfterFillMenu(EnterLiteMenuMode());
    m_pTemplates->FillFileNewMenu(EnterLiteMenuMode());
    sigFillDSMenu(LeaveLiteMenuMode());

    IMenu *full = LeaveLiteMenuMode();
    MenuItemPtr view = full->GetMenuItem({L"&View"});
    // Inserted at rising positions, so that the separator and the two commands end up in this
    // order, one below the other.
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
    // Counts anew at each call, as every insertion adds an entry. With 12 entries present all
    // three calls answer -1 and append; with 20 they answer 12, 13 and 14.
    const auto at = [&tabRoot](int position) { return position < tabRoot->GetCount() ? position : -1; };
    command = new CMoveToOtherViewCmd(this);
    tabRoot->InsertCommand(command, at(12));
    command = new CCloneToOtherViewCmd(this);
    tabRoot->InsertCommand(command, at(13));
    tabRoot->InsertSeparator(at(14));

    m_pCheckForUpdates = new CCheckForUpdates(m_pApp);
    m_pCheckForUpdates->Start();
    setAcceptDrops(true);

    MenuItemPtr liteView = EnterLiteMenuMode()->GetMenuItem({L"&View"});
    m_pLookManager->FillStylesMenu(liteView);
    command = new CFullScreenCmd(L"fullscreen_01", this);
    liteView->InsertCommand(command, -1);

    m_pMainMenu->ShowMenuSet(false, true);
    FillMainToolBar();
    sigMainFrameLoaded(this);

    RefreshCommandStates();
    m_pCentralArea->ApplyActiveTabs();
    // Documents also open without a command (dropped, handed over by another instance):
    // the command states follow them.
    if (IDocManager *documents = m_pApp->GetDocManager()) {
        m_documentConnections.emplace_back(documents->sigDocumentOpened.connect([this](IDocument *) { RestartRefreshTimer(); }));
        m_documentConnections.emplace_back(documents->sigNewDocument.connect([this](IDocument *) { RestartRefreshTimer(); }));
    }
    // No project manager raises project events yet: OnProjectOpened and OnProjectClosed
    // wait for one to subscribe them.
    UpdateTitle();
    // Restoring the state can place only toolbars that already exist, so it waits until components
    // have had their chances to add theirs.
    RestoreWindowState();
}

void CMainFrame::CreateMainMenu()
{
    // An empty path stands for the root of the menu; longer paths name the titles from the top
    // down, spelled as they were inserted, with the "&".
    MenuItemPtr root = EnterLiteMenuMode()->GetMenuItem({});
    int position = 0;
    for (const wchar_t *title : kTopMenus)
        root->InsertSubMenu(new CEmptyCmd(title), position++);
    // Has to exist before the lookup of "Panels" below.
    EnterLiteMenuMode()->GetMenuItem({L"&View"})->InsertSubMenu(new CEmptyCmd(L"Panels"), 1);

    // Sorted by name, so the order of the entries does not depend on the container.
    std::vector<QToolBar *> sorted(m_toolBars.begin(), m_toolBars.end());
    std::sort(sorted.begin(), sorted.end(), [](QToolBar *a, QToolBar *b) {
        return a->objectName() < b->objectName();
    });
    MenuItemPtr panels = EnterLiteMenuMode()->GetMenuItem({L"&View", L"Panels"});
    MenuItemPtr areaRoot = m_pToolBarAreaMenu->GetMenuItem({});
    for (QToolBar *toolBar : sorted) {
        // Each of the two menus gets a command of its own. Both read the toolbar's state when they
        // update, so their ticks agree whichever one was used.
        ICommand *cmd = new CShowHideTollBarCmd(toolBar->objectName().toStdWString(), toolBar);
        panels->InsertCommand(cmd, -1);
        cmd = new CShowHideTollBarCmd(toolBar->objectName().toStdWString(), toolBar);
        areaRoot->InsertCommand(cmd, -1);
    }
    m_pDocBarManager->AddBarCommands(m_pToolBarAreaMenu);
}

void CMainFrame::FillMainToolBar()
{
    // Emptied first, so that filling the toolbar again does not double its buttons.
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
    // The name also serves as the key under which QMainWindow stores the position, so two toolbars
    // should not share one.
    toolBar->setObjectName(QString::fromStdWString(name));
    toolBar->setWindowTitle(QString::fromStdWString(name));
    toolBar->Init(this, m_pCommandsStorage, name);
    AddToolBar(toolBar);
    // A break goes behind the toolbars present so far, so the next one added at the top starts a
    // new row.
    if (name == L"Debug Toolbar")
        addToolBarBreak(Qt::TopToolBarArea);
    return toolBar;
}

// Answers whether the window may close. The tab order is remembered and the session saved before
// the session's Close runs, which may refuse; a missing session refuses as well. The session state
// follows only after a successful Close, and the stop-close manager has the last word: its
// question is asked only when it reports that closing is not possible.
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

// The window state is written only once closing is certain, so a refused close leaves the stored
// values alone.
void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // Stored in full screen, the next start would begin full screen with its bars hidden.
    if (m_bFullScreen)
        LeaveFullScreen();
    SaveWindowState();
    event->accept();
    // The window goes: files handed over from now on would open nowhere.
    if (m_pApp)
        m_pApp->GiveUpInstanceRole();
}

void CMainFrame::SaveWindowState()
{
    ITERegistryManager *registry = m_pApp->GetRegistryManager();
    if (!registry)
        return;
    // The state is binary and the registry takes text, hence base64. The 0 is a version number:
    // restoreState must be given the same one, or it refuses the data.
    registry->SetValue(kWindowKey, L"state", QString::fromLatin1(saveState(0).toBase64()).toStdWString());
    registry->SetValue(kWindowKey, L"geometry", QString::fromLatin1(saveGeometry().toBase64()).toStdWString());
}

void CMainFrame::RestoreWindowState()
{
    ITERegistryManager *registry = m_pApp->GetRegistryManager();
    // Without a registry both values stay empty, which leads to the first-start placement and the
    // toolbars as built.
    const std::wstring geometry = registry ? registry->GetValue(kWindowKey, L"geometry") : std::wstring();
    const std::wstring state = registry ? registry->GetValue(kWindowKey, L"state") : std::wstring();
    // Damaged values restore nothing; the window takes the first-start size then.
    if (geometry.empty() || !restoreGeometry(QByteArray::fromBase64(QString::fromStdWString(geometry).toLatin1())))
        PlaceFirstWindow();
    if (!state.empty())
        restoreState(QByteArray::fromBase64(QString::fromStdWString(state).toLatin1()), 0);
}

void CMainFrame::PlaceFirstWindow()
{
    // Most of the screen to work in: about 85% of the available area (each side about
    // 92%), centred; a small screen is all taken.
    QScreen *current = screen() ? screen() : QGuiApplication::primaryScreen();
    // With no screen known the window keeps the size the constructor gave it.
    if (!current) {
        resize(1024, 768);
        return;
    }
    const QRect available = current->availableGeometry();
    // One short side is enough: an area of 1366 by 728 is wide enough but too low, so all of it is
    // taken.
    if (available.width() < 1280 || available.height() < 800) {
        // The whole available area, as maximised, but a window the user may still size.
        setGeometry(available);
        return;
    }
    // The root turns a share of the area into a share of each side. An area of 1920 by 1040 gives
    // a window of 1770 by 958, about 85% of its pixels.
    const double side = std::sqrt(0.85);
    const QSize size(int(available.width() * side), int(available.height() * side));
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
}

bool CMainFrame::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate: {
        // Qt gives the keyboard back to the widget that had it in this window, once this
        // event is done; when there is none that shows (the first activation, a view
        // focused before it was shown) the active document's view takes it.
        QWidget *last = focusWidget();
        if (!last || !last->isVisible() || last->focusPolicy() == Qt::NoFocus) {
            if (CChildFrame *frame = m_pDocumentsArea ? m_pDocumentsArea->GetActiveChildFrame() : nullptr)
                frame->FocusView();
        }
        break;
    }
    case QEvent::ActivationChange:
        sigActivationChanged(isActiveWindow());
        break;
    case QEvent::Move: {
        QScreen *current = screen();
        // Dragging the window sends many move events; remembering the screen raises the signal
        // once per change. A null screen is passed over and the last known one kept.
        if (current && current != m_pScreen) {
            m_pScreen = current;
            sigScreenChanged();
            // Font metrics differ between screens of different density.
            for (IChildFrame *frame : {GetCurrentFrameOfFirstGroup(), GetCurrentFrameOfSecondGroup()}) {
                // Either group may have no current frame, and a view need not hold a text editor,
                // so each step down to the editor may come out null and skip the refresh.
                auto *view = frame ? dynamic_cast<IStandartView *>(frame->GetView()) : nullptr;
                if (TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr)
                    edit->Refresh();
            }
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::event(event);
}

void CMainFrame::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken only in full screen; otherwise it goes on to the base class like other keys.
    // Keys arrive here when the focused widget has not used them up.
    if (event->key() == Qt::Key_Escape && m_bFullScreen) {
        LeaveFullScreen();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        ITERegistryManager *registry = m_pApp->GetRegistryManager();
        QString address = registry ? QString::fromStdWString(registry->GetValue(kWindowKey, kHelpHomeValue)) : QString();
        // A help address stored in the registry takes precedence; this is the fallback when there
        // is none or no registry.
        if (address.isEmpty())
            address = QLatin1String(kDefaultHelpHome);
        QDesktopServices::openUrl(QUrl(address));
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CMainFrame::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_pToolBarAreaMenu) {
        QMainWindow::contextMenuEvent(event);
        return;
    }
    m_pToolBarAreaMenu->Rebuild();
    m_pToolBarAreaMenu->Popup(event->globalPos());
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends a drop only to a widget that accepted the drag on entry, so this test decides what
    // dropEvent can receive.
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QMainWindow::dragEnterEvent(event);
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls()) {
        QMainWindow::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    IDocManager *documents = m_pApp->GetDocManager();
    if (!documents)
        return;
    for (const QUrl &url : data->urls()) {
        // Addresses that are no local file are skipped; the others still open.
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
        // Each file has its own try block, so one that fails to open does not keep the following
        // ones from opening.
        try {
            documents->OpenDocument(file, FindRecentEncoding(file), 1);
        } catch (const std::exception &) {
            // The document manager has said what went wrong.
        }
    }
}

TE::Encoding::IEnc *CMainFrame::FindRecentEncoding(const std::wstring &path)
{
    ITERegistryManager *registry = m_pApp->GetRegistryManager();
    IRecentFilesManager *recent = registry ? registry->GetRecentFilesManager() : nullptr;
    TE::Encoding::IEncoding *encodings = m_pApp->GetEncoding();
    // Null means that no encoding is known for the file; a path that is in no record ends the same
    // way.
    if (!recent || !encodings)
        return nullptr;
    const std::vector<SRecentFileInfo> files = recent->GetFiles();
    // Both sides pass through SlashPath, so a record written with backslashes matches the same
    // path written with slashes.
    const QString wanted = SlashPath(path);
    // The file itself first; a record differing only in letter case is the fallback.
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        // The whole list is searched once per sensitivity. If it holds "A.txt" before "a.txt" and
        // "a.txt" is wanted, the first pass skips to the second record, where a single search
        // ignoring case would stop at the first.
        for (const SRecentFileInfo &info : files) {
            if (SlashPath(info.sFileName).compare(wanted, sensitivity) == 0)
                return encodings->FindByMib(info.nEncoding);
        }
    }
    return nullptr;
}

void CMainFrame::SetTitle(std::wstring title)
{
    setWindowTitle(QString::fromStdWString(title.empty() ? std::wstring(kDefaultTitle) : title));
}

std::wstring CMainFrame::ComposeTitle(const std::wstring &projectName,
                                      const std::wstring &projectFolder,
                                      const std::wstring &documentTitle)
{
    // For a project "Demo" in "/w/demo", the document "/w/demo/a.txt" gives "Demo -
    // /w/demo/a.txt", and "/x/b.txt" outside it stands alone. Without a document the project name
    // remains, and without both the result is empty, which SetTitle replaces with the default
    // title.
    std::wstring title = projectName;
    if (!documentTitle.empty()) {
        title = documentTitle;
        if (!projectName.empty() && IsInFolder(documentTitle, projectFolder))
            title = projectName + L" - " + documentTitle;
    }
    // Counted in UTF-16 units, as the window shows them.
    const QString shown = QString::fromStdWString(title);
    if (shown.size() > kMaxTitle)
        return (QStringLiteral("...") + shown.right(kTitleTail)).toStdWString();
    return title;
}

std::wstring CMainFrame::ActiveDocumentTitle()
{
    // The active window's document: while a file opens, its window is activated before
    // the document manager lists the document.
    IChildFrame *frame = GetActiveChildFrame();
    IDocument *document = frame ? frame->GetDocument() : nullptr;
    return document ? document->GetTitle() : std::wstring();
}

void CMainFrame::UpdateTitle()
{
    // No project manager exists yet: no project name or folder.
    const std::wstring projectName;
    const std::wstring projectFolder;
    std::wstring documentTitle;
    try {
        documentTitle = ActiveDocumentTitle();
    } catch (const std::exception &) {
        // What was found so far makes the title.
    }
    SetTitle(ComposeTitle(projectName, projectFolder, documentTitle));
}

void CMainFrame::OnProjectOpened()
{
    UpdateTitle();
}

void CMainFrame::OnProjectClosed()
{
    std::wstring title;
    try {
        title = ActiveDocumentTitle();
    } catch (const std::exception &) {
        title.clear();
    }
    SetTitle(ComposeTitle(std::wstring(), std::wstring(), title));
}

void CMainFrame::OnChildFrameTitleChanged()
{
    UpdateTitle();
}

void CMainFrame::OnChildFrameViewGotFocus()
{
    UpdateTitle();
}

void CMainFrame::RefreshCommandStates()
{
    m_pCommandsStorage->UpdateCommandUI();
    sigCommandStatesUpdated();
}

// Starts the wait afresh, so a burst of events leads to one refresh about 100 ms after the last:
// releases at 0, 60 and 120 ms refresh at about 220 ms. The id -1 means that no timer runs.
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

// Only watches: after its own work each event goes to the base filter, so the widget it was meant
// for still receives it.
bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::ApplicationStateChange:
        RestartRefreshTimer();
        break;
    // The idle refresh may not have run since the last key: whatever the user is about
    // to activate asks its command for the state of now first. A key comes here before
    // the shortcut map looks for an enabled action.
    case QEvent::ShortcutOverride:
        m_pCommandsStorage->UpdateCommandsForKey(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::Show:
        // Entries are brought up to date while the menu is being shown, so the user does not find
        // a state from before the last refresh.
        if (auto *menu = qobject_cast<QMenu *>(watched))
            m_pCommandsStorage->UpdateCommandsOf(menu->actions());
        break;
    case QEvent::Hide:
        // A dialog of this window closed: the keyboard comes back to this window (a
        // window manager may have left it with nobody) and so to the document's view.
        if (auto *dialog = qobject_cast<QDialog *>(watched)) {
            if (dialog->isWindow() && (!dialog->parentWidget() || dialog->parentWidget()->window() == this))
                QTimer::singleShot(0, this, &CMainFrame::TakeBackKeyboard);
        }
        break;
    case QEvent::MouseButtonPress:
        // Only buttons that carry a default action stand for a command; the press updates it
        // before the release triggers the click.
        if (auto *button = qobject_cast<QToolButton *>(watched)) {
            if (QAction *action = button->defaultAction())
                m_pCommandsStorage->UpdateCommandsOf({action});
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::TakeBackKeyboard()
{
    // This runs from the event loop, some time after the dialog was hidden, so the situation is
    // checked again: another modal dialog or an open menu must not lose the keyboard.
    if (!isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // Another window of the program the user went on to keeps the keyboard.
    QWidget *active = QApplication::activeWindow();
    if (active && active != this && active->isVisible())
        return;
    if (!isActiveWindow())
        activateWindow();
    QWidget *focused = QApplication::focusWidget();
    // A visible widget of this window that already has the focus keeps it; only otherwise does the
    // active document's view take it.
    if (focused && focused->window() == this && focused->isVisible())
        return;
    if (CChildFrame *frame = m_pDocumentsArea ? m_pDocumentsArea->GetActiveChildFrame() : nullptr)
        frame->FocusView();
}

void CMainFrame::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_nRefreshTimer) {
        // Qt timers repeat until they are killed, so this makes it a single shot. The id is reset
        // before the refresh, so that a restart during the refresh sets up a new timer that stays
        // known.
        killTimer(m_nRefreshTimer);
        m_nRefreshTimer = -1;
        RefreshCommandStates();
        m_pStatusBar->RefreshPositionTexts();
        return;
    }
    // Other timers of this window belong to the controller, which is told the id.
    m_timerController.OnTimerEvent(event->timerId());
}

void CMainFrame::OnChildFrameActivated(IChildFrame *frame)
{
    if (auto *child = dynamic_cast<CChildFrame *>(frame)) {
        // A frame is activated again and again. The unique connection keeps a single link per
        // signal, where plain ones would pile up and run the slot several times for one change.
        connect(child, &QWidget::windowTitleChanged, this, &CMainFrame::OnChildFrameTitleChanged, Qt::UniqueConnection);
        connect(child, &CChildFrame::qsigOnViewGotFocus, this, &CMainFrame::OnChildFrameViewGotFocus, Qt::UniqueConnection);
    }
    UpdateTitle();
    // Refreshed at once rather than through the timer, so the commands fit the new document before
    // the signal below goes out.
    RefreshCommandStates();
    // The encoding and line-break labels belong to the document now active, however it
    // became active.
    if (m_pStatusBar)
        m_pStatusBar->RefreshPositionTexts();
    // With no active frame left the title and states are still updated, but listeners are not
    // called with a null frame.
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

// Without a document manager the count is 0, which disables the commands for moving and cloning.
int CMainFrame::GetDocumentCount() const
{
    IDocManager *documents = m_pApp->GetDocManager();
    return documents ? documents->GetDocumentCount() : 0;
}

IChildFrame *CMainFrame::CreateChildFrame(IDocument *document, int, bool addToArea)
{
    IDocManager *documents = m_pApp->GetDocManager();
    auto *frame = new CChildFrame(document, documents ? documents->GetDocTemplate() : nullptr);
    // When it is not added to the area, the frame is returned without a parent, and placing it is
    // up to the caller.
    if (addToArea) {
        if (m_pMainMenu)
            m_pMainMenu->ShowMenuSet(false, true);
        m_pDocumentsArea->AddChildFrame(frame);
        RefreshCommandStates();
    }
    return frame;
}

// Looks for another frame of the active document and activates it. True means that the document
// was already shown elsewhere and nothing more is to be done; false means that it has one frame
// only, or that no suitable document is active.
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
    // A document that already has a second view is only switched to, so repeating the move or the
    // clone does not pile up views.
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

std::wstring CMainFrame::RunHTMLWizard(std::wstring xml, TE::SDK::IWizardHandler *handler)
{
    // The handler receives the values; the call itself answers nothing.
    CWizardDlg dialog(m_pApp, xml, handler, this);
    TE::Base::ShowDialog(dialog);
    return std::wstring();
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
    // An object that is no widget, or null, is ignored here and in ShowBar, and IsBarVisible
    // answers false for it.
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
    // The same call leads in and out, so the full-screen command works as a toggle.
    if (m_bFullScreen) {
        LeaveFullScreen();
        return;
    }
    m_bFullScreen = true;
    // Read before showFullScreen, which replaces the maximised state; LeaveFullScreen needs it to
    // choose the way back.
    m_bWasMaximized = isMaximized();
    showFullScreen();
    m_pStatusBar->hide();
    m_toolBarsWereVisible.clear();
    for (QToolBar *toolBar : m_toolBars) {
        // Recorded before hiding, so that a toolbar the user had switched off is not brought back
        // afterwards.
        m_toolBarsWereVisible[toolBar] = !toolBar->isHidden();
        toolBar->hide();
    }
    m_pCentralArea->SetBarsHiddenForFullScreen(true);
}

void CMainFrame::LeaveFullScreen()
{
    m_bFullScreen = false;
    if (m_bWasMaximized)
        showMaximized();
    else
        showNormal();
    m_pStatusBar->show();
    // Toolbars created during full screen are not in this record and keep the state they have.
    for (const auto &entry : m_toolBarsWereVisible) {
        // Toolbars may have gone since.
        if (entry.second && m_toolBars.count(entry.first))
            entry.first->show();
    }
    m_toolBarsWereVisible.clear();
    m_pCentralArea->SetBarsHiddenForFullScreen(false);
}

IContextMenuManager *CMainFrame::GetContextMenuManager()
{
    TE::Base::CheckValidity(m_pContextMenus ? m_pContextMenus->m_nValid : 0, __LINE__, kSourceFile);
    return m_pContextMenus;
}

int CMainFrame::ShowHyperLinkMessage(std::wstring text, int buttons, std::wstring title)
{
    // No buttons at all would leave a box without one to answer it, so 0 becomes OK.
    const int shown = buttons ? buttons : int(QMessageBox::Ok);
    // Nobody could answer the box without a screen: the message service answers.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return DialogResult(TE::Base::ShowMessage(this,
                                                  QMessageBox::Information,
                                                  QString::fromStdWString(title),
                                                  QString::fromStdWString(text),
                                                  shown,
                                                  int(QMessageBox::Ok)));
    }
    CHyperLinkMessageBox box(this, text, shown, title);
    // The result is accepted or rejected, not the button pressed; callers offering more than two
    // choices cannot tell them apart.
    return box.exec();
}

IToolTipManager *CMainFrame::GetToolTipManager()
{
    return m_pToolTips;
}

IOutputWnd *CMainFrame::CreateOutputWnd()
{
    // Each call makes a new window that the frame does not keep, so it is the caller who has to
    // hold on to it.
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
    // Group numbers count from 0, so the first group is 0 and the second 1 in these getters.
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
    // Frames of the first group come before those of the second. A document shown in both groups
    // appears once for each of its frames, so the list can be longer than the list of documents.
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
