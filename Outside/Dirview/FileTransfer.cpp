/*
 * Moves files and folders between the local disk and one remote connection, and lists remote
 * folder trees. Upload, UploadItems and DownloadItems lead to Start, which gets a password if one
 * is needed, claims m_busy and hands the list to a worker thread. There Run works through that
 * list and then the uploads queued meanwhile, with RunList passing the items one by one to
 * UploadOne or DownloadOne over one session. GetFolderTree works on its caller's thread instead.
 * The connection data is shared under m_infoMutex and the queue under m_queueMutex, while m_stop
 * ends a running transfer early.
 */
#include "Outside/Dirview/FileTransfer.h"

#include "Interface/IStatusBar.h"
#include "Lib/MessageBox.h"
#include "Outside/Dirview/CurlSession.h"
#include "Outside/Dirview/ExplorerBar.h"
#include "Outside/Dirview/RemoteListing.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TE {
namespace Dirview {

using SDK::STransferItem;
using SDK::STransferTreeNode;
using SDK::TransferList;
using SDK::TransferTree;

namespace {

QString Q(const std::wstring &s)
{
    return QString::fromStdWString(s);
}

// Whether path is folder or lies below it, separators respected.
bool IsInside(const QString &path, const QString &folder)
{
    // The trailing slash in the prefix keeps siblings apart: for the folder "/a/b" the prefix is
    // "/a/b/", so "/a/b/c" is inside and "/a/bc" is not. The root "/" already ends in a slash and
    // is used as it is. This compares text only, so callers must pass paths that are cleaned or
    // resolved first.
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

// Control characters end an FTP command: a path holding one is never sent.
bool HasControlCharacters(const QString &path)
{
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// The path with every symbolic link on the way resolved, the last component's too,
// also where a link's target does not exist (what a write to the path would reach).
// Empty when the links loop.
QString ResolvedPath(const QString &path)
{
    // pending holds the components still to walk, done the part already resolved. Example: for
    // "/a/l/f" with l linking to "../x", done is "/a" when l is read, pending becomes "..", "x",
    // "f", and the result is "/x/f".
    QStringList pending = QDir::cleanPath(QDir::current().absoluteFilePath(path)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString done;
    int links = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // A ".." out of a link's target is taken against the resolved part, as the system does
            // it. With done empty, lastIndexOf gives -1 and qMax keeps the path at the root.
            done.truncate(qMax(0, done.lastIndexOf(QLatin1Char('/'))));
            continue;
        }
        const QString next = done + QLatin1Char('/') + part;
        char target[4096];
        const ssize_t n = readlink(QFile::encodeName(next).constData(), target, sizeof(target) - 1);
        if (n < 0) {
            done = next; // not a link (or not there)
            continue;
        }
        // Counts links over the whole walk, so two links that point at each other end here instead
        // of looping forever. The empty result then fails the IsInside test in DownloadOne, and
        // the item is skipped.
        if (++links > 40)
            return QString();
        // readlink does not end the text with a zero byte, so the length it returned must be used.
        const QString to = QFile::decodeName(QByteArray(target, int(n)));
        if (to.startsWith(QLatin1Char('/')))
            done.clear();
        // The target's components go in front of the rest. A relative target continues from the
        // folder that holds the link, because done was not advanced to the link itself; an
        // absolute one starts over from the root.
        pending = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
    }
    return done.isEmpty() ? QStringLiteral("/") : done;
}

// Creates a new empty file with a name of its own in folder, with mode (less the umask);
// returns its path, or empty with the reason in error.
QString NewLocalFile(const QString &folder, const QString &name, mode_t mode, QString &error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = folder + QStringLiteral("/.") + name + QStringLiteral(".tessel-")
                             + QString::number(QRandomGenerator::global()->generate(), 16);
        // O_EXCL makes the test for an existing name and the creation one step, so a file or link
        // already there is never opened or overwritten.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            ::close(fd);
            // The file exists from here on, empty and closed. The caller owns it and must rename
            // or remove it.
            return path;
        }
        // Only a taken name is worth another random number. Other errors, such as a missing write
        // permission, would come back for each name, so they end the search at once.
        if (errno != EEXIST) {
            error = QString::fromLocal8Bit(strerror(errno));
            return QString();
        }
    }
    error = QStringLiteral("no free temporary name");
    return QString();
}

// Empty parts are dropped, so "/a/b/" gives "b"; the root has no parts and gives "/".
QString LastComponent(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QStringLiteral("/") : parts.last();
}

} // namespace

