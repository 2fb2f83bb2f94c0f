/*
 * Lets the user look up help topics by typing, filtering and opening rows. The panel owns the
 * handlers and the entries; the list and its model hold references to those same entries. Handlers
 * are only queued at first, and their rows are built and sorted when something reads the list
 * through Ensure, so code here calls that before using the row count. Typing in the field moves
 * the list's selection, and opening a row writes its name back into the field before its link is
 * opened.
 */
#include "Guidepost/DynHelpSearchCtrl.h"

#include "Guidepost/HelpLink.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IStatusBarHandler.h"
#include "Polyglot/Polyglot.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace TE {
namespace DynHelp {

namespace {

QString Translated(const wchar_t *english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(english));
}

bool IsEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Null when the application, its main frame or the handler is absent; callers must check.
TE::SDK::IStatusBarHandler *StatusBar()
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    TE::SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetStatusBarHandler() : nullptr;
}

} // namespace

// --- model ---------------------------------------------------------------------------------

CSymbolsListCtrlModel::CSymbolsListCtrlModel(const HelpListEntries &entries,
                                             QListView *list,
                                             std::function<void()> ensure)
    : m_entries(entries)
    , m_pList(list)
    , m_ensure(std::move(ensure))
{}

int CSymbolsListCtrlModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has rows, so a valid parent reports none.
    if (parent.isValid())
        return 0;
    Ensure();
    return int(m_entries.size());
}

QVariant CSymbolsListCtrlModel::data(const QModelIndex &index, int role) const
{
    // Runs before the range check, because building queued rows changes the size that the row is
    // checked against.
    Ensure();
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromStdWString(m_entries[size_t(index.row())]->name);
    // One and a half font heights leave space between rows: a height of 16 gives 24. The width of
    // 0 puts no demand on the view.
    if (role == Qt::SizeHintRole)
        return QSize(0, int(m_pList->fontMetrics().height() * 1.5));
    return {};
}

// Makes attached views forget their indexes and read the rows again. The panel calls it after it
// has changed its entries or its queue.
void CSymbolsListCtrlModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// --- Look-for field ------------------------------------------------------------------------

CSymbolComboCtrl::CSymbolComboCtrl()
{
    setEditable(true);
    // Enter must not add the typed text to the drop-down; names get there only through OpenEntry.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::editTextChanged, this, &CSymbolComboCtrl::OnEditTextChanged);
    connect(this,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CSymbolComboCtrl::OnIndexChanged);
}

void CSymbolComboCtrl::OnEditTextChanged(const QString &text)
{
    // Null until the panel calls SetList, since the field is created before the list.
    if (m_pList)
        m_pList->Locate(text);
}

void CSymbolComboCtrl::OnIndexChanged(int)
{
    if (m_pList)
        m_pList->Locate(currentText());
}

void CSymbolComboCtrl::keyReleaseEvent(QKeyEvent *event)
{
    if (IsEnter(event) && m_pList) {
        // The selection may have moved since the last edit, so the text is located again before
        // the selected row is opened.
        m_pList->Locate(currentText());
        m_pList->OpenSelected();
    }
    QComboBox::keyReleaseEvent(event);
}

// --- list ----------------------------------------------------------------------------------

CSymbolsListCtrl::CSymbolsListCtrl(CSymbolComboCtrl *field,
                                   const HelpListEntries &entries,
                                   std::function<void()> ensure)
    : m_pField(field)
    , m_entries(entries)
    , m_pModel(std::make_unique<CSymbolsListCtrlModel>(entries, this, std::move(ensure)))
{
    // The view does not take ownership of the model; m_pModel keeps it.
    setModel(m_pModel.get());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row has the height of the first: no row is measured.
    setUniformItemSizes(true);
    // Without tracking, move events come only while a button is held, and the link under the
    // pointer would not show in the status bar.
    setMouseTracking(true);
}

// The status bar owns its layers and may be gone by now.
CSymbolsListCtrl::~CSymbolsListCtrl()
{
    // Members are destroyed before the QListView base, so the view lets go of the model while it
    // still exists.
    setModel(nullptr);
}

