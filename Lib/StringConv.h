#pragma once
// Conversions between the wide strings that cross the component interface and 8-bit
// text in the local encoding (or in the codec whose MIB number is given).

#include <string>

namespace TE {
namespace Base {

constexpr int kLocalCodec = -100;

// The result ends at the first zero byte.
std::string WStringToString(const std::wstring &text, int codecMib = kLocalCodec);
std::wstring StringToWString(const std::string &text, int codecMib = kLocalCodec);
// Digits in the given base (2 to 36), lowercase, with a minus sign when negative.
std::wstring NumberToWString(int number, int base = 10);

} // namespace Base
} // namespace TE
