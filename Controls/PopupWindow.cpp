/*
 * A CPopupWndCtrl opens its popup when the mouse enters it, and a CPopupWindow closes itself once
 * activation moves outside its chain of child popups. Closing by focus loss raises sigClosed and
 * then hides; a parent popup listens to that signal and closes in turn, so a whole cascade folds
 * up from the innermost window outwards. A caller's Hide works the other way, from a window down
 * to its children, and raises no signal.
 */
#include "Controls/PopupWindow.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IToolTipManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Controls {

namespace {

// The contrast to the window colour: a lightness above 0.5 gives black, 0.5 or less gives white.
QColor FrameColour(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() > 0.5 ? Qt::black : Qt::white;
}

void PaintFramed(QWidget *widget)
{
    QPainter painter(widget);
    painter.fillRect(widget->rect(), FrameColour(widget->palette()));
    // The inner fill is one pixel smaller on each side, and what remains of the first fill is the
    // border.
    painter.fillRect(widget->rect().adjusted(1, 1, -1, -1), widget->palette().color(QPalette::Window));
}

} // namespace

CPopupWindow::CPopupWindow(QWidget *parent, bool takesFocus)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint
                          | (takesFocus ? Qt::WindowFlags() : Qt::WindowDoesNotAcceptFocus))
{
    setObjectName(QStringLiteral("CPopupWindow"));
    setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    hide();
}

CPopupWindow::~CPopupWindow() = default;

void CPopupWindow::Show(void *, const QRect &rect, bool activate)
{
    move(rect.topLeft());
    resize(rect.size());
    // Set before the window is shown and activated, because FocusLost ignores focus events while
    // this is 0.
    m_nActivate = activate ? 1 : 0;
    show();
    if (activate) {
        raise();
        activateWindow();
        if (focusPolicy() != Qt::NoFocus)
            setFocus(Qt::PopupFocusReason);
    }
}

void CPopupWindow::Hide()
{
    // Hidden, the window no longer closes by focus loss: a caller's Hide raises nothing.
    m_nActivate = 0;
    if (m_pChild && m_pChild->GetWidget()->isVisible())
        m_pChild->Hide();
    hide();
}

void CPopupWindow::ShowAt(const QPoint &point)
{
    move(point);
    show();
}

// The child is kept as a plain pointer and not owned, so it must stay alive while it is set. Null
// detaches the current child. The scoped connections end with this window.
void CPopupWindow::SetChild(IPopupWindow *child)
{
    if (m_pChild && m_pChild->GetWidget()->isVisible())
        m_pChild->Hide();
    m_pChild = child;
    if (child)
        m_childConnections.emplace_back(
            child->sigClosed.connect([this](IPopupWindow *closed) { OnChildClosed(closed); }));
}

// Carries a close up the cascade. With A holding B and B holding C, focus leaving C for the main
// window makes C raise sigClosed; B is not active, so it raises its own, and A closes likewise.
// A's Hide then hides B and C, and the Hide calls still pending below find nothing left to do. If
// B is the active window instead, it stays open and the cascade stops there.
void CPopupWindow::OnChildClosed(IPopupWindow *child)
{
    // Earlier children stay connected; only the current one closes this window.
    if (child != m_pChild || !m_nActivate || !isVisible() || isActiveWindow())
        return;
    sigClosed(this);
    Hide();
}

bool CPopupWindow::HoldsActiveWindow() const
{
    // The focus moving into an open child popup (or its own children) keeps this one open.
    const QWidget *active = QApplication::activeWindow();
    // Walks down the chain until the active window is found. A child that is not a CPopupWindow
    // ends the walk, since its own children cannot be reached from here.
    for (IPopupWindow *child = m_pChild; active && child;) {
        if (child->GetWidget() == active)
            return child->GetWidget()->isVisible();
        const CPopupWindow *popup = dynamic_cast<CPopupWindow *>(child);
        child = popup ? popup->m_pChild : nullptr;
    }
    return false;
}

