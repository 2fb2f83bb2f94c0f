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

// The owning pointer of the states', rules' and comparers' lists. It takes a plain
// pointer without ceremony, so a list takes what `new` gives as the language code
// writes it: `m_aRules.push_back(new CSimpleRule(...))`, `m_aStates.push_back(new
// CMyState(this))`, `m_aEnterComparers.push_back(new CTokenComparer(...))`, and
// `m_aRules[0] = new COutRule(...)` deletes the rule that was there.
template<typename T>
class GuardedPtr : public std::unique_ptr<T, SGuardedDelete>
{
    using Owner = std::unique_ptr<T, SGuardedDelete>;

public:
    constexpr GuardedPtr() noexcept = default;
    constexpr GuardedPtr(std::nullptr_t) noexcept {}
    GuardedPtr(T *object) noexcept
        : Owner(object)
    {}
    GuardedPtr(GuardedPtr &&) noexcept = default;
    template<typename U>
    GuardedPtr(GuardedPtr<U> &&other) noexcept
        : Owner(other.release())
    {}
    GuardedPtr &operator=(GuardedPtr &&) noexcept = default;
    GuardedPtr &operator=(T *object) noexcept
    {
        Owner::reset(object);
        return *this;
    }
    GuardedPtr &operator=(std::nullptr_t) noexcept
    {
        Owner::reset();
        return *this;
    }
};

// Source names carried by the library's exceptions.
constexpr char kStatesSource[] = "Lib/GRBase/States";
constexpr char kRegionMakerSource[] = "Lib/GRBase/RegionMaker";

} // namespace SyntaxParser
} // namespace TE
