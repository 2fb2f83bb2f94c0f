#pragma once
// The web preview component: the one entry point of the library. It makes its managers
// and hands each the application; others find it as "IWebBrowserComponent".

#include "Interface/IWebBrowserComponent.h"

#include <QtGlobal>

#include <memory>

namespace TE {
namespace Glance {

class CClassFinderManager;
class CLiveViewManager;
class CPreviewManager;

class Q_DECL_EXPORT CWebBrowserComponent : public IWebBrowserComponent
{
public:
    CWebBrowserComponent();
    ~CWebBrowserComponent() override;
    CWebBrowserComponent(const CWebBrowserComponent &) = delete;
    CWebBrowserComponent &operator=(const CWebBrowserComponent &) = delete;

    void InitComponent(SDK::IApplication *app) override;
    std::wstring GetComponentName() override { return L"IWebBrowserComponent"; }
    IClassFinder *GetClassFinder() override;
    void AddHTMLManager(IHTMLManager *manager) override;
    void RemoveHTMLManager(IHTMLManager *manager) override;

    CPreviewManager *GetPreviewManager() const { return m_pPreviewManager.get(); }
    CLiveViewManager *GetLiveViewManager() const { return m_pLiveViewManager.get(); }

private:
    SDK::IApplication *m_pApp = nullptr;
    std::unique_ptr<CPreviewManager> m_pPreviewManager;
    std::unique_ptr<CClassFinderManager> m_pClassFinderManager;
    std::unique_ptr<CLiveViewManager> m_pLiveViewManager;
};

} // namespace Glance
} // namespace TE
