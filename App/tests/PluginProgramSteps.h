#pragma once
// What the program tests of the plug-ins share beside the probe's own steps: a project
// file for a folder, and one run of the database client's "Connect to Project Database"
// on an opened project.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Outside/MySQLClient/tests/ClientSteps.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// An empty project file named after the folder's last part, in the folder; its path, or
// an empty text when it cannot be written.
inline QString writeProjectFile(const QString &folder, const QString &name)
{
    const QString project = folder + QLatin1Char('/') + name + QStringLiteral(".tepprj");
    if (!writeAll(
            project,
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"%1\">\n"
                           "<settings/>\n</project>\n")
                .arg(name)
                .toUtf8()))
        return {};
    return project;
}

// The program with the plug-in libraries (below the build's Plugins folder) and the
// database client, on the test's display: the project opened, "Connect to Project
// Database" run, the client's lines. A failed run gives its error output in failure.
inline QStringList
connectToProjectDatabase(const QStringList &plugins, const QString &project, QString *failure)
{
    AppSandbox box;
    if (!box.isValid()) {
        *failure = QStringLiteral("no sandbox");
        return {};
    }
    const QString folder = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/");
    for (const QString &plugin : plugins + QStringList{QStringLiteral("libMySQLClient.so")}) {
        if (!box.installPlugin(folder + plugin)) {
            *failure = QStringLiteral("cannot install ") + plugin;
            return {};
        }
    }
    const QJsonArray steps{
        openProjectStep(project),
        connectCommand(),
        waitOutput(1),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    if (!run.ok)
        *failure = QString::fromUtf8(run.stderrText.right(3000));
    return clientLines(run.probe);
}
