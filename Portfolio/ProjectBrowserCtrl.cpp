#include "Portfolio/ProjectBrowserCtrl.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMenu.h"
#include "Lib/MessageBox.h"
#include "Portfolio/Portfolio.h"
#include "Portfolio/ProjectCommands.h"
#include "Portfolio/ProjectDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>

namespace TE {
namespace Portfolio {

using Node = ProjectTree::sibling_iterator;

CProjectBrowserCtrl::CProjectBrowserCtrl(CPortfolio *model)
    : m_pModel(model)
{
    setObjectName(QStringLiteral("ProjectBrowser"));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item, int) { OnItemActivated(item); });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) { OnItemEdited(item); });
}

CProjectBrowserCtrl::~CProjectBrowserCtrl()
{
    m_connections.clear();
}

void CProjectBrowserCtrl::Init(SDK::IApplication *app)
{
    m_pApp = app;
    m_connections.clear();
    m_connections.emplace_back(m_pModel->sigProjectOpened.connect([this](IPortfolio *) { Rebuild(); }));
    m_connections.emplace_back(m_pModel->sigProjectClosed.connect([this](IPortfolio *) { OnProjectClosed(); }));
    m_connections.emplace_back(m_pModel->sigItemAdded.connect([this](Node node) { OnItemAdded(node); }));
    m_connections.emplace_back(m_pModel->sigItemRemoved.connect([this](Node node) { OnItemRemoved(node); }));
    m_connections.emplace_back(m_pModel->sigItemChanged.connect([this](Node node) { OnItemChanged(node); }));
    m_connections.emplace_back(m_pModel->sigFolderAdded.connect([this](Node node) { OnFolderAdded(node); }));
    m_connections.emplace_back(m_pModel->sigTreeAboutToReload.connect([this] {
        m_expanded.clear();
        for (const auto &entry : m_nodes) {
            if (entry.first->isExpanded())
                m_expanded.insert(entry.second->path);
        }
    }));
    m_connections.emplace_back(m_pModel->sigTreeReloaded.connect([this] { Rebuild(); }));
}

QString CProjectBrowserCtrl::TextOf(const SProjectNode &node)
{
    return QFileInfo(QString::fromStdWString(node.path)).fileName();
}

QTreeWidgetItem *CProjectBrowserCtrl::MakeItem(Node node)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, TextOf(*node));
    item->setIcon(0, node->icon);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_items[&*node] = item;
    m_nodes[item] = node;
    return item;
}

void CProjectBrowserCtrl::AddChildren(QTreeWidgetItem *item, Node node)
{
    for (Node child = node.begin(); child; ++child) {
        QTreeWidgetItem *childItem = MakeItem(child);
        item->addChild(childItem);
        AddChildren(childItem, child);
        if (m_expanded.count(child->path))
            childItem->setExpanded(true);
    }
}

void CProjectBrowserCtrl::Rebuild()
{
    const QSignalBlocker quiet(this);
    m_pContextItem = nullptr;
    m_pEditing = nullptr;
    clear();
    m_items.clear();
    m_nodes.clear();
    for (Node top = m_pModel->GetProjectTree()->begin(); top; ++top) {
        QTreeWidgetItem *item = MakeItem(top);
        addTopLevelItem(item);
        AddChildren(item, top);
        item->setExpanded(true);
    }
    m_expanded.clear();
}

void CProjectBrowserCtrl::Forget(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        Forget(item->child(i));
    const auto found = m_nodes.find(item);
    if (found != m_nodes.end()) {
        m_items.erase(&*found->second);
        m_nodes.erase(found);
    }
    if (m_pContextItem == item)
        m_pContextItem = nullptr;
    if (m_pEditing == item)
        m_pEditing = nullptr;
}

QTreeWidgetItem *CProjectBrowserCtrl::ItemOf(Node node) const
{
    if (!node)
        return nullptr;
    const auto found = m_items.find(&*node);
    return found == m_items.end() ? nullptr : found->second;
}

Node CProjectBrowserCtrl::NodeOf(QTreeWidgetItem *item) const
{
    const auto found = m_nodes.find(item);
    return found == m_nodes.end() ? Node() : found->second;
}

void CProjectBrowserCtrl::OnItemAdded(Node node)
{
    QTreeWidgetItem *parent = ItemOf(node.parent());
    if (!parent || ItemOf(node))
        return;
    const QSignalBlocker quiet(this);
    int index = 0;
    for (Node sibling = node.parent().begin(); sibling && sibling != node; ++sibling)
        ++index;
    QTreeWidgetItem *item = MakeItem(node);
    parent->insertChild(index, item);
    AddChildren(item, node);
}

void CProjectBrowserCtrl::OnItemRemoved(Node node)
{
    QTreeWidgetItem *item = ItemOf(node);
    if (!item)
        return;
    const QSignalBlocker quiet(this);
    Forget(item);
    delete item;
}

