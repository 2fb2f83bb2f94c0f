#pragma once
// Tells the database client ("MySQL Plugin") where the open Kesmic site's database is:
// read from the site's configuration.php, the class JConfig's $host, $user, $password
// and $db (declared "public" or, in old sites, "var").

#include "PluginLib/Framework/FrameworkDBConnectionHandler.h"

namespace TE {
namespace Kesmic {

class CKesmicDBConnectionHandler : public PluginLib::CFrameworkDBConnectionHandler
{
public:
    explicit CKesmicDBConnectionHandler(SDK::IApplication *app);

protected:
    // Comments are not removed: the first declaration in the text counts, commented out
    // or not. A value ends at the first quote of either kind.
    bool Parse(const QString &text, PluginLib::SDBConfigValues &values) override;
};

} // namespace Kesmic
} // namespace TE
