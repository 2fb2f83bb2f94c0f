// The private MariaDB the plug-in tests use: it comes up on its socket and on its
// 127.0.0.1 port with the administrator account, and stop() ends the process and
// removes its folder. Runs as root and as an ordinary user.
#include "App/tests/MariaDbServer.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <signal.h>

namespace {
// The mariadb client over TCP as user, with password.
QString askOverTcp(quint16 port, const QString &user, const QString &password, const QString &sql, int *exitCode)
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), password);
    client.setProcessEnvironment(env);
    client.setStandardInputFile(QProcess::nullDevice());
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=tcp"), QStringLiteral("--host=127.0.0.1"),
                  QStringLiteral("--port=%1").arg(port), QStringLiteral("--user=") + user, QStringLiteral("--batch"),
                  QStringLiteral("--skip-column-names"), QStringLiteral("--execute=") + sql});
    client.waitForFinished(60000);
    *exitCode = client.exitCode();
    return QString::fromUtf8(client.readAllStandardOutput() + client.readAllStandardError()).trimmed();
}
} // namespace

class tst_MariaDbServer : public QObject
{
    Q_OBJECT

private slots:
    void startsAndStopsPrivately();
};

void tst_MariaDbServer::startsAndStopsPrivately()
{
    MariaDbServer server;
    QVERIFY2(server.start(), qPrintable(server.lastError()));
    QVERIFY(server.isRunning());
    QVERIFY(server.port() > 0);
    const QString folder = QFileInfo(server.socketPath()).path();
    QVERIFY(QFileInfo(server.socketPath()).exists());
    const qint64 pid = server.pid();
    QVERIFY(pid > 0);

    QString out;
    QVERIFY2(server.execute(QStringLiteral("SELECT CURRENT_USER()"), &out), qPrintable(server.lastError()));
    QCOMPARE(out.trimmed(), QStringLiteral("admin@localhost"));
    // Quotes and backslashes in a password survive.
    QVERIFY(server.addDatabaseUser(QStringLiteral("d1"), QStringLiteral("o'k"), QStringLiteral("p'w\\x")));
    int code = -1;
    QCOMPARE(askOverTcp(server.port(), QStringLiteral("o'k"), QStringLiteral("p'w\\x"), QStringLiteral("SELECT DATABASE() IS NULL, USER()"), &code),
             QStringLiteral("1\to'k@127.0.0.1"));
    QCOMPARE(code, 0);
    askOverTcp(server.port(), QStringLiteral("o'k"), QStringLiteral("wrong"), QStringLiteral("SELECT 1"), &code);
    QVERIFY(code != 0);
    QCOMPARE(askOverTcp(server.port(), server.adminUser(), server.adminPassword(), QStringLiteral("SELECT 2"), &code),
             QStringLiteral("2"));

    server.stop();
    QVERIFY(!server.isRunning());
    QCOMPARE(::kill(pid_t(pid), 0), -1);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!server.execute(QStringLiteral("SELECT 1")));
}

QTEST_GUILESS_MAIN(tst_MariaDbServer)

#include "tst_mariadbserver.moc"
