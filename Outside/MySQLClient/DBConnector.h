#pragma once
// Opens a project's database over Qt's QMYSQL driver and words the outcome for the
// output bar. The opening blocks, so the client runs it off the GUI thread; short
// connect, read and write time-outs bound it when a server does not answer.

#include "Interface/IProjectDBConnection.h"

#include <QString>

namespace TE {
namespace SQLClient {

struct SConnectOutcome
{
    bool bConnected = false;
    // The driver's own words when the opening failed.
    QString sError;
};

// Seconds the driver waits for a server before it gives up.
constexpr int kConnectTimeoutS = 5;

// Opens and closes a connection named connectionName in the calling thread.
SConnectOutcome OpenConnection(const SDBConnectionInfo &info, const QString &connectionName);

// Where the record points, as the messages say it: the socket path, or host:port with
// the driver's defaults ("localhost", 3306) for empty values.
QString ConnectionPlace(const SDBConnectionInfo &info);
// The output line for an outcome; the password never appears in it.
QString OutcomeText(const SDBConnectionInfo &info, const SConnectOutcome &outcome);

} // namespace SQLClient
} // namespace TE
