/*
 * A source gathers rows from a project tree or a symbol tree, sorts them and publishes them
 * through a signal; the dialog adds icons and passes them to the list's model. Typing in the edit
 * rebuilds the model's shown rows, which the delegate paints directly and GetSelectedItem indexes
 * by row number, so those rows are the state the parts share. Run keeps the order this needs:
 * controls first, then the connection, then publishing, then showing the dialog. Column widths are
 * applied at the first resize once the controls exist and are stored, with the dialog size, when
 * the dialog finishes.
 */
#include "Portfolio/WorkSpaceCommandCtrl.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace TE {
namespace Portfolio {

namespace {

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(Polyglot::CPolyglot::LoadStr(std::wstring(english)));
}

std::wstring Lowered(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

float ScaleOf(SDK::IApplication *app)
{
    return app ? app->GetScaleFactor() : 1.0f;
}

} // namespace

QWidget *MainWindowOf(SDK::IApplication *app)
{
    SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

// --- model ---

CWorkSpaceSpeedListModel::CWorkSpaceSpeedListModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

int CWorkSpaceSpeedListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int CWorkSpaceSpeedListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CWorkSpaceSpeedListModel::data(const QModelIndex &index, int role) const
{
    // The delegate paints every cell from the shown rows; the text is there for whoever
    // reads the list otherwise (accessibility).
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 || size_t(index.row()) >= m_shown.size())
        return QVariant();
    const Item &row = m_shown[size_t(index.row())];
    return QString::fromStdWString(index.column() == 0 ? row.name : row.path);
}

QVariant CWorkSpaceSpeedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return Tr(L"Symbol");
    if (section == 1)
        return Tr(L"File path");
    return QVariant();
}

void CWorkSpaceSpeedListModel::SetItems(const std::vector<Item> &items)
{
    // The three vectors start out parallel. m_all and m_search stay so, which lets an index found
    // in the lower-case copy pick the original row; m_shown shrinks with the filter. New items
    // also drop any earlier filter.
    beginResetModel();
    m_all = items;
    m_shown = items;
    m_search = items;
    for (Item &row : m_search) {
        row.name = Lowered(row.name);
        row.path = Lowered(row.path);
    }
    endResetModel();
}

void CWorkSpaceSpeedListModel::ApplyFilter(const std::wstring &text)
{
    // The reset makes views discard their selection, so the caller has to select a row again
    // afterwards. Pointers to shown rows do not survive it either.
    beginResetModel();
    m_shown.clear();
    const std::wstring filter = Lowered(text);
    for (size_t i = 0; i < m_search.size(); ++i) {
        if (IsMatch(filter, i))
            m_shown.push_back(m_all[i]);
    }
    endResetModel();
}

bool CWorkSpaceSpeedListModel::IsMatch(const std::wstring &filter, size_t index) const
{
    // Both sides are in lower case, so "ADD" finds "Shop::add". An empty filter is found at
    // position 0 and matches every row. The path takes no part in the match.
    return m_search[index].name.find(filter) != std::wstring::npos;
}

// --- delegate ---

CWorkSpaceSpeedListDelegate::CWorkSpaceSpeedListDelegate(CWorkSpaceSpeedListModel *model)
    : m_pModel(model)
{}

// The pointer leads into the model's shown rows and holds until the next filter or SetItems; null
// stands for an index outside them.
const Item *CWorkSpaceSpeedListDelegate::RowOf(const QModelIndex &index) const
{
    const std::vector<Item> &shown = m_pModel->GetShownItems();
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= shown.size())
        return nullptr;
    return &shown[size_t(index.row())];
}

// Paints the background and, in column 0, the icon and name. The result tells paint whether the
// cell is finished: false means that the row exists and its path is still to be drawn.
bool CWorkSpaceSpeedListDelegate::PaintCommon(QPainter *painter,
                                              const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    drawBackground(painter, option, index);
    if (option.state & QStyle::State_Selected) {
        // The pen set here stays in force for the path text that paint draws after this returns.
        const bool active = (option.state & QStyle::State_Active) || (option.state & QStyle::State_HasFocus);
        painter->setPen(option.palette.color(active ? QPalette::HighlightedText : QPalette::WindowText));
    }
    const Item *row = RowOf(index);
    if (!row || index.column() != 0)
        return !row;
    const QRect cell = option.rect;
    const QRect iconArea(cell.left() + 2, cell.top(), 16, cell.height());
    row->icon.paint(painter, iconArea, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    QRect text = cell;
    // QRect::right() is the last pixel inside the rectangle, hence the 1; the 2 is the gap. For a
    // cell at 0 the icon covers 2 to 17 and the text starts at 20.
    text.setLeft(iconArea.right() + 1 + 2);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdWString(row->name));
    return true;
}

