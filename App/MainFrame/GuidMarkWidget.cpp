/*
 * Draws the docking marks over an owner widget while a frame is dragged, and keeps track of which
 * mark the pointer is on. The static functions compute marks and highlight zones in the owner's
 * coordinates, UpdateHover selects an entry from the global pointer position, paintEvent draws the
 * result, and GetSelection hands the entry to the caller. The overlay is a window of its own, so
 * it has to copy the owner's position and size.
 */
#include "App/MainFrame/GuidMarkWidget.h"

#include <QPainter>

namespace {
const QColor kZoneColour(50, 180, 255, 128);
const QColor kDarkColour(30, 75, 100, 128);
const QColor kLightColour(150, 200, 200, 128);
} // namespace

CGuidMarkWidget::CGuidMarkWidget(QWidget *owner, const std::vector<SGuideEntry> &entries)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_entries(entries)
    , m_pOwner(owner)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The mouse passes through to what lies beneath, so the overlay does not interrupt the drag.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Showing the overlay must not take the activation from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    FollowOwner();
}

void CGuidMarkWidget::FollowOwner()
{
    // The guarded pointer turns null when the owner is destroyed; the overlay then stays where it
    // is.
    if (!m_pOwner)
        return;
    const QRect global(m_pOwner->mapToGlobal(QPoint(0, 0)), m_pOwner->size());
    // setGeometry leads back here through resizeEvent, and the comparison ends that round.
    if (geometry() != global)
        setGeometry(global);
}

void CGuidMarkWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FollowOwner();
}

void CGuidMarkWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FollowOwner();
}

void CGuidMarkWidget::UpdateHover(const QPoint &globalPos)
{
    if (!m_pOwner)
        return;
    // The overlay lies exactly over its owner, so the owner's mapping is the overlay's.
    const QPoint point = m_pOwner->mapFromGlobal(globalPos);
    for (int i = 0; i < int(m_entries.size()); ++i) {
        if (m_entries[i].mark.contains(point)) {
            if (m_nSelected != i) {
                m_nSelected = i;
                update();
            }
            return;
        }
    }
    if (m_nSelected != -1) {
        m_nSelected = -1;
        update();
    }
}

SGuideEntry CGuidMarkWidget::GetSelection() const
{
    if (m_nSelected < 0 || m_nSelected >= int(m_entries.size()))
        return SGuideEntry();
    return m_entries[m_nSelected];
}

// For docs at 0, 0 with 800 by 600 pixels and scale 1, the centre is 399, 299 and a mark is 30
// wide: mark 0 starts at x 339 and mark 1 at x 429, while zone 0 covers x 0 to 199. Codes 5 to 8
// lie at the edges of area but are centred on docs. The marks of docs come first in the list, so
// they win in UpdateHover where marks overlap.
std::vector<SGuideEntry> CGuidMarkWidget::CentralEntries(const QRect &docs, const QRect &area, float scale)
{
    const int w = int(30 * scale);
    const int h = w;
    const int d = int(200 * scale);
    const int cx = docs.center().x();
    const int cy = docs.center().y();
    const int w15 = int(1.5 * w);
    const int h15 = int(1.5 * h);

    QRect zone0 = docs;
    zone0.setWidth(d);
    QRect zone1 = docs;
    zone1.setLeft(docs.right() - d);
    QRect zone2 = docs;
    zone2.setHeight(d);
    QRect zone3 = docs;
    zone3.setTop(docs.bottom() - d);
    QRect zone5 = area;
    zone5.setWidth(d);
    QRect zone6 = area;
    zone6.setLeft(area.right() - d);
    QRect zone7 = area;
    zone7.setHeight(d);
    QRect zone8 = area;
    zone8.setTop(area.bottom() - d);

    return {
        {0, QRect(cx - 2 * w, cy - h / 2, w, h), zone0},
        {1, QRect(cx + w, cy - h / 2, w, h), zone1},
        {2, QRect(cx - w / 2, cy - 2 * h, w, h), zone2},
        {3, QRect(cx - w / 2, cy + h, w, h), zone3},
        {5, QRect(area.left() + w / 2, cy - h / 2, w, h), zone5},
        {6, QRect(area.right() - w15, cy - h / 2, w, h), zone6},
        {7, QRect(cx - w / 2, area.top() + h / 2, w, h), zone7},
        {8, QRect(cx - w / 2, area.bottom() - h15, w, h), zone8},
    };
}

// A rectangle of 400 by 300 at 0, 0 has its centre at 199, 149. With scale 1 the marks in the
// middle row start at x 139, 184 and 229, which leaves gaps of 15 pixels.
std::vector<SGuideEntry> CGuidMarkWidget::GroupEntries(const QRect &rect, float scale)
{
    const int s = int(30 * scale);
    const int cx = rect.center().x();
    const int cy = rect.center().y();

    QRect left = rect;
    left.setWidth(rect.width() / 2);
    QRect right = rect;
    right.setLeft(rect.right() - rect.width() / 2);
    QRect top = rect;
    top.setHeight(rect.height() / 2);
    QRect bottom = rect;
    bottom.setTop(rect.bottom() - rect.height() / 2);

    return {
        {0, QRect(cx - 2 * s, cy - s / 2, s, s), left},
        {1, QRect(cx + s, cy - s / 2, s, s), right},
        {2, QRect(cx - s / 2, cy - 2 * s, s, s), top},
        {3, QRect(cx - s / 2, cy + s, s, s), bottom},
        {4, QRect(cx - s / 2, cy - s / 2, s, s), rect},
    };
}

void CGuidMarkWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The widget is declared opaque, so Qt does not erase it before painting; without this
    // clearing the previous zone would stay visible.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    if (m_nSelected >= 0 && m_nSelected < int(m_entries.size()))
        painter.fillRect(m_entries[m_nSelected].zone, kZoneColour);

    for (const SGuideEntry &entry : m_entries) {
        const QRect &mark = entry.mark;
        QRect dark = mark;
        // The dark third lies on the side the code stands for. In a mark 30 wide, code 0 darkens
        // the first 10 pixels and code 1 the last 10; the centre mark, code 4, falls to the
        // default and is dark all over.
        switch (entry.code) {
        case 0:
        case 5:
            dark.setWidth(mark.width() / 3);
            break;
        case 1:
        case 6:
            dark.setLeft(mark.left() + 2 * mark.width() / 3);
            break;
        case 2:
        case 7:
            dark.setHeight(mark.height() / 3);
            break;
        case 3:
        case 8:
            dark.setTop(mark.top() + 2 * mark.height() / 3);
            break;
        default:
            break;
        }
        painter.fillRect(mark, kLightColour);
        // The dark part is drawn over the light one, so the light colour shows only beside it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(dark, kDarkColour);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}
