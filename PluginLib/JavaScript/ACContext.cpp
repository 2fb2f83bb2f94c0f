/*
 * Reads the text left of the caret backwards to work out what a completion would be for, and keeps
 * the answer in kind, chain and name. Each of the three Parse methods is a separate reading that
 * resets kind and chain first, so those two fields describe the last reading run. Which calls and
 * roots count is decided by rules alone. The two readings that deal with dotted expressions fill
 * chain through SplitNameChain, which appends and relies on the caller's clearing.
 */
#include "JavaScript/ACContext.h"

#include "JavaScript/JsContext.h"

#include <algorithm>

namespace TE {
namespace PluginLib {

bool SACContext::ParseMemberAccess(const std::wstring &text)
{
    kind = None;
    chain.clear();
    name.clear();
    // The partial word at the caret.
    int at = int(text.size()) - 1;
    while (at >= 0 && IsJsWordChar(text[size_t(at)]))
        --at;
    if (at >= 0 && text[size_t(at)] == L'.') {
        const int i = at - 1;
        SplitNameChain(text, i);
        if (!chain.empty())
            name = chain.back();
        // With the dot at index 0, i is -1, and std::max keeps the search start from wrapping to a
        // huge size_t.
        if (name.empty()) {
            // Nothing named before the dot: the word after it is the name.
            const size_t dot = text.find(L'.', size_t(std::max(i, 0)));
            if (dot != std::wstring::npos)
                name = text.substr(dot + 1);
        } else if (name.back() == L'.') {
            name.pop_back();
        }
    }
    kind = MemberAccess;
    return rules.memberRoot.empty() || name.empty() || name == rules.memberRoot;
}

void SACContext::SplitNameChain(const std::wstring &text, int p)
{
    const NameChain parts = PluginLib::SplitNameChain(text, p, rules.split);
    chain.insert(chain.end(), parts.begin(), parts.end());
}

bool SACContext::IsFrameworkCall(const std::wstring &text, int paren) const
{
    if (rules.calls == SACRules::ECalls::None)
        return false;
    const std::wstring called = WordEndingAt(text, SkipBlanksLeft(text, paren - 1));
    if (rules.calls == SACRules::ECalls::Any)
        return !called.empty();
    // An empty framework must match nothing, or a "(" with no name before it would compare equal.
    return !rules.framework.empty() && called == rules.framework;
}

bool SACContext::ParseCallArgument(const std::wstring &text)
{
    kind = None;
    chain.clear();
    for (int at = int(text.size()) - 1; at >= 0; --at) {
        const wchar_t c = text[size_t(at)];
        if (c == L'(') {
            if (IsFrameworkCall(text, at)) {
                kind = rules.callKind;
                return true;
            }
            // An unrecognised "(" does not end the scan, so with framework "F" the text "F(a, (b"
            // still matches at the outer bracket.
            continue;
        }
        if (IsJsWordChar(c) || IsJsBlank(c) || c == L',')
            continue;
        if (rules.multiLineArguments && (c == L'\r' || c == L'\n' || c == L'{'))
            continue;
        return false;
    }
    return false;
}

bool SACContext::ParseStringArgument(const std::wstring &text)
{
    chain.clear();
    kind = None;
    if (rules.memberCalls == SACRules::ECalls::None)
        return false;
    for (int at = int(text.size()) - 1; at >= 0; --at) {
        const wchar_t c = text[size_t(at)];
        if (c == L')' || c == L';')
            return false;
        if (c != L'(')
            continue;
        // The called name ends right before the "(" and follows a ".".
        int begin = at;
        if (WordEndingAt(text, at - 1, &begin).empty())
            begin = at;
        // begin must be at least 2, leaving room for one character and the dot.
        if (begin <= 1 || text[size_t(begin - 1)] != L'.')
            return false;
        SplitNameChain(text, begin - 1);
        if (chain.empty())
            return false;
        if (rules.memberCalls == SACRules::ECalls::Framework && chain.back() != rules.framework)
            return false;
        kind = StringArgument;
        return true;
    }
    return false;
}

} // namespace PluginLib
} // namespace TE
