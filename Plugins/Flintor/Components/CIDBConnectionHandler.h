#pragma once
// Tells the database client ("MySQL Plugin") where the open Flintor application's
// database is: read from system/application/config/database.php, else
// application/config/database.php (edition 3), else app/Config/Database.php (edition 4).

#include "PluginLib/Framework/FrameworkDBConnectionHandler.h"

namespace TE {
namespace Flintor {

class CCIDBConnectionHandler : public PluginLib::CFrameworkDBConnectionHandler
{
public:
    explicit CCIDBConnectionHandler(SDK::IApplication *app);

protected:
    // The group "default" only, in the first form the text has: one line per value
    // ($db['default']['hostname'] = '...'; a value ends at the first quote of either
    // kind, comments are not removed), else the group as one array
    // ($db['default'] = array('hostname' => ...)), else the $default property of the
    // edition-4 configuration class with its 'port'.
    bool Parse(const QString &text, PluginLib::SDBConfigValues &values) override;
};

} // namespace Flintor
} // namespace TE
