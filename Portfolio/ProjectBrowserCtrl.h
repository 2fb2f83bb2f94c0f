#pragma once
// The project browser: the tree of the "Project" bar. It shows the project tree of the
// model and follows the model's signals; its context menus hold the item commands.

#include "Interface/IPortfolio.h"

#include <boost/signals2/connection.hpp>

#include <QTreeWidget>

#include <map>
#include <set>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IContextMenu;
class IContextMenuManager;
} // namespace SDK
namespace Portfolio {

class CPortfolio;

class CProjectBrowserCtrl : public QTreeWidget, public IProjectBrowserCtrl
{
    Q_OBJECT
public:
    explicit CProjectBrowserCtrl(CPortfolio *model);
    ~CProjectBrowserCtrl() override;

    void Init(SDK::IApplication *app);
    void CreateContextMenus(SDK::IContextMenuManager *manager);
    // A context-menu request at a global point: 1 when an item was under it.
    int OnContextMenu(const QPoint &global);

    ProjectTree::sibling_iterator GetCurrentNode() override;
    void CollapseAll() override;
    void AddNewFile(const std::wstring &kind);
    void AddNewFolder();
    void CloseSelectedFiles();
    void SaveSelectedFiles();
    void OpenSelectedItems();
    void RemoveSelectedItems();
    void RenameCurrentItem();

    // The item showing a node; null for none.
    QTreeWidgetItem *ItemOf(ProjectTree::sibling_iterator node) const;

private:
    enum MenuKind { FileMenu, FolderMenu, RootMenu, SelectionMenu, MenuCount };

    void Rebuild();
    QTreeWidgetItem *MakeItem(ProjectTree::sibling_iterator node);
    void AddChildren(QTreeWidgetItem *item, ProjectTree::sibling_iterator node);
    void Forget(QTreeWidgetItem *item);
    ProjectTree::sibling_iterator NodeOf(QTreeWidgetItem *item) const;
    std::vector<ProjectTree::sibling_iterator> SelectedFileNodes();
    static QString TextOf(const SProjectNode &node);
    void OnItemAdded(ProjectTree::sibling_iterator node);
    void OnItemRemoved(ProjectTree::sibling_iterator node);
    void OnItemChanged(ProjectTree::sibling_iterator node);
    void OnFolderAdded(ProjectTree::sibling_iterator node);
    void OnProjectClosed();
    void OnItemActivated(QTreeWidgetItem *item);
    void OnItemEdited(QTreeWidgetItem *item);

    CPortfolio *m_pModel;
    SDK::IApplication *m_pApp = nullptr;
    std::map<const SProjectNode *, QTreeWidgetItem *> m_items;
    std::map<QTreeWidgetItem *, ProjectTree::sibling_iterator> m_nodes;
    std::set<std::wstring> m_expanded;
    QTreeWidgetItem *m_pContextItem = nullptr;
    QTreeWidgetItem *m_pEditing = nullptr;
    SDK::IContextMenu *m_menus[MenuCount] = {};
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Portfolio
} // namespace TE
