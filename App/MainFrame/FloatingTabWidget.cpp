/*
 * Sets up a tab widget with a draggable tab row along its bottom edge and reports changes of the
 * current tab to its group.
 */
#include "App/MainFrame/FloatingTabWidget.h"

#include "App/MainFrame/FloatingDocBar.h"
#include "App/MainFrame/FloatingTabWidgetTabBar.h"

CFloatingTabWidget::CFloatingTabWidget(CCentralArea *central, CTEFloatingDocBar *group)
    : QTabWidget(group)
    , m_pCentral(central)
    , m_pGroup(group)
{
    // Qt wants its tab bar replaced before any tab is added.
    setTabBar(new CFloatingTabWidgetTabBar(central, this));
    setTabPosition(QTabWidget::South);
    setTabShape(QTabWidget::Rounded);
    tabBar()->setShape(QTabBar::RoundedSouth);
    setDocumentMode(true);
    connect(this, &QTabWidget::currentChanged, group, &CTEFloatingDocBar::onTabChanged);
}

void CFloatingTabWidget::SetTabRowVisible(bool visible)
{
    tabBar()->setVisible(visible);
}
