/*
 * Carries a view from a recorded attach request to its teardown. The request waits until the view
 * is visible or its view edit is asked for; EnsureAttached then creates the edit, ties the line
 * tracker, the collapsing manager and the scroll adapters to it, and fits the bar ranges. From
 * then on input leaves as signals, and a moved bar goes through OnScroll to its adapter, which
 * stores the position before sigScroll tells the editor. Destroy and the destructor share
 * ReleaseViewEdit, and m_bDestroyRaised keeps the destroy event from being raised twice.
 */
#include "App/View/TesselView.h"

#include "App/View/ScrolBarImpl.h"
#include "Interface/IAppLookManager.h"
#include "Interface/IApplication.h"
#include "Interface/ICommandsStorage.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IMainFrame.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

using namespace TE::SDK;

namespace {

// Takes the modifiers from the application's current keyboard state, so key and mouse handlers
// build the same kind of mask without passing their event.
int ModifierMask()
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= TE::Editor::IWnd::Shift;
    if (modifiers & Qt::AltModifier)
        mask |= TE::Editor::IWnd::Alt;
    if (modifiers & Qt::ControlModifier)
        mask |= TE::Editor::IWnd::Control;
    if (modifiers & Qt::MetaModifier)
        mask |= TE::Editor::IWnd::Meta;
    return mask;
}

QWidget *MainWindow()
{
    IApplication *app = TE::SDK::GetApplication();
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

// A missing application, frame or command storage counts as not assigned, so the key can still be
// typed as a character.
bool IsAssignedHotKey(int key, int modifiers)
{
    IApplication *app = TE::SDK::GetApplication();
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    ICommandsStorage *storage = frame ? frame->GetCommandsStorage() : nullptr;
    return storage && storage->IsHotKeyAssigned(SHotKey{key, modifiers});
}

} // namespace

// m_collapsing takes the document from the parameter: m_pDocument is declared after it and has no
// value yet when it is built.
CTesselView::CTesselView(QWidget *parent, IDocument *document, QWidget *childFrame)
    : QWidget(parent)
    , m_collapsing(document)
    , m_pDocument(document)
    , m_pChildFrame(childFrame)
    , m_caret(this)
{
    // The adapters are tested because this connection is made before they are created further
    // down.
    m_connections.emplace_back(m_collapsing.sigBlockChanged.connect([this](const TE::Editor::SCollapsingBlock *) {
        if (m_pVertAdapter)
            m_pVertAdapter->Update();
        if (m_pHorzAdapter)
            m_pHorzAdapter->Update();
    }));
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);

    m_pVertBar = new QScrollBar(Qt::Vertical, this);
    m_pHorzBar = new QScrollBar(Qt::Horizontal, this);
    for (QScrollBar *bar : {m_pVertBar, m_pHorzBar}) {
        bar->setCursor(Qt::ArrowCursor);
        bar->setMaximum(0);
    }
    m_pVertBar->setTracking(true);
    connect(m_pVertBar, &QScrollBar::valueChanged, this, &CTesselView::OnVScroll);
    connect(m_pHorzBar, &QScrollBar::valueChanged, this, &CTesselView::OnHScroll);
    m_pVertAdapter = std::make_unique<CVertScrollBar>(this, m_pVertBar);
    m_pHorzAdapter = std::make_unique<CHorzScrollBar>(this, m_pHorzBar);

    // The extent has to be known before LayoutBars, which places both bars by it.
    MeasureBarExtent();
    setObjectName(QStringLiteral("CTesselView"));
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);

    IApplication *app = TE::SDK::GetApplication();
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    if (IAppLookManager *look = frame ? frame->GetAppLookManager() : nullptr) {
        // A new style can change the thickness of scroll bars, so the extent is measured first,
        // then the bars are placed, then their ranges are set.
        m_connections.emplace_back(look->sigStyleChanged.connect([this](const IAppLookManager::SStyleParams &) {
            MeasureBarExtent();
            LayoutBars();
            RefreshBars(true, true);
        }));
    }
    // The editor's widget raises the window's focus event for the whole view.
    m_connections.emplace_back(sigSetFocus.connect([this] { emit qsigGotFocus(); }));
    LayoutBars();
}

