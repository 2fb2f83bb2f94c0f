#pragma once
// "Go to Corresponding File" in a Ubo application: from an action of a controller to its
// view (elsewhere in the controller: the class's layout), from a view to its controller
// at the action that renders it, and between another PHP file and the view it renders.
// Paths are matched without regard to case and built from the document's path as it is.

#include <boost/signals2/connection.hpp>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Ubo {

class CUboViewLinks;

class CUboCorrespondingFileHandler
{
public:
    void Init(SDK::IApplication *app, CUboViewLinks *links);
    // 1 when a file was opened.
    int OnCorrespondingFile();

    // The first existing file relative to the start folder or one of the folders above
    // it; empty when there is none.
    static std::wstring FindUpwards(const std::wstring &folder, const std::wstring &relative);

private:
    bool ControllerToView(const std::wstring &title);
    bool ViewToController(const std::wstring &title);
    bool ByViewLinks(const std::wstring &title);
    bool Open(const std::wstring &path);

    SDK::IApplication *m_pApp = nullptr;
    CUboViewLinks *m_pLinks = nullptr;
    boost::signals2::scoped_connection m_request;
};

} // namespace Ubo
} // namespace TE
