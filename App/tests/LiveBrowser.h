#pragma once
// What the program tests that drive a real headless browser through the live view share:
// a free port, the browser's wrapper script and settings, and the end of that browser.

#include "App/tests/AppSandbox.h"
#include "App/tests/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <QString>
#include <QTcpServer>

#include <csignal>
#include <sys/types.h>

// A port on 127.0.0.1 that nothing listens on now.
inline int freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// Writes the script that stands in for the desktop browser, executable.
inline bool writeBrowserWrapper(const QString &path, const QByteArray &script)
{
    return writeAll(path, script)
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The program's live view starts the wrapper as its browser, with its debugging port.
inline void storeLiveViewBrowser(const AppSandbox &box, const QString &wrapper, int port)
{
    QDir().mkpath(QFileInfo(box.configFile()).path());
    QSettings stored(box.configFile(), QSettings::IniFormat);
    stored.setValue(QStringLiteral("LiveView/Browser"), wrapper);
    stored.setValue(QStringLiteral("LiveView/DebugPort"), QString::number(port));
}

// Whatever happens to the test, the browser whose process id the wrapper wrote into
// pidFile goes with it.
struct SKillBrowser
{
    QString pidFile;
    ~SKillBrowser()
    {
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly)) {
            const qint64 pid = QString::fromUtf8(file.readLine()).trimmed().toLongLong();
            if (pid > 1)
                ::kill(pid_t(pid), SIGKILL);
        }
    }
};