CTesselView::~CTesselView()
{
    if (!m_bDestroyRaised)
        sigViewDestroy(this);
    // The slots capture this and use the adapters and the view edit, so they are disconnected
    // before those go.
    m_connections.clear();
    ReleaseViewEdit();
    m_pVertAdapter.reset();
    m_pHorzAdapter.reset();
    m_caret.Stop();
}

// Unties the tracker, the collapsing manager and the focus proxy while the edit still exists, then
// releases it if it is alive. The pointer is cleared in either case, so the destructor running
// after Destroy does not release the edit a second time.
void CTesselView::ReleaseViewEdit()
{
    m_lineTracker.Detach();
    m_collapsing.Attach(nullptr);
    setFocusProxy(nullptr);
    if (m_pViewEdit && m_pViewEdit->m_nValid == TE::Base::IBase::Alive)
        m_pViewEdit->Release();
    m_pViewEdit = nullptr;
}

// ---------------------------------------------------------------------------------------
// Attaching

void CTesselView::DoAttach()
{
    // The cast also gives null for a null document, which is what Destroy leaves behind.
    auto *document = dynamic_cast<IStandartDocument *>(m_pDocument);
    if (!document || m_pViewEdit)
        return;
    m_pViewEdit = document->GetBuffer()->CreateViewEdit(this, &m_collapsing);
    if (m_pViewEdit)
        m_pViewEdit->SetDocument(document);
    m_lineTracker.Attach(document, m_pViewEdit);
    if (m_pViewEdit) {
        m_pViewEdit->SetCollapsingManager(&m_collapsing);
        // The adapters throw CAccessViolation for an edit that is not alive; the exception leaves
        // through EnsureAttached, which resets its flag on the way.
        m_pVertAdapter->Attach(m_pViewEdit);
        m_pHorzAdapter->Attach(m_pViewEdit);
        // Keys and focus belong to the editor's widget inside the view.
        if (QWidget *edit = m_pViewEdit->GetEditWidget())
            setFocusProxy(edit);
    }
    // Listeners run after m_pViewEdit is set and the pending request is cleared, so a listener
    // that calls GetViewEdit gets the edit without starting another attach.
    if (IApplication *app = TE::SDK::GetApplication())
        app->sigViewCreate(static_cast<IStandartView *>(this));
    if (m_pViewEdit)
        m_pViewEdit->OnAttached();
    // The ranges come last because they are computed from the edit's lines, font metrics and text
    // area.
    RefreshBars(true, true);
}

void CTesselView::Attach()
{
    RequestAttach(PlainAttach);
}

void CTesselView::AttachAndConnect()
{
    RequestAttach(ConnectedAttach);
}

void CTesselView::RequestAttach(EAttach kind)
{
    if (m_pViewEdit || m_bAttaching)
        return;
    // The order of EAttach matters: the larger request wins, so a plain Attach (1) after
    // AttachAndConnect (2) leaves 2 and the connections are still made.
    m_nPendingAttach = std::max(m_nPendingAttach, kind);
    // Read by those who would only repaint the view: a waiting view has nothing to paint.
    setProperty("waitsToAttach", true);
    if (isVisible())
        EnsureAttached();
}

// Runs the waiting request, if there is one. The request is taken out before DoAttach, so calls
// that come back in from signals raised while attaching return at once, and a failed attach is not
// repeated by the next show. Once the destroy event is raised, nothing attaches any more.
void CTesselView::EnsureAttached()
{
    if (m_nPendingAttach == NoAttach || m_bAttaching || m_bDestroyRaised)
        return;
    const EAttach kind = m_nPendingAttach;
    m_nPendingAttach = NoAttach;
    setProperty("waitsToAttach", false);
    m_bAttaching = true;
    try {
        DoAttach();
        if (kind == ConnectedAttach)
            Connect();
    } catch (...) {
        // Left set, the flag would make RequestAttach and EnsureAttached turn down later calls.
        m_bAttaching = false;
        throw;
    }
    m_bAttaching = false;
    // The focus given to the view while it waited belongs to the editing widget.
    QWidget *edit = m_pViewEdit ? m_pViewEdit->GetEditWidget() : nullptr;
    if (edit && hasFocus())
        edit->setFocus(Qt::OtherFocusReason);
}

