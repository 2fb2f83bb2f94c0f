#pragma once
// One connection of the file explorer: where it goes and how it logs in. Kept in the
// settings store under "Explorer/Connections"; the password and the key passphrase are
// kept in memory for the running program only and never written.

#include <QString>
#include <QVector>

namespace TE {
namespace Dirview {

struct SConnectionInfo
{
    enum Protocol : int { Ftp = 0, Ftps = 1, Sftp = 2 };

    QString name;
    int protocol = Sftp;
    QString host;
    int port = 0; // 0: the protocol's own (21 or 22)
    QString user;
    QString password;   // never stored
    QString keyFile;    // SFTP: private key file; empty logs in with the password
    QString passphrase; // never stored
    QString basePath;   // put in front of a project's remote folder

    int EffectivePort() const;
    // scheme://host:port, with an IPv6 address in brackets.
    QString Origin() const;
    static QString ProtocolName(int protocol);
};

// The connections kept in the settings store, in order. Secrets are not read.
QVector<SConnectionInfo> LoadConnections();
void SaveConnections(const QVector<SConnectionInfo> &connections);

// Seconds allowed to reach a server (setting "Explorer/ConnectTimeout", default 20).
int ConnectTimeoutSeconds();

} // namespace Dirview
} // namespace TE
