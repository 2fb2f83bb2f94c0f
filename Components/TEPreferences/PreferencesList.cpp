/*
 * Shows preference variables as a grid of foldable captions and label/editor rows. AddCaption
 * opens a group and the AddProperty calls after it join it, so the order of calls decides the
 * grouping. A property row picks its editor from the variable's type and metadata, writes user
 * changes to the variable through its slots, and follows the variable's signal to show new values.
 * The list controls the column boundary: a resize or drag sets both widths and then emits
 * sigOnColumnsResized, on which the editors refit. Editors in turn report focus and mouse moves to
 * the list, because they cover its second column.
 */
#include "Components/TEPreferences/PreferencesList.h"

#include "Components/TEPreferences/PreferenceVariable.h"
#include "Controls/PFControls.h"
#include "Interface/IAppLookManager.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Lib/Choosers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <limits>

namespace TE {
namespace SDK {

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// How near (pixels) the column boundary the mouse starts a drag.
constexpr int kGrip = 2;
// The narrowest the columns get while the boundary is dragged.
constexpr int kMinFirstColumn = 10;
constexpr int kMinSecondColumn = 20;

} // namespace

RegularExpressionValidateEx::RegularExpressionValidateEx(const QRegularExpression &expression,
                                                         QObject *parent)
    : QRegularExpressionValidator(expression, parent)
{}

// QLineEdit emits editingFinished only for acceptable input, so without the shortcut for empty
// text a cleared digits field would never reach OnEditingFinished.
QValidator::State RegularExpressionValidateEx::validate(QString &input, int &pos) const
{
    if (input.isEmpty())
        return Acceptable;
    return QRegularExpressionValidator::validate(input, pos);
}

CPreferencesListItem::CPreferencesListItem(const QString &text, bool group)
    : QTableWidgetItem(text)
    , m_bGroup(group)
{}

// Stays hidden and without size because only its palette is used; the delegate reads it through
// GetGroupe.
CPreferencesListGroupe::CPreferencesListGroupe(QWidget *parent)
    : QWidget(parent)
{
    resize(0, 0);
    hide();
}

// ---------------------------------------------------------------------------------------

CPreferencesListDelegate::CPreferencesListDelegate(CPreferencesList *list)
    : QStyledItemDelegate(list)
    , m_pList(list)
{}

void CPreferencesListDelegate::paint(QPainter *painter,
                                     const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const QPalette palette = m_pList->GetGroupe()->palette();
    // The item in column 0 decides for the whole row, since property rows have no item in column
    // 1.
    const auto *item = dynamic_cast<const CPreferencesListItem *>(m_pList->item(index.row(), 0));
    if (item && item->IsGroup()) {
        painter->fillRect(option.rect, palette.color(QPalette::Window));
        painter->setPen(palette.color(QPalette::Window));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        if (index.column() == 0) {
            painter->setPen(palette.color(QPalette::WindowText));
            painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, item->text());
        }
        // Returning here keeps the standard painting from drawing the caption text a second time.
        return;
    }
    if (index.column() == 1)
        painter->fillRect(option.rect, palette.color(QPalette::Highlight));
    painter->setPen(palette.color(QPalette::Window));
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    QStyledItemDelegate::paint(painter, option, index);
}

// ---------------------------------------------------------------------------------------

