#include "Glance/WebBrowserComponent.h"

#include "Glance/LiveView/LiveViewManager.h"
#include "Glance/PreviewManager.h"
#include "Glance/WBNew/ClassFinder/ClassFinderManager.h"

namespace TE {
namespace Glance {

CWebBrowserComponent::CWebBrowserComponent() = default;

CWebBrowserComponent::~CWebBrowserComponent()
{
    // In the order they were made.
    m_pClassFinderManager.reset();
    m_pPreviewManager.reset();
    m_pLiveViewManager.reset();
}

void CWebBrowserComponent::InitComponent(SDK::IApplication *app)
{
    m_pApp = app;
    // Every manager exists before any is initialised; the preview manager's view handler
    // comes before anything a later manager adds to a window's "WBToolbar".
    m_pClassFinderManager = std::make_unique<CClassFinderManager>();
    m_pPreviewManager = std::make_unique<CPreviewManager>();
    m_pLiveViewManager = std::make_unique<CLiveViewManager>();
    m_pClassFinderManager->Init(app);
    m_pPreviewManager->Init(app);
    m_pLiveViewManager->Init(app);
}

IClassFinder *CWebBrowserComponent::GetClassFinder()
{
    return m_pClassFinderManager ? m_pClassFinderManager->GetClassFinder() : nullptr;
}

void CWebBrowserComponent::AddHTMLManager(IHTMLManager *manager)
{
    if (m_pPreviewManager)
        m_pPreviewManager->AddHTMLManager(manager);
}

void CWebBrowserComponent::RemoveHTMLManager(IHTMLManager *manager)
{
    if (m_pPreviewManager)
        m_pPreviewManager->RemoveHTMLManager(manager);
}

} // namespace Glance
} // namespace TE