void CTesselView::Connect()
{
    // The reload connection depends on the document alone, so it is made even when no view edit
    // was created.
    if (auto *document = dynamic_cast<IStandartDocument *>(m_pDocument)) {
        m_connections.emplace_back(
            document->sigDocReloaded.connect([this](IDocument *) { RefreshBars(true, true); }));
    }
    if (!m_pViewEdit)
        return;
    m_connections.emplace_back(m_pViewEdit->GetViewLines()->sigChanged.connect([this] { RefreshBars(true, true); }));
    m_connections.emplace_back(m_pViewEdit->GetViewSettings()->sigChanged.connect([this] {
        RefreshBars(true, true);
        if (m_pViewEdit)
            m_pViewEdit->GetPositioning()->GetScroller()->Refresh(0);
    }));
}

// ---------------------------------------------------------------------------------------
// Window

QRect CTesselView::GetClientRect()
{
    // The extent comes off the right and bottom edges whether or not the bars have anything to
    // scroll: a view of 800 x 600 with an extent of 15 gives a client area of 785 x 585.
    QRect client = rect();
    client.setRight(client.right() - m_nBarExtent);
    client.setBottom(client.bottom() - m_nBarExtent);
    return client;
}

void CTesselView::ShowCaret(int x, int y, int width, int height)
{
    m_caret.Place(x, y, width, height);
    // Qt hands the focus on to the focus proxy, so once the view is attached this reaches the
    // editing widget.
    setFocus(Qt::OtherFocusReason);
}

void CTesselView::HideCaret()
{
    m_caret.Stop();
    m_caret.hide();
}

TE::Editor::IScrollBar *CTesselView::GetVertScrollBar()
{
    return m_pVertAdapter.get();
}

TE::Editor::IScrollBar *CTesselView::GetHorzScrollBar()
{
    return m_pHorzAdapter.get();
}

void CTesselView::ActivateFrame()
{
    if (IChildFrame *frame = GetChildFrame())
        frame->Activate();
}

void CTesselView::Close()
{
    // Whoever follows the view (the recent files) reads it as if it had been shown.
    EnsureAttached();
    // The signal goes out before the frame closes, so listeners still find the view in its window.
    // Without a frame the signal is all that happens.
    sigViewClose(this);
    if (m_pChildFrame)
        m_pChildFrame->close();
}

// A cross cast from the widget to the interface; it gives null when there is no frame or the frame
// does not implement IChildFrame.
IChildFrame *CTesselView::GetChildFrame()
{
    return dynamic_cast<IChildFrame *>(m_pChildFrame);
}

void CTesselView::Destroy()
{
    // Listeners read the caret and the document while both are still there.
    if (!m_bDestroyRaised) {
        // Set before the signal, so a listener that calls Destroy again does not raise it twice;
        // the destructor reads the same flag.
        m_bDestroyRaised = true;
        sigViewDestroy(this);
    }
    ReleaseViewEdit();
    m_pDocument = nullptr;
    hide();
    deleteLater();
}

IStandartDocument *CTesselView::GetStandartDocument()
{
    return dynamic_cast<IStandartDocument *>(m_pDocument);
}

