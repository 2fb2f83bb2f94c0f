#pragma once
// The project browser: the tree of the "Project" bar. It shows the project tree of the
// model, folders before files, builds a folder's items when the folder is first
// expanded, follows the model's signals, renames in place and holds the item commands'
// context menus.

#include "Interface/IPortfolio.h"
#include "Portfolio/SearchTreeWidget.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <set>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IChildFrame;
class IContextMenu;
class IContextMenuManager;
} // namespace SDK
namespace Portfolio {

class CPortfolio;

// An item of the browser; it knows its node.
class CProjectBrowserTreeItem : public QTreeWidgetItem
{
public:
    explicit CProjectBrowserTreeItem(ProjectTree::sibling_iterator node);
    ~CProjectBrowserTreeItem() override;

    ProjectTree::sibling_iterator GetNode() const { return m_node; }
    // The project file first, then folders, then files; in each group the paths in order
    // without regard to case.
    bool operator<(const QTreeWidgetItem &other) const override;

private:
    ProjectTree::sibling_iterator m_node;
    QString m_path;
};

class CProjectBrowserCtrl : public SDK::CSearchTreeWidget, public IProjectBrowserCtrl
{
    Q_OBJECT
public:
    explicit CProjectBrowserCtrl(CPortfolio *model);
    ~CProjectBrowserCtrl() override;

    void Init(SDK::IApplication *app);

    // IProjectBrowserCtrl
    SProjectNode GetSelectedItem() override;
    std::vector<SProjectNode> GetSelectedItems() override;
    ProjectTree::sibling_iterator GetCurrentNode() override;
    void CollapseAll() override;

    // Actions of the project commands.
    void AddNewFile(const std::wstring &kind);
    void AddNewFolder();
    void OpenSelectedItems();
    void CloseSelectedFiles();
    void SaveSelectedFiles();
    void RemoveSelectedItems();
    void RenameCurrentItem();
    static void RemoveFolderRecursively(const std::wstring &path);
    static void DeleteFileIfExists(const std::wstring &path);

    // Context menus: made once, filled for every project opened.
    void OnCreateContextMenus(SDK::IContextMenuManager *manager);
    void BuildContextMenus();
    // A context-menu request at a global point; true when a menu was shown.
    bool OnContextMenu(const QPoint &global);

    // The item showing a node; null for none.
    CProjectBrowserTreeItem *ItemOf(ProjectTree::sibling_iterator node) const;
    // The item text of a node: its file name; the project file without its extension.
    static QString ItemText(const SProjectNode &node, bool cutExtension);

    // Follows the activated document window (when the project asks for it).
    void OnFrameActivated(SDK::IChildFrame *frame);

public slots:
    void OnItemEndEdit(QTreeWidgetItem *pItm, int nCol);
    void OnItemExpanded(QTreeWidgetItem *pItm);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum MenuKind { RootMenu, FolderMenu, FileMenu, SelectionMenu, MenuCount };

    void Rebuild();
    void Clear();
    CProjectBrowserTreeItem *MakeItem(ProjectTree::sibling_iterator node, bool cutExtension);
    void BuildItem(ProjectTree::sibling_iterator node, QTreeWidgetItem *parent);
    void BuildChildren(ProjectTree::sibling_iterator node, QTreeWidgetItem *item);
    void DeleteItem(QTreeWidgetItem *item);
    void Forget(QTreeWidgetItem *item);
    QTreeWidgetItem *ParentItemOf(ProjectTree::sibling_iterator node) const;
    static ProjectTree::sibling_iterator NodeOf(QTreeWidgetItem *item);
    std::vector<ProjectTree::sibling_iterator> ItemsToRemove();
    std::vector<ProjectTree::sibling_iterator> SelectedNodes(bool filesOnly);
    void FillMenu(MenuKind kind);

    void OnProjectOpened();
    void OnProjectClosed();
    void OnProjectItemAdded(ProjectTree::sibling_iterator node);
    void OnProjectFolderAdded(ProjectTree::sibling_iterator node);
    void OnProjectItemRemoved(ProjectTree::sibling_iterator node);
    void OnProjectItemChanged(ProjectTree::sibling_iterator node);
    void OnBeforeProjectReload();
    void OnAfterProjectReload();

    CPortfolio *m_pModel;
    SDK::IApplication *m_pApp = nullptr;
    int m_creating = 0;
    QTreeWidgetItem *m_pContextItem = nullptr;
    QTreeWidgetItem *m_pClickedItem = nullptr;
    std::map<const SProjectNode *, CProjectBrowserTreeItem *> m_items;
    std::set<std::wstring> m_expandedPaths;
    SDK::IContextMenu *m_menus[MenuCount] = {};
    // Item changes made by the browser itself are not the end of an edit.
    int m_quiet = 0;
    // Children built in one go are sorted once at the end.
    int m_deferSort = 0;
    std::vector<boost::signals2::scoped_connection> m_connections;
    boost::signals2::scoped_connection m_frameConnection;
};

} // namespace Portfolio
} // namespace TE
