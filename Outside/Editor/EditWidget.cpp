/*
 * Passes the input, focus and paint events of a Scintilla text view to the owning view and to the
 * signals of its window. An event enters through event or viewportEvent, where the window's
 * sigEvent can take it, and otherwise goes on to the specific handlers and QScintilla's own
 * behaviour. Typed keys run between the owner's BeginUserChange and EndUserChange.
 * FlushPendingEdits follows each event and each overridden editing call, once the base class is
 * done. The owner may be null, and the window is looked up afresh through Window() before its
 * signals are raised.
 */
#include "Outside/Editor/EditWidget.h"

#include "Interface/Command.h"
#include "Interface/IApplication.h"
#include "Interface/ICommandsStorage.h"
#include "Interface/IMainFrame.h"
#include "Interface/IWnd.h"
#include "Outside/Editor/EventGuard.h"
#include "Outside/Editor/PendingEdits.h"
#include "Outside/Editor/ViewEdit.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace TE {
namespace Editor {

namespace {

// Shift is left out on purpose: Shift+Tab, Shift+Left and capitals still count as keys without a
// command modifier.
constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Keys that type or move the caret without a command modifier: the editor keeps them
// even when a window action uses the same key.
bool IsPlainKey(const QKeyEvent *e)
{
    if (e->modifiers() & kCommandModifiers)
        return false;
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    const QString text = e->text();
    // Other keys are plain only if they type something: "a" does, while F5 has no text.
    return !text.isEmpty() && text.at(0).isPrint();
}

// Sorts a key for BeginUserChange. Return, also with Shift, is a LineBreakKey; Backspace, Tab and
// a typed "a" are TypingKey; Ctrl+Z and the arrow keys are OtherKey.
CEditWidget::IOwner::EKeyKind KeyKind(const QKeyEvent *e)
{
    using Owner = CEditWidget::IOwner;
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    if (!(modifiers & kCommandModifiers)) {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Owner::LineBreakKey;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
            return Owner::TypingKey;
        default:
            break;
        }
    }
    // Control without Alt never types; AltGr (Control and Alt) does.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier))
        return Owner::OtherKey;
    const QString text = e->text();
    return !text.isEmpty() && text.at(0).isPrint() ? Owner::TypingKey : Owner::OtherKey;
}

// Shift, Control, Alt and the like pressed alone: they change nothing, so a run of typed
// characters goes on across them ("_" and capitals are typed with Shift held).
bool IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

int KeyCombination(const QKeyEvent *e)
{
    // The keypad flag is dropped so that a key on the number pad compares equal to the same key in
    // a shortcut or Scintilla binding, neither of which carries that flag.
    return e->key() | int(e->modifiers() & ~Qt::KeypadModifier);
}

// QScintilla's accessible counts the characters from the start of the text at every
// caret move: seconds of typing in large files. Editing widgets present themselves as
// plain editable widgets unless a screen reader is listening.
QAccessibleInterface *PlainAccessible(const QString &, QObject *object)
{
    // Null means that this factory declines, and Qt asks the one installed before it. With a
    // screen reader active, QScintilla's full accessible is therefore used.
    if (QAccessible::isActive())
        return nullptr;
    if (auto *widget = qobject_cast<QsciScintillaBase *>(object))
        return new QAccessibleWidget(widget, QAccessible::EditableText);
    return nullptr;
}

} // namespace

CEditWidget::CEditWidget(QWidget *parent, IOwner *owner)
    : QsciScintilla(parent)
    , m_pOwner(owner)
{
    // After QScintilla's own factory, so asked first.
    static const bool installed = []() {
        // The static initializer runs for the first widget only, so the factory is installed once
        // however many views are opened.
        QAccessible::installFactory(PlainAccessible);
        return true;
    }();
    Q_UNUSED(installed)
}

// This and the editing overrides below cover edits made by direct calls, which don't pass through
// event(). The flush has to come last, when QScintilla has finished changing the text.
void CEditWidget::append(const QString &text)
{
    QsciScintilla::append(text);
    FlushPendingEdits();
}

