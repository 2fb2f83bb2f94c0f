/*
 * A popup that lists the pages of a tab group and makes the chosen one current. ShowList fills,
 * sizes, places and focuses it; keys or the mouse then move the current row, and ChooseCurrent
 * closes the list and passes the stored tab index through Choose to ActivateTab. Indexes are taken
 * when the list is filled, so they hold only while the tabs stay unchanged. Releasing a modifier
 * key also chooses, so Ctrl can be held to browse and let go to switch.
 */
#include "App/MainFrame/DocumentsListBox.h"

#include "App/MainFrame/DocumentsTabWidget.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QToolTip>

CDocumentsListBox::CDocumentsListBox(CDocumentsTabWidget *tabWidget)
    : QListWidget(tabWidget)
    , m_pTabWidget(tabWidget)
{
    setObjectName(QStringLiteral("DocumentsList"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setMouseTracking(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    hide();
}

void CDocumentsListBox::AddGroup(CDocumentsTabWidget *group, const QString &prefix)
{
    for (QWidget *page : group->GetRecentPages()) {
        const int index = group->indexOf(page);
        if (index < 0)
            continue;
        auto *item = new QListWidgetItem(group->tabText(index), this);
        item->setToolTip(group->tabToolTip(index));
        // Without a prefix the tab index is stored as a number. With a prefix such as "a", tab 3
        // becomes the text "a3", which Choose below does not read as a number.
        item->setData(Qt::UserRole, prefix.isEmpty() ? QVariant(index) : QVariant(prefix + QString::number(index)));
        if (index == group->currentIndex()) {
            QFont bold = item->font();
            bold.setWeight(75);
            item->setFont(bold);
        }
    }
}

void CDocumentsListBox::Fill(bool sorted)
{
    AddGroup(m_pTabWidget, QString());
    if (sorted)
        sortItems(Qt::AscendingOrder);
}

// With five unsorted entries the list starts at row 1, or at row 4 in reverse. Sorted or
// single-entry lists start at row 0 unless reversed.
void CDocumentsListBox::Preselect(bool sorted, bool reverse)
{
    int row = 0;
    if (reverse)
        row = count() - 1;
    else if (!sorted && count() >= 2)
        row = 1;
    setCurrentRow(row);
}

void CDocumentsListBox::FitSize()
{
    const int frame = 2 * frameWidth();
    const int width = qMax(sizeHintForColumn(0) + frame + verticalScrollBar()->sizeHint().width(), 150);
    // At most 20 rows show and the rest scroll: 30 entries of 18 pixels with a 1 pixel frame give
    // a height of 362.
    const int rows = qMin(count(), 20);
    const int height = rows * qMax(sizeHintForRow(0), 1) + frame;
    resize(width, height);
}

void CDocumentsListBox::ShowList(const QPoint &point, bool sorted, bool reverse)
{
    if (m_pTabWidget->count() == 0)
        return;
    clear();
    Fill(sorted);
    FitSize();
    // The point is the top right corner, so the width must be final by now: at x 500 a list 200
    // wide starts at 300.
    move(point - QPoint(width(), 0));
    show();
    setFocus(Qt::PopupFocusReason);
    Preselect(sorted, reverse);
}

void CDocumentsListBox::ActivateTab(CDocumentsTabWidget *group, int index)
{
    if (index < 0 || index >= group->count())
        return;
    // setCurrentIndex emits nothing for the tab that is already current, so the click signal is
    // raised instead.
    if (group->currentIndex() == index)
        emit group->sigCurrentTabCklicked(index);
    else
        group->setCurrentIndex(index);
}

void CDocumentsListBox::Choose(QListWidgetItem *item)
{
    bool ok = false;
    const int index = item->data(Qt::UserRole).toInt(&ok);
    if (ok)
        ActivateTab(m_pTabWidget, index);
}

void CDocumentsListBox::CloseList()
{
    hide();
    clear();
    QToolTip::hideText();
}

void CDocumentsListBox::ChooseCurrent()
{
    QListWidgetItem *item = currentItem();
    // The list goes first: choosing may move the focus, which would close it again.
    const QVariant data = item ? item->data(Qt::UserRole) : QVariant();
    // CloseList deletes the items, so a temporary one carries the data to Choose.
    QListWidgetItem chosen;
    chosen.setData(Qt::UserRole, data);
    CloseList();
    if (data.isValid())
        Choose(&chosen);
}

void CDocumentsListBox::Step(int delta)
{
    if (count() == 0)
        return;
    // Adding count() keeps the sum from going negative: row 0 of 5 with delta -1 gives 4.
    setCurrentRow((currentRow() + delta + count()) % count());
}

bool CDocumentsListBox::event(QEvent *event)
{
    // While the list has the focus no menu shortcut fires.
    if (event->type() == QEvent::ShortcutOverride) {
        // Once accepted, the key arrives in keyPressEvent, so another Ctrl+Tab steps through the
        // list instead of running its command.
        event->accept();
        return true;
    }
    return QListWidget::event(event);
}

void CDocumentsListBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ChooseCurrent();
        return;
    case Qt::Key_Escape:
        CloseList();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Down:
    case Qt::Key_Right:
        Step(1);
        return;
    // Qt reports Shift+Tab as Key_Backtab.
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Left:
        Step(-1);
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

void CDocumentsListBox::keyReleaseEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
        ChooseCurrent();
        return;
    default:
        QListWidget::keyReleaseEvent(event);
    }
}

void CDocumentsListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (QListWidgetItem *item = itemAt(event->pos()))
        setCurrentItem(item);
    QListWidget::mouseMoveEvent(event);
}

void CDocumentsListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (QListWidgetItem *item = itemAt(event->pos())) {
        setCurrentItem(item);
        ChooseCurrent();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void CDocumentsListBox::focusOutEvent(QFocusEvent *event)
{
    QListWidget::focusOutEvent(event);
    if (isVisible())
        CloseList();
}

void CDocumentsListBox::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    if (QListWidgetItem *item = currentItem()) {
        const QRect rect = visualItemRect(item);
        // Shown while painting, so the tip also follows the current row when keys move it.
        if (!item->toolTip().isEmpty())
            QToolTip::showText(viewport()->mapToGlobal(rect.bottomRight() - QPoint(0, 13)), item->toolTip(), this);
    }
}
