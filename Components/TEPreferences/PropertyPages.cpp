/*
 * Keeps pages of properties sorted into named groups and shows them in grids. A page only records
 * its properties; SetPage on a grid empties it and lets the page fill it with captions and rows,
 * so later additions appear after another SetPage. Ownership differs by page kind: those from
 * CreatePage end with their grid, while those from CreatePreferencesPage end by their own Release.
 */
#include "Components/TEPreferences/PropertyPages.h"

#include <algorithm>

namespace TE {
namespace SDK {

CPropertyPage::CPropertyPage(const std::wstring &name, IPropertyBar *owner, CPreferencesList *grid)
    : m_sName(name)
    , m_pOwner(owner)
    , m_pGrid(grid)
{}

CPropertyPage::~CPropertyPage()
{
    m_nValid = TE::Base::IBase::Dead;
}

// Groups keep the order of first use: adding p1 to A, p2 to B and p3 to A shows A with p1 and p3,
// then B with p2.
void CPropertyPage::AddProperty(IPreferenceVariable *property, const std::wstring &group)
{
    if (std::find(m_aGroups.begin(), m_aGroups.end(), group) == m_aGroups.end())
        m_aGroups.push_back(group);
    m_aRecords.push_back({property, group});
}

void CPropertyPage::Release()
{
    delete this;
}

std::vector<IPreferenceVariable *> CPropertyPage::GetProperties()
{
    std::vector<IPreferenceVariable *> properties;
    for (const SRecord &record : m_aRecords)
        properties.push_back(record.pProperty);
    return properties;
}

std::vector<IPreferenceVariable *> CPropertyPage::FindProperties(const std::wstring &group)
{
    std::vector<IPreferenceVariable *> properties;
    for (const SRecord &record : m_aRecords) {
        if (record.sGroup == group)
            properties.push_back(record.pProperty);
    }
    return properties;
}

void CPropertyPage::Clear()
{
    m_aGroups.clear();
    m_aRecords.clear();
}

// Adds to whatever the grid already shows, so SetPage clears it first. Without a grid the result
// is 0.
int CPropertyPage::Fill()
{
    if (!m_pGrid)
        return 0;
    for (const std::wstring &group : m_aGroups) {
        m_pGrid->AddCaption(group);
        for (const SRecord &record : m_aRecords) {
            if (record.sGroup == group)
                m_pGrid->AddProperty(record.pProperty, Flag());
        }
    }
    return static_cast<int>(m_aGroups.size());
}

CDlgPropertyPage::CDlgPropertyPage(const std::wstring &name, CPreferencesList *grid, int flag)
    : CPropertyPage(name, nullptr, grid)
    , m_nFlag(flag)
{}

// The grid still lists this page and will destroy it, so the page must not delete itself here.
void CDlgPropertyPage::Release()
{
    m_aRecords.clear();
}

CPreferencesPropertyPage::CPreferencesPropertyPage(const std::wstring &name, CPreferencesList *grid)
    : CDlgPropertyPage(name, grid, 0)
{}

// CreatePreferencesPage does not enter the page in the grid's list, so the page has to delete
// itself.
void CPreferencesPropertyPage::Release()
{
    m_aRecords.clear();
    delete this;
}

// ---------------------------------------------------------------------------------------

CTEPropertyList::CTEPropertyList() = default;

CTEPropertyList::~CTEPropertyList()
{
    m_nValid = TE::Base::IBase::Dead;
    // Uses Destroy because Release would only empty these pages.
    for (CDlgPropertyPage *page : m_aPages)
        page->Destroy();
}

void CTEPropertyList::Clear()
{
    ClearTableWidget();
}

ITEPropertyPage *CTEPropertyList::CreatePage(const std::wstring &name, int flag)
{
    auto *page = new CDlgPropertyPage(name, this, flag);
    m_aPages.push_back(page);
    return page;
}

// A null page leaves the grid empty; a page that is not a CPropertyPage is remembered but adds no
// rows.
void CTEPropertyList::SetPage(ITEPropertyPage *page)
{
    ClearTableWidget();
    m_pPage = page;
    if (auto *own = dynamic_cast<CPropertyPage *>(page))
        own->Fill();
}

void CTEPropertyList::Release()
{
    ClearTableWidget();
    delete this;
}

ITEPropertyPage *CTEPreferencesPropertyList::CreatePreferencesPage(const std::wstring &name)
{
    return new CPreferencesPropertyPage(name, this);
}

QWidget *CTEPreferencesPropertyList::Init()
{
    Reserved();
    return this;
}

// ---------------------------------------------------------------------------------------

void CTEPreferencesPropertyListCreator::Release()
{
    m_nValid = TE::Base::IBase::Dead;
    m_nCreatorValid = TE::Base::IBase::Dead;
    delete this;
}

// Listeners get the new grid before this returns, so they can add pages before the caller receives
// the widget. The creator keeps no pointer to it.
QWidget *CTEPreferencesPropertyListCreator::CreateControl()
{
    auto *grid = new CTEPreferencesPropertyList;
    QWidget *widget = grid->Init();
    (*this)(static_cast<IDlgPropertyCtrl *>(grid));
    return widget;
}

} // namespace SDK
} // namespace TE