CFileTransfer::CFileTransfer(const SConnectionInfo &info)
    : m_info(info)
{
    EnsureCurlInit();
}

CFileTransfer::~CFileTransfer()
{
    // Setting m_stop first makes RunList end before its next item and drops queued uploads. Events
    // must be processed during the wait, because a worker blocked in a password or host key
    // question can only go on once this thread has run the dialog.
    m_stop = true;
    // The worker may wait for an answer on this thread.
    while (m_busy.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Run clears m_busy a little before it returns and still uses this object after that. The join
    // keeps the members alive until the thread has really ended.
    if (m_worker.joinable())
        m_worker.join();
}

void CFileTransfer::SetInfo(const SConnectionInfo &info)
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    m_info = info;
    // The new data replaces a password typed earlier too, so EnsurePassword asks again if the new
    // data brings none.
    m_passwordAsked = false;
}

// Returns a copy made under the lock, so the worker can go on using it while SetInfo changes the
// original.
SConnectionInfo CFileTransfer::Info() const
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    return m_info;
}

QString CFileTransfer::KnownHostsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/known_hosts");
}

// Returns true when the transfer may go on: no password is needed (SFTP with a key file), one is
// set, or the question was already answered. It returns false when the dialog is cancelled or
// there is no QApplication to show it. Both the worker and the application's thread may call this.
bool CFileTransfer::EnsurePassword()
{
    const SConnectionInfo info = Info();
    const bool usesPassword = info.protocol != SConnectionInfo::Sftp || info.keyFile.isEmpty();
    {
        std::lock_guard<std::mutex> lock(m_infoMutex);
        // m_passwordAsked is tested beside the password itself, so an empty answer counts as an
        // answer and is not asked for again at each transfer.
        if (!usesPassword || !m_info.password.isEmpty() || m_passwordAsked)
            return true;
    }
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return false;
    bool accepted = false;
    QString password;
    // The dialog runs with m_infoMutex free. Holding it would block each Info() call, on this
    // thread or another, for as long as the dialog is open.
    const auto ask = [&info, &accepted, &password] {
        CPasswordDlg dialog(info, QApplication::activeWindow());
        accepted = TE::Base::ShowDialog(dialog) == QDialog::Accepted;
        if (accepted)
            password = dialog.Password();
    };
    // Widgets may be used only on the application's thread. A blocking queued call to the thread
    // one is already on would deadlock, so there the dialog is called directly; the worker waits
    // until it is answered.
    if (QThread::currentThread() == app->thread())
        ask();
    else
        QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    if (!accepted)
        return false;
    std::lock_guard<std::mutex> lock(m_infoMutex);
    m_info.password = password;
    m_passwordAsked = true;
    return true;
}

// Called after a connection failure, as the typed password may be the wrong one. A password that
// came with the connection data is kept and the result is empty. Otherwise the result is a
// sentence with a leading space, ready to be appended to a message.
QString CFileTransfer::ForgetAskedPassword()
{
    std::lock_guard<std::mutex> lock(m_infoMutex);
    if (!m_passwordAsked)
        return QString();
    m_info.password.clear();
    m_passwordAsked = false;
    return QStringLiteral(" The password is asked for again at the next transfer.");
}

// Runs on the worker as well as on the application's thread, so the sink must cope with both.
// Without a sink the text is dropped.
void CFileTransfer::Line(const QString &text, bool failure)
{
    if (m_lineSink)
        m_lineSink(text, failure);
}

bool CFileTransfer::AskHostKey(const QString &host, const QString &type, const QString &fingerprint)
{
    const QString text = QStringLiteral("The authenticity of host %1 can't be established.\n"
                                        "Its %2 key fingerprint is %3.\n"
                                        "Do you trust this host and want to continue connecting?")
                             .arg(host, type, fingerprint);
    // The answer starts as No, which is also the dialog's default button, so a host is accepted
    // only by an explicit Yes.
    int answer = QMessageBox::No;
    const auto ask = [&answer, &text] {
        answer = TE::Base::ShowMessage(nullptr,
                                       QMessageBox::Question,
                                       QStringLiteral("Unknown host key"),
                                       text,
                                       QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::No);
    };
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        ask();
    else
        QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    return answer == QMessageBox::Yes;
}

