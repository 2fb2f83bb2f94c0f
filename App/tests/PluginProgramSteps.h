#pragma once
// Probe steps and readers that the program tests of the plug-ins share: the Plugins
// Manager's rows, a completion request in a view, a project file for a folder, and one
// run of the database client's "Connect to Project Database" on an opened project.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Outside/MySQLClient/tests/ClientSteps.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <functional>

// "Plug&ins" > "Plugins Manager", its rows reported and the dialog closed with "OK".
inline QJsonObject pluginsManagerStep()
{
    return step(QStringLiteral("menu"),
                {{QStringLiteral("path"), QStringLiteral("Plug&ins/Plugins Manager")},
                 {QStringLiteral("modal"),
                  QJsonObject{{QStringLiteral("plugins"), QJsonObject{}}, {QStringLiteral("button"), QStringLiteral("ok")}}}});
}

// The names of the rows that result of pluginsManagerStep reported, those the filter takes,
// only the ticked ones when asked.
inline QStringList pluginRowNames(const QJsonObject &result, const std::function<bool(const QString &)> &takes,
                                  bool tickedOnly)
{
    QStringList names;
    for (const QJsonValue &row :
         result.value(QStringLiteral("modal")).toObject().value(QStringLiteral("pluginRows")).toArray()) {
        const QString name = row.toArray().at(0).toString();
        if (takes(name) && (!tickedOnly || row.toArray().at(1).toBool()))
            names << name;
    }
    return names;
}

// Keys typed in document doc until the completion list is shown ("list") or gone ("noList").
inline QJsonObject completeStep(const QString &doc, const QStringList &keys, const QString &until)
{
    return step(QStringLiteral("complete"),
                {{QStringLiteral("doc"), doc}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)},
                 {QStringLiteral("until"), until}});
}

// An empty project file named after the folder's last part, in the folder; its path, or
// an empty text when it cannot be written.
inline QString writeProjectFile(const QString &folder, const QString &name)
{
    const QString project = folder + QLatin1Char('/') + name + QStringLiteral(".tepprj");
    if (!writeAll(project, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"%1\">\n"
                                          "<settings/>\n</project>\n")
                               .arg(name)
                               .toUtf8()))
        return {};
    return project;
}

// The program with the plug-in libraries (below the build's Plugins folder) and the
// database client, on the test's display: the project opened, "Connect to Project
// Database" run, the client's lines. A failed run gives its error output in failure.
inline QStringList connectToProjectDatabase(const QStringList &plugins, const QString &project, QString *failure)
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
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),
        connectCommand(),
        waitOutput(1),
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    if (!run.ok)
        *failure = QString::fromUtf8(run.stderrText.right(3000));
    return clientLines(run.probe);
}
