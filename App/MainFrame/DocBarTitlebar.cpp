/*
 * Turns mouse events on the title bar into moves of the whole frame. A press stores the cursor's
 * offset, the first move with the left button down starts the drag, each move repositions the
 * frame and reports the cursor, and the release ends the drag.
 */
#include "App/MainFrame/DocBarTitlebar.h"

#include "App/MainFrame/DocBar.h"
#include "App/MainFrame/DocBarButtons.h"
#include "App/MainFrame/DocBarMetrics.h"

#include <QHBoxLayout>
#include <QMouseEvent>

CDocBarTitlebar::CDocBarTitlebar(CDocBar *frame, const QIcon &close)
    : QLabel(frame)
    , m_pFrame(frame)
{
    setMinimumHeight(DocBarMetrics::Scaled(20));
    setIndent(DocBarMetrics::Scaled(4));
    auto *closeButton = new CDocBarCloseButton(close, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(10);
    layout->addWidget(closeButton);
    connect(closeButton, &QPushButton::clicked, frame, &QWidget::close);
}

void CDocBarTitlebar::StartGrabbedDrag()
{
    // A zero offset puts the frame's corner under the cursor; the drag itself begins with the next
    // move event.
    m_pressOffset = QPoint(0, 0);
    grabMouse();
}

void CDocBarTitlebar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressOffset = event->globalPos() - mapToGlobal(QPoint(0, 0));
    QLabel::mousePressEvent(event);
}

void CDocBarTitlebar::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    if (!m_bDragging) {
        m_bDragging = true;
        m_pFrame->show();
        m_pFrame->BeginDrag();
    }
    // Pressed at (510, 310) on a title bar at (500, 300), the offset is (10, 10), so a cursor at
    // (600, 400) puts the frame at (590, 390).
    m_pFrame->move(event->globalPos() - m_pressOffset);
    m_pFrame->NotifyMove(event->globalPos());
}

void CDocBarTitlebar::mouseReleaseEvent(QMouseEvent *event)
{
    // Ends the grab taken by StartGrabbedDrag, without which the title bar would keep receiving
    // all mouse input.
    releaseMouse();
    if (m_bDragging) {
        m_bDragging = false;
        m_pFrame->EndDrag();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
