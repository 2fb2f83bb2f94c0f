/*
 * Brings paths into a comparable form and splits them into folder, name and extension, taking both
 * slash and backslash as separators.
 */
#include "App/Document/DocPath.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace TE {
namespace Doc {

std::wstring ToNativePath(const std::wstring &path)
{
    std::wstring native = path;
    std::replace(native.begin(), native.end(), L'\\', L'/');
    return native;
}

QString ToNativePath(const QString &path)
{
    QString native = path;
    return native.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString PathKey(const QString &path)
{
    const QString native = ToNativePath(path);
    // A bare name, such as the title of an unsaved document, is not resolved against the current
    // folder.
    if (!native.contains(QLatin1Char('/')))
        return native;
    const QFileInfo info(native);
    const QString canonical = info.canonicalFilePath();
    // The canonical path follows symbolic links but is empty for a file that does not exist, hence
    // the cleaned absolute path below.
    if (!canonical.isEmpty())
        return canonical;
    return QDir::cleanPath(info.absoluteFilePath());
}

bool SamePath(const std::wstring &a, const std::wstring &b)
{
    const QString first = QString::fromStdWString(a);
    const QString second = QString::fromStdWString(b);
    // Equal text settles it without asking the file system.
    if (ToNativePath(first) == ToNativePath(second))
        return true;
    return PathKey(first) == PathKey(second);
}

std::wstring FileNameOf(const std::wstring &path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderOf(const std::wstring &path)
{
    const size_t slash = path.find_last_of(L"/\\");
    // The trailing separator is kept: "/a/b.txt" gives "/a/".
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring ExtensionOf(const std::wstring &path)
{
    const std::wstring name = FileNameOf(path);
    // Searching the name alone ignores dots in folders; "x.tar.gz" gives "gz".
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

std::wstring NotRegularFileMessage(const std::wstring &path)
{
    return L"Cannot open " + path + L": not a regular file.";
}

} // namespace Doc
} // namespace TE