void CProjectBrowserCtrl::OnItemChanged(Node node)
{
    if (QTreeWidgetItem *item = ItemOf(node)) {
        const QSignalBlocker quiet(this);
        item->setText(0, TextOf(*node));
        // A renamed folder's children carry new paths too.
        for (int i = 0; i < item->childCount(); ++i) {
            if (Node child = NodeOf(item->child(i)))
                OnItemChanged(child);
        }
    }
}

void CProjectBrowserCtrl::OnFolderAdded(Node node)
{
    QTreeWidgetItem *item = ItemOf(node);
    if (!item) {
        OnItemAdded(node);
        item = ItemOf(node);
    } else {
        const QSignalBlocker quiet(this);
        while (item->childCount() > 0) {
            QTreeWidgetItem *child = item->child(0);
            Forget(child);
            delete child;
        }
        AddChildren(item, node);
    }
    if (item)
        item->setExpanded(true);
}

void CProjectBrowserCtrl::OnProjectClosed()
{
    if (m_pModel->IsClosingApplication())
        return;
    const QSignalBlocker quiet(this);
    clear();
    m_items.clear();
    m_nodes.clear();
    m_pContextItem = nullptr;
    m_pEditing = nullptr;
}

void CProjectBrowserCtrl::CreateContextMenus(SDK::IContextMenuManager *manager)
{
    if (!manager)
        return;
    for (SDK::IContextMenu *&menu : m_menus)
        menu = manager->CreateContextMenu(0);
    const auto add = [](SDK::IContextMenu *menu, std::initializer_list<SDK::ICommand *> commands) {
        SDK::MenuItemPtr root = menu->GetMenuItem({});
        for (SDK::ICommand *command : commands) {
            if (!command) {
                root->InsertSeparator(-1);
                continue;
            }
            root->InsertCommand(command, -1);
        }
    };
    add(m_menus[FileMenu],
        {new COpenCmd(this, L"open_01"),
         new CSaveFileCmd(this, std::wstring()),
         new CCloseFileCmd(this, std::wstring()),
         nullptr,
         new CRenameCmd(this, std::wstring()),
         new CRemoveFromPrjCmd(0, this, std::wstring()),
         nullptr,
         new CCopyFileNameCmd(this, std::wstring()),
         new CCopyFilePathCmd(this, std::wstring()),
         new CCopyFileNameNPathCmd(this, std::wstring()),
         nullptr,
         new CFindInFolderCmd(this, std::wstring()),
         new COpenInExplorerCmd(this, std::wstring()),
         new CShowProjectFileInInternamExplorerCmd(this, std::wstring())});
    add(m_menus[FolderMenu],
        {new CAddFileCmd(this, L"New File", std::wstring()),
         new CAddFolderCmd(this, std::wstring()),
         new CReturnItemCmd(m_pModel, this, std::wstring()),
         new CAddExistindFolderCmd(m_pModel, this, std::wstring()),
         nullptr,
         new CRenameCmd(this, std::wstring()),
         new CRemoveFromPrjCmd(1, this, std::wstring()),
         nullptr,
         new CFindInFolderCmd(this, std::wstring()),
         new COpenInExplorerCmd(this, std::wstring()),
         new CShowProjectFileInInternamExplorerCmd(this, std::wstring())});
    add(m_menus[RootMenu],
        {new CAddFileCmd(this, L"New File", std::wstring()),
         new CAddFolderCmd(this, std::wstring()),
         new CReturnItemCmd(m_pModel, this, std::wstring()),
         new CAddExistindFolderCmd(m_pModel, this, std::wstring()),
         nullptr,
         new CFindInFolderCmd(this, std::wstring()),
         new COpenInExplorerCmd(this, std::wstring()),
         new CManageExtCmd(),
         nullptr,
         new CCollapseAllFolders(m_pApp, m_pModel, this, L"projectbar_07"),
         new CReloadProjectCmd(m_pModel, L"projectbar_04"),
         new CModifyProjectCmd(m_pModel, L"projectbar_08")});
    add(m_menus[SelectionMenu],
        {new COpenCmd(this, L"open_01"),
         new CSaveFileCmd(this, std::wstring()),
         new CCloseFileCmd(this, std::wstring()),
         nullptr,
         new CRemoveFromPrjCmd(2, this, std::wstring())});
}

