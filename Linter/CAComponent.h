#pragma once
// The code analyzer component ("ICAComponent"): the errors manager, the Errors bar, the
// background checks of open documents, the immediate checks, the "Code Analyzer/PHP"
// preferences and the "Code validator" menu.

#include "Interface/ICAComponent.h"
#include "Linter/CAErrorsManager.h"
#include "Linter/CAProjectHandler.h"
#include "Linter/HtmlSyntaxChecker.h"
#include "Linter/Components/CCADocManager/CADocManager.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IBar;
class IMainFrame;
class IMenu;
} // namespace SDK

namespace Linter {

class CCAErrorsBar;

class CCAComponent final : public ICAComponent
{
public:
    CCAComponent();
    ~CCAComponent() override;

    void InitComponent(SDK::IApplication *app) override;
    std::wstring GetComponentName() override { return L"ICAComponent"; }
    IErrorsManager *GetErrorsManager() override { return &m_errors; }
    IHtmlCustomItemsKeeper *GetHtmlCustomItemsKeeper() override { return &m_keeper; }
    CHtmlCustomItemsKeeper *GetCustomItemsKeeper() { return &m_keeper; }
    CCAProjectHandler *GetProjectHandler() { return &m_projectHandler; }

    CCAErrorsManager *GetCAErrorsManager() { return &m_errors; }
    CCAErrorsBar *GetErrorsBar() const { return m_pErrorsBar.get(); }
    CCADocManager *GetDocManager() { return &m_docManager; }

    void OnFillMainFrameLiteMenu(SDK::IMenu *menu, int);
    void OnMainFrameAddBars(SDK::IMainFrame *frame);
    void ShowErrorPage(int page);
    // Non-zero: checks the open project; zero: the active document. On the GUI thread.
    void DoCheck(int project) override;

private:
    void RegisterPreferences();
    // The shown views of the file (all with null) repaint, so their underlines follow
    // the errors.
    void RepaintViews(const std::wstring *file);

    SDK::IApplication *m_pApp = nullptr;
    CCAErrorsManager m_errors;
    CHtmlCustomItemsKeeper m_keeper;
    CCAManualChecker m_manualChecker;
    SDK::IBar *m_pBar = nullptr;
    std::unique_ptr<CCAErrorsBar> m_pErrorsBar;
    CCADocManager m_docManager;
    CCAProjectHandler m_projectHandler;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Linter
} // namespace TE
