/*
 * Holds the stored toggle texts and the search for an edition by key.
 */
#include "PluginLib/Framework/FrameworkTraits.h"

namespace TE {
namespace PluginLib {

const wchar_t ToggleOn[] = L"active";
const wchar_t ToggleOff[] = L"none";

const SEditionRow *FindEdition(const SFrameworkTraits &traits, const std::wstring &key)
{
    // The pointer returned aims into traits.editions and lasts only while that vector is
    // unchanged.
    for (const SEditionRow &row : traits.editions) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

} // namespace PluginLib
} // namespace TE
