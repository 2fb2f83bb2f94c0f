#pragma once
// The editor view: hosts the editor's widget for one document in a document window. It
// lends the editor its window (IWnd) and two scroll bars, turns its own Qt events into
// the window's signals, and owns the caret, the line tracker and the collapsing manager.

#include "App/View/CodeColapsing/CodeColapsingManager.h"
#include "App/View/LineTracker.h"
#include "App/View/TesselViewCaret.h"
#include "Interface/IDocument.h"
#include "Interface/IWnd.h"

#include <boost/signals2/connection.hpp>

#include <QPoint>
#include <QWidget>

#include <memory>
#include <vector>

class QScrollBar;
class CVertScrollBar;
class CHorzScrollBar;
class CBaseScrollBar;

class CTesselView : public QWidget, public TE::Editor::IWnd, public TE::SDK::IStandartView
{
    Q_OBJECT

public:
    CTesselView(QWidget *parent, TE::SDK::IDocument *document, QWidget *childFrame);
    ~CTesselView() override;

    // Both are called once the document has its text. AttachAndConnect also keeps the
    // bars in step with reloads, view-line and settings changes. A view not on screen
    // attaches when it is first shown, or when something first asks for its view edit:
    // a tab that is never looked at holds no editing widget.
    void Attach();
    void AttachAndConnect();
    // Attaches now when attaching waits for the view to be shown.
    void EnsureAttached();
    bool IsAttachPending() const { return m_nPendingAttach != NoAttach; }

    // IWnd
    QRect GetClientRect() override;
    QWidget *GetWidget() override { return this; }
    void ShowCaret(int x, int y, int width, int height) override;
    void HideCaret() override;
    void Invalidate() override { update(); }
    TE::Editor::IScrollBar *GetVertScrollBar() override;
    TE::Editor::IScrollBar *GetHorzScrollBar() override;
    QPoint ClientToScreen(const QPoint &point) override { return mapToGlobal(point); }
    QPoint ScreenToClient(const QPoint &point) override { return mapFromGlobal(point); }

    // IView
    TE::SDK::IDocument *GetDocument() override { return m_pDocument; }
    void ActivateFrame() override;
    void Close() override;
    TE::SDK::IChildFrame *GetChildFrame() override;
    // Releases the view edit at once; the widget goes once control returns to the event
    // loop (the editor's widget may be handling the event that ends the view).
    void Destroy() override;

    // IStandartView
    TE::Editor::ICodeColapsingManager *GetCodeColapsingManager() override { return &m_collapsing; }
    TE::Editor::IViewEdit *GetViewEdit() override
    {
        EnsureAttached();
        return m_pViewEdit;
    }
    TE::SDK::IStandartDocument *GetStandartDocument() override;
    void SetCursorMode(int shape) override { m_nCursorMode = shape; }
    void RestoreCursor() override;

    int GetBarExtent() const { return m_nBarExtent; }

signals:
    // The view (or the editor's widget inside it) took the keyboard focus.
    void qsigGotFocus();

public slots:
    void OnVScroll(int value);
    void OnHScroll(int value);

protected:
    bool event(QEvent *e) override;
    bool focusNextPrevChild(bool) override { return false; }
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    enum EAttach { NoAttach, PlainAttach, ConnectedAttach };
    void DoAttach();
    void Connect();
    void RequestAttach(EAttach kind);
    void MeasureBarExtent();
    void LayoutBars();
    void RefreshBars(bool vertical, bool horizontal);
    void OnScroll(CBaseScrollBar *adapter, QScrollBar *bar, int value);
    // Moves an adapter by delta pixels, clamped to its range, and tells the editor.
    void ScrollBy(CBaseScrollBar *adapter, int delta);
    void ReleaseViewEdit();

    TE::Editor::IViewEdit *m_pViewEdit = nullptr;
    CCodeColapsingManager m_collapsing;
    std::unique_ptr<CVertScrollBar> m_pVertAdapter;
    std::unique_ptr<CHorzScrollBar> m_pHorzAdapter;
    QScrollBar *m_pVertBar = nullptr;
    QScrollBar *m_pHorzBar = nullptr;
    int m_nWheel = 0;
    CLineTracker m_lineTracker;
    int m_nBarExtent = 0;
    TE::SDK::IDocument *m_pDocument;
    QWidget *m_pChildFrame;
    QPoint m_lastDoubleClick{-100, -100};
    int m_nTripleClickTimer = -1;
    CTesselViewCaret m_caret;
    int m_nCursorMode = -1;
    // The destroy event is raised once: by Destroy, or by the destructor otherwise.
    bool m_bDestroyRaised = false;
    // How the view attaches once it is shown; set while it waits.
    EAttach m_nPendingAttach = NoAttach;
    bool m_bAttaching = false;
    bool m_bAttachPosted = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
