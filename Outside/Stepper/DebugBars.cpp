/*
 * Shows a paused program in two tree widgets and a margin strip, and hands what the user does to
 * its owner through std::function members. The variables tree keeps a copy of each item it shows
 * in m_items and stores the item's index in the row, so expansions and edits can get from a row
 * back to its item. While the code itself changes that tree, m_bFilling is set and the handlers
 * ignore the signals this causes. The margin strip holds no breakpoints of its own: it asks its
 * callbacks on each paint, so a repaint is enough to show a change.
 */
#include "Outside/Stepper/DebugBars.h"

#include "Interface/IDocument.h"
#include "Interface/IViewEdit.h"
#include "Interface/ViewLine.h"

#include <QHeaderView>
#include <QPainter>

namespace TE {
namespace Stepper {

namespace {
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kMarginWidth = 14;
} // namespace

CCallStackBar::CCallStackBar(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("CallStackBar"));
    setRootIsDecorated(false);
    setHeaderLabels({QStringLiteral("Function"), QStringLiteral("File"), QStringLiteral("Line")});
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *row, int) {
        if (onFrameChosen && row)
            onFrameChosen(indexOfTopLevelItem(row));
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row, int) {
        if (onFrameChosen && row)
            onFrameChosen(indexOfTopLevelItem(row));
    });
}

void CCallStackBar::ClearFrames()
{
    clear();
}

// Rows are added in frame order, so a row's top-level index is the frame's index; onFrameChosen
// depends on this. An out-of-range selectedFrame gives a null item and leaves nothing selected.
// Selecting by code emits neither itemClicked nor itemActivated, so filling the bar doesn't call
// onFrameChosen.
void CCallStackBar::ShowFrames(const CDebugState *state)
{
    // How many pauses the bar has shown, for whoever waits for the next one.
    setProperty("shownCount", property("shownCount").toInt() + 1);
    clear();
    if (!state)
        return;
    for (const SCallFrame &frame : state->frames) {
        const QString function = frame.function.empty() ? QStringLiteral("(anonymous)")
                                                        : QString::fromStdWString(frame.function);
        new QTreeWidgetItem(this,
                            {function, QString::fromStdWString(frame.file), QString::number(frame.line)});
    }
    if (QTreeWidgetItem *selected = topLevelItem(state->selectedFrame))
        setCurrentItem(selected);
}

CVariablesBar::CVariablesBar(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("VariablesBar"));
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Type")});
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(this, &QTreeWidget::itemExpanded, this, &CVariablesBar::OnItemExpanded);
    connect(this, &QTreeWidget::itemChanged, this, &CVariablesBar::OnItemChanged);
}

