/*
 * Paints one mark per visible view line: Paint walks the view lines from the first visible one
 * down to the strip's bottom and asks MarkColor about the document line behind each, which in turn
 * asks the tracker. Wrapped view lines that share a document line therefore get the same mark.
 */
#include "App/View/LineTrackerViewItem.h"

#include "App/View/LineTracker.h"
#include "Interface/IViewEdit.h"

#include <QPainter>

void CLineTrackerViewItem::Release()
{
    m_nValid = TE::Base::IBase::Dead;
    delete this;
}

QColor CLineTrackerViewItem::MarkColor(int line) const
{
    const bool changed = m_pTracker->IsChangedSinceLoad(line);
    // A changed and saved line is green; edited again it turns yellow, and typed back to its
    // initial text it loses the mark.
    if (changed && m_pTracker->IsUnchangedSinceSave(line))
        return QColor(0, 255, 0);
    if (changed)
        return QColor(255, 242, 0);
    return QColor();
}

void CLineTrackerViewItem::Paint(QPainter *painter, const QRect &rect)
{
    TE::Editor::IViewEdit *edit = m_pTracker ? m_pTracker->GetViewEdit() : nullptr;
    if (!edit || !painter)
        return;
    TE::Editor::IScroller *scroller = edit->GetPositioning()->GetScroller();
    TE::Editor::IViewLines *lines = edit->GetViewLines();
    const int first = scroller->GetFirstVisibleLine();
    const int end = lines->GetCount();
    if (first >= end)
        return;
    const int lineHeight = edit->GetFontMetrics()->GetCellSize().height();
    const std::uint32_t background = edit->GetViewSettings()->GetBkColor();
    painter->fillRect(rect, QColor(QRgb(background)));
    int y = rect.top();
    for (int index = first; index < end && y <= rect.bottom(); ++index, y += lineHeight) {
        const std::shared_ptr<const TE::Editor::CViewLine> line = lines->GetLine(index);
        // A missing line still takes up its row, because continue runs the loop's y step.
        if (!line)
            continue;
        const QColor color = MarkColor(line->m_docStart.y);
        if (color.isValid())
            painter->fillRect(QRect(rect.left(), y, 3, lineHeight), color);
    }
}