void CEditWidget::clear()
{
    QsciScintilla::clear();
    FlushPendingEdits();
}

void CEditWidget::cut()
{
    QsciScintilla::cut();
    FlushPendingEdits();
}

void CEditWidget::insert(const QString &text)
{
    QsciScintilla::insert(text);
    FlushPendingEdits();
}

void CEditWidget::paste()
{
    QsciScintilla::paste();
    FlushPendingEdits();
}

void CEditWidget::redo()
{
    QsciScintilla::redo();
    FlushPendingEdits();
}

void CEditWidget::removeSelectedText()
{
    QsciScintilla::removeSelectedText();
    FlushPendingEdits();
}

void CEditWidget::replaceSelectedText(const QString &text)
{
    QsciScintilla::replaceSelectedText(text);
    FlushPendingEdits();
}

void CEditWidget::setText(const QString &text)
{
    QsciScintilla::setText(text);
    FlushPendingEdits();
}

void CEditWidget::undo()
{
    QsciScintilla::undo();
    FlushPendingEdits();
}


// Translates Qt's modifier flags to the bits of IWnd, which the window's signals and the hot key
// lookup use. Flags without a counterpart, such as the keypad's, are dropped.
int CEditWidget::ModifierMask(Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= IWnd::Shift;
    if (modifiers & Qt::AltModifier)
        mask |= IWnd::Alt;
    if (modifiers & Qt::ControlModifier)
        mask |= IWnd::Control;
    if (modifiers & Qt::MetaModifier)
        mask |= IWnd::Meta;
    return mask;
}

IWnd *CEditWidget::Window() const
{
    IWnd *wnd = m_pOwner ? m_pOwner->GetWindow() : nullptr;
    // A window that is no longer marked Alive is treated like none, so callers need only a null
    // test.
    return wnd && wnd->m_nValid == TE::Base::IBase::Alive ? wnd : nullptr;
}

QPoint CEditWidget::ToWindow(const QPoint &viewportPos) const
{
    IWnd *wnd = Window();
    QWidget *host = wnd ? wnd->GetWidget() : nullptr;
    // Signals carry positions relative to the window's widget. If the viewport starts at (4, 30)
    // in it, (10, 5) becomes (14, 35). Without a widget the position stays as it is.
    return host ? viewport()->mapTo(host, viewportPos) : viewportPos;
}

// Offers an event to the window's sigEvent. True means a handler took it, and the callers then
// skip their own handling and QScintilla's.
bool CEditWidget::RaiseEvent(QEvent *e)
{
    IWnd *wnd = Window();
    if (!wnd)
        return false;
    int handled = 0;
    switch (e->type()) {
    case QEvent::Paint:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        RunQuiet([&]() { handled = wnd->sigEvent(e, wnd->GetWidget()); });
        break;
    default:
        RunWarned([&]() { handled = wnd->sigEvent(e, wnd->GetWidget()); });
        break;
    }
    return handled != 0;
}

bool CEditWidget::event(QEvent *e)
{
    // A view out of sight keeps no line layouts: a hundred documents in hidden tabs
    // hold none.
    if (e->type() == QEvent::Hide)
        SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_NONE);
    else if (e->type() == QEvent::Show)
        SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    // The layout cache is set before this call, so a handler that takes the show or hide event
    // can't prevent it. The flush follows whether or not the event was taken.
    const bool handled = HandleEvent(e);
    FlushPendingEdits();
    return handled;
}

