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

// The probe's completion step in the document: the keys pressed, then, when given, a wait
// until the list is shown ("list") or gone ("noList"), and the entry chosen.
inline QJsonObject completeStep(const QString &doc,
                                const QStringList &keys,
                                const QString &until = QString(),
                                const QString &choose = QString())
{
    QJsonObject fields{{QStringLiteral("doc"), doc}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}};
    if (!until.isEmpty())
        fields[QStringLiteral("until")] = until;
    if (!choose.isEmpty())
        fields[QStringLiteral("choose")] = choose;
    return step(QStringLiteral("complete"), fields);
}

// The names of the rows ticked in the Plugins Manager, from its step's result.
inline QStringList tickedPluginRows(const QJsonObject &result)
{
    QStringList names;
    for (const QJsonValue &row :
         result.value(QStringLiteral("modal")).toObject().value(QStringLiteral("pluginRows")).toArray()) {
        if (row.toArray().at(1).toBool())
            names << row.toArray().at(0).toString();
    }
    return names;
}
