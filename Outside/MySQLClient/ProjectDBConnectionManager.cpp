#include "Outside/MySQLClient/ProjectDBConnectionManager.h"

#include <exception>

namespace TE {
namespace SQLClient {

namespace {
QString exceptionText(std::exception_ptr thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an exception of unknown type");
    }
}
} // namespace

CProjectDBConnectionManager::~CProjectDBConnectionManager()
{
    // Past an orderly shut-down every handler is gone already. Otherwise the process
    // is ending and the code of a handler's library may be finalised: leave them.
    for (std::unique_ptr<IProjectDBConnectionHandler> &handler : m_handlers)
        handler.release();
}

void CProjectDBConnectionManager::AddConnectionHandler(IProjectDBConnectionHandler *handler)
{
    std::unique_ptr<IProjectDBConnectionHandler> owned(handler);
    if (owned && !m_bClosed)
        m_handlers.push_back(std::move(owned));
}

std::optional<SDBConnectionInfo> CProjectDBConnectionManager::FindConnection(const Report &report)
{
    for (const std::unique_ptr<IProjectDBConnectionHandler> &handler : m_handlers) {
        try {
            if (handler->ReadConnection())
                return handler->GetConnection();
        } catch (...) {
            report(QStringLiteral("A project database handler failed and was skipped: %1")
                       .arg(exceptionText(std::current_exception())));
        }
    }
    return std::nullopt;
}

void CProjectDBConnectionManager::DropHandlers()
{
    m_bClosed = true;
    m_handlers.clear();
}

} // namespace SQLClient
} // namespace TE
