#pragma once
// What the program tests of the JavaScript plug-ins share: the plug-ins put into a
// sandbox, and the probe's look at one sub-menu of "Plug&ins".

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QJsonObject>
#include <QStringList>

// The libraries (file names below the build's Plugins folder) installed into the box.
inline bool InstallJsPlugins(AppSandbox &box, const QStringList &libraries)
{
    if (!box.isValid())
        return false;
    for (const QString &library : libraries) {
        if (!box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/")
                               + library))
            return false;
    }
    return true;
}

// The entries of one sub-menu of "Plug&ins" (none is run).
inline QJsonObject PluginsSubMenuStep(const QString &title)
{
    return step(QStringLiteral("menu"),
                {{QStringLiteral("menu"), QStringLiteral("Plugins")},
                 {QStringLiteral("sub"), title},
                 {QStringLiteral("text"), QString()}});
}
