#pragma once
// Small types shared by the lexer library: token kinds, keyword maps and the owning
// pointer that deletes an object only while its alive marker still reads 10.

#include "Lib/Exceptions.h"

#include <map>
#include <memory>
#include <string>

namespace TE {
namespace SyntaxParser {

class ISynRegion;

// Kinds of the tokens the syntax parser cuts. 4 and 5 are used by no state.
enum TokenKind : int {
    Word = 0,       // cut by the parser's own tokenizer; states treat it like Identifier
    Delimiter = 1,  // one punctuation character
    Space = 2,      // a token that counts as white space
    LineEnd = 3,    // the end of a line
    Identifier = 6, // cut by a CIdentToken that a state handed to the tokenizer
    Number = 7,
};

// Keyword text to the region kind its tokens get.
using CKeywordMap = std::map<std::wstring, ISynRegion *>;

// Owners delete what they own only while it is alive, so an object already destroyed
// elsewhere is never deleted twice.
struct SGuardedDelete
{
    template<typename T>
    void operator()(T *object) const
    {
        if (object && object->m_nValid == Base::IBase::Alive)
            delete object;
    }
};

template<typename T>
using GuardedPtr = std::unique_ptr<T, SGuardedDelete>;

// Source names carried by the library's exceptions.
constexpr char kStatesSource[] = "Lib/GRBase/States";
constexpr char kRegionMakerSource[] = "Lib/GRBase/RegionMaker";

} // namespace SyntaxParser
} // namespace TE
