#pragma once
// The ordered name sets the web checkers look names up in, built once per catalogue list
// and shared by every checker: a program with hundreds of open documents holds one copy.

#include "Interface/IParserServices.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TE {
namespace Linter {

using NameSet = std::set<std::wstring>;

// The names of the items, unchanged, and the extra names. Any thread.
std::shared_ptr<const NameSet> SharedNameSet(const SyntaxParser::GRNamedItems &items,
                                             const std::vector<std::wstring> &extra = {});

} // namespace Linter
} // namespace TE