CPreferencesListProp::CPreferencesListProp(CPreferencesList *list,
                                           IPreferenceVariable *variable,
                                           int editFlag)
    : m_pList(list)
    , m_pVariable(variable)
    , m_nEditFlag(editFlag)
{
    // Either cast gives null if the variable carries another info type; the tests below then lead
    // to a spin box for an integer and a plain text field otherwise.
    auto *prop = dynamic_cast<CPrefPropInfo *>(variable->GetPropInfo());
    auto *view = dynamic_cast<CPrefViewInfo *>(variable->GetViewInfo());
    const int edit = editFlag ? 1 : 0;
    // The two pixels are the layout margins above and below: a 25 pixel row holds a 23 pixel
    // field.
    const int fieldHeight = list->GetRowHeight() - 2;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignVCenter);

    // The order of these tests matters: the check box flag wins over the integer type, and an
    // integer gets a spin box even if it has a value list.
    if (prop && prop->IsCheckBox()) {
        m_nKind = CheckBox;
        auto *box = new QCheckBox(this);
        // As in the other branches, the value is set before the signal is connected, so building
        // the row writes nothing back to the variable.
        box->setChecked(variable->GetInt(edit, 0) != 0);
        connect(box, &QCheckBox::stateChanged, this, &CPreferencesListProp::OnChbxStateChanged);
        layout->addWidget(box);
        m_pEditor = box;
    } else if (variable->GetType() == IPreferenceVariable::TypeInt) {
        m_nKind = Spin;
        auto *spin = new QSpinBox(this);
        spin->setFrame(false);
        // Any stored number can be shown unchanged.
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        spin->setValue(variable->GetInt(edit, 0));
        connect(spin,
                QOverload<int>::of(&QSpinBox::valueChanged),
                this,
                &CPreferencesListProp::OnSpinChanged);
        m_pEditor = spin;
    } else if (prop && !prop->GetValueList().empty()) {
        m_nKind = Combo;
        auto *combo = new QComboBox(this);
        combo->setFrame(false);
        for (const std::wstring &value : prop->GetValueList())
            combo->addItem(Q(value));
        // The combo is not editable, so a stored text missing from the list leaves the first entry
        // showing; the variable itself is not touched.
        combo->setCurrentText(Q(variable->GetString(edit, 0)));
        connect(
            combo, &QComboBox::currentTextChanged, this, &CPreferencesListProp::OnComboTextChanged);
        m_pEditor = combo;
    } else {
        const bool browse = (prop && prop->IsFolderBrowse()) || (view && view->IsFileBrowse());
        m_nKind = browse ? EditBrowse : Edit;
        m_pLineEdit = new QLineEdit(this);
        m_pLineEdit->setFrame(false);
        m_pLineEdit->setText(Q(variable->GetString(edit, 0)));
        if (!browse && prop) {
            // The pattern takes one to six digits, so 123456 passes and a seventh digit is
            // refused.
            if (prop->IsDigitsOnly()) {
                m_pLineEdit->setValidator(new RegularExpressionValidateEx(
                    QRegularExpression(QStringLiteral("[0-9]\\d{0,5}")), m_pLineEdit));
            }
            m_pLineEdit->setReadOnly(prop->IsReadOnly());
            if (prop->IsPassword())
                m_pLineEdit->setEchoMode(QLineEdit::Password);
        }
        connect(m_pLineEdit,
                &QLineEdit::editingFinished,
                this,
                &CPreferencesListProp::OnEditingFinished);
        connect(m_pLineEdit, &QLineEdit::textEdited, this, &CPreferencesListProp::OnTextEdited);
        m_pEditor = m_pLineEdit;
    }
    if (m_nKind != CheckBox) {
        m_pEditor->setFixedHeight(fieldHeight);
        layout->addWidget(m_pEditor, 1);
    }
    if (m_nKind == EditBrowse) {
        auto *button = new QPushButton(QStringLiteral("..."), this);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral(" ... ")));
        connect(button, &QPushButton::clicked, this, &CPreferencesListProp::OnBrowseBtnClick);
        layout->addWidget(button, 0);
    }
    // The filter lets the row see the editor's focus and mouse events; tracking is needed for
    // moves with no button down.
    m_pEditor->installEventFilter(this);
    m_pEditor->setMouseTracking(true);
    setMouseTracking(true);
    // The scoped connection ends with the row, so the variable's signal cannot reach a destroyed
    // widget. The variable is held as a plain pointer and must outlive the row.
    m_valueChanged
        = variable->sigValueChanged.connect([this](IPreferenceVariable *) { ShowCurrentValue(); });
    connect(list,
            &CPreferencesList::sigOnColumnsResized,
            this,
            &CPreferencesListProp::OnColumnsResized);
}

// Runs when the variable reports a change. The check box, combo and spin box emit their own
// signals if the shown value differs, so the slots then set the variable again; setText triggers
// neither editingFinished nor textEdited, so text rows do not write back.
void CPreferencesListProp::ShowCurrentValue()
{
    switch (m_nKind) {
    case CheckBox:
        static_cast<QCheckBox *>(m_pEditor)->setChecked(m_pVariable->GetInt(0, 0) != 0);
        break;
    case Combo:
        static_cast<QComboBox *>(m_pEditor)->setCurrentText(Q(m_pVariable->GetString(0, 0)));
        break;
    case Spin:
        static_cast<QSpinBox *>(m_pEditor)->setValue(m_pVariable->GetInt(0, 0));
        break;
    default:
        m_pLineEdit->setText(Q(m_pVariable->GetString(0, 0)));
        break;
    }
}

