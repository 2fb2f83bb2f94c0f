#pragma once
// What the program tests of the framework plug-ins share beside the probe's steps: the
// new-project dialog's answer, and a sandbox whose download server is a local HTTPS
// server the program trusts.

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
