/*
 * Turns mouse input on a tab row into signals of the owning group and repolishes the row after a
 * drag. A move only sets m_bTabMoved, as one drag can pass several places; the release that ends
 * the drag does the polishing once.
 */
#include "App/MainFrame/DocumentsTabBar.h"

#include "App/MainFrame/DocumentsTabWidget.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

CDocumentsTabBar::CDocumentsTabBar(CDocumentsTabWidget *tabWidget)
    : QTabBar(tabWidget)
    , m_pTabWidget(tabWidget)
{
    setDrawBase(false);
    setUsesScrollButtons(true);
    connect(this, &QTabBar::tabMoved, this, &CDocumentsTabBar::OnTabMoved);
}

void CDocumentsTabBar::OnTabMoved(int, int)
{
    m_bTabMoved = true;
}

void CDocumentsTabBar::mousePressEvent(QMouseEvent *event)
{
    const int index = tabAt(event->pos());
    if (event->button() == Qt::MiddleButton) {
        if (index >= 0)
            emit m_pTabWidget->sigMidButtonClickOnTab(index);
        // The base class does not get a middle press, so it cannot change the current tab.
        return;
    }
    // Must be read before the base handler, which can switch tabs on this very press; read later,
    // a first click on another tab would count as a repeated one.
    const bool wasCurrent = index >= 0 && index == currentIndex();
    QTabBar::mousePressEvent(event);
    // A click on the tab that is current already activates its window again.
    if (wasCurrent && event->button() == Qt::LeftButton)
        emit m_pTabWidget->sigCurrentTabCklicked(index);
}

void CDocumentsTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    QTabBar::mouseReleaseEvent(event);
    if (m_bTabMoved) {
        m_bTabMoved = false;
        style()->unpolish(this);
        style()->polish(this);
        update();
    }
}

void CDocumentsTabBar::resizeEvent(QResizeEvent *event)
{
    QTabBar::resizeEvent(event);
    if (QPushButton *button = m_pTabWidget->GetListButton())
        button->setFixedHeight(height());
}