// Qt keeps override cursors on a stack for the whole application. The loop empties it, including
// overrides pushed by other code, and -1 stands for no requested shape.
void CTesselView::RestoreCursor()
{
    m_nCursorMode = -1;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------
// Scroll bars

void CTesselView::MeasureBarExtent()
{
    // A temporary scroll area is polished so that the current style applies, and the height of its
    // horizontal bar serves as the thickness of both bars.
    QScrollArea area;
    area.ensurePolished();
    m_nBarExtent = area.horizontalScrollBar()->sizeHint().height();
}

// right() and bottom() are the last pixels inside the rectangle, hence the e + 1. With a view of
// 800 x 600 and an extent of 15 the vertical bar covers columns 784 to 799 and rows 0 to 583, the
// horizontal one rows 584 to 599 and columns 0 to 783, which leaves a 16-pixel corner free.
void CTesselView::LayoutBars()
{
    const QRect r = rect();
    const int e = m_nBarExtent;
    m_pVertBar->setGeometry(r.right() - e, r.top(), e + 1, r.height() - e - 1);
    m_pHorzBar->setGeometry(r.left(), r.bottom() - e, r.width() - e - 1, e + 1);
}

void CTesselView::RefreshBars(bool vertical, bool horizontal)
{
    const auto refresh = [](CBaseScrollBar *adapter, QScrollBar *bar) {
        if (!adapter || !adapter->IsAttached())
            return;
        // When everything fits, GetMaxPos is negative and Qt lowers the minimum along with the
        // maximum, so the minimum is put back to 0 on every refresh.
        bar->setMinimum(0);
        // A smaller maximum can clamp the bar's value, and Qt then emits valueChanged, which
        // re-enters OnScroll from here.
        bar->setMaximum(adapter->GetMaxPos());
        bar->setPageStep(adapter->GetPageStep());
        bar->setSingleStep(adapter->GetLineStep());
    };
    if (vertical)
        refresh(m_pVertAdapter.get(), m_pVertBar);
    if (horizontal)
        refresh(m_pHorzAdapter.get(), m_pHorzBar);
}

void CTesselView::OnScroll(CBaseScrollBar *adapter, QScrollBar *bar, int value)
{
    // Values outside 0 to GetMaxPos appear while a range is being reset or is negative; they are
    // no scroll request and are dropped.
    if (!adapter || !adapter->IsAttached() || value < 0 || value > adapter->GetMaxPos())
        return;
    // Aligning calls setValue, which re-enters this method when the value changes: with 16-pixel
    // lines a drag to 35 becomes 48, and the nested call finds 48 already aligned. During a wheel
    // scroll ScrollBy has stored the exact position, and aligning would turn a move of 5 pixels
    // into 16.
    if (!m_nWheel)
        adapter->SetPos(value, true);
    adapter->sigScroll();
    RefreshBars(bar == m_pVertBar, bar == m_pHorzBar);
}

void CTesselView::OnVScroll(int value)
{
    OnScroll(m_pVertAdapter.get(), m_pVertBar, value);
}

void CTesselView::OnHScroll(int value)
{
    OnScroll(m_pHorzAdapter.get(), m_pHorzBar, value);
}

void CTesselView::ScrollBy(CBaseScrollBar *adapter, int delta)
{
    if (!adapter->IsAttached())
        return;
    // The lower bound is applied last, so a negative maximum gives 0. With a maximum of 1400,
    // position 30 and delta -48 give 0, and 1390 and 48 give 1400.
    const int position = std::max(0, std::min(adapter->GetPos() + delta, adapter->GetMaxPos()));
    adapter->SetPos(position, false);
    adapter->sigScroll();
}

// ---------------------------------------------------------------------------------------
// Events

bool CTesselView::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut)
        return true;
    // Listeners see the event before the view does, and a nonzero answer ends its handling here.
    if (sigEvent(e, this))
        return true;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(e);
        try {
            const int handled = e->type() == QEvent::KeyPress ? sigKeyDown(key->key(), ModifierMask())
                                                              : sigKeyUp(key->key(), ModifierMask());
            // A handled key press stops before keyPressEvent, so no character is sent for it.
            if (handled)
                return true;
        } catch (const TE::Base::CException &error) {
            // The error is shown and the event goes on to Qt's normal handling, as if no handler
            // had taken the key.
            TE::Base::ShowMessage(MainWindow(),
                                  QMessageBox::Warning,
                                  QStringLiteral("Warning"),
                                  error.GetQText(),
                                  QMessageBox::Ok,
                                  QMessageBox::Ok);
        }
    }
    if (e->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(e);
        // The sign of the value gives the direction, one zoom step per event whatever its size.
        if (gesture->gestureType() == Qt::ZoomNativeGesture && gesture->value() != 0 && m_pViewEdit)
            m_pViewEdit->GetViewSettings()->Zoom(gesture->value() > 0 ? 1 : -1);
    }
    return QWidget::event(e);
}

