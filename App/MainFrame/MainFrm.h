#pragma once
// The program's one main window: commands, menus, toolbars, status bar, bars, the
// documents area, timers and the events through which components fill them.

#include "App/MainFrame/Timers.h"
#include "Interface/IMainFrame.h"
#include "Interface/IDocument.h"
#include "Interface/IMenu.h"

#include <boost/signals2/connection.hpp>

#include <QMainWindow>

#include <map>
#include <memory>
#include <set>

class CTesselApp;
class CRegistryCommandsStorage;
class CTEMenu;
class CMainToolbar;
class CDocBarManager;
class CCheckForUpdates;
class CContextMenuManager;
class CTEStatusBar;
class CStatusBarHandler;
class COutputBar;
class CToolTipManager;
class CExtendedMenuManager;
class CAppLookManager;
class CDocumentsArea;
class CCentralArea;
class CTemplateManager;
class CViewInBrowserManager;
class QScreen;
class QToolBar;

namespace TE {
namespace Encoding {
class IEnc;
}
} // namespace TE

class CMainFrame : public QMainWindow, public TE::SDK::IMainFrame
{
    Q_OBJECT

public:
    explicit CMainFrame(CTesselApp *app);
    ~CMainFrame() override;

    // The second construction stage, once every component and plug-in is initialised.
    void BuildMenus();
    void RefreshCommandStates();
    void FillMainToolBar();
    void PopupMainContextMenu(int x, int y);
    int GetDocumentCount() const;
    void CloneToOtherView();
    CRegistryCommandsStorage *GetRegistryCommandsStorage() const { return m_pCommandsStorage; }

    // Docking bars, forwarded to the central area.
    void AddBar(QObject *bar, int area);
    bool IsBarVisible(QObject *bar);
    void ShowBar(QObject *bar, bool show);
    CCentralArea *GetCentralArea() const { return m_pCentralArea; }

    // The title: the active document's, behind the project's name when the document lies
    // in the project folder; "Tessel IDE" when there is neither.
    void UpdateTitle();
    void SetTitle(std::wstring title);
    // The title for these parts, shortened to its end when long.
    static std::wstring ComposeTitle(const std::wstring &projectName,
                                     const std::wstring &projectFolder,
                                     const std::wstring &documentTitle);
    void OnProjectOpened();
    void OnProjectClosed();
    // The encoding remembered in the recent files for path, or null.
    TE::Encoding::IEnc *FindRecentEncoding(const std::wstring &path);
    // The geometry and the bars' layout, under "mainwnd" in the settings store.
    void SaveWindowState();
    void RestoreWindowState();
    // The window of a first start, or of a start whose stored geometry is damaged.
    void PlaceFirstWindow();
    bool IsFullScreen() const { return m_bFullScreen; }

