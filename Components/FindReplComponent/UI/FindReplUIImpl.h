/*
 * Splits the find user interface into an abstract face, its implementation and a thin adapter for
 * other components. CFindReplUIImpl starts with no application, finder or dialog. Init() is handed
 * the first two, and the signal connections, handlers and runner are kept as members beside the
 * dialog. CFinderController holds no state but a pointer to the face and forwards its calls there
 * unchanged.
 */
#pragma once
// The find component's user interface: the "&Search" entries, the main toolbar buttons,
// the "Search Result" bar's context menu, and the dialog with its runner; and the finder
// controller other components drive it through.

#include "Components/FindReplComponent/UI/FindReplaceDlg.h"
#include "Interface/IFinderController.h"
#include "Interface/SDKImpl.h"

#include <QPointer>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CFindReplCmp;
class CFRDlgRunner;
class CFRDlgOpenCloseDocHandler;
class CFRDlgOpenCloseProjectHandler;
class CFRDlgSelectionChangeHandler;

namespace TE {
namespace SDK {
class IApplication;
class IBar;
class IContextMenu;
class IContextMenuManager;
class IMainFrame;
class IMenu;
class IOutputWnd;
class IToolBar;
} // namespace SDK
} // namespace TE

class CFindReplUI
{
public:
    virtual ~CFindReplUI() = default;
    virtual void Init(TE::SDK::IApplication *app, CFindReplCmp *finder) = 0;
    virtual bool IsDialogVisible() = 0;
    virtual void Release() = 0;
    virtual TE::SDK::IBar *GetResultBar() = 0;
    virtual TE::SDK::IOutputWnd *GetOutputWnd() = 0;
    virtual void CloseDialog() = 0;
    virtual void EnableFindAll(bool enable) = 0;
    virtual void FindInFolder(const std::wstring &path) = 0;
};

class CFindReplUIImpl final : public CFindReplUI
{
public:
    CFindReplUIImpl();

    void Init(TE::SDK::IApplication *app, CFindReplCmp *finder) override;
    bool IsDialogVisible() override;
    void Release() override;
    TE::SDK::IBar *GetResultBar() override;
    TE::SDK::IOutputWnd *GetOutputWnd() override;
    void CloseDialog() override;
    void EnableFindAll(bool enable) override;
    void FindInFolder(const std::wstring &path) override;

    CFindReplaceDlg *GetDialog() const;

private:
    // Private, so outside code can delete the object only through a CFindReplUI pointer, whose
    // virtual destructor is public. The body has to be defined where the handler, runner and relay
    // types are complete, because the unique_ptr members delete them.
    ~CFindReplUIImpl();
    void OnMainFrameCreated(TE::SDK::IMainFrame *frame);
    // The dialog, made on first use.
    CFindReplaceDlg *MakeDialog();
    void OnFillMenu(TE::SDK::IMenu *menu);
    void OnFillDSMenu(TE::SDK::IMenu *menu);
    void OnFillContextMenus(TE::SDK::IContextMenuManager *manager);
    void OnFillToolBar(TE::SDK::IToolBar *toolBar);

    int m_nValid = TE::Base::IBase::Alive;
    TE::SDK::IApplication *m_pApp = nullptr;
    // A QPointer turns null by itself when Qt deletes the dialog, for instance together with its
    // parent, so test it before use.
    QPointer<CFindReplaceDlg> m_pDialog;
    // The dialog's parent.
    QPointer<QWidget> m_pParent;
    std::unique_ptr<CFRDlgOpenCloseDocHandler> m_pDocHandler;
    std::unique_ptr<CFRDlgOpenCloseProjectHandler> m_pProjectHandler;
    std::unique_ptr<CFRDlgSelectionChangeHandler> m_pSelectionHandler;
    std::unique_ptr<CFRDlgRunner> m_pRunner;
    CFindReplCmp *m_pFinder = nullptr;
    TE::SDK::IContextMenu *m_pContextMenu = nullptr;
    // Scoped connections disconnect when destroyed. Members go in reverse order of declaration, so
    // these slots are cut off before the runner and the handlers above are deleted.
    std::vector<boost::signals2::scoped_connection> m_connections;
    boost::signals2::scoped_connection m_barMenu;
    // What the find-all worker posts its start and end through; emptied with the dialog.
    struct SRelay;
    std::shared_ptr<SRelay> m_pRelay;
};

class CFinderController final : public TE::SDK::IFinderController
{
public:
    explicit CFinderController(CFindReplUI *ui)
        : m_pUI(ui)
    {}

    void CloseDialog() override { m_pUI->CloseDialog(); }
    void EnableFindAll(bool enable) override { m_pUI->EnableFindAll(enable); }
    void FindInFolder(const std::wstring &path) override { m_pUI->FindInFolder(path); }
    bool IsDialogVisible() override { return m_pUI->IsDialogVisible(); }

private:
    // Not owned and not tested for null by the forwarding calls, so the user interface has to
    // outlive this controller.
    CFindReplUI *m_pUI;
};
