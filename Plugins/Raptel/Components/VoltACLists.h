#pragma once
// The Volt words completion offers: keywords, filters and functions, read once from
// Plugins/RaptelData/volt_ac.xml (<root> with <keyword name=.../>, <filter name=.../> and
// <function name=.../> children) in the file's order, duplicates kept.

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Raptel {

class CVoltACLists
{
public:
    // Fills the lists from the application's data file. A missing or malformed file
    // leaves what was read before the fault, and says nothing.
    void Load(SDK::IApplication *app);
    // The same from a file.
    void LoadFile(const std::wstring &path);

    std::vector<std::wstring> m_keywords;
    std::vector<std::wstring> m_filters;
    std::vector<std::wstring> m_functions;
};

} // namespace Raptel
} // namespace TE