// Turns a key press that no sigKeyDown handler took into a character for the editor. The text of
// the event decides whether there is anything to send, the key code and modifiers whether it
// counts as typing.
void CTesselView::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const int modifiers = ModifierMask();
    QWidget::keyPressEvent(e);
    const QString text = e->text();

    if (key == Qt::Key_Escape && m_pViewEdit) {
        TE::Editor::IPositioning *positioning = m_pViewEdit->GetPositioning();
        TE::Editor::ICaret *caret = positioning->GetCaret();
        caret->SetDocCaret(caret->GetDocCaret());
        positioning->GetScroller()->Refresh(0);
    }
    // Backspace carries a control character as its text, so it needs its own test beside the empty
    // text.
    if (key == Qt::Key_Backspace || text.isEmpty())
        return;
    const bool control = modifiers & TE::Editor::IWnd::Control;
    const bool alt = modifiers & TE::Editor::IWnd::Alt;
    // Qt numbers keys such as arrows from 0x01000000 up. QChar holds 16 bits, so without the limit
    // such a code would be cut down to an unrelated character.
    const bool printable = key < 0x10000 && QChar(key).isPrint();
    // Tab, Return and Enter lie above that limit and are let through by name. Qt reports key 0 for
    // text without a known key, such as a compose sequence.
    bool character = key == 0 || key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!character && printable)
        character = !control || !IsAssignedHotKey(key, modifiers);
    if (!character)
        return;
    // Control alone types nothing, but Control with Alt may, because Windows reports AltGr that
    // way. The hot key test above thus decides just for Control with Alt: an unassigned
    // combination is typed, an assigned one is left to its command.
    if ((control && !alt) || (key == Qt::Key_Tab && control))
        return;
    sigChar(char16_t(text.at(0).unicode()));
    // QWidget::keyPressEvent has marked the event as ignored, which passes it on to the parent;
    // accepting it keeps Tab in the view.
    if (key == Qt::Key_Tab)
        e->accept();
    Invalidate();
}

void CTesselView::keyReleaseEvent(QKeyEvent *e)
{
    int handled = 0;
    try {
        handled = sigKeyUp(e->key(), ModifierMask());
    } catch (const TE::Base::CException &) {
        // A failing handler must not lose the release for Qt.
    }
    if (!handled)
        QWidget::keyReleaseEvent(e);
}

void CTesselView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    try {
        // Qt does not support exceptions that leave an event handler, so the mouse handlers stop
        // them here.
        sigLButtonDblClk(e->x(), e->y(), ModifierMask());
    } catch (...) {
    }
    m_lastDoubleClick = e->pos();
    if (m_nTripleClickTimer != -1)
        killTimer(m_nTripleClickTimer);
    // The stored point and this timer form the window for a triple click: a press near the point
    // within 300 ms completes it.
    m_nTripleClickTimer = startTimer(300);
}

void CTesselView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        try {
            // The distance is |dx| + |dy|: after a double click at (100, 50) a press at (101, 50)
            // measures 1 and is a triple click, one at (101, 51) measures 2 and is a plain press.
            if ((e->pos() - m_lastDoubleClick).manhattanLength() < 2) {
                sigLButtonTripleClk(e->x(), e->y(), ModifierMask());
                // Moves the point out of reach, so a fourth quick press counts as a plain one.
                m_lastDoubleClick = QPoint(-100, -100);
            } else {
                sigLButtonDown(e->x(), e->y(), ModifierMask());
            }
        } catch (...) {
        }
    }
    QWidget::mousePressEvent(e);
}