void CWorkSpaceSpeedListDelegate::paint(QPainter *painter,
                                        const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    painter->save();
    if (!PaintCommon(painter, option, index)) {
        if (const Item *row = RowOf(index))
            painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdWString(row->path));
    }
    painter->restore();
}

// --- table ---

CWorkSpaceSpeedList::CWorkSpaceSpeedList(CWorkSpaceSpeedListModel *model, QAbstractItemDelegate *delegate)
    : m_pModel(model)
    , m_pDelegate(delegate)
{
    setModel(model);
    verticalHeader()->setDefaultSectionSize(int(17 * ScaleOf(SDK::GetApplication())));
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setItemDelegate(delegate);
}

CWorkSpaceSpeedList::~CWorkSpaceSpeedList()
{
    // A Qt view owns neither its model nor its delegate, so this class deletes them. They are
    // detached first so that the view is not left with dangling pointers, and the delegate goes
    // before the model it points to.
    setItemDelegate(nullptr);
    setModel(nullptr);
    delete m_pDelegate;
    delete m_pModel;
}

void CWorkSpaceSpeedList::SetItems(std::vector<Item> &items)
{
    m_pModel->SetItems(items);
}

// --- edit ---

CWorkSpaceEdit::CWorkSpaceEdit(CWorkSpaceSpeedList *list, QWidget *parent)
    : QLineEdit(parent)
    , m_pList(list)
{}

