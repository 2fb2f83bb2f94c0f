/*
 * Shows tooltips in one of three windows that live as long as the tooltip object and are reused.
 * Show picks the window by kind and hands it the drawer and the text; the window then fills its
 * document, measures it and moves to a spot on the main window's screen. Events go through the
 * tooltip object to the current window, which closes once focus is gone and otherwise lets its
 * FilterEvent decide. SetDrawer has to come before Show, and Hide drops the drawer again.
 */
#include "Components/ToolTip/ToolTipWnd.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IViewEdit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QWindow>
#include <memory>

namespace {

TE::SDK::IApplication *App()
{
    return TE::SDK::GetApplication();
}

// The screen the main window lies on, or the primary one without it.
QScreen *MainScreen()
{
    TE::SDK::IApplication *app = App();
    TE::SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    QWidget *main = frame ? frame->GetMainWindow() : nullptr;
    // A widget has no window handle until its native window exists, so the widget's own screen is
    // the second choice.
    if (main && main->windowHandle() && main->windowHandle()->screen())
        return main->windowHandle()->screen();
    if (main && main->screen())
        return main->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

CToolTip::CToolTip()
{
    TE::SDK::IApplication *app = App();
    const float scale = app ? app->GetScaleFactor() : 1.0f;
    m_defaultSize = QSize(int(300 * scale), int(100 * scale));
    setAttribute(Qt::WA_Disabled);
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                   | Qt::WindowDoesNotAcceptFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resize(m_defaultSize);
}

bool CToolTip::SetOwnerWidget(QWidget *owner)
{
    // A plain pointer, not the Qt parent: the owner must stay alive while events are passed,
    // because ProcessEvent asks it for focus.
    m_pOwner = owner;
    hide();
    return true;
}

// Only a focused window or owner gets its events filtered. Without focus on either, the event
// closes the tip and is reported as not consumed, whatever its type.
bool CToolTip::ProcessEvent(QEvent *event)
{
    if (hasFocus() || (m_pOwner && m_pOwner->hasFocus()))
        return FilterEvent(event);
    HideTip();
    return false;
}

bool CToolTip::IsShown()
{
    return isVisible();
}

bool CToolTip::FilterEvent(QEvent *)
{
    return false;
}

void CToolTip::HideTip()
{
    if (IsShown())
        hide();
}

// Shifts the window left at the right edge and flips it above the text line at the bottom edge. In
// an area of 1920x1040 at (0, 0), a 300x100 window anchored at (1800, 1000) with line height 16
// goes to x = 1920 - 300 = 1620 and y = 1000 - 100 - 16 - 10 = 874.
QPoint CToolTip::Place(QPoint anchor, const QSize &size, const QRect &available, int lineHeight)
{
    int x = anchor.x();
    int y = anchor.y();
    const int right = available.x() + available.width();
    const int bottom = available.y() + available.height();
    if (x + size.width() > right)
        x = right - size.width();
    if (x < available.x())
        x = available.x();
    if (y + size.height() > bottom) {
        y = y - size.height() - lineHeight - 10;
        // No room above either: centre it vertically. A window taller than the area would then
        // start above it, which the next check catches.
        if (y < available.y())
            y = available.y() + (available.height() - size.height()) / 2;
        if (y < available.y())
            y = available.y() + lineHeight + 10;
    }
    return QPoint(x, y);
}

void CToolTip::ShowText(int x, int y, const std::wstring &text, bool html)
{
    setTabStopDistance(4 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    // Empty text is still worth a window when a drawer is set, since the drawer supplies the
    // content.
    if (text.empty() && !m_pDrawer) {
        HideTip();
        return;
    }
    QString content = QString::fromStdWString(text);
    // HTML treats a newline as a plain space, so line breaks have to become tags.
    if (html)
        setText(content.replace(QLatin1String("\n"), QLatin1String("<br/>")));
    else
        setPlainText(content);

    // The document must be filled before this call, which measures what it holds.
    QSize size = CalcSize();
    QScreen *screen = MainScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The cap comes before Place, so the position is worked out from the final size. On 1920x1040
    // the limit is 1536x832.
    if (size.width() > 0.8 * available.width())
        size.setWidth(int(0.8 * available.width()));
    if (size.height() > 0.8 * available.height())
        size.setHeight(int(0.8 * available.height()));

    TE::SDK::IApplication *app = App();
    TE::Editor::IViewEdit *view = app ? app->FindActiveViewEdit() : nullptr;
    // The line height of the active view lets a flipped window clear the line it belongs to.
    const int lineHeight = view ? view->GetLineHeight() : fontMetrics().height();
    resize(size);
    move(Place(QPoint(x, y), size, available, lineHeight));
    show();
}

// Wraps the text at the width of its longest line, at most half the screen, and takes the height
// from the laid-out document. With a drawer and no text, the drawer's size is the answer.
QSize CToolTip::CalcSize()
{
    const QFont current = font();
    QSize drawerSize(0, 0);
    const QString text = toPlainText().trimmed();
    if (m_pDrawer) {
        drawerSize = m_pDrawer->GetSize(current);
        if (drawerSize.width() > 0 && text.isEmpty())
            return drawerSize;
    }
    QString longest;
    // Longest by character count, not by pixels; a shorter line of wider characters may therefore
    // wrap.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.size() > longest.size())
            longest = line;
    }
    QSize size = m_defaultSize;
    QSize margin(0, 0);
    const QFontMetrics metrics(current);
    if (!longest.isEmpty()) {
        margin = QSize(metrics.horizontalAdvance(QLatin1Char('A')), metrics.height());
        size = QSize(2 * margin.width() + metrics.horizontalAdvance(longest), metrics.height());
    }
    TE::SDK::IApplication *app = App();
    QSize screen = app ? app->GetScreenSize() : QSize();
    if (screen.isEmpty() && QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->size();
    const QSize half(qRound(screen.width() * 0.5), qRound(screen.height() * 0.5));
    // On a screen 1920 wide, a line needing 1516 pixels is laid out at 960 and wraps.
    size = QSize(qMin(size.width(), half.width()), qMin(size.height(), half.height()));
    // Measured on a copy: the window's own document follows the widget's width.
    std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setDefaultFont(current);
    measure->setTextWidth(size.width());
    const QSizeF doc = measure->size();
    size = QSize(qRound(doc.width()) + margin.width(), qRound(doc.height()) + margin.height());
    // The drawer adds its height only; the width stays that of the text.
    if (drawerSize.width() > 0)
        size.rheight() += drawerSize.height();
    return size;
}

void CToolTip::paintEvent(QPaintEvent *event)
{
    if (!m_pDrawer) {
        QTextEdit::paintEvent(event);
        return;
    }
    // A QTextEdit paints its content on the viewport, so the painter has to be opened there. The
    // document's text is not painted in this branch: the drawer is responsible for everything over
    // the background.
    QPainter painter(viewport());
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Text));
    m_pDrawer->Draw(&painter, area);
}

bool CACKeyboardToolTip::FilterEvent(QEvent *event)
{
    if (event && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        HideTip();
        return true;
    }
    return false;
}

bool CACMouseToolTip::FilterEvent(QEvent *event)
{
    if (!event)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
        HideTip();
        break;
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (IsShown())
            HideTip();
        break;
    default:
        break;
    }
    // Not consumed, so the click or key that closed the tip can still take effect in the view.
    return false;
}

