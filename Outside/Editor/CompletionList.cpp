/*
 * Shows completion entries in one pop-up window and the details of the current entry in a second
 * one beside it. SetEntries stores the entries and adds one row for each in the same order, so a
 * row number is also an index into m_entries. ShowAt then sizes and places the list. A change of
 * the current row, through the signal connected in the constructor, and ShowAt itself both end in
 * ShowTip, which fills and places the pane or hides it.
 */
#include "Outside/Editor/CompletionList.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>

#include <algorithm>

namespace TE {
namespace Editor {

namespace {

constexpr int kVisibleRows = 12;
constexpr int kMinWidth = 220;
constexpr int kMaxWidth = 520;

void NoFocusWindow(QWidget *widget)
{
    widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setFocusPolicy(Qt::NoFocus);
}

} // namespace

CCompletionList::CCompletionList()
    : QListWidget(nullptr)
{
    setObjectName(QStringLiteral("CompletionList"));
    NoFocusWindow(this);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    // The label has no parent, so it is a window of its own and the destructor has to delete it.
    m_pTip = new QLabel(nullptr);
    m_pTip->setObjectName(QStringLiteral("CompletionTip"));
    NoFocusWindow(m_pTip);
    m_pTip->setTextFormat(Qt::PlainText);
    m_pTip->setWordWrap(true);
    m_pTip->setMargin(4);
    m_pTip->setFrameShape(QFrame::Box);
    m_pTip->setMaximumWidth(kMaxWidth);
    connect(this, &QListWidget::currentRowChanged, this, [this](int) { ShowTip(); });
}

CCompletionList::~CCompletionList()
{
    delete m_pTip;
}

void CCompletionList::SetEntries(const std::vector<SEntry> &entries)
{
    m_entries = entries;
    setUpdatesEnabled(false);
    clear();
    for (const SEntry &entry : m_entries)
        addItem(new QListWidgetItem(entry.icon, entry.text));
    setUpdatesEnabled(true);
    if (count() > 0)
        setCurrentRow(0);
}

void CCompletionList::ShowAt(const QPoint &global, int lineHeight)
{
    // An empty list has no row to measure (the hint is -1), so the font height stands in.
    const int rowHeight = std::max(sizeHintForRow(0), fontMetrics().height());
    const int rows = std::min(count(), kVisibleRows);
    int width = kMinWidth;
    // The widest of the first entries sets the width (not all: there may be many).
    const int extra = iconSize().width() + 16 + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (size_t i = 0; i < std::min<size_t>(m_entries.size(), 200); ++i)
        width = std::max(width, fontMetrics().horizontalAdvance(m_entries[i].text) + extra);
    width = std::min(width, kMaxWidth);
    // With 30 entries, rows of 18 pixels and a frame of 1, the height is 12 * 18 + 2 = 218.
    const QSize size(width, rows * rowHeight + 2 * frameWidth());
    QPoint at = global;
    const QScreen *screen = QGuiApplication::screenAt(global);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
    // The list flips above the line only when it fits there whole; otherwise it stays below. For a
    // point at y 1000, a line of 20 and a height of 218, the new top is 762.
    if (at.y() + size.height() > area.bottom() && global.y() - lineHeight - size.height() >= area.top())
        at.setY(global.y() - lineHeight - size.height());
    if (at.x() + size.width() > area.right())
        at.setX(std::max(area.left(), area.right() - size.width()));
    setGeometry(QRect(at, size));
    show();
    raise();
    // This comes after show() because ShowTip hides the pane while the list is invisible, as it is
    // when SetEntries selects the first row before ShowAt.
    ShowTip();
}

void CCompletionList::HideAll()
{
    hide();
    m_pTip->hide();
}

void CCompletionList::hideEvent(QHideEvent *event)
{
    m_pTip->hide();
    QListWidget::hideEvent(event);
}

int CCompletionList::PageSize() const
{
    // One row less than is visible, so a page step keeps one row in view: 11 for a long list, and
    // at least 1.
    return std::max(1, std::min(count(), kVisibleRows) - 1);
}

void CCompletionList::MoveSelection(int delta)
{
    if (count() == 0)
        return;
    setCurrentRow(std::clamp(currentRow() + delta, 0, count() - 1));
}

void CCompletionList::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidgetItem *clicked = itemAt(event->pos());
    if (clicked && onChosen)
        onChosen(row(clicked));
    event->accept();
}

QString CCompletionList::PaneText(const SEntry &entry)
{
    QStringList kind;
    if (!entry.group.isEmpty())
        kind << entry.group;
    if (!entry.type.isEmpty())
        kind << entry.type;
    QString text = kind.join(QStringLiteral(" \u00B7 "));
    if (!entry.toolTip.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + entry.toolTip;
    return text;
}

void CCompletionList::ShowTip()
{
    const int index = currentRow();
    // The row is -1 when nothing is selected; the empty text then hides the pane.
    const QString text = index < 0 || size_t(index) >= m_entries.size() ? QString() : PaneText(m_entries[size_t(index)]);
    if (!isVisible() || text.isEmpty()) {
        m_pTip->hide();
        return;
    }
    m_pTip->setText(text);
    m_pTip->adjustSize();
    QPoint at = geometry().topRight() + QPoint(2, 0);
    const QScreen *screen = QGuiApplication::screenAt(at);
    // Without room on the right, the pane goes to the left of the list.
    if (screen && at.x() + m_pTip->width() > screen->availableGeometry().right())
        at.setX(geometry().left() - m_pTip->width() - 2);
    m_pTip->move(at);
    m_pTip->show();
}

} // namespace Editor
} // namespace TE