std::unique_ptr<CCurlSession> CFileTransfer::NewSession()
{
    auto session = std::make_unique<CCurlSession>(Info(), KnownHostsFile(),
                                                  [this](const QString &h, const QString &t, const QString &f) {
                                                      // After a stop no question is opened any more and
                                                      // the key counts as refused.
                                                      return !m_stop && AskHostKey(h, t, f);
                                                  });
    // The session keeps a pointer to m_stop and its callback holds this, so a session must not
    // outlive the transfer object. The callers here keep it in a local variable.
    session->SetStopFlag(&m_stop);
    return session;
}

// Fills tree with the folder as its top node and its entries below. The top node is added before
// anything can fail, so after a false result the tree holds just that node. A subfolder that
// cannot be listed is reported by ListInto and stays without children, but the result is still
// true.
bool CFileTransfer::GetFolderTree(const std::wstring &remoteFolder, TransferTree &tree, bool recursive)
{
    tree.clear();
    const QString folder = NormalRemotePath(Q(remoteFolder));
    STransferTreeNode top;
    top.name = LastComponent(folder).toStdWString();
    top.path = folder.toStdWString();
    top.kind = 1;
    const auto root = tree.append_child(TransferTree::sibling_iterator(), top);
    if (!EnsurePassword()) {
        Line(QStringLiteral("Cannot list \"%1\" on \"%2\": no password was given.").arg(folder, Info().name));
        return false;
    }
    const std::unique_ptr<CCurlSession> session = NewSession();
    QByteArray listing;
    if (!session->List(folder, listing)) {
        Line(QStringLiteral("Cannot list \"%1\" on \"%2\": %3").arg(folder, Info().name, session->Error())
             + (session->IsConnectionFailure() ? ForgetAskedPassword() : QString()));
        return false;
    }
    // The first level is listed already; the rest comes through ListInto.
    const bool sftp = Info().protocol == SConnectionInfo::Sftp;
    QStringList skipped;
    const QVector<SRemoteEntry> entries = ParseListing(listing, sftp, &skipped);
    for (const QString &name : skipped)
        Line(QStringLiteral("Skipped the name \"%1\" listed by the server in \"%2\".").arg(name, folder));
    for (const SRemoteEntry &e : entries) {
        STransferTreeNode node;
        node.name = e.name.toStdWString();
        node.path = JoinRemote(folder, e.name).toStdWString();
        node.kind = e.folder ? 1 : 0;
        const auto child = tree.append_child(root, node);
        if (recursive && e.folder)
            ListInto(*session, tree, child, Q(node.path), true, 1);
    }
    return true;
}

void CFileTransfer::ListInto(CCurlSession &session, TransferTree &tree, TransferTree::sibling_iterator folder,
                             const QString &path, bool recursive, int depth)
{
    // The entries of the top folder are passed with depth 1, so folders at depths 1 to 64 are
    // listed and one at 65 is only reported. This bounds the recursion when a server shows a
    // folder inside itself.
    if (depth > 64) {
        Line(QStringLiteral("\"%1\" lies too deep and is not listed.").arg(path));
        return;
    }
    QByteArray listing;
    if (!session.List(path, listing)) {
        Line(QStringLiteral("Cannot list \"%1\" on \"%2\": %3").arg(path, Info().name, session.Error()));
        return;
    }
    QStringList skipped;
    const QVector<SRemoteEntry> entries = ParseListing(listing, Info().protocol == SConnectionInfo::Sftp, &skipped);
    for (const QString &name : skipped)
        Line(QStringLiteral("Skipped the name \"%1\" listed by the server in \"%2\".").arg(name, path));
    for (const SRemoteEntry &e : entries) {
        STransferTreeNode node;
        node.name = e.name.toStdWString();
        node.path = JoinRemote(path, e.name).toStdWString();
        node.kind = e.folder ? 1 : 0;
        const auto child = tree.append_child(folder, node);
        if (recursive && e.folder)
            ListInto(session, tree, child, Q(node.path), true, depth + 1);
    }
}

