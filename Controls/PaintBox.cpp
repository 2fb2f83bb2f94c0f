/*
 * Painting is left to the caller: each paint event opens a painter on the box and passes it with
 * the box's area through sigPaint. A mouse press is handed on to the parent, if there is one.
 */
#include "Controls/PaintBox.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

namespace Controls {

CPaintBox::CPaintBox()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    hide();
}

void CPaintBox::Show(QWidget *parent, const QRect &rect)
{
    // Inside its parent, a child widget; alone, it stays a tool-tip window.
    if (parent)
        setParent(parent);
    move(rect.topLeft());
    resize(rect.size());
    show();
}

void CPaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    sigPaint(&painter, rect());
}

void CPaintBox::mousePressEvent(QMouseEvent *event)
{
    if (QWidget *parent = parentWidget()) {
        // The box's local position means nothing to the parent, so it is worked out again from the
        // global one.
        QMouseEvent copy(event->type(), parent->mapFromGlobal(event->globalPos()), event->windowPos(),
                         event->screenPos(), event->button(), event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(parent, &copy);
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace Controls
