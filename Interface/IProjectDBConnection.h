#pragma once
// The database client plug-in ("MySQL Plugin") and the handlers that tell it where the
// open project's database is. A framework plug-in registers one handler with the
// client's "IProjectDBConnectionManager" at post-initialisation; the client asks the
// handlers in the order they came and takes the first record offered.

#include "Interface/Component.h"

#include <string>

namespace TE {
namespace SDK {
class IPlugin;
}

namespace SQLClient {

// Where a project's database is. A handler that reads a framework's configuration
// leaves the socket empty; the client then connects to host and port.
struct SDBConnectionInfo
{
    std::wstring sUserName;
    std::wstring sPassword;
    std::wstring sHost;
    std::wstring sPort;
    // A Unix socket path; empty means host and port.
    std::wstring sSocket;
    std::wstring sDatabase;
};

class IProjectDBConnectionHandler
{
public:
    virtual ~IProjectDBConnectionHandler() = default;
    // Reads the open project's settings; true when they name a database.
    virtual bool ReadConnection() = 0;
    // What the last successful read found.
    virtual SDBConnectionInfo GetConnection() = 0;
};

class IProjectDBConnectionManager : public SDK::IComponent1<SDK::IPlugin>
{
public:
    // The manager takes the handler over: it deletes it when the client shuts down,
    // before any plug-in library goes away. The caller keeps no pointer to it.
    virtual void AddConnectionHandler(IProjectDBConnectionHandler *handler) = 0;
};

} // namespace SQLClient
} // namespace TE