// Selects the first row, in list order, whose name starts with the text or has it right after a
// "." or "::", ignoring case. For example "size" finds "Text::Size" through "::size" but not
// "Resize". Empty text or no match leaves the selection as it was.
void CSymbolsListCtrl::Locate(const QString &text)
{
    if (text.isEmpty())
        return;
    m_pModel->Ensure();
    const QString t = text.toLower();
    const QString dotted = QLatin1Char('.') + t;
    const QString scoped = QStringLiteral("::") + t;
    for (size_t row = 0; row < m_entries.size(); ++row) {
        const QString n = QString::fromStdWString(m_entries[row]->name).toLower();
        if (n.startsWith(t) || n.contains(dotted) || n.contains(scoped)) {
            const QModelIndex index = m_pModel->index(int(row), 0);
            setCurrentIndex(index);
            selectionModel()->select(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(index, QAbstractItemView::EnsureVisible);
            return;
        }
    }
}

// Only the first key of an entry is used, even when several index keys share its name. An entry
// with no handler or keys, or a handler that throws, gives an empty link.
QString CSymbolsListCtrl::LinkOf(const SHelpListEntry &entry) const
{
    if (!entry.handler || entry.keys.empty())
        return {};
    try {
        return QString::fromStdWString(entry.handler->GetHelpLink(entry.keys.front(), entry.name));
    } catch (...) {
        return {};
    }
}

void CSymbolsListCtrl::OpenEntry(int row)
{
    m_pModel->Ensure();
    if (row < 0 || row >= int(m_entries.size()))
        return;
    // The entry may leave the list while its name is entered below.
    const HelpListEntryPtr entry = m_entries[size_t(row)];
    // Link and name are taken before the field is touched: setEditText emits editTextChanged,
    // which runs Locate on this list.
    const QString link = LinkOf(*entry);
    const QString name = QString::fromStdWString(entry->name);
    if (m_pField) {
        // Each opened name is kept once in the drop-down; the match respects case, so names
        // differing only in case are separate items.
        if (m_pField->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            m_pField->addItem(name);
        m_pField->setEditText(name);
    }
    OpenHelpUrl(link);
}

void CSymbolsListCtrl::OpenSelected()
{
    const QModelIndexList selected
        = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (!selected.isEmpty())
        OpenEntry(selected.front().row());
}

void CSymbolsListCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    // An index is invalid when the click falls on empty space below the rows, and then nothing
    // opens.
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        OpenEntry(index.row());
}

void CSymbolsListCtrl::keyReleaseEvent(QKeyEvent *event)
{
    if (IsEnter(event))
        OpenSelected();
    else
        QListView::keyReleaseEvent(event);
}

void CSymbolsListCtrl::mouseMoveEvent(QMouseEvent *event)
{
    // The layer of the previous position goes first, so this list holds one layer at most, and
    // none when the pointer is over no row or over a row without a link.
    ReleaseLayer();
    m_pModel->Ensure();
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return;
    const QString link = LinkOf(*m_entries[size_t(index.row())]);
    TE::SDK::IStatusBarHandler *status = StatusBar();
    if (!link.isEmpty() && status)
        m_pLayer = status->PushLayer(0, link.toStdWString());
}

void CSymbolsListCtrl::leaveEvent(QEvent *event)
{
    ReleaseLayer();
    QListView::leaveEvent(event);
}

void CSymbolsListCtrl::ReleaseLayer()
{
    if (m_pLayer) {
        TE::SDK::IStatusBarLayer *layer = m_pLayer;
        // Cleared before the release, so a nested or later call finds nothing to release twice.
        m_pLayer = nullptr;
        layer->Release();
    }
}

// --- panel ---------------------------------------------------------------------------------

CDynHelpSearchCtrl::CDynHelpSearchCtrl()
    : m_pLookFor(new CSymbolComboCtrl)
    , m_pFilter(new QComboBox)
{
    // Field and list refer to each other: the list gets the field here, and the field gets the
    // list from SetList on the next line. The lambda lets the model have queued rows built without
    // knowing the panel.
    m_pList = new CSymbolsListCtrl(m_pLookFor, m_entries, [this] { EnsureEntries(); });
    m_pLookFor->SetList(m_pList);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Translated(L"Look for") + QLatin1Char(':')));
    layout->addWidget(m_pLookFor);
    layout->addWidget(new QLabel(Translated(L"Filter by") + QLatin1Char(':')));
    m_pFilter->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_pFilter->setMaxVisibleItems(100);
    // Added before the connection below, because the first item changes the current index from -1
    // to 0 and would run Filter.
    m_pFilter->addItem(QLatin1String(NoFilter));
    connect(m_pFilter,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CDynHelpSearchCtrl::Filter);
    layout->addWidget(m_pFilter);
    layout->addWidget(m_pList, 100);
    setWindowTitle(Translated(L"Help Index"));
}

CDynHelpSearchCtrl::~CDynHelpSearchCtrl()
{
    // The list's model reads the entries: it goes before them.
    delete m_pList;
}

// Drops the first three characters of the suffix and keeps the text up to the next blank: " -
// Alpha Docs" becomes "Alpha Docs", then "Alpha". A suffix of three characters or fewer gives an
// empty title.
QString CDynHelpSearchCtrl::GetFilterTitle(IGuidepostHandler &handler)
{
    const QString title = QString::fromStdWString(handler.GetTitleSuffix()).mid(3);
    const int blank = title.indexOf(QLatin1Char(' '));
    return blank < 0 ? title : title.left(blank);
}

void CDynHelpSearchCtrl::AddHandlerIndex(const GuidepostHandlerPtr &handler)
{
    AddHandlerIndexes({handler});
}

