/*
 * Turns a facade name into classes by joining two maps: facade to accessor, then accessor to the
 * classes bound in each file. Reads and writes go through the locked store, so a lookup sees both
 * maps in one state. ConnectResolver offers the same lookup to the parser.
 */
#include "MorwenFacadeStore.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISymbolStore.h"
#include "PluginLib/ComponentQuery.h"

namespace TE {
namespace Morwen {

// In "App\Cache\Store" the last backslash is at index 9, so the result starts at 10: "Store". A
// name without one comes back whole.
std::wstring ShortClassName(const std::wstring &name)
{
    const size_t slash = name.rfind(L'\\');
    return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

void SMorwenFacadeStore::AddFacades(const MorwenFacades &facades)
{
    m_maps.Update([&facades](SMorwenFacadeMaps &maps) {
        // Since insert ignores a known key, a changed accessor takes effect only after Clear or
        // Replace.
        for (const auto &facade : facades)
            maps.facades.insert(facade);
    });
}

void SMorwenFacadeStore::SetFileBindings(const std::wstring &path, const MorwenBindings &bindings)
{
    // The whole entry is replaced, so a binding deleted from the file vanishes with its next scan.
    m_maps.Update([&](SMorwenFacadeMaps &maps) { maps.files[path] = bindings; });
}

void SMorwenFacadeStore::Clear()
{
    m_maps.Clear();
}

void SMorwenFacadeStore::CopyTo(MorwenFacades &facades, MorwenFiles &files) const
{
    // One Read copies both maps; with two, a scan could change the store in between.
    m_maps.Read([&](const SMorwenFacadeMaps &maps) {
        facades = maps.facades;
        files = maps.files;
    });
}

void SMorwenFacadeStore::Replace(const MorwenFacades &facades, const MorwenFiles &files)
{
    m_maps.Update([&](SMorwenFacadeMaps &maps) {
        maps.facades = facades;
        maps.files = files;
    });
}

std::vector<std::wstring> SMorwenFacadeStore::FindClasses(const std::wstring &name) const
{
    return m_maps.Read([&name](const SMorwenFacadeMaps &maps) {
        std::vector<std::wstring> classes;
        const auto facade = maps.facades.find(name);
        if (facade == maps.facades.end())
            return classes;
        for (const auto &file : maps.files) {
            // If the accessor is "cache", a.php binds it to X and b.php to Y and then Z, the
            // result is X, Y, Z.
            const auto range = file.second.equal_range(facade->second);
            for (auto binding = range.first; binding != range.second; ++binding)
                classes.push_back(binding->second);
        }
        return classes;
    });
}

std::wstring SMorwenFacadeStore::ResolveFacade(const std::wstring &name) const
{
    const std::vector<std::wstring> classes = FindClasses(name);
    // The first path in order wins, whichever file was scanned last.
    return classes.empty() ? std::wstring() : ShortClassName(classes.front());
}

void SMorwenFacadeStore::ConnectResolver(SDK::IApplication *app)
{
    SyntaxParser::ISymbolStore *cache
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
              ->GetProjectCache();
    // The slot captures this; the scoped member cuts it when the store is destroyed, and a
    // repeated call replaces the old connection.
    if (cache)
        m_resolver = cache->sigResolveAlias.connect(
            [this](const std::wstring &name) { return ResolveFacade(name); });
}

} // namespace Morwen
} // namespace TE
