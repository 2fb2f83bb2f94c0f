#pragma once
// The editing widget of a view: QScintilla inside the view's window. It raises the
// view's window signals before it handles an event (a handled result stops the event),
// keeps application hotkeys away from Scintilla's own key map, types nothing for
// Control+letter, collapses the selection on Escape and paints the margin items and
// overlays after the text.

#include <Qsci/qsciscintilla.h>

#include <QElapsedTimer>
#include <QPoint>

class QPainter;

namespace TE {
namespace Editor {

class IWnd;
class CViewEdit;

class CEditWidget final : public QsciScintilla
{
public:
    // What the widget asks of its view edit.
    class IOwner
    {
    public:
        virtual IWnd *GetWindow() = 0;
        virtual CViewEdit *GetViewEdit() = 0;
        // The view edit's key event; non-zero consumes the key.
        virtual int OnKeyPressed(int key) = 0;
        virtual void OnEscape() = 0;
        // What a key does to the undo history: typing (characters, Backspace, Delete)
        // goes on the run typed before it, a line break ends the run, anything else
        // leaves the caret where the next key starts a new run.
        enum EKeyKind : int { TypingKey, LineBreakKey, OtherKey };
        // Around every key Scintilla handles; the change-completed event in between.
        virtual void BeginUserChange(EKeyKind kind) = 0;
        virtual void EndUserChange() = 0;
        // A click in the text: the next typed key starts a new undo step.
        virtual void EndTypingRun() = 0;
        // After keys, clicks and scrolling: caret, selection and state events.
        virtual void OnUserAction() = 0;
        virtual void OnZoom(int step) = 0;
        // Before the text paints: the owner may still mark the lines shown.
        virtual void BeforePaint() = 0;
        // Painter on the viewport; the owner paints in window coordinates.
        virtual void PaintOverlay(QPainter &painter) = 0;
        // A left press in the margin items; true when an item took it.
        virtual bool OnMarginPress(const QPoint &viewportPos, int modifiers) = 0;
        virtual bool IsInTextArea(const QPoint &viewportPos) = 0;
        virtual QPoint CaretGlobalPos() = 0;
        virtual void OnContextMenu(const QPoint &globalPos) = 0;

    protected:
        ~IOwner() = default;
    };

    CEditWidget(QWidget *parent, IOwner *owner);
    // The view edit goes: events reach Scintilla only.
    void Detach() { m_pOwner = nullptr; }
    // The view edit this widget edits for; null once it has gone.
    CViewEdit *GetViewEdit() const { return m_pOwner ? m_pOwner->GetViewEdit() : nullptr; }

    // The window's modifiers mask: 1 Shift, 2 Alt, 4 Control, 8 Meta.
    static int ModifierMask(Qt::KeyboardModifiers modifiers);

    // Edits of QScintilla's own slots end with the buffers' edit signals raised.
    void append(const QString &text) override;
    void clear() override;
    void cut() override;
    void insert(const QString &text) override;
    void paste() override;
    void redo() override;
    void removeSelectedText() override;
    void replaceSelectedText(const QString &text) override;
    void setText(const QString &text) override;
    void undo() override;

protected:
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    bool HandleEvent(QEvent *e);
    // Raises the window's sigEvent; true when a handler took the event.
    bool RaiseEvent(QEvent *e);
    bool HandleShortcutOverride(QKeyEvent *e);
    // Tab and Shift+Tab on a selection indent and unindent its lines; true when taken.
    bool HandleIndentKey(QKeyEvent *e);
    // A shortcut of an action of this window or a hotkey of the commands storage.
    bool IsApplicationHotKey(const QKeyEvent *e) const;
    bool IsBoundByScintilla(const QKeyEvent *e) const;
    QPoint ToWindow(const QPoint &viewportPos) const;
    IWnd *Window() const;

    IOwner *m_pOwner;
    QPoint m_lastDoubleClick{-100, -100};
    QElapsedTimer m_doubleClickTime;
};

} // namespace Editor
} // namespace TE