void CFileTransfer::Upload(const std::vector<SDK::TransferEntry> &entries)
{
    TransferList items;
    for (const SDK::TransferEntry &e : entries)
        items.push_back({std::get<0>(e), std::get<1>(e), std::get<2>(e) == 1 ? 1 : 0});
    // A file saved while a transfer runs is uploaded right after it, once, as it is then.
    QStringList queued;
    {
        // Run decides under this same mutex whether the queue is empty and clears m_busy there. So
        // a file added here is either seen by the worker before it ends, or m_busy is already
        // false and the upload is started below.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_busy.load()) {
            for (const STransferItem &item : items) {
                // Two entries with the same normalized remote path are one upload. The later one
                // replaces the earlier in its place, so a file saved five times during a transfer
                // is sent once.
                const auto same = std::find_if(m_queued.begin(), m_queued.end(), [&item](const STransferItem &q) {
                    return NormalRemotePath(Q(q.remotePath)) == NormalRemotePath(Q(item.remotePath));
                });
                if (same == m_queued.end())
                    m_queued.push_back(item);
                else
                    *same = item;
                queued << Q(item.localPath);
            }
        }
    }
    // Also reached with an empty list, which Start ignores.
    if (queued.isEmpty()) {
        Start(items, false);
        return;
    }
    for (const QString &file : queued)
        Line(QStringLiteral("\"%1\" is uploaded to \"%2\" when the running transfer ends.").arg(file, Info().name), false);
}

void CFileTransfer::UploadItems(const TransferList &items)
{
    Start(items, false);
}

void CFileTransfer::DownloadItems(const TransferList &items)
{
    Start(items, true);
}

void CFileTransfer::Start(const TransferList &items, bool download)
{
    if (items.empty())
        return;
    // This early test avoids asking for a password for a transfer that cannot start anyway. It
    // claims nothing.
    if (m_busy.load()) {
        Line(QStringLiteral("A transfer of \"%1\" is running: the new one is not started.").arg(Info().name));
        return;
    }
    // Asked before the worker starts: nothing is sent without it.
    if (!EnsurePassword()) {
        Line(QStringLiteral("Transfer of \"%1\" cancelled: no password was given.").arg(Info().name), false);
        return;
    }
    bool idle = false;
    // The password dialog processes events, so another transfer may have started while it was
    // open. Only the exchange from false to true claims the worker, and one caller at most wins
    // it.
    if (!m_busy.compare_exchange_strong(idle, true)) {
        Line(QStringLiteral("A transfer of \"%1\" is running: the new one is not started.").arg(Info().name));
        return;
    }
    // The last worker is done but its thread is still joinable. Assigning to a joinable
    // std::thread ends the program, so it is joined first.
    if (m_worker.joinable())
        m_worker.join();
    // A stop left over from the last transfer would otherwise end this one before its first item.
    m_stop = false;
    m_worker = std::thread([this, items, download] { Run(items, download); });
}

// Takes the list by value, because it is swapped with the queue after each round. m_busy stays
// true between rounds, so no other transfer can slip in.
void CFileTransfer::Run(TransferList items, bool download)
{
    for (;;) {
        RunList(items, download);
        // Kept for the signal below, as download is set to false when queued files follow: only
        // Upload fills the queue.
        const bool downloaded = download;
        SDK::IStatusBar *bar = m_statusBar ? m_statusBar() : nullptr;
        bool more = false;
        int dropped = 0;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            more = !m_queued.empty() && !m_stop;
            if (more) {
                items.swap(m_queued);
                m_queued.clear();
                download = false;
            } else {
                // Files are left here only when the transfer was stopped; they are counted for the
                // message and dropped.
                dropped = int(m_queued.size());
                m_queued.clear();
                // Idle before the bar's end is announced: what refreshes on that end (the
                // transfer commands' states) sees the transfer over.
                m_busy = false;
            }
        }
        if (bar)
            bar->EndProgress();
        // Posted to this object's own thread, so slots do not run on the worker. It is sent once
        // for each list, also when queued uploads follow.
        QMetaObject::invokeMethod(this, [this, downloaded] { emit finished(downloaded); }, Qt::QueuedConnection);
        if (dropped > 0)
            Line(QStringLiteral("Transfer of \"%1\" stopped: %2 saved file(s) not uploaded.").arg(Info().name).arg(dropped));
        if (!more)
            return;
        // RunList may have forgotten the typed password after a connection failure, so the next
        // round may have to ask again.
        if (!EnsurePassword()) {
            Line(QStringLiteral("Transfer of \"%1\" cancelled: no password was given.").arg(Info().name), false);
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_queued.clear();
            m_busy = false;
            return;
        }
    }
}

