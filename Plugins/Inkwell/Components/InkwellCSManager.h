#pragma once
// Has the parser read the theme files of an Inkwell site: every project file whose path
// holds "/wp-content/themes/", while the open project is a site (it holds "wp-content").
// Whether it is one is decided each time the parser starts on the project.

#include "PluginLib/Framework/SiteFileWatcher.h"

#include <string>

namespace TE {
namespace Inkwell {

class CInkwellCSManager : public PluginLib::CSiteFileWatcher
{
public:
    CInkwellCSManager();

    // The site flag for the open project.
    void CheckProject() { Refresh(); }
    // 1 for a path holding "/wp-content/themes/" while the flag is set, else 0.
    int IsThemeFile(const std::wstring &path) const { return WantsFile(path); }

    // Whether a project folder is an Inkwell site: "wp-content" in it, file or folder.
    static bool IsInkwellSite(const std::wstring &folder);

protected:
    bool IsSiteFolder(const std::wstring &folder) const override { return IsInkwellSite(folder); }
};

} // namespace Inkwell
} // namespace TE
