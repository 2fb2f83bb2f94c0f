/*
 * Draws the collapsing margin, passes its clicks on to the collapsing manager and prepares the
 * tooltip text for a placeholder under the mouse. Neither class keeps the blocks: both ask the
 * manager for them and read rows, scrolling and fonts from the view. Painting takes two passes,
 * first the lines that join the ends of a block, then the filled boxes, which cover the lines
 * where they cross. A successful CheckPosition has to come before the tooltip's getters, because
 * it fills the members they return.
 */
#include "App/View/CodeColapsing/CCViewItems.h"

#include "App/View/CodeColapsing/CodeColapsingManager.h"
#include "Interface/IApplication.h"
#include "Interface/IViewEdit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <map>

using TE::CTextPoint;
using TE::Editor::SCollapsingBlock;

namespace {

bool IsLive(const TE::Base::IBase *object)
{
    return object && object->m_nValid == TE::Base::IBase::Alive;
}

} // namespace

// The item must live on the heap, and the caller may not touch it afterwards.
// CCodeColapsingManager::Attach creates it with new, hands it to the view's screen items and keeps
// no pointer to it.
void CccViewItem::Release()
{
    delete this;
}

int CccViewItem::GetWidth()
{
    if (!m_pManager || !m_pManager->IsEnabled() || !IsLive(m_pEdit))
        return 0;
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    const float scale = app ? app->GetScaleFactor() : 1.0f;
    const int digit = QFontMetrics(m_pEdit->GetViewSettings()->GetFont(), m_pEdit->GetWnd()->GetWidget())
                          .horizontalAdvance(QLatin1Char('9'));
    // At a scale of 1.5 the bounds are 18 and 72, so a digit 10 pixels wide gives a margin of 18.
    return std::clamp(digit, int(12 * scale), int(48 * scale));
}

void CccViewItem::Paint(QPainter *painter, const QRect &margin)
{
    if (!painter || !m_pManager || !m_pManager->IsEnabled() || !IsLive(m_pEdit))
        return;
    const QColor background(QRgb(m_pEdit->GetViewSettings()->GetBkColor()));
    painter->fillRect(margin, background);
    painter->setBrush(background);
    painter->setPen(QColor(150, 150, 150));

    QRect rect = margin;
    rect.setRight(rect.right() - 2);
    TE::Editor::IViewLines *lines = m_pEdit->GetViewLines();
    TE::Editor::IScroller *scroller = m_pEdit->GetPositioning()->GetScroller();
    const int count = lines->GetCount();
    if (count <= 0)
        return;
    const int h = std::max(1, m_pEdit->GetFontMetrics()->GetLineHeight());
    const int middle = rect.left() + rect.width() / 2;
    const int first = std::clamp(scroller->GetFirstVisibleLine(), 0, count - 1);
    const int last = std::clamp(scroller->GetLastVisibleLine(), first, count - 1);
    // With first at 20 and h at 16, row 22 starts 32 pixels below the top of the margin.
    auto top = [&](int viewLine) { return rect.top() + (viewLine - first) * h; };

    // The first view line of each document line in sight.
    std::map<int, int> viewLineOf;
    for (int index = first; index <= last; ++index) {
        // emplace keeps the entry already there, so a wrapped document line stays mapped to its
        // uppermost row in sight.
        if (const auto line = lines->GetLine(index))
            viewLineOf.emplace(line->m_docStart.y, index);
    }
    if (viewLineOf.empty())
        return;
    const int firstDoc = viewLineOf.begin()->first;
    const int lastDoc = viewLineOf.rbegin()->first;
    auto viewLine = [&](int docLine) {
        if (docLine < firstDoc)
            return first - 1;
        if (docLine > lastDoc)
            return last + 1;
        auto at = viewLineOf.lower_bound(docLine);
        return at == viewLineOf.end() ? last + 1 : at->second;
    };

    for (const SCollapsingBlock &block : m_pManager->GetBlocks()) {
        // IsLineVisible throws for a line outside the manager's table; catching inside the loop
        // loses one block and not the whole margin.
        try {
            if (!block.IsMultiLine() || block.m_start.y > lastDoc || block.m_end.y < firstDoc)
                continue;
            if (!m_pManager->IsLineVisible(block.m_start.y) || !m_pEdit->IsLineShown(block.m_start.y))
                continue;
            const int from = viewLine(block.m_start.y);
            // A collapsed block has from equal to to, so its vertical line shrinks to a point and
            // the closing tick is left out.
            const bool endShown = m_pEdit->IsLineShown(block.m_end.y) && !block.m_nCollapsed;
            const int to = endShown ? viewLine(block.m_end.y) : from;
            painter->drawLine(middle, top(from) + h / 2, middle, top(to) + h / 2);
            if (endShown)
                painter->drawLine(middle, top(to) + h / 2, rect.right() - 1, top(to) + h / 2);
        } catch (const std::exception &) {
            // A block that cannot be drawn is left out.
        }
    }

    const int width = rect.width();
    for (int index = first; index <= last; ++index) {
        const auto line = lines->GetLine(index);
        if (!line || !line->m_bStartsDocLine)
            continue;
        try {
            if (!m_pManager->IsLineVisible(line->m_docStart.y))
                continue;
        } catch (const std::exception &) {
            continue;
        }
        const SCollapsingBlock block = m_pManager->GetBlockAtViewLine(index);
        // The manager reports "no block here" as a block with m_nMark set.
        if (block.m_nMark)
            continue;
        // The box is a square centred in the row: with h 20 and width 14 it measures 12 and starts
        // 4 pixels below the row's top.
        const QRect box(rect.left() + 1, top(index) + (h - width + 2) / 2, width - 2, width - 2);
        painter->drawRect(box);
        const int y = box.top() + box.height() / 2;
        painter->drawLine(box.left() + 2, y, box.right() - 1, y);
        if (block.m_nCollapsed) {
            const int x = box.left() + box.width() / 2;
            painter->drawLine(x, box.top() + 2, x, box.bottom() - 1);
        }
    }
}

