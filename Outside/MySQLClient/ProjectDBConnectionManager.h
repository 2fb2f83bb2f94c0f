#pragma once
// The client's "IProjectDBConnectionManager": it keeps the handlers the framework
// plug-ins hand it, in the order they came, and asks them for the open project's
// database.

#include "Interface/IProjectDBConnection.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TE {
namespace SQLClient {

class CProjectDBConnectionManager final : public IProjectDBConnectionManager
{
public:
    using Report = std::function<void(const QString &line)>;

    ~CProjectDBConnectionManager() override;

    void InitComponent(SDK::IPlugin *) override {}
    std::wstring GetComponentName() override { return L"IProjectDBConnectionManager"; }
    void AddConnectionHandler(IProjectDBConnectionHandler *handler) override;

    // The record of the first handler whose read answers true; a handler that throws
    // is skipped, and report is told why.
    std::optional<SDBConnectionInfo> FindConnection(const Report &report);

    // Deletes the handlers while the libraries that made them are loaded; later
    // registrations are refused.
    void DropHandlers();
    std::size_t HandlerCount() const { return m_handlers.size(); }

private:
    std::vector<std::unique_ptr<IProjectDBConnectionHandler>> m_handlers;
    bool m_bClosed = false;
};

} // namespace SQLClient
} // namespace TE
