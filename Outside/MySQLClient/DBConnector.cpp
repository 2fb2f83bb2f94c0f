/*
 * Tries out a database record by opening a connection with it and closing it again at once; what
 * remains is a flag and an error text. OpenConnection checks the port and the driver before it
 * registers anything with Qt, so those early returns need no clean-up. OutcomeText then turns the
 * result and the same record into one line, with ConnectionPlace naming the target.
 */
#include "Outside/MySQLClient/DBConnector.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

namespace TE {
namespace SQLClient {

namespace {
const int kDefaultPort = 3306;

QString qs(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The port as the record gives it: empty is the default, anything else must be a
// number the driver can use.
bool ReadPort(const SDBConnectionInfo &info, int *port)
{
    const QString text = qs(info.sPort).trimmed();
    if (text.isEmpty()) {
        *port = kDefaultPort;
        return true;
    }
    bool ok = false;
    *port = text.toInt(&ok);
    // " 3307 " is trimmed and accepted; "0" and "65536" parse but fall outside the range, and
    // "33x" fails in toInt.
    return ok && *port > 0 && *port <= 65535;
}
} // namespace

QString ConnectionPlace(const SDBConnectionInfo &info)
{
    if (!info.sSocket.empty())
        return qs(info.sSocket);
    const QString host = info.sHost.empty() ? QStringLiteral("localhost") : qs(info.sHost);
    const QString port = info.sPort.empty() ? QString::number(kDefaultPort) : qs(info.sPort);
    return host + QLatin1Char(':') + port;
}

SConnectOutcome OpenConnection(const SDBConnectionInfo &info, const QString &connectionName)
{
    SConnectOutcome outcome;
    int port = kDefaultPort;
    // With a socket path the port text is not read at all, so a malformed one cannot stop the
    // opening and port stays 3306.
    if (info.sSocket.empty() && !ReadPort(info, &port)) {
        outcome.sError = QStringLiteral("The port is not a number from 1 to 65535");
        return outcome;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL"))) {
        outcome.sError = QStringLiteral("Qt's MySQL driver (QMYSQL) is not installed");
        return outcome;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
        QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(kConnectTimeoutS),
                            QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(kConnectTimeoutS),
                            QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(kConnectTimeoutS)};
        if (!info.sSocket.empty())
            options << QStringLiteral("UNIX_SOCKET=") + qs(info.sSocket);
        // Has to precede open(), which is when the driver reads the options.
        db.setConnectOptions(options.join(QLatin1Char(';')));
        // An empty host is the driver's "localhost": its default socket.
        db.setHostName(qs(info.sHost));
        db.setPort(port);
        db.setUserName(qs(info.sUserName));
        db.setPassword(qs(info.sPassword));
        db.setDatabaseName(qs(info.sDatabase));
        outcome.bConnected = db.open();
        if (!outcome.bConnected) {
            const QSqlError error = db.lastError();
            // The server's message comes first; the driver's text fills in when that is empty.
            outcome.sError = error.databaseText().trimmed();
            if (outcome.sError.isEmpty())
                outcome.sError = error.driverText().trimmed();
        }
        db.close();
    }
    // The inner block has destroyed db by now. Qt warns that a connection is still in use if a
    // QSqlDatabase handle outlives this call.
    QSqlDatabase::removeDatabase(connectionName);
    return outcome;
}

QString OutcomeText(const SDBConnectionInfo &info, const SConnectOutcome &outcome)
{
    const QString db = qs(info.sDatabase);
    // The multi-argument arg() fills the places in one pass, so a "%2" inside a database name
    // stays as it is.
    if (outcome.bConnected)
        return QStringLiteral("Connected to %1 on %2 as %3").arg(db, ConnectionPlace(info), qs(info.sUserName));
    return QStringLiteral("Cannot connect to %1 on %2: %3").arg(db, ConnectionPlace(info), outcome.sError);
}

} // namespace SQLClient
} // namespace TE
