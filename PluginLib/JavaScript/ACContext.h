#pragma once
// The context record of the framework plug-ins' completion handlers (Kinetra, Glowen,
// Spinal, Facetry) and the readings that fill it from the text before the caret: the
// dotted expression the caret follows, read into a name chain, and the call a string
// at the caret is an argument of. The four differ only in the switches of their row
// (SACRules); the function tooltips read their chains with the same record.

#include "JavaScript/NameChain.h"

#include <string>

namespace TE {
namespace PluginLib {

// How a plug-in reads the text before the caret.
struct SACRules
{
    // Which calls a string argument belongs to.
    enum class ECalls {
        None,      // no call is recognised
        Framework, // calls of the framework's name: "Backbone(" (or a chain rooted in it)
        Any        // every call with a name: "foo(" (or any member call)
    };

    // How dotted expressions are split.
    SSplitRules split;
    // A "." right after ")" gives no list.
    bool refuseAfterParen = true;
    // FillItems starts with an empty name.
    bool clearName = false;
    // Not empty: a member access is accepted only when its root is this name or there is
    // none; otherwise every member access is.
    std::wstring memberRoot;
    // The framework's name the calls are recognised by.
    std::wstring framework;
    // Direct calls whose string arguments count (ParseCallArgument), and the kind they
    // give.
    ECalls calls = ECalls::None;
    int callKind = 0;
    // Line ends and "{" may stand between the "(" and the string too: an argument list
    // spread over lines, an object literal opening it.
    bool multiLineArguments = false;
    // Member calls whose string arguments count (ParseStringArgument).
    ECalls memberCalls = ECalls::None;
    // A string argument of a member call lists nothing.
    bool quietStringArguments = false;
    // A declared variable's type is looked up as one class name, not split at its dots.
    bool wholeTypeName = false;
};

struct SACContext
{
    enum ContextKind { CallArgument = 0, MemberAccess = 1, StringArgument = 3, None = 4 };

    explicit SACContext(const SACRules &rules = SACRules())
        : rules(rules)
    {}

    // The word at the caret and the dotted expression before its ".": kind MemberAccess,
    // the chain and its root as name (with no chain the word itself). False only when
    // the row's root does not match; the record then keeps what was read.
    bool ParseMemberAccess(const std::wstring &text);
    // Appends the parts of the dotted expression whose last character is at p to the
    // chain, nearest first, by the row's rules.
    void SplitNameChain(const std::wstring &text, int p);
    // The text ends in the argument list of a call the row recognises: names, blanks and
    // "," (with multiLineArguments also line ends and "{") between its "(" and the end.
    bool ParseCallArgument(const std::wstring &text);
    // The "(" at paren belongs to a call the row recognises: the name before it (blanks
    // and tabs between allowed).
    bool IsFrameworkCall(const std::wstring &text, int paren) const;
    // The text ends in the argument list of a member call the row recognises: the first
    // "(" left of the end, with no ")" or ";" after it, follows "name." of a chain.
    bool ParseStringArgument(const std::wstring &text);

    SACRules rules;
    int kind = None;
    // The root of the chain (the leftmost name); empty when the caret follows no ".".
    std::wstring name;
    // The names of the dotted expression, nearest to the caret first.
    NameChain chain;
};

} // namespace PluginLib
} // namespace TE
