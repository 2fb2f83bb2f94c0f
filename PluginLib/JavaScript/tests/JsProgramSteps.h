#pragma once
// What the program tests of the JavaScript plug-ins share: the plug-ins put into a
// sandbox (one with its stored state), and the probe's look at one sub-menu of "Plug&ins".

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QJsonObject>
#include <QSettings>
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

// The library installed into the box, with its row's stored state under "Plugins/" + key
// (none written when stored is empty).
inline bool
InstallJsPlugin(AppSandbox &box, const QString &library, const QString &key, const QString &stored)
{
    if (!InstallJsPlugins(box, {library}))
        return false;
    if (!stored.isEmpty()) {
        QSettings settings(box.configFile(), QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Plugins/") + key, stored);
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
