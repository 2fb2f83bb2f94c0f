/*
 * Gives each inserted tab a close button on its right and tracks which button is under the mouse.
 * HoverAt turns a position into a button and moves the hovered state from m_pHovered to it; enter,
 * move and tab removal all go through it. A click on a button becomes the group's
 * tabCloseRequested with the tab's index, and closing is left to the receiver of that signal.
 */
#include "App/MainFrame/DocumentsTabBarBtns.h"

#include "App/MainFrame/DocTabCloseButton.h"
#include "App/MainFrame/DocumentsTabWidget.h"

#include <QCursor>
#include <QMouseEvent>

CDocumentsTabBarBtns::CDocumentsTabBarBtns(CDocumentsTabWidget *tabWidget)
    : CDocumentsTabBar(tabWidget)
{
    // Without tracking, move events come only while a mouse button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setTabsClosable(false);
}

CDocumentsTabBarBtns::~CDocumentsTabBarBtns()
{
    // The buttons outlive this part of the bar (the widget base deletes them), and a
    // button's last signal must not reach a bar that is no longer one.
    for (CDocTabCloseButton *button : findChildren<CDocTabCloseButton *>())
        disconnect(button, &CDocTabCloseButton::sigDeleted, this, &CDocumentsTabBarBtns::OnButtonDestroyed);
    m_pHovered = nullptr;
}

CDocTabCloseButton *CDocumentsTabBarBtns::GetCloseButton(int index) const
{
    return qobject_cast<CDocTabCloseButton *>(tabButton(index, QTabBar::RightSide));
}

void CDocumentsTabBarBtns::tabInserted(int index)
{
    CDocumentsTabBar::tabInserted(index);
    if (tabButton(index, QTabBar::RightSide))
        return;
    auto *button = new CDocTabCloseButton(this);
    connect(button, &QPushButton::clicked, this, &CDocumentsTabBarBtns::OnCloseBtnClicked);
    connect(button, &CDocTabCloseButton::sigDeleted, this, &CDocumentsTabBarBtns::OnButtonDestroyed);
    setTabButton(index, QTabBar::RightSide, button);
}

void CDocumentsTabBarBtns::tabRemoved(int index)
{
    CDocumentsTabBar::tabRemoved(index);
    // The remaining tabs shift under a mouse that may not have moved, so the hovered tab is worked
    // out again from the cursor.
    HoverAt(mapFromGlobal(QCursor::pos()));
}

void CDocumentsTabBarBtns::OnCloseBtnClicked()
{
    // The index is looked up at the time of the click, since dragging, inserting and removing tabs
    // all change it.
    for (int index = 0; index < count(); ++index) {
        if (tabButton(index, QTabBar::RightSide) == sender()) {
            emit GetTabWidget()->tabCloseRequested(index);
            return;
        }
    }
}

void CDocumentsTabBarBtns::OnButtonDestroyed(CDocTabCloseButton *button)
{
    if (m_pHovered == button)
        m_pHovered = nullptr;
}

void CDocumentsTabBarBtns::SetCloseButtonsVisible(bool visible)
{
    m_nAlwaysVisible = visible ? 1 : 0;
    for (int index = 0; index < count(); ++index) {
        QWidget *button = tabButton(index, QTabBar::RightSide);
        if (!button)
            continue;
        // Taking the button out and putting it back makes the bar lay it out again. Taking it out
        // also hides it, hence the show() that follows.
        setTabButton(index, QTabBar::RightSide, nullptr);
        setTabButton(index, QTabBar::RightSide, button);
        button->show();
        button->update();
    }
}

void CDocumentsTabBarBtns::HoverAt(const QPoint &pos)
{
    const int index = rect().contains(pos) ? tabAt(pos) : -1;
    CDocTabCloseButton *button = index >= 0 ? GetCloseButton(index) : nullptr;
    if (button == m_pHovered)
        return;
    if (m_pHovered)
        m_pHovered->SetHovered(false);
    m_pHovered = button;
    if (m_pHovered)
        m_pHovered->SetHovered(true);
}

void CDocumentsTabBarBtns::enterEvent(QEvent *event)
{
    CDocumentsTabBar::enterEvent(event);
    HoverAt(mapFromGlobal(QCursor::pos()));
}

void CDocumentsTabBarBtns::leaveEvent(QEvent *event)
{
    CDocumentsTabBar::leaveEvent(event);
    if (m_pHovered)
        m_pHovered->SetHovered(false);
    m_pHovered = nullptr;
}

void CDocumentsTabBarBtns::mouseMoveEvent(QMouseEvent *event)
{
    CDocumentsTabBar::mouseMoveEvent(event);
    HoverAt(event->pos());
}
