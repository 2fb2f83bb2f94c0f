#pragma once
// Folders and zip archives: copying a folder tree, listing an archive and the one safe
// way every part of the program unpacks an archive.

#include <QString>
#include <QStringList>

#include <string>

class QIODevice;
class QuaZip;

namespace TE {
namespace Base {

bool FolderExists(const std::wstring &path);
// False for an empty path; otherwise creates every missing folder of the path.
bool MakePath(const std::wstring &path);
// Copies the ordinary files and sub-folders of source into target (created when missing).
bool CopyFolder(const QString &source, const QString &target);

// The names of the archive's entries in its order; empty when it cannot be opened.
QStringList ListZipEntries(const std::wstring &zipPath);

// Unpacks the archive into targetFolder. stripFirstFolder drops each entry's first
// folder; a non-empty prefix keeps only the entries that begin with it (case-sensitive)
// and removes it from their names. Before anything is written every entry is checked:
// an absolute entry, a link entry or an entry whose cleaned path leaves the target
// folder refuses the whole archive (false, nothing written). Files are written with
// mode 0644, folders with 0755.
bool ExtractZipArchive(const std::wstring &zipPath,
                       const std::wstring &targetFolder,
                       bool stripFirstFolder,
                       const std::wstring &prefix);
// Writes one entry (the current one when entryName is empty) to targetPath; a path
// ending with "/" makes a folder.
bool ExtractZipFileEntry(QuaZip *zip, const QString &entryName, const QString &targetPath);
bool CopyIODevice(QIODevice &in, QIODevice &out);
// Removes the paths in order and stops at the first that cannot be removed.
bool RemoveFiles(const QStringList &paths);

// Whether path lies inside folder (or is the folder): both cleaned, compared by whole
// path components.
bool IsPathInside(const QString &folder, const QString &path);

} // namespace Base
} // namespace TE
