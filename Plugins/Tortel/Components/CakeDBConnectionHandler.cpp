/*
 * Gives the framework's connection handler the two configuration files to look at and the parsing
 * for both. Parse tries the $default declaration first, picking each value out with its own
 * search, and otherwise reads the array of the first data source as key and value entries.
 */
#include "CakeDBConnectionHandler.h"

#include <QRegularExpression>

namespace TE {
namespace Tortel {

namespace {

// The value of 'key' => 'value' in the declaration, either quote anywhere.
QString DeclarationValue(const QString &declaration, const char *key)
{
    // Groups 1 and 2 are the quotes around the key, 3 opens the value and 4 is the value itself:
    // 'host' => 'localhost' gives "localhost". The key enters the pattern unescaped, so it must
    // hold no special characters.
    return PluginLib::CFrameworkDBConnectionHandler::SearchGroup(
        declaration,
        QStringLiteral("('|\")") + QLatin1String(key) + QStringLiteral("('|\")\\s*=>\\s*('|\")([^'\"]*)"), 4);
}

QString Entry(const std::map<QString, QString> &entries, const char *key)
{
    const auto found = entries.find(QLatin1String(key));
    // A key that is absent gives an empty string, the same as an empty value.
    return found == entries.end() ? QString() : found->second;
}

} // namespace

CCakeDBConnectionHandler::CCakeDBConnectionHandler(SDK::IApplication *app)
    : CFrameworkDBConnectionHandler(app, {L"/app/config/database.php", L"/config/app.php"})
{}

bool CCakeDBConnectionHandler::Parse(const QString &text, PluginLib::SDBConfigValues &values)
{
    static const QRegularExpression declaration(QStringLiteral("(?:var|public)\\s*\\$default(.*)\\);"));
    const QRegularExpressionMatch match = declaration.match(text);
    if (match.hasMatch()) {
        const QString body = match.captured(1);
        // This form sets no port, so values.port keeps what the caller put there.
        values.host = DeclarationValue(body, "host");
        values.user = DeclarationValue(body, "login");
        values.password = DeclarationValue(body, "password");
        values.database = DeclarationValue(body, "database");
        return true;
    }
    // The back references \1 and \2 make each closing quote match its opening one. The pattern
    // ends just after the first source's "=>", as in 'Datasources' => ['default' =>, and accepts
    // "[" as well as "array(" before the source's name.
    const std::map<QString, QString> entries = ArrayEntries(
        text, QStringLiteral("('|\")Datasources\\1\\s*=>\\s*(?:\\[|array\\s*\\()\\s*('|\")[^'\"]*\\2\\s*=>\\s*"));
    // Nothing has been written to values at this point, so a failed parse leaves them untouched.
    if (entries.empty())
        return false;
    values.host = Entry(entries, "host");
    values.port = Entry(entries, "port");
    values.user = Entry(entries, "username");
    values.password = Entry(entries, "password");
    values.database = Entry(entries, "database");
    return true;
}

} // namespace Tortel
} // namespace TE
