/*
 * Turns a mouse drag on a thin line into a new geometry for the group that owns it. SetPlacement
 * fixes the direction and the edge that moves, mousePressEvent records the starting state, and
 * mouseMoveEvent works out the size from that record and hands it to SetGeometryAndRemember. A
 * press must come first, because the moves are measured against what it stored.
 */
#include "App/MainFrame/StretchLine.h"

#include "App/MainFrame/DocBarMetrics.h"
#include "App/MainFrame/FloatingDocBar.h"

#include <QMouseEvent>

using DocBarMetrics::Scaled;

CStretchLine::CStretchLine(CTEFloatingDocBar *group)
    : QFrame(group)
    , m_pGroup(group)
{
    resize(Scaled(3), Scaled(3));
    setCursor(Qt::SizeHorCursor);
}

void CStretchLine::SetPlacement(bool vertical, bool before)
{
    m_bVertical = vertical;
    m_bBefore = before;
    if (vertical) {
        setMinimumSize(0, 0);
        setMaximumSize(Scaled(3), 10000);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setCursor(Qt::SizeHorCursor);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(10000, Scaled(3));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::SizeVerCursor);
    }
}

void CStretchLine::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The pointer is kept in global coordinates because the line itself moves with the group
        // during the drag, which would shift local positions.
        m_groupTopLeft = m_pGroup->mapToGlobal(QPoint(0, 0));
        m_pressPos = event->globalPos();
        m_pressGeometry = m_pGroup->geometry();
    }
    QFrame::mousePressEvent(event);
}

void CStretchLine::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    const QPoint now = event->globalPos();
    QRect geometry = m_pressGeometry;
    if (m_bVertical) {
        // The size is counted from the press, not from the last move, so rounding or skipped
        // events do not add up.
        const int extent = m_bBefore ? m_pressGeometry.width() + m_pressPos.x() - now.x()
                                     : m_pressGeometry.width() + now.x() - m_pressPos.x();
        if (extent <= 0)
            return;
        // QRect::right() is left + width - 1, hence the + 1. With left 100 and width 50, a drag of
        // 20 to the left gives extent 70 and left 149 + 1 - 70 = 80, so the right edge stays at
        // 149.
        if (m_bBefore)
            geometry.setLeft(m_pressGeometry.right() + 1 - extent);
        else
            geometry.setWidth(extent);
    } else {
        const int extent = m_bBefore ? m_pressGeometry.height() + m_pressPos.y() - now.y()
                                     : m_pressGeometry.height() + now.y() - m_pressPos.y();
        if (extent <= 0)
            return;
        if (m_bBefore)
            geometry.setTop(m_pressGeometry.bottom() + 1 - extent);
        else
            geometry.setHeight(extent);
    }
    m_pGroup->SetGeometryAndRemember(geometry);
}
