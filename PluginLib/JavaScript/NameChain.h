#pragma once
// Name chains of dotted JavaScript expressions: the names nearest to the caret first,
// the root last ("a.b.c." gives c, b, a).

#include <string>
#include <vector>

namespace TE {
namespace PluginLib {

using NameChain = std::vector<std::wstring>;

// The names left of the "." at index dot: each the run of word characters (IsJsWordChar) before a
// ".", blanks and tabs between a name and its "." passed over. Collecting ends after the first name
// not directly preceded by "."; an empty name is not kept and ends it too.
NameChain CollectNameChain(const std::wstring &text, int dot);

// What stands before the word being typed at the end of a text.
struct SMemberAccess
{
    // The word being typed is preceded by ".".
    bool afterDot = false;
    NameChain chain;
    // The root of the chain; with no name before the ".", the word being typed.
    std::wstring objectName;
};

// The word being typed is the run of word characters at the text's end; a text that
// begins with it, or where no "." precedes it, is no member access.
SMemberAccess DetectMemberAccess(const std::wstring &text);

// The frameworks' split of the expression that ends at index last: a part per name,
// each with the blanks between it and its dot, the trailing dot taken off.
struct SSplitRules
{
    // The part at the start of the text is kept even when taking its dot off left it
    // empty.
    bool keepEmptyRoot = true;
    // Take off a second trailing "." of a part preceded by a character that is no word
    // character.
    bool secondDot = true;
    // A part that is exactly "this" is left out.
    bool dropThis = false;
    // Blanks and tabs between a name and its "." are taken off the part too.
    bool trimBlanks = false;
};
NameChain
SplitNameChain(const std::wstring &text, int last, const SSplitRules &rules = SSplitRules());

// A dotted type text as a chain: cut at every "." (two dots in a row give an empty
// part, a final dot none), the last part first. "A.B" gives B, A.
NameChain SplitTypeName(const std::wstring &type);

} // namespace PluginLib
} // namespace TE