void CPopupWindow::FocusLost()
{
    if (isVisible() && m_nActivate && !HoldsActiveWindow()) {
        // Raised before Hide, so listeners still find the window visible and its child set.
        sigClosed(this);
        Hide();
    }
    // The tool tip goes even when the popup itself stays open.
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    TE::SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    if (TE::SDK::IToolTipManager *tips = frame ? frame->GetToolTipManager() : nullptr)
        tips->HideToolTip();
}

bool CPopupWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        // A FocusOut while the window is still active only means that focus moved within it, so it
        // does not count as a loss.
        if (!isActiveWindow() || event->type() == QEvent::WindowDeactivate)
            FocusLost();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void CPopupWindow::keyPressEvent(QKeyEvent *event)
{
    sigKeyPressed(event);
}

void CPopupWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        sigClick();
}

void CPopupWindow::paintEvent(QPaintEvent *)
{
    PaintFramed(this);
}

CPopupWndCtrl::CPopupWndCtrl()
    : m_font(QStringLiteral("Arial"), 9)
{
    setObjectName(QStringLiteral("CPopupWndCtrl"));
    setFont(m_font);
    hide();
}

void CPopupWndCtrl::Show(QWidget *parent, const QRect &rect, const std::wstring &text,
                         IPopupWindow *popup, void *owner, const QRect &popupRect)
{
    setParent(parent);
    move(rect.topLeft());
    resize(rect.size());
    m_pPopup = popup;
    m_pOwner = owner;
    m_popupRect = popupRect;
    m_sText = text;
    show();
}

void CPopupWndCtrl::HidePopup()
{
    if (m_pPopup)
        m_pPopup->Hide();
}

// A triangle pointing right, its tip 4 and its base 7 scaled pixels left of the right edge. For
// right 99, middle 10 and scale 1 the points are (92, 7), (95, 10) and (92, 13).
QPolygon CPopupWndCtrl::Arrow(int right, int middle, float scale)
{
    QPolygon arrow;
    arrow << QPoint(int(right - 7 * scale), int(middle - 3 * scale))
          << QPoint(int(right - 4 * scale), middle)
          << QPoint(int(right - 7 * scale), int(middle + 3 * scale));
    return arrow;
}

void CPopupWndCtrl::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    if (!m_nHovered) {
        m_nHovered = 1;
        update();
    }
    // A popup already open is left alone, so coming back to the button neither shows it again nor
    // repeats the two signals.
    if (m_pPopup && !m_pPopup->GetWidget()->isVisible()) {
        sigBeforePopup();
        m_pPopup->Show(m_pOwner, m_popupRect, true);
        sigAfterPopup();
    }
}

void CPopupWndCtrl::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    if (m_nHovered) {
        m_nHovered = 0;
        update();
    }
}

void CPopupWndCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    if (!m_nTextRectDone) {
        const int lineHeight = painter.fontMetrics().height();
        const int top = (height() - lineHeight) / 2;
        // One text line centred vertically, starting 10 pixels in. A 100 by 20 button with a line
        // height of 14 gets top 3; the right edge is cut from 100 to 99 by the button's own area.
        m_textRect = QRect(QPoint(10, top), QPoint(width(), lineHeight + top)).intersected(rect());
        m_nTextRectDone = 1;
    }
    // The popup's palette is preferred so that the button looks like part of the window it opens.
    const QPalette palette = m_pPopup ? m_pPopup->GetWidget()->palette() : this->palette();
    const QColor window = palette.color(QPalette::Window);
    const QColor frame = FrameColour(palette);
    if (m_nHovered) {
        painter.fillRect(rect(), frame);
        painter.fillRect(rect().adjusted(1, 1, -1, -1), QColor(166, 202, 240));
        painter.setPen(Qt::black);
    } else {
        painter.fillRect(rect(), window);
        painter.setPen(palette.color(QPalette::WindowText));
    }
    painter.drawText(m_textRect, Qt::AlignCenter, QString::fromStdWString(m_sText));
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    const float scale = app ? app->GetScaleFactor() : 1.0f;
    painter.setBrush(frame);
    painter.drawPolygon(Arrow(m_textRect.right(), m_textRect.top() + m_textRect.height() / 2, scale));
}

} // namespace Controls
