#pragma once
// What the Vantor program tests set up: the plug-in installed in the test's program, and a
// site folder with its system module description and a project file.
#include "App/tests/AppSandbox.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "PluginLib/tests/PhpServer.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

inline bool installVantor(AppSandbox &box)
{
    return box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libVantor.so"));
}

// The system module description of a version 7 site.
inline const QByteArray kVantor7Info("name = System\nversion = \"7.59\"\ncore = 7.x\n");

// The keys that type the text, one character each.
inline QStringList keysOf(const QString &text)
{
    QStringList keys;
    for (const QChar c : text)
        keys << (c == QLatin1Char(' ') ? QStringLiteral("Space") : QString(c));
    return keys;
}

// The description ("modules/system/system.info") and "<folder name>.tepprj" in the folder;
// the project file's path, or empty when a file could not be written.
inline QString writeVantorSite(const QString &folder, const QByteArray &systemInfo)
{
    const QString name = QFileInfo(folder).fileName();
    const QString project = folder + QLatin1Char('/') + name + QStringLiteral(".tepprj");
    const bool written = writeAll(folder + QStringLiteral("/modules/system/system.info"), systemInfo)
                         && writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"" + name.toUtf8()
                                                  + "\">\n<settings/>\n</project>\n");
    return written ? project : QString();
}
