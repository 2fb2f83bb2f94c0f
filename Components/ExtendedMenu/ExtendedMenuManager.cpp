/*
 * Offers a small button beside an item under the resting mouse and runs that item's handler when
 * it is clicked. A mouse move in a hooked view stores the point and restarts a timer; when the
 * timer fires, the handlers are asked in list order and the first that accepts becomes the current
 * one, whose anchor places the button. A click hands that anchor, converted to main window
 * coordinates, to the handler's Run. Scrolling, resizing, a key press or the wheel hides the
 * button, because the anchor no longer fits the text below it.
 */
#include "Components/ExtendedMenu/ExtendedMenuManager.h"

#include "Components/ExtendedMenu/EXMHandlers.h"
#include "Interface/IApplication.h"
#include "Interface/IControlService.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IViewEdit.h"
#include "Interface/IWnd.h"

#include <QCursor>
#include <QEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

// Without a control service the popup stays null: the handlers are still registered, but
// ShowButton and OnClick return at once.
CExtendedMenuManager::CExtendedMenuManager(TE::SDK::IApplication *app)
    : m_pApp(app)
{
    if (app) {
        m_connections.emplace_back(
            app->sigViewCreate.connect([this](TE::SDK::IView *view) { OnViewCreate(view); }));
        if (Controls::IControlService *controls = app->GetControlService()) {
            const float scale = app->GetScaleFactor();
            // The size follows the screen scale, fractions cut off: at 1.5 the popup is 30 by 18
            // and the paint box inside it 29 by 17.
            const int width = int(20 * scale);
            const int height = int(12 * scale);
            m_pPopup = controls->CreatePopupWindow(nullptr);
            m_pPopup->GetWidget()->setObjectName(QStringLiteral("ExtendedMenuButton"));
            TE::SDK::IMainFrame *frame = app->GetMainFrame();
            m_pPopup->Show(frame ? frame->GetMainWindow() : nullptr, QRect(0, 0, width, height), false);
            m_pPaintBox = controls->CreatePaintBox();
            m_pPaintBox->Show(m_pPopup->GetWidget(), QRect(0, 0, width - 1, height - 1));
            m_connections.emplace_back(
                m_pPaintBox->sigPaint.connect([](QPainter *painter, QRect rect) { PaintButton(painter, rect); }));
            // The box hands its mouse presses to the popup, which raises the click.
            m_connections.emplace_back(m_pPopup->sigClick.connect([this] { OnClick(); }));
            m_pPopup->Hide();
        }
    }
    // The order is the order of asking, so a colour wins over an entity or an image at the same
    // point.
    m_handlers.push_back(new CColorIEXMHandler(app));
    m_handlers.push_back(new CSpecCharIEXMHandler(app));
    m_handlers.push_back(new CImageIEXMHandler(app));
}

CExtendedMenuManager::~CExtendedMenuManager()
{
    // The timer goes first, since it holds this object as its handler. The connections are cut
    // before the paint box and popup are released, so that no slot capturing this object runs
    // during the teardown.
    if (TE::SDK::ITimerController *timers = Timers())
        timers->StopTimer(this);
    for (TE::SDK::IEXMHandler *handler : m_handlers)
        handler->Release();
    m_handlers.clear();
    m_connections.clear();
    if (m_pPaintBox)
        m_pPaintBox->Release();
    if (m_pPopup)
        m_pPopup->Release();
    m_nValid = TE::Base::IBase::Dead;
}

// Takes ownership: the destructor calls Release on each entry, so a handler may be added only
// once. Later handlers are asked after the built-in ones.
void CExtendedMenuManager::AddHandler(TE::SDK::IEXMHandler *handler)
{
    if (handler)
        m_handlers.push_back(handler);
}

TE::SDK::ITimerController *CExtendedMenuManager::Timers()
{
    TE::SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    return frame ? frame->GetTimerController() : nullptr;
}

void CExtendedMenuManager::PaintButton(QPainter *painter, const QRect &rect)
{
    // The arrow hangs from the centre column. For a box of 19 by 11 at the origin the centre is 9,
    // so the corners are (3, 2) and (16, 2) and the tip is (10, 9).
    const int c = rect.center().x();
    painter->save();
    painter->fillRect(rect, Qt::white);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);
    QPolygon arrow;
    arrow << QPoint(c - 6, rect.top() + 2) << QPoint(c + 7, rect.top() + 2) << QPoint(c + 1, rect.bottom() - 1);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->drawPolygon(arrow);
    painter->restore();
}

void CExtendedMenuManager::HidePopup()
{
    if (m_pPopup)
        m_pPopup->Hide();
}

