#include "FileList.h"

#include "Search.h"

#include "nativedlg/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace TE {
namespace Find {

QStringList SplitList(const QString &text)
{
    QStringList pieces;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(';')) {
            pieces << text.mid(start, i - start);
            start = i + 1;
        }
    }
    if (start < text.size())
        pieces << text.mid(start);
    return pieces;
}

namespace {

bool Wildcard(const QChar *m, int mn, const QChar *s, int sn)
{
    // Iterative matching with one star to fall back to.
    int mi = 0, si = 0, star = -1, mark = 0;
    while (si < sn) {
        if (mi < mn && (m[mi] == QLatin1Char('?') || (m[mi] != QLatin1Char('*') && m[mi] == s[si]))) {
            ++mi;
            ++si;
        } else if (mi < mn && m[mi] == QLatin1Char('*')) {
            star = mi++;
            mark = si;
        } else if (star >= 0) {
            mi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (mi < mn && m[mi] == QLatin1Char('*'))
        ++mi;
    return mi == mn;
}

} // namespace

bool MaskMatches(const QString &mask, const QString &path)
{
    if (mask.isEmpty())
        return true;
    QString subject = path;
    if (!mask.contains(QLatin1Char('/'))) {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        subject = path.mid(slash + 1);
    }
    return Wildcard(mask.constData(), mask.size(), subject.constData(), subject.size());
}

void CFileAppList::Init(const QStringList &names)
{
    m_names = names;
    m_next = 0;
}

QString CFileAppList::GetNext()
{
    while (m_next < m_names.size()) {
        const QString name = m_names[m_next++];
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

namespace {

// A folder as the walk lists it: without ".", "..", hidden entries (a leading dot) and
// symbolic links; with checkSizes, files above the size limit are left out. False when the
// folder cannot be read.
bool ReadListing(const QString &folder, bool checkSizes, CFileDirList::SListing &listing)
{
    listing.folder = folder;
    listing.entries.clear();
    listing.kinds.clear();
    listing.cursor = 0;
    const QByteArray native = EncodeFileName(folder);
    DIR *dir = opendir(native.constData());
    if (!dir)
        return false;
    const int dirFd = dirfd(dir);
    const QString prefix = folder + QLatin1Char('/');
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        unsigned char type = entry->d_type;
        struct stat info;
        bool haveInfo = false;
        if (type == DT_UNKNOWN || (type == DT_REG && checkSizes)) {
            if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            haveInfo = true;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : S_ISLNK(info.st_mode) ? DT_LNK : DT_UNKNOWN;
        }
        if (type != DT_DIR && type != DT_REG)
            continue; // links, devices, sockets
        if (type == DT_REG && haveInfo && info.st_size > kMaxSearchedFileSize)
            continue;
        listing.entries << prefix + DecodeFileName(QByteArray(entry->d_name));
        listing.kinds.push_back(type == DT_DIR ? CFileDirList::Folder
                                : haveInfo     ? CFileDirList::File
                                               : CFileDirList::UncheckedFile);
    }
    closedir(dir);
    return true;
}

// The real path of a file or folder; empty when it does not exist.
QString CanonicalPath(const QString &path)
{
    char *real = ::realpath(EncodeFileName(path).constData(), nullptr);
    if (!real)
        return QString();
    const QString canonical = DecodeFileName(QByteArray(real));
    std::free(real);
    return canonical;
}

} // namespace

void CFileDirList::Init(const QString &folders, bool subfolders)
{
    m_roots = SplitList(folders);
    m_root = -1;
    m_subfolders = subfolders;
    m_stack.clear();
    m_seenFolders.clear();
    m_checkOverlap = m_roots.size() > 1;
}

bool CFileDirList::PushListing(const QString &folder, QString canonical)
{
    if (m_checkOverlap) {
        // A root's real path is asked for; a subfolder's is its parent's and its name, for
        // the walk never follows a link.
        if (canonical.isEmpty())
            canonical = CanonicalPath(folder);
        if (canonical.isEmpty() || !m_seenFolders.insert(canonical).second)
            return false;
    }
    SListing listing;
    listing.canonical = std::move(canonical);
    if (!ReadListing(folder, m_checkSizes, listing)) {
        m_unreadable << folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (listing.entries.isEmpty())
        return false;
    m_stack.push_back(std::move(listing));
    return true;
}

QString CFileDirList::GetNext()
{
    for (;;) {
        if (m_stack.empty()) {
            if (m_root + 1 >= m_roots.size())
                return QString();
            ++m_root;
            const QString root = m_roots[m_root];
            if (root.isEmpty() || QDir::isRelativePath(root))
                continue;
            PushListing(QDir::cleanPath(root));
            continue;
        }
        SListing &top = m_stack.back();
        const EEntry kind = top.kinds[static_cast<size_t>(top.cursor)];
        const QString entry = top.entries[top.cursor++];
        // Overlapping roots reach the same folders: each is listed once, so each of their
        // files is given once.
        const QString canonical = kind == Folder && m_subfolders && m_checkOverlap
                                      ? top.canonical + entry.mid(top.folder.size())
                                      : QString();
        if (top.cursor >= top.entries.size())
            m_stack.pop_back();
        if (kind == Folder) {
            if (m_subfolders)
                PushListing(entry, canonical);
            continue;
        }
        m_lastUnchecked = kind == UncheckedFile;
        return entry;
    }
}

void CFileList::Init(int scope, const QStringList &appNames, const QString &folders, bool subfolders)
{
    m_app.Init(appNames);
    m_dirs.Init(scope == FS_FOLDERS ? folders : QString(), subfolders);
}

QString CFileList::GetNext()
{
    QString name = m_app.GetNext();
    m_lastFromFolders = name.isEmpty();
    if (m_lastFromFolders)
        name = m_dirs.GetNext();
    return name;
}

void CMainFileList::Init(int scope, const QStringList &appNames, const QString &folders,
                         const QString &masks, bool subfolders)
{
    CFileList::Init(scope, appNames, folders, subfolders);
    m_scope = scope;
    m_masks = SplitList(masks);
}

QString CMainFileList::GetNext()
{
    for (;;) {
        const QString name = CFileList::GetNext();
        if (name.isEmpty() || m_scope <= FS_SELECTION || m_masks.isEmpty())
            return name;
        for (const QString &mask : m_masks) {
            if (MaskMatches(mask, name))
                return name;
        }
    }
}

} // namespace Find
} // namespace TE