void CccViewItem::OnClick(int, int y, int)
{
    try {
        if (m_pManager && m_pManager->IsEnabled())
            m_pManager->ToggleBlockAtY(y);
    } catch (...) {
        // A click that finds nothing to toggle does nothing.
    }
}

std::wstring CCCToolTipHandler::ShortenedText(const std::wstring &text)
{
    // More than ten lines: at least ten line feeds.
    if (std::count(text.begin(), text.end(), L'\n') < 10)
        return text;
    // The count above guarantees ten line feeds, so find cannot fail here and at ends just behind
    // the tenth. With exactly ten, rfind returns that same one and the eleventh line still follows
    // the ellipsis.
    size_t at = 0;
    for (int line = 0; line < 10; ++line)
        at = text.find(L'\n', at) + 1;
    return text.substr(0, at) + L"\n...\n" + text.substr(text.rfind(L'\n'));
}

bool CCCToolTipHandler::CheckPosition(int x, int y)
{
    try {
        if (!m_pManager || !m_pApp)
            return false;
        TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
        if (!IsLive(edit) || edit != m_pManager->GetViewEdit())
            return false;
        TE::Editor::IScroller *scroller = edit->GetPositioning()->GetScroller();
        const QPoint text = scroller->WidgetToText(QPoint(x, y));
        const int h = std::max(1, edit->GetFontMetrics()->GetLineHeight());
        TE::Editor::IViewLines *lines = edit->GetViewLines();
        // The sign is tested on its own because integer division rounds towards zero: -5 / 16
        // would give row 0.
        if (text.y() < 0 || text.y() / h >= lines->GetCount())
            return false;
        const auto line = lines->GetLine(text.y() / h);
        if (!line)
            return false;
        // The character whose right edge is the first at or right of x.
        int column = 0;
        while (column < line->size() && (*line)[column].m_rect.right() < text.x())
            ++column;
        if (column >= line->size())
            return false;
        const TE::Editor::SViewCharData &placeholder = (*line)[column];
        // The loop above tests right edges only, so a point in a gap before the character is
        // turned away here.
        if (placeholder.m_ch != TE::Editor::kPlaceholderChar || text.x() < placeholder.m_rect.left())
            return false;
        m_position = CTextPoint(placeholder.m_nDocCol, placeholder.m_nDocLine);
        const QPoint corner = scroller->TextToWidget(placeholder.m_rect.topLeft().toPoint());
        QWidget *widget = edit->GetWnd() ? edit->GetWnd()->GetWidget() : nullptr;
        m_screenPos = widget ? widget->mapToGlobal(corner) : corner;
        // The placeholder stands at the end of the block's first line: one character on
        // is inside the block.
        TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        CTextPoint next = m_position;
        if (next.x >= buffer->GetLineLength(next.y) && next.y + 1 < buffer->GetLinesCount())
            next = CTextPoint(0, next.y + 1);
        else
            ++next.x;
        SCollapsingBlock block;
        if (!m_pManager->FindBlockContaining(next.x, next.y, block))
            return false;
        m_sText = ShortenedText(m_pManager->GetText(block.m_start, block.m_end));
        return true;
    } catch (...) {
        return false;
    }
}
