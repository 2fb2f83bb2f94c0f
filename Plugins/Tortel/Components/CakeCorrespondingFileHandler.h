#pragma once
// "Go to Corresponding File" in a Tortel application: from a view template (".ctp") to
// the controller that renders it, the caret on the action's function; from a
// controller's action to its template. Controllers are looked for in app/Controller,
// then src/Controller; templates in app/View, then templates and src/Template. Paths
// compare case-sensitively.

#include <boost/signals2/connection.hpp>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Tortel {

class CCakeCorrespondingFileHandler
{
public:
    void Init(SDK::IApplication *app);
    // 1 when the request was answered here.
    int OnCorrespondingFile();
    int GoToController();
    int GoToView();

private:
    SDK::IApplication *m_pApp = nullptr;
    boost::signals2::scoped_connection m_request;
};

} // namespace Tortel
} // namespace TE
