#include "FileList.h"

#include "Search.h"

#include "nativedlg/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TE {
namespace Find {

bool TakeOwnFileTable()
{
    // Only the descriptors below 3 are copied into the new table: the others the process
    // holds are neither kept open nor closed by this thread.
    thread_local const bool own = ::close_range(3, ~0U, CLOSE_RANGE_UNSHARE) == 0;
    return own;
}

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

// Threads that read the listings of subfolders before the walk reaches them, the walk's next
// ones first: each listing read puts its subfolders on top of the folders to read.
class CFileDirList::CListAhead
{
public:
    CListAhead(int threads, bool checkSizes)
        : m_checkSizes(checkSizes)
        , m_count(threads > 0 ? size_t(threads) : 0)
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] {
                TakeOwnFileTable();
                Run();
            });
    }
    ~CListAhead()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_work.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    // The listing of folder: read ahead, else read here; false with the reason (errno) when
    // the folder cannot be read.
    bool Take(const QString &folder, SListing &listing, int &error)
    {
        // Everything waits for the walk: it asks for the guard a few times before it sleeps
        // for it.
        std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
        for (int turn = 0; turn < kWalkTurns && !lock.try_lock(); ++turn)
            Relax();
        if (!lock.owns_lock())
            lock.lock();
        for (;;) {
            const auto found = m_read.find(folder);
            if (found != m_read.end()) {
                const bool full = m_held >= kHeld;
                m_held -= static_cast<size_t>(found->listing.entries.size());
                listing = std::move(found->listing);
                error = found->error;
                const bool ok = found->ok;
                m_read.erase(found);
                if (full && m_held < kHeld)
                    m_work.notify_all();
                return ok;
            }
            if (!m_reading.contains(folder))
                break;
            m_done.wait(lock);
        }
        // Not read yet: the threads leave it to the walk.
        m_taken.insert(folder);
        lock.unlock();
        const bool ok = ReadListing(folder, m_checkSizes, listing);
        error = ok ? 0 : errno;
        lock.lock();
        const size_t added = Queue(listing);
        lock.unlock();
        WakeReaders(added);
        return ok;
    }
    // A folder the walk leaves out: what was read of it is dropped.
    void Forget(const QString &folder)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_read.find(folder);
        if (found != m_read.end()) {
            m_held -= static_cast<size_t>(found->listing.entries.size());
            m_read.erase(found);
        } else if (!m_reading.contains(folder)) {
            m_taken.insert(folder);
        }
    }

private:
    // Listings read ahead wait with at most about this many entries in all.
    static constexpr size_t kHeld = size_t(1) << 16;
    struct SRead
    {
        SListing listing;
        bool ok = false;
        int error = 0;
    };

    // Under the mutex: the subfolders of a listing, its first on top; how many.
    size_t Queue(const SListing &listing)
    {
        size_t added = 0;
        for (size_t i = listing.kinds.size(); i-- > 0;) {
            if (listing.kinds[i] == Folder) {
                m_todo.push_back(listing.entries[static_cast<int>(i)]);
                ++added;
            }
        }
        return added;
    }
    // Outside the mutex: as many threads as there are new folders to read. A thread woken
    // under the mutex, or one with nothing to take, only waits for the guard the walk needs.
    void WakeReaders(size_t added)
    {
        if (added >= m_count) {
            m_work.notify_all();
            return;
        }
        for (size_t i = 0; i < added; ++i)
            m_work.notify_one();
    }
    static void Relax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    static constexpr int kWalkTurns = 200;

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_quit || (!m_todo.empty() && m_held < kHeld); });
            if (m_quit)
                return;
            const QString folder = std::move(m_todo.back());
            m_todo.pop_back();
            if (m_taken.remove(folder) || m_read.contains(folder))
                continue;
            m_reading.insert(folder);
            lock.unlock();
            SRead read;
            read.ok = ReadListing(folder, m_checkSizes, read.listing);
            read.error = read.ok ? 0 : errno;
            lock.lock();
            m_reading.remove(folder);
            const size_t added = Queue(read.listing);
            m_held += static_cast<size_t>(read.listing.entries.size());
            m_read.insert(folder, std::move(read));
            lock.unlock();
            m_done.notify_all();
            WakeReaders(added);
            lock.lock();
        }
    }

    const bool m_checkSizes;
    const size_t m_count; // the threads
    std::mutex m_mutex;
    std::condition_variable m_work; // the threads wait for folders to read
    std::condition_variable m_done; // the walk waits for a folder being read
    std::vector<QString> m_todo;    // a stack
    QSet<QString> m_reading;
    QSet<QString> m_taken; // folders the walk read itself or left out
    QHash<QString, SRead> m_read;
    size_t m_held = 0; // the entries of m_read
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};

CFileDirList::CFileDirList() = default;
CFileDirList::~CFileDirList() = default;
CFileDirList::CFileDirList(CFileDirList &&) noexcept = default;
CFileDirList &CFileDirList::operator=(CFileDirList &&) noexcept = default;

void CFileDirList::Init(const QString &folders, bool subfolders)
{
    m_listAhead.reset();
    m_roots = SplitList(folders);
    m_root = -1;
    m_subfolders = subfolders;
    m_stack.clear();
    m_seenFolders.clear();
    m_checkOverlap = m_roots.size() > 1;
}

void CFileDirList::SetListAhead(int threads)
{
    m_listAheadThreads = threads < 0 ? 0 : threads;
}

bool CFileDirList::PushListing(const QString &folder, QString canonical)
{
    if (m_subfolders && m_listAheadThreads > 0 && !m_listAhead)
        m_listAhead = std::make_unique<CListAhead>(m_listAheadThreads, m_checkSizes);
    if (m_checkOverlap) {
        // A root's real path is asked for; a subfolder's is its parent's and its name, for
        // the walk never follows a link.
        if (canonical.isEmpty())
            canonical = CanonicalPath(folder);
        if (canonical.isEmpty() || !m_seenFolders.insert(canonical).second) {
            if (m_listAhead)
                m_listAhead->Forget(folder);
            return false;
        }
    }
    SListing listing;
    int error = 0;
    bool read;
    if (m_listAhead) {
        read = m_listAhead->Take(folder, listing, error);
    } else {
        read = ReadListing(folder, m_checkSizes, listing);
        error = errno;
    }
    listing.canonical = std::move(canonical);
    if (!read) {
        m_unreadable << folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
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