bool CEditWidget::HandleEvent(QEvent *e)
{
    // Shortcut overrides are decided before any handler sees them, since the answer only settles
    // whether a shortcut or the editor gets the key.
    if (e->type() == QEvent::ShortcutOverride)
        return HandleShortcutOverride(static_cast<QKeyEvent *>(e));
    if (RaiseEvent(e))
        return true;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (IWnd *wnd = Window()) {
            int handled = 0;
            const int modifiers = ModifierMask(key->modifiers());
            RunWarned([&]() {
                // A key is offered in steps: sigEvent above, then this signal, then, for presses
                // only, the owner's OnKeyPressed. The first non-zero answer ends the path, and
                // keyPressEvent isn't reached.
                handled = e->type() == QEvent::KeyPress ? wnd->sigKeyDown(key->key(), modifiers)
                                                        : wnd->sigKeyUp(key->key(), modifiers);
            });
            if (handled) {
                e->accept();
                return true;
            }
        }
        if (e->type() == QEvent::KeyPress && m_pOwner) {
            int handled = 0;
            RunWarned([&]() { handled = m_pOwner->OnKeyPressed(key->key()); });
            if (handled) {
                e->accept();
                return true;
            }
        }
    }
    return QsciScintilla::event(e);
}

bool CEditWidget::viewportEvent(QEvent *e)
{
    // Viewport paints are not offered to sigEvent, so no handler can stop the text from being
    // drawn; paintEvent has its own calls to the owner.
    if (e->type() != QEvent::Paint && RaiseEvent(e))
        return true;
    const bool handled = QsciScintilla::viewportEvent(e);
    FlushPendingEdits();
    return handled;
}

bool CEditWidget::HandleShortcutOverride(QKeyEvent *e)
{
    // Accepting an override makes Qt deliver a normal key press; ignoring it lets the shortcut
    // run. Plain keys skip the hot key test, so Tab stays with the editor although the Indent
    // command has it as its default hot key.
    if (!IsPlainKey(e) && IsApplicationHotKey(e)) {
        // Not taken: the shortcut runs.
        e->ignore();
        return true;
    }
    // A Control combination that Scintilla has no command for is left to shortcuts as well;
    // keyPressEvent would ignore it anyway.
    if ((e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier)
        && !IsBoundByScintilla(e)) {
        e->ignore();
        return true;
    }
    return QsciScintilla::event(e);
}

bool CEditWidget::IsBoundByScintilla(const QKeyEvent *e) const
{
    // standardCommands() isn't const, hence the cast; the lookup changes nothing.
    return const_cast<CEditWidget *>(this)->standardCommands()->boundTo(KeyCombination(e)) != nullptr;
}

// Searches three places: actions owned below the top-level window, actions attached to its widgets
// but possibly owned elsewhere, and the main frame's command storage. Disabled actions don't
// count, nor do those with WidgetShortcut, which work only while their own widget has the focus.
bool CEditWidget::IsApplicationHotKey(const QKeyEvent *e) const
{
    if (e->key() == 0 || e->key() == Qt::Key_unknown)
        return false;
    const QKeySequence sequence(KeyCombination(e));
    auto matches = [&sequence](const QAction *action) {
        return action->isEnabled() && action->shortcutContext() != Qt::WidgetShortcut
               && action->shortcuts().contains(sequence);
    };
    QWidget *top = window();
    for (const QAction *action : top->findChildren<QAction *>()) {
        if (matches(action))
            return true;
    }
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    // findChildren leaves out the window itself, so it is added for its own actions.
    widgets.prepend(top);
    for (const QWidget *widget : widgets) {
        for (const QAction *action : widget->actions()) {
            if (matches(action))
                return true;
        }
    }
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    TE::SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    TE::SDK::ICommandsStorage *storage = frame ? frame->GetCommandsStorage() : nullptr;
    if (!storage)
        return false;
    // The storage is asked with IWnd's modifier bits, not with Qt's combined key code used above.
    const TE::SDK::SHotKey hotKey{e->key(), ModifierMask(e->modifiers())};
    return storage->IsHotKeyAssigned(hotKey);
}

