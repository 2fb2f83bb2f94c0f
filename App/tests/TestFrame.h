/*
 * Serves as a real Qt window and as the program's main frame in one object. Code that asks for the
 * docking-bar manager or the main window gets what the two public fields hold at that moment;
 * other requests get null, zero or an empty value, and the commands do nothing. A test sets the
 * fields before the service under test reads them.
 */
#pragma once
// A main window host for unit tests of services that reach the main frame: every
// service absent unless the test hands it over (docking-bar manager) or overrides it.

#include "Interface/IMainFrame.h"

#include <QMainWindow>

class CTestFrame : public QMainWindow, public TE::SDK::IMainFrame
{
public:
    // Not owned: the frame never deletes it, so the test keeps the manager alive for as long as
    // the service may use it.
    TE::SDK::IDocBarManager *m_pBars = nullptr;
    // What GetMainWindow answers; this window unless a test says otherwise.
    QMainWindow *m_pWindow = this;

    TE::SDK::ICommandsStorage *GetCommandsStorage() override { return nullptr; }
    TE::SDK::IHotKeyManager *GetHotKeyManager() override { return nullptr; }
    std::wstring GetDefaultBrowserPath() override { return {}; }
    TE::SDK::ITimerController *GetTimerController() override { return nullptr; }
    TE::SDK::IToolBar *GetMainToolBar() override { return nullptr; }
    TE::SDK::IMenu *EnterLiteMenuMode() override { return nullptr; }
    TE::SDK::IMenu *LeaveLiteMenuMode() override { return nullptr; }
    void RebuildMenuBar() override {}
    TE::SDK::IStatusBarHandler *GetStatusBarHandler() override { return nullptr; }
    TE::SDK::IToolBar *CreateToolBar(std::wstring) override { return nullptr; }
    TE::SDK::IDocBarManager *GetDocBarManager() override { return m_pBars; }
    // Read afresh on each call, so a test can switch windows midway, or set the field to null to
    // play a program without a main window.
    QMainWindow *GetMainWindow() override { return m_pWindow; }
    // Not QWidget::showFullScreen, which differs in its first letter: a call through the interface
    // leaves the window as it is.
    void ShowFullScreen() override {}
    TE::SDK::IOutputWnd *CreateOutputWnd() override { return nullptr; }
    TE::SDK::IContextMenuManager *GetContextMenuManager() override { return nullptr; }
    TE::SDK::IContextMenu *GetMainContextMenu() override { return nullptr; }
    int ShowHyperLinkMessage(std::wstring, int, std::wstring) override { return 0; }
    TE::SDK::IToolTipManager *GetToolTipManager() override { return nullptr; }
    std::wstring RunHTMLWizard(std::wstring, TE::SDK::IWizardHandler *) override { return {}; }
    TE::SDK::IOutputBar *GetOutputBar() override { return nullptr; }
    TE::SDK::ITemplateManager *GetTemplateManager() override { return nullptr; }
    TE::SDK::IStatusBar *GetStatusBar() override { return nullptr; }
    TE::SDK::IChildFrame *GetCurrentFrameOfFirstGroup() override { return nullptr; }
    TE::SDK::IChildFrame *GetCurrentFrameOfSecondGroup() override { return nullptr; }
    // The frame lists are empty, so a service that loops over them does no work.
    std::vector<TE::SDK::IChildFrame *> GetFirstGroupFrames() override { return {}; }
    std::vector<TE::SDK::IChildFrame *> GetSecondGroupFrames() override { return {}; }
    std::vector<TE::SDK::IChildFrame *> GetAllChildFrames() override { return {}; }
    TE::SDK::IChildFrame *GetActiveChildFrame() override { return nullptr; }
    // Creates nothing and leaves the document untouched; the caller gets null.
    TE::SDK::IChildFrame *CreateChildFrame(TE::SDK::IDocument *, int, bool) override
    {
        return nullptr;
    }
    void MoveToOtherView() override {}
    QWidget *GetDocumentsArea() override { return nullptr; }
    TE::SDK::IAppLookManager *GetAppLookManager() override { return nullptr; }
};
