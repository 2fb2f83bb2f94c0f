#pragma once
// The major version of a Vantor site, read from its system module's description:
// "modules/system/system.info" (INI form) or, when that is missing,
// "core/modules/system/system.info.yml" (YAML form).

#include <string>

namespace TE {
namespace Vantor {

// The major version (0 to 9) the site folder's description declares, or -1. The folder
// may use either separator, with or without a trailing one. Only a success is
// remembered for GetLastSiteVersion.
int DetectSiteVersion(const std::wstring &siteFolder);

// The version of the last successful DetectSiteVersion; -1 before any.
int GetLastSiteVersion();

} // namespace Vantor
} // namespace TE
