#pragma once
// What the project creators of the plug-ins share: the frameworks list of the download
// server and the address of its archives, unpacking a release archive, removing a file,
// reading a number out of a text.

#include <string>

namespace TE {
namespace PluginLib {

// The frameworks list ("frameworks.xml" below GetFrameworksBaseUrl), fetched over a
// verified connection; empty when the download failed.
std::wstring DownloadFrameworksList();

// The download server (the setting "Network"/"DownloadServer") followed by
// "download/frameworks2/"; a release's archive is this followed by its "link".
std::wstring GetFrameworksBaseUrl();

// The text as a number in the base; 0 when it is not one.
int TextToInt(const std::wstring &text, int base);

// Unpacks the archive into folder. dropTopFolder drops every entry's first folder; a
// non-empty prefix keeps only the entries below it, without it. An archive with an entry
// leaving the folder, an absolute entry or a link refuses as a whole before anything is
// written. The progress text and flag are not used.
bool ExtractZipArchive(const std::wstring &archive,
                       const std::wstring &folder,
                       bool dropTopFolder,
                       const std::wstring &prefix,
                       const std::wstring &progressText,
                       bool progress);

// Removes the file when the path is not empty and a file (or a link) is there.
void RemoveFileIfExists(const std::wstring &path);

} // namespace PluginLib
} // namespace TE
