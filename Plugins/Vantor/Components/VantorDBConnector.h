#pragma once
// Tells the database client how to reach the open Vantor site's database.

#include "PluginLib/DBConnectionHandler.h"

namespace TE {
namespace Vantor {

class CVantorDBConnector : public PluginLib::CDBConnectionHandler
{
public:
    explicit CVantorDBConnector(SDK::IApplication *app);

    bool ReadConnection() override;
};

} // namespace Vantor
} // namespace TE
