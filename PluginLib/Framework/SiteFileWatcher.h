#pragma once
// Answers the parser's question about a project's non-PHP files for a framework plug-in:
// while the open project is one of the plug-in's sites (decided each time the parser
// starts on the project, and cleared when the project closes), a path holding the
// plug-in's fragment ("/templates/") is one to parse. A plug-in gives the site test and
// the fragment.

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace PluginLib {

class CSiteFileWatcher
{
public:
    // fragment: searched, case-sensitively, anywhere in a path.
    explicit CSiteFileWatcher(std::wstring fragment);
    virtual ~CSiteFileWatcher();
    CSiteFileWatcher(const CSiteFileWatcher &) = delete;
    CSiteFileWatcher &operator=(const CSiteFileWatcher &) = delete;

    // Clears the site flag and follows the parser's project start and file questions and
    // the project model's closing (a missing "IParserComponent" or "IPMComponent" throws
    // the storage's error).
    void Init(SDK::IApplication *app);
    // Lets go of the parser's events.
    void Release();

    // The site flag for the open project's folder (cleared without one).
    void Refresh();
    // 1 for a path holding the fragment while the flag is set, else 0.
    int WantsFile(const std::wstring &path) const;
    bool IsSite() const { return m_bSite; }

protected:
    // Whether a project folder is one of the plug-in's sites.
    virtual bool IsSiteFolder(const std::wstring &folder) const = 0;

private:
    std::wstring m_sFragment;
    SDK::IApplication *m_pApp = nullptr;
    // Written where the parser starts, read where it asks, on its thread or another.
    std::atomic<bool> m_bSite{false};
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace PluginLib
} // namespace TE