void CWorkSpaceEdit::keyPressEvent(QKeyEvent *event)
{
    // Up and Down go to the list, so the selection can move while the keyboard focus stays in the
    // filter.
    if (m_pList && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        QCoreApplication::sendEvent(m_pList, event);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- dialog ---

CWorkSpaceCommandCtrl::CWorkSpaceCommandCtrl(const QString &helpAddress, QWidget *parent, SDK::IApplication *app)
    : CDialogWithOnlineHelp(parent, helpAddress)
    , m_pApp(app)
{
    m_nValid = TE::Base::IBase::Alive;
}

CWorkSpaceCommandCtrl::~CWorkSpaceCommandCtrl()
{
    // Deleting the list here also removes it from the dialog's children, so the base destructor
    // does not delete it again.
    delete m_pList;
    m_nValid = TE::Base::IBase::Dead;
}

QIcon CWorkSpaceCommandCtrl::GetItemIcon(Item)
{
    return QIcon();
}

// The list takes over the model and the delegate and frees both in its destructor. The delegate
// must get the same model as the list, since it looks up rows there by number.
CWorkSpaceSpeedList *CWorkSpaceCommandCtrl::CreateSpeedList()
{
    auto *model = new CWorkSpaceSpeedListModel;
    auto *delegate = new CWorkSpaceSpeedListDelegate(model);
    return new CWorkSpaceSpeedList(model, delegate);
}

void CWorkSpaceCommandCtrl::InitControls()
{
    // The list has to exist before the edit, which keeps a pointer to it for the arrow keys. It is
    // created without a parent; adding it to the layout makes it a child of the dialog.
    m_pList = CreateSpeedList();
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pEdit = new CWorkSpaceEdit(m_pList, this);
    m_pEdit->setObjectName(QStringLiteral("WorkSpaceFilter"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pEdit, &QLineEdit::textChanged, this, &CWorkSpaceCommandCtrl::onEditTextChanged);
    connect(m_pList, &QAbstractItemView::doubleClicked, this, &CWorkSpaceCommandCtrl::onListItemDblClicked);
    connect(this, &QDialog::finished, this, &CWorkSpaceCommandCtrl::onFinished);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_pList);
    layout->addWidget(m_pEdit);
    layout->addWidget(buttons);
    // Lets the next resize event load and apply the column widths, when the list has its real
    // width.
    m_laidOut = false;

    SDK::ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    QSize size = registry ? registry->LoadDialogSize(GetDialogName()) : QSize();
    // Catches a missing registry, whose QSize() is -1 by -1, as well as a stored size too small to
    // use. At a scale of 1.5 the default becomes 1050 by 600.
    if (size.height() < 20 || size.width() < 20) {
        const float scale = ScaleOf(m_pApp);
        size = QSize(int(700 * scale), int(400 * scale));
    }
    resize(size);
    InitTitle();
    InitExtra();
    SelectFirstRow();
    setModal(true);
    m_pEdit->setFocus(Qt::OtherFocusReason);
}

void CWorkSpaceCommandCtrl::Run(CWorkSpaceItemsSource &source)
{
    // The controls must come first, because publishing calls SetItems at once and that needs the
    // list. The scoped connection ends with this method, so the source cannot call a dialog that
    // is gone through the captured pointer.
    InitControls();
    boost::signals2::scoped_connection connection
        = source.sigItemsReady.connect([this](std::vector<Item> &items) { SetItems(items); });
    source.Publish();
    TE::Base::ShowDialog(*this);
}

void CWorkSpaceCommandCtrl::SelectFirstRow()
{
    m_pList->selectRow(0);
}

void CWorkSpaceCommandCtrl::SetItems(std::vector<Item> &items)
{
    // The icons are written into the caller's rows before the model copies them; set afterwards,
    // they would not reach the list.
    for (Item &row : items)
        row.icon = GetItemIcon(row);
    m_pList->SetItems(items);
    SelectFirstRow();
    m_pList->viewport()->update();
}

const Item *CWorkSpaceCommandCtrl::GetSelectedItem() const
{
    if (!m_pList || !m_pList->selectionModel())
        return nullptr;
    // Whole rows are selected, one at a time, so the first index is enough to name the row. When
    // the filter leaves no rows there is no selection and the result is null.
    const QModelIndexList selected = m_pList->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return nullptr;
    const std::vector<Item> &shown = m_pList->GetModel()->GetShownItems();
    const int row = selected.first().row();
    if (row < 0 || size_t(row) >= shown.size())
        return nullptr;
    return &shown[size_t(row)];
}

void CWorkSpaceCommandCtrl::onEditTextChanged()
{
    // Filtering resets the model and loses the selection, so the first row is selected after it.
    // If nothing matches, selectRow(0) has no effect.
    m_pList->GetModel()->ApplyFilter(m_pEdit->text().toStdWString());
    m_pList->viewport()->update();
    SelectFirstRow();
}

void CWorkSpaceCommandCtrl::onListItemDblClicked(const QModelIndex &)
{
    accept();
}

void CWorkSpaceCommandCtrl::onFinished(int)
{
    // Runs for Cancel as well as OK, so the layout is kept either way.
    m_columnWidths.clear();
    QHeaderView *header = m_pList->horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        m_columnWidths.push_back(header->sectionSize(i));
    SaveColumnWidths();
    if (SDK::ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr)
        registry->SaveDialogSize(GetDialogName(), size());
}

void CWorkSpaceCommandCtrl::resizeEvent(QResizeEvent *event)
{
    CDialogWithOnlineHelp::resizeEvent(event);
    // A resize may arrive before InitControls has made the list. After the first one that counts,
    // widths the user has dragged are left alone.
    if (!m_laidOut && m_pList) {
        m_laidOut = true;
        ApplyColumnWidths();
    }
}

std::wstring CWorkSpaceCommandCtrl::SettingsKey()
{
    return L"Dialogs/" + GetDialogName();
}

void CWorkSpaceCommandCtrl::LoadColumnWidths()
{
    m_columnWidths.clear();
    SDK::ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!registry)
        return;
    const std::wstring key = SettingsKey();
    // Reads column0, column1 and so on up to ten, stopping at the first empty value, so a gap
    // hides what follows it.
    for (int i = 0; i < 10; ++i) {
        const std::wstring value = registry->GetValue(key, L"column" + std::to_wstring(i));
        if (value.empty())
            break;
        m_columnWidths.push_back(QString::fromStdWString(value).toInt());
    }
}

void CWorkSpaceCommandCtrl::ApplyColumnWidths()
{
    LoadColumnWidths();
    QHeaderView *header = m_pList->horizontalHeader();
    const int tableWidth = m_pList->width();
    if (m_columnWidths.empty()) {
        header->resizeSection(0, tableWidth / 2);
        header->resizeSection(1, tableWidth / 2);
        return;
    }
    // The number of stored widths need not equal the number of columns; the smaller one keeps both
    // indexes in range.
    const int columns = std::min(int(m_columnWidths.size()), header->count());
    for (int i = 0; i < columns; ++i)
        header->resizeSection(i, m_columnWidths[size_t(i)]);
    const int sum = std::accumulate(m_columnWidths.begin(), m_columnWidths.begin() + columns, 0);
    // The last column takes up the unused width. With a table 700 wide and stored widths 300 and
    // 250, the sum is 550 and the last column becomes 400. A sum beyond the table is left as it
    // is.
    if (columns > 0 && sum < tableWidth)
        header->resizeSection(columns - 1, m_columnWidths[size_t(columns - 1)] + tableWidth - sum);
}

void CWorkSpaceCommandCtrl::SaveColumnWidths()
{
    SDK::ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!registry)
        return;
    const std::wstring key = SettingsKey();
    for (size_t i = 0; i < m_columnWidths.size(); ++i)
        registry->SetValue(key, L"column" + std::to_wstring(i), std::to_wstring(m_columnWidths[i]));
}

