/*
 * Turns the drag of a tab into a floating frame. A left press stores the start point, and the
 * first move beyond the drag distance tears the current tab off, once per press. With several tabs
 * the bar moves into a new group, which gets its frame, then the bar, and floats last.
 */
#include "App/MainFrame/FloatingTabWidgetTabBar.h"

#include "App/MainFrame/CentralArea.h"
#include "App/MainFrame/DocBar.h"
#include "App/MainFrame/FloatingDocBar.h"
#include "App/MainFrame/FloatingTabWidget.h"

#include <QApplication>
#include <QMouseEvent>

CFloatingTabWidgetTabBar::CFloatingTabWidgetTabBar(CCentralArea *central, CFloatingTabWidget *tabs)
    : QTabBar(tabs)
    , m_pCentral(central)
    , m_pTabs(tabs)
{
    setDrawBase(false);
    setElideMode(Qt::ElideRight);
    setUsesScrollButtons(true);
    setDocumentMode(true);
}

void CFloatingTabWidgetTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_bDragging = false;
        m_pressPos = event->pos();
    }
    QTabBar::mousePressEvent(event);
}

void CFloatingTabWidgetTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_bDragging = false;
    QTabBar::mouseReleaseEvent(event);
}

void CFloatingTabWidgetTabBar::mouseMoveEvent(QMouseEvent *event)
{
    // The distance must be exceeded: with a limit of 10, a move of 6 and 4 is still a click, 7 and
    // 4 a drag.
    if ((event->buttons() & Qt::LeftButton) && !m_bDragging
        && (event->pos() - m_pressPos).manhattanLength() > QApplication::startDragDistance()) {
        m_bDragging = true;
        TearOffCurrent(event->globalPos());
        return;
    }
    QTabBar::mouseMoveEvent(event);
}

void CFloatingTabWidgetTabBar::TearOffCurrent(const QPoint &globalPos)
{
    CTEFloatingDocBar *group = m_pTabs->GetGroup();
    // The only tab takes its whole group along, so no empty group stays behind.
    if (count() < 2) {
        group->StartFloating(globalPos.x(), globalPos.y());
        return;
    }
    // Taken before anything is created, so a null answer leaves no empty group or frame.
    QWidget *bar = group->TakeTab(currentIndex());
    if (!bar)
        return;
    CTEFloatingDocBar *torn = m_pCentral->CreateGroup(nullptr);
    torn->SetArea(group->GetArea());
    torn->SetPinned(true);
    torn->SetPinButtonHidden(true);
    // The frame first, so the new group never shows as a window of its own.
    m_pCentral->CreateDocBar(torn, -1);
    torn->AddBar(bar, true);
    clearFocus();
    torn->StartFloating(globalPos.x(), globalPos.y());
    if (group->GetBars().empty()) {
        if (CDocBar *frame = group->GetDocBar())
            frame->RemoveGroup(group);
        // Deletion waits for the event loop, because this tab row, still handling the mouse event,
        // belongs to the group.
        group->Destroy();
    }
}
