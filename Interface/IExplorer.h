#pragma once
// What the program reads of the file explorer ("IExplorer"): its change signal and its
// remote connections, each with a transfer object and a remote base path.

#include "Interface/Signals.h"

#include <string>
#include <tuple>
#include <vector>

namespace TE {
namespace SDK {

// One upload entry: local path, remote path, flags (0).
using TransferEntry = std::tuple<std::wstring, std::wstring, int>;

class IFileTransfer
{
public:
    // Takes the entries and starts their upload.
    virtual void Upload(const std::vector<TransferEntry> &entries) = 0;

protected:
    virtual ~IFileTransfer() = default;
};

class IExplorerConnection
{
public:
    virtual std::wstring GetName() = 0;
    // Null when the connection has no transfer object.
    virtual IFileTransfer *GetUploader() = 0;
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
