#pragma once
// The site's menu paths: each URL path a module declares, with the function that serves
// it and where the declaration stands. The menu-path parser merges what it finds, the
// menu-path cache stores the table in the project file and reads it back, the search
// commands list it.

#include <QMutex>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace Vantor {

// Where one menu path is declared: the file, the function serving the path (a method
// name for routes) and the declaration's range, columns and lines from 0.
struct SMenuPathRecord
{
    std::wstring file;
    std::wstring function;
    int startColumn = 0;
    int startLine = 0;
    int endColumn = 0;
    int endLine = 0;

    bool operator==(const SMenuPathRecord &other) const
    {
        return file == other.file && function == other.function && startColumn == other.startColumn
               && startLine == other.startLine && endColumn == other.endColumn
               && endLine == other.endLine;
    }
    bool operator!=(const SMenuPathRecord &other) const { return !(*this == other); }
};

// Menu path (compared exactly, case included) to its record.
using MenuPathMap = std::map<std::wstring, SMenuPathRecord>;
// (first, second) texts, as the lists of the keeper and the search dialog hold them.
using TextPairs = std::vector<std::pair<std::wstring, std::wstring>>;

// One record per path, guarded by a lock: the parser merges while the commands read.
// Every operation takes the lock; the readers hand out copies.
class CVantorMenuDataKeeper
{
public:
    CVantorMenuDataKeeper() = default;
    CVantorMenuDataKeeper(const CVantorMenuDataKeeper &) = delete;
    CVantorMenuDataKeeper &operator=(const CVantorMenuDataKeeper &) = delete;

    // Inserts every entry, overwriting the record of a path already there.
    void Merge(const MenuPathMap &paths);
    void Clear();
    // The table becomes a copy of paths.
    void Replace(const MenuPathMap &paths);
    MenuPathMap GetItems() const;
    // (menu path, function) in ascending order of the path.
    TextPairs List() const;
    // The path's record; CVantorExeption "Can not find menu path" when it is absent.
    SMenuPathRecord Find(const std::wstring &path) const;

private:
    mutable QMutex m_lock;
    MenuPathMap m_paths;
};

} // namespace Vantor
} // namespace TE
