#pragma once
// The Flintor edition of an application folder, read from its core file.

#include <string>

namespace TE {
namespace Flintor {

// The core file is "system/Flintor.php", else "system/core/Flintor.php". A text with
// "CI_VERSION = '3" gives 3, otherwise one with "CI_VERSION = '4" gives 4; no core file,
// an unreadable one, neither definition or an empty folder gives -1.
int DetectFlintorVersion(const std::wstring &folder);

} // namespace Flintor
} // namespace TE