void CFileTransfer::RunList(const TransferList &items, bool download)
{
    const QString name = Info().name;
    SDK::IStatusBar *bar = m_statusBar ? m_statusBar() : nullptr;
    const QString what = download ? QStringLiteral("Downloading from ") : QStringLiteral("Uploading to ");
    if (bar)
        bar->StartProgress(int(items.size()), 1, (what + name).toStdWString());
    QString root;
    if (download) {
        // The item with an empty remote path stands for the local folder itself. Its local path
        // becomes the root that DownloadOne keeps all other items inside; without such an item
        // nothing is downloaded.
        for (const STransferItem &item : items) {
            if (item.remotePath.empty()) {
                root = QDir::cleanPath(Q(item.localPath));
                break;
            }
        }
        if (root.isEmpty())
            Line(QStringLiteral("Download from \"%1\": no local folder given, nothing is written.").arg(name));
    }
    const std::unique_ptr<CCurlSession> session = NewSession();
    int done = 0;
    int failed = 0;
    int index = 0;
    QString hint;
    const int count = int(items.size());
    for (const STransferItem &item : items) {
        ++index;
        // The bar's stop request is carried over to m_stop, which the session watches too.
        if (bar && bar->IsStopRequested())
            m_stop = true;
        if (m_stop) {
            // The current item has not been tried, hence the + 1: a stop seen at item 3 of 5
            // reports 3 items.
            Line(QStringLiteral("Transfer of \"%1\" stopped: %2 item(s) not transferred.").arg(name).arg(count - index + 1));
            break;
        }
        if (download && root.isEmpty())
            break;
        const bool ok = download ? DownloadOne(*session, item, root) : UploadOne(*session, item);
        ok ? ++done : ++failed;
        if (bar)
            bar->SetCurrentProgress(index);
        // Without a connection the remaining items would fail one after another, so the list ends
        // here. The current item is already counted as failed: at item 3 of 5 the message reports
        // 2 not transferred.
        if (!ok && session->IsConnectionFailure()) {
            hint = ForgetAskedPassword();
            if (index < count)
                Line(QStringLiteral("Connection \"%1\" failed: %2 item(s) not transferred.").arg(name).arg(count - index)
                     + hint);
            break;
        }
    }
    // The hint about the password is added here only if the last item broke the connection, as the
    // message above was then not written and would have carried it.
    Line(QStringLiteral("%1\"%2\": %3 of %4 item(s) done, %5 failed.")
             .arg(what, name)
             .arg(done)
             .arg(count)
             .arg(failed)
             + (index == count ? hint : QString()),
         failed > 0 || done < count);
    const QString note = session->TakeHostKeyNote();
    if (!note.isEmpty())
        Line(note);
}

