/*
 * Mirrors the model's node tree as Qt items and turns user input into calls on the model and the
 * document manager. Changes travel in a circle: an edit or command asks the model, the model
 * raises a signal, and the signal's handler alters the items. m_items links node addresses to
 * items, so it must change together with the tree. m_quiet marks item changes made by the code
 * itself, and m_creating links a create command to the signal that answers it. Init supplies the
 * application, and the context menus must exist before a project opens for its menus to be filled.
 */
#include "Portfolio/ProjectBrowserCtrl.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/ITemplateManager.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"
#include "Portfolio/Portfolio.h"
#include "Portfolio/ProjectCommands.h"
#include "Portfolio/ProjectTransferCmds.h"
#include "Portfolio/ProjectDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>

namespace TE {
namespace Portfolio {

using Node = ProjectTree::sibling_iterator;

namespace {

QString Q(const std::wstring &s)
{
    return QString::fromStdWString(s);
}

// Every step of the chain may be null, so a caller gets a null parent widget rather than a crash
// before the main frame exists.
QWidget *MainWindowOf(SDK::IApplication *app)
{
    SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

// Counts the browser's own item changes while it lives.
class CQuiet
{
public:
    // A counter rather than a bool lets guards nest: DeleteItem calling itself takes m_quiet 0, 1,
    // 2, 1, 0, and only the outermost guard ends the quiet. The same guard also serves
    // m_deferSort.
    explicit CQuiet(int &counter)
        : m_counter(counter)
    {
        ++m_counter;
    }
    ~CQuiet() { --m_counter; }
    // A copy would lower the counter a second time for a single raise.
    CQuiet(const CQuiet &) = delete;
    CQuiet &operator=(const CQuiet &) = delete;

private:
    int &m_counter;
};

} // namespace

// The item starts without a parent and is attached later with addChild. The path is converted once
// here, so sorting compares ready QStrings.
CProjectBrowserTreeItem::CProjectBrowserTreeItem(Node node)
    : QTreeWidgetItem(0)
    , m_node(node)
    , m_path(Q(node->path))
{}

CProjectBrowserTreeItem::~CProjectBrowserTreeItem() = default;

// Used by sortChildren. It reads the kind through the node, so the node must still exist whenever
// its item can be sorted.
bool CProjectBrowserTreeItem::operator<(const QTreeWidgetItem &other) const
{
    const auto *that = dynamic_cast<const CProjectBrowserTreeItem *>(&other);
    // An item of another class has no node, so Qt's own comparison decides.
    if (!that)
        return QTreeWidgetItem::operator<(other);
    const int mine = m_node->kind;
    const int theirs = that->m_node->kind;
    if (mine == SProjectNode::ProjectFile)
        return true;
    if (mine == SProjectNode::Folder && theirs == SProjectNode::File)
        return true;
    // Reached with a file against a folder this yields false, which keeps files last. Within one
    // kind case is ignored: "/p/a.txt" comes before "/p/B.txt", while a folder "/p/Zed" comes
    // before both.
    return mine == theirs && QString::compare(m_path, that->m_path, Qt::CaseInsensitive) < 0;
}

// The model is not owned and is used without a null check, so it must be valid here. The lambdas
// capture this; the scoped connections stored in m_connections end them with the browser.
CProjectBrowserCtrl::CProjectBrowserCtrl(CPortfolio *model)
    : m_pModel(model)
{
    setObjectName(QStringLiteral("ProjectBrowser"));
    setHeaderHidden(true);
    // With stretching off, the single column grows to its widest text, so deep or long names can
    // be scrolled to instead of being cut off.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setAutoScroll(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several items can be selected at once, which is what SelectionMenu and the loops over
    // selectedItems() rely on.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QTreeWidget::itemChanged, this, &CProjectBrowserCtrl::OnItemEndEdit);
    connect(this, &QTreeWidget::itemExpanded, this, &CProjectBrowserCtrl::OnItemExpanded);
    m_connections.emplace_back(m_pModel->sigProjectOpened.connect([this](IPortfolio *) { OnProjectOpened(); }));
    m_connections.emplace_back(m_pModel->sigProjectClosed.connect([this](IPortfolio *) { OnProjectClosed(); }));
    m_connections.emplace_back(m_pModel->sigItemAdded.connect([this](Node node) { OnProjectItemAdded(node); }));
    m_connections.emplace_back(m_pModel->sigFolderAdded.connect([this](Node node) { OnProjectFolderAdded(node); }));
    m_connections.emplace_back(m_pModel->sigItemRemoved.connect([this](Node node) { OnProjectItemRemoved(node); }));
    m_connections.emplace_back(m_pModel->sigItemChanged.connect([this](Node node) { OnProjectItemChanged(node); }));
    m_connections.emplace_back(m_pModel->sigTreeAboutToReload.connect([this] { OnBeforeProjectReload(); }));
    m_connections.emplace_back(m_pModel->sigTreeReloaded.connect([this] { OnAfterProjectReload(); }));
}

// Connections go first so that no signal can reach a half-destroyed browser. The items are cleared
// here, while the members the handlers use still exist, and not left to the base class destructor.
CProjectBrowserCtrl::~CProjectBrowserCtrl()
{
    m_frameConnection.disconnect();
    m_connections.clear();
    CQuiet quiet(m_quiet);
    clear();
}

void CProjectBrowserCtrl::Init(SDK::IApplication *app)
{
    m_pApp = app;
    if (SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr) {
        // Assigning to a scoped connection drops the one it held, so a second Init does not make
        // the handler run twice.
        m_frameConnection = frame->sigActiveChildFrameChanged.connect(
            [this](SDK::IChildFrame *child) { OnFrameActivated(child); });
    }
}

QString CProjectBrowserCtrl::ItemText(const SProjectNode &node, bool cutExtension)
{
    // Paths are native: a backslash belongs to the name.
    const QString path = Q(node.path);
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text. "/a/b/main.cpp" gives
    // "main.cpp".
    QString text = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (cutExtension) {
        const int dot = text.lastIndexOf(QLatin1Char('.'));
        // Only the last extension is cut: "x.tar.gz" becomes "x.tar". A dot at position 0 is kept,
        // or a name such as ".demo" would end up empty.
        if (dot > 0)
            text.truncate(dot);
    }
    return text;
}

// Accepts null and foreign items such as the invisible root: the cast then fails and an empty node
// comes back, which callers test before use.
Node CProjectBrowserCtrl::NodeOf(QTreeWidgetItem *item)
{
    auto *own = dynamic_cast<CProjectBrowserTreeItem *>(item);
    return own ? own->GetNode() : Node();
}

CProjectBrowserTreeItem *CProjectBrowserCtrl::ItemOf(Node node) const
{
    if (!node)
        return nullptr;
    // The key is the address of the node's data, so an entry is good only as long as that node
    // lives.
    const auto found = m_items.find(&*node);
    return found == m_items.end() ? nullptr : found->second;
}

CProjectBrowserTreeItem *CProjectBrowserCtrl::MakeItem(Node node, bool cutExtension)
{
    auto *item = new CProjectBrowserTreeItem(node);
    item->setText(0, ItemText(*node, cutExtension));
    item->setIcon(0, node->icon);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

// Adds one item and registers it in m_items. Only the project file gets its children at once; a
// folder waits for OnItemExpanded, which keeps opening a large project cheap.
void CProjectBrowserCtrl::BuildItem(Node node, QTreeWidgetItem *parent)
{
    CProjectBrowserTreeItem *item;
    {
        CQuiet quiet(m_quiet);
        item = MakeItem(node, node->kind == SProjectNode::ProjectFile);
        parent->addChild(item);
        m_items[&*node] = item;
        // A folder has no child items yet, so Qt would show no arrow and the user could not open
        // it. The policy forces the arrow.
        if (node->kind == SProjectNode::Folder)
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (parent == invisibleRootItem())
        BuildChildren(node, item);
    // BuildChildren raises m_deferSort while it adds a batch, so the parent is not sorted again
    // after each child.
    if (!m_deferSort)
        parent->sortChildren(0, Qt::AscendingOrder);
    // Expanding fires OnItemExpanded, which builds the folder's children. So open folders are
    // restored level by level, from the node's flag or from the paths saved before a reload.
    if (node->kind == SProjectNode::Folder && (node->flag || m_expandedPaths.count(node->path)))
        item->setExpanded(true);
}

void CProjectBrowserCtrl::BuildChildren(Node node, QTreeWidgetItem *item)
{
    {
        // The guard must end before the sort below. A child folder that expands meanwhile runs
        // this method again, raising the counter to 2, and sorts its own children itself.
        CQuiet defer(m_deferSort);
        for (Node child = node.begin(); child; ++child) {
            // Nodes that already have an item are skipped, so a repeated call adds no duplicates.
            if (!ItemOf(child))
                BuildItem(child, item);
        }
    }
    item->sortChildren(0, Qt::AscendingOrder);
}

// Expects an empty tree and an empty m_items, so Clear comes first. A model without nodes leaves
// the browser blank.
void CProjectBrowserCtrl::Rebuild()
{
    m_pContextItem = nullptr;
    m_pClickedItem = nullptr;
    const Node top = m_pModel->GetProjectTree()->begin();
    if (!top)
        return;
    BuildItem(top, invisibleRootItem());
    if (QTreeWidgetItem *first = topLevelItem(0))
        first->setExpanded(true);
}

// Items and map go together: entries left in m_items would point to deleted items.
void CProjectBrowserCtrl::Clear()
{
    CQuiet quiet(m_quiet);
    clear();
    m_items.clear();
    m_pContextItem = nullptr;
    m_pClickedItem = nullptr;
}

// Drops all references to an item and its whole subtree before deletion. Without it m_items,
// m_pContextItem or m_pClickedItem could be left pointing to freed memory.
void CProjectBrowserCtrl::Forget(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        Forget(item->child(i));
    if (const Node node = NodeOf(item))
        m_items.erase(&*node);
    if (m_pContextItem == item)
        m_pContextItem = nullptr;
    if (m_pClickedItem == item)
        m_pClickedItem = nullptr;
}

void CProjectBrowserCtrl::DeleteItem(QTreeWidgetItem *item)
{
    CQuiet quiet(m_quiet);
    Forget(item);
    // Children go before their parent.
    while (item->childCount() > 0)
        DeleteItem(item->child(item->childCount() - 1));
    // The item is detached before it is deleted; a top-level item has no parent() and must be
    // taken from the tree itself.
    if (QTreeWidgetItem *parent = item->parent())
        parent->removeChild(item);
    else
        takeTopLevelItem(indexOfTopLevelItem(item));
    delete item;
}

// A node without a parent is placed under the first top-level item. The result is null when the
// tree is empty or the parent folder has no item yet, and callers then skip the update.
QTreeWidgetItem *CProjectBrowserCtrl::ParentItemOf(Node node) const
{
    const Node parent = node.parent();
    if (!parent)
        return topLevelItem(0);
    return ItemOf(parent);
}

void CProjectBrowserCtrl::OnItemExpanded(QTreeWidgetItem *pItm)
{
    const Node node = NodeOf(pItm);
    if (!node)
        return;
    if (!pItm->isExpanded()) {
        node->flag = 0;
        return;
    }
    // The flag lives in the model's node, so BuildItem can reopen the folder when its item is made
    // anew.
    node->flag = 1;
    // No children means not built yet, or an empty folder, for which building again does no harm.
    if (pItm->childCount() == 0)
        BuildChildren(node, pItm);
}

// Qt sends itemChanged for any change of an item, not just a finished edit. The quiet counter and
// the comparison with the node's own text filter out everything but a real rename.
void CProjectBrowserCtrl::OnItemEndEdit(QTreeWidgetItem *pItm, int)
{
    if (m_quiet)
        return;
    const Node node = NodeOf(pItm);
    if (!node)
        return;
    // The text is worked out the same way as when the item was made. A project file "/p/demo.ext"
    // shows "demo", so typing "demo2" passes "demo2" to the model, without an extension.
    const QString oldText = ItemText(*node, node->kind == SProjectNode::ProjectFile);
    const QString text = pItm->text(0);
    if (text == oldText)
        return;
    // Top-level items report no parent, so the invisible root stands in for it.
    QTreeWidgetItem *parent = pItm->parent() ? pItm->parent() : invisibleRootItem();
    if (!text.isEmpty()) {
        // A done rename replaces the item (or, for the project file, the whole tree).
        if (m_pModel->RenameItem(node, text.toStdWString()))
            return;
    }
    {
        // Reached for an empty name or a refused rename. The counter silences this handler, and
        // the blocker keeps other listeners of the tree's signals from seeing the text being put
        // back.
        CQuiet quiet(m_quiet);
        const QSignalBlocker blocker(this);
        pItm->setText(0, oldText);
    }
    parent->sortChildren(0, Qt::AscendingOrder);
}

void CProjectBrowserCtrl::OnFrameActivated(SDK::IChildFrame *frame)
{
    try {
        if (!frame || !m_pModel->IsScrollToActive() || !m_pModel->IsProjectOpen())
            return;
        SDK::IView *view = frame->GetFocusedView();
        SDK::IDocument *document = view ? view->GetDocument() : nullptr;
        if (!document)
            return;
        // The document's title is treated as its full path. A title that does not start with the
        // project folder ends the search here.
        const QString title = Q(document->GetTitle());
        QString folder = Q(m_pModel->GetProjectFolder());
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        // Only paths below the folder: "/a/proj2/x" is not in "/a/proj".
        if (!title.startsWith(folder) || title.size() <= folder.size() || title.at(folder.size()) != QLatin1Char('/'))
            return;
        // For folder "/a/proj" and title "/a/proj/src/x.cpp" the parts are "src" and "x.cpp"; each
        // is looked up among the item texts one level further down.
        const QStringList parts = title.mid(folder.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QTreeWidgetItem *current = topLevelItem(0);
        if (!current || parts.isEmpty())
            return;
        for (const QString &part : parts) {
            QTreeWidgetItem *next = nullptr;
            // A folder's items exist once it has been expanded.
            if (current->childCount() == 0)
                current->setExpanded(true);
            for (int i = 0; i < current->childCount() && !next; ++i) {
                if (current->child(i)->text(0) == part)
                    next = current->child(i);
            }
            // A part without an item ends the walk and leaves the current item as it was, though
            // folders opened on the way stay open.
            if (!next)
                return;
            next->setExpanded(true);
            current = next;
        }
        scrollToItem(current, QAbstractItemView::EnsureVisible);
        setCurrentItem(current);
    } catch (...) {
        // Following the active document is a courtesy; it never gets in the way.
    }
}

void CProjectBrowserCtrl::mousePressEvent(QMouseEvent *event)
{
    m_pModel->ShowProjectVariables();
    if (event->button() == Qt::LeftButton) {
        // Null when the press hits blank space; GetSelectedItem then returns an empty node.
        m_pClickedItem = itemAt(event->pos());
        setFocus(Qt::OtherFocusReason);
    }
    CSearchTreeWidget::mousePressEvent(event);
}

void CProjectBrowserCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        CSearchTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    QTreeWidgetItem *item = itemAt(event->pos());
    m_pClickedItem = item;
    const Node node = NodeOf(item);
    if (!node)
        return;
    // The base class is not called for the left button, since Qt's own double-click handling would
    // toggle the folder a second time and undo this.
    if (node->kind != SProjectNode::File) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    // The check is made on the disk, because a file can vanish while its node is still in the
    // project.
    if (QFileInfo(Q(node->path)).isFile()) {
        if (SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr)
            documents->OpenFile(node->path, nullptr);
        return;
    }
    TE::Base::ShowMessage(MainWindowOf(m_pApp),
                          QMessageBox::Warning,
                          QStringLiteral("Warning"),
                          Q(Polyglot::CPolyglot::LoadStr(std::wstring(L"File does not exist!"))),
                          QMessageBox::Ok,
                          QMessageBox::Ok);
}

void CProjectBrowserCtrl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While a name is being edited, Enter belongs to the base class and must not open files.
        if (state() != QAbstractItemView::EditingState) {
            m_pContextItem = currentItem();
            OpenSelectedItems();
            return;
        }
        break;
    case Qt::Key_Delete:
        RemoveSelectedItems();
        return;
    default:
        break;
    }
    CSearchTreeWidget::keyPressEvent(event);
}

// --- the model's signals ---

void CProjectBrowserCtrl::OnProjectOpened()
{
    // Old entries must go before the build: a new node at a reused address would look as if it
    // already had an item, and BuildChildren would skip it.
    Clear();
    Rebuild();
    BuildContextMenus();
}

void CProjectBrowserCtrl::OnProjectClosed()
{
    m_pContextItem = nullptr;
    m_pClickedItem = nullptr;
    // At the application's exit the tree stays as it was.
    if (!m_pModel->IsClosingApplication())
        Clear();
}

void CProjectBrowserCtrl::OnProjectItemAdded(Node node)
{
    QTreeWidgetItem *parent = ParentItemOf(node);
    if (!parent)
        return;
    // A folder never expanded is built whole first, or it would show the new item alone.
    if (parent->childCount() == 0)
        parent->setExpanded(true);
    CProjectBrowserTreeItem *item = ItemOf(node);
    // Expanding the parent above may already have made the item. It is missing when the parent had
    // children, or was empty but already expanded, so that expanding it again fired nothing.
    if (!item) {
        {
            CQuiet quiet(m_quiet);
            item = MakeItem(node, false);
            parent->addChild(item);
            m_items[&*node] = item;
        }
        parent->setExpanded(true);
        parent->sortChildren(0, Qt::AscendingOrder);
    }
    // Set only while AddNewFile or AddNewFolder runs. A new file is opened as a document first,
    // and then its name goes into editing.
    if (m_creating) {
        m_pContextItem = item;
        if (node->kind == SProjectNode::File && m_pApp) {
            if (SDK::IDocManager *documents = m_pApp->GetDocManager()) {
                TE::Encoding::IEncoding *encodings = m_pApp->GetEncoding();
                documents->OpenFile(node->path, encodings ? encodings->GetDefaultEncoding() : nullptr);
            }
        }
        // The document just opened may have taken the item away.
        item = ItemOf(node);
        if (item) {
            setCurrentItem(item);
            editItem(currentItem() ? currentItem() : m_pContextItem, 0);
        }
        // Reset at once, so that a further item reported during the same call is not opened and
        // edited too.
        m_creating = 0;
    }
    if (item)
        setCurrentItem(item);
}

void CProjectBrowserCtrl::OnProjectFolderAdded(Node node)
{
    QTreeWidgetItem *parent = ParentItemOf(node);
    if (!parent)
        return;
    if (parent->childCount() == 0)
        parent->setExpanded(true);
    if (CProjectBrowserTreeItem *item = ItemOf(node)) {
        // Known already: its contents are built again.
        while (item->childCount() > 0)
            DeleteItem(item->child(item->childCount() - 1));
        // An expanded item sends no new itemExpanded, so its contents are built here. A collapsed
        // one is filled by the setExpanded at the end.
        if (item->isExpanded())
            BuildChildren(node, item);
    } else {
        BuildItem(node, parent);
    }
    if (CProjectBrowserTreeItem *item = ItemOf(node))
        item->setExpanded(true);
}

void CProjectBrowserCtrl::OnProjectItemRemoved(Node node)
{
    if (CProjectBrowserTreeItem *item = ItemOf(node))
        DeleteItem(item);
}

void CProjectBrowserCtrl::OnProjectItemChanged(Node node)
{
    CProjectBrowserTreeItem *item = ItemOf(node);
    if (!item)
        return;
    {
        // Without the guard the new text would come back through OnItemEndEdit as if the user had
        // typed it.
        CQuiet quiet(m_quiet);
        item->setText(0, ItemText(*node, node->kind == SProjectNode::ProjectFile));
    }
    if (QTreeWidgetItem *parent = item->parent())
        parent->sortChildren(0, Qt::AscendingOrder);
}

void CProjectBrowserCtrl::OnBeforeProjectReload()
{
    m_expandedPaths.clear();
    // itemBelow walks visible rows only, so an open folder inside a collapsed one is not recorded.
    // Paths are kept instead of nodes so that they can be matched against the reloaded tree.
    for (QTreeWidgetItem *item = topLevelItem(0); item; item = itemBelow(item)) {
        if (item->isExpanded()) {
            if (const Node node = NodeOf(item))
                m_expandedPaths.insert(node->path);
        }
    }
}

void CProjectBrowserCtrl::OnAfterProjectReload()
{
    // Rebuild reads m_expandedPaths through BuildItem, so the set is emptied only afterwards.
    Clear();
    Rebuild();
    m_expandedPaths.clear();
}

// --- the interface for plug-ins ---

SProjectNode CProjectBrowserCtrl::GetSelectedItem()
{
    // This is the item last clicked, not Qt's selection. The node is returned as a copy.
    const Node node = NodeOf(m_pClickedItem);
    return node ? *node : SProjectNode();
}

std::vector<SProjectNode> CProjectBrowserCtrl::GetSelectedItems()
{
    std::vector<SProjectNode> nodes;
    for (QTreeWidgetItem *item : selectedItems()) {
        if (const Node node = NodeOf(item))
            nodes.push_back(*node);
    }
    return nodes;
}

Node CProjectBrowserCtrl::GetCurrentNode()
{
    return NodeOf(m_pContextItem);
}

// --- actions ---

void CProjectBrowserCtrl::CollapseAll()
{
    collapseAll();
    // The project file is opened again so that its first level stays visible.
    if (QTreeWidgetItem *first = topLevelItem(0))
        first->setExpanded(true);
}

void CProjectBrowserCtrl::AddNewFile(const std::wstring &kind)
{
    const Node node = GetCurrentNode();
    if (!node)
        return;
    // The flag works only if the model raises its signal during CreateNewFile, because it is reset
    // right after the call.
    m_creating = 1;
    // A valid current node implies that m_pContextItem is set. Expanding first builds the folder's
    // existing items before the new one arrives.
    m_pContextItem->setExpanded(true);
    m_pModel->CreateNewFile(node, kind);
    // A file that could not be made leaves no flag behind for the next item added.
    m_creating = 0;
}

void CProjectBrowserCtrl::AddNewFolder()
{
    const Node node = GetCurrentNode();
    if (!node)
        return;
    m_creating = 1;
    m_pContextItem->setExpanded(true);
    m_pModel->CreateNewFolder(node);
    m_creating = 0;
}

std::vector<Node> CProjectBrowserCtrl::SelectedNodes(bool filesOnly)
{
    std::vector<Node> nodes;
    for (QTreeWidgetItem *item : selectedItems()) {
        const Node node = NodeOf(item);
        if (node && (!filesOnly || node->kind == SProjectNode::File))
            nodes.push_back(node);
    }
    return nodes;
}

void CProjectBrowserCtrl::OpenSelectedItems()
{
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    for (QTreeWidgetItem *item : selectedItems()) {
        const Node node = NodeOf(item);
        if (!node)
            continue;
        if (node->kind == SProjectNode::File) {
            if (documents)
                documents->OpenFile(node->path, nullptr);
        } else if (node->kind == SProjectNode::Folder) {
            item->setExpanded(true);
        }
    }
}

void CProjectBrowserCtrl::CloseSelectedFiles()
{
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!documents)
        return;
    // The paths first: closing a document may change the selection.
    std::vector<std::wstring> paths;
    for (const Node &node : SelectedNodes(true))
        paths.push_back(node->path);
    for (const std::wstring &path : paths) {
        if (SDK::CloseSessionPtr session = documents->CloseDocumentByPath(path))
            session->Close();
    }
}

void CProjectBrowserCtrl::SaveSelectedFiles()
{
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!documents)
        return;
    for (const Node &node : SelectedNodes(true)) {
        // The try is inside the loop, so an exception for one file does not keep the next ones
        // from being handled.
        try {
            if (SDK::IDocument *document = documents->FindDocument(node->path))
                document->Save();
        } catch (const TE::Base::CException &) {
            // Not open: nothing to save.
        }
    }
}

// A folder can be removed only when it is the sole selection. With a folder and two files
// selected, the list holds just the two files; with nothing selected it is empty.
std::vector<Node> CProjectBrowserCtrl::ItemsToRemove()
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    if (items.size() != 1)
        return SelectedNodes(true);
    std::vector<Node> nodes;
    // The project file never goes: removing it from the disk would delete the project.
    const Node node = NodeOf(items.first());
    if (node && node->kind != SProjectNode::ProjectFile && node.parent())
        nodes.push_back(node);
    return nodes;
}