void CExtendedMenuManager::OnViewCreate(TE::SDK::IView *view)
{
    // Only a standard view with an editing window is hooked; others get no button. The connections
    // stay in the list until the manager is destroyed.
    auto *standard = dynamic_cast<TE::SDK::IStandartView *>(view);
    TE::Editor::IViewEdit *edit = standard ? standard->GetViewEdit() : nullptr;
    TE::Editor::IWnd *wnd = edit ? edit->GetWnd() : nullptr;
    if (!wnd)
        return;
    m_connections.emplace_back(wnd->sigMouseMove.connect([this](int x, int y, int) { OnMouseMove(QPoint(x, y)); }));
    // What moves the text under the button hides it, as it hides the tooltips.
    auto hide = [this] { HidePopup(); };
    m_connections.emplace_back(wnd->sigSize.connect(hide));
    if (TE::Editor::IScrollBar *bar = wnd->GetVertScrollBar())
        m_connections.emplace_back(bar->sigScroll.connect(hide));
    if (TE::Editor::IScrollBar *bar = wnd->GetHorzScrollBar())
        m_connections.emplace_back(bar->sigScroll.connect(hide));
    m_connections.emplace_back(wnd->sigKeyDown.connect([this](int, int) {
        HidePopup();
        return 0;
    }));
    m_connections.emplace_back(wnd->sigEvent.connect([this](QEvent *event, QWidget *) {
        if (event && event->type() == QEvent::Wheel)
            HidePopup();
        return 0;
    }));
}

void CExtendedMenuManager::OnMouseMove(const QPoint &point)
{
    m_lastMouse = point;
    if (TE::SDK::ITimerController *timers = Timers()) {
        // Restarting on each move makes the interval count from the last one: moves at 0 and 300
        // ms lead to one check at 800 ms, not at 500.
        timers->StopTimer(this);
        timers->StartTimer(this);
    }
}

void CExtendedMenuManager::OnTimer()
{
    // Stopping first makes the timer fire once per rest; the next mouse move starts it again.
    if (TE::SDK::ITimerController *timers = Timers())
        timers->StopTimer(this);
    try {
        ShowButton();
    } catch (...) {
        // A failing editor or parser call ends this rest silently.
    }
}

void CExtendedMenuManager::ShowButton()
{
    if (!m_pPopup || !m_pApp)
        return;
    TE::Editor::IViewEdit *edit = m_pApp->FindActiveViewEdit();
    if (edit) {
        // While the view scrolls or lacks the focus, the button and the current handler stay as
        // they are. Only a mouse outside the client area hides the button here.
        if (edit->GetPositioning()->GetScroller()->IsBusy())
            return;
        TE::Editor::IWnd *wnd = edit->GetWnd();
        QWidget *window = wnd ? wnd->GetWidget() : nullptr;
        if (!window || !window->hasFocus())
            return;
        if (!wnd->GetClientRect().contains(window->mapFromGlobal(QCursor::pos()))) {
            HidePopup();
            return;
        }
    }
    // Cleared before the handlers are asked, so that a Check that throws leaves no earlier handler
    // for a click to run.
    m_pCurrent = nullptr;
    // A copy: a handler may add handlers while it is asked.
    const std::vector<TE::SDK::IEXMHandler *> handlers = m_handlers;
    for (TE::SDK::IEXMHandler *handler : handlers) {
        if (handler->Check(m_lastMouse.x(), m_lastMouse.y())) {
            m_pCurrent = handler;
            break;
        }
    }
    if (!m_pCurrent) {
        m_pPopup->GetWidget()->hide();
        return;
    }
    edit = m_pApp->FindActiveViewEdit();
    QWidget *window = edit && edit->GetWnd() ? edit->GetWnd()->GetWidget() : nullptr;
    if (!window)
        return;
    // The anchor is in view coordinates. If it maps to (500, 300) on the screen, with a line
    // height of 16 and a button 20 wide, the button goes to (480, 316).
    QPoint at = window->mapToGlobal(m_pCurrent->GetPos());
    at.ry() += edit->GetLineHeight();
    at.rx() -= m_pPopup->GetWidget()->width();
    m_pPopup->ShowAt(at);
}

void CExtendedMenuManager::OnClick()
{
    TE::SDK::IEXMHandler *handler = m_pCurrent;
    if (!handler || !m_pPopup || !m_pPopup->GetWidget()->isVisible())
        return;
    m_pPopup->GetWidget()->hide();
    QPoint point = handler->GetPos();
    try {
        TE::Editor::IViewEdit *edit = m_pApp->FindActiveViewEdit();
        // The anchor goes from view to screen to main window coordinates, because Run expects a
        // point in the main window while GetPos answers in the view.
        if (QWidget *window = edit && edit->GetWnd() ? edit->GetWnd()->GetWidget() : nullptr)
            point = window->mapToGlobal(point);
        TE::SDK::IMainFrame *frame = m_pApp->GetMainFrame();
        if (QMainWindow *main = frame ? frame->GetMainWindow() : nullptr)
            point = main->mapFromGlobal(point);
        handler->Run(point.x(), point.y());
    } catch (...) {
        // A picker that fails leaves the text as it was.
    }
}
