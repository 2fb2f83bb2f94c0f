/*
 * Declares an abstract window interface that joins two directions of traffic. Components connect
 * to its public signals to be told of window events and to receive the menu, toolbar or frame a
 * signal carries as its argument. In the other direction they call the pure virtual getters and
 * commands, which a derived class implements. The interface holds no window state beyond the
 * signals and a validity mark that its destructor changes.
 */
#pragma once
// The program's one main window as components and plug-ins see it.

#include "Interface/Signals.h"
#include "Lib/Exceptions.h"

#include <string>
#include <vector>

// Declared at global scope because Qt's classes live there; inside TE::SDK these lines would name
// different, unrelated types.
class QMainWindow;
class QWidget;

namespace TE {
namespace SDK {

class ICommandsStorage;
class IHotKeyManager;
class ITimerController;
class IToolBar;
class IMenu;
class IStatusBarHandler;
class IDocBarManager;
class IOutputWnd;
class IContextMenuManager;
class IContextMenu;
class IToolTipManager;
class IWizardHandler;
class IOutputBar;
class ITemplateManager;
class IStatusBar;
class IChildFrame;
class IDocument;
class IAppLookManager;

class IMainFrame
{
public:
    // The signals are data members placed before m_nValid, so adding, removing or reordering one
    // shifts the offsets that already built plug-ins use.
    Signal<void(IMainFrame *)> sigMainFrameCreated;
    Signal<void(IMainFrame *)> sigMainFrameAddBars;
    Signal<void(IMenu *)> sigFillMenu;
    Signal<void(IMenu *)> sigAfterFillMenu;
    Signal<void(IMenu *)> sigFillLiteMenu;
    Signal<void(IMenu *)> sigFillDSMenu;
    Signal<void(IToolBar *)> sigFillToolBar;
    Signal<void(IMainFrame *)> sigMainFrameReserved;
    Signal<void(IMainFrame *)> sigMainFrameLoaded;
    Signal<void(IContextMenuManager *)> sigFillContextMenus;
    Signal<void(IContextMenu *)> sigFillMDIMenu;
    Signal<void(bool active)> sigActivationChanged;
    Signal<void(IChildFrame *)> sigActiveChildFrameChanged;
    Signal<void(IChildFrame *)> sigChildFrameReserved;
    Signal<void()> sigCommandStatesUpdated;
    Signal<void()> sigScreenChanged;

    int m_nValid = TE::Base::IBase::Alive;

    virtual ICommandsStorage *GetCommandsStorage() = 0;
    virtual IHotKeyManager *GetHotKeyManager() = 0;
    virtual std::wstring GetDefaultBrowserPath() = 0;
    virtual ITimerController *GetTimerController() = 0;
    virtual IToolBar *GetMainToolBar() = 0;
    virtual IMenu *EnterLiteMenuMode() = 0;
    virtual IMenu *LeaveLiteMenuMode() = 0;
    virtual void RebuildMenuBar() = 0;
    virtual IStatusBarHandler *GetStatusBarHandler() = 0;
    virtual IToolBar *CreateToolBar(std::wstring name) = 0;
    // Has a body, so an implementation need not override it, yet it still takes its place in the
    // virtual table; removing it would shift the entries of the methods declared after it.
    virtual void Reserved1() {}
    virtual IDocBarManager *GetDocBarManager() = 0;
    virtual QMainWindow *GetMainWindow() = 0;
    virtual void ShowFullScreen() = 0;
    virtual IOutputWnd *CreateOutputWnd() = 0;
    virtual void *Reserved2() { return nullptr; }
    virtual IContextMenuManager *GetContextMenuManager() = 0;
    virtual IContextMenu *GetMainContextMenu() = 0;
    virtual void Reserved3() {}
    virtual int ShowHyperLinkMessage(std::wstring text, int buttons, std::wstring title) = 0;
    virtual void *Reserved4() { return nullptr; }
    virtual IToolTipManager *GetToolTipManager() = 0;
    virtual std::wstring RunHTMLWizard(std::wstring xml, IWizardHandler *handler) = 0;
    virtual IOutputBar *GetOutputBar() = 0;
    virtual ITemplateManager *GetTemplateManager() = 0;
    virtual IStatusBar *GetStatusBar() = 0;
    virtual IChildFrame *GetCurrentFrameOfFirstGroup() = 0;
    virtual IChildFrame *GetCurrentFrameOfSecondGroup() = 0;
    // Returned by value: the list is a snapshot, and frames opened or closed later do not change a
    // copy already held.
    virtual std::vector<IChildFrame *> GetFirstGroupFrames() = 0;
    virtual std::vector<IChildFrame *> GetSecondGroupFrames() = 0;
    virtual std::vector<IChildFrame *> GetAllChildFrames() = 0;
    virtual IChildFrame *GetActiveChildFrame() = 0;
    virtual IChildFrame *CreateChildFrame(IDocument *document, int option, bool addToArea) = 0;
    virtual void MoveToOtherView() = 0;
    virtual QWidget *GetDocumentsArea() = 0;
    virtual IAppLookManager *GetAppLookManager() = 0;

protected:
    // Protected, so code holding an IMainFrame pointer cannot delete the window through it. The
    // body runs after the derived destructors and before the signals are destroyed.
    virtual ~IMainFrame() { m_nValid = TE::Base::IBase::Dead; }
};

} // namespace SDK
} // namespace TE
