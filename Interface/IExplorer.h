#pragma once
// What the program reads of the file explorer ("IExplorer"): its change signal and its
// remote connections, each with a transfer object and a remote base path.

#include "Interface/Signals.h"
#include "Interface/Tree.h"

#include <QIcon>

#include <list>
#include <string>
#include <tuple>
#include <vector>

namespace TE {
namespace SDK {

// One upload entry: local path, remote path, flags (0).
using TransferEntry = std::tuple<std::wstring, std::wstring, int>;

// One transfer of a list: local path, remote path ("/" separators), kind (0 file,
// 1 folder).
struct STransferItem
{
    std::wstring localPath;
    std::wstring remotePath;
    int kind = 0;

    bool operator==(const STransferItem &o) const
    {
        return localPath == o.localPath && remotePath == o.remotePath && kind == o.kind;
    }
};
using TransferList = std::list<STransferItem>;

// The one form in which remote paths are joined and compared: no "//", no "/" at the
// end ("/" itself stays), a backslash read as "/".
inline std::wstring NormalRemotePath(const std::wstring &path)
{
    std::wstring out;
    out.reserve(path.size());
    for (wchar_t c : path) {
        if (c == L'\\')
            c = L'/';
        if (c == L'/' && !out.empty() && out.back() == L'/')
            continue;
        out += c;
    }
    if (out.size() > 1 && out.back() == L'/')
        out.pop_back();
    return out;
}

// One node of a transfer tree: a local or remote file or folder. A node with an empty
// name is a placeholder below a folder not listed yet.
struct STransferTreeNode
{
    std::wstring name;
    std::wstring path;
    int kind = 0;
    QIcon icon;
};
using TransferTree = Portfolio::tree<STransferTreeNode>;

class IFileTransfer
{
public:
    // Takes the entries and starts their upload.
    virtual void Upload(const std::vector<TransferEntry> &entries) = 0;
    // True while a transfer of this connection runs.
    virtual bool IsBusy() = 0;
    // Lists the remote folder into tree: one top-level node for the folder, its entries
    // below it (their subtrees too when recursive). Names the server should not give
    // are left out. Returns false, with the tree holding the folder only, when the
    // folder cannot be listed.
    virtual bool GetFolderTree(const std::wstring &remoteFolder, TransferTree &tree, bool recursive) = 0;
    // Take the list and start the transfers on a worker; each failed item is reported
    // as a line of the output bar.
    virtual void UploadItems(const TransferList &items) = 0;
    // The first item with an empty remote path names the local folder that every
    // download must stay inside.
    virtual void DownloadItems(const TransferList &items) = 0;

protected:
    virtual ~IFileTransfer() = default;
};

class IExplorerConnection
{
public:
    virtual std::wstring GetName() = 0;
    // Null when the connection has no transfer object.
    virtual IFileTransfer *GetUploader() = 0;
    // The text put in front of a project's remote folder.
    virtual std::wstring GetBasePath() = 0;

protected:
    virtual ~IExplorerConnection() = default;
};

class IExplorer
{
public:
    // Something the explorer shows has changed.
    Signal<void()> sigChanged;

    // The connection names, then "<Create new>".
    virtual std::vector<std::wstring> GetServersStringList() = 0;
    // Null for an unknown name.
    virtual IExplorerConnection *FindServerByName(const std::wstring &name) = 0;
    // Shows the local path in the explorer's tree; the second argument is empty.
    virtual void ShowFileInTree(const std::wstring &path, const std::wstring &reserved) = 0;

protected:
    virtual ~IExplorer() = default;
};

} // namespace SDK
} // namespace TE
