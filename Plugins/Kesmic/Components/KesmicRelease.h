#pragma once
// The release of a Kesmic site, read from the files a release ships: the release line of
// "libraries/kesmic/version.php" (3.x), or the version element of "kesmic.xml" (2.5). A
// 4.x site ("libraries/src/Version.php" with "MAJOR_VERSION = 4") gives no text, so the
// wizards keep their own default. The last text found is kept for the wizards.

#include <string>

namespace TE {
namespace Kesmic {

// The release text of the site folder (either separator, with or without a trailing
// one), empty when none is found; it is also kept for GetDetectedKesmicRelease.
std::wstring DetectKesmicRelease(const std::wstring &folder);

// The text of the last DetectKesmicRelease; empty before any.
std::wstring GetDetectedKesmicRelease();

} // namespace Kesmic
} // namespace TE
