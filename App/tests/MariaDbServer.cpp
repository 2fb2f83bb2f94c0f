/*
 * Sets up and tears down a throw-away MariaDB server by running the installed MariaDB programs as
 * child processes. start checks that they exist, then lets startOnce install a data folder, launch
 * mariadbd, poll it as root over the socket and create the admin account, and repeats this if
 * another process took the port. Afterwards execute runs SQL as that admin, and addDatabaseUser
 * builds on it. The temporary folder, the port and the password belong to one server life: stop
 * ends the process first and then clears them.
 */
#include "MariaDbServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A port that nothing listens on just now.
quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free one, which getsockname then reads back. The result is 0
    // when a call fails, and the port is free again once the socket is closed.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// The account the servers run as: the process's own, root included.
QString userName()
{
    const passwd *entry = ::getpwuid(::geteuid());
    // A user id without an account entry, as happens in containers, is passed on as a number.
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::geteuid());
}

QString findProgram(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    // The sbin folder, where mariadbd is often installed, may not be in an ordinary user's PATH.
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return path;
}
} // namespace

MariaDbServer::MariaDbServer() = default;

MariaDbServer::~MariaDbServer()
{
    stop();
}

QString MariaDbServer::socketPath() const
{
    // One letter keeps the path short, because a Unix socket address has little room for it.
    return m_dir ? m_dir->path() + QStringLiteral("/s") : QString();
}

qint64 MariaDbServer::pid() const
{
    return m_server.processId();
}

bool MariaDbServer::isRunning() const
{
    return m_server.state() == QProcess::Running;
}

QString MariaDbServer::errorLogTail() const
{
    QFile log(m_dir ? m_dir->path() + QStringLiteral("/error.log") : QString());
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = log.readAll();
    // The end of the log holds the latest messages, so 2000 bytes are enough for an error text and
    // for finding a port conflict.
    return QString::fromLocal8Bit(text.right(2000));
}

bool MariaDbServer::start()
{
    // Calling start on a running server replaces it: the old data folder goes, and with it its
    // databases and accounts.
    stop();
    m_error.clear();
    if (findProgram(QStringLiteral("mariadb-install-db")).isEmpty() || findProgram(QStringLiteral("mariadbd")).isEmpty()
        || findProgram(QStringLiteral("mariadb")).isEmpty()) {
        m_error = QStringLiteral("mariadb-install-db, mariadbd or mariadb missing (scripts/deps.sh --test)");
        return false;
    }
    // The port is free when chosen, not when the server takes it: try again if taken.
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool portTaken = false;
        if (startOnce(&portTaken))
            return true;
        const QString error = m_error;
        stop();
        m_error = error;
        // Only a lost port is worth another try, with a new folder and a new port; other failures
        // would most likely repeat, so they are reported at once.
        if (!portTaken)
            return false;
    }
    return false;
}

