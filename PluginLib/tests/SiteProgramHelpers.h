#pragma once
// What the program tests of the framework plug-ins share beside the probe's steps: the
// new-project dialog's answer, a sandbox whose download server is a local HTTPS server
// the program trusts, and all that a new site through "Create Project" stands on.

#include "App/tests/AppSandbox.h"
#include "App/tests/MariaDbServer.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"
#include "Lib/tests/TestHttpsServer.h"
#include "Lib/tests/ZipFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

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

// The database fields of a framework wizard filled for the server: the user and its
// password, the server's administrator, host and port.
inline QJsonObject DatabaseFields(const MariaDbServer &db, const QString &user, const QString &password)
{
    return QJsonObject{{QStringLiteral("dbusname"), user},
                       {QStringLiteral("dbpass"), password},
                       {QStringLiteral("rootname"), db.adminUser()},
                       {QStringLiteral("rootpass"), db.adminPassword()},
                       {QStringLiteral("dbhost"), db.host()},
                       {QStringLiteral("dbport"), QString::number(db.port())}};
}

// The program's PHP package manager kept to the test's COMPOSER_HOME and a cache folder.
inline void UseComposerHome(QProcessEnvironment &env, const QString &home, const QString &cache)
{
    env.insert(QStringLiteral("COMPOSER_HOME"), home);
    env.insert(QStringLiteral("COMPOSER_CACHE_DIR"), cache);
    env.insert(QStringLiteral("COMPOSER_NO_AUDIT"), QStringLiteral("1"));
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

// A new site's world: a temporary folder with an empty "www" for the site, a local HTTPS
// server serving the frameworks list and one release archive, a private MariaDB, and a
// sandbox with the plug-in installed whose download server is the HTTPS server.
class CNewSiteSetup
{
public:
    // library: the plug-in below the build's Plugins folder; archive: the release's name
    // in the list's folder of the server. False, with Error(), when a step fails.
    bool Start(const QString &library,
               const QByteArray &list,
               const QString &archive,
               const std::vector<SZipEntry> &release)
    {
        const QString zip = m_dir.filePath(QStringLiteral("release.zip"));
        if (!m_dir.isValid() || !QDir().mkpath(Www()))
            return Fail(QStringLiteral("no temporary folder"));
        if (!m_https.Start())
            return Fail(m_https.Error());
        if (!m_https.Serve(QStringLiteral("/download/frameworks2/frameworks.xml"), list)
            || !WriteZip(zip, release)
            || !m_https.Serve(QStringLiteral("/download/frameworks2/") + archive, readAll(zip)))
            return Fail(QStringLiteral("the release could not be served"));
        if (!m_db.start())
            return Fail(m_db.lastError());
        if (!m_box.isValid()
            || !m_box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                                    + QStringLiteral("/Plugins/") + library))
            return Fail(QStringLiteral("the sandbox could not take ") + library);
        m_env = UseDownloadServer(m_box, m_https);
        return true;
    }
    QString Error() const { return m_sError; }

    QString Path(const QString &name) const { return m_dir.filePath(name); }
    QString Www() const { return Path(QStringLiteral("www")); }
    TestHttps::CHttpsServer &Https() { return m_https; }
    MariaDbServer &Db() { return m_db; }
    AppSandbox &Box() { return m_box; }
    // The program's environment: the test's display, the server's CA trusted.
    QProcessEnvironment Env() const { return m_env; }
    // The wizard's fields with the private server's administrator, host and port added.
    QJsonObject WithDatabase(QJsonObject fields) const
    {
        fields[QStringLiteral("rootname")] = m_db.adminUser();
        fields[QStringLiteral("rootpass")] = m_db.adminPassword();
        fields[QStringLiteral("dbhost")] = m_db.host();
        fields[QStringLiteral("dbport")] = QString::number(m_db.port());
        return fields;
    }

private:
    bool Fail(const QString &error)
    {
        m_sError = error;
        return false;
    }

    QTemporaryDir m_dir;
    TestHttps::CHttpsServer m_https;
    MariaDbServer m_db;
    AppSandbox m_box;
    QProcessEnvironment m_env;
    QString m_sError;
};

} // namespace SiteProgram
