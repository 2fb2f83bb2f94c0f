/*
 * Works out the address a connection goes to, and moves the list of connections to and from the
 * settings store. LoadConnections and SaveConnections share one array group and the same key
 * names, so a key changed in one must change in the other. Neither touches the password or the
 * passphrase, so a loaded entry has both empty.
 */
#include "Outside/Dirview/RemoteConnection.h"

#include <QSettings>

namespace TE {
namespace Dirview {

namespace {
const char kGroup[] = "Explorer/Connections";
}

int SConnectionInfo::EffectivePort() const
{
    if (port > 0)
        return port;
    return protocol == Sftp ? 22 : 21;
}

QString SConnectionInfo::Origin() const
{
    // Ftps gets the ftp scheme too, so the origin alone does not tell it from Ftp.
    const QString scheme = protocol == Sftp ? QStringLiteral("sftp") : QStringLiteral("ftp");
    QString h = host.trimmed();
    if (h.contains(QLatin1Char(':')) && !h.startsWith(QLatin1Char('[')))
        h = QLatin1Char('[') + h + QLatin1Char(']');
    return scheme + QStringLiteral("://") + h + QLatin1Char(':') + QString::number(EffectivePort());
}

QString SConnectionInfo::ProtocolName(int protocol)
{
    switch (protocol) {
    case Ftp:
        return QStringLiteral("FTP");
    case Ftps:
        return QStringLiteral("FTPS");
    default:
        return QStringLiteral("SFTP");
    }
}

QVector<SConnectionInfo> LoadConnections()
{
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    QVector<SConnectionInfo> out;
    const int count = settings.beginReadArray(QLatin1String(kGroup));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        SConnectionInfo c;
        c.name = settings.value(QStringLiteral("name")).toString();
        // A missing protocol reads as 2 (Sftp); a number out of range goes to the nearer end, so 7
        // becomes 2.
        c.protocol = qBound(0, settings.value(QStringLiteral("protocol"), 2).toInt(), 2);
        c.host = settings.value(QStringLiteral("host")).toString();
        c.port = settings.value(QStringLiteral("port"), 0).toInt();
        c.user = settings.value(QStringLiteral("user")).toString();
        c.keyFile = settings.value(QStringLiteral("keyFile")).toString();
        c.basePath = settings.value(QStringLiteral("basePath")).toString();
        if (!c.name.isEmpty())
            out.push_back(c);
    }
    settings.endArray();
    return out;
}

void SaveConnections(const QVector<SConnectionInfo> &connections)
{
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    // Without this, entries past the new end would stay in the store when the list has become
    // shorter.
    settings.remove(QLatin1String(kGroup));
    settings.beginWriteArray(QLatin1String(kGroup), connections.size());
    for (int i = 0; i < connections.size(); ++i) {
        const SConnectionInfo &c = connections[i];
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("name"), c.name);
        settings.setValue(QStringLiteral("protocol"), c.protocol);
        settings.setValue(QStringLiteral("host"), c.host);
        settings.setValue(QStringLiteral("port"), c.port);
        settings.setValue(QStringLiteral("user"), c.user);
        settings.setValue(QStringLiteral("keyFile"), c.keyFile);
        settings.setValue(QStringLiteral("basePath"), c.basePath);
    }
    settings.endArray();
    settings.sync();
}

int ConnectTimeoutSeconds()
{
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    const int seconds = settings.value(QStringLiteral("Explorer/ConnectTimeout"), 20).toInt();
    // Zero, a negative number or text that is no number also gives 20.
    return seconds > 0 ? seconds : 20;
}

} // namespace Dirview
} // namespace TE
