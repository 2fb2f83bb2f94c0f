/*
 * Lets the user pick one of a list of text pairs and hands back the second text of the chosen
 * pair. The model holds a full list and a shown list. Typing in the line edit rebuilds the shown
 * list through SetFilter, and the delegate and accept() both look rows up in that list by view
 * row. Return, a double click and the OK button all end in CVantorMenuPathDlg::accept, which fixes
 * the result before the dialog closes. Closing emits finished, and onFinished then writes the size
 * and column widths that the constructor and the first resize read back next time.
 */
#include "Plugins/Vantor/Components/VantorMenuPathDlg.h"

#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace TE {
namespace Vantor {

namespace {

const wchar_t kSettingsKey[] = L"Dialogs/DRPMENU";
const wchar_t kSettingsName[] = L"DRPMENU";
// The column widths read back: "column0" to "column9".
const int kStoredColumns = 10;

float ScaleOf(SDK::IApplication *app)
{
    // No application, or a scale of zero or less, counts as 1.0, so the row height and default
    // size computed from it cannot collapse to nothing.
    const float scale = app ? app->GetScaleFactor() : 1.0f;
    return scale > 0 ? scale : 1.0f;
}

SDK::ITERegistryManager *Settings(SDK::IApplication *app)
{
    return app ? app->GetRegistryManager() : nullptr;
}

std::wstring ColumnName(int index)
{
    return L"column" + std::to_wstring(index);
}

bool IsReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// --- the model -------------------------------------------------------------------------------

CVantorMenuFunctionsListModel::CVantorMenuFunctionsListModel(const QString &firstHeader,
                                                             const QString &secondHeader,
                                                             QObject *parent)
    : QAbstractTableModel(parent)
    , m_sFirstHeader(firstHeader)
    , m_sSecondHeader(secondHeader)
{}

void CVantorMenuFunctionsListModel::SetItems(const TextPairs &rows)
{
    // Both lists change between begin and end of the reset, so the view never works with row
    // counts from the old list. Text already in the filter line is not applied here.
    beginResetModel();
    m_all = rows;
    m_shown = rows;
    endResetModel();
}

void CVantorMenuFunctionsListModel::SetFilter(const QString &text)
{
    // The rows are always rebuilt from m_all, so shortening the filter brings rows back. With
    // first texts "admin/build" and "node/add", the filter "add" leaves "node/add" as shown row 0
    // although it is row 1 of the full list, so view rows must be looked up in m_shown. The reset
    // also drops the table's selection.
    beginResetModel();
    if (text.isEmpty()) {
        m_shown = m_all;
    } else {
        const std::wstring part = text.toStdWString();
        m_shown.clear();
        for (const auto &row : m_all) {
            if (row.first.find(part) != std::wstring::npos)
                m_shown.push_back(row);
        }
    }
    endResetModel();
}

int CVantorMenuFunctionsListModel::rowCount(const QModelIndex &parent) const
{
    // A table model has no child rows, so a valid parent must report none.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int CVantorMenuFunctionsListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CVantorMenuFunctionsListModel::data(const QModelIndex &index, int role) const
{
    // The display role gets no value on purpose: the base delegate would otherwise draw the text
    // too, under the text that the delegate's paint() draws.
    if (role != Qt::AccessibleTextRole || !index.isValid() || index.row() >= int(m_shown.size()))
        return QVariant();
    const auto &row = m_shown[std::size_t(index.row())];
    return QString::fromStdWString(index.column() == 0 ? row.first : row.second);
}

QVariant
CVantorMenuFunctionsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? m_sFirstHeader : m_sSecondHeader;
}

// --- the delegate ----------------------------------------------------------------------------

CVantorMenuFunctionsListDelegate::CVantorMenuFunctionsListDelegate(
    CVantorMenuFunctionsListModel *model, QObject *parent)
    : QItemDelegate(parent)
    , m_pModel(model)
{}

void CVantorMenuFunctionsListDelegate::paint(QPainter *painter,
                                             const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // The base call comes first because it paints the background and selection, which would
    // otherwise cover the text. It draws no text itself, as the model returns none for display.
    QItemDelegate::paint(painter, option, index);
    const TextPairs &rows = m_pModel->Shown();
    if (!index.isValid() || index.row() >= int(rows.size()))
        return;
    const auto &row = rows[std::size_t(index.row())];
    // The view uses one painter for many cells, so the pen colour of a selected cell must be
    // undone before the next one is drawn.
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->setPen(option.palette.color(QPalette::HighlightedText));
    painter->drawText(option.rect,
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QString::fromStdWString(index.column() == 0 ? row.first : row.second));
    painter->restore();
}

// --- the table and the filter ----------------------------------------------------------------

CVantorMenuFunctionsList::CVantorMenuFunctionsList(CVantorMenuPathDlg *dialog,
                                                   CVantorMenuFunctionsListModel *model)
    : QTableView(dialog)
    , m_pDialog(dialog)
    , m_pModel(model)
{}

void CVantorMenuFunctionsList::keyPressEvent(QKeyEvent *event)
{
    if (IsReturn(event->key())) {
        event->accept();
        m_pDialog->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CVantorMenuFunctionsList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class handles the click first, so the selection is up to date when accept() reads
    // it.
    QTableView::mouseDoubleClickEvent(event);
    m_pDialog->accept();
}

CVantorMenuFunctionsEdit::CVantorMenuFunctionsEdit(CVantorMenuFunctionsList *table)
    : m_pTable(table)
{
    connect(this, &QLineEdit::textChanged, this, &CVantorMenuFunctionsEdit::OnTextChanged);
}

void CVantorMenuFunctionsEdit::OnTextChanged(const QString &text)
{
    // With no model, or one of another class, the cast gives null and the typed text has no
    // effect.
    if (auto *model = qobject_cast<CVantorMenuFunctionsListModel *>(m_pTable->model()))
        model->SetFilter(text);
}

void CVantorMenuFunctionsEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (IsReturn(key) || key == Qt::Key_Up || key == Qt::Key_Down) {
        // Focus stays in the line edit while the arrows move the table's selection. The table's
        // key handler is protected, so the key goes through sendEvent, which delivers at once and
        // takes no ownership; a copy on the stack is enough. For Return, the dialog's accept() has
        // already run when the call comes back.
        QKeyEvent copy(event->type(),
                       key,
                       event->modifiers(),
                       event->text(),
                       event->isAutoRepeat(),
                       ushort(event->count()));
        QCoreApplication::sendEvent(m_pTable, &copy);
        // Accepting the original stops it from travelling on to the dialog, where Return would
        // also press the default button.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- the dialog ------------------------------------------------------------------------------

CVantorMenuPathDlg::CVantorMenuPathDlg(SDK::IApplication *app,
                                       const TextPairs &rows,
                                       const QString &firstHeader,
                                       const QString &secondHeader,
                                       QWidget *parent)
    : QDialog(parent)
    , m_pApp(app)
{
    const float scale = ScaleOf(app);
    m_pModel = new CVantorMenuFunctionsListModel(firstHeader, secondHeader, this);
    auto *delegate = new CVantorMenuFunctionsListDelegate(m_pModel, this);
    m_pTable = new CVantorMenuFunctionsList(this, m_pModel);
    m_pTable->setModel(m_pModel);
    m_pTable->setItemDelegate(delegate);
    m_pTable->verticalHeader()->hide();
    // Rows of 17 pixels at 96 DPI, whatever the style's least height.
    const int rowHeight = int(17 * scale);
    // The hidden header still sets the row height. Its minimum is only ever lowered: at scale 1.5
    // a row is int(25.5) = 25 pixels, so a minimum of 30 becomes 25 while one of 20 stays.
    QHeaderView *lines = m_pTable->verticalHeader();
    lines->setMinimumSectionSize(std::min(lines->minimumSectionSize(), rowHeight));
    lines->setDefaultSectionSize(rowHeight);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_pTable->setShowGrid(false);
    m_pEdit = new CVantorMenuFunctionsEdit(m_pTable);

    m_pModel->SetItems(rows);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pTable);
    // The edit was created without a parent; adding it to the layout makes the dialog its parent
    // and owner.
    layout->addWidget(m_pEdit);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CVantorMenuPathDlg::accept);
    layout->addWidget(buttons);
    // finished is emitted for a cancelled dialog as well as an accepted one, so the layout is
    // saved either way.
    connect(this, &QDialog::finished, this, &CVantorMenuPathDlg::onFinished);

    m_bColumnsRestored = false;
    QSize size;
    if (SDK::ITERegistryManager *settings = Settings(app))
        size = settings->LoadDialogSize(kSettingsName);
    // A default QSize is -1 by -1, so missing settings also land here. At scale 1.5 the fallback
    // is 1200 by 900.
    if (size.height() < 20 || size.width() < 20)
        size = QSize(int(800 * scale), int(600 * scale));
    resize(size);
    setModal(true);
    m_pEdit->setFocus();
}

void CVantorMenuPathDlg::accept()
{
    // Cleared first, so accepting without a selection gives an empty result. Either column may be
    // selected, as only the row counts.
    m_sResult.clear();
    const QModelIndexList selected = m_pTable->selectionModel()
                                         ? m_pTable->selectionModel()->selectedIndexes()
                                         : QModelIndexList();
    const TextPairs &rows = m_pModel->Shown();
    if (!selected.isEmpty() && selected.first().row() >= 0
        && selected.first().row() < int(rows.size()))
        m_sResult = rows[std::size_t(selected.first().row())].second;
    QDialog::accept();
}

void CVantorMenuPathDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Widths are restored on the first resize only; doing it again later would throw away the
    // user's own column changes.
    if (m_bColumnsRestored)
        return;
    m_bColumnsRestored = true;
    RestoreColumns();
}

void CVantorMenuPathDlg::RestoreColumns()
{
    std::vector<int> stored;
    if (SDK::ITERegistryManager *settings = Settings(m_pApp)) {
        for (int index = 0; index < kStoredColumns; ++index) {
            const std::wstring value = settings->GetValue(kSettingsKey, ColumnName(index));
            // Reading stops at the first missing name, so a gap hides the columns stored after it.
            if (value.empty())
                break;
            stored.push_back(QString::fromStdWString(value).toInt());
        }
    }
    // The columns share the table's inner width.
    const int width = m_pTable->width() - 2 * m_pTable->frameWidth();
    QHeaderView *header = m_pTable->horizontalHeader();
    if (stored.empty()) {
        for (int column = 0; column < 2; ++column)
            header->resizeSection(column, width / 2);
        return;
    }
    int sum = 0;
    int last = -1;
    for (std::size_t column = 0; column < stored.size() && int(column) < header->count();
         ++column) {
        header->resizeSection(int(column), stored[column]);
        sum += stored[column];
        last = int(column);
    }
    // The last restored column takes up the spare room: stored widths 300 and 200 in a table of
    // 800 make it 200 + 800 - 500 = 500. A sum above the width is left as it is.
    if (last >= 0 && sum < width)
        header->resizeSection(last, stored[std::size_t(last)] + width - sum);
}

void CVantorMenuPathDlg::onFinished()
{
    m_columns.clear();
    QHeaderView *header = m_pTable->horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        m_columns.push_back(header->sectionSize(column));
    SDK::ITERegistryManager *settings = Settings(m_pApp);
    if (!settings)
        return;
    // Written under the same names RestoreColumns reads, starting at "column0" without gaps.
    for (std::size_t column = 0; column < m_columns.size(); ++column)
        settings->SetValue(
            kSettingsKey, ColumnName(int(column)), std::to_wstring(m_columns[column]));
    settings->SaveDialogSize(kSettingsName, size());
}

} // namespace Vantor
} // namespace TE
