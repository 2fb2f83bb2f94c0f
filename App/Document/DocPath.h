#pragma once
// Document paths: native separators, and the identity of a path for finding a document.
// "\" and "/" mean the same; names compare case-sensitively; two names of one file on
// disk (a link, "..") are the same document.

#include <QString>

#include <string>

namespace TE {
namespace Doc {

// Every "\" becomes "/".
std::wstring ToNativePath(const std::wstring &path);
QString ToNativePath(const QString &path);

// What two paths of one document have in common: the canonical path of an existing
// file, else the cleaned absolute path; a name without a folder (an untitled document)
// stays as it is.
QString PathKey(const QString &path);
bool SamePath(const std::wstring &a, const std::wstring &b);

// The part after the last "/" or "\".
std::wstring FileNameOf(const std::wstring &path);
// Up to and including the last "/" or "\"; empty without one.
std::wstring FolderOf(const std::wstring &path);
// The text after the last "." of the file name; empty without one.
std::wstring ExtensionOf(const std::wstring &path);

// What the user is told when a path names a pipe, a device or a socket.
std::wstring NotRegularFileMessage(const std::wstring &path);

} // namespace Doc
} // namespace TE