// With a 150 pixel column and 20 pixel rows, a plain field gets 148, leaving the side margins, and
// a browse field 130, leaving space for the button. The limit of 0 covers columns too narrow for
// that.
void CPreferencesListProp::OnColumnsResized()
{
    if (m_nKind == CheckBox)
        return;
    const int column = m_pList->columnWidth(1);
    m_pEditor->setFixedWidth(
        std::max(0, column - (m_nKind == EditBrowse ? m_pList->GetRowHeight() : 2)));
}

// Called on Enter or when the field loses focus, so half-typed text does not reach the variable.
void CPreferencesListProp::OnEditingFinished()
{
    m_pVariable->SetString(m_pLineEdit->text().toStdWString(), 0, m_nEditFlag);
}

void CPreferencesListProp::OnTextEdited(const QString &text)
{
    Q_UNUSED(text)
}

// nState is Qt's check state, 0 for clear and 2 for ticked, and is passed on unchanged; the reads
// in this class therefore test for non-zero.
void CPreferencesListProp::OnChbxStateChanged(int nState)
{
    m_pVariable->SetInt(nState, 0, m_nEditFlag);
}

// With Qt's default keyboard tracking this runs while the user types: entering 25 into an emptied
// field sets 2 and then 25.
void CPreferencesListProp::OnSpinChanged(int nValue)
{
    m_pVariable->SetInt(nValue, 0, m_nEditFlag);
}

void CPreferencesListProp::OnComboTextChanged(const QString &text)
{
    m_pVariable->SetString(text.toStdWString(), 0, m_nEditFlag);
}

// A file or a single folder replaces the text. With multiple folders the choice is appended and
// closed by a semicolon: A plus a chosen B gives A;B; and choosing C next gives A;B;C; without a
// doubled separator. An empty choice changes nothing.
void CPreferencesListProp::OnBrowseBtnClick()
{
    const auto *view = dynamic_cast<const CPrefViewInfo *>(m_pVariable->GetViewInfo());
    const auto *prop = dynamic_cast<const CPrefPropInfo *>(m_pVariable->GetPropInfo());
    QString value;
    if (view && view->IsFileBrowse()) {
        value = TE::Base::ChooseOpenFile(
            DialogParent(), QStringLiteral("File"), QString(), QString());
        if (value.isEmpty())
            return;
    } else {
        const QString folder
            = TE::Base::ChooseFolder(DialogParent(), QStringLiteral("Folder"), QString());
        if (folder.isEmpty())
            return;
        value = folder;
        if (prop && prop->IsMultipleFolders()) {
            value = m_pLineEdit->text();
            if (!value.isEmpty() && !value.endsWith(QLatin1Char(';')))
                value += QLatin1Char(';');
            value += folder + QLatin1Char(';');
        }
    }
    // The variable has to be set directly, because setText on the field does not trigger
    // editingFinished.
    m_pVariable->SetString(value.toStdWString(), 0, 0);
    m_pLineEdit->setText(value);
}

