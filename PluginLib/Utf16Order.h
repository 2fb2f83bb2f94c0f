#pragma once
// Texts ordered as their UTF-16 code units compare (the order QString compares in),
// without converting them: wide strings hold code points, and a character above U+FFFF
// sorts, as its surrogate pair does, before U+E000..U+FFFF.

#include <algorithm>
#include <string>

namespace TE {
namespace PluginLib {

struct SUtf16Less
{
    static unsigned long Rank(wchar_t c)
    {
        const auto code = static_cast<unsigned long>(c);
        return (code >= 0xE000 && code <= 0xFFFF) ? code + 0x110000 : code;
    }
    bool operator()(const std::wstring &a, const std::wstring &b) const
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            if (a[i] != b[i])
                return Rank(a[i]) < Rank(b[i]);
        }
        return a.size() < b.size();
    }
};

} // namespace PluginLib
} // namespace TE
