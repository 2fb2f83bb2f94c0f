#pragma once
// Scrolling of one view and the conversions between its coordinates: widget (the
// view's window), viewport (the editing widget's) and text area (the text's own plane).

#include "Interface/IViewEdit.h"

class QsciScintillaBase;

namespace TE {
namespace Editor {

class CEditorBuffer;
class CViewLines;

class CScroller final : public IScroller
{
public:
    CScroller(QsciScintillaBase *view, CEditorBuffer &buffer, CViewLines &lines, IWnd *wnd);

    QPoint GetCaretPos() override;
    int IsBusy() override { return m_nBusy; }
    void SetBusy(int busy) override { m_nBusy = busy; }
    QPoint GetReferencePos() override;
    QPoint TextToWidget(const QPoint &point) override;
    QPoint WidgetToText(const QPoint &point) override;
    void EnsureVisible(int mode, const CViewIterator *it = nullptr) override;
    void Refresh(int flags) override;
    int GetFirstVisibleLine() override;
    int GetLastVisibleLine() override;
    void UpdateScrollBars() override;
    void RebuildLines() override;

    QPoint ViewportToWidget(const QPoint &point) const;
    QPoint WidgetToViewport(const QPoint &point) const;
    // The window's scroll bars follow Scintilla after it scrolled.
    void SyncScrollBars();
    // The window's bar moved: Scintilla follows.
    void OnVerticalScroll();
    void OnHorizontalScroll();
    void SetWindow(IWnd *wnd) { m_pWnd = wnd; }

private:
    QWidget *Host() const;

    QsciScintillaBase *m_pView;
    CEditorBuffer &m_buffer;
    CViewLines &m_lines;
    IWnd *m_pWnd;
    int m_nBusy = 0;
    bool m_bSyncing = false;
};

} // namespace Editor
} // namespace TE
