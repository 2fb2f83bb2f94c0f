#pragma once
// The record the plug-ins' semantic parsers keep for each symbol, in vectors and trees.
// A copy is marked as one: its last word reads 1 whatever the source held.

#include "Interface/ISymbolInfo.h"

#include <cstdint>
#include <string>

namespace TE {
namespace SyntaxParser {

struct SSymbolEntry
{
    std::wstring name;
    std::int32_t n1 = 0;
    std::int32_t n2 = 0;
    std::int32_t n3 = 0;
    std::int32_t n4 = 0;
    std::int32_t n5 = 0;
    std::int32_t n6 = 0;
    CSymbolInfo info;
    std::int32_t n7 = 0;
    std::int32_t n8 = 0;
    std::int32_t nCopy = 0;

    SSymbolEntry() = default;
    SSymbolEntry(const SSymbolEntry &other) { CopyFrom(other); }
    SSymbolEntry &operator=(const SSymbolEntry &other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

private:
    void CopyFrom(const SSymbolEntry &other)
    {
        name = other.name;
        n1 = other.n1;
        n2 = other.n2;
        n3 = other.n3;
        n4 = other.n4;
        n5 = other.n5;
        n6 = other.n6;
        info = other.info;
        n7 = other.n7;
        n8 = other.n8;
        nCopy = 1;
    }
};

} // namespace SyntaxParser
} // namespace TE
