#pragma once
// The program's one main window.

#include "App/MainFrame/Timers.h"
#include "Interface/IMainFrame.h"

#include <QMainWindow>

class CTesselApp;

class CMainFrame : public QMainWindow, public TE::SDK::IMainFrame
{
    Q_OBJECT

public:
    explicit CMainFrame(CTesselApp *app);
    ~CMainFrame() override;

    // The second construction stage, once every component and plug-in is initialised.
    void BuildMenus();
    void RefreshCommandStates();

    TE::SDK::ICommandsStorage *GetCommandsStorage() override { return nullptr; }
    TE::SDK::IHotKeyManager *GetHotKeyManager() override { return nullptr; }
    std::wstring GetDefaultBrowserPath() override { return {}; }
    TE::SDK::ITimerController *GetTimerController() override { return &m_timerController; }
    TE::SDK::IToolBar *GetMainToolBar() override { return nullptr; }
    TE::SDK::IMenu *EnterLiteMenuMode() override { return nullptr; }
    TE::SDK::IMenu *LeaveLiteMenuMode() override { return nullptr; }
    void RebuildMenuBar() override {}
    TE::SDK::IStatusBarHandler *GetStatusBarHandler() override { return nullptr; }
    TE::SDK::IToolBar *CreateToolBar(std::wstring) override { return nullptr; }
    TE::SDK::IDocBarManager *GetDocBarManager() override { return nullptr; }
    QMainWindow *GetMainWindow() override { return this; }
    void ShowFullScreen() override {}
    TE::SDK::IOutputWnd *CreateOutputWnd() override { return nullptr; }
    TE::SDK::IContextMenuManager *GetContextMenuManager() override { return nullptr; }
    TE::SDK::IContextMenu *GetMainContextMenu() override { return nullptr; }
    int ShowHyperLinkMessage(std::wstring text, int buttons, std::wstring title) override;
    TE::SDK::IToolTipManager *GetToolTipManager() override { return nullptr; }
    std::wstring RunHTMLWizard(std::wstring, TE::SDK::IWizardHandler *) override { return {}; }
    TE::SDK::IOutputBar *GetOutputBar() override { return nullptr; }
    TE::SDK::ITemplateManager *GetTemplateManager() override { return nullptr; }
    TE::SDK::IStatusBar *GetStatusBar() override { return nullptr; }
    TE::SDK::IChildFrame *GetCurrentFrameOfFirstGroup() override { return nullptr; }
    TE::SDK::IChildFrame *GetCurrentFrameOfSecondGroup() override { return nullptr; }
    std::vector<TE::SDK::IChildFrame *> GetFirstGroupFrames() override { return {}; }
    std::vector<TE::SDK::IChildFrame *> GetSecondGroupFrames() override { return {}; }
    std::vector<TE::SDK::IChildFrame *> GetAllChildFrames() override { return {}; }
    TE::SDK::IChildFrame *GetActiveChildFrame() override { return nullptr; }
    TE::SDK::IChildFrame *CreateChildFrame(TE::SDK::IDocument *, int, bool) override
    {
        return nullptr;
    }
    void MoveToOtherView() override {}
    QWidget *GetDocumentsArea() override { return nullptr; }
    TE::SDK::IAppLookManager *GetAppLookManager() override { return nullptr; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    TE::SDK::CTimerController m_timerController;
    CTesselApp *m_pApp = nullptr;
};
