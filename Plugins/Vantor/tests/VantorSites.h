#pragma once
// What the Vantor program tests set up: the plug-in installed in the test's program, and a
// site folder with its system module description and a project file.
#include "App/tests/AppSandbox.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QString>
#include <QStringList>

inline bool installVantor(AppSandbox &box)
{
    return box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libVantor.so"));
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

// A probe step that types the keys into the document's view, then waits until the
// completion list shows ("list") or is gone ("noList"), and chooses the entry of that text.
inline QJsonObject completeStep(const QString &doc, const QStringList &keys, const QString &until = QString(),
                                const QString &choose = QString())
{
    QJsonObject fields{{QStringLiteral("doc"), doc}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}};
    if (!until.isEmpty())
        fields[QStringLiteral("until")] = until;
    if (!choose.isEmpty())
        fields[QStringLiteral("choose")] = choose;
    return step(QStringLiteral("complete"), fields);
}
