#pragma once
// Python names by scope: what a word at a line of a Python text names, as the symbol and
// its enclosing symbols ("__GLOBAL__" for the module), from the definitions, imports and
// assignments of the text.

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

// The word's symbol name first, then the enclosing names outward; empty when the word
// names nothing that the text binds in the scopes around the line.
std::vector<std::wstring> ResolvePythonName(const std::wstring &text, int line, const std::wstring &word);

} // namespace SyntaxParser
} // namespace TE