// One full attempt. On failure it returns with the folder, and perhaps the process, still there;
// start calls stop to clear them. portTaken is set only after the server was launched and did not
// come up.
bool MariaDbServer::startOnce(bool *portTaken)
{
    // A short folder: the socket's path must fit in 107 bytes.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mariadb-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    const QString root = m_dir->path();
    const QString data = root + QStringLiteral("/data");
    // Temporary tables of its own: servers set up at once in the shared /tmp take the
    // same file names there and fail each other's installation.
    const QString tmp = root + QStringLiteral("/tmp");
    if (!QDir().mkpath(tmp)) {
        m_error = QStringLiteral("cannot make the server's temporary folder");
        return false;
    }
    // Passed to both programs below: mariadbd refuses to run as root unless --user=root says so.
    const QString user = userName();

    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.setStandardInputFile(QProcess::nullDevice());
    // --no-defaults has to be the first option, and keeps the machine's own option files out. The
    // "normal" method gives root an empty password; with socket authentication root could log in
    // only from the matching system account, and the root logins below would fail for ordinary
    // users.
    install.start(findProgram(QStringLiteral("mariadb-install-db")),
                  {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                   QStringLiteral("--user=") + user, QStringLiteral("--auth-root-authentication-method=normal"),
                   QStringLiteral("--skip-test-db"), QStringLiteral("--tmpdir=") + tmp});
    if (!install.waitForFinished(120000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0) {
        // Does nothing if the installer has ended by itself; after a timeout it ends it, so that
        // its output can be read and the folder removed.
        install.kill();
        install.waitForFinished(5000);
        m_error = QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(install.readAll().right(2000));
        return false;
    }

    m_port = freePort();
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // Goes to a file, so no pipe has to be drained while the server runs.
    m_server.setStandardOutputFile(root + QStringLiteral("/server.out"));
    m_server.setStandardInputFile(QProcess::nullDevice());
    m_server.start(findProgram(QStringLiteral("mariadbd")),
                   {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
                    QStringLiteral("--socket=") + socketPath(), QStringLiteral("--port=%1").arg(m_port),
                    QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--pid-file=") + root + QStringLiteral("/pid"),
                    QStringLiteral("--log-error=") + root + QStringLiteral("/error.log"),
                    QStringLiteral("--user=") + user, QStringLiteral("--skip-name-resolve"),
                    QStringLiteral("--tmpdir=") + tmp,
                    // Small: several servers may run on one machine.
                    QStringLiteral("--innodb-buffer-pool-size=16M"), QStringLiteral("--key-buffer-size=1M"),
                    QStringLiteral("--performance-schema=OFF")});
    // Tells only that the process was launched; whether it takes connections is found out below.
    if (!m_server.waitForStarted(30000)) {
        m_error = QStringLiteral("mariadbd did not start: ") + m_server.errorString();
        return false;
    }

    // Up once root answers over the socket (root has no password in a fresh folder).
    QElapsedTimer waited;
    waited.start();
    bool up = false;
    while (!up && waited.elapsed() < 60000) {
        if (m_server.state() != QProcess::Running)
            break;
        // Until the socket file exists a client could only fail, so none is started. The file
        // alone is no proof either, hence the real query.
        if (QFileInfo::exists(socketPath())) {
            QProcess ping;
            ping.setStandardInputFile(QProcess::nullDevice());
            ping.start(findProgram(QStringLiteral("mariadb")),
                       {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socketPath(),
                        QStringLiteral("--user=root"), QStringLiteral("--execute=SELECT 1")});
            up = ping.waitForFinished(20000) && ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0;
        }
        if (!up)
            QThread::msleep(100);
    }
    if (!up) {
        // The log tells a port conflict from other failures: either of the two texts below makes
        // start try again, anything else ends it.
        const QString log = errorLogTail();
        *portTaken = log.contains(QLatin1String("Address already in use")) || log.contains(QLatin1String("Can't start server: Bind"));
        m_error = QStringLiteral("mariadbd did not come up: ") + log;
        return false;
    }

    // 32 hexadecimal digits, without braces or hyphens, new for each server.
    m_adminPassword = QUuid::createUuid().toString(QUuid::Id128);
    const QString pw = quoted(m_adminPassword);
    QProcess admin;
    admin.setProcessChannelMode(QProcess::MergedChannels);
    admin.setStandardInputFile(QProcess::nullDevice());
    admin.start(findProgram(QStringLiteral("mariadb")),
                {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socketPath(), QStringLiteral("--user=root"),
                 QStringLiteral("--execute=CREATE USER 'admin'@'localhost' IDENTIFIED BY %1;"
                                " CREATE USER 'admin'@'127.0.0.1' IDENTIFIED BY %1;"
                                " GRANT ALL PRIVILEGES ON *.* TO 'admin'@'localhost' WITH GRANT OPTION;"
                                " GRANT ALL PRIVILEGES ON *.* TO 'admin'@'127.0.0.1' WITH GRANT OPTION;")
                     .arg(pw)});
    if (!admin.waitForFinished(30000) || admin.exitCode() != 0) {
        m_error = QStringLiteral("cannot make the administrator account: ") + QString::fromLocal8Bit(admin.readAll());
        return false;
    }
    return true;
}

void MariaDbServer::stop()
{
    // SIGTERM first, so the server can shut down in order; with the 10 s after the kill this can
    // block for up to 40 s.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(30000)) {
            m_server.kill();
            m_server.waitForFinished(10000);
        }
    }
    // Deletes the folder, so it must wait until the server, which keeps its data and logs there,
    // has been dealt with. When nothing runs, stop only does this clearing and can be called
    // again.
    m_dir.reset();
    m_port = 0;
    m_adminPassword.clear();
}

bool MariaDbServer::execute(const QString &sql, QString *output)
{
    // The message set here shows up in lastError(), as do the client's own errors below.
    if (!isRunning()) {
        m_error = QStringLiteral("the server is not running");
        return false;
    }
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Not on the command line, where any process could read it.
    env.insert(QStringLiteral("MYSQL_PWD"), m_adminPassword);
    client.setProcessEnvironment(env);
    client.setStandardInputFile(QProcess::nullDevice());
    // --batch and --skip-column-names leave bare rows with tabs between the columns: "SELECT 1, 2"
    // gives "1", a tab, "2" and a line end.
    client.start(findProgram(QStringLiteral("mariadb")),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socketPath(),
                  QStringLiteral("--user=") + adminUser(), QStringLiteral("--batch"), QStringLiteral("--skip-column-names"),
                  QStringLiteral("--execute=") + sql});
    const bool ok = client.waitForFinished(60000) && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    // Filled on failure too, with whatever was printed before the error. lastError() changes only
    // on failure, so after a success it may still hold an older text.
    if (output)
        *output = QString::fromUtf8(client.readAllStandardOutput());
    if (!ok)
        m_error = QString::fromLocal8Bit(client.readAllStandardError());
    return ok;
}

bool MariaDbServer::addDatabaseUser(const QString &database, const QString &user, const QString &password)
{
    // Identifiers stand in backticks, where a backtick is doubled, so quoted() does not fit here:
    // a`b becomes `a``b`. An existing database makes this first statement fail, and the client
    // then stops before the users are made.
    QString sql = QStringLiteral("CREATE DATABASE `%1`;").arg(QString(database).replace(QLatin1Char('`'), QStringLiteral("``")));
    // Two accounts for the same reason as for the admin: one matches TCP, the other the socket.
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        // One arg call with three values replaces all the markers in a single pass, so a "%2"
        // inside a user name or password stays as it is.
        sql += QStringLiteral(" CREATE USER %1@%2 IDENTIFIED BY %3;").arg(quoted(user), quoted(host), quoted(password));
        sql += QStringLiteral(" GRANT ALL PRIVILEGES ON `%1`.* TO %2@%3;")
                   .arg(QString(database).replace(QLatin1Char('`'), QStringLiteral("``")), quoted(user), quoted(host));
    }
    return execute(sql);
}

QString MariaDbServer::quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes are doubled first; the other way round, the one put before a quote would be
    // doubled as well and the quote would end the literal. it's becomes 'it\'s' and a\b becomes
    // 'a\\b'. This holds as long as the server's SQL mode lacks NO_BACKSLASH_ESCAPES.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}