// Only observes the editor's events; they still go on to the editor through the base class result.
bool CPreferencesListProp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pEditor) {
        if (event->type() == QEvent::FocusIn) {
            emit sigFocusIn(this);
        } else if (event->type() == QEvent::MouseMove) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // UpdateCursor expects viewport coordinates, while the event is relative to the
            // editor, so the position goes through global ones.
            m_pList->UpdateCursor(m_pList->viewport()->mapFromGlobal(mouse->globalPos()));
        } else if (event->type() == QEvent::Show && m_nKind == Combo) {
            auto *combo = static_cast<QComboBox *>(m_pEditor);
            combo->view()->ensurePolished();
            // Asks for one line more than there are entries: 4 entries in a 16 pixel font give 80
            // pixels.
            combo->view()->setMinimumHeight((combo->count() + 1) * combo->fontMetrics().height());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CPreferencesListProp::mouseMoveEvent(QMouseEvent *event)
{
    m_pList->UpdateCursor(m_pList->viewport()->mapFromGlobal(event->globalPos()));
    QWidget::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------------------

CPreferencesList::CPreferencesList()
{
    m_pGroupe = new CPreferencesListGroupe(this);
    if (IApplication *app = GetApplication()) {
        // The look manager is reached through the main frame, so its signal is connected only when
        // the application reports its start. Both connections are scoped members and end with the
        // list, which keeps the captured pointer valid.
        m_appStarted = app->sigAppStarted.connect([this, app]() {
            UpdateRowHeight();
            IMainFrame *frame = app->GetMainFrame();
            if (IAppLookManager *look = frame ? frame->GetAppLookManager() : nullptr)
                m_styleChanged = look->sigStyleChanged.connect(
                    [this](const IAppLookManager::SStyleParams &) { UpdateRowHeight(); });
        });
    }
    UpdateRowHeight();
    setMouseTracking(true);
    // Mouse moves arrive at the viewport; without tracking they would come only with a button
    // down, and hovering would not show the split cursor.
    viewport()->setMouseTracking(true);
    setColumnCount(2);
    horizontalHeader()->hide();
    // The boundary may be dragged down to the columns' own limits.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(false);
    setItemDelegate(new CPreferencesListDelegate(this));
    setFrameShape(QFrame::Box);
    connect(this, &QTableWidget::itemSelectionChanged, this, &CPreferencesList::OnSelChanged);
    connect(this, &QTableWidget::currentCellChanged, this, &CPreferencesList::OnCurrentCellChanged);
}

// A row holds a line of text plus 4 pixels, but at least 17 pixels times the scale: a 16 pixel
// font at scale 1.5 compares 20 with 25 and gives 25. Equal minimum, maximum and default sizes
// then pin the rows to it.
void CPreferencesList::UpdateRowHeight()
{
    IApplication *app = GetApplication();
    const float scale = app ? app->GetScaleFactor() : 1.0f;
    m_nRowHeight = std::max(fontMetrics().height() + 4, int(17 * scale));
    QHeaderView *rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(m_nRowHeight);
    rows->setMaximumSectionSize(m_nRowHeight);
    rows->setDefaultSectionSize(m_nRowHeight);
}

// Both cells get caption items without flags, so the row cannot be selected or edited. The caption
// stays the current group until the next caption or a clear.
void CPreferencesList::AddCaption(const std::wstring &text)
{
    const int row = rowCount();
    insertRow(row);
    auto *first = new CPreferencesListItem(Q(text), true);
    auto *second = new CPreferencesListItem(QString(), true);
    first->setFlags(Qt::NoItemFlags);
    second->setFlags(Qt::NoItemFlags);
    setItem(row, 0, first);
    setItem(row, 1, second);
    m_pCurrentGroup = first;
}

// A null variable adds no row. The label is the description, or the view caption when that is
// empty. A row added before any caption belongs to no group and cannot be folded.
void CPreferencesList::AddProperty(IPreferenceVariable *variable, int editFlag)
{
    if (!variable)
        return;
    const int row = rowCount();
    insertRow(row);
    std::wstring label = variable->GetPropInfo()->GetDescription();
    if (label.empty())
        label = variable->GetViewInfo()->GetCaption();
    auto *name = new CPreferencesListItem(Q(label), false);
    name->setFlags(name->flags()
                   & ~(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled));
    setItem(row, 0, name);
    auto *prop = new CPreferencesListProp(this, variable, editFlag);
    setCellWidget(row, 1, prop);
    connect(prop, &CPreferencesListProp::sigFocusIn, this, &CPreferencesList::OnPorpWidgetFocusIn);
    // A new row has missed earlier resize signals, so it is fitted to the present column here.
    prop->OnColumnsResized();
    // The group keeps the item rather than a row number, so ToggleGroup can ask it for its present
    // row.
    if (m_pCurrentGroup)
        m_pCurrentGroup->Rows().push_back(name);
}

void CPreferencesList::ClearTableWidget()
{
    for (int row = 0; row < rowCount(); ++row)
        removeCellWidget(row, 1);
    clearContents();
    setRowCount(0);
    // The caption item was deleted with the contents; without this reset the next AddProperty
    // could write to a dead group.
    m_pCurrentGroup = nullptr;
}

// Takes x in viewport coordinates. An unscrolled first column of 100 pixels matches from 98 to
// 102.
bool CPreferencesList::NearBoundary(int x) const
{
    const int boundary = columnWidth(0) - horizontalOffset();
    return std::abs(x - boundary) <= kGrip;
}

void CPreferencesList::UpdateCursor(const QPoint &pos)
{
    // During a drag the pointer may run past a column limit, away from the boundary, and the split
    // cursor has to stay.
    if (m_bDragging)
        return;
    if (NearBoundary(pos.x()))
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

// Splits the width in half, the odd pixel going to the second column: 301 becomes 150 and 151.
// This also resets a boundary the user dragged.
void CPreferencesList::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    const int width = viewport()->width();
    setColumnWidth(0, width / 2);
    setColumnWidth(1, width - width / 2);
    emit sigOnColumnsResized();
}

void CPreferencesList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && NearBoundary(event->pos().x())) {
        // The press is kept from the base class, so starting a drag does not also change the
        // current cell.
        m_bDragging = true;
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void CPreferencesList::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging) {
        const int width = viewport()->width();
        int x = event->pos().x();
        // The first column's limit is applied last and so wins in a very narrow list. At width
        // 300, an x of 295 becomes 280 and leaves 20; an x of -5 gives 10 and 290.
        if (width - x < kMinSecondColumn)
            x = width - kMinSecondColumn;
        const int first = std::max(x, kMinFirstColumn);
        setColumnWidth(0, first);
        setColumnWidth(1, width - first);
        emit sigOnColumnsResized();
        return;
    }
    UpdateCursor(event->pos());
    QTableWidget::mouseMoveEvent(event);
}

