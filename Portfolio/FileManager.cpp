/*
 * Shows a path in the desktop's file manager in one of two ways. HasFileManagerService first asks
 * the session bus whether the file manager service is there, and if so a ShowItems call goes out.
 * When the service is absent or the call can't be sent, control falls through to xdg-open on a
 * folder.
 */
#include "Portfolio/FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace TE {
namespace Portfolio {

namespace {

const char kService[] = "org.freedesktop.FileManager1";

bool HasFileManagerService()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface *names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names)
        return false;
    if (names->isServiceRegistered(QLatin1String(kService)))
        return true;
    // A service that is not running still counts when D-Bus can start it on demand.
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(QLatin1String(kService));
}

} // namespace

void ShowInFileManager(const QString &path)
{
    const QString native = QDir::fromNativeSeparators(path);
    if (HasFileManagerService()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService),
                                                           QStringLiteral("/org/freedesktop/FileManager1"),
                                                           QLatin1String(kService),
                                                           QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(native).toString()} << QString();
        if (QDBusConnection::sessionBus().send(call))
            return;
    }
    const QFileInfo info(native);
    // A folder opens itself and a file its parent: /a/b.txt gives /a.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
}

} // namespace Portfolio
} // namespace TE
