/*
 * Blinks a caret on its view by showing and hiding the widget itself from a 500 ms timer. Place
 * sets the rectangle and restarts that timer, Stop freezes the caret as it stands, shown or
 * hidden, and MoveTo shifts it without touching the blink.
 */
#include "App/View/TesselViewCaret.h"

#include "App/View/TesselView.h"
#include "Interface/IViewEdit.h"

#include <QPainter>
#include <QTimerEvent>

CTesselViewCaret::CTesselViewCaret(CTesselView *view)
    : QWidget(view)
    , m_pView(view)
{
    hide();
    resize(0, 0);
    m_nTimer = startTimer(500);
}

void CTesselViewCaret::Place(int x, int y, int width, int height)
{
    m_nX = x;
    m_nY = y;
    setGeometry(x, y, width, height);
    show();
    Restart();
}

void CTesselViewCaret::MoveTo(const QPoint &point)
{
    m_nX = point.x();
    m_nY = point.y();
    move(point);
}

void CTesselViewCaret::Stop()
{
    if (m_nTimer != -1)
        killTimer(m_nTimer);
    m_nTimer = -1;
}

void CTesselViewCaret::Restart()
{
    Stop();
    m_nTimer = startTimer(500);
}

void CTesselViewCaret::timerEvent(QTimerEvent *event)
{
    // An x of -1 means no position yet, so ticks do nothing until Place or MoveTo sets one.
    if (event->timerId() != m_nTimer || m_nX == -1)
        return;
    // A caret shown by Place in phase 0 stays up for this tick and is hidden at the next.
    if (m_nPhase == 1) {
        hide();
    } else if (isVisible()) {
        update();
    } else {
        show();
    }
    m_nPhase = 1 - m_nPhase;
}

void CTesselViewCaret::paintEvent(QPaintEvent *)
{
    TE::Editor::IViewEdit *edit = m_pView->GetViewEdit();
    const QColor background = edit ? QColor(QRgb(edit->GetViewSettings()->GetBkColor())) : QColor(Qt::white);
    QPainter painter(this);
    painter.fillRect(rect(), background.lightnessF() < 0.5 ? Qt::white : Qt::black);
}
