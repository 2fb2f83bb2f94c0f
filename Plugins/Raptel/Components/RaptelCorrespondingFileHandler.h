#pragma once
// "Go to Corresponding File" in a Raptel application: from the action of a controller
// (controllers/<Name>Controller.php, method <action>Action) to its view
// (views/<name>/<action>.phtml, else .php), and from a view back to its controller with
// the caret at the end of the action's declaration. The folders "controllers" and
// "views" are matched as the framework writes them; file and folder names below them
// are found without regard to case, and the rest of the path keeps its case.

#include <boost/signals2/connection.hpp>

class QString;

namespace TE {
namespace SDK {
class IApplication;
}
namespace Raptel {

class CRaptelCorrespondingFileHandler
{
public:
    void Init(SDK::IApplication *app);
    // 1 when a corresponding file was opened, else 0.
    int OnCorrespondingFile();
    // The application is closing: no more requests.
    void Disconnect() { m_request.disconnect(); }

private:
    int GoToView();
    int OpenActionView(const QString &viewsFolder);
    int GoToController();
    int OpenControllerAction(const QString &controller, const QString &action);
    QString ActiveTitle() const;

    SDK::IApplication *m_pApp = nullptr;
    boost::signals2::scoped_connection m_request;
};

} // namespace Raptel
} // namespace TE
