/*
 * Converts points between the view's coordinate planes and keeps the window's scroll bars and
 * Scintilla in step. Scintilla holds the real scroll state: SyncScrollBars copies it to the bars,
 * and the two scroll handlers copy a bar's position back. Both directions share one flag, which
 * stops a change made by one from being echoed by the other. Without a live window the conversions
 * to and from the widget return the point unchanged and the bars are left alone.
 */
#include "Outside/Editor/Scroller.h"

#include "Outside/Editor/EditorBuffer.h"
#include "Outside/Editor/SciCall.h"
#include "Outside/Editor/ViewLines.h"

#include <algorithm>

namespace TE {
namespace Editor {

using Base = QsciScintillaBase;

CScroller::CScroller(QsciScintillaBase *view, CEditorBuffer &buffer, CViewLines &lines, IWnd *wnd)
    : m_pView(view)
    , m_buffer(buffer)
    , m_lines(lines)
    , m_pWnd(wnd)
{}

QWidget *CScroller::Host() const
{
    return m_pWnd && m_pWnd->m_nValid == TE::Base::IBase::Alive ? m_pWnd->GetWidget() : nullptr;
}

QPoint CScroller::ViewportToWidget(const QPoint &point) const
{
    QWidget *host = Host();
    return host ? m_pView->viewport()->mapTo(host, point) : point;
}

QPoint CScroller::WidgetToViewport(const QPoint &point) const
{
    QWidget *host = Host();
    return host ? m_pView->viewport()->mapFrom(host, point) : point;
}

QPoint CScroller::GetCaretPos()
{
    const long pos = Sci(m_pView, Base::SCI_GETCURRENTPOS);
    const QPoint at(int(Sci(m_pView, Base::SCI_POINTXFROMPOSITION, 0, pos)),
                    int(Sci(m_pView, Base::SCI_POINTYFROMPOSITION, 0, pos)));
    return ViewportToWidget(at);
}

QPoint CScroller::GetReferencePos()
{
    return WidgetToText(GetCaretPos());
}

QPoint CScroller::TextToWidget(const QPoint &point)
{
    const int x = point.x() + m_lines.TextLeft() - int(Sci(m_pView, Base::SCI_GETXOFFSET));
    const int y = point.y() - GetFirstVisibleLine() * m_lines.LineHeight();
    return ViewportToWidget(QPoint(x, y));
}

QPoint CScroller::WidgetToText(const QPoint &point)
{
    const QPoint at = WidgetToViewport(point);
    return QPoint(at.x() - m_lines.TextLeft() + int(Sci(m_pView, Base::SCI_GETXOFFSET)),
                  at.y() + GetFirstVisibleLine() * m_lines.LineHeight());
}

void CScroller::EnsureVisible(int mode, const CViewIterator *it)
{
    const CSciText &text = m_buffer.GetSciText();
    switch (mode) {
    case ModeIterator:
        // Without an iterator nothing scrolls, but the bars are still synchronized below.
        if (it) {
            const long pos = text.ToBytes(it->GetDocIterator().GetPos());
            Sci(m_pView, Base::SCI_SCROLLRANGE, static_cast<unsigned long>(pos), pos);
        }
        break;
    // The caret is passed as the primary end, the one kept in sight when the selection does not
    // fit.
    case ModeSelection:
        Sci(m_pView,
            Base::SCI_SCROLLRANGE,
            static_cast<unsigned long>(Sci(m_pView, Base::SCI_GETANCHOR)),
            Sci(m_pView, Base::SCI_GETCURRENTPOS));
        break;
    default:
        Sci(m_pView, Base::SCI_SCROLLCARET);
        break;
    }
    SyncScrollBars();
}

void CScroller::Refresh(int)
{
    // Bars are updated before their positions are set, so that the position meets the current
    // state of the bar.
    UpdateScrollBars();
    SyncScrollBars();
    m_pView->viewport()->update();
}

int CScroller::GetFirstVisibleLine()
{
    return int(Sci(m_pView, Base::SCI_GETFIRSTVISIBLELINE));
}

int CScroller::GetLastVisibleLine()
{
    const int height = m_lines.LineHeight();
    const int shown = (m_pView->viewport()->height() + height - 1) / height;
    return std::max(0, std::min(m_lines.GetLinesCount() - 1, GetFirstVisibleLine() + shown - 1));
}

void CScroller::UpdateScrollBars()
{
    if (!Host())
        return;
    if (IScrollBar *bar = m_pWnd->GetVertScrollBar())
        bar->Update();
    if (IScrollBar *bar = m_pWnd->GetHorzScrollBar())
        bar->Update();
}

void CScroller::RebuildLines()
{
    // Comes before the signal, so that handlers do not read the old lines.
    m_lines.Invalidate();
    m_lines.sigChanged();
}

void CScroller::SyncScrollBars()
{
    if (!Host() || m_bSyncing)
        return;
    // Setting a bar may lead back into the scroll handlers, which return while this is set.
    m_bSyncing = true;
    if (IScrollBar *bar = m_pWnd->GetVertScrollBar())
        bar->SetPos(GetFirstVisibleLine() * m_lines.LineHeight(), false);
    if (IScrollBar *bar = m_pWnd->GetHorzScrollBar())
        bar->SetPos(int(Sci(m_pView, Base::SCI_GETXOFFSET)), false);
    m_bSyncing = false;
}

void CScroller::OnVerticalScroll()
{
    IScrollBar *bar = Host() ? m_pWnd->GetVertScrollBar() : nullptr;
    if (!bar || m_bSyncing)
        return;
    m_bSyncing = true;
    Sci(m_pView, Base::SCI_SETFIRSTVISIBLELINE, std::max(0, bar->GetPos() / m_lines.LineHeight()));
    m_bSyncing = false;
}

void CScroller::OnHorizontalScroll()
{
    IScrollBar *bar = Host() ? m_pWnd->GetHorzScrollBar() : nullptr;
    if (!bar || m_bSyncing)
        return;
    m_bSyncing = true;
    // Both sides count pixels here, so no conversion is needed; negative positions become 0.
    Sci(m_pView, Base::SCI_SETXOFFSET, std::max(0, bar->GetPos()));
    m_bSyncing = false;
}

} // namespace Editor
} // namespace TE
