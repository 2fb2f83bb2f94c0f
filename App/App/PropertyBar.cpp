/*
 * Shows one property page at a time in a single grid that the pages from CreatePage share: SetPage
 * empties the grid and lets the page fill it, and ShowPage also asks the docking-bar manager to
 * show the bar.
 */
#include "App/App/PropertyBar.h"

#include "App/MainFrame/DocBarManager.h"
#include "Components/TEPreferences/PropertyPages.h"
#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IMainFrame.h"

#include <QHBoxLayout>

namespace TE {
namespace SDK {

CPropertyBar::CPropertyBar(CDocBarManager *manager)
    : m_pManager(manager)
{
    m_pGrid = new CPreferencesList;
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addWidget(m_pGrid);
}

CPropertyBar::~CPropertyBar()
{
    m_nValid = TE::Base::IBase::Dead;
}

ITEPropertyPage *CPropertyBar::CreatePage(const std::wstring &name)
{
    return new CPropertyPage(name, this, m_pGrid);
}

void CPropertyBar::ShowPage(ITEPropertyPage *page)
{
    // Null keeps the current page and only shows the bar.
    if (page)
        SetPage(page);
    IDocBarManager *bars = m_pManager;
    if (!bars) {
        IApplication *app = GetApplication();
        IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
        bars = frame ? frame->GetDocBarManager() : nullptr;
    }
    if (bars)
        bars->ShowPropertyBar();
}

void CPropertyBar::SetPage(ITEPropertyPage *page)
{
    m_pGrid->ClearTableWidget();
    m_pPage = page;
    // Null, or a page of another class, leaves the grid empty.
    if (auto *own = dynamic_cast<CPropertyPage *>(page))
        own->Fill();
}

void CPropertyBar::Clear()
{
    // The page stays the current one for GetPage.
    m_pGrid->ClearTableWidget();
}

void CPropertyBar::Release()
{
    delete this;
}

} // namespace SDK
} // namespace TE