void CEditWidget::keyPressEvent(QKeyEvent *e)
{
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    if (e->key() == Qt::Key_Escape && !(modifiers & kCommandModifiers)) {
        // Escape ends here: Scintilla cancels its current mode, the owner is told, and neither the
        // change bracket nor sigChar follows.
        SendScintilla(SCI_CANCEL);
        if (m_pOwner)
            m_pOwner->OnEscape();
        e->accept();
        return;
    }
    // Control without Alt never types; Scintilla's bound commands still run.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier) && !IsBoundByScintilla(e)) {
        e->ignore();
        return;
    }
    // A modifier pressed alone goes straight to QScintilla, without the bracket below, so it
    // doesn't interrupt a run of typing.
    if (!m_pOwner || IsModifierKey(e->key())) {
        QsciScintilla::keyPressEvent(e);
        return;
    }
    // The text change must happen between this call and EndUserChange, and a return added in
    // between would leave the change open. HandleIndentKey gets the key first; QScintilla sees it
    // only if that declines.
    m_pOwner->BeginUserChange(KeyKind(e));
    if (!HandleIndentKey(e))
        QsciScintilla::keyPressEvent(e);
    m_pOwner->EndUserChange();
    const QString text = e->text();
    if (e->isAccepted() && !text.isEmpty() && text.at(0).isPrint() && !(modifiers & Qt::ControlModifier)) {
        // Sent after the change has ended, so handlers find the typed character already in the
        // text.
        if (IWnd *wnd = Window())
            RunWarned([&]() { wnd->sigChar(text.at(0).unicode()); });
    }
    if (m_pOwner)
        m_pOwner->OnUserAction();
}

// Handles Tab only for a selection in a writable view, which it indents or, with Shift or Backtab,
// outdents. False leaves the key to QScintilla, which then treats it as an ordinary Tab.
bool CEditWidget::HandleIndentKey(QKeyEvent *e)
{
    if ((e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab)
        || (e->modifiers() & kCommandModifiers))
        return false;
    CViewEdit *edit = GetViewEdit();
    // Scintilla's own answer: QScintilla learns of selection changes only when idle.
    if (!edit || SendScintilla(SCI_GETSELECTIONEMPTY) || !edit->IsWritable())
        return false;
    edit->IndentSelection(e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier));
    e->accept();
    return true;
}

void CEditWidget::mousePressEvent(QMouseEvent *e)
{
    // A press of any button ends the typing run, even one the margin takes.
    if (m_pOwner)
        m_pOwner->EndTypingRun();
    if (e->button() == Qt::LeftButton && m_pOwner) {
        const int modifiers = ModifierMask(e->modifiers());
        bool taken = false;
        // The margin is asked first; if it takes the press, no window signal is sent and
        // QScintilla doesn't move the caret.
        RunQuiet([&]() { taken = m_pOwner->OnMarginPress(e->pos(), modifiers); });
        if (taken) {
            e->accept();
            return;
        }
        if (IWnd *wnd = Window()) {
            const QPoint at = ToWindow(e->pos());
            // A press within 300 ms of a double click and less than 2 pixels away, counted as dx +
            // dy, is a triple click. After a double click at (50, 20), a press at (51, 20)
            // qualifies, one at (51, 21) doesn't.
            const bool triple = m_doubleClickTime.isValid() && m_doubleClickTime.elapsed() < 300
                                && (e->pos() - m_lastDoubleClick).manhattanLength() < 2;
            RunQuiet([&]() {
                if (triple)
                    wnd->sigLButtonTripleClk(at.x(), at.y(), modifiers);
                else
                    wnd->sigLButtonDown(at.x(), at.y(), modifiers);
            });
            if (triple) {
                // Both marks are reset so that a fourth quick press counts as a single one again.
                m_lastDoubleClick = QPoint(-100, -100);
                m_doubleClickTime.invalidate();
            }
        }
    }
    QsciScintilla::mousePressEvent(e);
    if (m_pOwner)
        m_pOwner->OnUserAction();
}

void CEditWidget::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        if (IWnd *wnd = Window()) {
            const QPoint at = ToWindow(e->pos());
            const int modifiers = ModifierMask(e->modifiers());
            // A left release sends two signals, the button going up first and then the click, both
            // before QScintilla handles the release.
            RunQuiet([&]() { wnd->sigLButtonUp(at.x(), at.y(), modifiers); });
            RunQuiet([&]() { wnd->sigClick(at.x(), at.y(), modifiers); });
        }
    }
    QsciScintilla::mouseReleaseEvent(e);
    if (m_pOwner)
        m_pOwner->OnUserAction();
}

void CEditWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        if (IWnd *wnd = Window()) {
            const QPoint at = ToWindow(e->pos());
            const int modifiers = ModifierMask(e->modifiers());
            RunQuiet([&]() { wnd->sigLButtonDblClk(at.x(), at.y(), modifiers); });
        }
        // Remembered for mousePressEvent, also when there is no window to signal.
        m_lastDoubleClick = e->pos();
        m_doubleClickTime.start();
    }
    QsciScintilla::mouseDoubleClickEvent(e);
    if (m_pOwner)
        m_pOwner->OnUserAction();
}

void CEditWidget::mouseMoveEvent(QMouseEvent *e)
{
    if (IWnd *wnd = Window()) {
        const QPoint at = ToWindow(e->pos());
        const int modifiers = ModifierMask(e->modifiers());
        RunQuiet([&]() { wnd->sigMouseMove(at.x(), at.y(), modifiers); });
    }
    QsciScintilla::mouseMoveEvent(e);
}

void CEditWidget::wheelEvent(QWheelEvent *e)
{
    if ((e->modifiers() & Qt::ControlModifier) && m_pOwner) {
        const int delta = e->angleDelta().y();
        // Each wheel event zooms by one step whatever its size: 120 and 240 both give 1, -120
        // gives -1, and a purely horizontal turn gives none. QScintilla doesn't see the event, so
        // it adds no zoom of its own.
        if (delta != 0)
            m_pOwner->OnZoom(delta > 0 ? 1 : -1);
        e->accept();
        return;
    }
    QsciScintilla::wheelEvent(e);
    if (m_pOwner)
        m_pOwner->OnUserAction();
}

void CEditWidget::focusInEvent(QFocusEvent *e)
{
    // QScintilla handles the focus change first, so handlers of the signal find the editor already
    // updated; focusOutEvent keeps the same order.
    QsciScintilla::focusInEvent(e);
    if (IWnd *wnd = Window())
        RunWarned([&]() { wnd->sigSetFocus(); });
}

void CEditWidget::focusOutEvent(QFocusEvent *e)
{
    QsciScintilla::focusOutEvent(e);
    if (IWnd *wnd = Window())
        RunWarned([&]() { wnd->sigKillFocus(); });
}

void CEditWidget::contextMenuEvent(QContextMenuEvent *e)
{
    // Accepted even without an owner, so the request doesn't travel on to the parent widget.
    e->accept();
    if (!m_pOwner)
        return;
    const bool keyboard = e->reason() == QContextMenuEvent::Keyboard;
    // A menu asked for by keyboard belongs to the caret, not to the mouse position, so it counts
    // as in the text and opens at the caret.
    const bool inText = keyboard || m_pOwner->IsInTextArea(e->pos());
    const QPoint global = keyboard ? m_pOwner->CaretGlobalPos() : e->globalPos();
    if (IWnd *wnd = Window()) {
        RunWarned([&]() {
            if (inText)
                wnd->sigContextMenu(global.x(), global.y());
            else
                wnd->sigMarginContextMenu(global.x(), global.y());
        });
    }
    // In the text, the owner opens its menu after the signal; a margin click raises only the
    // signal.
    if (inText && m_pOwner)
        RunWarned([&]() { m_pOwner->OnContextMenu(global); });
}

void CEditWidget::paintEvent(QPaintEvent *e)
{
    // The owner's preparation has to come before QScintilla draws, or it would show only at the
    // next paint.
    if (m_pOwner)
        RunQuiet([&]() { m_pOwner->BeforePaint(); });
    QsciScintilla::paintEvent(e);
    if (!m_pOwner)
        return;
    // Created only after the base class has finished, because a widget can have just one active
    // painter; the overlay therefore lies on top of the text.
    QPainter painter(viewport());
    RunQuiet([&]() { m_pOwner->PaintOverlay(painter); });
}

} // namespace Editor
} // namespace TE
