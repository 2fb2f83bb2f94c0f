#pragma once
// Has the parser read the template files of a Kesmic site: every project file whose path
// holds "/templates/", while the open project is a site (configuration.php) with a
// templates folder. Whether it is one is decided each time the parser starts on the
// project.

#include "PluginLib/Framework/SiteFileWatcher.h"

#include <string>

namespace TE {
namespace Kesmic {

class CKesmicCSManager : public PluginLib::CSiteFileWatcher
{
public:
    CKesmicCSManager();

    // Non-zero for a path holding "/templates/" while the flag is set.
    int IsTemplateFile(const std::wstring &path) const { return WantsFile(path); }

    // The flag for a project folder: configuration.php and a templates folder in it.
    static bool IsTemplateSite(const std::wstring &folder);

protected:
    bool IsSiteFolder(const std::wstring &folder) const override { return IsTemplateSite(folder); }
};

} // namespace Kesmic
} // namespace TE