// Keep leaves everything as it is, Hide only tells the model, and Delete also removes the file or
// folder from the disk.
void CProjectBrowserCtrl::RemoveSelectedItems()
{
    const std::vector<Node> nodes = ItemsToRemove();
    if (nodes.empty())
        return;
    CRemoveFromPrjDlg dialog(MainWindowOf(m_pApp) ? MainWindowOf(m_pApp) : window());
    if (TE::Base::ShowDialog(dialog) != QDialog::Accepted)
        return;
    const int result = dialog.GetResult();
    if (result == CRemoveFromPrjDlg::Keep)
        return;
    for (const Node &node : nodes) {
        // Path and kind are copied before RemoveItem, because the node may be gone once the model
        // has removed it.
        const std::wstring path = node->path;
        const bool folder = node->kind == SProjectNode::Folder;
        m_pModel->RemoveItem(node, result == CRemoveFromPrjDlg::Hide);
        if (result == CRemoveFromPrjDlg::Delete) {
            if (folder)
                RemoveFolderRecursively(path);
            else
                DeleteFileIfExists(path);
        }
    }
}

// The check for an empty path is vital: QDir takes an empty path as the current directory, which
// would then be wiped.
void CProjectBrowserCtrl::RemoveFolderRecursively(const std::wstring &path)
{
    // Links inside are removed as links; what they point to stays.
    if (!path.empty())
        QDir(Q(path)).removeRecursively();
}

