#pragma once
// Reading a server's folder listing: the "ls -l" form that FTP servers and SFTP give,
// and the DOS form of some FTP servers. Names from the server are not trusted.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace TE {
namespace Dirview {

struct SRemoteEntry
{
    QString name;
    bool folder = false;
    bool link = false;
};

// Whether a name from the server may become a local file or folder name: not empty,
// not "." or "..", and without "/", "\" or NUL.
bool IsSafeEntryName(const QString &name);

// Parses a listing. Entries with unsafe names are not returned; each adds one line to
// skipped (the raw name). With skipDots, "." and ".." folders (which SFTP servers always
// list) are dropped without a line. Lines that are not entries ("total 12") are ignored.
QVector<SRemoteEntry> ParseListing(const QByteArray &listing, bool skipDots, QStringList *skipped);

// Joins a remote folder and a name with one "/" and collapses every "//".
QString JoinRemote(const QString &folder, const QString &name);
QString CollapseSlashes(QString path);
// A remote path in the form paths are compared in (SDK::NormalRemotePath).
QString NormalRemotePath(const QString &path);

} // namespace Dirview
} // namespace TE
