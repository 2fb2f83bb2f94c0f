/*
 * Lines up the margin items to the right of the line numbers, paints them and hands them presses.
 * Layout, Paint and Press each walk the list in position order from the same left edge and add up
 * the widths, so they agree on an item's column while widths stay the same. Items no longer alive
 * are skipped and take no room.
 */
#include "Outside/Editor/ScreenItems.h"

#include "Outside/Editor/SciCall.h"
#include "Outside/Editor/Scroller.h"

#include <QPainter>

#include <algorithm>

namespace TE {
namespace Editor {

using Base = QsciScintillaBase;

namespace {
bool Alive(const IViewScreenItem *item)
{
    return item && item->m_nValid == TE::Base::IBase::Alive;
}
} // namespace

CScreenItems::CScreenItems(QsciScintillaBase *view, CScroller &scroller, std::function<void(int)> widthChanged)
    : m_pView(view)
    , m_scroller(scroller)
    , m_widthChanged(std::move(widthChanged))
{}

CScreenItems::~CScreenItems()
{
    // AddItem stores the pointer without adding a reference, so the one Release for each live item
    // happens here.
    for (const SItem &item : m_items) {
        if (Alive(item.pItem))
            item.pItem->Release();
    }
}

void CScreenItems::AddItem(IViewScreenItem *item, int position)
{
    if (!Alive(item))
        return;
    // Inserts behind items of equal position, which keeps them in the order they were added: with
    // 1, 5, 5 a new 5 goes last, a 3 goes second.
    auto after = std::upper_bound(m_items.begin(), m_items.end(), position, [](int p, const SItem &other) {
        return p < other.nPosition;
    });
    m_items.insert(after, SItem{position, item});
    Layout();
}

int CScreenItems::ItemsLeft() const
{
    const int numbers = int(Sci(m_pView, Base::SCI_GETMARGINWIDTHN, 0));
    return m_scroller.ViewportToWidget(QPoint(numbers, 0)).x();
}

void CScreenItems::Layout()
{
    int width = 0;
    int x = ItemsLeft();
    for (const SItem &item : m_items) {
        if (!Alive(item.pItem))
            continue;
        // Example: from 40, widths 10 and 15 put the items at 40 and 50 and report 25.
        item.pItem->SetLeft(x);
        x += item.pItem->GetWidth();
        width += item.pItem->GetWidth();
    }
    if (m_widthChanged)
        m_widthChanged(width);
}

QRect CScreenItems::GetTextArea()
{
    int left = int(Sci(m_pView, Base::SCI_GETMARGINLEFT));
    for (int margin = 0; margin < int(Sci(m_pView, Base::SCI_GETMARGINS)); ++margin)
        left += int(Sci(m_pView, Base::SCI_GETMARGINWIDTHN, margin));
    const QRect viewport = m_pView->viewport()->rect();
    const QPoint topLeft = m_scroller.ViewportToWidget(QPoint(left, 0));
    // Margins wider than the viewport give an empty area, not a negative width.
    return QRect(topLeft, QSize(std::max(0, viewport.width() - left), viewport.height()));
}

void CScreenItems::Refresh()
{
    // Widths are read again here, so an item that changed its own moves its neighbours.
    Layout();
    m_pView->viewport()->update();
}

void CScreenItems::Paint(QPainter &painter)
{
    if (m_items.empty())
        return;
    const QPoint origin = m_scroller.ViewportToWidget(QPoint(0, 0));
    painter.save();
    // Strips are in widget coordinates; the shift brings the viewport's corner back to the
    // painter's zero.
    painter.translate(-origin);
    int x = ItemsLeft();
    const int height = m_pView->viewport()->height();
    for (const SItem &item : m_items) {
        if (!Alive(item.pItem))
            continue;
        const int width = item.pItem->GetWidth();
        const QRect strip(x, origin.y(), width, height);
        // Saved per item, so the clip and whatever the item sets do not reach the next one.
        painter.save();
        painter.setClipRect(strip);
        item.pItem->Paint(&painter, strip);
        painter.restore();
        x += width;
    }
    painter.restore();
}

bool CScreenItems::Press(const QPoint &widgetPos, int modifiers)
{
    int x = ItemsLeft();
    for (const SItem &item : m_items) {
        if (!Alive(item.pItem))
            continue;
        const int width = item.pItem->GetWidth();
        // The right edge is excluded, so a press on a shared border goes to the right-hand item.
        if (widgetPos.x() >= x && widgetPos.x() < x + width) {
            item.pItem->OnClick(widgetPos.x(), widgetPos.y(), modifiers);
            return true;
        }
        x += width;
    }
    return false;
}

bool CScreenItems::IsInTextArea(const QPoint &widgetPos)
{
    return GetTextArea().contains(widgetPos);
}

} // namespace Editor
} // namespace TE
