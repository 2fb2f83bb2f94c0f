#pragma once
// Has the parser read the template files of a Kesmic site: every project file whose path
// holds "/templates/", while the open project is a site (configuration.php) with a
// templates folder. Whether it is one is decided each time the parser starts on the
// project.

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Kesmic {

class CKesmicCSManager
{
public:
    // Follows the parser's project start and file questions (a missing
    // "IParserComponent" throws the storage's error).
    void Init(SDK::IApplication *app);
    // Lets go of the parser's events.
    void Release();

    // The site flag for the open project's folder.
    void Refresh();
    // Non-zero for a path holding "/templates/" while the flag is set.
    int IsTemplateFile(const std::wstring &path) const;

    // The flag for a project folder: configuration.php and a templates folder in it.
    static bool IsTemplateSite(const std::wstring &folder);

private:
    SDK::IApplication *m_pApp = nullptr;
    // Written where the parser starts, read where it asks, on its thread or another.
    std::atomic<bool> m_bSite{false};
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Kesmic
} // namespace TE
