/*
 * Keeps what the document passes learned in maps behind a locked store: lookups run inside Read
 * and return copies, and each change is a single Update. CUboSemanticParser writes through Merge,
 * Link and MergeLayouts at the end of a pass. Merging works owner by owner, so a pass leaves the
 * owners it does not name as they were.
 */
#include "UboStores.h"

namespace TE {
namespace Ubo {

UboBehaviors CUboBehaviorsStore::GetBehaviors(const std::wstring &name, bool ofClass) const
{
    return m_maps.Read([&](const SMaps &maps) {
        const UboBehaviorMap &map = ofClass ? maps.classes : maps.variables;
        const auto found = map.find(name);
        return found == map.end() ? UboBehaviors() : found->second;
    });
}

UboBehaviorMap CUboBehaviorsStore::GetClasses() const
{
    return m_maps.Read([](const SMaps &maps) { return maps.classes; });
}

void CUboBehaviorsStore::SetClasses(UboBehaviorMap classes)
{
    m_maps.Update([&](SMaps &maps) { maps.classes.swap(classes); });
}

void CUboBehaviorsStore::Merge(UboBehaviorMap classes, UboBehaviorMap variables)
{
    m_maps.Update([&](SMaps &maps) {
        // Swapping brings each list in without copying it. If Post has ts and the merge gives Post
        // only kept, Post ends up with kept alone.
        for (auto &entry : classes)
            maps.classes[entry.first].swap(entry.second);
        for (auto &entry : variables)
            maps.variables[entry.first].swap(entry.second);
    });
}

void CUboBehaviorsStore::Clear()
{
    m_maps.Clear();
}

void CUboViewLinks::Link(const std::wstring &path, const std::wstring &view)
{
    m_maps.Update([&](SMaps &maps) {
        // The two directions are set separately: when two files link index, FindController gives
        // the later file, while FindView gives index for both.
        maps.viewToPath[view] = path;
        maps.pathToView[path] = view;
    });
}

void CUboViewLinks::MergeLayouts(const std::vector<std::wstring> &classes,
                                 const std::map<std::wstring, std::wstring> &layouts)
{
    m_maps.Update([&](SMaps &maps) {
        // Erasing has to come first: a class that sets a layout is in the list as well, and its
        // new value would be lost.
        for (const std::wstring &name : classes)
            maps.layouts.erase(name);
        for (const auto &entry : layouts)
            maps.layouts[entry.first] = entry.second;
    });
}

std::wstring CUboViewLinks::Find(const Map &map, const std::wstring &key)
{
    const auto found = map.find(key);
    return found == map.end() ? std::wstring() : found->second;
}

std::wstring CUboViewLinks::FindController(const std::wstring &view) const
{
    return m_maps.Read([&](const SMaps &maps) { return Find(maps.viewToPath, view); });
}

std::wstring CUboViewLinks::FindView(const std::wstring &path) const
{
    return m_maps.Read([&](const SMaps &maps) { return Find(maps.pathToView, path); });
}

std::wstring CUboViewLinks::FindLayout(const std::wstring &className) const
{
    return m_maps.Read([&](const SMaps &maps) { return Find(maps.layouts, className); });
}

void CUboViewLinks::Clear()
{
    m_maps.Clear();
}

} // namespace Ubo
} // namespace TE
