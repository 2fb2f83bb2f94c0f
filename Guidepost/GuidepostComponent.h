#pragma once
// The dynamic help component: it makes the help manager, the "Dynamic Help" bar and the
// help commands, and follows every new view's caret.

#include "Interface/IGuidepost.h"
#include "Interface/SDKImpl.h"

#include <boost/signals2/connection.hpp>

#include <QPointer>

#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IContextMenu;
class IMainFrame;
class IMenu;
class IView;
} // namespace SDK
namespace DynHelp {

class CDynHelpSearchCtrl;
class CGuidepostCtrl;
class CGuidepostManager;

class CGuidepostComponent : public IGuidepostComponent
{
public:
    CGuidepostComponent();
    ~CGuidepostComponent() override;

    void InitComponent(TE::SDK::IApplication *app) override;
    std::wstring GetComponentName() override { return L"IGuidepostComponent"; }
    IGuidepostManager *GetGuidepostManager() override;
    IGuidepostCtrl *GetGuidepostCtrl() override;

    CGuidepostManager *GetManager() const { return m_pManager.get(); }
    CDynHelpSearchCtrl *GetIndexPanel() const;

    void OnMainFrameCreated(TE::SDK::IMainFrame *frame);
    void OnMainFrameLoaded(TE::SDK::IMainFrame *frame);
    void FillMenu(TE::SDK::IMenu *menu);
    void OnEditorAddCtxMenu(TE::SDK::IContextMenu *menu);
    void OnViewCreate(TE::SDK::IView *view);

private:
    TE::SDK::IApplication *m_pApp = nullptr;
    std::unique_ptr<CGuidepostManager> m_pManager;
    // Each owned by its docking bar once the bar exists; by the component until then.
    QPointer<CDynHelpSearchCtrl> m_pIndex;
    QPointer<CGuidepostCtrl> m_pTree;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace DynHelp
} // namespace TE
