#pragma once
// The project manager component: it owns the project model and the project browser and
// builds the project user interface (the "Project" bar, the "&Project" menu and the
// project entries of "&File").

#include "Interface/IPortfolio.h"
#include "Interface/SDKImpl.h"

#include <boost/signals2/connection.hpp>

#include <QPointer>

#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IBar;
class IContextMenu;
class IMainFrame;
class IMenu;
} // namespace SDK
namespace Portfolio {

class CPortfolio;
class CProjectBrowserCtrl;

class CPortfolioComponent : public TE::SDK::CApplicationComponent, public IPMComponent
{
public:
    CPortfolioComponent();
    ~CPortfolioComponent() override;
    std::wstring GetComponentName() override { return L"IPMComponent"; }
    void InitComponent(TE::SDK::IApplication *app) override;
    IPortfolio *GetPortfolio() override;
    IProjectBrowserCtrl *GetProjectBrowserCtrl() override;
    CPortfolio *GetModel() { return m_pModel.get(); }

    void OnMainFrameCreated(TE::SDK::IMainFrame *frame);
    // A request to open a file as a document: a project file opens as the project (1).
    int OnPreOpenFile(const std::wstring &path);

protected:
    void FillMenu(TE::SDK::IMenu *menu);
    void FillDSMenu(TE::SDK::IMenu *menu);
    void FillMDIMenu(TE::SDK::IContextMenu *menu);
    void OnProjectOpen(IPortfolio *);

private:
    std::unique_ptr<CPortfolio> m_pModel;
    // Owned by the "Project" bar once the bar exists.
    QPointer<CProjectBrowserCtrl> m_pBrowser;
    TE::SDK::IBar *m_pBar = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Portfolio
} // namespace TE