// Stores a copy of the item and builds its row. The id is the item's index in m_items: after a
// clear the first row gets 0, the next 1. Call it with m_bFilling set, since setData, setText and
// setFlags on a row in the tree emit itemChanged, which would otherwise look like a user's edit.
QTreeWidgetItem *CVariablesBar::AddRow(const SVariableItem &item, QTreeWidgetItem *parent)
{
    SVariableItem kept = item;
    // The first view field carries the row's id, so an expansion finds its row again.
    kept.view1 = int(m_items.size());
    m_items.push_back(kept);
    const QStringList texts{QString::fromStdWString(item.name), QString::fromStdWString(item.value),
                            QString::fromStdWString(item.type)};
    auto *row = parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(this, texts);
    row->setData(0, kIdRole, kept.view1);
    // An object with an empty value has nothing to send for an expansion, so it gets no arrow.
    // ShowIndicator draws the arrow although the row has no children yet; without it the user
    // couldn't open the row and onExpand would not run.
    const bool expandable = item.type == L"object" && !item.value.empty();
    if (expandable) {
        // An object shows its members, not its id; the id is what expanding sends.
        row->setText(1, QStringLiteral("{...}"));
        row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // Only plain values can be edited: a row of type "int" can, one of type "Array", "undefined"
    // or with no type can't.
    const bool editable = item.type != L"object" && item.type != L"Array" && item.type != L"scope"
                          && !item.type.empty() && item.type != L"undefined";
    if (editable)
        row->setFlags(row->flags() | Qt::ItemIsEditable);
    return row;
}

// Walks depth first, so ids follow the order of the rows from top to bottom. A scope holding x and
// y, where x has one member, gives scope 0, x 1, the member 2 and y 3.
void CVariablesBar::AddRows(const CVariableTree::SNode *node, QTreeWidgetItem *parent)
{
    for (const CVariableTree::SNode *child : CVariableTree::Children(node)) {
        QTreeWidgetItem *row = AddRow(child->item, parent);
        AddRows(child, row);
    }
}

void CVariablesBar::ShowVariables(const CVariableTree *tree)
{
    // Set before clear() and reset after the last row, so that opening a scope below doesn't reach
    // OnItemExpanded's request. Rows and m_items are emptied together because ids start again at
    // 0. A null tree just leaves the bar empty.
    m_bFilling = true;
    clear();
    m_items.clear();
    if (tree) {
        for (const CVariableTree::SNode *node : tree->TopLevel()) {
            QTreeWidgetItem *row = AddRow(node->item, nullptr);
            AddRows(node, row);
            // The frame's own scopes show their variables; the global one stays closed.
            if (node->item.type == L"scope")
                row->setExpanded(true);
        }
    }
    m_bFilling = false;
}

// Returns a copy; a null row or an id outside m_items gives a default-constructed item.
SVariableItem CVariablesBar::ItemOf(const QTreeWidgetItem *row) const
{
    const int id = row ? row->data(0, kIdRole).toInt() : -1;
    return id >= 0 && id < int(m_items.size()) ? m_items[size_t(id)] : SVariableItem();
}

// Goes down one level per name and takes the first row with that text, so of two equal siblings
// the upper one wins. For {"a", "b"} it finds a among the top-level rows, then b among a's
// children. An empty list gives null, as does a name below an object whose members haven't
// arrived.
QTreeWidgetItem *CVariablesBar::FindRow(const QStringList &names) const
{
    QTreeWidgetItem *found = nullptr;
    for (const QString &name : names) {
        const int count = found ? found->childCount() : topLevelItemCount();
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem *row = found ? found->child(i) : topLevelItem(i);
            if (row->text(0) == name)
                next = row;
        }
        if (!next)
            return nullptr;
        found = next;
    }
    return found;
}

void CVariablesBar::AddExpansion(const CVariableTree &tree)
{
    const CVariableTree::SNode *root = tree.Begin();
    if (root == tree.Feet())
        return;
    // The answer comes back with the id that AddRow put in view1 and that went out with onExpand.
    const int id = root->item.view1;
    QTreeWidgetItem *row = nullptr;
    for (QTreeWidgetItemIterator it(this); *it && !row; ++it) {
        if ((*it)->data(0, kIdRole).toInt() == id)
            row = *it;
    }
    // A row that has its members already keeps them.
    if (!row || row->childCount() > 0 || ItemOf(row).value != root->item.value)
        return;
    m_bFilling = true;
    AddRows(root, row);
    // An object that turns out to have no members loses its arrow, so it no longer looks
    // expandable.
    if (row->childCount() == 0)
        row->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    m_bFilling = false;
}

void CVariablesBar::OnItemExpanded(QTreeWidgetItem *row)
{
    if (m_bFilling || !row || row->childCount() > 0 || !onExpand)
        return;
    // A copy is needed here: onExpand may lead straight to AddExpansion, which appends to m_items
    // and can move its elements.
    const SVariableItem item = ItemOf(row);
    if (item.type == L"object" && !item.value.empty())
        onExpand(item);
}

// Takes up changes of the value column made by the user. The stored item gets the new text before
// onValueEdited runs, so ItemOf and the callback agree on the value.
void CVariablesBar::OnItemChanged(QTreeWidgetItem *row, int column)
{
    if (m_bFilling || !row || column != 1)
        return;
    const int id = row->data(0, kIdRole).toInt();
    if (id < 0 || id >= int(m_items.size()))
        return;
    SVariableItem &item = m_items[size_t(id)];
    item.value = row->text(1).toStdWString();
    if (onValueEdited)
        onValueEdited(item);
}

