#pragma once
// The dialog in which the user checks the files and folders to upload or download: one
// side of the transfer as a tree of check boxes, folders listed when first expanded.

#include "Interface/IExplorer.h"

#include <QDialog>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <list>
#include <set>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {

// Lists a folder (local or remote) below the first top-level node of a tree: one level
// with a placeholder under every folder, or the whole subtree.
class CTransferFilesGetter
{
public:
    virtual void GetFiles(const std::wstring &folder, SDK::TransferTree &tree, bool recursive) = 0;

protected:
    virtual ~CTransferFilesGetter() = default;
};

class CProjectUploadDlg;

class CProjectUploadFilesTreeItem : public QTreeWidgetItem
{
public:
    // node null: a placeholder.
    CProjectUploadFilesTreeItem(QTreeWidgetItem *parent, SDK::STransferTreeNode *node);
    SDK::STransferTreeNode *Node() const;
    bool IsPlaceholder() const { return text(0).isEmpty() && !Node(); }
    bool operator<(const QTreeWidgetItem &other) const override;
};

class CProjectUploadFilesTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CProjectUploadFilesTree(CProjectUploadDlg *dialog);
    void OnItemExpanded(QTreeWidgetItem *item);
    void CollectChecked(std::list<SDK::STransferTreeNode> &list, QTreeWidgetItem *item);
    static void PropagateCheckState(QTreeWidgetItem *item, Qt::CheckState state);

private:
    CProjectUploadDlg *m_pDialog;
};

class CProjectUploadDlg : public QDialog
{
    Q_OBJECT
public:
    CProjectUploadDlg(SDK::IApplication *app,
                      CTransferFilesGetter *getter,
                      SDK::TransferTree *firstTree,
                      const std::wstring &initialPath,
                      const std::wstring &title,
                      QWidget *parent);

    const std::list<SDK::STransferTreeNode> &GetChosenNodes() const { return m_chosen; }
    CProjectUploadFilesTree *GetTree() const { return m_pTree; }

    void AddNode(QTreeWidgetItem *parent, const SDK::TransferTree &tree, SDK::TransferTree::sibling_iterator node);
    void ExpandNode(QTreeWidgetItem *folder);
    void LoadSubtree(const std::wstring &folder, std::list<SDK::STransferTreeNode> &list);
    std::set<std::wstring> GetPreselectedPaths();
    void SelectInitial();

    void accept() override;

private:
    SDK::IApplication *m_pApp;
    CProjectUploadFilesTree *m_pTree = nullptr;
    SDK::TransferTree *m_pFirstTree;
    std::list<SDK::STransferTreeNode> m_chosen;
    std::list<SDK::STransferTreeNode> m_store;
    CTransferFilesGetter *m_pGetter;
    std::wstring m_initialPath;
    std::wstring m_title;
};

} // namespace Portfolio
} // namespace TE
