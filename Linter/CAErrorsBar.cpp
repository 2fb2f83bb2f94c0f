/*
 * Shows the linter's errors as rows of a flat tree and takes the user to the place of a chosen
 * one. The rows follow the errors manager's signals: added errors become items, removed ones are
 * deleted, and the list is sorted again after an addition. Results from worker threads arrive as
 * posted events, which event() hands to the manager; the manager then signals back into this
 * widget, so the store and the rows change together. Document errors and special errors share the
 * list and are told apart by the handler pointer kept in the row, null for document errors.
 */
#include "Linter/CAErrorsBar.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IViewEdit.h"
#include "Linter/CAComponent.h"
#include "Linter/CAErrorsEvent.h"
#include "Linter/CAErrorsManager.h"
#include "Polyglot/Polyglot.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <tuple>

namespace TE {
namespace Linter {

namespace {

// Upper bound of the read loop. Stored values past the widget's own three columns are read but not
// applied.
constexpr int kMaxStoredColumns = 10;

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(Polyglot::CPolyglot::LoadStr(std::wstring(english)));
}

// Saving and loading both build the value name here, so column 0 is "column0" in both directions.
std::wstring ColumnValueName(int column)
{
    return L"column" + std::to_wstring(column);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Rows

CCAErrorsBarItem::CCAErrorsBarItem(CCAErrorsBar *bar,
                                   const std::shared_ptr<const std::wstring> &file,
                                   ISpecErrorsHandler *key,
                                   const SCAError &error,
                                   const std::wstring &text)
    : nType(error.nType)
    , nCode(error.nCode)
    , m_pFile(file)
    , nStartCol(error.nStartCol)
    , nStartLine(error.nStartLine)
    , nEndCol(error.nEndCol)
    , nEndLine(error.nEndLine)
    , m_pBar(bar)
    , m_key(key)
{
    setText(0, nType == 1 ? Tr(L"Error") : Tr(L"Warning"));
    // Lines are stored from zero and shown from one: nStartLine 11 in a.php reads "a.php - 12".
    setText(1,
            QString::fromStdWString(*file) + QStringLiteral(" - ")
                + QString::number(nStartLine + 1));
    setText(2, QString::fromStdWString(text));
}

CCAErrorsBarItem::~CCAErrorsBarItem() = default;

bool CCAErrorsBarItem::operator<(const QTreeWidgetItem &other) const
{
    const auto *row = dynamic_cast<const CCAErrorsBarItem *>(&other);
    if (!row)
        return QTreeWidgetItem::operator<(other);
    // Paths compare case-sensitively: A.php and a.php are two files here.
    const auto byPlace = [](const CCAErrorsBarItem &item) {
        return std::tie(item.File(), item.nStartLine, item.nStartCol);
    };
    // Half the mode is the column: modes 0 and 1 sort by type, 2 and 3 by place, 4 and 5 by error
    // code. A row without a bar sorts by type.
    switch (m_pBar ? m_pBar->GetSortMode() / 2 : 0) {
    case 0:
        return std::tie(nType, File(), nStartLine, nStartCol)
               < std::tie(row->nType, row->File(), row->nStartLine, row->nStartCol);
    case 1:
        return byPlace(*this) < byPlace(*row);
    default:
        return nCode < row->nCode;
    }
}

// ---------------------------------------------------------------------------------------
// The bar

CCAErrorsBar::CCAErrorsBar(SDK::IApplication *app,
                           CCAComponent *component,
                           CCAErrorsManager *errors)
    : m_pErrors(errors)
    , m_pApp(app)
    , m_pComponent(component)
{
    // These handlers run while the manager holds its mutex. They touch the rows and call
    // GetErrorText, which takes no lock; a call to a locking method such as GetErrors from here
    // would deadlock.
    if (m_pErrors) {
        m_connections.emplace_back(m_pErrors->sigErrorsAdded.connect(
            [this](const std::wstring &file, const CAErrors &list) {
                AddItems(file, nullptr, list);
            }));
        m_connections.emplace_back(m_pErrors->sigErrorsRemoved.connect(
            [this](const std::wstring &file) { RemoveItems(file, nullptr); }));
        // The manager keeps the special errors: only rows of document errors go.
        m_connections.emplace_back(
            m_pErrors->sigAllErrorsRemoved.connect([this]() { RemoveDocumentItems(); }));
        m_connections.emplace_back(m_pErrors->sigSpecErrorsAdded.connect(
            [this](const std::wstring &file, ISpecErrorsHandler *handler, const CAErrors &list) {
                AddItems(file, handler, list);
            }));
        m_connections.emplace_back(m_pErrors->sigSpecErrorsRemoved.connect(
            [this](const std::wstring &file, ISpecErrorsHandler *handler) {
                RemoveItems(file, handler);
            }));
    }
    if (m_pApp)
        m_connections.emplace_back(m_pApp->sigAppClosing.connect([this]() { SaveColumnWidths(); }));

    setObjectName(QStringLiteral("CAErrorsBar"));
    setColumnCount(3);
    setHeaderLabels({Tr(L"Type") + QStringLiteral("     "),
                     Tr(L"File") + QStringLiteral("     "),
                     Tr(L"Description") + QStringLiteral("      ")});
    setRootIsDecorated(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    const float scale = m_pApp ? m_pApp->GetScaleFactor() : 1.0f;
    // The minimum has to be set before the widths are applied, since the default layout reads it
    // back. At a scale of 1.5 it is int(112.5), that is 112 pixels.
    header()->setMinimumSectionSize(int(75 * scale));
    connect(header(), &QHeaderView::sectionClicked, this, &CCAErrorsBar::OnHeaderItemClicked);
    LoadColumnWidths();
    ApplyColumnWidths();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

CCAErrorsBar::~CCAErrorsBar()
{
    // Disconnects first, so that no signal reaches the widget while it is being taken apart.
    m_connections.clear();
}

// Adds the rows of one file and restores the selection that RemoveItems remembered for it. The
// memory serves a single call: it is cleared here whether it was used or not, and an empty list
// just clears it.
void CCAErrorsBar::AddItems(const std::wstring &file,
                            ISpecErrorsHandler *key,
                            const CAErrors &errors)
{
    if (errors.empty()) {
        m_sSelFile.clear();
        m_nSelRow = -1;
        return;
    }
    // One copy of the path for all the rows.
    const auto shared = std::make_shared<const std::wstring>(file);
    QList<QTreeWidgetItem *> rows;
    for (const SCAError &error : errors)
        rows.append(
            new CCAErrorsBarItem(this, shared, key, error, CCAErrorsManager::GetErrorText(error)));
    addTopLevelItems(rows);
    // Sorting comes before the selection is restored, because the remembered number is a position
    // in the sorted list.
    SortItems();
    if (m_sSelFile == file && m_nSelRow >= 0 && m_nSelRow < topLevelItemCount()) {
        QTreeWidgetItem *row = topLevelItem(m_nSelRow);
        setCurrentItem(row);
        scrollToItem(row, QAbstractItemView::EnsureVisible);
    }
    m_sSelFile.clear();
    m_nSelRow = -1;
}

void CCAErrorsBar::RemoveItems(const std::wstring &file, ISpecErrorsHandler *key)
{
    // The position is taken before rows are deleted, as deletion shifts it. The selected row may
    // belong to another file: with row 4 selected, row 4 is chosen again once this file's errors
    // return.
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (!selected.isEmpty()) {
        m_sSelFile = file;
        m_nSelRow = indexOfTopLevelItem(selected.first());
    }
    for (int i = 0; i < topLevelItemCount();) {
        auto *row = static_cast<CCAErrorsBarItem *>(topLevelItem(i));
        // Deleting an item takes it out of the tree, so the next row moves to index i; i advances
        // when a row stays.
        if (row->m_key == key && row->File() == file)
            delete row;
        else
            ++i;
    }
}

void CCAErrorsBar::RemoveDocumentItems()
{
    for (int i = 0; i < topLevelItemCount();) {
        auto *row = static_cast<CCAErrorsBarItem *>(topLevelItem(i));
        if (!row->m_key)
            delete row;
        else
            ++i;
    }
}

// The first click on a column sorts it ascending and the next one turns the order round: column 1
// gives mode 2, then 3, then 2 again. In the initial mode 0 a click on column 0 gives 1,
// descending.
void CCAErrorsBar::OnHeaderItemClicked(int column)
{
    if (column < 0 || column > 2)
        return;
    m_nSortMode = m_nSortMode == 2 * column ? 2 * column + 1 : 2 * column;
    SortItems();
}

void CCAErrorsBar::SortItems()
{
    sortItems(m_nSortMode / 2, m_nSortMode % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool CCAErrorsBar::event(QEvent *e)
{
    if (e->type() != CCAErrorsEvent::kType)
        return QTreeWidget::event(e);
    // The cast relies on the type number alone, so no other event class may be sent here with
    // kType.
    auto *result = static_cast<CCAErrorsEvent *>(e);
    switch (result->m_nAction) {
    case CCAErrorsEvent::AddErrors:
        if (m_pErrors)
            m_pErrors->AddErrors(result->m_sFile, result->m_errors);
        break;
    case CCAErrorsEvent::RemoveErrors:
        if (m_pErrors)
            m_pErrors->RemoveErrors(result->m_sFile);
        break;
    case CCAErrorsEvent::ShowBar:
        // The page opens when there is something to list; a check that leaves the bar empty does
        // not bring it up.
        if (m_pComponent && topLevelItemCount() > 0)
            m_pComponent->ShowErrorPage(0);
        break;
    default:
        break;
    }
    return true;
}

void CCAErrorsBar::LoadColumnWidths()
{
    m_widths.clear();
    SDK::ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!registry || !registry->IsKeyExist(kWidthsKey))
        return;
    // Widths are stored by position, so reading stops at the first missing value: with "column0"
    // and "column2" but no "column1", one width is loaded.
    for (int column = 0; column < kMaxStoredColumns; ++column) {
        const std::wstring value = registry->GetValue(kWidthsKey, ColumnValueName(column));
        if (value.empty())
            break;
        // A damaged value reads 0, as a width the header then widens to its minimum.
        m_widths.push_back(QString::fromStdWString(value).toInt(nullptr, 10));
    }
}

void CCAErrorsBar::ApplyColumnWidths()
{
    // Without stored widths the first column gets the minimum and the second half of the rest: a
    // width of 675 and a minimum of 75 give 75 and 300. The third keeps its size.
    if (m_widths.empty()) {
        const int minimum = header()->minimumSectionSize();
        header()->resizeSection(0, minimum);
        header()->resizeSection(1, (width() - minimum) / 2);
        return;
    }
    for (int column = 0; column < int(m_widths.size()); ++column) {
        if (column < columnCount())
            header()->resizeSection(column, m_widths[column]);
    }
}

void CCAErrorsBar::SaveColumnWidths()
{
    SDK::ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!registry)
        return;
    for (int column = 0; column < columnCount(); ++column)
        registry->SetValue(
            kWidthsKey, ColumnValueName(column), std::to_wstring(header()->sectionSize(column)));
}

void CCAErrorsBar::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeWidget::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    // The cast holds because AddItems fills the tree with CCAErrorsBarItem rows.
    GoToError(*static_cast<CCAErrorsBarItem *>(selected.first()));
}

void CCAErrorsBar::GoToError(const CCAErrorsBarItem &item)
{
    if (!m_pApp)
        return;
    try {
        SDK::IDocManager *documents = m_pApp->GetDocManager();
        if (!documents)
            return;
        SDK::IDocument *document = documents->OpenFile(item.File(), nullptr);
        if (!document)
            return;
        auto *view = dynamic_cast<SDK::IStandartView *>(document->GetActiveView());
        if (!view)
            return;
        Editor::IViewEdit *edit = view->GetViewEdit();
        if (!edit)
            return;
        Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        // The text may have changed since the check, so a line that no longer exists moves
        // nothing. The column is less strict: ClampPos brings it into the text below.
        if (!buffer || item.nStartLine < 0 || item.nStartLine >= buffer->GetLinesCount())
            return;
        const Base::CTextPoint at
            = buffer->ClampPos(Base::CTextPoint(item.nStartCol, item.nStartLine));
        view->ActivateFrame();
        // The same point as both ends places the caret without selecting text; the scroll after it
        // then follows the new caret position.
        edit->GetPositioning()->GetCaret()->SetDocSelection(at, at);
        edit->GetPositioning()->GetScroller()->EnsureVisible(Editor::IScroller::ModeCaret);
        if (QWidget *widget = edit->GetEditWidget())
            widget->setFocus();
    } catch (const Base::CException &) {
        // A file that cannot be opened or shown leaves everything as it was.
    }
}

} // namespace Linter
} // namespace TE
