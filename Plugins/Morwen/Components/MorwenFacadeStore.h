#pragma once
// Which class each facade of a Morwen project stands for. The project's PHP code says it
// in two halves: a facade class names a service (what its getFacadeAccessor returns),
// and the service providers bind service names to classes. The store keeps both halves,
// the bindings per file, for the open project; the files' scanners fill it on the
// parser's passes, completion and the parser's alias query read it. One mutex guards
// both maps and is never held while anything outside the store runs: values go in and
// out as copies.

#include "PluginLib/Framework/LockedStore.h"
#include "PluginLib/Utf16Order.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Morwen {

// Facade class -> its accessor (the service name).
using MorwenFacades = std::map<std::wstring, std::wstring, PluginLib::SUtf16Less>;
// Service name -> class text, equal names in the order they came.
using MorwenBindings = std::multimap<std::wstring, std::wstring, PluginLib::SUtf16Less>;
// File path -> the bindings found in it.
using MorwenFiles = std::map<std::wstring, MorwenBindings, PluginLib::SUtf16Less>;

struct SMorwenFacadeMaps
{
    MorwenFacades facades;
    MorwenFiles files;
};

class SMorwenFacadeStore
{
public:
    SMorwenFacadeStore() = default;
    SMorwenFacadeStore(const SMorwenFacadeStore &) = delete;
    SMorwenFacadeStore &operator=(const SMorwenFacadeStore &) = delete;

    // Each facade the store does not know yet; a known one keeps its accessor.
    void AddFacades(const MorwenFacades &facades);
    // The file's bindings become these (an empty set included).
    void SetFileBindings(const std::wstring &path, const MorwenBindings &bindings);
    void Clear();
    void CopyTo(MorwenFacades &facades, MorwenFiles &files) const;
    void Replace(const MorwenFacades &facades, const MorwenFiles &files);
    SMorwenFacadeMaps GetMaps() const { return m_maps.Get(); }

    // The classes bound to the facade's accessor: file by file in path order, each
    // file's in the order they were bound. Empty for a name that is no facade.
    std::vector<std::wstring> FindClasses(const std::wstring &name) const;
    // The first of them without its namespace; empty when there is none.
    std::wstring ResolveFacade(const std::wstring &name) const;

    // Answers the parser's alias query with ResolveFacade from now on (a missing
    // "IParserComponent" throws the storage's error).
    void ConnectResolver(SDK::IApplication *app);

private:
    PluginLib::CLockedStore<SMorwenFacadeMaps> m_maps;
    boost::signals2::scoped_connection m_resolver;
};

// The class name without its namespace: what follows the last "\".
std::wstring ShortClassName(const std::wstring &name);

} // namespace Morwen
} // namespace TE
