#include "PluginLib/DBConnectionHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"
#include "PluginLib/ComponentQuery.h"

namespace TE {
namespace PluginLib {

namespace {
const wchar_t kClientName[] = L"MySQL Plugin";
const wchar_t kManagerName[] = L"IProjectDBConnectionManager";
} // namespace

CDBConnectionHandler::CDBConnectionHandler(SDK::IApplication *app)
    : m_pApp(app)
{}

SQLClient::SDBConnectionInfo CDBConnectionHandler::GetConnection()
{
    SQLClient::SDBConnectionInfo info;
    info.sUserName = m_sUserName;
    info.sPassword = m_sPassword;
    info.sHost = m_sHost;
    info.sPort = m_sPort;
    info.sDatabase = m_sDBName;
    return info;
}

void RegisterDBConnectionHandler(SDK::IApplication *app, const DBConnectionHandlerMaker &make)
{
    SDK::IPlugin *client = app ? app->GetPlugin(kClientName) : nullptr;
    if (!client)
        return;
    std::unique_ptr<SQLClient::IProjectDBConnectionHandler> handler = make();
    if (!handler)
        return;
    // The client's own storage; a component of that name that is not a manager reads
    // as an empty reference, and taking the manager from it throws.
    const sweak_ptr<SQLClient::IProjectDBConnectionManager> manager
        = SDK::QueryComponent<SQLClient::IProjectDBConnectionManager>(client, kManagerName);
    manager.get()->AddConnectionHandler(handler.release());
}

} // namespace PluginLib
} // namespace TE