int CProjectBrowserCtrl::OnContextMenu(const QPoint &global)
{
    QTreeWidgetItem *item = itemAt(viewport()->mapFromGlobal(global));
    const Node node = NodeOf(item);
    if (!item || !node)
        return 0;
    if (!item->isSelected()) {
        clearSelection();
        setCurrentItem(item);
    }
    m_pContextItem = item;
    MenuKind kind = FileMenu;
    if (selectedItems().size() > 1)
        kind = SelectionMenu;
    else if (node->kind == SProjectNode::Folder)
        kind = FolderMenu;
    else if (node->kind == SProjectNode::ProjectFile || !node.parent())
        kind = RootMenu;
    if (SDK::IContextMenu *menu = m_menus[kind])
        menu->Popup(global);
    return 1;
}

Node CProjectBrowserCtrl::GetCurrentNode()
{
    if (QTreeWidgetItem *item = currentItem())
        return NodeOf(item);
    return NodeOf(m_pContextItem);
}

void CProjectBrowserCtrl::CollapseAll()
{
    collapseAll();
    if (QTreeWidgetItem *first = topLevelItem(0))
        first->setExpanded(true);
}

void CProjectBrowserCtrl::AddNewFile(const std::wstring &kind)
{
    if (Node node = GetCurrentNode())
        m_pModel->CreateNewFile(node, kind);
}

void CProjectBrowserCtrl::AddNewFolder()
{
    if (Node node = GetCurrentNode())
        m_pModel->CreateNewFolder(node);
}

std::vector<Node> CProjectBrowserCtrl::SelectedFileNodes()
{
    std::vector<Node> files;
    QList<QTreeWidgetItem *> items = selectedItems();
    if (items.isEmpty() && currentItem())
        items << currentItem();
    for (QTreeWidgetItem *item : items) {
        const Node node = NodeOf(item);
        if (node && node->kind != SProjectNode::Folder)
            files.push_back(node);
    }
    return files;
}

void CProjectBrowserCtrl::CloseSelectedFiles()
{
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!documents)
        return;
    SDK::CloseSessionPtr session = documents->CreateCloseSession();
    for (const Node &node : SelectedFileNodes())
        session->AddDocumentByPath(node->path);
    session->Close();
}

void CProjectBrowserCtrl::SaveSelectedFiles()
{
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!documents)
        return;
    for (const Node &node : SelectedFileNodes()) {
        if (SDK::IDocument *document = documents->FindDocument(node->path))
            document->Save();
    }
}

void CProjectBrowserCtrl::OpenSelectedItems()
{
    SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!documents)
        return;
    for (const Node &node : SelectedFileNodes())
        documents->OpenDocument(node->path, nullptr, 1);
}

void CProjectBrowserCtrl::RemoveSelectedItems()
{
    QList<QTreeWidgetItem *> items = selectedItems();
    if (items.isEmpty() && currentItem())
        items << currentItem();
    std::vector<std::wstring> paths;
    for (QTreeWidgetItem *item : items) {
        const Node node = NodeOf(item);
        // The project root stays.
        if (node && node.parent())
            paths.push_back(node->path);
    }
    if (paths.empty())
        return;
    CRemoveFromPrjDlg dialog(window());
    TE::Base::ShowDialog(dialog);
    const int result = dialog.GetResult();
    if (result == CRemoveFromPrjDlg::Keep)
        return;
    // Each path is looked up again: removing a folder takes its children with it.
    for (const std::wstring &path : paths) {
        Node node;
        for (const auto &entry : m_nodes) {
            if (entry.second->path == path) {
                node = entry.second;
                break;
            }
        }
        if (!node)
            continue;
        const bool folder = node->kind == SProjectNode::Folder;
        m_pModel->RemoveItem(node, result == CRemoveFromPrjDlg::Hide);
        if (result == CRemoveFromPrjDlg::Delete) {
            const QString target = QString::fromStdWString(path);
            if (folder)
                QDir(target).removeRecursively();
            else
                QFile::remove(target);
        }
    }
}

void CProjectBrowserCtrl::RenameCurrentItem()
{
    QTreeWidgetItem *item = currentItem() ? currentItem() : m_pContextItem;
    const Node node = NodeOf(item);
    if (!node || !node.parent())
        return;
    m_pEditing = item;
    editItem(item, 0);
}

void CProjectBrowserCtrl::OnItemEdited(QTreeWidgetItem *item)
{
    if (item != m_pEditing)
        return;
    m_pEditing = nullptr;
    const Node node = NodeOf(item);
    if (!node)
        return;
    const QString name = item->text(0);
    if (name == TextOf(*node))
        return;
    if (!m_pModel->RenameItem(node, name.toStdWString())) {
        const QSignalBlocker quiet(this);
        item->setText(0, TextOf(*node));
    }
}

void CProjectBrowserCtrl::OnItemActivated(QTreeWidgetItem *item)
{
    const Node node = NodeOf(item);
    if (!node || node->kind == SProjectNode::Folder)
        return;
    if (SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr)
        documents->OpenDocument(node->path, nullptr, 1);
}

} // namespace Portfolio
} // namespace TE
