#pragma once
// What every framework plug-in's database-connection handler shares: the values its
// read found, the record it gives the database client, and its registration with the
// client ("MySQL Plugin") at post-initialisation.

#include "Interface/IProjectDBConnection.h"

#include <functional>
#include <memory>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

// A handler reads its framework's configuration in ReadConnection and fills the five
// values; GetConnection hands them over with the socket left empty.
class CDBConnectionHandler : public SQLClient::IProjectDBConnectionHandler
{
public:
    explicit CDBConnectionHandler(SDK::IApplication *app);

    SQLClient::SDBConnectionInfo GetConnection() override;

protected:
    std::wstring m_sUserName;
    std::wstring m_sPassword;
    std::wstring m_sHost;
    std::wstring m_sPort;
    std::wstring m_sDBName;
    SDK::IApplication *m_pApp;
};

using DBConnectionHandlerMaker = std::function<std::unique_ptr<SQLClient::IProjectDBConnectionHandler>()>;

// Called from IPlugin::PostInitComponent. Without a loaded "MySQL Plugin" nothing is
// made; otherwise the handler is made and handed to the client's
// "IProjectDBConnectionManager". A client without that component throws the storage's
// "Can't find component ..." (the handler is then dropped), which the host reports as
// the plug-in's failure.
void RegisterDBConnectionHandler(SDK::IApplication *app, const DBConnectionHandlerMaker &make);

// The same for a handler class built from the application.
template<typename THandler>
void RegisterDBConnectionHandler(SDK::IApplication *app)
{
    RegisterDBConnectionHandler(app, [app] { return std::make_unique<THandler>(app); });
}

} // namespace PluginLib
} // namespace TE
