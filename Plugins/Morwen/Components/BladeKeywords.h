#pragma once
// The Blade keyword list: the "name" of every "/root/keyword" element of a keyword file,
// in file order.

#include <string>
#include <vector>

namespace TE {
namespace Morwen {

// Appends the file's keywords to out; a missing or broken file appends what was read
// before the failure, without a message.
void ReadBladeKeywords(const std::wstring &path, std::vector<std::wstring> &out);

} // namespace Morwen
} // namespace TE
