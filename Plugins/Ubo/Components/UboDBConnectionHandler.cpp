/*
 * Extracts the MySQL connection values from the text of the application's config file with regular
 * expressions, not by evaluating the PHP.
 */
#include "UboDBConnectionHandler.h"

#include <QRegularExpression>

namespace TE {
namespace Ubo {

namespace {

// The value of an array entry written 'name' => 'value' (either quote).
QString Entry(const QString &text, const char *name)
{
    // Groups 1 to 3 are quotes, so the value is group 4; it ends at the first quote of either
    // kind.
    return PluginLib::CFrameworkDBConnectionHandler::SearchGroup(
        text,
        QStringLiteral("('|\")") + QLatin1String(name)
            + QStringLiteral("('|\")\\s*=>\\s*('|\")([^'\"]*)('|\")"),
        4);
}

} // namespace

CUboDBConnectionHandler::CUboDBConnectionHandler(SDK::IApplication *app)
    : CFrameworkDBConnectionHandler(app, {L"/protected/config/main.php"})
{}

QString CUboDBConnectionHandler::StripBlockComments(QString text)
{
    static const QRegularExpression comment(QStringLiteral("/\\*([^\\*]*)\\*/"));
    // Each round shortens the text, so the loop ends. A comment that spans lines is matched too.
    for (;;) {
        const QRegularExpressionMatch match = comment.match(text);
        if (!match.hasMatch())
            return text;
        text.remove(match.capturedStart(), match.capturedLength());
    }
}

bool CUboDBConnectionHandler::Parse(const QString &text, PluginLib::SDBConfigValues &values)
{
    // The greedy group runs past the closing quote of the connection string, which is how the user
    // and password entries written after it get into the captured text.
    static const QRegularExpression connection(
        QStringLiteral("('|\")connectionString('|\")\\s*=>\\s*('|\")mysql:(.*)\\)"));
    const QRegularExpressionMatch match = connection.match(text);
    if (!match.hasMatch())
        return false;
    const QString dsn = match.captured(4);
    // A value ends at a semicolon or quote: "host=localhost;dbname=shop'" gives "localhost" and
    // "shop".
    values.host = SearchGroup(dsn, QStringLiteral("host=([^;'\"]*)"), 1);
    // A port entry of its own counts when the host carries none.
    values.port = SearchGroup(dsn, QStringLiteral("(?:^|;)\\s*port=([^;'\"]*)"), 1);
    values.database = SearchGroup(dsn, QStringLiteral("dbname=([^;'\"]*)"), 1);
    values.user = Entry(dsn, "username");
    values.password = Entry(dsn, "password");
    return true;
}

} // namespace Ubo
} // namespace TE