    // IMainFrame
    TE::SDK::ICommandsStorage *GetCommandsStorage() override;
    TE::SDK::IHotKeyManager *GetHotKeyManager() override;
    std::wstring GetDefaultBrowserPath() override;
    TE::SDK::ITimerController *GetTimerController() override { return &m_timerController; }
    TE::SDK::IToolBar *GetMainToolBar() override;
    TE::SDK::IMenu *EnterLiteMenuMode() override;
    TE::SDK::IMenu *LeaveLiteMenuMode() override;
    void RebuildMenuBar() override;
    TE::SDK::IStatusBarHandler *GetStatusBarHandler() override;
    TE::SDK::IToolBar *CreateToolBar(std::wstring name) override;
    TE::SDK::IDocBarManager *GetDocBarManager() override;
    QMainWindow *GetMainWindow() override { return this; }
    void ShowFullScreen() override;
    TE::SDK::IOutputWnd *CreateOutputWnd() override;
    TE::SDK::IContextMenuManager *GetContextMenuManager() override;
    TE::SDK::IContextMenu *GetMainContextMenu() override { return m_pTabMenu; }
    int ShowHyperLinkMessage(std::wstring text, int buttons, std::wstring title) override;
    TE::SDK::IToolTipManager *GetToolTipManager() override;
    std::wstring RunHTMLWizard(std::wstring xml, TE::SDK::IWizardHandler *handler) override;
    TE::SDK::IOutputBar *GetOutputBar() override;
    TE::SDK::ITemplateManager *GetTemplateManager() override;
    TE::SDK::IStatusBar *GetStatusBar() override;
    TE::SDK::IChildFrame *GetCurrentFrameOfFirstGroup() override;
    TE::SDK::IChildFrame *GetCurrentFrameOfSecondGroup() override;
    std::vector<TE::SDK::IChildFrame *> GetFirstGroupFrames() override;
    std::vector<TE::SDK::IChildFrame *> GetSecondGroupFrames() override;
    std::vector<TE::SDK::IChildFrame *> GetAllChildFrames() override;
    TE::SDK::IChildFrame *GetActiveChildFrame() override;
    // The option is not read; a window not added to the area is placed by the caller.
    TE::SDK::IChildFrame *CreateChildFrame(TE::SDK::IDocument *document, int option, bool addToArea) override;
    void MoveToOtherView() override;
    QWidget *GetDocumentsArea() override;
    TE::SDK::IAppLookManager *GetAppLookManager() override;

public slots:
    void OnChildFrameActivated(TE::SDK::IChildFrame *frame);
    void OnAfterCommand();
    void OnNewWindow();

    // True when the program may close: every document closed with its questions
    // answered and no component asks to wait.
    virtual bool CanClose();
    // Back from full screen: the window as it was, with the bars that were shown.
    virtual void LeaveFullScreen();

private slots:
    void OnChildFrameTitleChanged();
    void OnChildFrameViewGotFocus();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // After a dialog of this window closed: this window active, the document's view
    // with the keyboard, unless the user went on to another window or dialog.
    void TakeBackKeyboard();
    void timerEvent(QTimerEvent *event) override;

private:
    void CreateMainMenu();
    void RestartRefreshTimer();
    void AddToolBar(QToolBar *toolBar);
    // The title of the active window's document; "" without one.
    std::wstring ActiveDocumentTitle();
    // Activates another window of the active window's document; false when it has none.
    bool ActivateOtherView();

    std::set<QToolBar *> m_toolBars;
    std::unique_ptr<CViewInBrowserManager> m_pBrowser;
    std::unique_ptr<CTemplateManager> m_pTemplates;
    TE::SDK::CTimerController m_timerController;
    CRegistryCommandsStorage *m_pCommandsStorage = nullptr;
    boost::shared_ptr<CTEMenu> m_pMainMenu;
    QMenuBar *m_pMenuBar = nullptr;
    CMainToolbar *m_pMainToolBar = nullptr;
    CAppLookManager *m_pLookManager = nullptr;
    CDocBarManager *m_pDocBarManager = nullptr;
    CCheckForUpdates *m_pCheckForUpdates = nullptr;
    CContextMenuManager *m_pContextMenus = nullptr;
    TE::SDK::IContextMenu *m_pTabMenu = nullptr;
    TE::SDK::IContextMenu *m_pTemporaryMenu = nullptr;
    TE::SDK::IContextMenu *m_pToolBarAreaMenu = nullptr;
    CTesselApp *m_pApp = nullptr;
    CTEStatusBar *m_pStatusBar = nullptr;
    CStatusBarHandler *m_pStatusBarHandler = nullptr;
    COutputBar *m_pOutputBar = nullptr;
    CToolTipManager *m_pToolTips = nullptr;
    CExtendedMenuManager *m_pExtendedMenu = nullptr;
    int m_nRefreshTimer = -1;
    CDocumentsArea *m_pDocumentsArea = nullptr;
    CCentralArea *m_pCentralArea = nullptr;
    bool m_bFullScreen = false;
    bool m_bWasMaximized = false;
    // Whether each toolbar was shown when full screen began.
    std::map<QToolBar *, bool> m_toolBarsWereVisible;
    QScreen *m_pScreen = nullptr;
    std::vector<boost::signals2::scoped_connection> m_documentConnections;
};
