/*
 * Each tab carries the address of its group as tab data, and m_groups lists the groups the strip
 * knows. GroupAt turns a tab index back into a group and accepts an address only if m_groups holds
 * it, so adding and removing must keep list and tabs in step. Clicks go through OnTabClicked,
 * hovering through mouseMoveEvent and timerEvent; both can end in ShowFromSide at the anchor of
 * this edge, with a last argument of true for a click and false for a hover.
 */
#include "App/MainFrame/DocTabBar.h"

#include "App/MainFrame/CentralArea.h"
#include "App/MainFrame/DocBar.h"
#include "App/MainFrame/FloatingDocBar.h"

#include <QMouseEvent>
#include <QTimerEvent>

#include <algorithm>

namespace {
QTabBar::Shape shapeFor(int code)
{
    switch (code) {
    case 1:
    case 6:
        return QTabBar::RoundedEast;
    case 2:
    case 7:
        return QTabBar::RoundedNorth;
    case 3:
    case 8:
        return QTabBar::RoundedSouth;
    default:
        return QTabBar::RoundedWest;
    }
}

// Codes 5 to 8 are treated like 0 to 3 in both helpers: 1 and 6 give RoundedEast and count as
// horizontal, 2 and 7 give RoundedNorth and do not.
bool isHorizontalArea(int code)
{
    return code == 0 || code == 1 || code == 5 || code == 6;
}
} // namespace

CDocTabBar::CDocTabBar(CCentralArea *central, int code)
    : QTabBar(central)
    , m_nArea(code)
    , m_pCentral(central)
{
    setShape(shapeFor(code));
    setMovable(false);
    setMouseTracking(true);
    setDrawBase(false);
    setExpanding(false);
    connect(this, &QTabBar::tabBarClicked, this, &CDocTabBar::OnTabClicked);
}

bool CDocTabBar::ContainsGroup(CTEFloatingDocBar *group) const
{
    return std::find(m_groups.begin(), m_groups.end(), group) != m_groups.end();
}

CTEFloatingDocBar *CDocTabBar::GroupAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    // The address is only compared, never followed, so a tab whose group is no longer listed
    // yields null.
    auto *group = reinterpret_cast<CTEFloatingDocBar *>(quintptr(tabData(index).toLongLong()));
    return ContainsGroup(group) ? group : nullptr;
}

void CDocTabBar::AddTabs(CTEFloatingDocBar *group)
{
    for (const QString &title : group->GetTabTitles()) {
        const int index = addTab(title);
        setTabData(index, qint64(quintptr(group)));
    }
}

void CDocTabBar::RemoveTabs(CTEFloatingDocBar *group)
{
    // Runs from the last tab down, because removeTab shifts the indexes above the removed one.
    for (int i = count() - 1; i >= 0; --i) {
        if (quintptr(tabData(i).toLongLong()) == quintptr(group))
            removeTab(i);
    }
}

void CDocTabBar::AddGroup(CTEFloatingDocBar *group)
{
    if (ContainsGroup(group)) {
        RefreshGroup(group);
        return;
    }
    m_groups.push_back(group);
    // Groups in a horizontal area take the full central height and keep their width; the others do
    // the reverse.
    if (isHorizontalArea(m_nArea))
        group->resize(group->width(), m_pCentral->height());
    else
        group->resize(m_pCentral->width(), group->height());
    // A group keeps its own edge code when it maps to this strip (outside or inside).
    if (m_pCentral->GetSideTabBar(group->GetArea()) != this)
        group->SetArea(m_nArea);
    AddTabs(group);
    show();
    update();
}

void CDocTabBar::RefreshGroup(CTEFloatingDocBar *group)
{
    RemoveTabs(group);
    AddTabs(group);
    update();
}

void CDocTabBar::RemoveGroup(CTEFloatingDocBar *group)
{
    const auto it = std::find(m_groups.begin(), m_groups.end(), group);
    if (it == m_groups.end())
        return;
    m_groups.erase(it);
    RemoveTabs(group);
    if (m_groups.empty())
        hide();
}

void CDocTabBar::AddDocBarGroups(CDocBar *frame)
{
    for (CTEFloatingDocBar *group : frame->GetGroups())
        AddGroup(group);
}

void CDocTabBar::RemoveDocBarGroups(CDocBar *frame)
{
    for (CTEFloatingDocBar *group : frame->GetGroups())
        RemoveGroup(group);
}

void CDocTabBar::StopHover()
{
    if (m_nHoverTimer != -1) {
        killTimer(m_nHoverTimer);
        m_nHoverTimer = -1;
    }
    m_nHoveredTab = -1;
}

void CDocTabBar::OnTabClicked(int index)
{
    StopHover();
    CTEFloatingDocBar *group = GroupAt(index);
    if (!group)
        return;
    const QString title = tabText(index);
    // Clicking the tab whose title is already showing closes the popup again.
    if (!group->isHidden() && group->GetCurrentTitle() == title) {
        group->HidePopup();
        return;
    }
    const QPoint anchor = m_pCentral->GetSideAnchor(m_nArea);
    group->ShowFromSide(title, anchor.x(), anchor.y(), true);
}

void CDocTabBar::mouseMoveEvent(QMouseEvent *event)
{
    // No base handling: the strip's tabs are not dragged.
    const int index = tabAt(event->pos());
    if (index == m_nHoveredTab)
        return;
    // Reaching another tab restarts the wait. Off the tabs the index is -1; the timer still runs,
    // but GroupAt then yields null and nothing slides out.
    m_nHoveredTab = index;
    if (m_nHoverTimer != -1)
        killTimer(m_nHoverTimer);
    m_nHoverTimer = startTimer(1000, Qt::CoarseTimer);
}

void CDocTabBar::leaveEvent(QEvent *event)
{
    StopHover();
    QTabBar::leaveEvent(event);
}

void CDocTabBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_nHoverTimer) {
        QTabBar::timerEvent(event);
        return;
    }
    // StopHover resets m_nHoveredTab, so the index is saved first.
    const int index = m_nHoveredTab;
    StopHover();
    if (CTEFloatingDocBar *group = GroupAt(index)) {
        const QPoint anchor = m_pCentral->GetSideAnchor(m_nArea);
        group->ShowFromSide(tabText(index), anchor.x(), anchor.y(), false);
    }
}