void CPreferencesList::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_bDragging) {
        m_bDragging = false;
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
}

void CPreferencesList::leaveEvent(QEvent *event)
{
    viewport()->unsetCursor();
    QTableWidget::leaveEvent(event);
}

// Only hides or shows the rows; their items and editors stay alive, so values and connections are
// kept.
void CPreferencesList::ToggleGroup(CPreferencesListItem *caption)
{
    if (!caption || !caption->IsGroup())
        return;
    const bool hide = !caption->IsCollapsed();
    for (QTableWidgetItem *name : caption->Rows())
        setRowHidden(name->row(), hide);
    caption->SetCollapsed(hide);
}

// A caption reacts in either column. Below the last row rowAt gives -1, item returns null and the
// event goes to the base class.
void CPreferencesList::mouseDoubleClickEvent(QMouseEvent *event)
{
    auto *caption = dynamic_cast<CPreferencesListItem *>(item(rowAt(event->pos().y()), 0));
    if (caption && caption->IsGroup()) {
        ToggleGroup(caption);
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

// Right opens a folded caption and Left folds an open one; otherwise the key keeps its usual table
// meaning.
void CPreferencesList::keyPressEvent(QKeyEvent *event)
{
    auto *caption = dynamic_cast<CPreferencesListItem *>(item(currentRow(), 0));
    if (caption && caption->IsGroup()
        && ((event->key() == Qt::Key_Right && caption->IsCollapsed())
            || (event->key() == Qt::Key_Left && !caption->IsCollapsed()))) {
        ToggleGroup(caption);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// Compares with the row widget, not the editor inside it; -1 means the widget is not in the grid.
int CPreferencesList::RowOfWidget(QWidget *widget) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (cellWidget(row, 1) == widget)
            return row;
    }
    return -1;
}

void CPreferencesList::OnSelChanged()
{
    const QList<QTableWidgetItem *> selected = selectedItems();
    // Deselecting an item below can raise this signal again; the nested call finds an empty
    // selection and ends here.
    if (selected.isEmpty())
        return;
    QTableWidgetItem *chosen = selected.first();
    auto *own = dynamic_cast<CPreferencesListItem *>(chosen);
    const int row = chosen->row();
    if (own && own->IsGroup()) {
        setCurrentCell(row, chosen->column());
        chosen->setSelected(false);
    } else if (chosen->column() == 0) {
        // Moving the current cell to the editor column leads to OnCurrentCellChanged, which
        // focuses the editor.
        setCurrentCell(row, 1);
    } else {
        chosen->setSelected(false);
        if (QTableWidgetItem *name = item(row, 0))
            name->setSelected(true);
        if (auto *prop = qobject_cast<CPreferencesListProp *>(cellWidget(row, 1)))
            prop->GetEditor()->setFocus();
    }
}

// Scrolls to the name item because column 1 of a property row holds a widget and no item.
void CPreferencesList::OnPorpWidgetFocusIn(QWidget *widget)
{
    const int row = RowOfWidget(widget);
    if (row >= 0 && item(row, 0))
        scrollToItem(item(row, 0));
}

// Passes the focus to the row's editor. Captions have no cell widget, and neither has row -1, so
// nothing happens for them.
void CPreferencesList::OnCurrentCellChanged(int row,
                                            int column,
                                            int previousRow,
                                            int previousColumn)
{
    Q_UNUSED(column)
    Q_UNUSED(previousRow)
    Q_UNUSED(previousColumn)
    if (auto *prop = qobject_cast<CPreferencesListProp *>(cellWidget(row, 1))) {
        if (prop->GetEditor())
            prop->GetEditor()->setFocus();
    }
}

} // namespace SDK
} // namespace TE
