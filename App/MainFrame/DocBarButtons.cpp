/*
 * Builds the small flat buttons of the docking title bars and keeps the pin button's look in step
 * with its dynamic property. A property change is delivered to event(), which swaps the icon and
 * repolishes, so SetPinnedLook only has to set the property.
 */
#include "App/MainFrame/DocBarButtons.h"

#include "App/MainFrame/DocBarMetrics.h"

#include <QEvent>
#include <QVariant>
#include <QStyle>

using DocBarMetrics::Scaled;

namespace {
void setUpButton(QPushButton *button, const QIcon &icon)
{
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(icon);
    button->setIconSize(QSize(Scaled(12), Scaled(12)));
    button->setFixedSize(Scaled(18), Scaled(18));
}
} // namespace

void DocBarStyle::Repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

CDocBarCloseButton::CDocBarCloseButton(const QIcon &icon, QWidget *parent)
    : QPushButton(parent)
{
    setUpButton(this, icon);
}

CDocBarPinButton::CDocBarPinButton(const QIcon &pinIcon, const QIcon &unpinIcon, QWidget *parent)
    : QPushButton(parent)
    , m_pinIcon(pinIcon)
    , m_unpinIcon(unpinIcon)
{
    setUpButton(this, pinIcon);
    // Setting the property sends the change event at once, so the button leaves the constructor
    // with the unpin icon, not the one just passed to setUpButton.
    setProperty("isPinned", 0);
}

void CDocBarPinButton::SetPinnedLook(bool pinned)
{
    setProperty("isPinned", pinned ? 1 : 0);
}

bool CDocBarPinButton::event(QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange) {
        setIcon(property("isPinned").toInt() ? m_pinIcon : m_unpinIcon);
        DocBarStyle::Repolish(this);
    }
    return QPushButton::event(event);
}
