/*
 * Shows a tree of files and folders with check boxes, fills it level by level and turns the marks
 * into a flat list of nodes. A folder not listed yet holds one nameless placeholder item;
 * expanding the folder swaps it for what the getter lists, while accept() fetches the whole
 * subtree of a checked folder that was never opened. Items keep pointers into m_store, so stored
 * nodes must neither move nor go while the tree is in use. The first top-level item is the root
 * for both preselection and collection.
 */
#include "Portfolio/ProjectUploadDlg.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "Polyglot/Polyglot.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace TE {
namespace Portfolio {

using SDK::STransferTreeNode;
using SDK::TransferTree;

namespace {

QString Localised(const wchar_t *text)
{
    return QString::fromStdWString(Polyglot::CPolyglot::LoadStr(std::wstring(text)));
}

CProjectUploadFilesTreeItem *ItemOf(QTreeWidgetItem *item)
{
    // The cast is unchecked: it holds because AddNode() creates all items of this tree. The
    // invisible root item is of another type and must not be passed.
    return static_cast<CProjectUploadFilesTreeItem *>(item);
}

bool IsPlaceholderItem(QTreeWidgetItem *item)
{
    return item && item->text(0).isEmpty() && !ItemOf(item)->Node();
}

// Expands the item and lists it when it was not listed yet.
void ExpandAndList(CProjectUploadFilesTree *tree, QTreeWidgetItem *item)
{
    item->setExpanded(true);
    // If the expansion signal has already led to a listing, the placeholder is gone and the folder
    // is not listed twice.
    if (item->childCount() > 0 && IsPlaceholderItem(item->child(0)))
        tree->OnItemExpanded(item);
}

} // namespace

// --- CProjectUploadFilesTreeItem ---

CProjectUploadFilesTreeItem::CProjectUploadFilesTreeItem(QTreeWidgetItem *parent, STransferTreeNode *node)
    : QTreeWidgetItem(parent)
{
    // With the automatic tri-state, checking a folder checks its children, and a folder whose
    // children differ shows as partially checked.
    setFlags(flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    // Placeholders carry a check state too: the automatic tri-state of a folder
    // follows all its children.
    setCheckState(0, Qt::Unchecked);
    if (node) {
        setText(0, QString::fromStdWString(node->name));
        setIcon(0, node->icon);
        // Only the address is stored; the item does not own the node. A placeholder gets no such
        // data, which is how Node() comes to return null for it.
        setData(0, Qt::UserRole, QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(node))));
    }
}

STransferTreeNode *CProjectUploadFilesTreeItem::Node() const
{
    const QVariant v = data(0, Qt::UserRole);
    return v.isValid() ? reinterpret_cast<STransferTreeNode *>(quintptr(v.toULongLong())) : nullptr;
}

bool CProjectUploadFilesTreeItem::operator<(const QTreeWidgetItem &other) const
{
    const STransferTreeNode *mine = Node();
    const STransferTreeNode *theirs = static_cast<const CProjectUploadFilesTreeItem &>(other).Node();
    // A placeholder is less than nothing and nothing is less than it, so it counts as equal to its
    // neighbours. Otherwise folders precede files, and names are compared without regard to case.
    if (!mine || !theirs)
        return false;
    const bool myFolder = mine->kind != 0;
    const bool theirFolder = theirs->kind != 0;
    if (myFolder != theirFolder)
        return myFolder;
    return QString::compare(QString::fromStdWString(mine->name), QString::fromStdWString(theirs->name),
                            Qt::CaseInsensitive)
           < 0;
}

// --- CProjectUploadFilesTree ---

CProjectUploadFilesTree::CProjectUploadFilesTree(CProjectUploadDlg *dialog)
    : QTreeWidget(dialog)
    , m_pDialog(dialog)
{}

void CProjectUploadFilesTree::OnItemExpanded(QTreeWidgetItem *item)
{
    // Makes repeated calls harmless: once the placeholder has been replaced, there is nothing left
    // to do.
    if (!item || !item->isExpanded() || item->childCount() == 0 || !IsPlaceholderItem(item->child(0)))
        return;
    // Taken before the placeholder goes: the folder's state then follows its new entries.
    const Qt::CheckState state = item->checkState(0);
    delete item->child(0);
    m_pDialog->ExpandNode(item);
    // Has to come after the listing, because new items start unchecked. Entries of a checked
    // folder are thus checked as soon as they appear.
    PropagateCheckState(item, state);
}

void CProjectUploadFilesTree::PropagateCheckState(QTreeWidgetItem *item, Qt::CheckState state)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        child->setCheckState(0, state);
        PropagateCheckState(child, state);
    }
}