void CProjectBrowserCtrl::DeleteFileIfExists(const std::wstring &path)
{
    if (!path.empty() && QFileInfo::exists(Q(path)))
        QFile::remove(Q(path));
}

void CProjectBrowserCtrl::RenameCurrentItem()
{
    // The current item wins over the context item. The edit ends in OnItemEndEdit, which asks the
    // model for the actual rename.
    QTreeWidgetItem *item = currentItem() ? currentItem() : m_pContextItem;
    if (item)
        editItem(item, 0);
}

// --- context menus ---

void CProjectBrowserCtrl::OnCreateContextMenus(SDK::IContextMenuManager *manager)
{
    // Without a manager the menus stay null, and every later use tests for that.
    if (!manager)
        return;
    for (SDK::IContextMenu *&menu : m_menus)
        menu = manager->CreateContextMenu(0);
}

void CProjectBrowserCtrl::FillMenu(MenuKind kind)
{
    SDK::IContextMenu *menu = m_menus[kind];
    if (!menu)
        return;
    SDK::MenuItemPtr root = menu->GetMenuItem({});
    if (!root)
        return;
    // The menus are reused for each project opened, so old entries go first or they would pile up.
    root->RemoveAll();
    CPortfolio *model = m_pModel;
    SDK::IApplication *app = m_pApp;
    // A null command stands for a separator, which keeps the lists below readable.
    const auto add = [&root](SDK::ICommand *command, int makeDefault = 0) {
        if (!command) {
            root->InsertSeparator(-1);
            return;
        }
        root->InsertCommand(command, -1, makeDefault);
    };
    const auto newFile = [&root, this] {
        // The submenu is inserted before the templates are looked up, so it is present but empty
        // when there is no template manager.
        SDK::MenuItemPtr sub = root->InsertSubMenu(new SDK::CEmptyCmd(L"New File", std::wstring(), 0), -1);
        SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        SDK::ITemplateManager *templates = frame ? frame->GetTemplateManager() : nullptr;
        if (!sub || !templates)
            return;
        for (const auto &entry : templates->GetTemplateNames()) {
            SDK::ICommand *command = new CAddFileCmd(this, entry.first, entry.second);
            sub->InsertCommand(command, -1);
        }
    };
    const std::wstring none;
    // What the folder and file menus end with.
    const auto itemTail = [&] {
        add(nullptr);
        add(new CCopyFileNameCmd(this, none));
        add(new CCopyFilePathCmd(this, none));
        add(new CCopyFileNameNPathCmd(this, none));
        add(nullptr);
        add(new CManageExtCmd());
        add(new COpenInExplorerCmd(this, none));
        add(new CShowProjectFileInInternamExplorerCmd(this, none));
        add(nullptr);
        add(new CUploadPrjNoHotkeyCmd(app, model, none));
        add(new CDownloadPrjNoHotkeyCmd(app, model, none));
        add(nullptr);
        add(new CFindInFolderCmd(this, L"portfolio_06"));
    };
    switch (kind) {
    case RootMenu:
        newFile();
        add(new CAddFolderCmd(this, L"portfolio_05"));
        add(new CReturnItemCmd(model, this, none));
        add(new CAddExistindFolderCmd(model, this, none));
        add(nullptr);
        add(new CRenameCmd(this, none));
        add(new CReloadProjectCmd(model, none));
        add(new CCloseProjectCmd(model, none));
        add(nullptr);
        add(new CManageExtCmd());
        add(new COpenInExplorerCmd(this, none));
        add(nullptr);
        add(new CUploadPrjNoHotkeyCmd(app, model, none));
        add(new CDownloadPrjNoHotkeyCmd(app, model, none));
        add(nullptr);
        add(new CModifyProjectCmd(model, L"portfolio_07"));
        add(new CPropertiesCmd(model, none));
        add(nullptr);
        add(new CFindInFolderCmd(this, L"portfolio_06"));
        break;
    case FolderMenu:
        newFile();
        add(new CAddFolderCmd(this, none));
        add(new CReturnItemCmd(model, this, none));
        add(new CAddExistindFolderCmd(model, this, none));
        add(nullptr);
        add(new CRenameCmd(this, none));
        add(new CRemoveFromPrjCmd(1, this, L"portfolio_03"));
        itemTail();
        break;
    case FileMenu:
        add(new COpenCmd(this, L"portfolio_02"), 1);
        add(nullptr);
        add(new CRenameCmd(this, none));
        add(new CCloseFileCmd(this, none));
        add(new CSaveFileCmd(this, L"portfolio_01"));
        add(new CRemoveFromPrjCmd(0, this, L"portfolio_03"));
        itemTail();
        break;
    case SelectionMenu:
        add(new COpenCmd(this, L"portfolio_02"), 1);
        add(nullptr);
        add(new CCloseFileCmd(this, none));
        add(new CSaveFileCmd(this, L"portfolio_01"));
        add(new CRemoveFromPrjCmd(2, this, L"portfolio_03"));
        add(nullptr);
        add(new CUploadPrjNoHotkeyCmd(app, model, none));
        add(new CDownloadPrjNoHotkeyCmd(app, model, none));
        break;
    // MenuCount is the array size, not a menu; the case just completes the switch.
    case MenuCount:
        break;
    }
}

