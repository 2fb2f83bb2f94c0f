#pragma once
// Tells the database client ("MySQL Plugin") where the open Vantor site's database is:
// read from the site's sites/default/settings.php, either the database URL of a 6.x
// site ($db_url = 'mysql://user:password@host:port/database') or the "default"
// connection of the $databases array of later sites.

#include "PluginLib/DBConnectionHandler.h"

#include <QString>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Vantor {

struct SConnectionValues;

class CVantorDBConnector : public PluginLib::CDBConnectionHandler
{
public:
    explicit CVantorDBConnector(SDK::IApplication *app);

    // The settings of the open project's site; true when they name a database. Every
    // read starts from empty values, so a failed one leaves nothing of an earlier one.
    bool ReadConnection() override;

    // Reads one settings file (UTF-8) into the values; true when it names a user, a
    // host and a database that are not the settings template's placeholders.
    bool ParseSettingsFile(const QString &path);

private:
    void Clear();
    void Store(const SConnectionValues &values);
    bool ParseDatabaseUrls(const QString &text);
    bool ParseDatabasesArray(const QString &text);
};

} // namespace Vantor
} // namespace TE
