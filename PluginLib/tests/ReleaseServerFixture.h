#pragma once
// The download server of the project-creator tests: a local HTTPS server with a
// throw-away CA, trusted in this process, and per test a fresh temporary folder with a
// user data folder and a settings store whose download server is a root of this test's
// own on that server, so that no file served for another test is found.

#include "App/App/TERegistryManager.h"
#include "Lib/tests/TestHttpsServer.h"
#include "Lib/tests/ZipFixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace CreatorTest {

class CReleaseServer
{
public:
    // Starts the server and trusts its CA; false with Error() when it cannot.
    bool Start()
    {
        return m_https.Start() && TestHttps::CHttpsServer::TrustInThisProcess(m_https.CaFile());
    }
    QString Error() const { return m_https.Error(); }

    // A fresh run for app (its settings store is made here; the test hands it on).
    bool Begin(TE::SDK::IApplication *app)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid() || !QDir().mkpath(UserData()))
            return false;
        m_pRegistry = std::make_unique<CTERegistryManager>();
        m_pRegistry->Init(app, L"Software\\Tessel\\TesselIDE\\",
                          new QSettings(m_dir->filePath(QStringLiteral("TesselIDE.conf")), QSettings::IniFormat));
        m_sRoot = QStringLiteral("/run%1").arg(++m_nRun);
        m_pRegistry->SetValue(L"Network", L"DownloadServer", m_https.Url(m_sRoot + QLatin1Char('/')).toStdWString());
        return m_https.ClearRoutes();
    }
    void End()
    {
        m_pRegistry.reset();
        m_dir.reset();
    }

    TestHttps::CHttpsServer &Https() { return m_https; }
    CTERegistryManager *Registry() const { return m_pRegistry.get(); }
    // The run's temporary folder; its "userdata/" ends with "/".
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    QString UserData() const { return Path(QStringLiteral("userdata")) + QLatin1Char('/'); }
    int Run() const { return m_nRun; }

    // path below this run's root on the server, and its whole address.
    QString P(const QString &path) const { return m_sRoot + path; }
    QString Url(const QString &path) const { return m_https.Url(P(path)); }
    bool ServeList(const QByteArray &list) { return m_https.Serve(P(QStringLiteral("/download/frameworks2/frameworks.xml")), list); }
    // The entries as a zip made here, served at path.
    bool ServeZip(const QString &path, const std::vector<SZipEntry> &entries)
    {
        const QString zip = MadeZip();
        QFile::remove(zip);
        QFile file(zip);
        return WriteZip(zip, entries) && file.open(QIODevice::ReadOnly) && m_https.Serve(P(path), file.readAll());
    }
    // Where ServeZip made its last archive.
    QString MadeZip() const { return Path(QStringLiteral("made.zip")); }
    // The archives this run asked for.
    QStringList ArchiveRequests() const
    {
        QStringList archives;
        for (const QString &path : m_https.Requests()) {
            if (path.startsWith(m_sRoot + QLatin1Char('/')) && path.endsWith(QLatin1String(".zip")))
                archives << path;
        }
        return archives;
    }

private:
    TestHttps::CHttpsServer m_https;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CTERegistryManager> m_pRegistry;
    int m_nRun = 0;
    QString m_sRoot;
};

} // namespace CreatorTest
