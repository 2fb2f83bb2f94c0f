/*
 * Shows the title of a group of bars as a label with a pin and a close button at its right end,
 * and starts tearing the group out when the label is dragged. Button clicks go straight to the
 * group's slots. The mouse handlers share the press point and a pressed flag: a left press sets
 * them, a long enough move uses them up, and a release clears the flag.
 */
#include "App/MainFrame/FloatingDocBarTitlebar.h"

#include "App/MainFrame/DocBarButtons.h"
#include "App/MainFrame/DocBarMetrics.h"
#include "App/MainFrame/FloatingDocBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>

CTEFloatingDocBarTitlebar::CTEFloatingDocBarTitlebar(CTEFloatingDocBar *group,
                                                     const QIcon &pin,
                                                     const QIcon &unpin,
                                                     const QIcon &close)
    : QLabel(group)
    , m_pGroup(group)
{
    setText(group->windowTitle());
    // SetActive returns early on an unchanged value, so the initial false has to be published here
    // for style sheets to match it.
    setProperty("activeDocBar", false);
    setMinimumHeight(DocBarMetrics::Scaled(20));
    setIndent(DocBarMetrics::Scaled(4));
    m_pPinButton = new CDocBarPinButton(pin, unpin, this);
    m_pCloseButton = new CDocBarCloseButton(close, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(10);
    layout->addWidget(m_pPinButton);
    layout->addWidget(m_pCloseButton);
    connect(m_pCloseButton, &QPushButton::clicked, group, &CTEFloatingDocBar::onHide);
    connect(m_pPinButton, &QPushButton::clicked, group, &CTEFloatingDocBar::onPinTab);
}

void CTEFloatingDocBarTitlebar::SetActive(bool active)
{
    if (m_bActive == active)
        return;
    m_bActive = active;
    setProperty("activeDocBar", active);
}

bool CTEFloatingDocBarTitlebar::event(QEvent *event)
{
    // Qt does not evaluate property selectors again when a property changes, so the label is
    // repolished here, also after SetActive.
    if (event->type() == QEvent::DynamicPropertyChange)
        DocBarStyle::Repolish(this);
    return QLabel::event(event);
}

void CTEFloatingDocBarTitlebar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->globalPos();
        m_bPressed = true;
    }
    QLabel::mousePressEvent(event);
}

void CTEFloatingDocBarTitlebar::mouseMoveEvent(QMouseEvent *event)
{
    // With a drag distance of 10, a move of 6 across and 4 down adds up to 10 and starts the
    // tear-out.
    if (m_bPressed && (event->buttons() & Qt::LeftButton)
        && (event->globalPos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the call, so later moves of the same press cannot start a second
        // tear-out.
        m_bPressed = false;
        m_pGroup->show();
        m_pGroup->StartFloating(event->globalPos().x(), event->globalPos().y());
        return;
    }
    QLabel::mouseMoveEvent(event);
}

void CTEFloatingDocBarTitlebar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bPressed = false;
    QLabel::mouseReleaseEvent(event);
}
