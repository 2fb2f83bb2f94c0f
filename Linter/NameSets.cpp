#include "Linter/NameSets.h"

#include <mutex>

namespace TE {
namespace Linter {

namespace {

struct SEntry
{
    // The list as it was when the set was built (compared, never read through).
    SyntaxParser::GRNamedItems items;
    std::vector<std::wstring> extra;
    std::shared_ptr<const NameSet> names;
};

} // namespace

std::shared_ptr<const NameSet> SharedNameSet(const SyntaxParser::GRNamedItems &items,
                                             const std::vector<std::wstring> &extra)
{
    static std::mutex mutex;
    static std::vector<SEntry> built;
    std::lock_guard<std::mutex> lock(mutex);
    for (const SEntry &entry : built) {
        if (entry.items == items && entry.extra == extra)
            return entry.names;
    }
    auto names = std::make_shared<NameSet>(extra.begin(), extra.end());
    for (const SyntaxParser::IGRNamedItem *item : items)
        names->insert(item->GetName());
    // A catalogue read again (a test's other folder) is a new list; the few old sets
    // that stay behind are small.
    built.push_back({items, extra, names});
    return names;
}

} // namespace Linter
} // namespace TE
