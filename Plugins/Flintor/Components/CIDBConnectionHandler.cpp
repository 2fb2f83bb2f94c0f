#include "CIDBConnectionHandler.h"

namespace TE {
namespace Flintor {

namespace {

// The value of one line of the default group: what lies between its opening quote and
// the next quote of either kind.
QString LineValue(const QString &text, const char *key)
{
    return PluginLib::CFrameworkDBConnectionHandler::SearchGroup(
        text,
        QStringLiteral("\\$db\\['default'\\]\\['") + QLatin1String(key) + QStringLiteral("'\\]\\s*=\\s*('|\")([^'\"]*)"),
        2);
}

QString Entry(const std::map<QString, QString> &entries, const char *key)
{
    const auto found = entries.find(QLatin1String(key));
    return found == entries.end() ? QString() : found->second;
}

} // namespace

CCIDBConnectionHandler::CCIDBConnectionHandler(SDK::IApplication *app)
    : CFrameworkDBConnectionHandler(
        app, {L"/system/application/config/database.php", L"/application/config/database.php", L"/app/Config/Database.php"})
{}

bool CCIDBConnectionHandler::Parse(const QString &text, PluginLib::SDBConfigValues &values)
{
    values.host = LineValue(text, "hostname");
    values.user = LineValue(text, "username");
    values.password = LineValue(text, "password");
    values.database = LineValue(text, "database");
    if (!values.host.isEmpty() || !values.user.isEmpty() || !values.password.isEmpty() || !values.database.isEmpty())
        return true;

    std::map<QString, QString> entries
        = ArrayEntries(text, QStringLiteral("\\$db\\[\\s*('|\")default\\1\\s*\\]\\s*=\\s*"));
    if (entries.empty())
        entries = ArrayEntries(text, QStringLiteral("(?:public|protected|private|var)\\s+(?:array\\s+)?\\$default\\s*=\\s*"));
    values.host = Entry(entries, "hostname");
    values.user = Entry(entries, "username");
    values.password = Entry(entries, "password");
    values.database = Entry(entries, "database");
    // A port of its own goes after the host, where the port rule finds it; a host that
    // names its port already keeps that one.
    const QString port = Entry(entries, "port");
    QString host = values.host;
    QString hostPort;
    SplitPort(host, hostPort);
    if (hostPort.isEmpty() && !port.isEmpty()) {
        QString probe = QStringLiteral("x:") + port;
        QString probePort;
        SplitPort(probe, probePort);
        if (!probePort.isEmpty())
            values.host += QLatin1Char(':') + port;
    }
    return true;
}

} // namespace Flintor
} // namespace TE
