#pragma once
// The transfer object of one explorer connection: lists remote folders, and uploads and
// downloads lists of items on a worker thread, one connection per list.

#include "Interface/IExplorer.h"
#include "Outside/Dirview/RemoteConnection.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace TE {
namespace SDK {
class IStatusBar;
}
namespace Dirview {

class CCurlSession;

class CFileTransfer final : public QObject, public SDK::IFileTransfer
{
    Q_OBJECT
public:
    explicit CFileTransfer(const SConnectionInfo &info);
    ~CFileTransfer() override;

    // Takes effect for the next list.
    void SetInfo(const SConnectionInfo &info);
    SConnectionInfo Info() const;

    // Upload on save: while a transfer runs, the files are uploaded right after it.
    void Upload(const std::vector<SDK::TransferEntry> &entries) override;
    bool IsBusy() override { return m_busy.load(); }
    bool GetFolderTree(const std::wstring &remoteFolder, SDK::TransferTree &tree, bool recursive) override;
    void UploadItems(const SDK::TransferList &items) override;
    void DownloadItems(const SDK::TransferList &items) override;

    // Where the lines go (called on any thread; by default nowhere); failure is false
    // for the lines that report no fault (a list done without one, a cancelled prompt).
    void SetLineSink(std::function<void(const QString &line, bool failure)> sink) { m_lineSink = std::move(sink); }
    // The status bar that shows the progress (may give null).
    void SetStatusBar(std::function<SDK::IStatusBar *()> bar) { m_statusBar = std::move(bar); }

    // The program's own known-hosts file for SFTP host keys.
    static QString KnownHostsFile();

signals:
    // A list has ended (GUI thread); download is true for a download list.
    void finished(bool download);

private:
    void Start(const SDK::TransferList &items, bool download);
    // Runs the list, then the uploads of files saved meanwhile, until none is left.
    void Run(SDK::TransferList items, bool download);
    void RunList(const SDK::TransferList &items, bool download);
    bool UploadOne(CCurlSession &session, const SDK::STransferItem &item);
    bool DownloadOne(CCurlSession &session, const SDK::STransferItem &item, const QString &root);
    void ListInto(CCurlSession &session, SDK::TransferTree &tree, SDK::TransferTree::sibling_iterator folder,
                  const QString &path, bool recursive, int depth);
    std::unique_ptr<CCurlSession> NewSession();
    bool AskHostKey(const QString &host, const QString &type, const QString &fingerprint);
    void Line(const QString &text, bool failure = true);
    // Asks for the password when the login needs one that this run does not know; false
    // when the user cancels (or nobody can be asked).
    bool EnsurePassword();
    // After a failed connection: a password typed at the prompt is dropped, so that the
    // next list asks again; returns what to tell the user about it.
    QString ForgetAskedPassword();

    mutable std::mutex m_infoMutex;
    SConnectionInfo m_info;
    bool m_passwordAsked = false; // m_info.password came from the prompt
    std::atomic_bool m_busy{false};
    // Files saved while a transfer runs; m_busy changes to false under this lock.
    std::mutex m_queueMutex;
    SDK::TransferList m_queued;
    std::atomic_bool m_stop{false};
    std::thread m_worker;
    std::function<void(const QString &, bool)> m_lineSink;
    std::function<SDK::IStatusBar *()> m_statusBar;
};

} // namespace Dirview
} // namespace TE
