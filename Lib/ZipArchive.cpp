/*
 * Unpacks zip archives into a folder and offers the small file helpers this needs. Extraction
 * makes two passes: the first checks every entry and plans its target path, the second writes the
 * planned ones in order. A trailing "/" on a target path is what marks a folder from planning
 * through to writing. One refused entry fails the whole archive before anything is written,
 * whereas a failure in the second pass leaves the entries already extracted in place.
 */
#include "Lib/ZipArchive.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <vector>

namespace TE {
namespace Base {

namespace {

const QFile::Permissions kFileMode
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kFolderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                       | QFile::ExeOther;

// An entry name as the archive gives it, with "\" read as a separator.
QString EntryName(const QString &raw)
{
    QString name = raw;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

bool IsAbsoluteEntry(const QString &name)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return name.startsWith(QLatin1Char('/')) || drive.match(name).hasMatch();
}

bool LeavesItsFolder(const QString &name)
{
    // Cleaning resolves inner steps first: "a/../b" becomes "b" and passes, while "a/../../b"
    // becomes "../b" and is caught.
    const QString cleaned = QDir::cleanPath(name);
    return cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../"));
}

// The name an entry is written under, empty when the entry is skipped.
QString TargetName(const QString &entry, bool stripFirstFolder, const QString &prefix)
{
    QString name = entry;
    // The first folder goes before the prefix is compared, so the prefix is relative to what is
    // left. "pkg/lib/a.txt" with the prefix "lib/" gives "a.txt". The entry "pkg/" itself becomes
    // empty and is skipped; a name without "/" is not shortened.
    if (stripFirstFolder) {
        const int slash = name.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            name = name.mid(slash + 1);
    }
    if (!prefix.isEmpty()) {
        if (!name.startsWith(prefix))
            return QString();
        name = name.mid(prefix.size());
    }
    return name;
}

// Where an entry goes: the cleaned path, with its trailing "/" kept for a folder entry.
QString TargetPath(const QString &folder, const QString &name)
{
    QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
    // cleanPath drops the trailing "/", without which the entry would be written as a file.
    if (name.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

struct SPlannedEntry
{
    // The name exactly as the archive lists it, backslashes included, because the entry is looked
    // up by it again when it is extracted.
    QString sEntry;
    QString sTarget;
};

} // namespace

bool IsPathInside(const QString &folder, const QString &path)
{
    const QString root = QDir::cleanPath(folder);
    const QString cleaned = QDir::cleanPath(path);
    if (cleaned == root)
        return true;
    // The separator keeps siblings out: "/data/app2/x" starts with "/data/app" but not with
    // "/data/app/". The root "/" already ends with one.
    const QString withSeparator = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return cleaned.startsWith(withSeparator);
}

bool FolderExists(const std::wstring &path)
{
    return QDir(QString::fromStdWString(path)).exists();
}

bool MakePath(const std::wstring &path)
{
    if (path.empty())
        return false;
    return QDir().mkpath(QString::fromStdWString(path));
}

bool CopyFolder(const QString &source, const QString &target)
{
    QDir targetDir(target);
    // mkdir creates a single level, so the parent of the target must exist.
    if (!targetDir.exists() && !QDir().mkdir(target))
        return false;
    const QDir sourceDir(source);
    for (const QString &file : sourceDir.entryList(QDir::Files)) {
        // QFile::copy does not replace an existing file, so a name already present in the target
        // ends the copy with false. What was copied before stays.
        if (!QFile::copy(source + QLatin1Char('/') + file, target + QLatin1Char('/') + file))
            return false;
    }
    for (const QString &sub : sourceDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!CopyFolder(source + QLatin1Char('/') + sub, target + QLatin1Char('/') + sub))
            return false;
    }
    return true;
}

QStringList ListZipEntries(const std::wstring &zipPath)
{
    QuaZip zip(QString::fromStdWString(zipPath));
    // An archive that cannot be opened gives the same empty list as one without entries.
    if (!zip.open(QuaZip::mdUnzip))
        return QStringList();
    const QStringList names = zip.getFileNameList();
    zip.close();
    return names;
}

bool ExtractZipArchive(const std::wstring &zipPath,
                       const std::wstring &targetFolder,
                       bool stripFirstFolder,
                       const std::wstring &prefix)
{
    QuaZip zip(QString::fromStdWString(zipPath));
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(QString::fromStdWString(targetFolder)).absoluteFilePath());
    const QString wantedPrefix = QString::fromStdWString(prefix);

