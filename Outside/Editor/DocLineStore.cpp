/*
 * Keeps a vector of owned line records in step with the document's lines: Get creates slots and
 * records on demand, Find only looks, and InsertLines and RemoveLines shift the slots.
 */
#include "Outside/Editor/DocLineStore.h"

#include <algorithm>
#include <iterator>

namespace TE {
namespace Editor {

using TE::Base::SDocLineInfo;

SDocLineInfo &CDocLineStore::Get(int line, int lineCount)
{
    if (int(m_lines.size()) < lineCount)
        m_lines.resize(size_t(lineCount));
    // The line must lie from 0 to lineCount - 1. Records live on the heap, so a reference returned
    // here outlasts growth of the vector.
    std::unique_ptr<SDocLineInfo> &slot = m_lines[size_t(line)];
    if (!slot)
        slot = std::make_unique<SDocLineInfo>();
    return *slot;
}

const SDocLineInfo *CDocLineStore::Find(int line) const
{
    return line >= 0 && line < int(m_lines.size()) ? m_lines[size_t(line)].get() : nullptr;
}

void CDocLineStore::InsertLines(int index, int count)
{
    // While no slot exists there is nothing to shift; the first Get sizes the vector.
    if (m_lines.empty() || count <= 0 || index < 0)
        return;
    const size_t at = std::min(size_t(index), m_lines.size());
    std::vector<std::unique_ptr<SDocLineInfo>> fresh(static_cast<size_t>(count));
    m_lines.insert(m_lines.begin() + long(at),
                   std::make_move_iterator(fresh.begin()),
                   std::make_move_iterator(fresh.end()));
}

void CDocLineStore::RemoveLines(int index, int count)
{
    if (m_lines.empty() || count <= 0 || index < 0)
        return;
    const size_t first = std::min(size_t(index), m_lines.size());
    // The range is cut at the end: with 10 slots, index 8 and count 5, slots 8 and 9 go.
    const size_t last = std::min(first + size_t(count), m_lines.size());
    m_lines.erase(m_lines.begin() + long(first), m_lines.begin() + long(last));
}

} // namespace Editor
} // namespace TE
