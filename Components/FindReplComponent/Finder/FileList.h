#pragma once
// The names a search covers: given names (documents), then the files of folders.

#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace TE {
namespace Find {

// Every ";" ends a piece, empty pieces included; the piece after the last ";" counts only
// when it is not empty. Nothing is trimmed.
QStringList SplitList(const QString &text);

// "*" any run, "?" any one character, all else equal with case. An empty mask matches
// every name. A mask without "/" is held against the file name, else the whole path.
bool MaskMatches(const QString &mask, const QString &path);

// Gives the calling thread a table of open files of its own, holding only standard input,
// output and error. Opening and closing a file takes a lock on the table, which threads
// that read many small files at once otherwise all wait for. Only for threads that open,
// read and close their own files and end with their work: a file another thread opens is
// not in this thread's table, and one this thread leaves open is closed when it ends. Done
// once per thread; false where the system cannot, and the thread goes on with the shared
// table.
bool TakeOwnFileTable();

// Files larger than this are left out of folder walks.
constexpr qint64 kMaxSearchedFileSize = 10000000;

class IFileList
{
public:
    virtual ~IFileList() = default;
    // The next name, or the empty text once exhausted.
    virtual QString GetNext() = 0;
};

class CFileAppList : public IFileList
{
public:
    void Init(const QStringList &names);
    QString GetNext() override;

private:
    QStringList m_names;
    int m_next = 0;
};

// Walks folders depth first: a subfolder's files come where it stands in its parent.
// Hidden entries and symbolic links are left out; empty and relative roots are skipped;
// a file reached through overlapping roots is given once.
class CFileDirList : public IFileList
{
public:
    CFileDirList();
    ~CFileDirList() override;
    CFileDirList(CFileDirList &&) noexcept;
    CFileDirList &operator=(CFileDirList &&) noexcept;

    void Init(const QString &folders, bool subfolders);
    // Subfolders are read ahead on this many threads while the walk goes on (0: each is read
    // when the walk reaches it); the names come in the same order either way.
    void SetListAhead(int threads);
    QString GetNext() override;
    // Without the check, files are listed without reading their sizes; whoever reads them
    // leaves out those above the limit (LastNeedsSizeCheck tells which names).
    void SetCheckSizes(bool check) { m_checkSizes = check; }
    bool LastNeedsSizeCheck() const { return m_lastUnchecked; }
    // The folders met since the last call that could not be read, each with the reason.
    QStringList TakeUnreadable() { return std::exchange(m_unreadable, QStringList()); }

    enum EEntry : unsigned char
    {
        File,
        UncheckedFile,
        Folder,
    };
    struct SListing
    {
        QString folder;
        QString canonical; // the folder's real path, when roots may overlap
        QStringList entries;
        std::vector<EEntry> kinds;
        int cursor = 0;
    };

    class CListAhead;

private:
    bool PushListing(const QString &folder, QString canonical = QString());

    QStringList m_roots;
    int m_root = -1;
    bool m_subfolders = false;
    bool m_checkSizes = true;
    bool m_lastUnchecked = false;
    std::vector<SListing> m_stack;
    // Only roots that may overlap need the real paths of what they reach.
    bool m_checkOverlap = false;
    std::set<QString> m_seenFolders;
    QStringList m_unreadable;
    int m_listAheadThreads = 0;
    std::unique_ptr<CListAhead> m_listAhead;
};

class CFileList : public IFileList
{
public:
    void Init(int scope, const QStringList &appNames, const QString &folders, bool subfolders);
    QString GetNext() override;
    void SetCheckSizes(bool check) { m_dirs.SetCheckSizes(check); }
    void SetListAhead(int threads) { m_dirs.SetListAhead(threads); }
    // Whether the last name came from a folder listing that did not read its size.
    bool LastNeedsSizeCheck() const { return m_lastFromFolders && m_dirs.LastNeedsSizeCheck(); }
    QStringList TakeUnreadable() { return m_dirs.TakeUnreadable(); }

protected:
    CFileAppList m_app;
    CFileDirList m_dirs;
    bool m_lastFromFolders = false;
};

class CMainFileList : public CFileList
{
public:
    void Init(int scope, const QStringList &appNames, const QString &folders, const QString &masks,
              bool subfolders);
    QString GetNext() override;

private:
    int m_scope = 0;
    QStringList m_masks;
};

} // namespace Find
} // namespace TE
