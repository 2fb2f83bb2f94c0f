#pragma once
// The themes of a site: the theme folders below "themes" and "sites/all/themes" (those
// run by the phptemplate engine and those written as one ".theme" file), and the
// prefixes of the theme functions of the open project.

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Vantor {

struct SThemeInfo
{
    // From the first "themes" of the path on, "/" only: "themes/garland/page.tpl.php",
    // or the ".theme" file itself.
    std::wstring pageTemplate;
    std::wstring name;
    // "themes/engines/phptemplate/phptemplate.engine", or the ".theme" file.
    std::wstring engine;
    // The folder holding the template or the ".theme" file, as it was scanned.
    std::wstring folder;
};

class CSiteThemesList
{
public:
    // Collects the site's themes anew; a missing folder gives nothing.
    CSiteThemesList &Load(const std::wstring &site);

    const std::vector<SThemeInfo> &GetThemes() const { return m_themes; }

    std::vector<SThemeInfo> m_themes;

private:
    void ScanEngines(const std::wstring &folder);
    void ScanThemes(const std::wstring &folder);
    void AddTheme(const std::wstring &folder, const std::wstring &fileName);
    // The path from its first "themes" below the site on.
    std::wstring FromThemes(const std::wstring &path) const;

    std::wstring m_sSite;
    bool m_bPhpTemplate = false;
};

// One prefix per folder of the open project's "themes" folder (its name and "_"), then
// "theme_"; empty without an open project.
std::vector<std::wstring> GetThemePrefixes(SDK::IApplication *app);

} // namespace Vantor
} // namespace TE
