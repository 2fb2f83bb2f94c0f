/*
 * Key presses edit one search string held by the tree, and the delegate reads it back through
 * GetSearchText whenever an item is painted. A change of the text therefore needs just a viewport
 * update to move the highlights. Painting goes in layers: the normal item, then the highlight,
 * then the corner box after the base tree has finished. The tree and its delegate point at each
 * other, so the destructor takes them apart in a fixed order.
 */
#include "Portfolio/SearchTreeWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace TE {
namespace SDK {

CSubstringSelectionDelegate::CSubstringSelectionDelegate(CSearchTreeWidget *tree)
    : QStyledItemDelegate(tree)
    , m_pTree(tree)
{}

void CSubstringSelectionDelegate::paint(QPainter *painter,
                                        const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QString &search = m_pTree->GetSearchText();
    if (search.isEmpty())
        return;
    const QString text = index.data(Qt::DisplayRole).toString();
    const int found = text.indexOf(search, 0, Qt::CaseInsensitive);
    if (found < 0)
        return;
    // The option passed in lacks the item's own text, font and icon; without them the style could
    // not work out where the text lies.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.state & QStyle::State_Selected)
        return;
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    // Matches the inset item view styles put around the text, so the redrawn text lands on the
    // first one.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    textRect.adjust(margin, 0, -margin, 0);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    painter->save();
    painter->setFont(opt.font);
    const QRect whole = painter->boundingRect(textRect, flags, text);
    // The highlight begins where the text before the match ends. For "Index" and the search "de",
    // found is 2, so it starts after "In" and is as wide as "de".
    const QRect before = painter->boundingRect(textRect, flags, text.left(found));
    const QRect searched = painter->boundingRect(textRect, flags, search);
    QRect highlight = whole;
    highlight.setLeft(before.right());
    highlight.setWidth(searched.width());
    painter->fillRect(highlight, m_pTree->GetSelBackColor());
    painter->setPen(m_pTree->GetSelTextColor());
    // The fill has covered the glyphs beneath it, so the text is drawn again on top.
    painter->drawText(textRect, flags, text);
    painter->restore();
}

CSearchTreeWidget::CSearchTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
    , m_pDelegate(new CSubstringSelectionDelegate(this))
{
    setItemDelegate(m_pDelegate);
}

CSearchTreeWidget::~CSearchTreeWidget()
{
    // The view does not own its delegate, so it must let go of it before the delete.
    setItemDelegate(nullptr);
    delete m_pDelegate;
}

void CSearchTreeWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_searchText.clear();
        viewport()->update();
        return;
    case Qt::Key_Backspace:
        if (m_searchText.isEmpty()) {
            // With no search text left to shorten, the key keeps its usual meaning in the tree.
            QTreeView::keyPressEvent(event);
        } else {
            m_searchText.chop(1);
            viewport()->update();
        }
        return;
    default:
        break;
    }
    // Control characters (Return, Tab and the like) are not search text.
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint()) {
        QTreeView::keyPressEvent(event);
        return;
    }
    // The text grows even when nothing matches; the current item then stays where it was.
    m_searchText += text;
    Search();
    viewport()->update();
}

void CSearchTreeWidget::Search()
{
    // Matches at the start win over earlier matches inside a name: "ar" picks "Art" even if
    // "Cargo" comes first. Both passes ignore case.
    QList<QTreeWidgetItem *> found = findItems(m_searchText, Qt::MatchStartsWith | Qt::MatchRecursive);
    if (found.isEmpty())
        found = findItems(m_searchText, Qt::MatchContains | Qt::MatchRecursive);
    if (found.isEmpty())
        return;
    scrollToItem(found.first(), QAbstractItemView::EnsureVisible);
    setCurrentItem(found.first());
}

QRect CSearchTreeWidget::SearchBoxRect() const
{
    if (m_searchText.isEmpty())
        return QRect();
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(m_searchText + QStringLiteral("  "));
    QRect box = viewport()->rect();
    box.setHeight(metrics.height() + 6);
    if (width < box.width())
        box.setLeft(box.right() - width);
    return box;
}

void CSearchTreeWidget::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    if (m_searchText.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setFont(font());
    const QRect box = SearchBoxRect();
    painter.fillRect(box, m_selBackColor);
    painter.setPen(m_selTextColor);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, m_searchText);
}

void CSearchTreeWidget::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        QTreeWidget::wheelEvent(event);
        return;
    }
    QScrollBar *bar = horizontalScrollBar();
    if (bar && bar->isVisible()) {
        const int step = QApplication::wheelScrollLines() * QFontMetrics(font()).horizontalAdvance(QLatin1Char('x'));
        // With Shift some platforms report the turn as horizontal; either delta counts.
        const QPoint delta = event->angleDelta();
        const int turn = delta.y() != 0 ? delta.y() : delta.x();
        // Turning towards the user moves right. With 3 wheel lines and an "x" 7 pixels wide, one
        // event moves 21 pixels.
        bar->setValue(bar->value() + (turn <= 0 ? step : -step));
    }
    event->accept();
}

} // namespace SDK
} // namespace TE
