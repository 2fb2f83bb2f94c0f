#pragma once
// A private MariaDB server for tests: a fresh data folder made by mariadb-install-db in
// a temporary folder, mariadbd on a socket there and on a free 127.0.0.1 port, and an
// administrator account. Stopped by its PID and its folder removed when the object
// goes (or on stop()). Works as root and as an ordinary user; no system service is
// involved.
//
//     MariaDbServer server;
//     QVERIFY2(server.start(), qPrintable(server.lastError()));
//     QVERIFY(server.addDatabaseUser("site1", "u1", "secret"));
//     ... connect to 127.0.0.1:server.port() or server.socketPath() ...

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class MariaDbServer
{
public:
    MariaDbServer();
    ~MariaDbServer();
    MariaDbServer(const MariaDbServer &) = delete;
    MariaDbServer &operator=(const MariaDbServer &) = delete;

    // Makes the data folder and starts the server; false with lastError() when the
    // programs are missing or the server does not come up within a minute.
    bool start();
    // Stops the server (SIGTERM, SIGKILL after 30 s) and removes its folder.
    void stop();
    bool isRunning() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString socketPath() const;
    QString adminUser() const { return QStringLiteral("admin"); }
    QString adminPassword() const { return m_adminPassword; }
    qint64 pid() const;
    QString lastError() const { return m_error; }

    // Runs SQL statements as the administrator (the mariadb client over the socket).
    bool execute(const QString &sql, QString *output = nullptr);
    // A database and a user (from 127.0.0.1 and from localhost) with every right on it.
    bool addDatabaseUser(const QString &database, const QString &user, const QString &password);
    // A string literal for SQL.
    static QString quoted(const QString &text);

private:
    bool startOnce(bool *portTaken);
    QString errorLogTail() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_server;
    quint16 m_port = 0;
    QString m_adminPassword;
    QString m_error;
};
