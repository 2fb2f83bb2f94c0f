/*
 * Reads the text of wp-config.php through the define() constants it contains and copies four of
 * them into the connection values handed back to the framework base.
 */
#include "WPDBConnectionHandler.h"

namespace TE {
namespace Inkwell {

CWPDBConnectionHandler::CWPDBConnectionHandler(SDK::IApplication *app)
    : CFrameworkDBConnectionHandler(app, {L"/wp-config.php"})
{}

bool CWPDBConnectionHandler::Parse(const QString &text, PluginLib::SDBConfigValues &values)
{
    const std::map<QString, QString> constants = DefinedConstants(text);
    // A constant that is not defined gives a null QString, so its field ends up empty while Parse
    // still returns true.
    const auto value = [&constants](const char *name) {
        const auto found = constants.find(QLatin1String(name));
        return found == constants.end() ? QString() : found->second;
    };
    values.database = value("DB_NAME");
    values.user = value("DB_USER");
    values.password = value("DB_PASSWORD");
    values.host = value("DB_HOST");
    return true;
}

} // namespace Inkwell
} // namespace TE