bool CFileTransfer::UploadOne(CCurlSession &session, const STransferItem &item)
{
    const QString local = Q(item.localPath);
    const QString remote = NormalRemotePath(Q(item.remotePath));
    if (remote.isEmpty()) {
        Line(QStringLiteral("Skipped \"%1\": no remote path.").arg(local));
        return false;
    }
    if (HasControlCharacters(remote)) {
        Line(QStringLiteral("Skipped \"%1\": its name holds control characters that the server cannot store.").arg(local));
        return false;
    }
    if (item.kind == 1) {
        if (session.MakeFolder(remote))
            return true;
        Line(QStringLiteral("Cannot create the folder \"%1\": %2").arg(remote, session.Error()));
        return false;
    }
    const QFileInfo info(local);
    // Tested before isFile(), which follows a link and would accept one that points to a file.
    if (info.isSymLink()) {
        Line(QStringLiteral("Skipped \"%1\": symbolic links are not followed.").arg(local));
        return false;
    }
    if (!info.isFile()) {
        Line(QStringLiteral("Cannot upload \"%1\": it is not a file.").arg(local));
        return false;
    }
    // Sent under a name of its own beside the old file and renamed over it once complete:
    // the old file stays whole until the new one is.
    const int slash = remote.lastIndexOf(QLatin1Char('/'));
    // For "/a/b.txt" the folder is "/a", the name "b.txt" and the base "/a/.b.txt". For "/b.txt"
    // the slash is at 0, so the folder is "/" and the base "/.b.txt"; the folder is left out there
    // to avoid a double slash.
    const QString folder = slash <= 0 ? QStringLiteral("/") : remote.left(slash);
    const QString name = remote.mid(slash + 1);
    const QString base = (folder == QLatin1String("/") ? QString() : folder) + QStringLiteral("/.") + name;
    const QString unique = QString::number(QRandomGenerator::global()->generate(), 16);
    const QString temporary = base + QStringLiteral(".tessel-") + unique;
    if (!session.UploadFile(local, temporary)) {
        // The error and the refusal are read before the session is used again below, since those
        // calls have results of their own.
        const QString error = session.Error();
        const QString refusal = session.ServerRefusal();
        const int code = session.ServerRefusalCode();
        // A broken transfer is the connection's fault only when the server can no longer
        // be reached; otherwise the server refused the bytes (a full disk, a quota).
        if (session.IsConnectionFailure()) {
            QByteArray ignored;
            // The listing is only a probe and its content is ignored. If it works, the connection
            // is still there and the cause is looked for on the server.
            if (!session.List(folder, ignored) && session.IsConnectionFailure()) {
                Line(QStringLiteral("Cannot upload \"%1\" to \"%2\": %3").arg(local, remote, error));
                return false;
            }
        }
        // The order matters: the size must be read before the partial file is removed, and the
        // free space is measured after that, when its bytes are given back.
        const qint64 arrived = session.RemoteSize(temporary);
        session.Remove(temporary);
        qint64 freeBytes = -1;
        const bool knowsFree = session.FreeSpace(folder, freeBytes);
        QString cause;
        // From the most to the least certain cause: a full disk by reply code or by too little
        // free space, then the server's own words, then a size that shows where it stopped, and
        // last the plain transfer error.
        if (code == 452 || code == 552 || (knowsFree && freeBytes < info.size()))
            cause = QStringLiteral("the server's disk is full") + (refusal.isEmpty() ? QString() : QStringLiteral(" (") + refusal + QLatin1Char(')'));
        else if (!refusal.isEmpty())
            cause = refusal;
        else if (arrived >= 0 && arrived < info.size())
            cause = QStringLiteral("the server stopped taking it after %1 of %2 bytes (%3)").arg(arrived).arg(info.size()).arg(error);
        else
            cause = error;
        Line(QStringLiteral("Upload of %1 failed: %2").arg(local, cause));
        return false;
    }
    if (session.Rename(temporary, remote))
        return true;
    if (session.IsConnectionFailure()) {
        Line(QStringLiteral("Cannot upload \"%1\" to \"%2\": %3").arg(local, remote, session.Error()));
        return false;
    }
    // Some servers (OpenSSH's among them) do not rename over an existing file: the old
    // one is set aside, the new one takes its name, and only then is the old one deleted.
    const QString refused = session.Error();
    // The name set aside carries the same random number as the temporary one. If the old file
    // cannot be moved either, for instance because there is none, the first rename's error is the
    // one reported at the end.
    const QString aside = base + QStringLiteral(".tessel-old-") + unique;
    if (session.Rename(remote, aside)) {
        if (session.Rename(temporary, remote)) {
            session.Remove(aside);
            Line(QStringLiteral("The server does not rename over an existing file: the old \"%1\" was deleted "
                                "before the new one took its name.")
                     .arg(remote),
                 false);
            return true;
        }
        const QString error = session.Error();
        // Puts the old file back under its name before the new one is discarded. The error was
        // saved first, so the message tells why the second rename failed.
        session.Rename(aside, remote);
        session.Remove(temporary);
        Line(QStringLiteral("Cannot upload \"%1\" to \"%2\": %3").arg(local, remote, error));
        return false;
    }
    session.Remove(temporary);
    Line(QStringLiteral("Cannot upload \"%1\" to \"%2\": %3").arg(local, remote, refused));
    return false;
}

