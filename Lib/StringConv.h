#pragma once
// Conversions between the wide strings that cross the component interface and 8-bit
// text in the local encoding (or in the codec whose MIB number is given).

#include <string>

namespace TE {
namespace Base {

constexpr int kLocalCodec = -100;

std::string WStringToString(const std::wstring &text, int codecMib = kLocalCodec);
std::wstring StringToWString(const std::string &text, int codecMib = kLocalCodec);
std::wstring NumberToWString(long long number);

} // namespace Base
} // namespace TE