bool CACMouseToolTip::event(QEvent *event)
{
    if (event->type() == QEvent::Enter)
        HideTip();
    // The base class still needs the event for its normal handling.
    return CACToolTip::event(event);
}

CTEToolTip::CTEToolTip()
    : m_windows{&m_collapseBlock, &m_keyboard, &m_mouse}
{}

CTEToolTip::~CTEToolTip()
{
    m_nValid = TE::Base::IBase::Dead;
}

void CTEToolTip::Show(int x, int y, const std::wstring &text, bool html, int kind)
{
    CToolTip *window = nullptr;
    switch (kind) {
    case 0: window = &m_collapseBlock; break;
    case 1:
    case 3: window = &m_keyboard; break;
    case 2: window = &m_mouse; break;
    default: break;
    }
    // Kinds 1 and 3 share a window, so going from one to the other reuses it without closing it
    // first.
    if (window && m_pCurrent && m_pCurrent != window)
        m_pCurrent->HideTip();
    m_pCurrent = window;
    if (m_pCurrent) {
        try {
            m_pCurrent->SetDrawer(m_pDrawer);
            m_pCurrent->ShowText(x, y, text, html);
        } catch (...) {
            return;   // the tooltip keeps its previous kind
        }
    }
    m_nKind = kind;
}

void CTEToolTip::Hide()
{
    if (!m_pCurrent)
        return;
    // The drawer belongs to one showing. Dropping it keeps a later text tooltip from being painted
    // by it.
    m_pDrawer = nullptr;
    m_pCurrent->HideTip();
}

bool CTEToolTip::IsVisible()
{
    return m_pCurrent && m_pCurrent->IsShown();
}

bool CTEToolTip::ProcessEvent(QEvent *event)
{
    return m_pCurrent ? m_pCurrent->ProcessEvent(event) : false;
}

void CTEToolTip::SetParentWidget(QWidget *widget)
{
    for (CToolTip *window : m_windows)
        window->SetOwnerWidget(widget);
}
