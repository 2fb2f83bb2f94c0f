#pragma once
// Tells the database client ("MySQL Plugin") where the open Tortel application's
// database is: read from the $default declaration of app/config/database.php, else from
// the first data source of config/app.php (the layout of newer applications).

#include "PluginLib/Framework/FrameworkDBConnectionHandler.h"

namespace TE {
namespace Tortel {

class CCakeDBConnectionHandler : public PluginLib::CFrameworkDBConnectionHandler
{
public:
    explicit CCakeDBConnectionHandler(SDK::IApplication *app);

protected:
    // The text from the first "var $default" or "public $default" to the last ");" is
    // searched for 'host', 'login', 'password' and 'database' (quotes of either kind
    // around keys and values; a value ends at the first quote of either kind). A text
    // without that declaration is read as config/app.php: the entries of the first
    // array below 'Datasources' ('host', 'port', 'username', 'password', 'database'),
    // unescaped as PHP reads them.
    bool Parse(const QString &text, PluginLib::SDBConfigValues &values) override;
};

} // namespace Tortel
} // namespace TE
