#pragma once
// "$this" in a Ubo view file is the controller that renders it: for a file directly in a
// folder under "views" of a Ubo project, the parser's question about the class of
// "$this" is answered with that folder's controller class ("site" -> SiteController), or
// the framework's base controller when the project has no such class.

#include <boost/signals2/connection.hpp>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Ubo {

class CUboDocManager;

class CUboThisInViewHandler
{
public:
    void Init(SDK::IApplication *app, CUboDocManager *documents);
    // Writes the class only when it has an answer.
    void OnThisClassRequest(std::wstring &className);

private:
    SDK::IApplication *m_pApp = nullptr;
    CUboDocManager *m_pDocuments = nullptr;
    boost::signals2::scoped_connection m_request;
};

} // namespace Ubo
} // namespace TE
