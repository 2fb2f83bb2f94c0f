/*
 * Keeps the table of menu paths behind one mutex, so that parsing and searching can use it from
 * different threads. Readers work on copies taken under the lock and may see an older state than
 * the table has by then.
 */
#include "Plugins/Vantor/Components/VantorMenuDataKeeper.h"

#include "Plugins/Vantor/Components/VantorExeption.h"

#include <QMutexLocker>

namespace TE {
namespace Vantor {

namespace {
// Where the failure of Find says it came from.
const int kFindLine = 42;
const char kFindSource[] = "..\\Components\\VantorMenuDataKeeper";
} // namespace

void CVantorMenuDataKeeper::Merge(const MenuPathMap &paths)
{
    QMutexLocker locked(&m_lock);
    // Paths missing from the argument keep their records; Replace is the call that drops them.
    for (const auto &entry : paths)
        m_paths[entry.first] = entry.second;
}

void CVantorMenuDataKeeper::Clear()
{
    QMutexLocker locked(&m_lock);
    m_paths.clear();
}

void CVantorMenuDataKeeper::Replace(const MenuPathMap &paths)
{
    QMutexLocker locked(&m_lock);
    if (&paths == &m_paths)
        return;
    m_paths = paths;
}

MenuPathMap CVantorMenuDataKeeper::GetItems() const
{
    QMutexLocker locked(&m_lock);
    // The copy is complete before the locker is destroyed, so no writer can change the map
    // halfway.
    return m_paths;
}

TextPairs CVantorMenuDataKeeper::List() const
{
    QMutexLocker locked(&m_lock);
    TextPairs pairs;
    pairs.reserve(m_paths.size());
    for (const auto &entry : m_paths)
        pairs.emplace_back(entry.first, entry.second.function);
    return pairs;
}

SMenuPathRecord CVantorMenuDataKeeper::Find(const std::wstring &path) const
{
    QMutexLocker locked(&m_lock);
    const auto found = m_paths.find(path);
    // The locker releases the mutex when the exception leaves the method.
    if (found == m_paths.end())
        throw CVantorExeption(std::wstring(L"Can not find menu path"), kFindLine, kFindSource);
    return found->second;
}

} // namespace Vantor
} // namespace TE
