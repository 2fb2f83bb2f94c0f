#pragma once
// What a creator test over the PHP package manager stands on: the local HTTPS download
// server (a fresh run per test with its user data folder and settings store), a private
// MariaDB, Debian's composer kept to a COMPOSER_HOME of the test's own (no network), the
// creator frame with a real status bar as the application's main frame, and the
// preferences; a database user's login as the judge.

#include "App/MainFrame/StatusBar.h"
#include "App/tests/MariaDbServer.h"
#include "Components/TEPreferences/ASManager.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "PluginLib/tests/ReleaseServerFixture.h"
#include "PluginLib/tests/WizardTestHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace CreatorTest {

class CComposerCreatorBench
{
public:
    // Once: the servers, composer's environment, the frame. False with error when a
    // server cannot start.
    bool Start(QString *error)
    {
        if (!server.Start()) {
            *error = server.Error();
            return false;
        }
        if (!db.start()) {
            *error = db.lastError();
            return false;
        }
        // A run without a port reaches this server through the client library's default
        // port, read once when the library starts.
        qputenv("MYSQL_TCP_PORT", QByteArray::number(db.port()));
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/composer")) || !m_composer.isValid()) {
            *error = QStringLiteral("no composer, or no folder for its home");
            return false;
        }
        // Debian's composer, finding only the packages the test makes.
        qputenv("COMPOSER_HOME", QFile::encodeName(ComposerHome()));
        qputenv("COMPOSER_NO_AUDIT", "1");
        qputenv("COMPOSER_DISABLE_XDEBUG_WARN", "1");
        m_path = qgetenv("PATH");
        App()->m_pMainFrame = &frame;
        status = std::make_unique<CTEStatusBar>(App());
        frame.status = status.get();
        return true;
    }
    void Stop()
    {
        App()->m_pMainFrame = nullptr;
        frame.status = nullptr;
        status.reset();
    }

    // Before a test: a fresh run of the server, its user data and settings, new
    // preferences, a package cache of the run's own, the output emptied.
    bool Begin()
    {
        if (!server.Begin(App()))
            return false;
        App()->m_sUserData = server.UserData();
        App()->m_pRegistry = server.Registry();
        prefs = std::make_unique<TE::SDK::CASManager>(App());
        App()->m_pASManager = prefs.get();
        // No archive of an earlier run stands in for a package.
        qputenv("COMPOSER_CACHE_DIR",
                QFile::encodeName(ComposerPath(QStringLiteral("cache%1").arg(server.Run()))));
        frame.output.posted.clear();
        return true;
    }
    // After a test: PATH as it was, the run's settings and folder gone.
    void End()
    {
        qputenv("PATH", m_path);
        App()->m_pASManager = nullptr;
        prefs.reset();
        App()->m_pRegistry = nullptr;
        server.End();
    }

    QString ComposerPath(const QString &name) const { return m_composer.filePath(name); }
    QString ComposerHome() const { return ComposerPath(QStringLiteral("home")); }

    // Empty when the user logs in to its database and makes a table there, else why not.
    QString Login(const QString &user, const QString &password, const QString &database)
    {
        const QString name = QStringLiteral("login%1").arg(++m_nLogin);
        QString failure;
        {
            QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            connection.setHostName(db.host());
            connection.setPort(db.port());
            connection.setUserName(user);
            connection.setPassword(password);
            connection.setDatabaseName(database);
            if (!connection.open())
                failure = connection.lastError().text();
            else if (!QSqlQuery(QStringLiteral("CREATE TABLE t (id INT)"), connection).isActive())
                failure = QStringLiteral("cannot create a table");
            connection.close();
        }
        QSqlDatabase::removeDatabase(name);
        return failure;
    }

    CReleaseServer server;
    MariaDbServer db;
    WizardTest::CCreatorFrame frame;
    std::unique_ptr<CTEStatusBar> status;
    std::unique_ptr<TE::SDK::CASManager> prefs;

private:
    QTemporaryDir m_composer;
    QByteArray m_path;
    int m_nLogin = 0;
};

} // namespace CreatorTest