// Takes a whole batch so that the filter is sorted and the model reset once, not once per handler.
// Null handlers are skipped, and a batch with nothing else changes nothing.
void CDynHelpSearchCtrl::AddHandlerIndexes(const std::vector<GuidepostHandlerPtr> &handlers)
{
    std::vector<GuidepostHandlerPtr> added;
    for (const GuidepostHandlerPtr &handler : handlers) {
        if (handler)
            added.push_back(handler);
    }
    if (added.empty())
        return;
    {
        // The filter in force stays; the list gets the new rows below.
        const QSignalBlocker blocker(m_pFilter);
        for (const GuidepostHandlerPtr &handler : added) {
            m_handlers.push_back(handler);
            m_pFilter->addItem(GetFilterTitle(*handler));
        }
        m_pFilter->model()->sort(0);
    }
    // Their rows are made when the list is first read.
    m_pending.insert(m_pending.end(), added.begin(), added.end());
    m_pList->GetModel()->Reset();
}

void CDynHelpSearchCtrl::RemoveHandlerIndex(const GuidepostHandlerPtr &handler)
{
    const auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
    if (it == m_handlers.end())
        return;
    const int item
        = m_pFilter->findText(GetFilterTitle(*handler), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Erased before its filter item goes: removing the current item runs Filter at once, and that
    // reads m_handlers.
    m_handlers.erase(it);
    // Removing the selected filter changes the filter, which rebuilds the list.
    if (item > 0)
        m_pFilter->removeItem(item);
}

// Rebuilds from nothing: rows and queue are both emptied, then the handlers that pass the filter
// are queued again. No handler is asked for its index until the list is next read.
void CDynHelpSearchCtrl::Filter()
{
    m_entries.clear();
    m_pending.clear();
    const QString current = m_pFilter->currentText();
    if (current == QLatin1String(NoFilter)) {
        m_pending = m_handlers;
    } else {
        for (const GuidepostHandlerPtr &handler : m_handlers) {
            if (GetFilterTitle(*handler) == current) {
                m_pending.push_back(handler);
                break;
            }
        }
    }
    m_pList->GetModel()->Reset();
}

void CDynHelpSearchCtrl::EnsureEntries() const
{
    if (m_pending.empty())
        return;
    // One sort for all: a stable sort keeps equal names in the order the handlers came.
    const std::vector<GuidepostHandlerPtr> pending = std::move(m_pending);
    m_pending.clear();
    for (const GuidepostHandlerPtr &handler : pending)
        AddHandlerEntries(handler);
    SortEntries();
}

// Merges index entries with the same display text into one row that collects their keys. With the
// suffix " - X", the pairs (k1, "Foo") and (k2, "Foo") become a single "Foo - X" with keys k1, k2,
// and k1 is the one LinkOf opens.
void CDynHelpSearchCtrl::AddHandlerEntries(const GuidepostHandlerPtr &handler) const
{
    const std::wstring suffix = handler->GetTitleSuffix();
    std::map<std::wstring, HelpListEntryPtr> groups;
    for (const auto &indexEntry : handler->GetIndex()) {
        HelpListEntryPtr &group = groups[indexEntry.second.display + suffix];
        // A new map slot holds a null pointer, which marks the first key of this name.
        if (!group) {
            group = std::make_shared<SHelpListEntry>();
            group->name = indexEntry.second.display + suffix;
            group->handler = handler;
        }
        group->keys.push_back(indexEntry.first);
    }
    m_entries.reserve(m_entries.size() + groups.size());
    for (auto &group : groups)
        m_entries.push_back(std::move(group.second));
}

namespace {

// The place of a character in UTF-16 order: characters beyond U+FFFF are surrogate pairs,
// which come before U+E000..U+FFFF.
unsigned Utf16Weight(wchar_t c)
{
    const auto code = unsigned(c);
    // Weights beyond U+FFFF run from 0xD800 to 0x10D7FF. Moving U+E000 and up by 0x100000 starts
    // them at 0x10E000, just past that range, while lower codes keep their value. Where wchar_t
    // has 16 bits the first branch is not taken and surrogates still sort below U+E000.
    if (code >= 0x10000)
        return 0xD800 + (code - 0x10000);
    if (code >= 0xE000)
        return code + 0x100000;
    return code;
}

bool Utf16Less(const std::wstring &a, const std::wstring &b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // The first differing character decides; when one name is the beginning of the other, the
        // shorter comes first, so "ab" precedes "abc".
        if (a[i] != b[i])
            return Utf16Weight(a[i]) < Utf16Weight(b[i]);
    }
    return a.size() < b.size();
}

} // namespace

// Order is by character code, not by language rules: "Z" (0x5A) comes before "a" (0x61). Names are
// unique within one handler's rows, so ties arise only between handlers or between separate
// builds.
void CDynHelpSearchCtrl::SortEntries() const
{
    std::stable_sort(m_entries.begin(),
                     m_entries.end(),
                     [](const HelpListEntryPtr &a, const HelpListEntryPtr &b) {
                         return Utf16Less(a->name, b->name);
                     });
}

} // namespace DynHelp
} // namespace TE
