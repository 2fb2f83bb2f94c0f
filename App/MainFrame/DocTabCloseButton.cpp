/*
 * The button takes its size and look from the widget style and asks the bar at each paint whether
 * close buttons stay visible, so a change of that setting shows only after a repaint.
 */
#include "App/MainFrame/DocTabCloseButton.h"

#include "App/MainFrame/DocumentsTabBarBtns.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

CDocTabCloseButton::CDocTabCloseButton(CDocumentsTabBarBtns *bar)
    : QPushButton(bar)
    , m_pBar(bar)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    resize(sizeHint());
}

CDocTabCloseButton::~CDocTabCloseButton()
{
    // Sent while the button is being destroyed: receivers can use the pointer as a key, but not as
    // a working button.
    emit sigDeleted(this);
}

QSize CDocTabCloseButton::sizeHint() const
{
    // Polishing first lets a style sheet take effect before the metrics are read, as the
    // constructor asks for the size at once.
    ensurePolished();
    const int width = style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this);
    const int height = style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this);
    return QSize(width, height);
}

void CDocTabCloseButton::SetHovered(bool hovered)
{
    if (m_bHovered == hovered)
        return;
    m_bHovered = hovered;
    update();
}

void CDocTabCloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_bHovered && !m_pBar->AreCloseButtonsVisible()) {
        painter.fillRect(rect(), Qt::transparent);
        return;
    }
    QStyleOption option;
    option.initFrom(this);
    if (isEnabled() && underMouse() && !isChecked() && !isDown())
        option.state |= QStyle::State_Raised;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_IndicatorTabClose, &option, &painter, this);
}
