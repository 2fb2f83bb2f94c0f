#include "Plugins/Vantor/Components/VantorDBConnector.h"

namespace TE {
namespace Vantor {

CVantorDBConnector::CVantorDBConnector(SDK::IApplication *app)
    : CDBConnectionHandler(app)
{}

bool CVantorDBConnector::ReadConnection()
{
    return false;
}

} // namespace Vantor
} // namespace TE