bool CFileTransfer::DownloadOne(CCurlSession &session, const STransferItem &item, const QString &root)
{
    if (item.remotePath.empty())
        return true; // the local folder itself
    const QString remote = NormalRemotePath(Q(item.remotePath));
    const QString local = QDir::cleanPath(Q(item.localPath));
    if (HasControlCharacters(remote)) {
        Line(QStringLiteral("Skipped \"%1\": the name holds control characters.").arg(remote));
        return false;
    }
    // Nothing is written outside the folder, also not through a symbolic link in it,
    // whether the link's target exists or not.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString folder = QFileInfo(local).path();
    const QString resolved = ResolvedPath(local);
    // The first test catches ".." in the path, which cleanPath has already worked out. The others
    // catch links: with "sub" in the root linking to "/etc", "sub/f" passes the first test but
    // resolves to "/etc/f" and is skipped.
    if (!IsInside(local, root) || canonicalRoot.isEmpty() || !IsInside(resolved, canonicalRoot)
        || !IsInside(ResolvedPath(folder), canonicalRoot)) {
        Line(QStringLiteral("Skipped \"%1\": its local path \"%2\" leaves the folder \"%3\".").arg(remote, local, root));
        return false;
    }
    if (item.kind == 1) {
        if (QFileInfo(local).isDir() || QDir().mkpath(local))
            return true;
        Line(QStringLiteral("Cannot create the local folder \"%1\".").arg(local));
        return false;
    }
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        Line(QStringLiteral("Cannot create the local folder \"%1\".").arg(folder));
        return false;
    }
    struct stat own;
    // lstat looks at the name itself, so a link is seen as a link and not as its target. Such a
    // link is not a regular file, and the new file gets the default mode.
    const bool exists = lstat(QFile::encodeName(local).constData(), &own) == 0;
    if (exists && S_ISDIR(own.st_mode)) {
        Line(QStringLiteral("Cannot download \"%1\": \"%2\" is a folder.").arg(remote, local));
        return false;
    }
    // Written to a new file beside the target and renamed over the target's own name (a
    // link is replaced, never written through): a failed transfer leaves an existing
    // file as it was and no partial file. A file replaced keeps its permissions.
    QString error;
    const QString temporary = NewLocalFile(folder, QFileInfo(local).fileName(),
                                           exists && S_ISREG(own.st_mode) ? mode_t(own.st_mode & 07777) : mode_t(0666),
                                           error);
    if (temporary.isEmpty()) {
        Line(QStringLiteral("Cannot write \"%1\": %2").arg(local, error));
        return false;
    }
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QFile::remove(temporary);
        Line(QStringLiteral("Cannot write \"%1\": %2").arg(local, file.errorString()));
        return false;
    }
    if (!session.DownloadFile(remote, file)) {
        file.close();
        QFile::remove(temporary);
        Line(QStringLiteral("Cannot download \"%1\" to \"%2\": %3").arg(remote, local, session.Error()));
        return false;
    }
    // The data is forced to the disk before the rename. Otherwise a crash soon after could leave
    // the target's name on an incomplete file.
    const bool written = file.flush() && fsync(file.handle()) == 0;
    // Read before close(), which can reset the file's error.
    const QString writeError = file.errorString();
    file.close();
    // The tests run in order, so the rename happens only after a complete write and a clean close.
    // Both names are in one folder, so the new file takes the old one's place in a single step.
    if (!written || file.error() != QFileDevice::NoError
        || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(local).constData()) != 0) {
        const QString why = written ? QString::fromLocal8Bit(strerror(errno)) : writeError;
        QFile::remove(temporary);
        Line(QStringLiteral("Cannot write \"%1\": %2").arg(local, why));
        return false;
    }
    return true;
}

} // namespace Dirview
} // namespace TE