void CProjectUploadFilesTree::CollectChecked(std::list<STransferTreeNode> &list, QTreeWidgetItem *item)
{
    // A partially checked folder passes, as checked entries may lie below it, and is itself added
    // to the list. For a partial "site" with a checked "css" and an unchecked "a.txt", the result
    // is "site", "css" and what "css" contains.
    if (!item || item->checkState(0) == Qt::Unchecked)
        return;
    STransferTreeNode *node = ItemOf(item)->Node();
    if (!node)
        return;
    list.push_back(*node);
    // Files end here, as do folders whose listing turned out empty.
    if (item->childCount() == 0)
        return;
    if (!IsPlaceholderItem(item->child(0))) {
        for (int i = 0; i < item->childCount(); ++i)
            CollectChecked(list, item->child(i));
    } else {
        // A checked folder never expanded: everything below it.
        m_pDialog->LoadSubtree(node->path, list);
    }
}

// --- CProjectUploadDlg ---

CProjectUploadDlg::CProjectUploadDlg(SDK::IApplication *app,
                                     CTransferFilesGetter *getter,
                                     TransferTree *firstTree,
                                     const std::wstring &initialPath,
                                     const std::wstring &title,
                                     QWidget *parent)
    : QDialog(parent)
    , m_pApp(app)
    , m_pFirstTree(firstTree)
    , m_pGetter(getter)
    , m_initialPath(initialPath)
    , m_title(title)
{
    m_pTree = new CProjectUploadFilesTree(this);
    m_pTree->setObjectName(QStringLiteral("UploadFilesTree"));
    m_pTree->header()->hide();
    m_pTree->header()->setStretchLastSection(false);
    m_pTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Connected before the first items are added, so that expansions made further down in this
    // constructor can already trigger a listing.
    connect(m_pTree, &QTreeWidget::itemExpanded, m_pTree, &CProjectUploadFilesTree::OnItemExpanded);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Localised(L"&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Localised(L"&Cancel"), QDialogButtonBox::RejectRole);
    // accept() is virtual, so OK reaches the override below, which collects the chosen nodes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pTree, 100);
    layout->addWidget(buttons);

    if (m_pFirstTree) {
        for (auto it = m_pFirstTree->begin(); it != m_pFirstTree->end(); ++it)
            AddNode(m_pTree->invisibleRootItem(), *m_pFirstTree, it);
    }
    m_pTree->sortItems(0, Qt::AscendingOrder);
    // The root must be open and listed before SelectInitial() runs, since that searches its
    // children.
    if (QTreeWidgetItem *first = m_pTree->topLevelItem(0))
        ExpandAndList(m_pTree, first);
    if (!m_initialPath.empty())
        SelectInitial();

    setWindowTitle(QString::fromStdWString(Polyglot::CPolyglot::LoadStr(m_title)));
    setModal(true);
    // Without an application the factor is 1. At 1.5 the size becomes 750 by 1050.
    const float scale = m_pApp ? m_pApp->GetScaleFactor() : 1.0f;
    resize(int(500 * scale), int(700 * scale));
}

void CProjectUploadDlg::AddNode(QTreeWidgetItem *parent, const TransferTree &tree, TransferTree::sibling_iterator node)
{
    (void)tree;
    // A node without a name becomes a placeholder item, and no copy of it is stored.
    if (node->name.empty()) {
        new CProjectUploadFilesTreeItem(parent, nullptr);
        return;
    }
    // The node is copied because the tree may be a local one, as in ExpandNode(), and is gone when
    // that call ends. The item then points at the copy.
    m_store.push_back(*node);
    auto *item = new CProjectUploadFilesTreeItem(parent, &m_store.back());
    for (auto child = node.begin(); child != node.end(); ++child)
        AddNode(item, tree, child);
    item->sortChildren(0, Qt::AscendingOrder);
}

void CProjectUploadDlg::ExpandNode(QTreeWidgetItem *folder)
{
    STransferTreeNode *node = ItemOf(folder)->Node();
    if (!node || !m_pGetter)
        return;
    TransferTree listing;
    // GetFiles() adds below a top node, so an empty one is supplied here. It has no counterpart on
    // screen: only its children are added to the folder.
    STransferTreeNode top;
    top.kind = 1;
    const auto root = listing.append_child(TransferTree::sibling_iterator(), top);
    m_pGetter->GetFiles(node->path, listing, false);
    for (auto child = root.begin(); child != root.end(); ++child)
        AddNode(folder, listing, child);
    folder->sortChildren(0, Qt::AscendingOrder);
}

void CProjectUploadDlg::LoadSubtree(const std::wstring &folder, std::list<STransferTreeNode> &list)
{
    if (!m_pGetter)
        return;
    TransferTree listing;
    STransferTreeNode top;
    top.kind = 1;
    const auto root = listing.append_child(TransferTree::sibling_iterator(), top);
    // Asks for all levels at once. The nodes go straight into the list as copies, and no tree
    // items are made for them.
    m_pGetter->GetFiles(folder, listing, true);
    // Pre-order below the top node; placeholders stand for nothing.
    std::function<void(TransferTree::sibling_iterator)> walk = [&](TransferTree::sibling_iterator parent) {
        for (auto child = parent.begin(); child != parent.end(); ++child) {
            if (!child->name.empty())
                list.push_back(*child);
            walk(child);
        }
    };
    walk(root);
}

std::set<std::wstring> CProjectUploadDlg::GetPreselectedPaths()
{
    // The set drops duplicates, for example when the initial path is also selected in the browser.
    std::set<std::wstring> paths;
    if (!m_initialPath.empty())
        paths.insert(m_initialPath);
    if (!m_pApp)
        return paths;
    try {
        auto component = boost::dynamic_pointer_cast<IPMComponent>(m_pApp->GetComponent(L"IPMComponent"));
        IPortfolio *model = component ? component->GetPortfolio() : nullptr;
        IProjectBrowserCtrl *browser = component ? component->GetProjectBrowserCtrl() : nullptr;
        if (!model || !browser)
            return paths;
        const QString folder = QString::fromStdWString(model->GetProjectFolder());
        if (folder.isEmpty())
            return paths;
        for (const SProjectNode &item : browser->GetSelectedItems()) {
            // A project file node is no file to transfer, so it is skipped.
            if (item.kind == SProjectNode::ProjectFile)
                continue;
            QString path = QString::fromStdWString(item.path);
            const int at = path.indexOf(folder);
            if (at < 0)
                continue;
            // Leaves the path relative to the project: with folder "C:/work/site",
            // "C:/work/site/css/a.css" gives "css/a.css". The project folder itself leaves nothing
            // and is not added.
            path.remove(at, folder.size());
            if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
                path.remove(0, 1);
            if (!path.isEmpty())
                paths.insert(path.toStdWString());
        }
    } catch (...) {
        // Without the project manager only the initial path is checked.
    }
    return paths;
}

void CProjectUploadDlg::SelectInitial()
{
    for (const std::wstring &wpath : GetPreselectedPaths()) {
        // Each path is followed from the root again, whatever folder the previous one ended in.
        QTreeWidgetItem *current = m_pTree->topLevelItem(0);
        if (!current)
            return;
        QString path = QString::fromStdWString(wpath).toLower();
        for (;;) {
            const int slash = path.indexOf(QLatin1Char('/'));
            const int back = path.indexOf(QLatin1Char('\\'));
            // Takes the nearer of the two separators, or the only one present; -1 remains when
            // there is none. In "css/sub\a.css" they stand at 3 and 7, so "css" is cut off first.
            int sep = slash < 0 ? back : (back < 0 ? slash : qMin(slash, back));
            if (sep < 0)
                break;
            const QString segment = path.left(sep);
            for (int i = 0; i < current->childCount(); ++i) {
                QTreeWidgetItem *child = current->child(i);
                if (QString::compare(child->text(0), segment, Qt::CaseInsensitive) == 0) {
                    // The folder must be listed before the search goes down, or its only child
                    // would be the placeholder.
                    ExpandAndList(m_pTree, child);
                    current = child;
                    break;
                }
            }
            path.remove(0, sep + 1);
        }
        // A path that ends in a separator has no last name left to check.
        if (path.isEmpty())
            continue;
        for (int i = 0; i < current->childCount(); ++i) {
            QTreeWidgetItem *child = current->child(i);
            if (QString::compare(child->text(0), path, Qt::CaseInsensitive) == 0) {
                // Checking a folder here includes its content, and the folders above become
                // partially checked, which lets CollectChecked() reach this item.
                child->setCheckState(0, Qt::Checked);
                break;
            }
        }
    }
}

void CProjectUploadDlg::accept()
{
    // Cleared first, so that nodes of an earlier acceptance are not kept. Collection happens
    // before the dialog closes, and a tree without a top item gives an empty list.
    m_chosen.clear();
    m_pTree->CollectChecked(m_chosen, m_pTree->topLevelItem(0));
    QDialog::accept();
}

} // namespace Portfolio
} // namespace TE
