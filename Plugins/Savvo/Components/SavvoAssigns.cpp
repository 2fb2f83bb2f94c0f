/*
 * Keeps two name maps behind one lock: adding and merging leave a name's first value in place,
 * removal goes by name alone, and each read returns a copy.
 */
#include "SavvoAssigns.h"

namespace TE {
namespace Savvo {

namespace {

// insert skips a name the target already has: merging a=y into a map with a=x leaves a=x.
void Merge(SavvoNames &into, const SavvoNames &names)
{
    for (const auto &entry : names)
        into.insert(entry);
}

void Remove(SavvoNames &from, const SavvoNames &names)
{
    for (const auto &entry : names)
        from.erase(entry.first);
}

} // namespace

void SSavvoAssigns::AddAssigned(const std::wstring &name, const std::wstring &variable)
{
    m_maps.Update([&](SSavvoMaps &maps) { maps.assigned.emplace(name, variable); });
}

void SSavvoAssigns::AddRegistered(const std::wstring &name, const std::wstring &function)
{
    m_maps.Update([&](SSavvoMaps &maps) { maps.registered.emplace(name, function); });
}

void SSavvoAssigns::MergeAssigned(const SavvoNames &names)
{
    m_maps.Update([&](SSavvoMaps &maps) { Merge(maps.assigned, names); });
}

void SSavvoAssigns::MergeRegistered(const SavvoNames &names)
{
    m_maps.Update([&](SSavvoMaps &maps) { Merge(maps.registered, names); });
}

void SSavvoAssigns::RemoveAssigned(const SavvoNames &names)
{
    m_maps.Update([&](SSavvoMaps &maps) { Remove(maps.assigned, names); });
}

void SSavvoAssigns::RemoveRegistered(const SavvoNames &names)
{
    m_maps.Update([&](SSavvoMaps &maps) { Remove(maps.registered, names); });
}

void SSavvoAssigns::Clear()
{
    m_maps.Clear();
}

SavvoNames SSavvoAssigns::GetAssigned() const
{
    // The lambda returns the map by value, so the copy is finished inside Read; a reference would
    // still be in use after the lock is gone.
    return m_maps.Read([](const SSavvoMaps &maps) { return maps.assigned; });
}

SavvoNames SSavvoAssigns::GetRegistered() const
{
    return m_maps.Read([](const SSavvoMaps &maps) { return maps.registered; });
}

SSavvoMaps SSavvoAssigns::GetMaps() const
{
    // One read takes both maps; GetAssigned followed by GetRegistered could straddle a change.
    return m_maps.Get();
}

} // namespace Savvo
} // namespace TE