void CTesselView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        try {
            sigLButtonUp(e->x(), e->y(), ModifierMask());
            // Raised for every left release, also at the end of a drag, unless the sigLButtonUp
            // handler throws.
            sigClick(e->x(), e->y(), ModifierMask());
        } catch (...) {
        }
    }
    QWidget::mouseReleaseEvent(e);
}

void CTesselView::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_nTripleClickTimer) {
        killTimer(m_nTripleClickTimer);
        // Qt may reuse a timer id, so the dead one is forgotten lest the next double click kill
        // another timer.
        m_nTripleClickTimer = -1;
        m_lastDoubleClick = QPoint(-100, -100);
        return;
    }
    QWidget::timerEvent(e);
}

void CTesselView::mouseMoveEvent(QMouseEvent *e)
{
    // Cleared before the signal so that a handler can ask for a shape through SetCursorMode; -1
    // afterwards means none did.
    m_nCursorMode = -1;
    try {
        sigMouseMove(e->x(), e->y(), ModifierMask());
    } catch (...) {
    }
    if (m_nCursorMode == -1 && m_pViewEdit) {
        const QRect text = m_pViewEdit->GetScreenItems()->GetTextArea().adjusted(1, 1, -1, -1);
        // With no shape requested, the arrow is used outside the text area, which is narrowed by a
        // pixel on each side.
        if (!text.contains(mapFromGlobal(QCursor::pos())))
            m_nCursorMode = Qt::ArrowCursor;
    }
    if (m_nCursorMode == -1) {
        // Dropping the override brings back the I-beam set in the constructor.
        if (QApplication::overrideCursor())
            RestoreCursor();
    } else {
        const int mode = m_nCursorMode;
        const QCursor *current = QApplication::overrideCursor();
        if (current && current->shape() != Qt::CursorShape(mode)) {
            RestoreCursor();
            // RestoreCursor has reset the mode to -1, so the local copy puts it back. An override
            // is replaced just when its shape differs, which keeps the stack from growing with
            // each move.
            m_nCursorMode = mode;
            QApplication::setOverrideCursor(QCursor(Qt::CursorShape(mode)));
        } else if (!current) {
            QApplication::setOverrideCursor(QCursor(Qt::CursorShape(mode)));
        }
    }
    QWidget::mouseMoveEvent(e);
}

void CTesselView::leaveEvent(QEvent *e)
{
    // The override applies to the whole application and would otherwise follow the mouse out of
    // the view.
    RestoreCursor();
    QWidget::leaveEvent(e);
}

void CTesselView::wheelEvent(QWheelEvent *e)
{
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    const QPoint angle = e->angleDelta();
    const QPoint pixels = e->pixelDelta();
    if (modifiers & Qt::ControlModifier) {
        if (m_pViewEdit && angle.y() != 0)
            m_pViewEdit->GetViewSettings()->Zoom(angle.y() > 0 ? 1 : -1);
        return;
    }
    const int lines = QApplication::wheelScrollLines();
    const int cellWidth = m_pViewEdit ? m_pViewEdit->GetFontMetrics()->GetCellSize().width() : 0;
    const int lineHeight = m_pViewEdit ? m_pViewEdit->GetFontMetrics()->GetCellSize().height() : 0;
    if (modifiers & Qt::ShiftModifier) {
        const int step = cellWidth * lines;
        ScrollBy(m_pHorzAdapter.get(), angle.y() > 0 ? -step : step);
        return;
    }
    if (angle.isNull() && pixels.isNull())
        return;
    // While this is set, OnScroll, re-entered through setValue, leaves the position unaligned.
    m_nWheel = 1;
    if (!pixels.isNull()) {
        // Pixel deltas are used as they come, on the axis that moved further, so the view follows
        // the fingers on a touchpad.
        if (std::abs(pixels.x()) > std::abs(pixels.y()))
            ScrollBy(m_pHorzAdapter.get(), -pixels.x());
        else
            ScrollBy(m_pVertAdapter.get(), -pixels.y());
    } else if (std::abs(angle.x()) > std::abs(angle.y())) {
        const int step = cellWidth * lines;
        ScrollBy(m_pHorzAdapter.get(), angle.x() > 0 ? -step : step);
    } else {
        // A wheel notch is 120 units. With 16-pixel lines and 3 lines per notch, 240 gives 16 * 3
        // * 2 = 96 pixels; 40 divides to 0 and is raised to 1, giving 48.
        const int step = lineHeight * lines * std::max(1, std::abs(angle.y() / 120));
        ScrollBy(m_pVertAdapter.get(), angle.y() > 0 ? -step : step);
    }
    m_nWheel = 0;
    QWidget::wheelEvent(e);
}