QColor CBreakpointMarginItem::PausedMarkColor()
{
    return QColor(255, 190, 0);
}

CBreakpointMarginItem::CBreakpointMarginItem(Editor::IViewEdit *edit,
                                             std::function<bool(const std::wstring &, int)> hasBreakpoint,
                                             std::function<void(const std::wstring &, int)> toggle,
                                             std::function<int(const std::wstring &)> pausedLine)
    : m_pEdit(edit)
    , m_hasBreakpoint(std::move(hasBreakpoint))
    , m_toggle(std::move(toggle))
    , m_pausedLine(std::move(pausedLine))
{}

// Deletes the item itself, so it must be created with new and not be touched after this call.
void CBreakpointMarginItem::Release()
{
    delete this;
}

int CBreakpointMarginItem::GetWidth()
{
    return kMarginWidth;
}

// The document's title serves as the file key for all callbacks; it is empty without a view or
// document, and then nothing is painted or toggled.
std::wstring CBreakpointMarginItem::File() const
{
    SDK::IStandartDocument *document = m_pEdit ? m_pEdit->GetDocument() : nullptr;
    return document ? document->GetTitle() : std::wstring();
}

void CBreakpointMarginItem::Paint(QPainter *painter, const QRect &rect)
{
    if (!m_pEdit || !painter)
        return;
    const std::wstring file = File();
    if (file.empty())
        return;
    Editor::IScroller *scroller = m_pEdit->GetPositioning()->GetScroller();
    Editor::IViewLines *lines = m_pEdit->GetViewLines();
    const int first = scroller->GetFirstVisibleLine();
    const int end = lines->GetCount();
    const int lineHeight = m_pEdit->GetFontMetrics()->GetCellSize().height();
    // With a height of 0 the loop's y would never advance, and it would run through all remaining
    // lines on the same spot.
    if (lineHeight <= 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const int paused = m_pausedLine ? m_pausedLine(file) : -1;
    int y = rect.top();
    for (int index = first; index < end && y <= rect.bottom(); ++index, y += lineHeight) {
        const std::shared_ptr<const Editor::CViewLine> line = lines->GetLine(index);
        // A wrapped document line takes several view lines, and only the first starts at column 0.
        // Skipping the others gives each document line one mark; y still advances in the loop
        // header, so later marks stay beside their text.
        if (!line || line->m_docStart.x != 0)
            continue;
        // A square with 2 pixels free on each side of the smaller dimension, centred in the line.
        // For a line height of 18 and a width of 14, size is 10, left is 2 pixels in and top is 4
        // pixels down.
        const int size = std::min(lineHeight, rect.width()) - 4;
        const int left = rect.left() + (rect.width() - size) / 2;
        const int top = y + (lineHeight - size) / 2;
        if (m_hasBreakpoint(file, line->m_docStart.y)) {
            painter->setBrush(QColor(204, 0, 0));
            painter->drawEllipse(QRect(left, top, size, size));
        }
        if (line->m_docStart.y == paused) {
            // An arrow over the breakpoint's dot, pointing at the line.
            const QPolygon arrow({QPoint(left, top), QPoint(left + size, top + size / 2), QPoint(left, top + size)});
            painter->setBrush(PausedMarkColor());
            painter->drawPolygon(arrow);
        }
    }
    painter->restore();
}

void CBreakpointMarginItem::OnClick(int, int y, int)
{
    if (!m_pEdit)
        return;
    const std::wstring file = File();
    const QRect text = m_pEdit->GetScreenItems()->GetTextArea();
    // The click lies in the margin, so its x is replaced by a point one pixel inside the text
    // area, and only y decides the line.
    const int line = m_pEdit->GetPosFromPoint(QPoint(text.left() + 1, y)).y;
    if (!file.empty() && line >= 0)
        m_toggle(file, line);
}

} // namespace Stepper
} // namespace TE
