#pragma once
// The template variables and callables the project's PHP code hands to the engine:
// "assign", "assign_by_ref" and "register_object" name a variable (the assigned map:
// template name -> the PHP variable, named without "$"), "register_function" and
// "register_block" a PHP function (the registered map). One store per plug-in, filled
// by the PHP documents' scanners on the parser's passes and read by completion; one
// mutex guards both maps and is never held while anything outside the store runs, so
// readers get copies.

#include "PluginLib/Framework/LockedStore.h"
#include "PluginLib/Utf16Order.h"

#include <map>
#include <string>

namespace TE {
namespace Savvo {

// Names in the order of their UTF-16 code units; a name is there once, and the first
// value given for it stays.
using SavvoNames = std::map<std::wstring, std::wstring, PluginLib::SUtf16Less>;

struct SSavvoMaps
{
    SavvoNames assigned;
    SavvoNames registered;
};

class SSavvoAssigns
{
public:
    SSavvoAssigns() = default;
    SSavvoAssigns(const SSavvoAssigns &) = delete;
    SSavvoAssigns &operator=(const SSavvoAssigns &) = delete;

    void AddAssigned(const std::wstring &name, const std::wstring &variable);
    void AddRegistered(const std::wstring &name, const std::wstring &function);
    // Each pair whose name the map does not hold yet.
    void MergeAssigned(const SavvoNames &names);
    void MergeRegistered(const SavvoNames &names);
    // Every name the given map holds leaves the store's map, whatever its value.
    void RemoveAssigned(const SavvoNames &names);
    void RemoveRegistered(const SavvoNames &names);
    void Clear();

    // Copies, taken under the mutex.
    SavvoNames GetAssigned() const;
    SavvoNames GetRegistered() const;
    // Both maps as they are at one moment.
    SSavvoMaps GetMaps() const;

private:
    PluginLib::CLockedStore<SSavvoMaps> m_maps;
};

} // namespace Savvo
} // namespace TE