void CProjectBrowserCtrl::BuildContextMenus()
{
    // All menus are filled before listeners are called. FillMenu empties a menu first, so entries
    // added by a listener would be lost in the other order.
    for (int kind = 0; kind < MenuCount; ++kind)
        FillMenu(MenuKind(kind));
    if (m_menus[RootMenu])
        sigFillContextMenu(m_menus[RootMenu], SProjectNode::ProjectFile);
    if (m_menus[FolderMenu])
        sigFillContextMenu(m_menus[FolderMenu], SProjectNode::Folder);
    if (m_menus[FileMenu])
        sigFillContextMenu(m_menus[FileMenu], SProjectNode::File);
    // The selection menu is announced with the kind Folder, so a listener can tell it from the
    // folder menu only by the menu pointer.
    if (m_menus[SelectionMenu])
        sigFillContextMenu(m_menus[SelectionMenu], SProjectNode::Folder);
}

bool CProjectBrowserCtrl::OnContextMenu(const QPoint &global)
{
    // itemAt expects viewport coordinates, while the request comes in global ones.
    QTreeWidgetItem *item = itemAt(viewport()->mapFromGlobal(global));
    m_pContextItem = item;
    m_pClickedItem = item;
    // The selection menu needs the click to land on a selected item. A click on an item outside
    // the selection is handled as a request for that item alone.
    if (item && item->isSelected() && selectedItems().size() > 1) {
        if (m_menus[SelectionMenu])
            m_menus[SelectionMenu]->Popup(global);
        return true;
    }
    if (!item)
        return false;
    // Commands such as open, save and remove work on the selection, so the clicked item is made
    // current before its menu appears.
    setCurrentItem(item);
    const Node node = NodeOf(item);
    MenuKind kind;
    // An item without a node gives -1, which falls to the default case and throws, so kind is set
    // whenever it is used below.
    switch (node ? node->kind : -1) {
    case SProjectNode::File:
        kind = FileMenu;
        break;
    case SProjectNode::Folder:
        kind = FolderMenu;
        break;
    case SProjectNode::ProjectFile:
        kind = RootMenu;
        break;
    default:
        throw TE::Base::CCriticalError("Invalid Project Tree Item Type", 168, "Components\\ProjectBrowserCtrl");
    }
    if (m_menus[kind])
        m_menus[kind]->Popup(global);
    return true;
}

} // namespace Portfolio
} // namespace TE