void CTesselView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    try {
        sigPaint(&painter);
    } catch (...) {
    }
    const QRect r = rect();
    const int height = m_pHorzBar->height();
    // Fills the whole bottom strip, including the corner that LayoutBars leaves between the bars.
    painter.fillRect(QRect(r.left(), r.bottom() - height + 1, r.width(), height),
                     m_pHorzBar->palette().color(QPalette::Base));
    painter.end();
    // The caret is a widget of its own and is moved after painting, but stays put while the left
    // button is held.
    if (m_pViewEdit && QApplication::mouseButtons() != Qt::LeftButton)
        m_caret.MoveTo(m_pViewEdit->GetPositioning()->GetScroller()->GetCaretPos());
}

void CTesselView::contextMenuEvent(QContextMenuEvent *e)
{
    if (e->reason() == QContextMenuEvent::Keyboard) {
        if (!m_pViewEdit)
            return;
        const TE::CTextPoint caret = m_pViewEdit->GetPositioning()->GetCaret()->GetDocCaret();
        // The menu key has no useful mouse position, so the menu opens at the caret's character,
        // turned from view into screen coordinates.
        const QPoint global = mapToGlobal(m_pViewEdit->GetCharRect(caret).topLeft());
        sigContextMenu(global.x(), global.y());
        return;
    }
    // A click outside the text area asks for the margin's menu; without a view edit the ordinary
    // one is requested.
    if (m_pViewEdit && !m_pViewEdit->GetScreenItems()->GetTextArea().contains(e->pos()))
        sigMarginContextMenu(e->globalX(), e->globalY());
    else
        sigContextMenu(e->globalX(), e->globalY());
}

void CTesselView::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // An x of -1 keeps the caret hidden when the focus arrives.
    if (m_caret.GetX() != -1)
        m_caret.show();
    m_caret.Restart();
    sigSetFocus();
}

void CTesselView::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    m_caret.Stop();
    m_caret.hide();
    RestoreCursor();
    sigKillFocus();
}

void CTesselView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Documents opened together are each shown in turn as they open: the one still on
    // screen when control returns attaches. Posted at normal priority, this runs before
    // the paint (posted at low priority), so the view shows with its caret and scroll.
    if (m_nPendingAttach != NoAttach && !m_bAttachPosted) {
        // One queued call is enough for several show events in a row.
        m_bAttachPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_bAttachPosted = false;
                // The view may have been hidden again by now; the request then stays pending, and
                // the next show posts a new call.
                if (isVisible())
                    EnsureAttached();
            },
            Qt::QueuedConnection);
    }
}

void CTesselView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The bars are placed before sigSize, and the ranges follow it because the page steps are read
    // from the text area, which listeners may have changed.
    LayoutBars();
    sigSize();
    RefreshBars(true, true);
}

void CTesselView::inputMethodEvent(QInputMethodEvent *e)
{
    const QString text = e->commitString();
    // Composition in progress arrives with an empty commit string and is left alone; committed
    // text goes in as a whole over the current selection range, not through sigChar.
    if (text.isEmpty() || !m_pViewEdit)
        return;
    TE::Editor::ICaret *caret = m_pViewEdit->GetPositioning()->GetCaret();
    TE::Editor::CViewTextRange range = caret->GetSelection();
    m_pViewEdit->InsertText(range, text.toStdWString(), 0);
    caret->SetDocCaret(caret->GetDocCaret());
}
