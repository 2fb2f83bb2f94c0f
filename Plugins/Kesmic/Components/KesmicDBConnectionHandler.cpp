#include "KesmicDBConnectionHandler.h"

#include <QRegularExpression>

namespace TE {
namespace Kesmic {

namespace {

// The value of one property: what lies between its opening quote and the next quote of
// either kind.
QString Declared(const QString &text, const char *property)
{
    return PluginLib::CFrameworkDBConnectionHandler::SearchGroup(
        text,
        QStringLiteral("(?:public|var)\\s*\\$") + QLatin1String(property)
            + QStringLiteral("\\s*=\\s*('|\")([^'\"]*)"),
        2);
}

} // namespace

CKesmicDBConnectionHandler::CKesmicDBConnectionHandler(SDK::IApplication *app)
    : CFrameworkDBConnectionHandler(app, {L"/configuration.php"})
{}

bool CKesmicDBConnectionHandler::Parse(const QString &text, PluginLib::SDBConfigValues &values)
{
    static const QRegularExpression configClass(QStringLiteral("class\\s*JConfig"));
    if (!configClass.match(text).hasMatch())
        return false;
    values.host = Declared(text, "host");
    values.user = Declared(text, "user");
    values.password = Declared(text, "password");
    values.database = Declared(text, "db");
    return true;
}

} // namespace Kesmic
} // namespace TE
