/*
 * Both commands follow one sequence: Prepare() finds the project folder, the transfer object and
 * the remote root, a first tree with one top node goes to the dialog, and the checked nodes become
 * pairs of local and remote paths. While the dialog is open it calls back into GetFiles() of the
 * command, which lists the disk for an upload and the server for a download. In these trees kind 1
 * marks a folder, and a child without a name stands for content not listed yet. The first chosen
 * node is the top folder and is dropped before paths are mapped.
 */
#include "Portfolio/ProjectTransferCmds.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IPortfolio.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"
#include "Portfolio/Portfolio.h"
#include "Portfolio/WorkSpaceCommandCtrl.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace TE {
namespace Portfolio {

using SDK::STransferItem;
using SDK::STransferTreeNode;
using SDK::TransferList;
using SDK::TransferTree;

namespace {

QString Q(const std::wstring &s)
{
    return QString::fromStdWString(s);
}

std::wstring W(const QString &s)
{
    return s.toStdWString();
}

void Warn(SDK::IApplication *app, const QString &text)
{
    TE::Base::ShowMessage(MainWindowOf(app),
                          QMessageBox::Warning,
                          QStringLiteral("Warning"),
                          text,
                          QMessageBox::Ok,
                          QMessageBox::Ok);
}

// The last component of a folder path ("" for "/" or "").
QString LastComponent(const QString &folder)
{
    // Without a separator both searches give -1, so mid(0) returns the whole text. "C:/work/site"
    // is cut after index 7 and gives "site".
    const int at = qMax(folder.lastIndexOf(QLatin1Char('/')), folder.lastIndexOf(QLatin1Char('\\')));
    return folder.mid(at + 1);
}

// Copies the children of from (with their subtrees) below to; listed folders without
// children get a placeholder, so that they can be expanded.
void CopyChildren(const TransferTree &, TransferTree::sibling_iterator from, TransferTree &target,
                  TransferTree::sibling_iterator to)
{
    // Nodes are copied by value, so the source tree may be destroyed afterwards. A folder that is
    // really empty also gets a placeholder, since an empty listing cannot be told from one not
    // fetched.
    for (auto child = from.begin(); child != from.end(); ++child) {
        const auto copy = target.append_child(to, *child);
        if (child->kind == 1 && !child.begin())
            target.append_child(copy, STransferTreeNode());
        else
            CopyChildren(target, child, target, copy);
    }
}

IProjectBrowserCtrl *BrowserOf(SDK::IApplication *app)
{
    // A failing component lookup counts as having no browser. The raw pointer outlives the local
    // shared pointer, so the component must be kept alive elsewhere.
    try {
        auto component = boost::dynamic_pointer_cast<IPMComponent>(app->GetComponent(L"IPMComponent"));
        return component ? component->GetProjectBrowserCtrl() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

std::wstring RemoteRoot(const std::wstring &prefix, const std::wstring &folder)
{
    // The order matters: a blank folder becomes "/" first, and both tests below then find their
    // slash, so the result is a single "/" and not two. The prefix is put in front unchanged.
    QString dir = Q(folder).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (dir.isEmpty())
        dir = QStringLiteral("/");
    if (!dir.startsWith(QLatin1Char('/')))
        dir.prepend(QLatin1Char('/'));
    if (!dir.endsWith(QLatin1Char('/')))
        dir.append(QLatin1Char('/'));
    return prefix + W(dir);
}

// --- CTransferPrjCmd ---

void CTransferPrjCmd::Update(SDK::ICommandUI *ui)
{
    if (!ui)
        return;
    try {
        if (!m_pModel || m_pModel->GetProjectFilePath().empty()) {
            ui->Enable(0);
            return;
        }
        // Trimmed as in Prepare(), so both look for the same server and a name of blanks counts as
        // none.
        const std::wstring name = W(Q(m_pModel->GetFtpConnection()).trimmed());
        if (name.empty()) {
            ui->Enable(0);
            return;
        }
        auto explorer = boost::dynamic_pointer_cast<SDK::IExplorer>(m_pApp->GetComponent(L"IExplorer"));
        SDK::IExplorerConnection *server = explorer ? explorer->FindServerByName(name) : nullptr;
        SDK::IFileTransfer *transfer = server ? server->GetUploader() : nullptr;
        // A missing server or transfer object disables the command, and so does a transfer still
        // running.
        ui->Enable(transfer && !transfer->IsBusy() ? 1 : 0);
    } catch (...) {
        // Execute tells what is wrong.
        ui->Enable(1);
    }
}

std::wstring CTransferPrjCmd::GetContextPath()
{
    try {
        SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
        SDK::IDocument *active = documents ? documents->GetActiveDocument() : nullptr;
        return active ? active->GetTitle() : std::wstring();
    } catch (...) {
        return std::wstring();
    }
}

std::wstring CTransferPrjCmd::ContextPath(const std::wstring &folder)
{
    // The active document is the first candidate. The browser's selection replaces it when the
    // browser has the focus or no document is open, but a selected project file node is ignored.
    QString path = Q(GetContextPath());
    IProjectBrowserCtrl *browser = BrowserOf(m_pApp);
    QWidget *browserWidget = dynamic_cast<QWidget *>(browser);
    const bool browserFocused = browserWidget && QApplication::focusWidget() == browserWidget;
    if (browser && (browserFocused || path.isEmpty())) {
        const SProjectNode selected = browser->GetSelectedItem();
        if (selected.kind != SProjectNode::ProjectFile)
            path = Q(selected.path);
    }
    // Second chance: a document outside the project says nothing about what to transfer, so the
    // selection is tried even without focus.
    if (browser && !IsPathInside(W(path), folder)) {
        const SProjectNode selected = browser->GetSelectedItem();
        if (selected.kind != SProjectNode::ProjectFile)
            path = Q(selected.path);
    }
    if (!IsPathInside(W(path), folder))
        return std::wstring();
    // The folder is measured as a QString because path is one, and a wide string can have another
    // length for the same text. With folder "C:/work/site", "C:/work/site/css/a.css" becomes
    // "/css/a.css" and then "css/a.css".
    path.remove(0, int(Q(folder).size()));
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    return W(path.replace(QLatin1Char('\\'), QLatin1Char('/')));
}

bool CTransferPrjCmd::Prepare(std::wstring &folder, SDK::IFileTransfer *&transfer, std::wstring &root)
{
    QString projectFolder = Q(m_pModel ? m_pModel->GetProjectFolder() : std::wstring());
    // One character is kept, so "/" survives this loop and is refused further down, where it has
    // no last component. Callers thus get a folder without "/" at its end.
    while (projectFolder.size() > 1 && projectFolder.endsWith(QLatin1Char('/')))
        projectFolder.chop(1);
    // Also covers a null model, which is dereferenced from here on.
    if (projectFolder.isEmpty())
        return false;
    const QString name = Q(m_pModel->GetFtpConnection()).trimmed();
    const QString undefined = Q(Polyglot::CPolyglot::LoadStr(std::wstring(L"FTP/SFTP connection is undefined!")));
    if (name.isEmpty()) {
        Warn(m_pApp, undefined);
        return false;
    }
    transfer = nullptr;
    std::wstring prefix;
    try {
        auto explorer = boost::dynamic_pointer_cast<SDK::IExplorer>(m_pApp->GetComponent(L"IExplorer"));
        SDK::IExplorerConnection *server = explorer ? explorer->FindServerByName(W(name)) : nullptr;
        // A known explorer without such a server is reported as undefined. An absent explorer, an
        // exception or a server without an uploader ends in the other message below.
        if (explorer && !server) {
            Warn(m_pApp, undefined);
            return false;
        }
        if (server) {
            transfer = server->GetUploader();
            prefix = server->GetBasePath();
        }
    } catch (...) {
        // Reported below as a connection that cannot be found.
    }
    if (!transfer) {
        Warn(m_pApp, QStringLiteral("Cannot find connection ") + name + QStringLiteral(". Check it in Explorer tab."));
        return false;
    }
    root = RemoteRoot(prefix, m_pModel->GetFtpDirectory());
    if (LastComponent(projectFolder).isEmpty())
        return false;
    folder = W(projectFolder);
    return true;
}

// --- CUploadPrjCmd ---

SDK::HotKeys CUploadPrjCmd::GetDefaultHotKeys()
{
    return {SDK::SHotKey{Qt::Key_U, SDK::SHotKey::Shift | SDK::SHotKey::Alt}};
}

void CUploadPrjCmd::Execute(int)
{
    std::wstring folder;
    std::wstring root;
    SDK::IFileTransfer *transfer = nullptr;
    if (!Prepare(folder, transfer, root))
        return;
    // The top node gets no path, since its content is listed right here and the node itself is
    // dropped from the result.
    TransferTree first;
    STransferTreeNode top;
    top.name = W(LastComponent(Q(folder)));
    top.icon = m_pModel->GetItemIcon(folder);
    top.kind = 1;
    first.append_child(TransferTree::sibling_iterator(), top);
    GetFiles(folder, first, false);

    // The dialog keeps pointers to this command and to the tree, so both must outlive it.
    CProjectUploadDlg dialog(m_pApp, this, &first, ContextPath(folder), L"Upload", MainWindowOf(m_pApp));
    if (TE::Base::ShowDialog(dialog) != QDialog::Accepted)
        return;
    std::list<STransferTreeNode> chosen = dialog.GetChosenNodes();
    if (chosen.empty())
        return;
    // Folders are collected before their content, so a non-empty list always starts with the top
    // node.
    chosen.pop_front(); // the project folder itself
    TransferList items;
    for (const STransferTreeNode &node : chosen) {
        const std::wstring local = node.path;
        // The length test leaves out the project folder itself.
        if (!IsPathInside(local, folder) || local.size() == folder.size())
            continue;
        const std::wstring relative = local.substr(folder.size());
        const std::wstring remote = root + relative;
        if (!local.empty() && !remote.empty())
            items.push_back({local, remote, node.kind});
    }
    if (items.empty())
        return;
    // Added after the emptiness test, so the entry for the root never starts a transfer on its
    // own.
    items.push_front({root, root, 1});
    transfer->UploadItems(items);
}

void CUploadPrjCmd::GetFiles(const std::wstring &folder, TransferTree &tree, bool recursive)
{
    // New entries go below the first top node, so the caller must supply a tree that has one.
    const auto top = tree.begin();
    if (!top)
        return;
    // Symbolic links are left out, so a link to a parent folder cannot make the recursion endless.
    // Sorting is left to the dialog.
    const QFileInfoList entries = QDir(Q(folder)).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        const bool isFolder = entry.isDir();
        if (isFolder && m_pModel->IsIgnoredFolder(W(entry.fileName())))
            continue;
        STransferTreeNode node;
        node.name = W(entry.fileName());
        node.path = W(entry.absoluteFilePath());
        node.kind = isFolder ? 1 : 0;
        node.icon = m_pModel->GetItemIcon(node.path);
        const auto added = tree.append_child(top, node);
        if (!isFolder)
            continue;
        if (recursive) {
            // GetFiles() only fills below the top of a tree, so a subfolder is listed in a tree of
            // its own and then copied under its node.
            TransferTree sub;
            STransferTreeNode subTop;
            subTop.kind = 1;
            sub.append_child(TransferTree::sibling_iterator(), subTop);
            GetFiles(node.path, sub, true);
            CopyChildren(sub, sub.begin(), tree, added);
        } else {
            // The disk is not read for this, so an empty folder looks expandable too until it is
            // opened.
            tree.append_child(added, STransferTreeNode());
        }
    }
}

// --- CDownloadPrjCmd ---

SDK::HotKeys CDownloadPrjCmd::GetDefaultHotKeys()
{
    return {SDK::SHotKey{Qt::Key_D, SDK::SHotKey::Shift | SDK::SHotKey::Alt}};
}

void CDownloadPrjCmd::Execute(int)
{
    std::wstring folder;
    std::wstring root;
    // Cleared first because Prepare() can return before it touches the pointer, which would
    // otherwise still be that of an earlier run. It is a member because GetFiles() needs it while
    // the dialog is open.
    m_pTransfer = nullptr;
    if (!Prepare(folder, m_pTransfer, root))
        return;
    TransferTree listing;
    m_pTransfer->GetFolderTree(root, listing, false);
    TransferTree first;
    // An empty listing leaves the tree without a top node, and nothing can then be chosen.
    if (const auto top = listing.begin()) {
        const auto copy = first.append_child(TransferTree::sibling_iterator(), *top);
        CopyChildren(listing, top, first, copy);
    }
    CProjectUploadDlg dialog(m_pApp, this, &first, ContextPath(folder), L"Download", MainWindowOf(m_pApp));
    if (TE::Base::ShowDialog(dialog) != QDialog::Accepted)
        return;
    std::list<STransferTreeNode> chosen = dialog.GetChosenNodes();
    if (chosen.empty())
        return;
    chosen.pop_front(); // the remote root itself
    // Paths are compared in one form, whatever the base path and folder look like: each
    // chosen node lands at its place below the root in the project folder.
    const QString rootPath = Q(SDK::NormalRemotePath(root));
    // The closing slash keeps siblings out: for root "/www/site", "/www/site2/a" does not match
    // "/www/site/". A match such as "/www/site/css/a.css" loses its first 10 characters and lands
    // at "css/a.css" in the project folder.
    const QString below = rootPath == QLatin1String("/") ? rootPath : rootPath + QLatin1Char('/');
    TransferList items;
    for (const STransferTreeNode &node : chosen) {
        const QString remote = Q(SDK::NormalRemotePath(node.path));
        if (!remote.startsWith(below) || remote.size() == below.size())
            continue;
        const QString local = Q(folder) + QLatin1Char('/') + remote.mid(below.size());
        // The entry for the local project folder comes first, and only once a node has passed the
        // test above.
        if (items.empty())
            items.push_back({folder, std::wstring(), 1});
        items.push_back({W(local), W(remote), node.kind});
    }
    if (!items.empty())
        m_pTransfer->DownloadItems(items);
}

void CDownloadPrjCmd::GetFiles(const std::wstring &folder, TransferTree &tree, bool recursive)
{
    const auto top = tree.begin();
    if (!top || !m_pTransfer)
        return;
    TransferTree listing;
    // The folder is a remote path here. The listing brings its own top node, so only the children
    // of that node are copied below the caller's.
    m_pTransfer->GetFolderTree(folder, listing, recursive);
    if (const auto listed = listing.begin())
        CopyChildren(listing, listed, tree, top);
}

} // namespace Portfolio
} // namespace TE
