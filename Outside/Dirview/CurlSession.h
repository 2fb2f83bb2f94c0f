#pragma once
// One libcurl handle over one connection: the handle keeps its connection open between
// requests, so a whole list of transfers logs in once. Used on one thread at a time.

#include "Outside/Dirview/RemoteConnection.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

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

    // Why the last request failed.
    QString Error() const { return m_error; }
    // Whether the last failure concerns the connection itself (unreachable, refused
    // login or host key): the rest of a list would fail the same way.
    bool IsConnectionFailure() const { return m_connectionFailure; }
    // Makes a running request stop at its next progress report.
    void SetStopFlag(const std::atomic_bool *stop) { m_pStop = stop; }

    // The host key check of an SFTP contact: found (match 0), changed (1) or unknown
    // (2). Returns whether the contact goes on; true with add set records the key.
    bool CheckHostKey(int match, const QString &type, const QString &fingerprint, bool &add);

private:
    QByteArray Url(const QString &remotePath, bool folder) const;
    void Reset();
    bool Perform(const char *what);

    SConnectionInfo m_info;
    QByteArray m_knownHosts;
    HostKeyQuestion m_ask;
    CURL *m_pCurl = nullptr;
    char m_errorBuffer[256] = {};
    QByteArray m_user, m_password, m_keyFile, m_publicKey, m_passphrase;
    QString m_error;
    QString m_hostKeyError;
    bool m_connectionFailure = false;
    const std::atomic_bool *m_pStop = nullptr;
};

// Makes sure libcurl's global state is set up (once per process).
void EnsureCurlInit();

} // namespace Dirview
} // namespace TE
