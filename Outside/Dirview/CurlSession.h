#pragma once
// One libcurl handle over one connection: the handle keeps its connection open between
// requests, so a whole list of transfers logs in once. Used on one thread at a time.

#include "Outside/Dirview/RemoteConnection.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <utility>

class QIODevice;
typedef void CURL;

namespace TE {
namespace Dirview {

class CCurlSession
{
public:
    // Asked on first contact with an SFTP host whose key the known-hosts file lacks:
    // host, key type, fingerprint; true accepts and records the key.
    using HostKeyQuestion = std::function<bool(const QString &, const QString &, const QString &)>;

    CCurlSession(const SConnectionInfo &info, const QString &knownHostsFile, HostKeyQuestion ask);
    ~CCurlSession();
    CCurlSession(const CCurlSession &) = delete;
    CCurlSession &operator=(const CCurlSession &) = delete;

    bool List(const QString &remoteFolder, QByteArray &listing);
    bool MakeFolder(const QString &remoteFolder);
    bool UploadFile(const QString &localFile, const QString &remoteFile);
    bool DownloadFile(const QString &remoteFile, QIODevice &target);
    // Renames a remote file (the server may refuse when to exists) and removes one.
    bool Rename(const QString &from, const QString &to);
    bool Remove(const QString &remoteFile);
    // The bytes free for the login on the file system holding remoteFolder (SFTP only);
    // false when the server does not tell.
    bool FreeSpace(const QString &remoteFolder, qint64 &bytes);
    // The size of a remote file, -1 when it cannot be read.
    qint64 RemoteSize(const QString &remoteFile);

    // The server's last refusal (an FTP reply from 400 on) during the last request, as
    // it worded it; empty when it gave none.
    QString ServerRefusal() const { return m_refusal; }
    int ServerRefusalCode() const { return m_refusalCode; }

    // Why the last request failed.
    QString Error() const { return m_error; }
    // Whether the last failure concerns the connection itself (unreachable, refused
    // login or host key): the rest of a list would fail the same way.
    bool IsConnectionFailure() const { return m_connectionFailure; }
    // Makes a running request stop at its next progress report.
    void SetStopFlag(const std::atomic_bool *stop) { m_pStop = stop; }

    // The host key check of an SFTP contact: found (match 0), changed (1) or unknown
    // (2). Returns whether the contact goes on; an unknown key the user accepts is
    // recorded under the host and port (entry: key type and base64 blob).
    bool CheckHostKey(int match, const QString &type, const QString &fingerprint, const QByteArray &entry);
    // A note about the last contact that is no failure (a key that could not be kept).
    QString TakeHostKeyNote() { return std::exchange(m_hostKeyNote, QString()); }

private:
    QByteArray Url(const QString &remotePath, bool folder) const;
    QByteArray KnownHostName() const;
    bool HasOwnKnownHostEntry() const;
    void Reset();
    bool Perform(const char *what);
    bool Quote(const QList<QByteArray> &commands, const char *what);
    QByteArray QuotedPath(const QString &path) const;
    static size_t OnHeader(char *data, size_t size, size_t count, void *self);

    SConnectionInfo m_info;
    QByteArray m_knownHosts;
    HostKeyQuestion m_ask;
    CURL *m_pCurl = nullptr;
    char m_errorBuffer[256] = {};
    QByteArray m_user, m_password, m_keyFile, m_publicKey, m_passphrase;
    QString m_error;
    QString m_hostKeyError;
    QString m_hostKeyNote;
    QByteArray m_headers; // what the server said during the last request
    QString m_refusal;
    int m_refusalCode = 0;
    bool m_connectionFailure = false;
    const std::atomic_bool *m_pStop = nullptr;
};

// Makes sure libcurl's global state is set up (once per process).
void EnsureCurlInit();

} // namespace Dirview
} // namespace TE