    // Every entry is checked before the first byte is written.
    std::vector<SPlannedEntry> planned;
    bool any = false;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        any = true;
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        const QString entry = EntryName(info.name);
        // Tested on the full name before stripping and prefix, so a bad entry fails the archive
        // even if it would have been skipped.
        if (IsAbsoluteEntry(entry) || info.isSymbolicLink() || LeavesItsFolder(entry))
            return false;
        const QString name = TargetName(entry, stripFirstFolder, wantedPrefix);
        if (name.isEmpty())
            continue;
        const QString target = TargetPath(folder, name);
        // Stripping can bring out a step upwards that the check above did not see: "a/../b" cleans
        // to "b", but without its first folder it is "../b". A name that resolves to the target
        // folder itself is refused as well.
        if (!IsPathInside(folder, target) || QDir::cleanPath(target) == folder)
            return false;
        planned.push_back({info.name, target});
    }
    // The loop ends in the same way after the last entry and on a read error; the error code tells
    // them apart. An archive with no entries counts as a failure.
    if (zip.getZipError() != UNZ_OK || !any)
        return false;

    for (const SPlannedEntry &entry : planned) {
        if (!ExtractZipFileEntry(&zip, entry.sEntry, entry.sTarget))
            return false;
    }
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

bool ExtractZipFileEntry(QuaZip *zip, const QString &entryName, const QString &targetPath)
{
    if (!zip || zip->getMode() != QuaZip::mdUnzip)
        return false;
    // An empty name means the entry the archive is currently positioned on.
    if (!entryName.isEmpty() && !zip->setCurrentFile(entryName))
        return false;
    QuaZipFile in(zip);
    if (!in.open(QIODevice::ReadOnly) || in.getZipError() != UNZ_OK)
        return false;
    const bool isFolder = targetPath.endsWith(QLatin1Char('/'));
    // Parents are created here for files too, since an archive need not list its folders.
    const QString folder = isFolder ? targetPath : QFileInfo(targetPath).path();
    if (!QDir().mkpath(folder))
        return false;
    QuaZipFileInfo64 info;
    if (!in.getFileInfo(&info))
        return false;
    if (isFolder) {
        QFile::setPermissions(targetPath, kFolderMode);
        return true;
    }
    // Never write through a link that already sits where the entry goes.
    if (QFileInfo(targetPath).isSymLink())
        return false;
    QFile out(targetPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A partly written file is removed, so a failed entry does not leave a truncated one behind.
    if (!CopyIODevice(in, out) || in.getZipError() != UNZ_OK) {
        out.close();
        RemoveFiles({targetPath});
        return false;
    }
    out.close();
    in.close();
    // The checksum of an entry is compared when it is closed, so damaged data that was read
    // without error shows only now.
    if (in.getZipError() != UNZ_OK) {
        RemoveFiles({targetPath});
        return false;
    }
    QFile::setPermissions(targetPath, kFileMode);
    return true;
}

bool CopyIODevice(QIODevice &in, QIODevice &out)
{
    char buffer[4096];
    while (!in.atEnd()) {
        const qint64 read = in.read(buffer, sizeof buffer);
        // Getting nothing before the end is an error; going on would loop forever.
        if (read <= 0)
            return false;
        if (out.write(buffer, read) != read)
            return false;
    }
    return true;
}

bool RemoveFiles(const QStringList &paths)
{
    // Stops at the first file that cannot be removed and leaves the rest; an empty list succeeds.
    for (const QString &path : paths) {
        if (!QFile::remove(path))
            return false;
    }
    return true;
}

} // namespace Base
} // namespace TE