// --- source ---

CWorkSpaceItemsSource::CWorkSpaceItemsSource(ProjectTree *tree)
{
    if (tree) {
        ProjectTree::sibling_iterator node = tree->begin();
        while (node) {
            if (node->kind == SProjectNode::File) {
                const QString path = QString::fromStdWString(node->path);
                // Without a slash lastIndexOf gives -1 and the whole path becomes the name;
                // "src/app/Main.php" gives "Main.php".
                m_items.push_back(Item{path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toStdWString(),
                                       node->path,
                                       QIcon(),
                                       nullptr});
            }
            // Pre-order: children, then the next sibling, else the next sibling of the
            // nearest ancestor that has one.
            if (node.begin()) {
                node = node.begin();
                continue;
            }
            // Climbing past the top level leaves node invalid, which also ends the outer loop.
            while (node && !node.next())
                node = node.parent();
            if (node)
                node = node.next();
        }
    }
    Sort();
}

CWorkSpaceItemsSource::CWorkSpaceItemsSource(SyntaxParser::ISymbolTree *tree)
{
    if (tree) {
        for (const SyntaxParser::GRSymbolPtr &symbol : tree->GetTopSymbols())
            Gather(tree, symbol, std::wstring());
    }
    Sort();
}

void CWorkSpaceItemsSource::Gather(SyntaxParser::ISymbolTree *tree,
                                   const SyntaxParser::GRSymbolPtr &symbol,
                                   const std::wstring &prefix)
{
    if (!symbol)
        return;
    // The prefix grows with the depth, so a member "add" of "Shop" is listed as "Shop::add".
    const std::wstring name = prefix.empty() ? symbol->GetName() : prefix + L"::" + symbol->GetName();
    const std::vector<SyntaxParser::SSymbolRange> places = symbol->GetPlaces();
    // A symbol with several places gets a row for each, and the index stored last tells them
    // apart. One without places adds no row, yet its children are still visited.
    for (size_t i = 0; i < places.size(); ++i)
        m_items.push_back(Item{name, places[i].file, QIcon(), symbol, int(i)});
    // Only class-like symbols have members.
    for (const SyntaxParser::GRSymbolPtr &child : tree->GetChildren(symbol))
        Gather(tree, child, name);
}

void CWorkSpaceItemsSource::Sort()
{
    // The names are converted once up front rather than in each comparison. Indexes are sorted
    // instead of rows, so names and rows stay matched while the order is worked out.
    std::vector<QString> names;
    names.reserve(m_items.size());
    for (const Item &row : m_items)
        names.push_back(QString::fromStdWString(row.name));
    std::vector<size_t> order(m_items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Names that differ just in case compare as equal, and std::sort promises no particular order
    // among those.
    std::sort(order.begin(), order.end(), [&names](size_t a, size_t b) {
        return QString::compare(names[a], names[b], Qt::CaseInsensitive) < 0;
    });
    std::vector<Item> sorted;
    sorted.reserve(m_items.size());
    // Each index occurs once in order, so no row is moved from twice.
    for (size_t i : order)
        sorted.push_back(std::move(m_items[i]));
    m_items.swap(sorted);
}

void CWorkSpaceItemsSource::Publish()
{
    // Receivers get a modifiable reference, and the dialog writes icons through it. The copy keeps
    // the source's own rows unchanged for another Publish.
    std::vector<Item> rows = m_items;
    sigItemsReady(rows);
}

} // namespace Portfolio
} // namespace TE
