#pragma once
// What the program tests of the framework plug-ins share: the new-project dialog and
// the Plugins Manager as steps of the probe, the ticked rows of one plug-in, and a
// sandbox whose download server is a local HTTPS server the program trusts.

#include "App/tests/AppSandbox.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Lib/tests/TestHttpsServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace SiteProgram {

// The new-project dialog answered with a name, a location and an address, then OK.
inline QJsonObject NewProjectDialog(const QString &name, const QString &location, const QString &url)
{
    return QJsonObject{{QStringLiteral("fields"),
                        QJsonObject{{QStringLiteral("ProjectName"), name},
                                    {QStringLiteral("ProjectLocation"), location},
                                    {QStringLiteral("ProjectUrl"), url}}},
                       {QStringLiteral("button"), QStringLiteral("ok")}};
}

// "Plug&ins" > "Plugins Manager" opened and closed with OK, no row changed.
inline QJsonObject PluginsManager()
{
    return step(QStringLiteral("menu"),
                {{QStringLiteral("path"), QStringLiteral("Plug&ins/Plugins Manager")},
                 {QStringLiteral("modal"),
                  QJsonObject{{QStringLiteral("plugins"), QJsonObject{}}, {QStringLiteral("button"), QStringLiteral("ok")}}}});
}

// The ticked rows of a Plugins Manager step whose names start with prefix.
inline QStringList TickedRows(const QJsonObject &result, const QString &prefix)
{
    QStringList names;
    for (const QJsonValue &row :
         result.value(QStringLiteral("modal")).toObject().value(QStringLiteral("pluginRows")).toArray()) {
        if (row.toArray().at(0).toString().startsWith(prefix) && row.toArray().at(1).toBool())
            names << row.toArray().at(0).toString();
    }
    return names;
}

// The sandbox's download server becomes the HTTPS server; the program's environment on
// the test's display, trusting the server's CA.
inline QProcessEnvironment UseDownloadServer(const AppSandbox &box, const TestHttps::CHttpsServer &https)
{
    {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Network/DownloadServer"), https.Url(QStringLiteral("/")));
    }
    QProcessEnvironment env = onTestDisplay();
    env.insert(QString::fromLatin1(TestHttps::CHttpsServer::ProbeCaVariable()), https.CaFile());
    return env;
}

} // namespace SiteProgram
